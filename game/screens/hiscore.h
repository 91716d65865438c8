#pragma once
// The high-score window (window type "HiscoreWindow"): for the restaurant of the current page,
// the profiles of this device ranked by their total score over its levels, up to eight rows of
// name "name<k>", total "score<k>" (with thousands separators) and highest level scored in
// "<k>" (k from 1), the current profile's row in red. "left" and "right" page through the
// restaurants. A row whose cells are missing is skipped.
#include <array>

#include "core/rect.h"
#include "core/str.h"
#include "game/screens/screen_identity.h"

namespace FW51 {
class TText;
}

class THiscore : public TScreenIdentity<THiscore> {
 public:
  static constexpr const char* kClassName = "THiscore";
  static constexpr const char* kTypeName = "HiscoreWindow";
  static constexpr const char* kPressedMetric = "++HighScorePressedCount";
  static constexpr const char* kSeparatorLabel = "highscore.thousands_seperator";
  static constexpr int kRowCount = 8;

  // In story mode the session goes back to level 0; counts the visit.
  THiscore();

  // Opens on the last restaurant with an unlocked level.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // "left" and "right" presses turn the page (consumed); other messages go on.
  bool OnMessage(FW51::TMessage* message) override;
  // (0, 0, 800, 600).
  virtual bool GetDesignRect(FW51::TRect* rect) { return WriteDesignRect(rect, kDesignRect); }

  // The total written with "%d", a separator before every third character from the right.
  static FW51::str FormatTotal(int total, const FW51::str& separator);

  int GetPage() const { return page; }
  int GetRestaurantCount() const { return restaurantCount; }

 private:
  static constexpr FW51::TRect kDesignRect{0, 0, 800, 600};

  // Switches the cells and the optional windows off, names the restaurant, fills the table.
  void ShowPage();
  void FillTable();
  void UpdateArrows();

  int page = 0;
  int restaurantCount = 0;
  std::array<FW51::TText*, kRowCount> nameCells{};
  std::array<FW51::TText*, kRowCount> scoreCells{};
  std::array<FW51::TText*, kRowCount> levelCells{};
};
