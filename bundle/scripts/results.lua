-- The results (window file): the saved results of the current level of the current restaurant:
-- its number, goal and expert scores, the best score and the counts of the best game.
local Parts = ReadFile("scripts/screenparts.lua")

-- A caption at the left of a row and its value, named, at the right.
local function Row(caption, value, row)
  local y = 150 + row * 44
  return Parts.Label(value .. "_caption", caption, 120, y, 360, 40, 24, 4),
         Parts.Label(value, "#", 500, y, 180, 40, 26, 6, Parts.red)
end

MakeDialog{
  ResultsSummary{ name = "results", x = 112, y = 84, w = 800, h = 600,
    Bitmap{ name = "panel", x = 0, y = 0, image = "ui/wide_panel" },
    Text{ name = "restaurant_name", x = 40, y = 36, w = 720, h = 50, flags = 5,
          font = { Parts.body, 36, Parts.red } },
    Row("results.level", "level", 0),
    Row("results.goal", "goal", 1),
    Row("results.expert", "expert", 2),
    Row("results.best", "best_score_val", 3),
    Row("results.served", "customers_served_val", 4),
    Row("results.lost", "customers_lost_val", 5),
    Row("results.chain", "results_max_chain_val", 6),
    Row("results.colors", "results_color_matches_val", 7),
    Parts.Button("back", "results.back", 300, 510, { close = true }),
  },
}
