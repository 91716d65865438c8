-- The dishes: one global table per dish type, read when a party orders. Each has an icon, the
-- plate it is served on (an animation from full to eaten) and up to three cooking steps; a step
-- is a background and up to three ingredient slots, placed for the window on a side edge
-- (landscape) and on the top or bottom edge (portrait, where the step is turned a quarter
-- round). A step is done when one of its ingredients is: every ingredient here finishes by its
-- time alone, and the right gesture makes it quicker.

-- Where an ingredient stands, on the stove's burner: low on the upright step (side edges),
-- left on the step turned a quarter round (top and bottom edges). The ingredients stay upright
-- in both.
local place = {
  landscape = { x = 75, y = 225 },
  portrait = { x = 100, y = 78 },
}

-- The how-to text above the ingredient (side edges) or right of it (top and bottom edges).
local function instructions(label)
  return {
    text = label,
    textOffsets = {
      left = { x = 0, y = -120 }, right = { x = 0, y = -120 },
      top = { x = 130, y = 0 }, bottom = { x = 130, y = 0 },
    },
  }
end

-- One ingredient of a step.
local function slot(ingredient, gestures, parameters)
  local entry = {
    ingredient = ingredient,
    gesture = { gestures = gestures },
    landscape = place.landscape,
    portrait = place.portrait,
  }
  for key, value in pairs(parameters) do entry[key] = value end
  return entry
end

SaladDish = {
  icon = "cooking/icons/salad",
  plate = "cooking/plates/salad",
  steps = {
    { background = "cooking/steps/board",
      slots = { slot({ ingredientType = "Chopped", anim = "cooking/lettuce",
                       instructions = instructions("cooking.chop") },
                     { "Tap" }, { time = 6 }) } },
    { background = "cooking/steps/board",
      slots = { slot({ ingredientType = "Acceleration", anim = "cooking/salad_toss",
                       instructions = instructions("cooking.toss") },
                     { "Roll" }, { time = 5, timeBonus = 0.2 }) } },
  },
}

SoupDish = {
  icon = "cooking/icons/soup",
  plate = "cooking/plates/soup",
  steps = {
    { background = "cooking/steps/board",
      slots = { slot({ ingredientType = "Chopped", anim = "cooking/carrot",
                       instructions = instructions("cooking.chop") },
                     { "Tap" }, { time = 6 }) } },
    { background = "cooking/steps/stove",
      slots = { slot({ ingredientType = "Soup", anim = "cooking/soup_pot",
                       instructions = instructions("cooking.stir") },
                     { "Drag" }, { time = 8, timeBonus = 0.12, direction = 1 }) } },
  },
}

-- Also what a party cooks whose dish type has no table.
MinestroneSoupDish = {
  icon = "cooking/icons/minestrone",
  plate = "cooking/plates/minestrone",
  steps = {
    { background = "cooking/steps/stove",
      slots = { slot({ ingredientType = "Fried", anim = "cooking/onion_pan",
                       instructions = instructions("cooking.fry") },
                     { "LongPressBegin", "LongPressEnd" }, { time = 6, timeBonus = 0.04 }) } },
    { background = "cooking/steps/stove",
      slots = { slot({ ingredientType = "Soup", anim = "cooking/minestrone_pot",
                       instructions = instructions("cooking.stir") },
                     { "Drag" }, { time = 8, timeBonus = 0.12, direction = 1 }) } },
  },
}

-- What endless groups order: one of these, drawn once per level.
AllDish = {
  dish1 = "SaladDish",
  dish2 = "SoupDish",
  dish3 = "MinestroneSoupDish",
}
