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
};

inline constexpr const char* kRefusalSignArt[] = {nullptr,
                                                  "ui/bubbles/hands_full",
                                                  "ui/bubbles/wait",
                                                  "ui/bubbles/nothing_wanted",
                                                  "ui/bubbles/not_here",
                                                  "ui/bubbles/table_for_two"};
inline constexpr int kRefusalSignCount = static_cast<int>(std::size(kRefusalSignArt));
inline constexpr float kRefusalSignSeconds = 1.5f;
