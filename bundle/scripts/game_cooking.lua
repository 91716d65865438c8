-- The cooking parts of the game screen, for its window file to take with
--   local Cooking = ReadFile("scripts/game_cooking.lua")
-- and to place beside the game window: Cooking.Window, the cooking window, and
-- Cooking.ToggleButton, the button that opens and closes it while an order cooks (the game
-- shows and hides it). Reading the file also sets the places of the kitchen's order tickets and
-- of the cooking window's move button.
local Parts = ReadFile("scripts/screenparts.lua")
local Cooking = {}

-- The order tickets hang from the rail of the kitchen's window: the order being cooked first,
-- on its big ticket, then the waiting orders left to right.
TicketPositions = {
  { 490, 100 },
  { 565, 95 }, { 615, 95 }, { 665, 95 }, { 715, 95 }, { 765, 95 }, { 815, 95 },
}

-- The move button, in the cooking window's coordinates, by the edge nearest to the window: clear
-- of the ingredients and their instructions; on a side, low in the lower left corner, where the
-- top of the screen's buttons (Skip, the second player's scoreboard) never lie over it. Each
-- pair of edges gives one corner, so the button stays under the pointer that drops the window
-- by the other edge.
CookingGestureMoveButtonConfig = {
  anim = "gestures/ui/move_button",
  top = { x = 300, y = 128 },
  bottom = { x = 300, y = 128 },
  left = { x = 26, y = 306 },
  right = { x = 26, y = 306 },
}

-- 150 x 330: a cooking step upright. It first opens in the top right corner, over the wall and
-- where the Cook button was, clear of the tickets, the counter and the stations below it (the
-- dish cart's handle reaches just under its lower edge); the player can drag it anywhere.
Cooking.Window = CookingGestureWindow{ name = "gesturewindow", x = 874, y = 0, w = 150, h = 330 }

Cooking.ToggleButton = Parts.SmallButton("CookingGestureToggleButton", "game.cooking.toggle", 890,
                                         112, { command = function() ToggleCookingGestureWindow() end })

return Cooking
