-- The peer engine's side of bench/compare: the engine's window size, no vsync (the offscreen
-- video driver has no display to wait for).
function love.conf(t)
  t.identity = "kx_peer_bench"
  t.window.title = "peer bench"
  t.window.width = 1024
  t.window.height = 768
  t.window.vsync = 0
  t.window.depth = 16
end
