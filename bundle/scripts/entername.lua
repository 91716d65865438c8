-- The name entry (window file), asked at the first Play of a device: a field for the player's
-- name, offered as "Guest", and OK, offered while the field holds a name. The first key or tap
-- clears the offered name; OK, or Enter, closes the panel and hands the name back.
local Parts = ReadFile("scripts/screenparts.lua")

MakeDialog{
  EnterNameWindow{ name = "entername", x = 232, y = 184, w = 560, h = 400,
    Bitmap{ name = "panel", x = 0, y = 0, image = "ui/panel" },
    Parts.Title("title", "entername.title", 30, 40, 500),
    Bitmap{ name = "field", x = 130, y = 150, image = "ui/text_field" },
    TextEdit{ name = "nameedit", x = 142, y = 156, w = 276, h = 36, length = 16,
              flags = Parts.OneLineLeft, clearinitial = true, label = GetString("entername.guest"),
              font = { Parts.body, 24, Parts.dark } },
    Parts.Button("enterok", "entername.ok", 180, 300,
                 { default = true, command = function() CloseWindow(GetLabel("nameedit")) end }),
  },
}
-- Typing goes to the field at once.
KludgeSetFocus("nameedit")
