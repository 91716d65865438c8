-- The game screen (window file): the game window, where the restaurant's levels are played, with
-- the sign by the door that says the restaurant is open, the layers over the floor and the HUD
-- (scoreboards, timer, money jar, pause button, player switches, the upgrade flash, the shop
-- button and, in the first levels, the button that skips the tutorial); and the black fade over
-- everything, which the game window uses between levels. The game window finds these by name
-- when it starts its first level, whose intro opens while this file is still being read: the
-- windows that lie over it (the cooking toggle, the phone's panels, the fade) are made before
-- it, and the game window then puts itself beneath them.
local Parts = ReadFile("scripts/screenparts.lua")
-- Read before the game window is made: its first level start reads the kitchen's cook.
local Helpers = ReadFile("scripts/game_helpers.lua")
-- Also sets the ticket places and the cooking window's move-button places the oven reads.
local Cooking = ReadFile("scripts/game_cooking.lua")

-- The in-game display, laid out for one player or two by the game window (its positions are
-- set again at every level start): each player's scoreboard strip (name, level, goal or expert
-- score, level score), the level timer, the money jar beside the first scoreboard, the pause
-- button and the switches between one and two players. The far player's scoreboard comes after
-- the near one's, so that its texts are the ones turned upside down in portrait.
-- The level number shows on the near scoreboard only.
-- Each field holds five digits (the goal's or the expert score's at a size smaller, beside its
-- word); six digits of a score do not fit.
local function Scoreboard(name, withLevel)
  local text = function(textName, x, w, flags, size)
    return Text{ name = textName, x = x, y = 4, w = w, h = 22, flags = flags or 5, label = "#",
                 font = { Parts.body, size or 16, Parts.white } }
  end
  local board = { name = name, x = 20, y = 40, w = 300, h = 30,
    Bitmap{ name = "board", x = 0, y = 0, image = "ui/hud_scoreboard" },
    text("nameval", 4, 74, Parts.OneLine),
    text("goal", 112, 116, 5, 15),
    text("expert", 112, 116, 5, 15),
    text("scoreval", 232, 64),
  }
  if withLevel then table.insert(board, text("levelval", 82, 26)) end
  return Window(board)
end

-- The first switch to two players of a run says, over the paused game, what they are.
local function PlayerSwitch(name, picture, twoPlayers)
  return Button{ name = name, x = 230, y = 70, graphics = { picture, picture, picture },
                 command = function()
    SetTwoPlayerStatus(twoPlayers)
    if twoPlayers and FirstTwoPlayerInSession() then
      PauseGame(true)
      DoModal("scripts/twoplayerwelcome.lua")
      PauseGame(false)
    end
  end }
end

MakeDialog{
  Cooking.ToggleButton,
  -- The phone's call panels, hidden until the heroine picks up.
  Helpers.PhonePanel(2),
  Helpers.PhonePanel(3),
  Helpers.PhonePanel(4),
  ScreenFade{ name = "screenfade", x = 0, y = 0, w = 1024, h = 768 },
  GameWindow{ name = "maingamewindow", x = 0, y = 0, w = 1024, h = 768,
    -- The door's sign, on the door: the podium stands at the door's right on its days.
    Text{ name = "openclosed", x = 34, y = 710, w = 110, h = 30, flags = 5, label = "open",
          font = { Parts.body, 22, Parts.dark } },
    Cooking.Window,
    -- Over the floor: the score pop-ups, then the banners and the tutorial's overlay.
    GameUILayer{ name = "gameuilayer", x = 0, y = 0, w = 1024, h = 768 },
    GamePostUILayer{ name = "gamepostuilayer", x = 0, y = 0, w = 1024, h = 768 },
    Window{ name = "hud", x = 0, y = 0, w = 1024, h = 768,
      Window{ name = "hudgroup", x = 0, y = 0, w = 1024, h = 1024,
        -- The jar's art stands 310 to 390 px right of the window's corner, beside the
        -- scoreboard; the window draws nothing outside itself, so it reaches that far.
        CoinJar{ name = "coinjar", x = 20, y = 30, w = 390, h = 100 },
        Scoreboard("scoreboard0", true),
        GameTimer{ name = "gametimer", x = 22, y = 80, w = 40, h = 40 },
        Parts.SmallButton("pause", "game.pause", 60, 120, { command = function()
          PauseGame(true)
          DoModal("scripts/pause.lua")
        end }),
        PlayerSwitch("twoplayer", "ui/hud_twoplayer", true),
        PlayerSwitch("oneplayer", "ui/hud_oneplayer", false),
        PlayerSwitch("oneplayer_upsidedown", "ui/hud_oneplayer", false),
        Scoreboard("scoreboard1", false),
      },
      -- Endless mode: shown with the flash when a goal is reached, and flashing itself (gone
      -- for a fifth of every second) while it waits; opens the shop over the paused game,
      -- which its "continue" button resumes.
      TextDropButton(Parts.SmallButtonDesc("upgrade", "game.upgrade", 880, 666, {
        flash = 1,
        command = function()
          PauseGame(true)
          PushModal("scripts/upgradepicker.lua")
          ReadFile("scripts/upgradepicker.lua")
          DoFitToChildren()
          SetupUpgradeScreen()
        end })),
      -- Its star bursts on the button's top left corner until the button is pressed; the window
      -- itself stays clear of the button, so it never takes its clicks.
      UpgradeFlash{ name = "upgradeanim", x = 846, y = 640, w = 34, h = 26 },
      -- The tutorial shows Skip while it runs, and OK by its box on the steps that wait for it.
      Parts.SmallButton("skiptutorial", "tutorial.skip", 888, 12, { command = function()
        DoSkipTutorial()
        SkipTutorial()
      end }, true),
      Button{ name = "okButton", x = 0, y = 0,
              graphics = { "ui/tutorial_ok", "ui/tutorial_ok_down", "ui/tutorial_ok" },
              command = function() TutorialOkPress() end,
        Text{ name = "label", x = 0, y = 4, w = 58, h = 30, flags = 5, label = "tutorial.ok",
              font = { Parts.body, 20, Parts.white } },
      },
    },
  },
}
Helpers.HidePhonePanels()
