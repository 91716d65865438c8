#pragma once
// The pictures that say why a click or a drop did nothing: the heroine shows one over her head
// when a station she reached had nothing for her, and a table shows one over itself while it
// refuses the party dragged over it. Each shows for a moment once its cause has passed.
#include <cstdint>
#include <iterator>

enum ERefusalSign : std::int32_t {
  eSignNone = 0,
  eSignFullHands = 1,      // every hand holds something still wanted
  eSignWait = 2,           // not ready yet: a station refilling, a table not free again
  eSignNothingWanted = 3,  // nobody asks for what the station hands out
  eSignNotHere = 4,        // nobody at this table wants what she holds
  eSignTableForTwo = 5,    // a couple sits only at a table for two
  eSignTooSmall = 6,       // the party has more guests than the table has seats
  eSignChairColours = 7,   // the day wants each guest on a chair of its colour
  eSignEmptyHands = 8,     // she brought nothing the station takes
  eSignOneMore = 9,        // the table takes more of what she holds: one more click gives it
  eSignOtherDish = 10,     // a ticket dropped on a ticket of another dish
};

inline constexpr const char* kRefusalSignArt[] = {nullptr,
                                                  "ui/bubbles/hands_full",
                                                  "ui/bubbles/wait",
                                                  "ui/bubbles/nothing_wanted",
                                                  "ui/bubbles/not_here",
                                                  "ui/bubbles/table_for_two",
                                                  "ui/bubbles/too_small",
                                                  "ui/bubbles/chair_colours",
                                                  "ui/bubbles/empty_hands",
                                                  "ui/bubbles/one_more",
                                                  "ui/bubbles/other_dish"};
inline constexpr int kRefusalSignCount = static_cast<int>(std::size(kRefusalSignArt));
inline constexpr float kRefusalSignSeconds = 1.5f;
