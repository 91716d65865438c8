-- The extra levels (window file): the level packs of config/levels, five rows with the pack's
-- name, its description and whether it is locked or ready (or its best score). Play on a ready
-- pack closes the screen and hands back the pack's level file ({ level = file }), which the menu
-- plays; a locked pack has no Play, its row says what it needs.
local Parts = ReadFile("scripts/screenparts.lua")

local function Row(k)
  local y = 110 + (k - 1) * 76
  return Window{ name = "row" .. k, x = 40, y = y, w = 720, h = 70,
    Text{ name = "leveltext_" .. k, x = 0, y = 0, w = 420, h = 34, flags = 4,
          font = { Parts.body, 26, Parts.red } },
    Text{ name = "descriptiontext_" .. k, x = 0, y = 34, w = 420, h = 30, flags = 4,
          font = { Parts.body, 18, Parts.dark } },
    Text{ name = "statustext_" .. k, x = 430, y = 10, w = 140, h = 40, flags = 5,
          font = { Parts.body, 22, Parts.dark } },
    Parts.SmallButton("gamebutton_" .. k, "lockedlevels.play", 590, 10, { command = function()
      ModalReturn({ level = GetFullLevelName(k - 1) })
      CloseWindow()
    end }),
  }
end

MakeDialog{
  LockedLevels{ name = "lockedlevels", x = 112, y = 84, w = 800, h = 600,
    Bitmap{ name = "panel", x = 0, y = 0, image = "ui/wide_panel" },
    Parts.Title("title", "lockedlevels.title", 40, 36, 720),
    Row(1), Row(2), Row(3), Row(4), Row(5),
    Parts.Label("detail", "#", 60, 480, 680, 28, 20, 5),
    Parts.Button("back", "lockedlevels.back", 300, 510, { close = true }),
  },
}

-- The rows are filled: a locked pack offers no Play.
for k = 1, 5 do
  if IsButtonLocked(k - 1) then
    EnableWindow("gamebutton_" .. k, false)
  end
end
