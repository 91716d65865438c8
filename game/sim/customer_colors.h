#pragma once
// The colours customers and chairs are tinted in, read once at the game's start from
// "customers/colors.xml": seven entries by colour index, 0 red, 1 blue, 2 green, 3 yellow,
// 4 purple, and the two that match any customer, 5 grey and 6 black.
#include "core/color.h"

inline constexpr int kCustomerColorCount = 7;
inline constexpr const char kCustomerColorsFile[] = "customers/colors.xml";

// Reads the file into the table: under the root "colors", each of the elements "red", "green",
// "blue", "purple", "yellow", "grey" and "black" that is there sets its entry from its
// attributes "r", "g" and "b" (0 to 255, a missing one 0). A missing element leaves its entry as
// it was; a missing or unreadable file leaves the table and traces a line.
void LoadCustomerColors();
// The entry's colour with alpha 1; opaque black for an index outside the table.
FW51::TColor GetCustomerColor(int index);
// Every entry black again (tests).
void ResetCustomerColors();
