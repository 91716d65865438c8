-- The name entry (window file): a field for the player's name and OK, offered once a name is
-- typed (the field starts empty, so OK starts hidden); OK closes the panel and hands the name
-- back.
local Parts = ReadFile("scripts/screenparts.lua")

MakeDialog{
  EnterNameWindow{ name = "entername", x = 232, y = 184, w = 560, h = 400,
    Bitmap{ name = "panel", x = 0, y = 0, image = "ui/panel" },
    Parts.Title("title", "entername.title", 30, 40, 500),
    Bitmap{ name = "field", x = 130, y = 150, image = "ui/text_field" },
    TextEdit{ name = "nameedit", x = 142, y = 156, w = 276, h = 36, length = 12, flags = 4,
              font = { Parts.body, 24, Parts.dark } },
    Parts.Button("enterok", "entername.ok", 180, 300,
                 { close = true, default = true,
                   command = function() ModalReturn(GetLabel("nameedit")) end }),
  },
}
