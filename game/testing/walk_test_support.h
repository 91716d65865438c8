#pragma once
// Test support of where walkers go: what stands on the floor as the art draws it (a table's art,
// its chairs, its seated guests, the bar's counter), read from the art's image files, sizes and
// frames, and the heroine's feet and figure at a position, so that a test can say whether she
// stands or walks on any of it, and which of it; the islands a person reads on the floor (each
// table with its chairs, guests and shadow; the bar with its stools and guests; each station
// standing on the floor); and the rules of a floor she serves well: her walks from where she
// works to where she serves keep off what is drawn and off every other island and are not much
// longer than the straight line, and each table stands as an island with an aisle round it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/rect.h"
#include "core/vec.h"
#include "game/testing/sim_test_support.h"

namespace FW51 {
class TAnimatedTexture;
class TTexture;
}  // namespace FW51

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

// Where a picture shows something: the smallest box round its pixels whose alpha reaches the
// floor check's drawn alpha, read from its image file (once a file), placed as the floor draws
// it: a picture centred on the point, a frame of an animation by its registration point; each
// mirrored across the point when mirrored. Where the file has no pixels to read (the tests'
// fixtures keep only a size), the picture's whole rectangle; empty where nothing shows.
FW51::TRect DrawnBox(const std::shared_ptr<FW51::TTexture>& picture, const FW51::TPoint& at,
                     bool mirrored);
FW51::TRect DrawnFrameBox(FW51::TAnimatedTexture& art, int frame, const FW51::TPoint& at,
                          bool mirrored);
// The union of every frame's (each look of a table).
FW51::TRect DrawnArtBox(FW51::TAnimatedTexture& art, const FW51::TPoint& at);

// The table's cloth (every look of its art), the chairs of its seat range and its seated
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

// An island a person reads on the floor, solid to her: a table with its cloth (every look), the
// chairs of its seat range, its seated guests' whole figures (heads included) and its shadow's
// strip in front; the bar with its counter, stools and seated guests; a station standing on the
// floor, by what of it stands below the kitchen's wall. Its box is the smallest round all of it.
struct TIsland {
  std::string what;
  FW51::TRect box;
  // The stations she stands at it for: the table, the bar's seat groups, the station.
  std::vector<const IStation*> stations;
};
// Every island of the floor as it is seated now: each table, the bar, and each station on the
// floor she may be sent to, the dish cart among them.
std::vector<TIsland> Islands(TGameFloor& floor, bool endless);
// How far her feet graze an island without a fault.
constexpr int kGraze = 4;
// How far the rectangle reaches into the box: the shortest move that takes it out of the box
// (left, right, up or down); 0 when they do not overlap.
int Depth(const FW51::TRect& rect, const FW51::TRect& box);

// What the station is, for the messages ("table 3", "the dish cart").
std::string NameOf(TGameFloor& floor, IStation* station);
// Whether the heroine may be sent to the station on this floor: what the day switches on, and
// on the endless shift what its shop may add (the drink station and the podium). Nobody walks
// to the performer, who takes no taps; tables are not counted here.
bool MayBeSentTo(TGameFloor& floor, IStation* station, bool endless);
// Where she stands to use the station, coming from the point: the one place every check asks.
FW51::TPoint StandSpotFor(IStation& station, const FW51::TVec2& from);
// A test floor's own stand spots: while one lives, StandSpotFor gives the spot it holds for a
// station it names, whatever the station says.
class TScopedStandSpots {
 public:
  TScopedStandSpots();
  ~TScopedStandSpots();
  TScopedStandSpots(const TScopedStandSpots&) = delete;
  TScopedStandSpots& operator=(const TScopedStandSpots&) = delete;

  void Set(const IStation* station, const FW51::TPoint& spot) { spots[station] = spot; }
  const FW51::TPoint* Find(const IStation* station) const;

 private:
  std::map<const IStation*, FW51::TPoint> spots;
};
// A test floor's grid of hers, blocking what is drawn on the floor (DrawnOn) but the drawn thing
// named left out; with islands, every island too (Islands) but for a graze at its rim.
void BlockWhatIsDrawn(TGameFloor& floor, const std::string& leftOut = "", bool islands = false);

// A named point of the floor; the station she stands there for (null for her start).
struct TPlace {
  std::string what;
  FW51::TVec2 at;
  IStation* station = nullptr;
};
// Where she works, by where she stands there, coming from the kitchen's ticket station: her
// start, the ticket station, each counter slot, the dish cart and every station she may be sent
// to there (the podium, the drink, dessert, snack and high-chair stations, the mop, the phone,
// the rose vase); with tables, each table's stand spot too.
std::vector<TPlace> Workplaces(TGameFloor& floor, bool endless, bool withTables = false);
// Where she serves, coming from the point: the stand spot of each table and bar seat group.
std::vector<TPlace> ServingSpots(TGameFloor& floor, const FW51::TVec2& from);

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

