-- The kitchen character of the helpers' tests: an idle loop, two gestures (the second entry of
-- "chop" is a spare the animator must ignore), and two entries it must skip.
GrannyConfig = {
  defaultX = 300,
  defaultY = 200,
  idleDelay = 2.0,
  idleAnim = "idle",
  animations = {
    { anim = "granny/idle", gesture = "idle" },
    { anim = "granny/chop", gesture = "chop", x = 320, y = 210 },
    { anim = "granny/spare", gesture = "chop", x = 1, y = 1 },
    { anim = "granny/stir", gesture = "stir" },
    { gesture = "nothing" },
    { anim = "granny/stir" },
    "not a table",
  },
}
