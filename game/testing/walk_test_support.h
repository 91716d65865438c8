#pragma once
// Test support of where walkers go: what stands on the floor as the art draws it (a table's art,
// its chairs, its seated guests, the bar's counter), read from the art's sizes and frames, and
// the heroine's feet and figure at a position, so that a test can say whether she stands or
// walks on any of it, and which of it; and the two rules of a floor she serves well: her walks
// from where she works to where she serves are not much longer than the straight line, and each
// table stands as an island with an aisle round it.
#include <string>
#include <vector>

#include "core/rect.h"
#include "core/vec.h"
#include "game/testing/sim_test_support.h"

class IStation;
class TEatingStation;
class TGameFloor;
class TPathFinder;

namespace walk_test {

// One drawn thing that stands on the floor, and what it is ("table 2's cloth").
struct TDrawn {
  std::string what;
  FW51::TRect rect;
};

// The table's cloth (every frame of its art), the chairs of its seat range and its seated
// guests from their chair's top down; a bar seat group's stools and guests.
std::vector<TDrawn> DrawnOf(const TEatingStation& station);
// Every table's and bar seat group's, and the bar's counter.
std::vector<TDrawn> DrawnOn(TGameFloor& floor);
// The rectangle around everything drawn of the station.
FW51::TRect Around(const TEatingStation& station);

// The heroine's shoes and her standing figure with her at the position.
FW51::TRect FeetAt(const FW51::TVec2& position);
FW51::TRect FigureAt(const FW51::TVec2& position);

// What of the drawn things the rectangle touches, "" for nothing.
std::string Touched(const FW51::TRect& rect, const std::vector<TDrawn>& drawn);
std::string PointText(const FW51::TVec2& point);
std::string RectText(const FW51::TRect& rect);

// What the station is, for the messages ("table 3", "the dish cart").
std::string NameOf(TGameFloor& floor, IStation* station);
// Whether the heroine may be sent to the station on this floor: what the day switches on, and
// on the endless shift what its shop may add (the drink station and the podium). Nobody walks
// to the performer, who takes no taps; tables are not counted here.
bool MayBeSentTo(TGameFloor& floor, IStation* station, bool endless);

// A named point of the floor.
struct TPlace {
  std::string what;
  FW51::TVec2 at;
};
// Where she works, by their stand spots: her start, the ticket station, each counter slot, the
// dish cart and every station she may be sent to there (the podium, the drink, dessert, snack
// and high-chair stations, the mop, the phone, the rose vase).
std::vector<TPlace> Workplaces(TGameFloor& floor, bool endless);
// Where she serves: the stand spot of each table and bar seat group.
std::vector<TPlace> ServingSpots(TGameFloor& floor);

// One walk of hers from a place she works at to a place she serves.
struct TWalk {
  TPlace from;
  TPlace to;
  float walked = 0;
  float straight = 0;
};
// A walk she may be given: at most 1.5 times the straight line, or at most 120 px longer.
constexpr float kWalkRatio = 1.5f;
constexpr float kWalkSlack = 120.0f;
bool IsNatural(const TWalk& walk);
// "from the ticket station (520, 326) to table 3 (600, 394): 918 px walked, 154 straight, 5.96
// times".
std::string WalkText(const TWalk& walk);
// Walks the route the grid gives from one point to the other as she walks it (20 ms steps at
// her speed): its length, from the point to the route's first waypoint and on to its end; and,
// when touched is given, what of the drawn things her feet touch first after the route's first
// waypoint (a start in something drawn is left by the nearest way), with where ("" for nothing).
float Walk(TPathFinder& grid, const FW51::TVec2& from, const FW51::TVec2& to,
           const std::vector<TDrawn>& drawn, std::string* touched);

// Each table stands as an island: between what is drawn of it (its cloth, chairs and seated
// guests, as her grid blocks them) and what is drawn of each neighbour (another table, the
// bar's counter, stools and guests, what stands below the kitchen's wall of a station she may
// be sent to) an aisle at least her
// figure's width. Two drawn rectangles are neighbours where they overlap on one axis and lie
// less than her figure's width apart on the other (a rectangle overlapping another is 0 apart);
// rectangles apart on both axes leave a way between them on either. One message for each pair
// of things too near, naming the nearest two pieces and their gap.
std::vector<std::string> NarrowAisles(TGameFloor& floor, bool endless);

// Where the cooking window opens, as the bundle's cooking script places it; empty when the
// script names no place.
FW51::TRect CookingWindowRect();

// The checks of a floor, each its own rule.
enum class ERule {
  // A place of her grid she reaches puts her feet on what is drawn.
  kGrid,
  // A stand spot off the floor she reaches, or her feet there on what is drawn.
  kStandSpot,
  // Her feet on what is drawn on a walk from a workplace to a serving spot.
  kWalkOver,
  // A walk from a workplace to a serving spot longer than IsNatural allows.
  kLongWalk,
  // An aisle narrower than her figure (NarrowAisles).
  kAisle,
  // Her figure at a table's stand spot in a chair's picture.
  kInAChair,
  // Her figure at a table's stand spot, drawn over the table, hides its cloth: covers its
  // middle or half of it.
  kOverTheCloth,
  // The cooking window where it opens (CookingWindowRect) hides the middle or half of a station
  // she may be sent to, of a table, or of her figure where she stands to use one.
  kUnderTheCookingWindow,
};
struct TFault {
  ERule rule;
  std::string text;
};
// Every check of the floor as it is seated now (its walking floor made anew since); with the
// walks measured (every workplace to every serving spot) added to walks when it is given.
std::vector<TFault> FloorFaults(TGameFloor& floor, bool endless,
                                std::vector<TWalk>* walks = nullptr);
// The faults of the rule, one a line.
std::string FaultList(const std::vector<TFault>& faults, ERule rule);

// The bundle as built, its strings and dishes loaded, and the kinds of guest it has.
class BundleFloorTest : public sim_test::SimTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::vector<std::string> guestTypes;
};

}  // namespace walk_test
