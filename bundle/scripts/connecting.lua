-- The notice shown while the connection to the other device is being made (window file, read
-- in a modal window named "connecting", which a failed connection pops): five arrows light up
-- one after another. Cancel closes it.
local Parts = ReadFile("scripts/screenparts.lua")

local notice = { name = "connecting", x = 232, y = 184, w = 560, h = 400,
  Bitmap{ name = "panel", x = 0, y = 0, image = "ui/panel" },
  Parts.Title("title", "connecting.title", 30, 40, 500),
  Parts.Label("body", "connecting.body", 50, 100, 460, 60, 24, 5),
  Parts.SmallButton("cancel", "connecting.cancel", 220, 300, { close = true, cancel = true }, true),
}
for i = 0, 4 do
  notice[#notice + 1] = Bitmap{ name = "arrow" .. i, x = 170 + i * 44, y = 190,
                                image = "ui/connect_arrow" }
end

MakeDialog{ Connecting(notice) }
