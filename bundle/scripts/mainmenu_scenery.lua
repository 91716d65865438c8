-- The main menu's scenery and sliding items (a window file read into the main menu's window,
-- over its street backdrop "mainmenu/street"). Back to front: the background animations (the
-- birds, the street sign, the grandmother at her window, the butterflies), the flower box,
-- then the button slide with its ten items: the title board ("logo"), the title's leaf layer
-- ("leaf"), the heroine ("mainmenunelo"), the cooker in her hand ("vidad_uzivez_landscape"), the
-- studio badge, the extra-levels button and the four button groups, each of these five in a
-- holder the cross-sell tab hides while it is up; last the sparkles.
--
-- Every item rests at its place in landscape; items the slide shifts by (128, -128) in
-- landscape stand at (-128, 128) from it here. The play, help and extra-levels buttons post
-- their presses for the menu's script (Endless too); options and high scores open their screens.
local Parts = ReadFile("scripts/screenparts.lua")

-- A full-screen holder of an animation layer; the slide moves it as one item.
local function Holder(name, layer)
  return Window{ name = name, x = -128, y = 128, w = 1024, h = 768, layer }
end

-- One of the four button groups of the landscape menu.
local function Group(name, button, label, y, extra)
  return Window{ name = name, x = 520, y = y, w = 200, h = 64,
                 Parts.Button(button, label, 0, 0, extra) }
end

-- The holder of a group of the menu's buttons: the cross-sell tab hides "button_group_1" to
-- "button_group_5" while its board is up over the menu.
local function ButtonGroup(number, group)
  return Window{ name = "button_group_" .. number, x = 0, y = 0, w = 1024, h = 768, group }
end

MakeDialog{
  MainMenuBackgroundAnimations{ name = "backgroundanimations", x = 0, y = 0, w = 1024, h = 768 },
  Bitmap{ name = "flowerbox", x = 715, y = 462, image = "mainmenu/flowerbox" },
  ButtonsSlide{ name = "buttonsslide", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{ name = "logo", x = 122, y = 148, image = "mainmenu/title" },
    Holder("leaf", MainMenuTitleAnimations{ name = "titleanimations", w = 1024, h = 768 }),
    Holder("mainmenunelo",
           MainMenuMiddlegroundAnimations{ name = "middlegroundanimations", w = 1024, h = 768 }),
    Holder("vidad_uzivez_landscape",
           MainMenuVidadUzivezAnimations{ name = "vidaduzivezanimations", w = 1024, h = 768 }),
    -- The studio's badge: it opens the credits, which tell who made the game.
    Button{ name = "landscape_kelvanelogo", x = 20, y = 20,
            graphics = { "mainmenu/studio_badge", "mainmenu/studio_badge",
                         "mainmenu/studio_badge" },
            command = function() DoModal("scripts/credits.lua") end },
    ButtonGroup(5, Window{ name = "upgrade_button", x = 780, y = 690, w = 200, h = 64,
                           Parts.Button("extralevels", "mainmenu.extralevels", 0, 0) }),
    -- Play starts the story, Endless the endless shift beside it.
    ButtonGroup(1, Window{ name = "gamemode1_landscape_button_group", x = 520, y = 250,
                           w = 420, h = 64,
                           Parts.Button("play", "mainmenu.play", 0, 0),
                           Parts.Button("endless", "mainmenu.endless", 220, 0) }),
    ButtonGroup(2, Group("options_landscape_button_group", "options", "mainmenu.options", 330,
                         { command = function() DoModal("scripts/options.lua") end })),
    ButtonGroup(3, Group("highscores_landscape_button_group", "highscores",
                         "mainmenu.highscores", 410,
                         { command = function() DoModal("scripts/highscores.lua") end })),
    ButtonGroup(4, Group("help_landscape_button_group", "help", "mainmenu.help", 490)),
  },
  MainMenuForegroundAnimations{ name = "foregroundanimations", x = 0, y = 0, w = 1024, h = 768 },
}
