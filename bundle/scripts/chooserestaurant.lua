-- The restaurant map (window file): the map with the story's restaurants, the diner, Toshiro's,
-- Karma's and the museum, where the catalogue puts them, the trail of level plates along the
-- bottom ("level0" to "level9" for the diner, "level10" to "level19" for Toshiro's and so on,
-- each restaurant's row on the same plates), the plate of the level to play ringed and the
-- heroine standing in front of its restaurant, the best score of that level with its results, Play and Back. The map
-- window opens on the level to play, shows a tapped open restaurant's open plates with its next
-- level current and opens the unlock pop-up for a locked one; a plate picks its level; Play
-- starts the loading screen, after the story's intro comic before a new player's first day. In
-- an endless game the map opens the difficulty pop-up instead. Once the story's last restaurant
-- is beaten the heroine goes to the game's end spot (walking there from the last level's spot
-- when the end comic sent her).
local Parts = ReadFile("scripts/screenparts.lua")

local kRestaurants = { "diner", "toshiros", "karmas", "museum" }

-- The level of the plate, when it is open: the heroine goes there.
local function PickLevel(restaurant, level)
  return function()
    if not LevelUnlocked(restaurant, level) then
      return
    end
    SetCurrentRestaurant(restaurant)
    SetCurrentLevel(level)
    MoveNeloToLevel(restaurant, level)
  end
end

local function Play()
  SetupGame()
  if ShowComic() and ShowIntroComic() then
    DoModal("scripts/comic_intro_01.lua")
  end
  ReleaseMapAssets()
  DoModal("scripts/gameloading.lua")
end

-- Every level of every restaurant beaten.
local function StoryBeaten()
  for _, restaurant in ipairs(kRestaurants) do
    if GetNumBeatLevels(restaurant) < 10 then
      return false
    end
  end
  return true
end

-- The map's trees: each picture with its top left corner, the trunk's foot on its bottom edge.
local kTrees = {
  { "map/tree_100", 594, 530 },
  { "map/tree_90", 483, 575 },
  { "map/tree_120", 840, 380 },
  { "map/tree_90", 37, 423 },
  { "map/tree_100", 274, 180 },
  { "map/tree_80", 339, 226 },
  { "map/tree_90", 757, 533 },
}

-- The trees, each a picture named with the prefix and its number: drawn on the map under the
-- heroine, and again among her own scenery, which shows a tree over her while her feet stand
-- above its foot.
local function Trees(prefix)
  local trees = {}
  for number, tree in ipairs(kTrees) do
    trees[#trees + 1] = Bitmap{ name = prefix .. number, x = tree[2], y = tree[3], image = tree[1] }
  end
  return trees
end

local story = GetCurrentGameMode() == 0

-- A restaurant's picture where the catalogue puts it. A story game shows the locked picture
-- while the restaurant has no open level; an endless shift plays every restaurant, so none shows
-- a lock there.
local function Restaurant(name, x, y)
  local picture = (not story or GetNumUnlockedLevels(name) > 0) and "up" or "locked"
  return Bitmap{ name = name .. "_picture", x = x, y = y,
                 image = "restaurants/" .. name .. "/map/" .. picture }
end

-- The plates are one group of radio buttons: the picked one (the level Play starts) is ringed,
-- and picking another clears it.
local kPlate = "map/level_button"
local kPickedPlate = "map/level_button_picked"
local parts = { BeginGroup() }
for index, restaurant in ipairs(kRestaurants) do
  for level = 0, 9 do
    local n = (index - 1) * 10 + level
    parts[#parts + 1] = Button{ name = "level" .. n, x = 52 + level * 92, y = 680, type = kRadio,
      graphics = { kPlate, kPickedPlate, kPlate, kPickedPlate },
      command = PickLevel(restaurant, level),
      Text{ name = "label", x = 0, y = 10, w = 80, h = 40, flags = 5, label = tostring(level + 1),
            font = { Parts.body, 26, Parts.dark } },
    }
  end
end
parts[#parts + 1] = Bitmap{ name = "bestscoreimage", x = 20, y = 88, image = "map/bestscore_panel" }
parts[#parts + 1] = Parts.Label("neloscareer", "map.bestscore", 36, 96, 228, 30, 20, 5, Parts.white)
parts[#parts + 1] = Parts.Label("bestscore", "0", 36, 126, 228, 40, 30, 5, Parts.white)
-- The next button begins a group of its own: the plates' group ends before it.
parts[#parts + 1] = BeginGroup()
parts[#parts + 1] = Parts.SmallButton("results", "map.results", 74, 176,
  { command = function() DoModal("scripts/results.lua") end })
parts[#parts + 1] = Parts.Label("career_star", "", 36, 160, 10, 10, 10, 4)
parts[#parts + 1] = Parts.Label("careerinfo", "", 36, 160, 10, 10, 10, 4)
parts[#parts + 1] = Parts.Label("endlessshift", "", 0, 0, 10, 10, 10, 4)
-- On the trail, which an endless shift leaves without plates.
parts[#parts + 1] = Parts.Label("endlessinfo", "map.endless", 60, 688, 900, 52, 22, 5)
-- Clear of the heroine wherever she stands in front of a restaurant, so that she never covers it.
parts[#parts + 1] = Parts.Button("play", "map.play", 800, 446, { command = Play })

local dialog = {
  Bitmap{ name = "map", x = 0, y = 0, image = "map/background" },
  Restaurant("diner", 210, 430),
  Restaurant("toshiros", 620, 230),
  Restaurant("karmas", 380, 120),
  Restaurant("museum", 40, 230),
  Parts.Title("title", story and "map.title" or "map.endlesstitle", 262, 8, 500),
  Parts.SmallButton("back", "map.back", 884, 20, { close = true, cancel = true }, true),
  Window{ name = "trailwindow", x = 0, y = 0, w = 1024, h = 768 },
  MapNelo{ name = "mapnelo", x = 0, y = 0, w = 1024, h = 768, unpack(Trees("treefront")) },
  Window{ name = "mapholder", x = 0, y = 0, w = 1024, h = 768,
    -- The map window writes its instructions here, in its own parent.
    Parts.Label("metamap_instructions", "", 212, 58, 600, 34, 22, 5),
    ChooseRestaurant{ name = "chooserestaurant", x = 0, y = 0, w = 1024, h = 768,
                      unpack(parts) },
  },
}
-- The trees stand on the map under the restaurants.
for number, tree in ipairs(Trees("tree")) do
  table.insert(dialog, 1 + number, tree)
end
MakeDialog(dialog)

-- The current restaurant's open plates (none in an endless game, which picks no level); the
-- heroine on its current level, or at the game's end spot once the story is beaten.
local ended = story and StoryBeaten()
if ended then
  MoveNeloToGameEndPosition()
end
local current = GetCurrentRestaurant()
for index, restaurant in ipairs(kRestaurants) do
  for level = 0, 9 do
    local shown = story and restaurant == current and LevelUnlocked(restaurant, level)
    EnableWindow("level" .. ((index - 1) * 10 + level), shown == true)
  end
end
if not ended then
  MoveNeloToLevel(current, GetCurrentLevel())
end
-- An endless shift picks no level: its own line says what to do, and it keeps no results.
EnableWindow("metamap_instructions", story)
EnableWindow("results", story)
