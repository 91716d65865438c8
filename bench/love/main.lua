-- The peer engine's side of bench/compare, the same scene as bench/peer_bench.cpp:
--   love bench/love <content folder> startup
--   love bench/love <content folder> sprites <size>
-- Reports to the fd named in scene.reportFdVariable, else stdout, as peer_bench does.
local scene, mode, size
local image, textures = nil, {}
local frames, cpuStart = 0, 0
local report

local function readFile(path)
  local file = assert(io.open(path, "rb"))
  local data = file:read("*a")
  file:close()
  return data
end

local function loadImage(folder, name)
  local path = folder .. "/" .. name
  return love.graphics.newImage(love.filesystem.newFileData(readFile(path), name))
end

local function openReport()
  local fd = os.getenv(scene.reportFdVariable)
  local out = fd and io.open("/proc/self/fd/" .. fd, "w") or io.stdout
  return function(line)
    out:write(line, "\n")
    out:flush()
  end
end

function love.load(args)
  local folder = args[1]
  mode = args[2]
  size = tonumber(args[3] or "64")
  scene = dofile(folder .. "/scene.lua")
  report = openReport()
  if mode == "startup" then
    image = loadImage(folder, scene.image)
    love.graphics.setNewFont(scene.textSize)
  else
    for t = 0, scene.textures - 1 do
      textures[t] = loadImage(folder, "sprite" .. size .. "_" .. t .. ".png")
    end
  end
end

local function drawStartup()
  love.graphics.draw(image, scene.imageX, scene.imageY, 0, 1, 1,
                     image:getWidth() / 2, image:getHeight() / 2)
  love.graphics.print(scene.text, scene.textX, scene.textY)
end

-- The sprites move a pixel right and back every other frame, as the engine's side moves them.
local function drawSprites()
  local quads = scene.quads[size]
  local half = size / 2
  local shift = frames % 2
  local draw = love.graphics.draw
  for i = 1, #quads, 3 do
    draw(textures[quads[i + 2]], quads[i] + shift, quads[i + 1], 0, 1, 1, half, half)
  end
end

-- With the shot folder set, the frame goes to <folder>/love_<mode>.png (as peer_bench does).
local function captureShot()
  local folder = os.getenv(scene.shotFolderVariable)
  if not folder or folder == "" then return end
  local name = mode == "startup" and "startup" or ("sprites" .. size)
  love.graphics.captureScreenshot(function(data)
    local file = assert(io.open(folder .. "/love_" .. name .. ".png", "wb"))
    file:write(data:encode("png"):getString())
    file:close()
  end)
end

-- LÖVE 11.4's own loop, with the marker after the first present and the CPU time over the
-- measured frames (os.clock: the process's CPU time, llvmpipe's threads included).
function love.run()
  love.load(love.arg.parseGameArguments(arg), arg)
  love.timer.step()
  return function()
    love.event.pump()
    for name, a, b, c, d, e, f in love.event.poll() do
      if name == "quit" then
        if not love.quit or not love.quit() then return a or 0 end
      end
      love.handlers[name](a, b, c, d, e, f)
    end
    love.timer.step()
    if love.graphics.isActive() then
      frames = frames + 1
      if mode == "sprites" and frames == scene.warmUpFrames + 1 then cpuStart = os.clock() end
      if mode == "sprites" and frames == scene.warmUpFrames + scene.measuredFrames + 1 then
        report(string.format("cpu_seconds %f frames %d", os.clock() - cpuStart,
                             scene.measuredFrames))
        return 0
      end
      love.graphics.origin()
      love.graphics.clear(love.graphics.getBackgroundColor())
      if mode == "startup" then drawStartup() else drawSprites() end
      if mode == "startup" or frames == scene.warmUpFrames + scene.measuredFrames then
        captureShot()
      end
      love.graphics.present()
      if mode == "startup" then
        report(scene.firstFrameMarker)
        return 0
      end
    end
    love.timer.sleep(0.001)
  end
end
