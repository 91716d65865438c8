-- The note that a restaurant of the map is still locked (window file): it opens once every
-- level of the restaurant before it is beaten. OK closes it.
local Parts = ReadFile("scripts/screenparts.lua")

MakeDialog{
  Window{ name = "restaurantlocked", x = 232, y = 184, w = 560, h = 400,
    Bitmap{ name = "panel", x = 0, y = 0, image = "ui/panel" },
    Parts.Title("title", "restaurantlocked.title", 30, 40, 500),
    Parts.Label("body", "restaurantlocked.body", 50, 110, 460, 170, 26, 1),
    Parts.Button("ok", "restaurantlocked.ok", 180, 300, { close = true, default = true }),
  },
}
