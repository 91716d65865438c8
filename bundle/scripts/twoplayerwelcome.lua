-- The two-player welcome (window file), opened over the paused game the first time in a run
-- that the HUD's two-player switch is pressed: what two players are, then "Play together",
-- which keeps them, or "One player", which goes back. The window picks its landscape or
-- portrait layout for the screen.
local Parts = ReadFile("scripts/screenparts.lua")

-- One layout of the notice at (x, y), with its two buttons.
local function Layout(name, one, two, x, y)
  return Window{ name = name, x = x, y = y, w = 560, h = 400,
    Bitmap{ name = "panel", x = 0, y = 0, image = "ui/panel" },
    Parts.Title("title", "twoplayer.title", 30, 40, 500),
    Parts.Label("body", "twoplayer.body", 50, 110, 460, 170, 24, 1),
    Parts.Button(one, "twoplayer.one", 50, 300, { cancel = true, command = function()
      SetTwoPlayerStatus(false)
      CloseWindow()
    end }),
    Parts.Button(two, "twoplayer.two", 310, 300, { close = true, default = true }),
  }
end

MakeDialog{
  TwoPlayerWelcome{ name = "twoplayerwelcome", x = 0, y = 0, w = 1024, h = 1024,
    Layout("landscape_layout", "okButtonOneL", "okButtonTwoL", 232, 184),
    Layout("portrait_layout", "okButtonOneP", "okButtonTwoP", 104, 312),
  },
}
