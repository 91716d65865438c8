-- The game's main loop, run once the game has started: opens the first screen, the backdrop
-- and a Quit button; pressing the button ends the program.
return function()
  PushModal("firstscreen")
  MakeDialog{
    Bitmap{ name = "backdrop", x = 0, y = 0, image = "images/firstscreen" },
    Button{ name = "quit", x = 412, y = 560,
            graphics = { "images/quit_button", "images/quit_button", "images/quit_button_down" } },
  }
  while true do
    local message = WaitForMessage()
    if message and message.type == kButtonPress and message.name == "quit" then
      PostMessage(CreateNamedMessage(kQuitNow, "quit"))
      return
    end
  end
end
