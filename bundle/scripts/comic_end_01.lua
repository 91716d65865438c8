-- The end of the story (window file), opened when the last level of the last restaurant is won:
-- the heroine, Velda and Velda's cup float over the night street before the lit diner (the panel
-- "comic_6_1" moves them), the caption below them. Continue closes it and opens the map, where
-- the heroine walks from the last level's plate to the game's end spot.
local Parts = ReadFile("scripts/screenparts.lua")

MakeDialog{
  Bitmap{ name = "page", x = 0, y = 0, image = "comics/end_01" },
  ComicPanel{ name = "comic_6_1", x = 0, y = 0, w = 1024, h = 768 },
  Text{ name = "caption", x = 52, y = 526, w = 456, h = 88, flags = 5, label = "comic.end.caption",
        font = { Parts.hand, 24, Parts.dark } },
  Parts.Button("continue", "comic.continue", 784, 672, { default = true, command = function()
    PopModal("scripts/comic_end_01.lua")
    SetAnimateNeloOnMap(true)
    DoModal("scripts/chooserestaurant.lua")
  end }),
}
