-- The helpers' part of the game screen, for scripts/game.lua to read:
--   local Helpers = ReadFile("scripts/game_helpers.lua")
-- It sets "GrannyConfig", the scenery animator's configuration of the current restaurant (the
-- cook in the kitchen pass; a restaurant without one leaves it nil and the animator draws
-- nothing). Helpers.PhonePanel(2), (3) and (4) make the phone's call panels "phonebox2",
-- "phonebox3" and "phonebox4" for the game screen's dialog, whose buttons "phone1" to "phone4"
-- call "PhoneButton" with their slot, each with its helper's name and what it does under it
-- ("phonename1".., "phoneabout1"..); Helpers.HidePhonePanels(), run once the dialog is made,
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

-- The call panel: a title over a column for each helper, its portrait button, its name and
-- what it does (the phone writes them for the helpers it offers). The panel stands over the
-- kitchen wall at the top right, clear of the tables and the stations a player still wants
-- while it is open, and of the scoreboard, the pause button and the money jar, which end at
-- x 410: the score stays in sight while she picks.
local kColumn = 136
local kButton = 96
local kMargin = 12
local kPanelRight = 1012
local kPanelY = 4
local kPanelH = 216
local body = "fonts/vagrounded.mvec"
local dark = Color(59, 36, 24)
local red = Color(122, 46, 46)

local function Call(slot)
  local x = kMargin + slot * kColumn
  return Button{ name = "phone" .. (slot + 1), x = x + (kColumn - kButton) / 2, y = 48,
                 graphics = { "ui/phone_busser_a", "ui/phone_busser_b", "ui/phone_busser_b" },
                 command = function() PhoneButton(slot) end }
end

local function About(slot)
  local x = kMargin + slot * kColumn
  return Text{ name = "phonename" .. (slot + 1), x = x, y = 146, w = kColumn, h = 24, flags = 5,
               label = "", font = { body, 18, red } },
         Text{ name = "phoneabout" .. (slot + 1), x = x + 4, y = 170, w = kColumn - 8, h = 38,
               flags = 1, label = "", font = { body, 14, dark } }
end

function Helpers.PhonePanel(buttons)
  local w = 2 * kMargin + buttons * kColumn
  local panel = { name = "phonebox" .. buttons, x = kPanelRight - w, y = kPanelY, w = w,
                  h = kPanelH,
                  Bitmap{ name = "phonepanel" .. buttons, x = 0, y = 0,
                          image = "ui/phone_panel_" .. buttons },
                  Text{ name = "phonetitle" .. buttons, x = kMargin, y = 20, w = w - 2 * kMargin,
                        h = 26, flags = 5, label = "phone.title", font = { body, 20, red } } }
  for slot = 0, buttons - 1 do
    table.insert(panel, Call(slot))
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
