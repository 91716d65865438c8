-- The replay's dishes: one cooking step each, done by its time alone.
local function OneStep(name)
  return {
    icon = "cooking/icons/" .. name,
    plate = "cooking/plates/" .. name,
    steps = {
      { background = "cooking/steps/stove",
        slots = { { ingredient = { ingredientType = "Soup", anim = "cooking/pot" },
                    gesture = { gestures = { "Tap" } }, time = 3 } } },
    },
  }
end

MinestroneSoupDish = OneStep("minestrone")
SoupDish = OneStep("soup")
