// The floor check fails where a player meets the fault, each of its checks on its own: the
// known-bad floors, copies of the bundle's files (or of the art as the game has loaded it) with
// one thing changed to what a player must not meet, each failing for one check and no other,
// naming what is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/sim/game_floor.h"
#include "game/stations/table.h"
#include "game/testing/asset_text_test_support.h"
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

// A file of the test's bundle changed: an element of a setup given new attributes
// (asset_text::SetAttributes), or a level's whole layout replaced.
struct TAssetChange {
  const char* file;     // under the assets
  const char* element;  // null: the layout
  const char* to;
};
// A named point of an animation's frame moved, on the animation as the game has loaded it; or
// renamed, so that the frame has it no more.
struct TPointChange {
  const char* animation;
  int frame;
  const char* point;
  int x;
  int y;
  const char* renamed = nullptr;
};
struct TKnownBadFloor {
  const char* what;  // names its picture too
  const char* restaurant;
  std::vector<TAssetChange> changes;
  std::vector<TPointChange> points;
  int day;
  // The check that fails: every fault of the floor is of its kind and says its words, and one
  // of them names what is wrong.
  EFault fault;
  const char* reason;
  const char* named;
  // A change of the floor as the game has opened it, for a fault no file of the bundle can make.
  void (*floorChange)(TGameFloor&) = nullptr;
};

// Two tables for two in the row under the counter: their bubbles lie over a dish on the counter
// and over the drink station.
constexpr const char kTablesUnderTheCounter[] = R"(
d---------------
----------------
----------------
................
...r2b....g2y...
................
................
................
................
................
................
................
................
    )";

// A table for two two rows under another and five columns right of it: its left guest sits
// just clear of the right chair of the table above.
constexpr const char kGuestsUnderTheChairsAbove[] = R"(
----------------
----------------
----------------
................
................
.r2b............
................
......b2g.......
................
................
................
................
................
    )";

// A table for two at the middle of the back row and a table for four at the left, where the
// line would stand moved off its carpet.
constexpr const char kTableForFourAtTheLeft[] = R"(
----------------
----------------
----------------
................
................
.........r2b....
.g4y............
.g4y............
................
................
................
................
................
    )";

// The heroine's start spot on the last day's table for two.
constexpr TAssetChange kStartOnTheTable{"restaurants/diner/setup.xml", "nelo1",
                                        R"(x="580" y="410")"};
constexpr TAssetChange kFourthDayUnderTheCounter{"restaurants/diner/levels/level_004.xml", nullptr,
                                                 kTablesUnderTheCounter};

