-- The intro comic (window file): how the heroine came to open her diner, in three panels with
-- their captions. "Let's go!" closes it.
local Parts = ReadFile("scripts/screenparts.lua")

local function Caption(name, x, y, w)
  return Text{ name = name, x = x, y = y, w = w, h = 52, flags = 5, label = "comic.intro." .. name,
               font = { Parts.hand, 20, Parts.dark } }
end

MakeDialog{
  ComicPanel{ name = "comic_intro_01", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{ name = "page", x = 0, y = 0, image = "comics/intro_01" },
    Caption("caption1", 40, 38, 292),
    Caption("caption2", 536, 38, 252),
    Caption("caption3", 40, 394, 412),
    Parts.Button("letsgo", "comic.letsgo", 784, 672, { close = true, default = true }),
  },
}
