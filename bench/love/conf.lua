-- The peer engine's side of bench/compare: the engine's window size, no vsync (the offscreen
-- video driver has no display to wait for), no depth buffer (LÖVE's default, as the engine's
-- side is set up).
function love.conf(t)
  t.identity = "kx_peer_bench"
  t.window.title = "peer bench"
  t.window.width = 1024
  t.window.height = 768
  t.window.vsync = 0
end