const TKnownBadFloor kKnownBadFloors[] = {
    // The ticket station moved onto the drink station.
    {"the ticket station on the drinks",
     "diner",
     {{"restaurants/diner/setup.xml", "ticketstation", R"(x="470")"}},
     {},
     4,
     EFault::kOverlap,
     " overlap in ",
     "the ticket station and the drink station"},
    // The heroine's start spot moved onto the waiting line's carpet.
    {"a start spot off the floor",
     "diner",
     {{"restaurants/diner/setup.xml", "nelo1", R"(x="200" y="450")"}},
     {},
     1,
     EFault::kHeroineSpot,
     ", off the floor she walks",
     "the heroine starts at (200, 450)"},
    {"the last day's start spot", "diner", {kStartOnTheTable}, {}, 10, EFault::kHeroineSpot,
     "the heroine starts at (580, 410)", "over table 1"},
    {"an order bubble over a dish", "diner", {kFourthDayUnderTheCounter}, {}, 4, EFault::kBubble,
     "bubble at (", "table 2's order bubble"},
    {"a bubble over the drink station", "diner", {kFourthDayUnderTheCounter}, {}, 4,
     EFault::kBubble, "bubble at (", "covers the drink station"},
    // The line's front moved off the carpet.
    {"the line's front",
     "diner",
     {{"restaurants/diner/setup.xml", "queue", R"(x="90" y="636")"}},
     {},
     1,
     EFault::kLinePlace,
     "of its guests' feet off the carpet",
     "the line's place at "},
    // The line and its carpet moved right, where a table for four stands at the left.
    {"the line over a table",
     "diner",
     {{"restaurants/diner/setup.xml", "queue", R"(x="142" y="550")"},
      {"restaurants/diner/setup.xml", "carpet", R"(x="220")"},
      {"restaurants/diner/levels/level_001.xml", nullptr, kTableForFourAtTheLeft}},
     {},
     1,
     EFault::kLinePlace,
     " stands over ",
     "stands over table 2"},
    // The tables for four's shadows cast onto the left chairs of the tables for two above them:
    // the chairs no longer show as themselves.
    {"shadows over the chairs above",
     "diner",
     {},
     {{"restaurants/diner/tables/4top.xml", 0, "shadow", -78, -252}},
     5,
     EFault::kHiddenChair,
     "% of itself",
     "table 1's chair 1"},
    // The tables for four's hearts raised onto the right of the tables for two above them.
    {"hearts on the table above",
     "diner",
     {},
     {{"restaurants/diner/tables/4top.xml", 0, "heart", 102, -241}},
     5,
     EFault::kCover,
     "'s cloth and chairs at ",
     "table 3's hearts covers table 1's cloth and chairs"},
    // The tables for two's number signs hung under them, where the signs of the tables for four
    // below are.
    {"a sign over a number sign",
     "diner",
     {},
     {{"restaurants/diner/tables/2top.xml", 0, "number", 0, 150}},
     5,
     EFault::kCover,
     "'s number sign at ",
     "covers table 1's number sign"},
    // The tables for four's number signs raised onto the cloth of the table for two above them.
    {"a click on the next table's number sign",
     "diner",
     {},
     {{"restaurants/diner/tables/4top.xml", 0, "number", 0, -252}},
     5,
     EFault::kClick,
     "a click on the middle of ",
     "table 1's cloth"},
    // The right chairs of the tables for two moved further out, before the next table's guest.
    {"a guest over the table above",
     "diner",
     {{"restaurants/diner/levels/level_001.xml", nullptr, kGuestsUnderTheChairsAbove}},
     {{"restaurants/diner/tables/2top.xml", 0, "chair2", 92, 0}},
     1,
     EFault::kGuestCover,
     "'s cloth and chairs at ",
     "table 2's guest on chair 1 covers table 1's cloth and chairs"},
    // The tables for two's number signs hung beside them, where the next row's guest sits.
    {"a guest over a number sign",
     "diner",
     {{"restaurants/diner/levels/level_001.xml", nullptr, kGuestsUnderTheChairsAbove}},
     {{"restaurants/diner/tables/2top.xml", 0, "number", 95, 15}},
     1,
     EFault::kGuestCover,
     "'s number sign at ",
     "table 2's guest on chair 1 covers table 1's number sign"},
    // The ticket station's stand spot just under a table: her figure rises over it.
    {"a stand spot under a table",
     "diner",
     {{"restaurants/diner/setup.xml", "ticketstation",
       R"(x="520" y="232" standx="-105" standy="250")"}},
     {},
     1,
     EFault::kStandSpot,
     " puts the heroine over ",
     "the ticket station's stand spot (415, 482) puts the heroine over table 1"},
    // The ticket station's stand spot moved up to the counter.
    {"a stand spot off the floor",
     "diner",
     {{"restaurants/diner/setup.xml", "ticketstation",
       R"(x="520" y="232" standx="0" standy="20")"}},
     {},
     1,
     EFault::kStandSpot,
     " is off the floor she walks",
     "the ticket station's stand spot (520, 252)"},
    // A guest's own sit offset and the restaurant's chair offset that leave the tables' guests
    // where they sit but, at the bar, whose chair offset is its own, put the guests above their
    // stools.
    {"the bar's guests over their stools",
     "diner",
     {{"restaurants/diner/setup.xml", "sitoffset", R"(x="0" y="-18")"}},
     {{"customers/guest/anim", 0, "sit_offset", -4, 12}},
     10,
     EFault::kSeat,
     " sits off it",
     "the bar's seats A's guest on stool 1 sits off it"},
    // The bar's dividers two stools up from the borders of its stools: the signs of the party
    // on its last two stools, in the middle of the share of the counter the dividers close, stand
    // by the stools of the party above.
    {"a bar party's signs by another's stools",
     "diner",
     {},
     {{"furniture/bar", 0, "divider1", -34, -243},
      {"furniture/bar", 0, "divider2", -34, -198},
      {"furniture/bar", 0, "divider3", -34, -153},
      {"furniture/bar", 0, "divider4", -34, -108},
      {"furniture/bar", 0, "divider5", -34, -63},
      {"furniture/bar", 0, "divider6", -34, -18},
      {"furniture/bar", 0, "divider7", -34, 27},
      {"furniture/bar", 0, "divider8", -34, 72}},
     10,
     EFault::kBarSign,
     " stands by the bar's seats ",
     "the bar's seats B's order bubble at "},
    // The seated guest's request bubble lowered onto its head.
    {"a request bubble over its asker's face",
     "diner",
     {},
     {{"customers/guest/anim", 4, "smoke", -4, -50},
      {"customers/guest/anim", 5, "smoke", -4, -50},
      {"customers/guest/anim", 6, "smoke", -4, -50},
      {"customers/guest/anim", 7, "smoke", -4, -50},
      {"customers/guest/anim", 8, "smoke", -4, -50},
      {"customers/guest/anim", 9, "smoke", -4, -50},
      {"customers/guest/anim", 10, "smoke", -4, -50},
      {"customers/guest/anim", 11, "smoke", -4, -50},
      {"customers/guest/anim", 12, "smoke", -4, -50},
      {"customers/guest/anim", 13, "smoke", -4, -50}},
     1,
     EFault::kFace,
     "its request bubble covers its face",
     "table 1's patient guest on seat 1"},
    // The closed sign moved onto the first table.
    {"the closed sign over a table",
     "diner",
     {{"restaurants/diner/setup.xml", "closedsign", R"(x="415" y="430")"}},
     {},
     1,
     EFault::kClosedSign,
     "the closed sign and ",
     "the closed sign and table 1 overlap"},
    // The closed sign moved over the head of the first table's left guest.
    {"the closed sign under a guest",
     "diner",
     {{"restaurants/diner/setup.xml", "closedsign", R"(x="345" y="300")"}},
     {},
     1,
     EFault::kClosedSign,
     "the closed sign stands under ",
     "table 1's guest on chair 1"},
    // The art of the tables for four without its fourth chair.
    {"a table for four short of a chair",
     "diner",
     {},
     {{"restaurants/diner/tables/4top.xml", 0, "chair4", 98, -28, "stool4"}},
     4,
     EFault::kUnseated,
     " has no chair to sit on",
     "table 4's guest on seat 4"},
    // The first table for two seats nobody: no party can be seated there. The game seats a party
    // at any table a layout makes (of two, four or six), so the table is changed on the floor.
    {"a table that seats nobody",
     "diner",
     {},
     {},
     1,
     EFault::kUnseated,
     " stays without a party",
     "table 1 stays without a party",
     [](TGameFloor& floor) {
       for (const auto& table : floor.GetTables()) {
         if (table->GetTableId() == 0) table->SetSeatRange(0, 0);
       }
     }},
};

