-- The loading screen the main menu opens once per run: black, with the busy spinner, while the
-- invisible preloader keeps the heroine's sprites loaded; the preloader closes the screen after
-- three short steps.
MakeDialog{
  Bitmap{ name = "backdrop", x = 0, y = 0, image = "backgrounds/black", scale = 256 },
  ActivityIndicator{ name = "spinner", x = 512, y = 384 },
  PreLoader{ name = "preloader" },
}
