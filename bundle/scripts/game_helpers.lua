-- The helpers' part of the game screen, for scripts/game.lua to read:
--   local Helpers = ReadFile("scripts/game_helpers.lua")
-- It sets "GrannyConfig", the scenery animator's configuration of the current restaurant (the
-- cook in the kitchen pass; a restaurant without one leaves it nil and the animator draws
-- nothing). Helpers.PhonePanel(2), (3) and (4) make the phone's call panels "phonebox2",
-- "phonebox3" and "phonebox4" for the game screen's dialog, whose buttons "phone1" to "phone4"
-- call "PhoneButton" with their slot; Helpers.HidePhonePanels(), run once the dialog is made,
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

-- The call buttons stand in a row; the phone moves its panel over itself when it opens (here
-- over the corner's phone, (760, 440), where a restaurant's setup does not place it).
local kButton = 96
local kGap = 8
local kPhoneX = 760
local kPanelY = 300

local function Call(slot)
  return Button{ name = "phone" .. (slot + 1), x = kGap + slot * (kButton + kGap), y = kGap,
                 graphics = { "ui/phone_busser_a", "ui/phone_busser_b", "ui/phone_busser_b" },
                 command = function() PhoneButton(slot) end }
end

function Helpers.PhonePanel(buttons)
  local w = kGap + buttons * (kButton + kGap)
  local panel = { name = "phonebox" .. buttons, x = kPhoneX - w / 2, y = kPanelY, w = w,
                  h = kButton + 2 * kGap }
  for slot = 0, buttons - 1 do table.insert(panel, Call(slot)) end
  return Window(panel)
end

function Helpers.HidePhonePanels()
  for buttons = 2, 4 do EnableWindow("phonebox" .. buttons, false) end
end

return Helpers