// The file of the test's bundle changed.
void ChangeAsset(const TAssetChange& change) {
  const std::string path = kxtest::AssetDir() + "/" + change.file;
  std::string text;
  ASSERT_TRUE(kxtest::ReadFile(path, text)) << path;
  if (change.element) {
    ASSERT_TRUE(asset_text::SetAttributes(text, change.element, change.to))
        << change.file << " has no " << change.element;
  } else {
    ASSERT_TRUE(asset_text::ReplaceLayout(text, change.to)) << change.file;
  }
  ASSERT_TRUE(kxtest::WriteFile(path, text)) << path;
}

// The point of the animation's frame, on the animation the game has loaded (kept loaded while
// held; loaded here when the game has only named it so far); null when it has none.
FW51::TFramePoint* FramePoint(const std::shared_ptr<FW51::TAnimatedTexture>& animation,
                              const TPointChange& change) {
  if (!animation) return nullptr;
  if (animation->GetState() == FW51::TAsset::kNotLoaded) animation->Load();
  std::vector<FW51::TAnimationFrame>& frames = animation->GetData().frames;
  if (change.frame < 0 || change.frame >= static_cast<int>(frames.size())) return nullptr;
  for (FW51::TFramePoint& point : frames[static_cast<size_t>(change.frame)].points) {
    if (point.name == FW51::str(change.point)) return &point;
  }
  return nullptr;
}

using BundleFloorsKnownBad = floor_check::BundleFloorsTest;

TEST_F(BundleFloorsKnownBad, EachFailsForItsOwnCheckAloneNamingWhatIsWrong) {
  kxtest::TScopedGLContext context{kScreenW, kScreenH};
  ASSERT_TRUE(context.IsValid());
  for (const TKnownBadFloor& bad : kKnownBadFloors) {
    // Each floor read anew: a case changes drawings the keys of the masks do not name.
    cache = floor_check::TMaskCache();
    SCOPED_TRACE(bad.what);
    std::map<std::string, std::string> kept;
    for (const TAssetChange& change : bad.changes) {
      if (!kept.count(change.file)) {
        ASSERT_TRUE(kxtest::ReadFile(kxtest::AssetDir() + "/" + change.file, kept[change.file]))
            << change.file;
      }
      ASSERT_NO_FATAL_FAILURE(ChangeAsset(change));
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
      if (change.renamed) point->name = change.renamed;
    }
    std::string picture = std::string("known_bad ") + bad.what;
    std::replace(picture.begin(), picture.end(), ' ', '_');
    std::replace(picture.begin(), picture.end(), '\'', '_');
    const std::vector<TFault> faults =
        CheckStoryDay(bad.restaurant, bad.day, picture, bad.floorChange);
    for (const auto& [point, was] : moved) *point = was;
    for (const auto& [file, text] : kept)
      ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + file, text)) << file;
    // It fails for its own reason and no other.
    for (const TFault& fault : faults) {
      EXPECT_TRUE(fault.kind == bad.fault && fault.text.find(bad.reason) != std::string::npos)
          << "a fault of another reason than \"" << bad.reason << "\": " << fault.text;
    }
    const bool named = std::any_of(faults.begin(), faults.end(), [&bad](const TFault& fault) {
      return fault.kind == bad.fault && fault.text.find(bad.named) != std::string::npos;
    });
    EXPECT_TRUE(named) << "no fault names \"" << bad.named << "\":" << FaultList(faults);
  }
  KeepContactSheet("known_bad");
  ReleaseArt();
}

}  // namespace
