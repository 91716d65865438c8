-- The options (window file): the music and the sound effects, each with its switch (on: the
-- sound is muted; the choice is the player's and is kept), the reminders' switch (on: the game
-- may remind the player when the guests are waiting; kept for every player of this computer),
-- the credits, and Done (or Escape), which closes the options.
local dark = Color(59, 36, 24)
local body = "fonts/vagrounded.mvec"
local switch = { "ui/sound_on", "ui/sound_off", "ui/sound_on", "ui/sound_off" }
-- The reminders' switch shows its knob on the right while it is on.
local reminderSwitch = { "ui/sound_off", "ui/sound_on", "ui/sound_off", "ui/sound_on" }

MakeDialog{
  Options{ name = "options", x = 232, y = 184, w = 560, h = 400,
    Bitmap{ name = "panel", x = 0, y = 0, image = "ui/panel" },
    Text{ name = "title", x = 30, y = 40, w = 500, h = 50, flags = 5,
          label = "options.title", font = { body, 36, Color(122, 46, 46) } },
    Text{ name = "musiclabel", x = 70, y = 102, w = 260, h = 48, flags = 4,
          label = "options.music", font = { body, 28, dark } },
    Button{ name = "musicmute", x = 394, y = 102, type = kToggle, graphics = switch,
            command = function() ToggleMusicMute() end },
    Text{ name = "effectslabel", x = 70, y = 164, w = 260, h = 48, flags = 4,
          label = "options.effects", font = { body, 28, dark } },
    Button{ name = "effectsmute", x = 394, y = 164, type = kToggle, graphics = switch,
            command = function() ToggleEffectsMute() end },
    Text{ name = "reminderslabel", x = 70, y = 226, w = 260, h = 48, flags = 4,
          label = "options.reminders", font = { body, 28, dark } },
    Button{ name = "notificationOptions", x = 394, y = 226, type = kToggle,
            graphics = reminderSwitch, command = function() ToggleNotifications() end },
    Button{ name = "credits", x = 60, y = 308,
            graphics = { "ui/small_button", "ui/small_button_down", "ui/small_button" },
            command = function() DoModal("scripts/credits.lua") end,
      Text{ name = "label", x = 0, y = 4, w = 120, h = 38, flags = 5,
            label = "options.credits", font = { body, 20, Color(255, 255, 255) } },
    },
    Button{ name = "done", x = 300, y = 300, close = true, cancel = true,
            graphics = { "ui/button", "ui/button", "ui/button_down" },
      Text{ name = "label", x = 0, y = 6, w = 200, h = 48, flags = 5,
            label = "options.done", font = { body, 26, Color(255, 255, 255) } },
    },
  },
}

-- The reminders' switch as the player left it; a press then flips the switch and the choice
-- together.
SetNotificationButtonState()
