-- The credits (window file): the names of credits.txt scroll up the board from below its
-- bottom edge and start again once the last line has left the top of the screen; Back closes it.
-- The website button asks the browser for the page the setting "credits.website" names, with
-- the notice "connecting" over the credits meanwhile: a page that cannot be opened closes the
-- notice and says so, one that opens closes it too. Without a page named it is not offered.
local Parts = ReadFile("scripts/screenparts.lua")

local function Website()
  PushModal("connecting")
  ReadFile("scripts/connecting.lua")
  DoFitToChildren()
  OpenCreditsPage()
end

MakeDialog{
  Bitmap{ name = "backdrop", x = 0, y = 0, image = "ui/backdrop" },
  Credits{ name = "credits", x = 0, y = 48, w = 1024, h = 572,
           font = "fonts/vagrounded.mvec", lineheight = 28, fontcolor = "3b2418",
           headerlineheight = 34, headerfontcolor = "7a2e2e", creditsfile = "credits.txt",
           startscrolloffset = 620, scrolloffsetwrap = -1000, scrollspeed = 60 },
  Parts.Button("back", "credits.back", 412, 640, { close = true, cancel = true }),
  Parts.SmallButton("website", "credits.website", 820, 650, { command = Website }),
}
if GetSetting("credits.website", "") == "" then
  EnableWindow("website", false)
end
