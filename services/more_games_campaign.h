#pragma once
// The games of the more-games file as the screens show them, read in one place for the
// more-games list and the main menu's cross-sell tab: the campaign its conditions choose, each
// game's texts with the text window's markup characters escaped (they show as written), its
// picture names only where they stay inside the game's data (any other is left empty, so no
// picture shows) and its links as the file gives them (opening them checks them).
#include <vector>

#include "core/str.h"

// One button of a game: its normal and pressed pictures and the page it opens.
struct TMoreGamesRowButton {
  FW51::str up;
  FW51::str down;
  FW51::str link;
  FW51::str type;
};

// One game of the campaign.
struct TMoreGame {
  FW51::str headline;
  FW51::str subline;
  FW51::str gameName;
  // The icon first, then the further buttons.
  std::vector<TMoreGamesRowButton> buttons;
};

class TMoreGamesCampaign {
 public:
  // The campaign the conditions choose from the more-games text, with its games in the file's
  // order (entries that are no object left out); no name and no games when the text is null or
  // does not parse, or no campaign's conditions hold.
  static TMoreGamesCampaign Read(const char* text);

  FW51::str name;
  std::vector<TMoreGame> games;
};
