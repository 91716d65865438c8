-- The results (window file): the saved results of the current level of the current restaurant:
-- its number, goal and expert scores, the best score and the counts of the best game. Back (or
-- Escape) closes it.
local Parts = ReadFile("scripts/screenparts.lua")

local page = { name = "results", x = 112, y = 84, w = 800, h = 600,
  Bitmap{ name = "panel", x = 0, y = 0, image = "ui/wide_panel" },
  Text{ name = "restaurant_name", x = 40, y = 36, w = 720, h = 50, flags = 5,
        font = { Parts.body, 38, Parts.white } },
  Parts.Button("back", "results.back", 300, 510, { close = true, cancel = true }),
}
-- Each row: its caption at the left and its value, named, at the right.
local rows = {
  { "results.level", "level" },
  { "results.goal", "goal" },
  { "results.expert", "expert" },
  { "results.best", "best_score_val" },
  { "results.served", "customers_served_val" },
  { "results.lost", "customers_lost_val" },
  { "results.chain", "results_max_chain_val" },
  { "results.colors", "results_color_matches_val" },
}
for row, entry in ipairs(rows) do
  local y = 106 + row * 44
  page[#page + 1] = Parts.Label(entry[2] .. "_caption", entry[1], 120, y, 360, 40, 24, 4)
  page[#page + 1] = Parts.Label(entry[2], "#", 500, y, 180, 40, 28, 6, Parts.white)
end

MakeDialog{ ResultsSummary(page) }
