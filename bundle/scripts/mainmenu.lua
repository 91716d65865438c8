-- The main menu (window file): the street, the menu's scenery with its sliding buttons (from
-- scripts/mainmenu_scenery.lua), the welcome line with Change player, the parts a portrait
-- screen shows instead of the scenery's landscape ones, Quit, the more-games tab, the cross-sell
-- tab (the games of the same list) and the fade. Play opens the restaurant map, Endless
-- the same map for the endless shift; the first of them on a device asks the player's name first
-- (the guest's unless another is typed). Help opens the story comic; Change player the player
-- choice, whose player the welcome line then greets; Extra Levels the extra levels, whose Play
-- starts the level.
local Parts = ReadFile("scripts/screenparts.lua")

-- The name typed in the name entry, kept when it is free; the guest's otherwise.
local function AskName()
  local name = DoModal("scripts/entername.lua")
  if type(name) == "string" and name ~= "" and not IsNameInUse(name) then
    CreateNewUser(name)
  end
end

-- The player who plays: asked at the first play of a device, the guest otherwise.
local function ChoosePlayerToPlay()
  if GetNumUsers() == 0 then
    AskName()
  end
  CreateGuestUser()
  SetWelcomeName()
  SetDefaultGameSettings()
end

local function Play()
  ChoosePlayerToPlay()
  RegisterGameModeMetric()
  DoModal("scripts/chooserestaurant.lua")
end

-- The endless shift: the map opens in endless mode, where a restaurant picked asks how busy
-- it should be.
local function Endless()
  ChoosePlayerToPlay()
  SetCurrentGameMode(1)
  RegisterGameModeMetric()
  DoModal("scripts/chooserestaurant.lua")
end

-- The extra levels: Play on a ready one hands back its level file, played as a level of its own
-- (level mode 1, its best score kept apart from the story's); its end leads back to the menu.
local function ExtraLevels()
  local choice = DoModal("scripts/lockedlevels.lua")
  local file = type(choice) == "table" and choice.level
  if type(file) ~= "string" or file == "" then
    return
  end
  ChoosePlayerToPlay()
  if not SetLevelFile(file) then
    return
  end
  SetLevelMode(1)
  RegisterGameModeMetric()
  DoModal("scripts/gameloading.lua")
end

local function Help()
  RegisterHelpPressedMetric()
  DoModal("scripts/comic_intro_01.lua")
end

local function ChoosePlayer()
  DoModal("scripts/chooseplayer.lua")
  SetWelcomeName()
end

local function Quit()
  PostMessage(CreateNamedMessage(kQuitNow, "quit"))
end

-- A button group of the portrait layout, hidden on a landscape screen.
local function PortraitGroup(name, button, label, y, command)
  return Window{ name = name, x = 284, y = y, w = 200, h = 64,
                 Parts.Button(button, label, 0, 0, { command = command }) }
end

-- A row of the cross-sell tab: the tab fills in a game's icon, name and line.
local function CrossSellRow(i)
  return Window{ name = "row_" .. i, x = 10, y = 75 + i * 64, w = 480, h = 60,
    Bitmap{ name = "icon", x = 16, y = 3, scale = 0.45 },
    Parts.Label("headline", "", 84, 2, 380, 26, 20, 4, Parts.red),
    Parts.Label("subline", "", 84, 27, 380, 32, 13, 0),
  }
end

MakeDialog{
  MainMenu{ name = "mainmenu", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{ name = "street", x = 0, y = 0, image = "mainmenu/street" },
    function() ReadFile("scripts/mainmenu_scenery.lua") end,
    Parts.Label("welcomeLandscape", "", 470, 196, 300, 40, 26, Parts.OneLine),
    Parts.SmallButton("changeplayer_landscape", "mainmenu.changeplayer", 780, 190,
                      { command = ChoosePlayer }),
    -- The studio's badge: it opens the credits, which tell who made the game.
    Button{ name = "portrait_kelvanelogo", x = 20, y = 20,
            graphics = { "mainmenu/studio_badge", "mainmenu/studio_badge",
                         "mainmenu/studio_badge" },
            command = function() DoModal("scripts/credits.lua") end },
    Window{ name = "gamemode1_portrait_button_group", x = 284, y = 420, w = 200, h = 110,
      Parts.Label("welcomePortrait", "", 0, 0, 200, 40, 22, Parts.OneLine),
      Parts.Button("play_portrait", "mainmenu.play", 0, 46, { command = Play }),
      Parts.Button("endless_portrait", "mainmenu.endless", -220, 46, { command = Endless }),
      Parts.SmallButton("changeplayer_portrait", "mainmenu.changeplayer", 220, 52,
                        { command = ChoosePlayer }),
    },
    PortraitGroup("options_portrait_button_group", "options_portrait", "mainmenu.options", 540,
                  function() DoModal("scripts/options.lua") end),
    PortraitGroup("highscores_portrait_button_group", "highscores_portrait", "mainmenu.highscores",
                  620, function() DoModal("scripts/highscores.lua") end),
    PortraitGroup("help_portrait_button_group", "help_portrait", "mainmenu.help", 700, Help),
    Parts.SmallButton("quit", "mainmenu.quit", 884, 20, { command = Quit }, true),
    -- The more-games tab at the foot of the screen; it shows itself only when the promotional
    -- content is there (the bundle ships a list of its own), and opens the list over the menu.
    Window{ name = "MoreGamesWidgetFreemiumHolder", x = 0, y = 0, w = 1024, h = 768,
      MoreGamesWidgetFreemium{ name = "moregamesbutton", coordframe = kDeviceRelative },
    },
    -- The cross-sell tab: its board rests below the pavement with only its tab showing, bobbing
    -- now and then; the tab slides the board up with four games of the same list, and the tab
    -- or a press beside the board slides it back.
    CrossSell{ name = "CrossSell", x = 262, y = 444, w = 500, h = 340,
      Bitmap{ name = "board", x = 0, y = 0, image = "mainmenu/crosssell" },
      Button{ name = "crossselltab", x = 150, y = 0, w = 200, h = 56,
              command = function() PressedCrossSellTab() end,
        Parts.Label("label", "mainmenu.crosssell", 52, 10, 140, 36, 22, 5, Parts.white),
      },
      CrossSellRow(0), CrossSellRow(1), CrossSellRow(2), CrossSellRow(3),
    },
    ScreenFade{ name = "screenfade", x = 0, y = 0, w = 1024, h = 768 },
  },
}

-- The scenery's Play, Endless, Help and Extra Levels post their presses: the menu gives them
-- their commands.
SetCommand("play", Play)
SetCommand("endless", Endless)
SetCommand("help", Help)
SetCommand("extralevels", ExtraLevels)
-- A won extra level's card opens the list the same way, once it has put the menu back.
OpenExtraLevels = ExtraLevels
-- Once per run: the short loading screen that keeps the heroine's sprites loaded.
PreloadAssets()
