-- A reminder that came due while the game was away (window file), over the main menu: the
-- game writes the reminder's own text into "body" (the text here stands for it until then).
-- OK, Enter or Escape closes it.
local Parts = ReadFile("scripts/screenparts.lua")

MakeDialog{ Window(Parts.Notice("reminder", "reminderdue")) }
