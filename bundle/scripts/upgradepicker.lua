-- The endless shop (window file): the picker makes the three offers on the shelf, their
-- pictures and the check mark; this file gives it the offers' names under the shelf, the
-- description of the selected offer, Buy (shown while an offer is selected), the inventory of
-- what was bought (the tables too) and the button that leaves.
-- The game window's SetupUpgradeScreen fills it once it is open.
local dark = Color(59, 36, 24)
local red = Color(122, 46, 46)
local body = "fonts/vagrounded.mvec"

-- One line of the inventory column, named after its upgrade (the tables bought: "tables").
local function Inventory(name, row)
  return Text{ name = name, x = 700, y = 148 + row * 48, w = 224, h = 48, flags = 5,
               font = { body, 20, dark } }
end

MakeDialog{
  Bitmap{ name = "backdrop", x = 0, y = 0, image = "ui/shop_backdrop" },
  UpgradePicker{ name = "upgradepicker", x = 0, y = 0, w = 1024, h = 768,
    Text{ name = "title", x = 112, y = 224, w = 540, h = 40, flags = 5,
          label = "upgrades.title", font = { body, 30, red } },
    Text{ name = "item1", x = 155, y = 270, w = 150, h = 56, flags = 1, font = { body, 20, dark } },
    Text{ name = "item2", x = 307, y = 270, w = 150, h = 56, flags = 1, font = { body, 20, dark } },
    Text{ name = "item3", x = 459, y = 270, w = 150, h = 56, flags = 1, font = { body, 20, dark } },
    Text{ name = "descrip", x = 112, y = 360, w = 540, h = 120, flags = 1,
          font = { body, 24, dark } },
    Text{ name = "inventorytitle", x = 700, y = 100, w = 224, h = 40, flags = 5,
          label = "upgrades.inventory", font = { body, 24, red } },
    Inventory("tables", 0),
    Inventory("drinks", 1),
    Inventory("podium", 2),
    Inventory("maitred", 3),
    Inventory("stereo", 4),
    Inventory("shoes", 5),
    Inventory("bench", 6),
    Inventory("oven", 7),
    Inventory("heatlamp", 8),
    -- No command: the picker hears the press and buys the selected offer.
    Button{ name = "buy", x = 282, y = 620,
            graphics = { "ui/button", "ui/button", "ui/button_down" },
      Text{ name = "label", x = 0, y = 6, w = 200, h = 48, flags = 5,
            label = "upgrades.buy", font = { body, 26, Color(255, 255, 255) } },
    },
    Button{ name = "continue", x = 282, y = 620,
            command = function()
              PauseGame(false)
              PopModal("scripts/upgradepicker.lua")
            end,
            graphics = { "ui/button", "ui/button", "ui/button_down" },
      Text{ name = "label", x = 0, y = 6, w = 200, h = 48, flags = 5,
            label = "upgrades.continue", font = { body, 26, Color(255, 255, 255) } },
    },
  },
}
