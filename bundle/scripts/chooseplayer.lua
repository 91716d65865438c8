-- The player choice (window file): the players of this device in two columns of four rows,
-- the current one lit. The row after the last player makes a new one: its name is typed in
-- that row, OK (or Enter) makes the player, Cancel (or Escape) gives up. Play closes the screen
-- with the current player; Delete removes the current player; Close (or Escape) leaves as it is.
local Parts = ReadFile("scripts/screenparts.lua")

-- Row i: the player's buttons and name, the new-player button, the name entry with its OK and
-- Cancel under the row.
local function Slot(i)
  local x = i < 4 and 30 or 410
  local y = 110 + (i % 4) * 86
  return Window{ name = "slot" .. i, x = x, y = y, w = 360, h = 110,
    Button{ name = "buttonon" .. i, x = 0, y = 0, type = kToggle,
            graphics = { "ui/slot", "ui/slot_selected", "ui/slot", "ui/slot_selected" },
            command = function() SetCurrentUser(i, false) SetPlayerChoices(true) end },
    Button{ name = "buttonselected" .. i, x = 0, y = 0, close = true,
            graphics = { "ui/slot_selected", "ui/slot_selected", "ui/slot_selected" } },
    Text{ name = "buttontext" .. i, x = 60, y = 8, w = 280, h = 40, flags = Parts.OneLineLeft,
          label = "#", font = { Parts.body, 24, Parts.dark } },
    Button{ name = "newplayer" .. i, x = 0, y = 0,
            graphics = { "ui/slot_new", "ui/slot_new", "ui/slot_new" },
            command = function() StartEnterName() end,
      Text{ name = "label", x = 60, y = 8, w = 280, h = 40, flags = 4,
            label = "chooseplayer.newplayer", font = { Parts.body, 24, Parts.dark } },
    },
    Window{ name = "nameedit" .. i, x = 0, y = 0, w = 360, h = 56,
      Bitmap{ name = "field", x = 30, y = 4, image = "ui/text_field" },
      TextEdit{ name = "nameeditbox" .. i, x = 42, y = 10, w = 276, h = 36, length = 16,
                flags = Parts.OneLineLeft,
                clearinitial = true, label = GetString("enter.your.name"),
                font = { Parts.body, 24, Parts.dark } },
    },
    Parts.SmallButton("ok" .. i, "chooseplayer.ok", 30, 58,
                      { default = true, command = function() DoCreateUser() end }),
    Parts.SmallButton("cancel" .. i, "chooseplayer.cancel", 170, 58,
                      { cancel = true, command = function() CancelEnterName() end }, true),
  }
end

local chooser = { name = "chooseplayer", x = 112, y = 84, w = 800, h = 600,
  Bitmap{ name = "panel", x = 0, y = 0, image = "ui/wide_panel" },
  Parts.Title("title", "chooseplayer.title", 40, 40, 720),
}
for i = 0, 7 do chooser[#chooser + 1] = Slot(i) end
chooser[#chooser + 1] = Parts.Button("delete", "chooseplayer.delete", 160, 500,
  { command = function()
      if GetCurrentSelectedUser() >= 0 then DeleteUser(GetCurrentSelectedUser()) end
      SetPlayerChoices(true)
    end })
chooser[#chooser + 1] = Parts.Button("resume", "chooseplayer.resume", 440, 500, { close = true })
-- Leaves the panel as it is, shown once there is a player; Escape presses it outside a name
-- entry (the entry's Cancel, earlier in the panel, takes Escape while it shows).
chooser[#chooser + 1] = Parts.SmallButton("close", "chooseplayer.close", 640, 36,
                                          { close = true, cancel = true }, true)

MakeDialog{ ChoosePlayerWindow(chooser) }
