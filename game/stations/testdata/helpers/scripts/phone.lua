-- The phone's call panels of the helpers' tests, one for two, three and four helpers, all
-- hidden until the phone opens one. Each column has a button that calls "PhoneButton" with its
-- slot, and under it the dimmed portrait of a helper not offered that day.
local function Call(slot, x)
  return Bitmap{ name = "phoneaway" .. (slot + 1), x = x, y = 10, image = "ui/phone_busser_a" },
         Button{ name = "phone" .. (slot + 1), x = x, y = 10,
                 graphics = { "ui/phone_busser_a", "ui/phone_busser_b", "ui/phone_busser_b" },
                 command = function() PhoneButton(slot) end }
end

local function Panel(name, buttons)
  local panel = { name = name, x = 600, y = 300, w = 20 + 80 * buttons, h = 84 }
  for slot = 0, buttons - 1 do
    local away, call = Call(slot, 10 + 80 * slot)
    table.insert(panel, away)
    table.insert(panel, call)
  end
  return Window(panel)
end

MakeDialog{
  Panel("phonebox2", 2),
  Panel("phonebox3", 3),
  Panel("phonebox4", 4),
}
