/*
 * Picks the text label for a finished day's card from an XML tree that is loaded once, in the
 * constructor, and only read afterwards. Each query walks the tree afresh, so there is no derived
 * state to keep in step. Choose finds the day first, then tests the lines GetLines returns in file
 * order and falls back to a plain label.
 */
#include "game/sim/end_cards.h"

#include "core/format.h"
#include "core/system.h"
#include "game/session/xml_util.h"
#include "game/sim/day_stats.h"

using FW51::str;

namespace {

constexpr const char* kRoot = "endcards";
constexpr const char* kDay = "day";
constexpr const char* kRestaurant = "restaurant";
constexpr const char* kNumber = "number";
constexpr const char* kWon = "won";
constexpr const char* kLost = "lost";
constexpr const char* kLabel = "label";
constexpr const char* kWhen = "when";
constexpr const char* kNotRead = "TEndCards: %1% could not be read; every card shows its day's plain line";
constexpr const char* kBadCondition =
    "TEndCards: the condition \"%1%\" of %2% cannot be read; the line is passed over";

// Gives the first match, so when the file names a restaurant and day twice, the second element's
// lines are not reached, though GetDays lists both. Without a root element the result is null.
const TiXmlElement* FindDay(const TiXmlDocument& document, const str& restaurant, int day) {
  const TiXmlElement* root = document.FirstChildElement(kRoot);
  for (const TiXmlElement* element = root ? root->FirstChildElement(kDay) : nullptr; element;
       element = element->NextSiblingElement(kDay)) {
    if (TXmlUtil::GetStringAttribute(element, kRestaurant) == restaurant &&
        TXmlUtil::GetIntAttribute(element, kNumber) == day)
      return element;
  }
  return nullptr;
}

}  // namespace

TEndCards::TEndCards(const str& path) {
  if (!document.LoadFileByName(path)) FW51::TSystem::DebugOut(FW51::Format(kNotRead, path));
}

std::vector<TEndCards::TLine> TEndCards::GetLines(const str& restaurant, int day) const {
  std::vector<TLine> lines;
  const TiXmlElement* element = FindDay(document, restaurant, day);
  for (const TiXmlElement* line = element ? element->FirstChildElement() : nullptr; line;
       line = line->NextSiblingElement()) {
    const str outcome = line->Value();
    if (!(outcome == str(kWon)) && !(outcome == str(kLost))) continue;
    lines.push_back(TLine{TXmlUtil::GetStringAttribute(line, kLabel), outcome == str(kWon),
                          TXmlUtil::GetStringAttribute(line, kWhen)});
  }
  return lines;
}

std::vector<std::pair<str, int>> TEndCards::GetDays() const {
  std::vector<std::pair<str, int>> days;
  const TiXmlElement* root = document.FirstChildElement(kRoot);
  for (const TiXmlElement* element = root ? root->FirstChildElement(kDay) : nullptr; element;
       element = element->NextSiblingElement(kDay)) {
    days.emplace_back(TXmlUtil::GetStringAttribute(element, kRestaurant),
                      TXmlUtil::GetIntAttribute(element, kNumber));
  }
  return days;
}

bool TEndCards::Choose(const str& restaurant, int day, bool won, const TDayStats& stats,
                       str* label) const {
  // Asked separately because a day that is named but has no lines still gets the plain label and
  // true; an empty list from GetLines could not tell the two cases apart.
  if (!FindDay(document, restaurant, day)) return false;
  for (const TLine& line : GetLines(restaurant, day)) {
    if (line.won != won) continue;
    // Starts at true for each line, so an unreadable condition is reported for its own line only.
    // For a won day with lost A, won B that fails and won C that holds, A is skipped, B is tested
    // and C's label is written.
    bool readable = true;
    if (stats.Holds(line.condition, &readable)) {
      *label = line.label;
      return true;
    }
    if (!readable) FW51::TSystem::DebugOut(FW51::Format(kBadCondition, line.condition, line.label));
  }
  *label = won ? kPlainWon : kPlainLost;
  return true;
}
