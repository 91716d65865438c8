/*
 * Turns the floor's present state into a list of rectangles, tests the busts at rest against them,
 * and plays a day that repeats this test as it goes. RestFaults takes the busts from Resting and
 * the rectangles from ThingsOnTheFloor, then probes clicks through the floor's StationAt.
 * PlayBustDay refills the tables with SeatAndSpillEveryTable between steps, runs RestFaults when a
 * bust is newly at rest or has moved, and keeps each fault text once. BustFloorTest must open the
 * day before it hands its floor and Step to PlayBustDay. DayHeader and DayLine turn the result
 * into table rows whose rule columns follow ERule.
 */
#include "game/testing/bust_test_support.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "game/session/game_session.h"
#include "game/sim/customer.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/stations/bar.h"
#include "game/stations/chair.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/flying_object.h"
#include "game/testing/sim_test_support.h"
#include "game/testing/walk_test_support.h"
#include "sprites/animated_sprite.h"

namespace bust_test {

using FW51::TPoint;
using FW51::TRect;

namespace {

// A click on a spill is tried on a grid of this many pixels.
constexpr int kSpillGrid = 2;
// Seated by the check, a party waits this many times longer than it would.
constexpr float kStayAllDay = 100.0f;
// Turns PlayBustDay's seconds into steps, so it must match the 20 ms that one step runs: 1000 / 20
// = 50.
constexpr int kFramesPerSecond = 50;

bool IsEmpty(const TRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Rectangles that only touch do not overlap: 0 to 10 beside 10 to 20 fails on 10 < 10. The empty
// test is needed because a zero-width rectangle at 5 would otherwise pass as lying inside 0 to 10.
bool Over(const TRect& a, const TRect& b) {
  return !IsEmpty(a) && !IsEmpty(b) && a.left < b.right && b.left < a.right && a.top < b.bottom &&
         b.top < a.bottom;
}

FW51::TVec2 AsVec(const TPoint& p) {
  return FW51::TVec2(static_cast<float>(p.x), static_cast<float>(p.y));
}

// One rectangle to keep clear of, with the rule a bust on it breaks and the words that name it in
// the fault text.
struct TThing {
  ERule rule;
  std::string what;
  TRect rect;
};

// What a bust at rest must not lie on, as the floor draws it now.
std::vector<TThing> ThingsOnTheFloor(TGameFloor& floor) {
  std::vector<TThing> things;
  // Chairs, guests, signs and spills are read from every eating station; only the cloth is limited
  // to tables that have art.
  for (TEatingStation* station : floor.GetEatingStations()) {
    const std::string name = walk_test::NameOf(floor, station);
    if (station->IsTable() && station->GetArt())
      things.push_back({ERule::kTableTop, name + "'s cloth",
                        ArtBoundsAt(station->GetArt().get(), station->GetPosition())});
    for (const TChair* chair : station->GetChairDrawList())
      things.push_back({ERule::kChair, name + "'s chair " + std::to_string(chair->GetNumber()),
                        chair->GetDrawnBounds()});
    if (const TParty* party = station->GetSeatedParty()) {
      for (const auto& member : party->GetMembers()) {
        const std::string guest = name + "'s guest on seat " + std::to_string(member->GetSeat() + 1);
        things.push_back({ERule::kGuest, guest, member->GetBounds()});
        // The bubble is an entry of its own, so the gap between guest and bubble stays open floor.
        // An empty rectangle may go in the list, since Over matches nothing with it.
        things.push_back({ERule::kGuest, guest + "'s bubble", member->GetRequestBubbleRect()});
      }
      things.push_back({ERule::kSigns, name + "'s hearts", party->GetHeartsBounds()});
      things.push_back({ERule::kSigns, name + "'s order bubble", party->GetOrderBubbleBounds()});
    }
    if (station->IsSpilled())
      things.push_back({ERule::kSpill, name + "'s spill",
                        SpriteBoundsAt(station->GetSpillSprite(), station->GetSpillPoint())});
  }
  if (TBar* bar = floor.GetBar()) {
    // The bounds are drawn in by kBoundsWidening on the left and the right, so a bust lying only
    // in those strips is not reported as on the counter.
    TRect counter = bar->GetBounds();
    counter.left += TBar::kBoundsWidening;
    counter.right -= TBar::kBoundsWidening;
    things.push_back({ERule::kTableTop, "the bar's counter", counter});
  }
  // The first place is her start, which ServingSpots needs as its starting point. It can be erased
  // only after that call, and the list must not be empty here.
  std::vector<walk_test::TPlace> spots = walk_test::Workplaces(floor, false);
  // Her start is no place she works at; the sides she serves each table from come below.
  const std::vector<walk_test::TPlace> serving =
      walk_test::ServingSpots(floor, spots.front().at);
  spots.erase(spots.begin());
  spots.insert(spots.end(), serving.begin(), serving.end());
  // Every open side of each table and every place she mops its spill from.
  for (TEatingStation* station : floor.GetEatingStations()) {
    const std::string name = walk_test::NameOf(floor, station);
    for (const TPoint& at : station->GetStandPoints())
      spots.push_back({name + " from a side", AsVec(at)});
    for (const TPoint& at : station->GetSpillStandPoints())
      spots.push_back({name + "'s spill", AsVec(at)});
  }
  for (const walk_test::TPlace& spot : spots)
    things.push_back({ERule::kStandSpot, "her figure where she stands for " + spot.what + " " +
                                             walk_test::PointText(spot.at),
                      walk_test::FigureAt(spot.at)});
  return things;
}

// The text also serves as identity: PlayBustDay tells faults apart by it. As it holds the resting
// rectangle, the same bust at a new place gives a new fault. Table ids count from 0 and names from
// 1, so id 0 reads "table 1".
std::string BustName(const TFlyingObject& bust) {
  const TRect r = bust.GetRestingBounds();
  return "the bust thrown at " +
         (bust.GetTarget() ? "table " + std::to_string(bust.GetTarget()->GetTableId() + 1)
                           : std::string("nothing")) +
         " at rest at " + walk_test::RectText(r);
}

// The busts at rest, not taken.
std::vector<TFlyingObject*> Resting(TGameFloor& floor) {
  // The pointers are borrowed from the floor's own list, so they must not be kept across a step
  // that may change it.
  std::vector<TFlyingObject*> resting;
  for (const auto& object : floor.GetFlyingObjects()) {
    if (!object->IsTaken() && object->GetPhase() == TFlyingObject::ePhaseResting)
      resting.push_back(object.get());
  }
  return resting;
}

}  // namespace

const char* RuleName(ERule rule) {
  // There is no default label, so a compiler can warn when a new rule has no name here. kCount is
  // the number of rules, not a rule, and falls through to "?".
  switch (rule) {
    case ERule::kTableTop:
      return "table top";
    case ERule::kChair:
      return "chair";
    case ERule::kGuest:
      return "seated guest";
    case ERule::kSpill:
      return "spill";
    case ERule::kSigns:
      return "hearts or order bubble";
    case ERule::kStandSpot:
      return "stand spot";
    case ERule::kOtherBust:
      return "another bust";
    case ERule::kUnreached:
      return "click on the bust";
    case ERule::kSpillClick:
      return "click on a spill";
    case ERule::kCount:
      break;
  }
  return "?";
}

// Works on a snapshot: busts and rectangles are gathered once and the floor is not stepped in
// between. Without a resting bust it returns before gathering anything.
std::vector<TFault> RestFaults(TGameFloor& floor) {
  std::vector<TFault> faults;
  const std::vector<TFlyingObject*> resting = Resting(floor);
  if (resting.empty()) return faults;
  const std::vector<TThing> things = ThingsOnTheFloor(floor);
  for (size_t i = 0; i < resting.size(); ++i) {
    TFlyingObject& bust = *resting[i];
    const TRect lying = bust.GetBounds();
    for (const TThing& thing : things) {
      if (Over(lying, thing.rect))
        faults.push_back({thing.rule, BustName(bust) + " lies on " + thing.what + " " +
                                          walk_test::RectText(thing.rect)});
    }
    // Starting at i + 1 reports each pair once and keeps a bust from being compared with itself:
    // three busts give the pairs 0-1, 0-2 and 1-2.
    for (size_t j = i + 1; j < resting.size(); ++j) {
      if (Over(lying, resting[j]->GetBounds()))
        faults.push_back({ERule::kOtherBust, BustName(bust) + " lies on " + BustName(*resting[j])});
    }
    const TPoint middle = bust.GetStandPoint();
    // The station found must be this very bust, so another bust lying over its middle is a fault
    // too.
    if (floor.StationAt(middle, nullptr, nullptr) != &bust)
      faults.push_back({ERule::kUnreached, BustName(bust) + ": a click on its middle " +
                                               std::to_string(middle.x) + ", " +
                                               std::to_string(middle.y) + " reaches something else"});
  }
  // A click on a spill, wherever no other table or seat group is drawn in front of it, reaches
  // no bust (where the spill's own picture shows is left out: the harness's art draws nothing).
  // Only where a bust lies can a click reach one.
  for (TEatingStation* station : floor.GetEatingStations()) {
    if (!station->IsSpilled() || !station->GetSpillSprite()) continue;
    const TRect spill = SpriteBoundsAt(station->GetSpillSprite(), station->GetSpillPoint());
    for (TFlyingObject* bust : resting) {
      // Only the part shared by spill and bust is probed. Where they do not meet, the loops have
      // no point to try.
      const TRect both = TRect::Intersection(spill, bust->GetBounds());
      // The grid starts at the shared part's top left corner, so even a one-pixel overlap is tried
      // once. An overlap 5 wide and 3 high is tried at x offsets 0, 2, 4 and y offsets 0, 2.
      for (int y = both.top; y < both.bottom; y += kSpillGrid) {
        for (int x = both.left; x < both.right; x += kSpillGrid) {
          const TPoint point(x, y);
          // A point where another seating is in front is skipped, as the click belongs to that
          // one. A point with no seating in front is still tried.
          const TEatingStation* front = sim_test::FrontSeatingAt(floor, point);
          if ((front && front != station) || floor.StationAt(point, nullptr, nullptr) != bust)
            continue;
          faults.push_back({ERule::kSpillClick, "a click on " + walk_test::NameOf(floor, station) +
                                                    "'s spill at " + std::to_string(x) + ", " +
                                                    std::to_string(y) + " reaches " +
                                                    BustName(*bust)});
          // Moving y to the bottom ends the outer loop and the break ends the inner one, so a
          // spill and a bust give one fault at most, not one for each grid point.
          y = both.bottom;
          break;
        }
      }
    }
  }
  return faults;
}

std::vector<TFault> Of(const std::vector<TFault>& faults, ERule rule) {
  std::vector<TFault> of;
  std::copy_if(faults.begin(), faults.end(), std::back_inserter(of),
               [rule](const TFault& fault) { return fault.rule == rule; });
  return of;
}

std::string FaultList(const std::vector<TFault>& faults) {
  std::string list;
  for (const TFault& fault : faults)
    list += std::string(RuleName(fault.rule)) + ": " + fault.text + "\n";
  return list;
}

void SeatAndSpillEveryTable(TGameFloor& floor) {
  // Static, so ids run on over all calls in the process and a party seated later does not reuse an
  // earlier one's id.
  static int nextId = 50000;
  const TLevelManager& manager = *floor.GetLevelManager();
  for (const auto& table : floor.GetTables()) {
    // A dirty table gets no new party until it has been cleared, though it still spills below.
    if (!table->GetSeatedParty() && !table->IsDirty()) {
      std::vector<int> colours;
      // One member a seat, with colours starting over when the seats outnumber them.
      for (int k = 0; k < table->GetSeatCount(); ++k) colours.push_back(k % eColorCount);
      const int id = nextId++;
      auto party = std::make_unique<TParty>(id, colours, 0, true, manager.GetGroupType(),
                                            &manager.GetCustomerTypes(), manager.GetDishType());
      party->ScalePatience(kStayAllDay);
      // The waiting line takes the bare pointer before the move hands ownership to the floor's
      // parties; after the move, party is null. Both lists are filled before SeatParty, which is
      // given only the id.
      floor.GetWaitingLine().push_back(party.get());
      floor.GetParties().push_back(std::move(party));
      floor.SeatParty(0, id, table->GetStationId(), 0);
      // The table is asked again because the seating may not have taken place. Even ids are ready
      // to order, so these are the tables named 1, 3, 5 and so on; the others keep the state that
      // seating gave them.
      if (TParty* seated = table->GetSeatedParty(); seated && table->GetTableId() % 2 == 0)
        seated->SetState(eReady);
    }
    table->Spill();
  }
}

TBustDay PlayBustDay(TGameFloor& floor, const std::function<void()>& step, std::uint32_t seed,
                     int seconds) {
  TBustDay day;
  day.seed = seed;
  std::set<const TFlyingObject*> seen;
  // A fault that lasts over several checks has the same text each time, so it is counted only on
  // the first.
  std::set<std::string> known;
  std::map<const TFlyingObject*, TPoint> lastRest;
  const auto check = [&] {
    ++day.checks;
    for (const TFault& fault : RestFaults(floor)) {
      if (known.insert(fault.text).second) day.faults.push_back(fault);
    }
  };
  // Fills the tables before the first step, so that step already runs with guests and spills in
  // place.
  SeatAndSpillEveryTable(floor);
  for (int frame = 1; frame <= seconds * kFramesPerSecond; ++frame) {
    step();
    // Leaving play ends the day early, before the tables are filled again. The closing check still
    // runs.
    if (floor.GetLevelPhase() != ePhasePlaying) break;
    SeatAndSpillEveryTable(floor);
    bool moved = false;
    std::map<const TFlyingObject*, TPoint> rests;
    for (const auto& object : floor.GetFlyingObjects()) {
      seen.insert(object.get());
      // A bust taken or in the air is left out of rests, so when it comes down again it counts as
      // newly at rest, even on the same spot.
      if (object->IsTaken() || object->IsInTheAir()) continue;
      const TPoint at = object->GetStandPoint();
      rests[object.get()] = at;
      const auto before = lastRest.find(object.get());
      moved = moved || before == lastRest.end() || before->second.x != at.x ||
              before->second.y != at.y;
    }
    // rests is empty of use after the move, so the count below reads lastRest.
    lastRest = std::move(rests);
    day.mostAtRest = std::max(day.mostAtRest, static_cast<int>(lastRest.size()));
    if (moved) check();
  }
  // Catches what changed around the busts since the last one moved, and makes checks at least 1
  // even when nothing was thrown.
  check();
  day.thrown = static_cast<int>(seen.size());
  return day;
}

void BustFloorTest::OpenFirstDay(std::uint32_t seed) {
  restaurant = "museum";
  Session().SetLevelMode(0);
  StartLevel(0, TGameSession::kStoryMode, 5, seed);
}

// The seed goes to the session when the day is opened; PlayBustDay only records it in the result.
TBustDay BustFloorTest::PlayDay(std::uint32_t seed, int seconds) {
  OpenFirstDay(seed);
  return PlayBustDay(*floor, [this] { Step(); }, seed, seconds);
}

// Gives four fixed cells and one for each ERule value before kCount, 13 in all. DayLine runs the
// same loop, so a new rule gets its column in both.
std::string DayHeader() {
  std::string header = "| seed | thrown | most at rest | checks |";
  for (int rule = 0; rule < static_cast<int>(ERule::kCount); ++rule)
    header += std::string(" ") + RuleName(static_cast<ERule>(rule)) + " |";
  return header;
}

std::string DayLine(const TBustDay& day) {
  std::string line = "| " + std::to_string(day.seed) + " | " + std::to_string(day.thrown) + " | " +
                     std::to_string(day.mostAtRest) + " | " + std::to_string(day.checks) + " |";
  for (int rule = 0; rule < static_cast<int>(ERule::kCount); ++rule)
    line += " " + std::to_string(Of(day.faults, static_cast<ERule>(rule)).size()) + " |";
  return line;
}

}  // namespace bust_test
