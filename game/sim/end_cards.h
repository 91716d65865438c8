#pragma once
// The lines a story day's end card may show, read from kFile: for each day (restaurant and day
// number from 1) its lines in order, each an element "won" or "lost" (the outcome it belongs
// to) with the string label of its text and a condition on the day's statistics ("when", see
// TDayStats::Holds). The card shows the first line of the day's outcome whose condition holds;
// when none holds, the game's plain won or lost line, which says no more than the outcome.
#include <vector>

#include "core/str.h"
#include "core/xml_document.h"

struct TDayStats;

class TEndCards {
 public:
  static constexpr const char* kFile = "config/endcards.xml";
  // Shown when none of a day's lines of the outcome holds.
  static constexpr const char* kPlainWon = "genericwin";
  static constexpr const char* kPlainLost = "genericlose";

  struct TLine {
    FW51::str label;
    bool won = false;
    FW51::str condition;
  };

  // Reads the file at the path; a missing or broken file knows no day (a trace line says so).
  explicit TEndCards(const FW51::str& path = kFile);

  // The day's lines in the file's order; none when the file does not name the day.
  std::vector<TLine> GetLines(const FW51::str& restaurant, int day) const;
  // Every day the file names, as (restaurant, day) pairs in its order.
  std::vector<std::pair<FW51::str, int>> GetDays() const;
  // The label the card shows for the day's outcome and statistics, in *label; false (and
  // nothing written) when the file does not name the day. A line whose condition cannot be read
  // is passed over with a trace line.
  bool Choose(const FW51::str& restaurant, int day, bool won, const TDayStats& stats,
              FW51::str* label) const;

 private:
  FW51::TXmlDocument document;
};
