-- The pause screen (window file), opened by the game window over the game: Resume goes on
-- playing, Restart plays the level again from its start, Options opens the options and Menu
-- leaves the game for the main menu.
local Parts = ReadFile("scripts/screenparts.lua")

-- How dark the paused floor, and all that lies on it, stays under the panel.
local kPausedFade = 0.5

-- Back to the game, after the promotional pop-up of a return, when the promotional content has
-- one.
local function Resume()
  Parts.Promotion(GetAdvertisement("returntogame", tostring(GetCurrentLevel() + 1)),
                  "advertisement")
  SetFade(0)
  PauseGame(false)
  CloseWindow()
end

MakeDialog{
  Window{ name = "pause", x = 232, y = 144, w = 560, h = 480,
    Bitmap{ name = "panel", x = 0, y = 30, image = "ui/panel" },
    Parts.Title("title", "pause.title", 30, 62, 500),
    Parts.Button("resume", "pause.resume", 180, 120, { default = true, command = Resume }),
    Parts.Button("restart", "pause.restart", 180, 192, { command = function()
      RestartLevel()
      Resume()
    end }),
    -- The options panel takes the pause panel's place while it is open.
    Parts.Button("options", "pause.options", 180, 264, { command = function()
      SetWindowVisible("pause", false)
      DoModal("scripts/options.lua")
      SetWindowVisible("pause", true)
    end }),
    Parts.Button("mainmenu", "pause.mainmenu", 180, 336, { command = function()
      PauseGame(false)
      PopModal("scripts/pause.lua")
      SwapToModal("scripts/mainmenu.lua")
    end }),
  },
}

-- However the game came to pause (its button, or the window getting the focus back), the floor
-- lies dimmed under the panel; going on clears it.
SetFade(kPausedFade)
