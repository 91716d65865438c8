-- The reminder question (window file), asked over the main menu the first time the menu shows
-- on this device: may the game remind the player when the guests are waiting? Either answer
-- closes the panel and is kept; Escape answers no, Enter yes.
local Parts = ReadFile("scripts/screenparts.lua")

local function Answer(yes)
  return function()
    AnswerReminders(yes)
    CloseWindow()
  end
end

MakeDialog{
  Window{ name = "reminders", x = 232, y = 184, w = 560, h = 400,
    Bitmap{ name = "panel", x = 0, y = 0, image = "ui/panel" },
    Parts.Title("title", "notifications.prompt_title", 30, 40, 500),
    Parts.Label("body", "notifications.prompt_body", 50, 110, 460, 170, 26, 1),
    Parts.Button("reminderno", "notifications.prompt_button_no", 60, 300,
                 { cancel = true, command = Answer(false) }),
    Parts.Button("reminderyes", "notifications.prompt_button_yes", 300, 300,
                 { default = true, command = Answer(true) }),
  },
}
