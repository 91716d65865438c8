-- The note that a restaurant of the map is still locked (window file), opened by the map for the
-- restaurant just clicked: it says what opens that restaurant, in the restaurant's own text
-- "restaurantlocked.body.<name>" (opened with no restaurant clicked, the general rule). OK closes
-- it.
local Parts = ReadFile("scripts/screenparts.lua")

-- The map binds GetClickedRestaurantName; a note opened with no map made yet has none.
local clicked = GetClickedRestaurantName and GetClickedRestaurantName() or ""
local body = clicked ~= "" and "restaurantlocked.body." .. clicked or nil
MakeDialog{ Window(Parts.Notice("restaurantlocked", "restaurantlocked", body)) }
