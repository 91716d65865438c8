-- Globals that every script state of the engine defines, besides those written in C++:
-- deferred calls and table dumps.

local select, unpack, pairs, type, tostring = select, unpack, pairs, type, tostring
local concat = table.concat

-- Levels of a dump deeper than this indent show "..." instead of their entries.
local kMaxDumpIndent = 10

-- A function that calls f with the arguments given here and returns its results. Every
-- closure keeps its own argument list (nils included).
function GetClosure(f, ...)
  local count = select("#", ...)
  local args = { ... }
  return function()
    return f(unpack(args, 1, count))
  end
end

-- Appends the lines of one entry: "indent key => value", a table's entries between braces.
function _Internal_DumpEntry(lines, indent, key, value)
  if type(value) ~= "table" then
    lines[#lines + 1] = indent .. tostring(key) .. " => " .. tostring(value)
    return
  end
  lines[#lines + 1] = indent .. tostring(key) .. " => {"
  local inner = indent .. "  "
  if #inner > kMaxDumpIndent then
    lines[#lines + 1] = inner .. "..."
  else
    _Internal_DumpTable(lines, inner, value)
  end
  lines[#lines + 1] = indent .. "}"
end

function _Internal_DumpTable(lines, indent, t)
  for key, value in pairs(t) do
    _Internal_DumpEntry(lines, indent, key, value)
  end
end

-- Passes a heading and the table as indented text to DebugOut.
function Dumptable(t, heading)
  local lines = {}
  if type(t) == "table" then
    _Internal_DumpTable(lines, "", t)
  else
    lines[1] = tostring(t)
  end
  DebugOut(tostring(heading or "table") .. ":\n" .. concat(lines, "\n"))
end

DumpTable = Dumptable
