-- The asset loader's list library. An asset list is a table of masks, nested tables and
-- functions; Load walks it and queues files through the loader's _AddFiles and GetNextFile,
-- which the loader binds before this chunk runs.
--   "textures/*"       every file under textures/, sub-folders included
--   "-textures/ui/*"   leave out the files under textures/ui/
--   { ... }            a nested list
--   function() end     called as it comes (Add, AddTree, Exclude, ExcludeTree, AsAtlas ...)

-- Queues (or, with exclude, unqueues) each file GetNextFile lists under files.
function DoAddFiles(files, exclude, recurse)
  file = ""
  while true do
    file = GetNextFile(files, file, recurse)
    if file == "" then
      return
    end
    _AddFiles(file, exclude, false)
  end
end

-- The mask without a final "*".
function CleanFiles(files)
  if string.sub(files, -1) == "*" then
    return string.sub(files, 1, -2)
  end
  return files
end

function Add(files)
  DoAddFiles(CleanFiles(files), false, false)
end

function AddTree(files)
  DoAddFiles(CleanFiles(files), false, true)
end

function Exclude(files)
  DoAddFiles(CleanFiles(files), true, false)
end

function ExcludeTree(files)
  DoAddFiles(CleanFiles(files), true, true)
end

-- Nothing builds atlases from lists: the files of an atlas group load one by one unless the
-- loader provides these.
if _StartAtlas == nil then
  function _StartAtlas(name) end
end
if _EndAtlas == nil then
  function _EndAtlas() end
end

-- An entry that loads the list t as one atlas group named by t.name.
function AsAtlas(t)
  return function()
    _StartAtlas(t.name or "")
    Load(t)
    _EndAtlas()
  end
end

-- A mask: a leading "-" excludes, a final "*" is dropped; always recursive.
function HandleMask(mask)
  mask = tostring(mask)
  exclude = false
  if string.sub(mask, 1, 1) == "-" then
    mask = string.sub(mask, 2)
    exclude = true
  end
  mask = CleanFiles(mask)
  DoAddFiles(mask, exclude, true)
end

-- Walks the array part of a list in order.
function Load(t)
  for _, v in ipairs(t) do
    if type(v) == "table" then
      Load(v)
    elseif type(v) == "function" then
      v()
    else
      HandleMask(v)
    end
  end
end
