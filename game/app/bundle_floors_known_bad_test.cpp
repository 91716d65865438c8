// The floor check fails where a player meets the fault: the known-bad floors, copies of the
// bundle's files with one thing changed to what a player must not meet, each failing naming what
// is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/testing/bundle_floors_test_support.h"
#include "game/testing/floor_check_test_support.h"
#include "game/testing/floor_mask_test_support.h"
#include "sprites/animated_texture.h"
#include "testing/gl_context.h"
#include "testing/test_support.h"

namespace {

using floor_check::EFault;
using floor_check::FaultList;
using floor_check::kScreenH;
using floor_check::kScreenW;
using floor_check::TFault;

// Floors that do not stand as drawn: copies of the bundle's own files with one thing changed to
// what a player must not meet. Each must fail, naming what is wrong.
struct TAssetChange {
  const char* file;  // under the assets
  const char* from;  // the text of the file replaced; null: its whole layout
  const char* to;
};
// A named point of an animation's frame moved, on the animation as the game has loaded it.
struct TPointChange {
  const char* animation;
  int frame;
  const char* point;
  int x;
  int y;
};
struct TKnownBadFloor {
  const char* what;  // names its picture too
  const char* restaurant;
  std::vector<TAssetChange> changes;
  std::vector<TPointChange> points;
  int day;
  EFault fault;
  const char* named;  // a fault of that kind names it
};

// The diner's last day with its table for four against the bar and the heroine's start spot on
// that table's top.
constexpr const char kTableForFourAgainstTheBar[] = R"(
dysropSh--------
----------------
----------------
................
...r&lt;...........
...g..g4y.......
...b..g4y.......
...y............
...r.......p6b..
...g.......p6b..
...b.......p6b..
...y............
........r2g.....
    )";
// Two tables for two in the row under the counter: their order bubbles lie over a dish on the
// counter and over the drink station.
constexpr const char kTablesUnderTheCounter[] = R"(
d---------------
----------------
----------------
................
...r2b....g2y...
................
................
................
...b2y....r4b...
..........r4b...
................
................
................
    )";
// A table for two whose right chair stands on the cloth of the table for four beside it: drawn
// by the line its feet stand on, the chair shows over the cloth.
constexpr const char kChairOnTheNextTable[] = R"(
d---------------
----------------
----------------
................
................
................
................
...r2b.g4y......
.......g4y......
................
................
................
................
    )";
// Tables for four three rows under the tables for two: the lower left one's order bubble lies on
// the middle of the cloth of the table for two above it.
constexpr const char kTablesForFourCloseUnder[] = R"(
dy--------------
----------------
----------------
................
................
...r2b....g2y...
................
...g4y..........
...g4y....r4b...
..........r4b...
................
................
................
    )";
// A third table for two below and between the first two: the heroine serving it stands in the
// left chair of the table above.
constexpr const char kTableBetweenAndBelow[] = R"(
----------------
----------------
----------------
................
................
...r2b.....g2y..
................
.........b2g....
................
................
................
................
................
    )";
// Two columns of tables for two three rows apart: the heroine serving a lower one stands on the
// top of the one above.
constexpr const char kColumnsThreeRowsApart[] = R"(
----------------
----------------
----------------
................
................
...r2b....g2y...
................
................
...b2y....p2r...
................
................
................
................
    )";
// Toshiro's sixth day with its front table for two moved right and up, its right chair where
// the drummer the phone hires plays, who is drawn over the floor's furniture.
constexpr const char kChairUnderTheDrummer[] = R"(
dysropS---------
----------------
----------------
................
................
.......b2r......
.p4y............
.p4y............
................
................
..........r6p...
...y2g....r6p...
..........r6p...
    )";

constexpr TAssetChange kTableAgainstTheBar{"restaurants/diner/levels/level_010.xml", nullptr,
                                           kTableForFourAgainstTheBar};
constexpr TAssetChange kStartOnTheTable{"restaurants/diner/setup.xml", R"(<nelo1 x="880" y="430"/>)",
                                        R"(<nelo1 x="580" y="410"/>)"};
constexpr TAssetChange kFourthDayUnderTheCounter{"restaurants/diner/levels/level_004.xml", nullptr,
                                                 kTablesUnderTheCounter};

