#pragma once
// Test support of where the museum's busts come to rest: the check that each bust at rest lies on
// open floor, read from what the floor draws (a table's cloth or the bar's counter, a chair or
// stool, a seated guest with the bubble over the head, a spill, a party's hearts and order
// bubble, the heroine's figure where she stands to use something, another bust), that a click on
// its middle reaches it, and that a click on a spill wherever the spill is the seating drawn in
// front reaches the spill; and a day of the museum's busts played on a seed in the headless
// harness with every table seated and every spill showing, checked as it goes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/rect.h"
#include "game/testing/walk_test_support.h"

class TGameFloor;

namespace bust_test {

// What a resting bust must not lie on, and the clicks it must not take.
enum class ERule {
  kTableTop,   // a table's cloth or the bar's counter
  kChair,      // a chair or a bar stool
  kGuest,      // a seated guest, the request bubble over the head included
  kSpill,      // a spill on the floor
  kSigns,      // a seated party's hearts or order bubble
  kStandSpot,  // the heroine's figure where she stands to use something
  kOtherBust,  // another bust at rest
  kUnreached,  // a click on its middle reaches something else
  kSpillClick, // a click on a spill, where the spill is drawn in front, reaches something else
  kCount
};

const char* RuleName(ERule rule);

struct TFault {
  ERule rule;
  std::string text;
};

// Every fault of the busts at rest on the floor as it stands.
std::vector<TFault> RestFaults(TGameFloor& floor);
// Those of one rule.
std::vector<TFault> Of(const std::vector<TFault>& faults, ERule rule);
// One line a fault, "" for none.
std::string FaultList(const std::vector<TFault>& faults);

// Every table without a party gets one as big as it (of the level's first group type, its
// parties ready to order on tables with an even id, so that their order bubbles show), seated by
// the floor's own seating, patient enough to stay all day; and every table spills.
void SeatAndSpillEveryTable(TGameFloor& floor);

// A day of busts: the museum's first day as it stands open on the floor (the caller opened it
// on the seed), every table seated and spilled (and seated again when a party leaves), played
// in 20 ms steps (step runs one) for the seconds with nobody picking a bust up, the rest check
// run whenever a bust comes to rest or moves and at the end. The faults are counted once each.
struct TBustDay {
  std::uint32_t seed = 0;
  int thrown = 0;
  int mostAtRest = 0;
  int checks = 0;
  std::vector<TFault> faults;
};
TBustDay PlayBustDay(TGameFloor& floor, const std::function<void()>& step, std::uint32_t seed,
                     int seconds);

// The museum's floors on the bundle as built, in the headless harness (its art drawing nothing).
class BustFloorTest : public walk_test::BundleFloorTest {
 protected:
  // The museum's first story day opened on the seed (the session's generator), in play.
  void OpenFirstDay(std::uint32_t seed);
  // OpenFirstDay, then PlayBustDay.
  TBustDay PlayDay(std::uint32_t seed, int seconds);
};

// The table's line: seed, busts thrown, most at rest at once, checks, faults a rule.
std::string DayLine(const TBustDay& day);
std::string DayHeader();

}  // namespace bust_test
