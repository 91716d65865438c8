-- The credits (window file): the names of credits.txt scroll up the board from below its
-- bottom edge and start again once the last line has left the top of the screen; Back closes it.
MakeDialog{
  Bitmap{ name = "backdrop", x = 0, y = 0, image = "ui/backdrop" },
  Credits{ name = "credits", x = 0, y = 48, w = 1024, h = 572,
           font = "fonts/vagrounded.mvec", lineheight = 28, fontcolor = "3b2418",
           headerlineheight = 34, headerfontcolor = "7a2e2e", creditsfile = "credits.txt",
           startscrolloffset = 620, scrolloffsetwrap = -1000, scrollspeed = 60 },
  Button{ name = "back", x = 412, y = 640, close = true,
          graphics = { "ui/button", "ui/button", "ui/button_down" },
    Text{ name = "label", x = 0, y = 6, w = 200, h = 48, flags = 5,
          label = "credits.back", font = { "fonts/vagrounded.mvec", 26, Color(255, 255, 255) } },
  },
}
