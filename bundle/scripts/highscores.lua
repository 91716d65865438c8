-- The high scores (window file): the players of this device ranked by their total score in the
-- restaurant of the page, with the highest level each scored in (or a line saying that nobody
-- has yet); the arrows turn to the other restaurants.
local Parts = ReadFile("scripts/screenparts.lua")

local board = { name = "hiscore", x = 112, y = 84, w = 800, h = 600,
  Bitmap{ name = "panel", x = 0, y = 0, image = "ui/wide_panel" },
  Parts.Title("title", "highscores.title", 40, 36, 720),
  Text{ name = "restaurant", x = 140, y = 88, w = 520, h = 44, flags = 5,
        font = { Parts.body, 30, Parts.white } },
  Parts.Label("namehead", "highscores.name", 90, 140, 300, 32, 20, 4, Parts.red),
  Parts.Label("scorehead", "highscores.score", 400, 140, 180, 32, 20, 6, Parts.red),
  Parts.Label("levelhead", "highscores.level", 600, 140, 110, 32, 20, 5, Parts.red),
  Button{ name = "left", x = 40, y = 80, graphics = { "ui/arrow_left", "ui/arrow_left_down", "ui/arrow_left" } },
  Button{ name = "right", x = 700, y = 80, graphics = { "ui/arrow_right", "ui/arrow_right_down", "ui/arrow_right" } },
  Parts.Button("back", "highscores.back", 300, 510, { close = true }),
  -- Shown instead of the rows while nobody has scored in the page's restaurant.
  Parts.Label("empty", "highscores.empty", 90, 220, 620, 120, 26, 5),
}
for k = 1, 8 do
  local y = 172 + (k - 1) * 40
  board[#board + 1] = Text{ name = "name" .. k, x = 90, y = y, w = 300, h = 36,
                            flags = Parts.OneLineLeft,
                            font = { Parts.body, 24, Parts.dark } }
  board[#board + 1] = Text{ name = "score" .. k, x = 400, y = y, w = 180, h = 36, flags = 6,
                            font = { Parts.body, 24, Parts.dark } }
  board[#board + 1] = Text{ name = tostring(k), x = 600, y = y, w = 110, h = 36, flags = 5,
                            font = { Parts.body, 24, Parts.dark } }
end

MakeDialog{ HiscoreWindow(board) }
