-- The difficulty pop-up of the endless game (window file), opened by the map over itself: each
-- difficulty, with a line beside it on what it means, sets the level the endless game starts
-- from and opens the loading screen; Back leaves the map as it was.
local Parts = ReadFile("scripts/screenparts.lua")

local function Start(level)
  return function()
    SetCurrentLevel(level)
    PopModal("scripts/choosedifficulty.lua")
    DoModal("scripts/gameloading.lua")
  end
end

MakeDialog{
  Window{ name = "choosedifficulty", x = 232, y = 164, w = 560, h = 440,
    Bitmap{ name = "panel", x = 0, y = 20, image = "ui/panel" },
    Parts.Title("title", "difficulty.title", 30, 50, 500),
    Parts.Button("easy", "difficulty.easy", 40, 112, { command = Start(0) }),
    Parts.Label("easyinfo", "difficulty.easy.info", 256, 112, 270, 64, 18, 1),
    Parts.Button("medium", "difficulty.medium", 40, 180, { command = Start(1) }),
    Parts.Label("mediuminfo", "difficulty.medium.info", 256, 180, 270, 64, 18, 1),
    Parts.Button("hard", "difficulty.hard", 40, 248, { command = Start(2) }),
    Parts.Label("hardinfo", "difficulty.hard.info", 256, 248, 270, 64, 18, 1),
    Parts.SmallButton("back", "difficulty.back", 220, 336, { close = true, cancel = true }, true),
  },
}