const TKnownBadFloor kKnownBadFloors[] = {
    {"the last day's tables", "diner", {kTableAgainstTheBar, kStartOnTheTable}, {}, 10,
     EFault::kOverlap, "table 1 and the bar"},
    {"the last day's start spot", "diner", {kTableAgainstTheBar, kStartOnTheTable}, {}, 10,
     EFault::kHeroineSpot, "the heroine starts at (580, 410) over table 1"},
    {"an order bubble over a dish", "diner", {kFourthDayUnderTheCounter}, {}, 4, EFault::kBubble,
     "table 2's order bubble"},
    {"a bubble over the drink station", "diner", {kFourthDayUnderTheCounter}, {}, 4,
     EFault::kBubble, "covers the drink station"},
    {"the line's front",
     "diner",
     {{"restaurants/diner/setup.xml", R"(<queue x="62" y="550")", R"(<queue x="90" y="636")"}},
     {},
     1,
     EFault::kLinePlace,
     "off the carpet"},
    {"a chair on the next table",
     "diner",
     {{"restaurants/diner/levels/level_004.xml", nullptr, kChairOnTheNextTable}},
     {},
     4,
     EFault::kOverlap,
     "table 1 and table 2"},
    {"a chair under the drummer",
     "toshiros",
     {{"restaurants/toshiros/levels/level_006.xml", nullptr, kChairUnderTheDrummer}},
     {},
     6,
     EFault::kHiddenChair,
     "table 4's chair 2"},
    {"an order bubble on the table for two",
     "diner",
     {{"restaurants/diner/levels/level_005.xml", nullptr, kTablesForFourCloseUnder}},
     {},
     5,
     EFault::kCover,
     "table 3's order bubble covers table 1's cloth and chairs"},
    {"a stand spot in a chair",
     "diner",
     {{"restaurants/diner/levels/level_002.xml", nullptr, kTableBetweenAndBelow}},
     {},
     2,
     EFault::kStandSpot,
     "table 3's stand spot (672, 448) puts the heroine over table 2"},
    {"a stand spot on a table top",
     "diner",
     {{"restaurants/diner/levels/level_003.xml", nullptr, kColumnsThreeRowsApart}},
     {},
     3,
     EFault::kStandSpot,
     "table 3's stand spot (452, 496) puts the heroine over table 1"},
    // A guest's own sit offset and the restaurant's chair offset that leave the tables' guests
    // where they sit but, at the bar, whose chair offset is its own, put the guests above their
    // stools.
    {"the bar's guests over their stools",
     "diner",
     {{"restaurants/diner/setup.xml", R"(<sitoffset x="-13" y="-33"/>)",
       R"(<sitoffset x="0" y="-18"/>)"}},
     {{"customers/guest/anim", 0, "sit_offset", -4, 12}},
     10,
     EFault::kSeat,
     "the bar's seats A's guest on stool 1 sits off it"},
};

// The file of the test's bundle, its text replaced (a whole layout when from is null).
void ChangeAsset(const std::string& name, const char* from, const char* to) {
  const std::string path = kxtest::AssetDir() + "/" + name;
  std::string text;
  ASSERT_TRUE(kxtest::ReadFile(path, text)) << path;
  if (from) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << name << " holds " << from;
    text.replace(at, std::strlen(from), to);
  } else {
    const size_t open = text.find("<layout>");
    const size_t close = text.find("</layout>");
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << name;
    text.replace(open + std::strlen("<layout>"), close - open - std::strlen("<layout>"), to);
  }
  ASSERT_TRUE(kxtest::WriteFile(path, text)) << path;
}

// The point of the animation's frame, on the animation the game has loaded (kept loaded while
// held); null when it has none.
FW51::TFramePoint* FramePoint(const std::shared_ptr<FW51::TAnimatedTexture>& animation,
                              const TPointChange& change) {
  if (!animation) return nullptr;
  std::vector<FW51::TAnimationFrame>& frames = animation->GetData().frames;
  if (change.frame < 0 || change.frame >= static_cast<int>(frames.size())) return nullptr;
  for (FW51::TFramePoint& point : frames[static_cast<size_t>(change.frame)].points) {
    if (point.name == FW51::str(change.point)) return &point;
  }
  return nullptr;
}

using BundleFloorsKnownBad = floor_check::BundleFloorsTest;

TEST_F(BundleFloorsKnownBad, EachFailsNamingWhatIsWrong) {
  kxtest::TScopedGLContext context{kScreenW, kScreenH};
  ASSERT_TRUE(context.IsValid());
  for (const TKnownBadFloor& bad : kKnownBadFloors) {
    SCOPED_TRACE(bad.what);
    std::map<std::string, std::string> kept;
    for (const TAssetChange& change : bad.changes) {
      ASSERT_TRUE(kxtest::ReadFile(kxtest::AssetDir() + "/" + change.file, kept[change.file]))
          << change.file;
      ChangeAsset(change.file, change.from, change.to);
    }
    // The animations changed stay loaded, and so changed, until the floor is checked.
    std::vector<std::shared_ptr<FW51::TAnimatedTexture>> held;
    std::vector<std::pair<FW51::TFramePoint*, FW51::TFramePoint>> moved;
    for (const TPointChange& change : bad.points) {
      held.push_back(FW51::TAnimatedTexture::Get(change.animation, true));
      FW51::TFramePoint* point = FramePoint(held.back(), change);
      ASSERT_NE(point, nullptr) << change.animation << " " << change.point;
      moved.emplace_back(point, *point);
      point->x = change.x;
      point->y = change.y;
    }
    std::string picture = std::string("known_bad ") + bad.what;
    std::replace(picture.begin(), picture.end(), ' ', '_');
    std::replace(picture.begin(), picture.end(), '\'', '_');
    const std::vector<TFault> faults = CheckStoryDay(bad.restaurant, bad.day, picture);
    for (const auto& [point, was] : moved) *point = was;
    for (const auto& [file, text] : kept)
      ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + file, text)) << file;
    const bool named = std::any_of(faults.begin(), faults.end(), [&bad](const TFault& fault) {
      return fault.kind == bad.fault && fault.text.find(bad.named) != std::string::npos;
    });
    EXPECT_TRUE(named) << "no fault names \"" << bad.named << "\":" << FaultList(faults);
  }
  KeepContactSheet("known_bad");
  ReleaseArt();
}

}  // namespace
