#pragma once
// What the in-game display asks of the screen: whether it is laid out landscape (1024 x 768)
// or portrait (768 x 1024), from the platform's current display mode.

// True for a landscape display mode.
bool IsLandscapeDisplay();
