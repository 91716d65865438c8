-- The helpers' part of the game screen, for scripts/game.lua to read:
--   local Helpers = ReadFile("scripts/game_helpers.lua")
-- It sets "GrannyConfig", the scenery animator's configuration of the current restaurant (the
-- cook in the kitchen pass; a restaurant without one leaves it nil and the animator draws
-- nothing). Helpers.PhonePanel(2), (3) and (4) make the phone's call panels "phonebox2",
-- "phonebox3" and "phonebox4" for the game screen's dialog, whose buttons "phone1" to "phone4"
-- call "PhoneButton" with their slot, each with its helper's name and what it does under it
-- ("phonename1".., "phoneabout1"..) and its dimmed portrait behind it ("phoneaway1"..) for a day
-- it is not offered; Helpers.HidePhonePanels(), run once the dialog is made,
-- hides them until the heroine picks up the phone (every level start hides them too). The phone
-- sets each button's pictures.
local Helpers = {}

-- The cook of each restaurant: her gestures follow the cooking steps' "grannyAnim"; the
-- restaurant's folder holds the animations.
local function Kitchen(name, x, y, idleDelay)
  local folder = "restaurants/" .. name .. "/granny/"
  local animations = {}
  for _, gesture in ipairs({ "idle", "chop", "stir", "toss" }) do
    animations[#animations + 1] = { anim = folder .. gesture, gesture = gesture }
  end
  return { defaultX = x, defaultY = y, idleDelay = idleDelay, idleAnim = "idle",
           animations = animations }
end
local kitchens = {
  diner = Kitchen("diner", 780, 166, 6.0),
  toshiros = Kitchen("toshiros", 740, 168, 5.0),
  karmas = Kitchen("karmas", 740, 166, 6.0),
  museum = Kitchen("museum", 620, 166, 6.0),
}
GrannyConfig = kitchens[GetCurrentRestaurant()]

-- The call panel: a title over a column for each helper the restaurant has, in one order (the
-- busser, the drink server, the hostess, the entertainer), each with its portrait button, its
-- name and what it does; the phone writes them. A helper not offered that day keeps its column:
-- its portrait dimmed ("phoneaway..") and "Not today" under its name, so that every button
-- stands where it stood the day before. The panel's left edge stands at one place in every
-- restaurant, over the kitchen wall, and its foot above the counter, so that the ticket wheel,
-- the drinks and the dishes waiting there stay in sight while she picks; it keeps clear of the
-- scoreboard, the pause button and the money jar, which end at x 410.
local kColumn = 136
local kButton = 64
local kMargin = 12
local kPanelX = 444
local kPanelY = 2
local kPanelH = 158
local kButtonY = 32
local body = "fonts/vagrounded.mvec"
local dark = Color(59, 36, 24)
local red = Color(122, 46, 46)

local function Call(slot)
  local x = kMargin + slot * kColumn + (kColumn - kButton) / 2
  return Bitmap{ name = "phoneaway" .. (slot + 1), x = x, y = kButtonY,
                 image = "ui/phone_busser_a" },
         Button{ name = "phone" .. (slot + 1), x = x, y = kButtonY,
                 graphics = { "ui/phone_busser_a", "ui/phone_busser_b", "ui/phone_busser_b" },
                 command = function() PhoneButton(slot) end }
end

local function About(slot)
  local x = kMargin + slot * kColumn
  return Text{ name = "phonename" .. (slot + 1), x = x, y = kButtonY + kButton + 1, w = kColumn,
               h = 20, flags = 5, label = "", font = { body, 16, red } },
         Text{ name = "phoneabout" .. (slot + 1), x = x + 4, y = kButtonY + kButton + 21,
               w = kColumn - 8, h = 32, flags = 1, label = "", font = { body, 13, dark } }
end

function Helpers.PhonePanel(buttons)
  local w = 2 * kMargin + buttons * kColumn
  local panel = { name = "phonebox" .. buttons, x = kPanelX, y = kPanelY, w = w, h = kPanelH,
                  Bitmap{ name = "phonepanel" .. buttons, x = 0, y = 0,
                          image = "ui/phone_panel_" .. buttons },
                  Text{ name = "phonetitle" .. buttons, x = kMargin, y = 12, w = w - 2 * kMargin,
                        h = 20, flags = 5, label = "phone.title", font = { body, 17, red } } }
  for slot = 0, buttons - 1 do
    local away, call = Call(slot)
    table.insert(panel, away)
    table.insert(panel, call)
    local name, about = About(slot)
    table.insert(panel, name)
    table.insert(panel, about)
  end
  return Window(panel)
end

function Helpers.HidePhonePanels()
  for buttons = 2, 4 do EnableWindow("phonebox" .. buttons, false) end
end

return Helpers
