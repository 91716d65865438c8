-- What a finished level unlocked (window file): the unlock window writes one line per new
-- unlock into its text "body"; OK closes it.
MakeDialog{
  UnlockWindow{ name = "unlock", x = 232, y = 184, w = 560, h = 400,
    Bitmap{ name = "panel", x = 0, y = 0, image = "ui/panel" },
    Text{ name = "title", x = 30, y = 40, w = 500, h = 50, flags = 5,
          label = "unlock.title", font = { "fonts/vagrounded.mvec", 36, Color(122, 46, 46) } },
    Text{ name = "body", x = 50, y = 110, w = 460, h = 170, flags = 1,
          font = { "fonts/vagrounded.mvec", 26, Color(59, 36, 24) } },
    Button{ name = "ok", x = 180, y = 300, close = true,
            graphics = { "ui/button", "ui/button", "ui/button_down" },
      Text{ name = "label", x = 0, y = 6, w = 200, h = 48, flags = 5,
            label = "unlock.ok", font = { "fonts/vagrounded.mvec", 26, Color(255, 255, 255) } },
    },
  },
}
