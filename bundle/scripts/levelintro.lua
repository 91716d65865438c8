-- The level intro (window file), opened by the game window over the restaurant when a level is
-- set up: the chalkboard at the top of the screen, over the kitchen, with the restaurant's name,
-- the level's number, its goal and expert scores, the level's text and, beside it, the level's
-- picture ("chalkpicside" or "chalkpic", each brought onto the board's right), the heroine
-- waving on the
-- board's chalk tray, and
-- "letsplay", which slides the board away and starts the level (after the promotional pop-up
-- of a level's start, when the promotional content has one) with the welcome banner. The game
-- window fills it through the window "levelintrowin".
local Parts = ReadFile("scripts/screenparts.lua")

local function Outlined(name, x, y, w, size)
  return Text{ name = name, x = x, y = y, w = w, h = size + 16, flags = 5, label = "",
               font = { Parts.body, size, Parts.white } }
end

local function Chalk(name, label, x, y, w, h, size, flags)
  return Text{ name = name, x = x, y = y, w = w, h = h, flags = flags or 4, label = label or "",
               font = { Parts.hand, size, Parts.white } }
end

-- Where the game window places a picture (the middle of the screen, moved on: the side picture
-- less far down than the other) is inside a holder, which brings it onto the board's right.
local function PictureHolder(name, x, y)
  return Window{ name = name .. "holder", x = x, y = y, w = 1024, h = 768,
                 Bitmap{ name = name, x = 0, y = 0 } }
end

MakeDialog{
  LevelIntro{ name = "levelintrowin", x = 0, y = 0, w = 1024, h = 768,
    -- The board stands over the kitchen: the floor and its tables lie in sight below it. The
    -- name and the level's scores go along its top; the level's text stands left of its
    -- picture, whichever of the two the level's picture is.
    Window{ name = "introbackground", x = 0, y = 0, w = 1024, h = 306,
      Bitmap{ name = "board", x = 112, y = 6, image = "backgrounds/levelintro" },
      Outlined("restaurant_name", 150, 34, 270, 26),
      Chalk("levellabel", "levelintro.level", 426, 40, 62, 34, 20),
      Outlined("level", 488, 36, 42, 24),
      Chalk("goallabel", "levelintro.goal", 538, 40, 54, 34, 20),
      Outlined("goal", 592, 36, 92, 24),
      Chalk("expertlabel", "levelintro.expert", 690, 40, 76, 34, 20),
      Outlined("expert", 766, 36, 92, 24),
      PictureHolder("chalkpicside", 24, -255),
      PictureHolder("chalkpic", 180, -335),
      Chalk("careerintro", "", 200, 86, 410, 110, 22, 1),
      Chalk("careerintroside", "", 200, 86, 410, 110, 22, 1),
      Chalk("tutoriallevel", "levelintro.tutorial", 418, 214, 200, 52, 18, 1),
      -- She stands on the left of the board's chalk tray (her feet at x, y; the window takes the
      -- size of her art above them) and waves.
      NeloWindow{ name = "introheroine", x = 165, y = 268, animation = "Wave" },
      -- The game waits, paused, until the player is ready; the board then slides away.
      Button{ name = "letsplay", x = 200, y = 204,
              graphics = { "buttons/med_chalkbutton", "buttons/med_chalkbuttonovr",
                           "buttons/med_chalkbutton" },
              command = function()
                Parts.Promotion(GetAdvertisement("pregame", tostring(GetCurrentLevel() + 1)),
                                "advertisement")
                PauseGame(false)
                ShowWelcomeBanner()
              end,
        Text{ name = "label", x = 0, y = 8, w = 200, h = 44, flags = 5,
              label = "levelintro.letsplay", font = { Parts.hand, 28, Parts.white } },
      },
    },
  },
}
