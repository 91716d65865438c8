-- The level's end (window file), opened by the game window when a level ends: the report card
-- whose counts fly in one after another, the expert stamp, the upgrade the level earned (or the
-- level's closing text), last the heroine, happy or sad, with her word on the shift, then the
-- buttons for what comes next. The game window fills it through the window "leveloverwin"; the
-- counts, the heroine and the buttons start hidden.
local Parts = ReadFile("scripts/screenparts.lua")

local kScreen = "scripts/levelover.lua"

-- Announces what the level unlocked, closes the screen, then does what the button asks of the
-- game.
local function Then(action)
  return function()
    if IsSomethingNewUnlocked() then
      DoModal("scripts/unlockwindow.lua")
    end
    PopModal(kScreen)
    action()
  end
end

local function Caption(name, label, y)
  return Parts.Label(name, label, 150, y, 220, 34, 22, 4)
end

local function Count(name, y)
  return Text{ name = name, x = 370, y = y - 4, w = 110, h = 40, flags = 6, label = "",
               font = { Parts.body, 26, Parts.dark } }
end

-- The heroine happy or sad, with what she says about the shift; the outcome shows one of them.
local function Heroine(name, picture, line)
  return Window{ name = name, x = 0, y = 0, w = 330, h = 112,
    Bitmap{ name = name .. "face", x = 0, y = 0, image = picture },
    Parts.Label(name .. "line", line, 104, 10, 220, 56, 22, 1, Parts.red),
  }
end

MakeDialog{
  LevelOver{ name = "leveloverwin", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{ name = "backgroundimage", x = 112, y = 84, image = "backgrounds/level_over" },
    Text{ name = "restaurant_name", x = 312, y = 104, w = 400, h = 44, flags = 5, label = "",
          font = { Parts.body, 26, Parts.white } },
    Parts.Label("thankyou", "levelover.thankyou", 150, 144, 330, 40, 30, 4, Parts.red),
    Caption("tablesserved", "levelover.served", 190), Count("served", 190),
    Caption("tableslost", "levelover.lost", 224), Count("lost", 224),
    Caption("levelstr", "levelover.level", 258), Count("level", 258),
    Caption("levelordersstr", "levelover.orders", 292), Count("levelorders", 292),
    Caption("leveltipsstr", "levelover.tips", 326), Count("leveltips", 326),
    Caption("levelcolormatchesstr", "levelover.colormatches", 360), Count("levelcolormatches", 360),
    Caption("levelpenaltiesstr", "levelover.penalties", 394), Count("levelpenalties", 394),
    Caption("levelscorestr", "levelover.score", 428), Count("levelscore", 428),
    Bitmap{ name = "upgradeimage", x = 570, y = 180 },
    Parts.Label("upgradetext", "", 540, 380, 300, 56, 20, 1),
    Parts.Label("levelinfo", "", 500, 250, 250, 200, 22, 1),
    Bitmap{ name = "expert", x = 610, y = 440, image = "ui/expert" },
    Parts.Label("expertlabel", "levelover.expert", 150, 464, 200, 34, 24, 4, Parts.red),
    -- The last to fly in: the heroine and her word on the shift.
    Window{ name = "score", x = 150, y = 500, w = 330, h = 112,
      Heroine("nelowin", "ui/levelover_nelowin", "levelover.cheer"),
      Heroine("nelolose", "ui/levelover_nelolose", "levelover.cheerlost"),
    },
    LevelOverExpert{ name = "expertwin", x = 0, y = 0, w = 1024, h = 768 },
    LevelOverDoodle{ name = "leveloverdoodle", x = 0, y = 0, w = 1024, h = 768 },
    -- A won level asks for the newsletter's e-mail sign-up when the promotional content has
    -- one, then goes on.
    Parts.Button("continue", "levelover.continue", 680, 596, { command = Then(function()
      Parts.Promotion(GetEnterEmail("levelover"), "enteremail")
      GoToNextLevel()
    end) }),
    Parts.Button("tryagain", "levelover.tryagain", 680, 596,
                 { command = Then(function() RestartLevel() end) }),
    Parts.Button("restart", "levelover.restart", 460, 596,
                 { command = Then(function() RestartLevel() end) }),
    -- A won extra level leads on to the list of extra levels, over the menu.
    Parts.Button("extralevels", "levelover.extralevels", 680, 596, { command = Then(function()
      SwapToModal("scripts/mainmenu.lua")
      OpenExtraLevels()
    end) }),
    -- Back to the menu, won or lost: on the tray beside the heroine.
    Parts.Button("quit", "levelover.quit", 250, 596,
                 { command = Then(function() SwapToModal("scripts/mainmenu.lua") end) }),
    Parts.SmallButton("highscorebutton", "levelover.highscores", 520, 604,
                      { command = function() DoModal("scripts/highscores.lua") end }),
    Parts.Label("highscoretext", "levelover.highscoretext", 480, 560, 200, 30, 18, 5, Parts.red),
  },
}

-- The counts show as they fly in, the buttons when the card is done.
for _, name in ipairs{ "served", "lost", "levelorders", "leveltips", "levelcolormatches",
                       "levelpenalties", "levelscore", "score", "continue", "restart", "tryagain",
                       "extralevels", "quit", "highscorebutton", "highscoretext" } do
  SetWindowVisible(name, false)
end
