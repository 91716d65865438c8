-- Parts the screens of the player choice, high scores, results, extra levels, comics and
-- notices share: their fonts and colours, titles, texts, labelled buttons and notices.
-- A window file takes them with: local Parts = ReadFile("scripts/screenparts.lua")
local Parts = {}

Parts.body = "fonts/vagrounded.mvec"
Parts.hand = "fonts/komika_hand.mvec"
Parts.dark = Color(59, 36, 24)
Parts.red = Color(122, 46, 46)
Parts.white = Color(255, 255, 255)
Parts.OneLine = 53
Parts.OneLineLeft = 52

-- A centred title text.
function Parts.Title(name, label, x, y, w)
  return Text{ name = name, x = x, y = y, w = w, h = 50, flags = 5, label = label,
               font = { Parts.body, 36, Parts.red } }
end

-- A text of the body font; flags 4 sets it at the left, 5 centres it, 1 wraps it from the top;
-- Parts.OneLine (53) centres one line and shrinks it until it fits, for a player's name;
-- Parts.OneLineLeft (52) does the same at the left.
function Parts.Label(name, label, x, y, w, h, size, flags, colour)
  return Text{ name = name, x = x, y = y, w = w, h = h, flags = flags or 4, label = label or "",
               font = { Parts.body, size or 24, colour or Parts.dark } }
end

-- A button of 200 x 64 with its text; extra holds "close", "command" and so on.
function Parts.Button(name, label, x, y, extra)
  local button = { name = name, x = x, y = y,
                   graphics = { "ui/button", "ui/button_down", "ui/button" },
    Text{ name = "label", x = 0, y = 6, w = 200, h = 48, flags = 5, label = label,
          font = { Parts.body, 26, Parts.white } },
  }
  for key, value in pairs(extra or {}) do button[key] = value end
  return Button(button)
end

-- The description of a small button of 120 x 48 with its text, green or red, for a button
-- window type to make.
function Parts.SmallButtonDesc(name, label, x, y, extra, red)
  local picture = red and "ui/small_button_red" or "ui/small_button"
  local button = { name = name, x = x, y = y,
                   graphics = { picture, picture .. "_down", picture },
    Text{ name = "label", x = 0, y = 4, w = 120, h = 38, flags = 5, label = label,
          font = { Parts.body, 20, Parts.white } },
  }
  for key, value in pairs(extra or {}) do button[key] = value end
  return button
end

-- A small button of 120 x 48 with its text, green or red.
function Parts.SmallButton(name, label, x, y, extra, red)
  return Button(Parts.SmallButtonDesc(name, label, x, y, extra, red))
end

-- A notice of 560 x 400 at the screen's middle, for a window type's constructor: its panel, the
-- title "<prefix>.title", the text "<prefix>.body" (or the body label given) and OK
-- ("<prefix>.ok"), which closes it, as Enter and Escape do.
function Parts.Notice(name, prefix, body)
  return { name = name, x = 232, y = 184, w = 560, h = 400,
    Bitmap{ name = "panel", x = 0, y = 0, image = "ui/panel" },
    Parts.Title("title", prefix .. ".title", 30, 40, 500),
    Parts.Label("body", body or prefix .. ".body", 50, 110, 460, 170, 26, 1),
    Parts.Button("ok", prefix .. ".ok", 180, 300, { close = true, default = true, cancel = true }),
  }
end

-- A promotional pop-up at a point of play: the Lua text GetAdvertisement (id "pregame" before a
-- level, "returntogame" back in a paused game) or GetEnterEmail made for it, run as a modal
-- dialog of that name until the player closes it. Without promotional content for it the text
-- is empty and nothing shows. For a button's command, which may wait.
function Parts.Promotion(source, name)
  if source ~= "" then
    DoModalString(source, name)
  end
end

return Parts
