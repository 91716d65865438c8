-- The notice that the connection to the other device failed (window file); OK closes it.
local Parts = ReadFile("scripts/screenparts.lua")

MakeDialog{
  ConnectionFailed{ name = "connectionfailed", x = 232, y = 184, w = 560, h = 400,
    Bitmap{ name = "panel", x = 0, y = 0, image = "ui/panel" },
    Parts.Title("title", "connectionfailed.title", 30, 40, 500),
    Parts.Label("body", "connectionfailed.body", 50, 110, 460, 170, 26, 1),
    Parts.Button("ok", "connectionfailed.ok", 180, 300, { close = true, default = true }),
  },
}
