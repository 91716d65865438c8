-- The game screen (window file): the game window, where the restaurant's levels are played, with
-- the sign on the door that says the restaurant is open, the score's jar and the HUD (the pause
-- button and, in the first levels, the button that skips the tutorial); and the black fade over
-- everything, which the game window uses between levels. The game window finds these by name:
-- its own children when it starts its first level, the fade when it first fades.
local Parts = ReadFile("scripts/screenparts.lua")
-- Read before the game window is made: its first level start reads the kitchen's cook.
local Helpers = ReadFile("scripts/game_helpers.lua")

MakeDialog{
  GameWindow{ name = "maingamewindow", x = 0, y = 0, w = 1024, h = 768,
    Text{ name = "openclosed", x = 150, y = 672, w = 120, h = 30, flags = 5, label = "open",
          font = { Parts.body, 22, Parts.dark } },
    CoinJar{ name = "coinjar", x = 16, y = 12, w = 96, h = 96 },
    Window{ name = "hud", x = 0, y = 0, w = 1024, h = 768,
      Parts.SmallButton("pause", "game.pause", 888, 12, { command = function()
        PauseGame(true)
        DoModal("scripts/pause.lua")
      end }),
      Parts.SmallButton("skiptutorial", "tutorial.skip", 888, 68, { command = function()
        DoSkipTutorial()
      end }, true),
    },
  },
  -- The phone's call panels, hidden until the heroine picks up.
  Helpers.PhonePanel(2),
  Helpers.PhonePanel(3),
  Helpers.PhonePanel(4),
  ScreenFade{ name = "screenfade", x = 0, y = 0, w = 1024, h = 768 },
}
Helpers.HidePhonePanels()
