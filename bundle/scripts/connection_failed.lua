-- The notice that the connection to the other device failed (window file); OK closes it.
local Parts = ReadFile("scripts/screenparts.lua")

MakeDialog{ ConnectionFailed(Parts.Notice("connectionfailed", "connectionfailed")) }
