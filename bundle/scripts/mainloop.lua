-- The game's main loop, run once the game has started: opens the main menu, then serves the
-- commands of the screens' buttons for as long as the game runs.
return function()
  PushModal("scripts/mainmenu.lua")
  ReadFile("scripts/mainmenu.lua")
  while true do
    WaitForMessage()
  end
end
