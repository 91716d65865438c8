-- The replay's level intro: the board alone; the player's "letsplay" lets the game run on.
MakeDialog{ Window{ name = "levelintrowin", w = 1024, h = 768 } }
