-- The note that a restaurant of the map is still locked (window file): it opens once every
-- level of the restaurant before it is beaten. OK closes it.
local Parts = ReadFile("scripts/screenparts.lua")

MakeDialog{ Window(Parts.Notice("restaurantlocked", "restaurantlocked")) }
