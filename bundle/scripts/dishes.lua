-- The dishes: one global table per dish type, read when a party orders. Each has an icon, the
-- plate it is served on (an animation from full to eaten) and up to three cooking steps; a step
-- is a background and up to three ingredient slots, placed for the window on a side edge
-- (landscape) and on the top or bottom edge (portrait, where the step is turned a quarter
-- round). A step is done when one of its ingredients is: every ingredient here finishes by its
-- time alone, and the right gesture makes it quicker. An ingredient's how-to shows while it
-- takes a gesture. The first ingredient of every step names the sound that loops while the
-- step is shown (its "sfx" [1]); a pan names a second, louder one that loops while it is held.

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

-- A how-to picture with it: the arrow that shows which way to move, placed from the ingredient
-- on a side edge (landscape) and on the top or bottom edge (portrait, with its turn there).
local quarter = 1.5707964
local function withArrow(how, landscape, portrait)
  how.anim = "cooking/howto_arrow"
  how.animOffsets = { left = landscape, right = landscape, top = portrait, bottom = portrait }
  return how
end

-- One ingredient of a step, at the burner's place unless the parameters give its own.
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

-- The seasoning step: the spice jar high on the board (right of it on the step turned a quarter
-- round), the food between it and the step's middle, so that a drag from the jar to the food
-- goes toward the middle all the way: that is a pinch. The food stands clear of the burner's
-- place, so that a click meant for what cooked there on the step before never lands on it.
-- Both how-to texts stand in one place (below, or left of, the food): the jar's while it waits,
-- the food's once the spice is in.
local season = {
  food = { landscape = { x = 75, y = 115 }, portrait = { x = 224, y = 78 } },
  spice = { landscape = { x = 75, y = 38 }, portrait = { x = 295, y = 78 } },
}

local function seasonInstructions(label, from)
  local text = { landscape = { x = 75, y = 245 }, portrait = { x = 80, y = 78 } }
  local landscape = { x = text.landscape.x - from.landscape.x, y = text.landscape.y - from.landscape.y }
  local portrait = { x = text.portrait.x - from.portrait.x, y = text.portrait.y - from.portrait.y }
  return {
    text = label,
    textOffsets = { left = landscape, right = landscape, top = portrait, bottom = portrait },
  }
end

SaladDish = {
  icon = "cooking/icons/salad",
  plate = "cooking/plates/salad",
  steps = {
    { background = "cooking/steps/board",
      slots = { slot({ ingredientType = "Chopped", anim = "cooking/lettuce",
                       sfx = { "audio/sfx/cook_chop_loop?group=0" },
                       instructions = instructions("cooking.chop") },
                     { "Tap" }, { time = 6 }) } },
    { background = "cooking/steps/board",
      slots = { slot({ ingredientType = "Acceleration", anim = "cooking/salad_toss",
                       sfx = { "audio/sfx/cook_toss_loop?group=0" },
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
                       sfx = { "audio/sfx/cook_chop_loop?group=0" },
                       instructions = instructions("cooking.chop") },
                     { "Tap" }, { time = 6 }) } },
    { background = "cooking/steps/stove",
      slots = { slot({ ingredientType = "Soup", anim = "cooking/soup_pot",
                       sfx = { "audio/sfx/cook_simmer_loop?group=0" },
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
                       sfx = { "audio/sfx/cook_pan_loop?group=0",
                               "audio/sfx/cook_sizzle_loop?group=0" },
                       instructions = instructions("cooking.fry") },
                     { "LongPressBegin", "LongPressEnd" }, { time = 6, timeBonus = 0.04 }) } },
    { background = "cooking/steps/stove",
      slots = { slot({ ingredientType = "Soup", anim = "cooking/minestrone_pot",
                       sfx = { "audio/sfx/cook_simmer_loop?group=0" },
                       instructions = instructions("cooking.stir") },
                     { "Drag" }, { time = 8, timeBonus = 0.12, direction = 1 }) } },
  },
}

-- The diner's burger: flicked over on the griddle, then seasoned with a pinch of spice, which
-- lets the player stack it by clicking; untouched it stacks itself.
BurgerDish = {
  icon = "cooking/icons/burger",
  plate = "cooking/plates/burger",
  steps = {
    { background = "cooking/steps/stove",
      slots = { slot({ ingredientType = "Acceleration", anim = "cooking/patty_pan",
                       sfx = { "audio/sfx/cook_griddle_loop?group=0" },
                       instructions = withArrow(instructions("cooking.flip"),
                                                { x = 55, y = -40 },
                                                { x = 0, y = 0, orientation = -quarter }) },
                     { "FlickLeftUp" }, { time = 7, timeBonus = 0.2 }) } },
    { background = "cooking/steps/board",
      slots = {
        slot({ ingredientType = "Chopped", anim = "cooking/burger_stack",
               sfx = { "audio/sfx/cook_season_loop?group=0" },
               instructions = seasonInstructions("cooking.stack", season.food) },
             {}, { time = 8, landscape = season.food.landscape, portrait = season.food.portrait }),
        slot({ ingredientType = "Spice", anim = "cooking/spice_jar",
               instructions = withArrow(seasonInstructions("cooking.season", season.spice),
                                        { x = 45, y = 28, orientation = 2 * quarter },
                                        { x = -28, y = -45, orientation = -quarter }) },
             { "Pinch" }, { powerupIndex = 1, landscape = season.spice.landscape,
                            portrait = season.spice.portrait }),
      } },
  },
}

-- What endless groups order: one of these, drawn once per level.
AllDish = {
  dish1 = "SaladDish",
  dish2 = "SoupDish",
  dish3 = "MinestroneSoupDish",
}
