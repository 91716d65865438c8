-- The loading screen between the restaurant map and a level: the chalkboard with its line, the
-- busy spinner and the invisible game loader, which keeps the level's assets and then closes
-- every screen and starts the game.
local Parts = ReadFile("scripts/screenparts.lua")

MakeDialog{
  Bitmap{ name = "backdrop", x = 0, y = 0, image = "backgrounds/black", scale = 256 },
  Bitmap{ name = "board", x = 112, y = 84, image = "backgrounds/levelintro" },
  Parts.Label("loading", "loading.title", 162, 300, 700, 60, 40, 5, Parts.white),
  ActivityIndicator{ name = "spinner", x = 512, y = 430 },
  GameLoader{ name = "gameloader" },
}
