-- an asset list
ui = { "textures/*", "-textures/ui/*", { "sounds/*.ogg" }, function() AddTree("fonts/") end }
local t = { a = 1, [2] = "two", ["x y"] = { 1.5e3, 0x1f, -7 } }
function f(...) local n = select("#", ...) return n, #t, t.a .. "s" end
for i = 1, 3 do t[i] = i * 2 end
while false do break end
repeat local x = not nil until true
return f