// Her way from one point to another as the path finder routes it and she walks it: from the
// point, to each waypoint y before x.
struct TRoute {
  // Where she starts, each corner and each waypoint.
  std::vector<FW51::TVec2> points;
  float length = 0;
};
TRoute RouteOf(TPathFinder& grid, const FW51::TVec2& from, const FW51::TVec2& to);
// Walks the route the grid gives as she walks it (20 ms steps at her speed): its length.
float Walk(TPathFinder& grid, const FW51::TVec2& from, const FW51::TVec2& to);
// What is wrong with the route where her feet meet the drawn things, "" for nothing: the first
// thing they touch, with where. A start on something drawn is left by the nearest way (to a
// place she reaches with her feet on nothing, one cell's slack) and looked at from where she
// has left it.
std::string WalkOver(const TRoute& route, const std::vector<TDrawn>& drawn,
                     const std::vector<bool>& reached);

// Her walks on a floor: from each place she works at and each table's stand spot (as she comes
// from the ticket station) to each table, bar seat group and the dish cart (as she comes from
// there); and every stand spot they start or end at, once each.
struct TFloorWalks {
  std::vector<std::pair<TPlace, TPlace>> legs;
  std::vector<TPlace> spots;
};
TFloorWalks FloorWalks(TGameFloor& floor, bool endless);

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
  // A stand spot (or her start) off the floor she reaches, or her feet there on what is drawn.
  kStandSpot,
  // Her feet on what is drawn on a walk (a start on something drawn left by the nearest way).
  kWalkOver,
  // A walk longer than IsNatural allows.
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
  // Her feet on a walk in an island (Islands) beyond a graze: another's than where she goes
  // and comes from, or where she goes or comes from away from its stand spot.
  kIsland,
};
struct TFault {
  TFault(ERule rule, std::string text, std::string key = "")
      : rule(rule), text(std::move(text)), key(std::move(key)) {}

  ERule rule;
  std::string text;
  // What is wrong without its figures (which walk, which island): one fault over the kinds of
  // guest seated in turn; "" where the text says it.
  std::string key;
};

// Routes the path finder gave on a grid, kept by the grid's blocked cells, so that floors seated
// by kinds of guest whose grids are the same share them.
class TRouteCache {
 public:
  const TRoute& Get(TPathFinder& grid, const FW51::TVec2& from, const FW51::TVec2& to);

 private:
  std::uint64_t GridKey(const TPathFinder& grid);

  const TPathFinder* lastGrid = nullptr;
  std::uint64_t lastKey = 0;
  std::vector<bool> lastBlocked;
  std::map<std::tuple<std::uint64_t, float, float, int>, TRoute> routes;
};

// Every check of the floor as it is seated now (its walking floor made anew since); with the
// walks measured (every workplace and table's stand spot to every serving spot and the dish
// cart) added to walks when it is given, and routes shared through the cache when given.
std::vector<TFault> FloorFaults(TGameFloor& floor, bool endless,
                                std::vector<TWalk>* walks = nullptr, TRouteCache* routes = nullptr);
// The faults of the rule, one a line.
std::string FaultList(const std::vector<TFault>& faults, ERule rule);
// The rule's name in the lists ("walks over what is drawn:").
std::string RuleTitle(ERule rule);
extern const ERule kRules[9];

// Every guest at the floor: a party of the kind at every table (as the harness seats one) and
// on every stool of the bar (as the game seats one dropped there), each in the place of the one
// before.
void SeatEverywhere(TGameFloor& floor, const std::string& type);

// The check of a whole floor: seated by each kind of guest in turn, its walking floor made
// anew (and seated called, where a test floor makes its own changes), every rule checked; each
// fault once (with the first kind it came with), each walk at its longest over the kinds, and a
// walk too long once.
struct TWholeFloor {
  std::vector<TFault> faults;
  // Each walk at its longest.
  std::vector<TWalk> walks;
  // The walk furthest over its limit; null without walks.
  const TWalk* Worst() const;
  int Count(ERule rule) const;
};
TWholeFloor WholeFloorFaults(TGameFloor& floor, const std::vector<std::string>& guestTypes,
                             bool endless, const std::function<void()>& seated = nullptr);

// The bundle as built, its strings and dishes loaded, and the kinds of guest it has.
class BundleFloorTest : public sim_test::SimTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::vector<std::string> guestTypes;
};

}  // namespace walk_test
