#pragma once
// The customer colour table of customers/colors.xml, shared by customers, chairs and the
// screens' colour overlays. So far the colours; the customer types come with the customers' own
// work. Main thread only.
#include <cstdint>

#include "core/color.h"

// Colour indices of customers and chairs.
enum ECustomerColor : std::int32_t {
  eColorRed = 0,
  eColorBlue = 1,
  eColorGreen = 2,
  eColorYellow = 3,
  eColorPurple = 4,
  eColorGrey = 5,   // a customer matching no chair; an uncoloured chair
  eColorBlack = 6,  // a customer matching no chair; a grey chair
  eColorCount = 7,
};

// Reads customers/colors.xml into the colour table; a missing element keeps its entry.
void LoadCustomerColors();
// The colour of the index with alpha 1; black outside 0-6.
FW51::TColor GetCustomerColor(int index);
