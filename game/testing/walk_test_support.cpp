#include "game/testing/walk_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <regex>

#include "core/string_table.h"
#include "core/xml_document.h"
#include "game/sim/customer.h"
#include "game/sim/customer_type.h"
#include "game/sim/game_floor.h"
#include "game/sim/party.h"
#include "game/sim/path_finder.h"
#include "game/sim/restaurant_list.h"
#include "game/stations/bar.h"
#include "game/stations/chair.h"
#include "game/stations/dessert_station.h"
#include "game/stations/dish.h"
#include "game/stations/dish_cart.h"
#include "game/stations/drink_station.h"
#include "game/stations/eating_station.h"
#include "game/stations/entertainer.h"
#include "game/stations/flying_object.h"
#include "game/stations/food_station.h"
#include "game/stations/high_chair_station.h"
#include "game/stations/mop_station.h"
#include "game/stations/nelo.h"
#include "game/stations/phone_station.h"
#include "game/stations/podium.h"
#include "game/stations/snack_station.h"
#include "game/stations/ticket_station.h"
#include "game/testing/session_test_support.h"
#include "render/texture.h"
#include "testing/test_support.h"
#include "sprites/animated_texture.h"

namespace walk_test {

using FW51::TRect;

namespace {

TRect Moved(const TRect& r, float x, float y) {
  const int dx = static_cast<int>(x);
  const int dy = static_cast<int>(y);
  return TRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

bool IsEmpty(const TRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// How much of the rectangle below the one drawn over it hides: "the middle of " or "half of "
// (enough that a player no longer reads what is below), "" for less.
std::string Hides(const TRect& over, const TRect& below) {
  const FW51::TVec2 middle(static_cast<float>(below.left + below.right) / 2,
                           static_cast<float>(below.top + below.bottom) / 2);
  if (over.left <= middle.x && middle.x < over.right && over.top <= middle.y &&
      middle.y < over.bottom)
    return "the middle of ";
  const TRect covered(std::max(over.left, below.left), std::max(over.top, below.top),
                      std::min(over.right, below.right), std::min(over.bottom, below.bottom));
  if (IsEmpty(covered)) return "";
  const long area = static_cast<long>(below.right - below.left) * (below.bottom - below.top);
  const long hidden =
      static_cast<long>(covered.right - covered.left) * (covered.bottom - covered.top);
  return 2 * hidden >= area ? "half of " : "";
}

FW51::TVec2 Vec(const FW51::TPoint& p) {
  return FW51::TVec2(static_cast<float>(p.x), static_cast<float>(p.y));
}

// How far apart two rectangles lie where a walker passes between them: their gap on the axis
// they are apart on while they overlap on the other, 0 when they overlap; -1 when they lie
// apart on both axes (a way on either side) or are no neighbours.
int AisleBetween(const TRect& a, const TRect& b) {
  const int across = std::max(b.left - a.right, a.left - b.right);
  const int along = std::max(b.top - a.bottom, a.top - b.bottom);
  if (across < 0 && along < 0) return 0;
  if (across < 0) return along;
  if (along < 0) return across;
  return -1;
}

std::string Name(const TEatingStation& station) {
  return (station.IsTable() ? "table " : "bar seat group ") +
         std::string(TEatingStation::NumberText(station.GetTableId()).c_str());
}

}  // namespace

std::vector<TDrawn> DrawnOf(const TEatingStation& station) {
  std::vector<TDrawn> drawn;
  const std::string name = Name(station);
  if (station.IsTable() && station.GetArt()) {
    // The art is drawn at scale 1 with its registration point on the station's position.
    const FW51::TPoint at = station.GetPosition();
    drawn.push_back({name + "'s cloth", Moved(station.GetArt()->GetBounds(),
                                              static_cast<float>(at.x), static_cast<float>(at.y))});
  }
  for (const TChair* chair : station.GetChairDrawList()) {
    const std::shared_ptr<FW51::TTexture>& art = chair->GetChairArt(chair->GetColor());
    if (!art) continue;
    const int w = static_cast<int>(art->GetWidth());
    const int h = static_cast<int>(art->GetHeight());
    const FW51::TPoint at = chair->GetPosition();
    drawn.push_back({name + "'s chair " + std::to_string(chair->GetNumber()),
                     TRect(at.x - w / 2, at.y - h / 2, at.x + w / 2, at.y + h / 2)});
  }
  if (const TParty* party = station.GetSeatedParty()) {
    // A seated guest's feet and legs, lap and back, from the top of the chair down; head and
    // shoulders rise over the floor behind.
    for (const auto& member : party->GetMembers()) {
      TRect body = member->GetBounds();
      if (const TChair* chair = station.GetChair(member->GetSeat())) {
        const std::shared_ptr<FW51::TTexture>& art = chair->GetChairArt(chair->GetColor());
        if (art)
          body.top =
              std::max(body.top, chair->GetPosition().y - static_cast<int>(art->GetHeight()) / 2);
      }
      drawn.push_back({name + "'s guest on seat " + std::to_string(member->GetSeat() + 1), body});
    }
  }
  return drawn;
}

std::vector<TDrawn> DrawnOn(TGameFloor& floor) {
  std::vector<TDrawn> drawn;
  for (TEatingStation* station : floor.GetEatingStations()) {
    const std::vector<TDrawn> of = DrawnOf(*station);
    drawn.insert(drawn.end(), of.begin(), of.end());
  }
  if (TBar* bar = floor.GetBar()) {
    TRect counter = bar->GetBounds();
    counter.left += TBar::kBoundsWidening;
    counter.right -= TBar::kBoundsWidening;
    drawn.push_back({"the bar's counter", counter});
  }
  return drawn;
}

TRect Around(const TEatingStation& station) {
  TRect around;
  bool first = true;
  for (const TDrawn& d : DrawnOf(station)) {
    if (IsEmpty(d.rect)) continue;
    around = first ? d.rect : TRect::Union(around, d.rect);
    first = false;
  }
  return around;
}

TRect FeetAt(const FW51::TVec2& position) { return Moved(TNelo::kFeet, position.x, position.y); }

TRect FigureAt(const FW51::TVec2& position) {
  return Moved(TNelo::kFigure, position.x, position.y);
}

std::string Touched(const TRect& rect, const std::vector<TDrawn>& drawn) {
  std::string touched;
  for (const TDrawn& d : drawn) {
    if (TRect::Overlap(rect, d.rect)) touched += (touched.empty() ? "" : ", ") + d.what;
  }
  return touched;
}

std::string PointText(const FW51::TVec2& point) {
  return "(" + std::to_string(static_cast<int>(point.x)) + ", " +
         std::to_string(static_cast<int>(point.y)) + ")";
}

std::string RectText(const TRect& rect) {
  return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ")-(" +
         std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + ")";
}

std::string NameOf(TGameFloor& floor, IStation* station) {
  if (auto* group = dynamic_cast<TEatingStation*>(station)) return Name(*group);
  if (dynamic_cast<TPodium*>(station)) return "the podium";
  if (dynamic_cast<TDrinkStation*>(station)) return "the drink station";
  if (dynamic_cast<TRefillStation*>(station)) return "the rose vase";
  if (dynamic_cast<TPhoneStation*>(station)) return "the phone";
  if (dynamic_cast<THighChairStation*>(station)) return "the high chairs";
  if (dynamic_cast<TMopStation*>(station)) return "the mop";
  if (dynamic_cast<TSnackStation*>(station)) return "a snack station";
  if (dynamic_cast<TDessertStation*>(station)) return "the dessert shelf";
  if (dynamic_cast<TFoodStation*>(station)) return "a counter slot";
  if (station == floor.GetTicketStation()) return "the ticket station";
  if (station == floor.GetDishCart()) return "the dish cart";
  return "station " + std::to_string(station->GetStationId());
}

bool MayBeSentTo(TGameFloor& floor, IStation* station, bool endless) {
  if (station == floor.GetEntertainer()) return false;
  if (dynamic_cast<TFlyingObject*>(station)) return false;
  if (auto* group = dynamic_cast<TEatingStation*>(station)) return !group->IsTable();
  if (auto* podium = dynamic_cast<TPodium*>(station)) return endless || podium->IsEnabled();
  if (auto* drinks = dynamic_cast<TDrinkStation*>(station)) return endless || drinks->IsEnabled();
  if (auto* refill = dynamic_cast<TRefillStation*>(station)) return refill->IsEnabled();
  if (auto* phone = dynamic_cast<TPhoneStation*>(station)) return phone->IsEnabled();
  if (auto* chair = dynamic_cast<THighChairStation*>(station)) return chair->IsEnabled();
  if (auto* mop = dynamic_cast<TMopStation*>(station)) return mop->IsEnabled();
  if (auto* snack = dynamic_cast<TSnackStation*>(station)) return snack->IsEnabled();
  if (auto* dessert = dynamic_cast<TDessertStation*>(station)) return dessert->IsEnabled();
  return true;
}

std::vector<TPlace> Workplaces(TGameFloor& floor, bool endless) {
  std::vector<TPlace> places = {{"her start", floor.GetHeroine(0)->GetPosition()}};
  for (IStation* station : floor.GetStationList()) {
    if (dynamic_cast<TEatingStation*>(station) || !MayBeSentTo(floor, station, endless)) continue;
    places.push_back({NameOf(floor, station), Vec(station->GetStandPoint())});
  }
  int slot = 0;
  for (TFoodStation* counter : floor.GetFoodCounters())
    places.push_back({"counter slot " + std::to_string(++slot), Vec(counter->GetStandPoint())});
  return places;
}

std::vector<TPlace> ServingSpots(TGameFloor& floor) {
  std::vector<TPlace> places;
  for (TEatingStation* station : floor.GetEatingStations())
    places.push_back({Name(*station), Vec(station->GetStandPoint())});
  return places;
}

bool IsNatural(const TWalk& walk) {
  return walk.walked <= kWalkRatio * walk.straight || walk.walked <= walk.straight + kWalkSlack;
}

std::string WalkText(const TWalk& walk) {
  char figures[96];
  std::snprintf(figures, sizeof(figures), ": %.0f px walked, %.0f straight, %.2f times",
                static_cast<double>(walk.walked), static_cast<double>(walk.straight),
                static_cast<double>(walk.walked / std::max(walk.straight, 1.0f)));
  return "from " + walk.from.what + " " + PointText(walk.from.at) + " to " + walk.to.what + " " +
         PointText(walk.to.at) + figures;
}

std::vector<std::string> NarrowAisles(TGameFloor& floor, bool endless) {
  const int width = TNelo::kFigure.right - TNelo::kFigure.left;
  // The islands: each table; the bar with its seat groups; each station on the floor.
  struct TIsland {
    std::string what;
    std::vector<TDrawn> drawn;
    bool table = false;
  };
  std::vector<TIsland> islands;
  TIsland bar{"the bar", {}, false};
  for (TEatingStation* station : floor.GetEatingStations()) {
    if (station->IsTable()) {
      islands.push_back({Name(*station), DrawnOf(*station), true});
    } else {
      const std::vector<TDrawn> of = DrawnOf(*station);
      bar.drawn.insert(bar.drawn.end(), of.begin(), of.end());
    }
  }
  if (TBar* counter = floor.GetBar()) {
    TRect r = counter->GetBounds();
    r.left += TBar::kBoundsWidening;
    r.right -= TBar::kBoundsWidening;
    bar.drawn.push_back({"the bar's counter", r});
  }
  if (!bar.drawn.empty()) islands.push_back(bar);
  // A station counts by what of it stands below the kitchen's wall; the ticket station stands
  // on the counter.
  for (IStation* station : floor.GetStationList()) {
    if (dynamic_cast<TEatingStation*>(station) || station == floor.GetTicketStation() ||
        !MayBeSentTo(floor, station, endless))
      continue;
    TRect onFloor = station->GetBounds();
    onFloor.top = std::max(onFloor.top, TPathFinder::kTopBand.bottom);
    if (IsEmpty(onFloor)) continue;
    const std::string what = NameOf(floor, station);
    islands.push_back({what, {{what, onFloor}}, false});
  }
  std::vector<std::string> faults;
  for (size_t i = 0; i < islands.size(); ++i) {
    if (!islands[i].table) continue;
    for (size_t j = 0; j < islands.size(); ++j) {
      // Two tables once, the lower number first.
      if (j == i || (islands[j].table && j < i)) continue;
      int narrowest = std::numeric_limits<int>::max();
      const TDrawn* a = nullptr;
      const TDrawn* b = nullptr;
      for (const TDrawn& p : islands[i].drawn) {
        if (IsEmpty(p.rect)) continue;
        for (const TDrawn& q : islands[j].drawn) {
          if (IsEmpty(q.rect)) continue;
          const int gap = AisleBetween(p.rect, q.rect);
          if (gap < 0 || gap >= width || gap >= narrowest) continue;
          narrowest = gap;
          a = &p;
          b = &q;
        }
      }
      if (!a) continue;
      faults.push_back(a->what + " " + RectText(a->rect) + " and " + b->what + " " +
                       RectText(b->rect) + ": an aisle of " + std::to_string(narrowest) +
                       " px, her figure " + std::to_string(width) + " px wide");
    }
  }
  return faults;
}

TRect CookingWindowRect() {
  std::string script;
  if (!kxtest::ReadFile(kxtest::AssetDir() + "/scripts/game_cooking.lua", script)) return TRect();
  static const std::regex place(
      R"re(name = "gesturewindow", x = (\d+), y = (\d+), w = (\d+), h = (\d+))re");
  std::smatch found;
  if (!std::regex_search(script, found, place)) return TRect();
  const int x = std::stoi(found[1]);
  const int y = std::stoi(found[2]);
  return TRect(x, y, x + std::stoi(found[3]), y + std::stoi(found[4]));
}

std::vector<TFault> FloorFaults(TGameFloor& floor, bool endless, std::vector<TWalk>* walks) {
  constexpr int kCell = TPathFinder::kCellSize;
  std::vector<TFault> faults;
  TNelo& heroine = *floor.GetHeroine(0);
  TPathFinder& grid = heroine.GetPathFinder();
  const std::vector<TDrawn> drawn = DrawnOn(floor);
  // From her start; where a seated guest is drawn over it, by the nearest free place.
  const std::vector<bool> reached = grid.ReachableFrom(TPathFinder::CellOf(heroine.GetPosition()));
  const auto onFloor = [&reached](const FW51::TVec2& at) {
    return reached[static_cast<size_t>(TPathFinder::CellOf(at))];
  };
  // Her grid: no place she reaches puts her feet on what is drawn (looked for round each drawn
  // thing, as far as her feet reach); the first such place of each thing.
  const TRect feet = FeetAt(FW51::TVec2(0, 0));
  for (const TDrawn& thing : drawn) {
    const TRect& r = thing.rect;
    bool found = false;
    for (int row = std::max(0, (r.top - feet.bottom) / kCell);
         !found && row <= std::min(TPathFinder::kRows - 1, (r.bottom - feet.top) / kCell + 1);
         ++row) {
      for (int column = std::max(0, (r.left - feet.right) / kCell);
           !found &&
           column <= std::min(TPathFinder::kColumns - 1, (r.right - feet.left) / kCell + 1);
           ++column) {
        const int cell = row * TPathFinder::kColumns + column;
        const FW51::TVec2 at = TPathFinder::WaypointOf(cell);
        found = reached[static_cast<size_t>(cell)] && TRect::Overlap(FeetAt(at), r);
        if (found)
          faults.push_back(
              {ERule::kGrid, "she may stand at " + PointText(at) + " on " + thing.what});
      }
    }
  }
  // Her stand spots: on the floor she reaches, her feet on nothing drawn; at a table, outside
  // all that is drawn of it.
  std::vector<TPlace> spots = ServingSpots(floor);
  for (IStation* station : floor.GetStationList()) {
    if (dynamic_cast<TEatingStation*>(station) || !MayBeSentTo(floor, station, endless)) continue;
    spots.push_back({NameOf(floor, station), Vec(station->GetStandPoint())});
  }
  for (TFoodStation* slot : floor.GetFoodCounters())
    spots.push_back({"a counter slot", Vec(slot->GetStandPoint())});
  for (const TPlace& spot : spots) {
    const std::string what = spot.what + "'s stand spot " + PointText(spot.at);
    if (!onFloor(spot.at))
      faults.push_back({ERule::kStandSpot, what + " is off the floor she reaches"});
    const std::string touched = Touched(FeetAt(spot.at), drawn);
    if (!touched.empty())
      faults.push_back({ERule::kStandSpot, what + " puts her feet on " + touched});
  }
  for (const auto& table : floor.GetTables()) {
    const TRect at = FeetAt(Vec(table->GetStandPoint()));
    const TRect around = Around(*table);
    if (TRect::Overlap(at, around)) {
      faults.push_back({ERule::kStandSpot,
                        Name(*table) + "'s stand spot " + PointText(Vec(table->GetStandPoint())) +
                            " lies in what is drawn of it, " + RectText(around)});
    }
  }
  // The cooking window opens over the top right of the floor: nothing she is sent to, no table
  // and not her figure where she stands for them lies under it.
  const TRect window = CookingWindowRect();
  if (IsEmpty(window)) {
    faults.push_back({ERule::kUnderTheCookingWindow, "the cooking script names no window place"});
  } else {
    const std::string under = "under the cooking window " + RectText(window) + " hides ";
    for (IStation* station : floor.GetStationList()) {
      const auto* group = dynamic_cast<TEatingStation*>(station);
      if (group ? !group->IsTable() : !MayBeSentTo(floor, station, endless)) continue;
      const TRect bounds = group ? Around(*group) : station->GetBounds();
      const std::string hidden = Hides(window, bounds);
      if (!hidden.empty())
        faults.push_back({ERule::kUnderTheCookingWindow, NameOf(floor, station) + " " +
                                                            RectText(bounds) + " " + under +
                                                            hidden + "it"});
    }
    for (const TPlace& spot : spots) {
      const TRect figure = FigureAt(spot.at);
      const std::string hidden = Hides(window, figure);
      if (!hidden.empty())
        faults.push_back({ERule::kUnderTheCookingWindow, "her figure at " + spot.what +
                                                            "'s stand spot " + RectText(figure) +
                                                            " " + under + hidden + "it"});
    }
  }
  // Where she serves a table her figure stands in no chair's picture and, drawn over the
  // table, leaves its cloth in sight.
  std::vector<TDrawn> chairs;
  for (const TDrawn& d : drawn) {
    if (d.what.find("'s chair ") != std::string::npos) chairs.push_back(d);
  }
  for (const auto& table : floor.GetTables()) {
    const FW51::TVec2 spot = Vec(table->GetStandPoint());
    const TRect figure = FigureAt(spot);
    const std::string what = Name(*table) + "'s stand spot " + PointText(spot);
    const std::string inChair = Touched(figure, chairs);
    if (!inChair.empty())
      faults.push_back({ERule::kInAChair, what + " puts her figure in " + inChair});
    const bool inFront = static_cast<int>(spot.y) - TNelo::kDrawLift > table->GetSortKey();
    const std::vector<TDrawn> own = DrawnOf(*table);
    if (!inFront || own.empty() || own.front().what.find("'s cloth") == std::string::npos) continue;
    const TRect cloth = own.front().rect;
    const std::string hidden = Hides(figure, cloth);
    if (!hidden.empty()) {
      faults.push_back({ERule::kOverTheCloth, what + " puts her figure " + RectText(figure) +
                                                  " over " + hidden + own.front().what + " " +
                                                  RectText(cloth)});
    }
  }
  // Her walks: each keeps her feet off what is drawn, and is not much longer than the line.
  const std::vector<TPlace> targets = ServingSpots(floor);
  for (const TPlace& from : Workplaces(floor, endless)) {
    for (const TPlace& to : targets) {
      std::string touched;
      TWalk walk{from, to, Walk(grid, from.at, to.at, drawn, &touched), (to.at - from.at).Length()};
      if (!touched.empty()) {
        faults.push_back({ERule::kWalkOver, "from " + from.what + " " + PointText(from.at) +
                                                " to " + to.what + " her feet on " + touched});
      }
      if (!IsNatural(walk)) faults.push_back({ERule::kLongWalk, WalkText(walk)});
      if (walks) walks->push_back(std::move(walk));
    }
  }
  for (std::string& aisle : NarrowAisles(floor, endless))
    faults.push_back({ERule::kAisle, std::move(aisle)});
  return faults;
}

std::string FaultList(const std::vector<TFault>& faults, ERule rule) {
  std::string list;
  for (const TFault& fault : faults) {
    if (fault.rule == rule) list += "\n  " + fault.text;
  }
  return list;
}

float Walk(TPathFinder& grid, const FW51::TVec2& from, const FW51::TVec2& to,
           const std::vector<TDrawn>& drawn, std::string* touched) {
  grid.ClearPath();
  grid.FindPath(from, to);
  // A walk from inside something drawn leaves it by the nearest way: looked at from the
  // route's first waypoint on.
  const FW51::TVec2 first = TPathFinder::WaypointOf(grid.GetStartCell());
  FW51::TVec2 at = from;
  bool started = false;
  for (int step = 0; step < 10000; ++step) {
    FW51::TVec2 next;
    const bool arrived = grid.Step(at, &next, TNelo::kDefaultWalkSpeed, 0.02f);
    at = next;
    started = started || at == first;
    if (started && touched && touched->empty()) {
      const std::string on = Touched(FeetAt(at), drawn);
      if (!on.empty()) *touched = on + " at " + PointText(at);
    }
    if (arrived) break;
  }
  const float walked = grid.GetWalkedDistance();
  grid.ClearPath();
  return walked;
}

void BundleFloorTest::SetUp() {
  SimTest::SetUp();
  catalog.reset();
  ASSERT_TRUE(session_test::UseBuiltBundle("restaurants/diner/setup.xml"));
  platform->GetStringTable()->Load("strings.xml");
  ASSERT_TRUE(TDish::LoadDishTables());
  FW51::TXmlDocument types;
  ASSERT_TRUE(types.LoadFileByName(TCustomerTypeTable::kFile));
  const TiXmlElement* root = types.FirstChildElement("dataroot");
  for (const TiXmlElement* type = root ? root->FirstChildElement("customer") : nullptr; type;
       type = type->NextSiblingElement("customer")) {
    const TiXmlElement* id = type->FirstChildElement("id");
    if (id && id->GetText()) guestTypes.emplace_back(id->GetText());
  }
  ASSERT_FALSE(guestTypes.empty());
}

void BundleFloorTest::TearDown() {
  CloseGame();
  TRestaurantList::DestroyInstance();
  SimTest::TearDown();
}

}  // namespace walk_test
