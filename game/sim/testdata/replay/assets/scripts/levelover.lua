-- The replay's level's end: the window the game window fills.
MakeDialog{ Window{ name = "leveloverwin", w = 1024, h = 768 } }
