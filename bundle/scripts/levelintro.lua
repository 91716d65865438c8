-- The level intro (window file), opened by the game window over the restaurant when a level is
-- set up: the chalkboard with the restaurant's name, the level's number, its goal and expert
-- scores, the level's chalk picture ("chalkpic" below the middle, or "chalkpicside" on the right
-- with the text on the left), the heroine waving on the board's chalk tray, and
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

MakeDialog{
  LevelIntro{ name = "levelintrowin", x = 0, y = 0, w = 1024, h = 768,
    Window{ name = "introbackground", x = 0, y = 0, w = 1024, h = 768,
      Bitmap{ name = "board", x = 112, y = 84, image = "backgrounds/levelintro" },
      Outlined("restaurant_name", 162, 126, 700, 40),
      Chalk("levellabel", "levelintro.level", 182, 190, 120, 36, 26),
      Outlined("level", 290, 186, 80, 30),
      Chalk("goallabel", "levelintro.goal", 420, 190, 100, 36, 26),
      Outlined("goal", 510, 186, 110, 30),
      Chalk("expertlabel", "levelintro.expert", 650, 190, 110, 36, 26),
      Outlined("expert", 750, 186, 110, 30),
      Bitmap{ name = "chalkpic", x = 450, y = 420 },
      Bitmap{ name = "chalkpicside", x = 600, y = 340 },
      Chalk("careerintro", "", 182, 250, 660, 110, 24, 1),
      Chalk("careerintroside", "", 182, 250, 410, 270, 24, 1),
      Chalk("tutoriallevel", "levelintro.tutorial", 182, 540, 420, 36, 22),
      -- She stands on the board's chalk tray (her feet at x, y; the window takes the size of her
      -- art above them) and waves.
      NeloWindow{ name = "introheroine", x = 812, y = 646, flip = true, animation = "Wave" },
      -- The game waits, paused, until the player is ready; the board then slides away.
      Button{ name = "letsplay", x = 412, y = 584,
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
