#pragma once
// Test support of the play tests: the road player, which plays the running game as a person
// does, through pointer gestures at screen points only. It looks at what the game has just drawn
// (the windows, the floor's parties, tables and stations, the tickets, the cooking window, the
// tutorial's step) and decides what to do next: seat a waiting party at the smallest free table
// that takes it, follow the tutorial (its OK button, two tickets of one dish combined, the
// cooking done by hand), put tickets of one dish together, and send the heroine where she is
// wanted (see Wanted); in endless mode it shops. Each decision becomes a gesture: a tap on a
// point that the game's own tap order gives to the station, a party dragged onto its table's
// drop area, a ticket dragged onto another, a button tapped on its rectangle, and the cooking
// window's strokes that its recogniser turns into the gestures the current step wants. Where
// the pointer events go is the caller's: the desktop's mouse in a run of the program, a touch
// of the mouse's id through the game's event entry in a harness.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/rect.h"
#include "game/app/screen_run_test_support.h"
#include "game/screens/mouse_cursor.h"
#include "game/sim/game.h"
#include "game/sim/customer.h"
#include "game/sim/customer_type.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/party_state.h"
#include "game/stations/carried_item.h"
#include "game/stations/cooking_gesture.h"
#include "game/stations/cooking_gesture_ingredient.h"
#include "game/stations/cooking_gesture_window.h"
#include "game/stations/cooking_step.h"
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
#include "game/stations/oven.h"
#include "game/stations/phone_station.h"
#include "game/stations/rose_station.h"
#include "game/stations/snack_station.h"
#include "game/stations/ticket_station.h"
#include "game/stations/tutorial_interface.h"
#include "windows/button.h"
#include "windows/window.h"
#include "windows/window_manager.h"

namespace road_test {

using FW51::TPoint;
using FW51::TRect;
using screen_run::EPointer;

using screen_run::TPointer;

// Frames between two events of one gesture.
inline constexpr int kGestureFrames = TPointer::kStepFrames;
// Frames between two looks of the player: a tenth of a second.
inline constexpr int kLookFrames = 5;

// The shown button of that name under the window (its whole tree): it and its parents visible
// and enabled, its modal window reached; null otherwise.
inline FW51::TButton* ShownButton(FW51::TWindow* window, const char* name) {
  auto* button = FW51::window_cast<FW51::TButton>(window ? window->FindChild(name, -1) : nullptr);
  return button && button->IsActive() ? button : nullptr;
}

// The shown buttons under the window, which take a touch before the floor does.
inline void CollectShownButtons(FW51::TWindow* window, std::vector<TRect>& out) {
  if (!window) return;
  if (auto* button = FW51::window_cast<FW51::TButton>(window); button && button->IsActive())
    out.push_back(button->GetClippedRect());
  for (FW51::TWindow* child : window->GetChildren()) CollectShownButtons(child, out);
}

// A point of the area that the test takes, on a grid of 6 pixels, the one nearest the area's
// middle first; none when no point of the grid is taken or the area is empty.
inline std::optional<TPoint> FindPoint(const TRect& area,
                                       const std::function<bool(const TPoint&)>& takes) {
  constexpr int kGrid = 6;
  if (area.right <= area.left || area.bottom <= area.top) return std::nullopt;
  const TPoint middle = screen_run::Centre(area);
  std::vector<TPoint> points;
  for (int y = middle.y - (middle.y - area.top) / kGrid * kGrid; y < area.bottom; y += kGrid) {
    for (int x = middle.x - (middle.x - area.left) / kGrid * kGrid; x < area.right; x += kGrid)
      points.emplace_back(x, y);
  }
  const auto distance = [&middle](const TPoint& p) {
    const long long dx = p.x - middle.x;
    const long long dy = p.y - middle.y;
    return dx * dx + dy * dy;
  };
  std::stable_sort(points.begin(), points.end(), [&](const TPoint& a, const TPoint& b) {
    return distance(a) < distance(b);
  });
  for (const TPoint& point : points) {
    if (takes(point)) return point;
  }
  return std::nullopt;
}

struct TPlayerOptions {
  // Press "skiptutorial" once, as soon as it shows, and play on.
  bool skipTutorial = false;
};

// What the player does next: a stroke of the pointer (a press at the first point, moves to the
// others, the release at the last; a single point held for the frames given) and what it counts
// as once made.
struct TGesture {
  std::vector<TPoint> path;
  int holdFrames = kGestureFrames;
  std::function<void()> made;
};

class TRoadPlayer {
 public:
  explicit TRoadPlayer(TPointer& pointer, TPlayerOptions options = {})
      : pointer(pointer), options(options) {}

  // The game window's level as it stands now. With the frame just drawn (seen), the gesture for
  // the next thing to do is queued; otherwise nothing is done, and the answer says whether the
  // player wants to see this frame to act on it.
  bool Look(TGame& game, int frame, bool seen) {
    if (pointer.IsBusy() || !game.GetFloor()) return false;
    lookFrame = frame;
    std::optional<TGesture> next = Decide(game, frame);
    if (!next) return false;
    if (!seen) return true;
    pointer.Stroke(frame, next->path, next->holdFrames);
    if (next->made) next->made();
    return false;
  }

  int GetSeatings() const { return seatings; }
  int GetStationTaps() const { return stationTaps; }
  int GetOkPresses() const { return okPresses; }
  int GetSkipPresses() const { return skipPresses; }
  int GetTicketsCombined() const { return ticketsCombined; }
  int GetCookingStrokes() const { return cookingStrokes; }
  // Helpers called on the phone, and of them the entertainer.
  int GetHelperCalls() const { return helperCalls; }
  int GetEntertainerCalls() const { return entertainerCalls; }
  // Endless mode: times the shop was opened, offers bought.
  int GetShopVisits() const { return shopVisits; }
  int GetPurchases() const { return purchases; }

  // Whether a party dropped at the point sits every member on a chair of its colour or a grey
  // one: the drop's nearest chair takes the member held (the last), the others sit before it in
  // order, round a table and within a bar's row.
  static bool ColoursFit(const TParty& party, const TEatingStation& table, const TPoint& drop) {
    return ColoursFitFrom(party, table, table.FindNearestSeat(drop));
  }
  // Whether some drop onto the table seats the party so.
  static bool ColoursFitSomewhere(const TParty& party, const TEatingStation& table) {
    for (int seat = table.GetFirstSeat(); seat < table.GetEndSeat(); ++seat) {
      if (ColoursFitFrom(party, table, seat)) return true;
    }
    return false;
  }

  // A point of the floor where the mouse, hovering, should show the cursor picture: the grab
  // hand over a party standing in line, the click pointer over a table, the arrow over none of
  // them (TMouseCursor's indexes); none when no such point lies free of the buttons now.
  static std::optional<TPoint> HoverPoint(TGameFloor& floor, int cursor) {
    const std::vector<TRect> blocked = Blockers(floor);
    const auto free = [&](const TPoint& p) { return OnScreen(p) && !Inside(blocked, p); };
    if (cursor == TMouseCursor::kGrab) {
      for (TParty* party : floor.GetWaitingLine()) {
        if (party->GetState() != eWaiting || party->IsOnBench()) continue;
        return FindPoint(party->GetBounds(), [&](const TPoint& p) {
          return free(p) && !OverStation(floor, p);
        });
      }
      return std::nullopt;
    }
    if (cursor == TMouseCursor::kClick) {
      for (TEatingStation* table : floor.GetEatingStations()) {
        if (auto point = FindPoint(table->GetBounds(), [&](const TPoint& p) {
              return free(p) && OverStation(floor, p) && !OverWaitingParty(floor, p);
            }))
          return point;
      }
      return std::nullopt;
    }
    return FindPoint(TRect(0, 0, kScreenWidth, kScreenHeight), [&](const TPoint& p) {
      return free(p) && !OverStation(floor, p) && !OverWaitingParty(floor, p);
    });
  }

  static constexpr const char* kOkButton = "okButton";
  static constexpr const char* kSkipButton = "skiptutorial";
  // The endless shop's picker.
  static constexpr const char* kShop = "upgradepicker";

 private:
  using TNext = std::optional<TGesture>;

  TNext Decide(TGame& game, int frame) {
    TGameFloor& floor = *game.GetFloor();
    FW51::TWindow* screen = game.GetParent();
    if (TNext shop = Shop(game)) return shop;
    if (InShop() || floor.GetLevelPhase() != ePhasePlaying) return std::nullopt;
    if (options.skipTutorial && skipPresses == 0) {
      if (TNext skip = Press(screen, kSkipButton, skipPresses)) return skip;
    }
    if (TNext ok = Press(screen, kOkButton, okPresses)) return ok;
    if (TNext call = CallHelper(floor)) return call;
    if (TNext tutorial = FollowTutorial(floor)) return tutorial;
    if (TNext seat = SeatNext(floor)) return seat;
    // Tickets of one dish cook together.
    if (!TutorialOn(floor)) {
      if (TNext combine = CombineTickets(floor.GetOven())) return combine;
    }
    return Serve(floor, frame);
  }

  // On the phone's open panel: the entertainer's button where it offers her, else the first
  // helper's.
  TNext CallHelper(TGameFloor& floor) {
    const auto& kinds = floor.GetPhoneStation().GetSlotKinds();
    FW51::TWindow* top = screen_run::Top();
    for (const char* name : TPhoneStation::kPanels) {
      FW51::TWindow* panel = top ? top->FindChild(name, -1) : nullptr;
      if (!panel || !panel->IsActive()) continue;
      for (size_t slot = 0; slot < kinds.size(); ++slot) {
        if (kinds[slot] != TPhoneStation::eCallEntertainer) continue;
        const std::string button = "phone" + std::to_string(slot + 1);
        if (TNext call = Press(panel, button.c_str(), entertainerCalls)) {
          call->made = [this] {
            ++helperCalls;
            ++entertainerCalls;
          };
          return call;
        }
      }
      for (const char* helper : {"phone1", "phone2", "phone3", "phone4"}) {
        if (TNext call = Press(panel, helper, helperCalls)) return call;
      }
    }
    return std::nullopt;
  }

  // A tap on the middle of the shown button, counted; none when it is not shown.
  static TNext Press(FW51::TWindow* window, const char* name, int& count) {
    FW51::TButton* button = ShownButton(window, name);
    if (!button) return std::nullopt;
    return TGesture{{screen_run::Centre(button->GetClippedRect())}, kGestureFrames,
                    [&count] { ++count; }};
  }

  // Endless mode: the shop's button when the game shows it; in the shop the first offer there
  // (an empty slot's button has no picture, so no size), pressed twice (the first press picks,
  // the second buys), then "continue".
  static FW51::TWindow* OpenShop() {
    FW51::TWindow* top = screen_run::Top();
    return top ? top->FindChild(kShop, -1) : nullptr;
  }
  bool InShop() const { return inShop; }
  TNext Shop(TGame& game) {
    inShop = false;
    if (game.GetFloor()->GetLevelManager()->GetMode() != TLevelManager::kEndlessMode)
      return std::nullopt;
    FW51::TWindow* picker = OpenShop();
    if (!picker) {
      boughtInShop = false;
      offerPresses = 0;
      return Press(game.GetParent(), "upgrade", shopVisits);
    }
    inShop = true;
    if (!boughtInShop) {
      for (const char* slot : {"upgrade0", "upgrade1", "upgrade2"}) {
        FW51::TButton* offer = ShownButton(picker, slot);
        if (!offer || offer->GetWidth() <= 0) continue;
        return TGesture{{screen_run::Centre(offer->GetClippedRect())}, kGestureFrames,
                        [this] {
                          if (++offerPresses < 2) return;
                          ++purchases;
                          boughtInShop = true;
                        }};
      }
    }
    return Press(picker, "continue", otherPresses);
  }

  static bool TutorialOn(TGameFloor& floor) {
    return floor.GetTutorial() && floor.GetTutorial()->IsEnabled();
  }

  TNext FollowTutorial(TGameFloor& floor) {
    const ITutorial* tutorial = floor.GetTutorial();
    if (!tutorial || !tutorial->IsEnabled()) return std::nullopt;
    if (tutorial->AllowsEvent(eTutorialTicketDragBegan, -1) ||
        tutorial->AllowsEvent(eTutorialTicketsCombined, -1))
      return CombineTickets(floor.GetOven());
    if (!tutorial->IsOutsideCookingSteps()) return CookByHand(floor.GetOven());
    return std::nullopt;
  }

  // The first waiting ticket that has a ticket of the same dish before it, dragged onto that
  // one: the cooking ticket stands first, the waiting ones after it in order.
  TNext CombineTickets(TOven& oven) {
    const auto& positions = oven.GetTicketPositions();
    std::vector<const TKitchenOrder*> chains{oven.GetCookingChain()};
    for (const auto& chain : oven.GetWaitingChains()) chains.push_back(chain.get());
    const auto point = [&positions](size_t index) {
      return TPoint(static_cast<int>(positions[index].x), static_cast<int>(positions[index].y));
    };
    for (size_t from = 1; from < chains.size() && from < positions.size(); ++from) {
      for (size_t onto = 0; onto < from; ++onto) {
        if (!chains[onto] || !chains[onto]->dish || !chains[from]->dish ||
            !chains[onto]->dish->IsSameDish(*chains[from]->dish))
          continue;
        return TGesture{DragPath(point(from), point(onto)), kGestureFrames,
                        [this] { ++ticketsCombined; }};
      }
    }
    return std::nullopt;
  }

  // While the kitchen waits for the player's hands: the cooking window opened by its toggle,
  // then strokes on the current step's first ingredient that its recogniser makes into the
  // gestures the ingredient wants.
  TNext CookByHand(TOven& oven) {
    TCookingGestureWindow* window = oven.GetWindow();
    TDish* dish = window ? window->GetDish() : nullptr;
    if (!dish) return std::nullopt;
    if (!window->IsOpen()) {
      return Press(screen_run::Top(), TOven::kToggleButton, otherPresses);
    }
    TCookingStep* step = dish->GetStep(dish->GetCurrentStepIndex());
    TCookingGestureIngredient* slot = step ? step->GetSlot(0) : nullptr;
    if (!slot || slot->GetGestureMask() == 0) return std::nullopt;
    const TRect dishRect = window->GetScreenDishRect();
    TRect bounds = slot->GetBounds();
    TPoint corner(bounds.left, bounds.top);
    TPoint far(bounds.right, bounds.bottom);
    window->LocalToGlobal(corner);
    window->LocalToGlobal(far);
    bounds = TRect::Intersection(TRect(corner.x, corner.y, far.x, far.y), dishRect);
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) bounds = dishRect;
    std::vector<TPoint> path = CookingStroke(*slot, window->GetDock(), bounds);
    return TGesture{std::move(path), kHoldFrames, [this] { ++cookingStrokes; }};
  }

  // The stroke for the ingredient's gestures, in screen points inside its rectangle: a stir
  // round its middle in its direction for a soup, a held press for a pan, a roll across the
  // window's edge, a flick along it, a pinch toward the middle; a tap otherwise.
  static std::vector<TPoint> CookingStroke(TCookingGestureIngredient& slot, EDock dock,
                                           const TRect& area) {
    const std::int32_t mask = slot.GetGestureMask();
    const TPoint middle = screen_run::Centre(area);
    const int rx = std::max(2, (area.right - area.left) / 4);
    const int ry = std::max(2, (area.bottom - area.top) / 4);
    if (auto* soup = dynamic_cast<TSoupIngredient*>(&slot); soup && (mask & eDrag)) {
      // Two turns, clockwise on the screen for direction 1.
      std::vector<TPoint> path;
      const double turn = soup->GetDirection() < 0 ? -1.0 : 1.0;
      for (int k = 0; k <= 24; ++k) {
        const double a = turn * k * 3.14159265358979 / 6.0;
        path.emplace_back(middle.x + static_cast<int>(std::lround(rx * std::cos(a))),
                          middle.y + static_cast<int>(std::lround(ry * std::sin(a))));
      }
      return path;
    }
    const bool across = dock == eDockLeft || dock == eDockRight;
    if (mask & eRoll) {
      // Back and forth across the edge.
      std::vector<TPoint> path{middle};
      for (int k = 0; k < 6; ++k) {
        const int sign = k % 2 == 0 ? 1 : -1;
        path.emplace_back(across ? middle.x + sign * rx : middle.x,
                          across ? middle.y : middle.y + sign * ry);
      }
      return path;
    }
    if (mask & (eFlickLeftUp | eFlickRightDown)) {
      const int sign = (mask & eFlickLeftUp) ? -1 : 1;
      return {middle, TPoint(across ? middle.x : middle.x + sign * rx,
                             across ? middle.y + sign * ry : middle.y)};
    }
    if (mask & ePinch) return {TPoint(middle.x + rx, middle.y + ry), middle};
    if (mask & eDrag) return {middle, TPoint(middle.x + rx, middle.y)};
    return {middle};
  }

  // A press, moves toward the target in four legs, and the release over it.
  static std::vector<TPoint> DragPath(const TPoint& from, const TPoint& to) {
    constexpr int kLegs = 4;
    std::vector<TPoint> path{from};
    for (int leg = 1; leg <= kLegs; ++leg)
      path.emplace_back(from.x + (to.x - from.x) * leg / kLegs,
                        from.y + (to.y - from.y) * leg / kLegs);
    return path;
  }

  // The first party of the line that stands there to be picked up and that a free table takes,
  // dragged onto the drop area of the smallest such table (a later party may go first when the
  // first one fits no free table), at a point that seats every member on a chair of its colour
  // where it can, and must on a level that wants colours matched.
  TNext SeatNext(TGameFloor& floor) {
    const ITutorial* tutorial = floor.GetTutorial();
    if ((tutorial && !tutorial->AllowsSeating()) || floor.GetDragState() != 0)
      return std::nullopt;
    const bool mustMatch = floor.GetLevelManager()->MustMatchColours();
    const std::vector<TRect> blocked = Blockers(floor);
    const auto dropAt = [&](const TParty& party, const TEatingStation& table, bool matching) {
      return FindPoint(table.GetDropBounds(), [&](const TPoint& p) {
        return OnScreen(p) && !Inside(blocked, p) && (!matching || ColoursFit(party, table, p));
      });
    };
    std::vector<TRect> before;
    int walked = 0;
    for (TParty* party : floor.GetWaitingLine()) {
      if (walked++ >= TGame::kActiveLineParties) break;
      const TRect bounds = party->GetBounds();
      const bool standing =
          party->GetState() == eWaiting && bounds.right > bounds.left && OnScreen(bounds);
      std::optional<TPoint> drop;
      for (const bool matching : {true, false}) {
        if (!standing || drop || (mustMatch && !matching)) continue;
        for (TEatingStation* table : TablesFor(floor, *party)) {
          drop = dropAt(*party, *table, matching);
          if (drop) break;
        }
      }
      if (drop) {
        const std::optional<TPoint> grab = FindPoint(bounds, [&](const TPoint& p) {
          return OnScreen(p) && !Inside(blocked, p) && !Inside(before, p) &&
                 !OverStation(floor, p);
        });
        if (grab) return TGesture{DragPath(*grab, *drop), kGestureFrames, [this] { ++seatings; }};
      }
      before.push_back(bounds);
    }
    return std::nullopt;
  }

  // Whether the party fits the chairs' colours when its held member sits at the seat, seated as
  // the game seats a dropped party.
  static bool ColoursFitFrom(const TParty& party, const TEatingStation& table, int heldSeat) {
    const int n = party.GetMemberCount();
    const int firstSeat = table.GetFirstSeat();
    const int endSeat = table.GetEndSeat();
    int first = heldSeat - (n - 1);
    if (first < firstSeat) first = table.IsTable() ? first + endSeat - firstSeat : firstSeat;
    first = std::max(first, 0);
    int start = first;
    int wrapBound = endSeat;
    int wrapTarget = firstSeat;
    if (!table.IsTable()) {
      start = std::max(first, firstSeat);
      if (endSeat - start < n) start = endSeat - n;
      wrapBound = std::min(endSeat, start + n);
      wrapTarget = start;
    }
    int seat = start;
    for (int k = 0; k < n; ++k) {
      if (k > 0) seat = seat + 1 < wrapBound ? seat + 1 : wrapTarget;
      const int chair = table.GetSeatColor(seat);
      if (chair <= eColorPurple &&
          chair != party.GetMembers()[static_cast<size_t>(k)]->GetColor())
        return false;
    }
    return true;
  }

  // The free tables that take the party, the best first: one with a seat to spare for a baby's
  // high chair, one with a rose waiting, the smallest. A baby waits for a seat to spare where
  // the floor has one: without its high chair it cries, and its neighbours lose heart.
  static std::vector<TEatingStation*> TablesFor(TGameFloor& floor, const TParty& party) {
    std::vector<TEatingStation*> tables;
    const bool babyWaits = party.CountBabies() > 0 &&
                           std::any_of(floor.GetEatingStations().begin(),
                                       floor.GetEatingStations().end(),
                                       [&party](const TEatingStation* table) {
                                         return table->IsTable() && table->GetSeatCount() >
                                                                        party.GetMemberCount();
                                       });
    for (TEatingStation* table : floor.GetEatingStations()) {
      if (babyWaits && (!table->IsTable() || table->GetSeatCount() <= party.GetMemberCount()))
        continue;
      if (floor.CanSeatParty(&party, table, true)) tables.push_back(table);
    }
    const auto rank = [&party](const TEatingStation* table) {
      const int spare = table->GetSeatCount() - party.GetMemberCount();
      const bool babyRoom = party.CountBabies() == 0 || spare > 0;
      return std::make_tuple(babyRoom ? 0 : 1, table->IsRoseWaiting() ? 0 : 1, spare);
    };
    std::stable_sort(tables.begin(), tables.end(),
                     [&rank](const TEatingStation* a, const TEatingStation* b) {
                       return rank(a) < rank(b);
                     });
    return tables;
  }



  // While the heroine has no visit queued and the last tap has had the time to reach her: the
  // first station she is wanted at that takes a tap now.
  TNext Serve(TGameFloor& floor, int frame) {
    TNelo& nelo = *floor.GetHeroine(0);
    if (!nelo.GetVisits().empty() || frame - lastTapFrame < kTapTakesFrames) return std::nullopt;
    for (const TWanted& wanted : Wanted(floor, nelo)) {
      TNext tap = TapStation(floor, wanted);
      if (tap) return tap;
    }
    return std::nullopt;
  }

  // A station the heroine is wanted at, and the part of it to tap (a table's spill is its part
  // 1).
  struct TWanted {
    IStation* station = nullptr;
    int part = 0;
    bool operator==(const TWanted& other) const {
      return station == other.station && part == other.part;
    }
  };

  // The stations the heroine is wanted at, most urgent first: what she carries to where it is
  // wanted (another like pick-up first while a hand is free, so that like actions chain), the
  // tables that want her (a check, an order, a photo), what a table asks for picked up, then the
  // tables to clear, a rose for a free table, drinks for the least happy party, and the phone.
  static std::vector<TWanted> Wanted(TGameFloor& floor, TNelo& nelo) {
    std::vector<TWanted> wanted;
    const auto want = [&wanted](IStation* station, int part = 0) {
      const TWanted one{station, part};
      if (station && std::find(wanted.begin(), wanted.end(), one) == wanted.end())
        wanted.push_back(one);
    };
    const std::vector<TEatingStation*>& tables = floor.GetEatingStations();
    const bool handFree = nelo.CountHeldItems() < nelo.GetHandsInUse();
    // The tables whose party asks, the one with the fewest hearts first.
    const auto asking = [&tables](const std::function<bool(const TParty&)>& asks) {
      std::vector<TEatingStation*> found;
      for (TEatingStation* table : tables) {
        const TParty* party = table->GetSeatedParty();
        if (party && !party->IsFinished() && asks(*party)) found.push_back(table);
      }
      std::stable_sort(found.begin(), found.end(),
                       [](const TEatingStation* a, const TEatingStation* b) {
                         return a->GetSeatedParty()->GetHearts() <
                                b->GetSeatedParty()->GetHearts();
                       });
      return found;
    };
    const std::vector<TEatingStation*> ready =
        asking([](const TParty& party) { return party.GetState() == eReady; });
    std::vector<TEatingStation*> dirty;
    for (TEatingStation* table : tables) {
      if (table->IsDirty() && (!table->GetSeatedParty() || table->GetSeatedParty()->IsFinished()))
        dirty.push_back(table);
    }

    // Like pick-ups first while a hand is free, then what she carries.
    if (nelo.HasItem(eOrderTicket, -1)) {
      if (handFree)
        for (TEatingStation* table : ready) want(table);
      want(floor.GetTicketStation());
    }
    if (nelo.HasItem(eDirtyDishes, -1)) {
      if (handFree)
        for (TEatingStation* table : dirty) want(table);
      want(floor.GetDishCart());
    }
    if (nelo.HasItem(eFlyingObject, -1)) want(floor.GetDishCart());
    // With the robot's hands too, she fills them at the counters before she serves.
    if (nelo.GetHelper() && handFree) {
      for (TFoodStation* counter : FoodFor(floor, nelo)) want(counter);
    }
    for (int hand = 0; hand < nelo.GetHandsInUse(); ++hand) {
      const TCarriedItem& item = nelo.GetHand(hand);
      switch (item.kind) {
        case eFood:
          if (Waits(TableOf(floor, item.id), eOrdered)) want(TableOf(floor, item.id));
          break;
        case eDessert:
          for (TEatingStation* table : asking([](const TParty& party) {
                 return party.GetState() == eOrderDessert;
               }))
            want(table);
          break;
        case eSnack:
        case eSnack2:
          for (TEatingStation* table : asking([&item](const TParty& party) {
                 return party.GetSnackRequest() == item.kind - eSnack;
               }))
            want(table);
          break;
        case eHighChair:
          for (TEatingStation* table : tables)
            if (table->BabiesWantingHighChairs() > 0) want(table);
          break;
        case eDrinks:
          want(LeastHappy(tables));
          break;
        case eRose:
          want(FreeTableForRose(tables));
          break;
        case eMop:
          for (TEatingStation* table : tables) {
            if (!table->IsSpilled()) continue;
            want(table, kSpillPart);
            want(table);
          }
          break;
        default:
          break;
      }
    }
    // What is wanted nowhere goes to the cart, which takes all but food and chairs.
    const bool strays = std::any_of(std::begin(kStrayKinds), std::end(kStrayKinds),
                                    [&nelo](int kind) { return nelo.HasItem(kind, -1); });
    if (!handFree) {
      if (wanted.empty()) want(floor.GetDishCart());
      return wanted;
    }

    // Food for a waiting table, the tables that want her, the mop for a spill, the phone once
    // per level (for the entertainer once two parties sit, so that her notes reach somebody).
    for (TFoodStation* counter : FoodFor(floor, nelo)) want(counter);
    for (TEatingStation* table : asking([](const TParty& party) {
           return party.GetState() == eCheck || party.WantsPhoto();
         }))
      want(table);
    for (TEatingStation* table : ready) want(table);
    TMopStation& mop = floor.GetMopStation();
    if (mop.IsEnabled() && mop.IsSpillPresent() && !nelo.HasItem(eMop, -1)) want(&mop);
    TPhoneStation& phone = floor.GetPhoneStation();
    if (phone.IsEnabled() && !nelo.IsOnPhone() &&
        (!OffersEntertainer(floor) || SeatedParties(tables) >= kPartiesForEntertainer))
      want(&phone);
    // What a table asks for.
    for (int variant = 0; variant < 2; ++variant) {
      TSnackStation* snacks = floor.GetSnackStation(variant);
      if (snacks && snacks->IsEnabled() && snacks->IsWanted() &&
          !nelo.HasItem(eSnack + variant, -1))
        want(snacks);
    }
    THighChairStation& chairs = floor.GetHighChairStation();
    if (chairs.IsEnabled() && chairs.IsWanted() && !nelo.HasItem(eHighChair, -1)) want(&chairs);
    if (floor.GetDessertStation()->IsEnabled() && !nelo.HasItem(eDessert, -1) &&
        !asking([](const TParty& party) { return party.GetState() == eOrderDessert; }).empty())
      want(floor.GetDessertStation());
    for (TEatingStation* table : dirty) want(table);
    for (const auto& prop : floor.GetFlyingObjects())
      if (!prop->IsInTheAir() && !prop->IsTaken()) want(prop.get());
    // Extras while nothing else waits.
    TRoseStation* roses = floor.GetRoseStation();
    if (roses && roses->IsEnabled() && roses->IsReady() && !nelo.HasItem(eRose, -1) &&
        FreeTableForRose(tables))
      want(roses);
    TDrinkStation* drinks = floor.GetDrinkStation();
    if (drinks && drinks->IsEnabled() && drinks->IsReady() && !nelo.HasItem(eDrinks, -1) &&
        LeastHappy(tables))
      want(drinks);
    if (strays) want(floor.GetDishCart());
    return wanted;
  }

  // The food counters with a cooked dish for a table that waits for it, which the heroine does
  // not carry yet.
  static std::vector<TFoodStation*> FoodFor(TGameFloor& floor, const TNelo& nelo) {
    std::vector<TFoodStation*> counters;
    for (TFoodStation* counter : floor.GetFoodCounters()) {
      if (counter->HasFood() && Waits(TableOf(floor, counter->GetTableId()), eOrdered) &&
          !nelo.HasItem(eFood, counter->GetTableId()))
        counters.push_back(counter);
    }
    return counters;
  }

  static int SeatedParties(const std::vector<TEatingStation*>& tables) {
    int seated = 0;
    for (const TEatingStation* table : tables) seated += table->GetSeatedParty() != nullptr;
    return seated;
  }

  // The phone's panel has the entertainer's button on this level.
  static bool OffersEntertainer(TGameFloor& floor) {
    return floor.GetPhoneStation().IsEnabled() && floor.GetEntertainer() &&
           floor.GetEntertainer()->HasArt();
  }

  // What the heroine may carry that the dish cart takes.
  static constexpr int kStrayKinds[] = {eDrinks, eRose, eSnack, eSnack2, eDessert};
  // The part of a table its hit test reports for a tap on its spill.
  static constexpr int kSpillPart = 1;
  // Parties seated before the entertainer is called.
  static constexpr int kPartiesForEntertainer = 2;

  // The seated party that has lost the most hearts, not yet done; null for none.
  static TEatingStation* LeastHappy(const std::vector<TEatingStation*>& tables) {
    TEatingStation* least = nullptr;
    int fewest = 0;
    for (TEatingStation* table : tables) {
      const TParty* party = table->GetSeatedParty();
      if (!party || party->IsFinished() || party->GetState() >= eCheck) continue;
      const int hearts = party->GetHearts();
      if (!least || hearts < fewest) {
        least = table;
        fewest = hearts;
      }
    }
    return least;
  }

  // A clean free table without a rose; null for none.
  static TEatingStation* FreeTableForRose(const std::vector<TEatingStation*>& tables) {
    for (TEatingStation* table : tables) {
      if (table->IsTable() && !table->GetSeatedParty() && !table->IsDirty() &&
          !table->IsRoseWaiting())
        return table;
    }
    return nullptr;
  }

  // A tap on a point that the game's tap order gives to the station (and its part): the food
  // counters first, then the floor's stations; none over a shown button or a waiting party.
  // None when the station takes no point now (the tutorial may refuse it).
  TNext TapStation(TGameFloor& floor, const TWanted& wanted) {
    if (!wanted.station) return std::nullopt;
    const std::vector<TRect> blocked = Blockers(floor);
    const TRect bounds = wanted.station->GetBounds();
    const TRect area(bounds.left - kTapMargin, bounds.top - kTapMargin, bounds.right + kTapMargin,
                     bounds.bottom + kTapMargin);
    const std::optional<TPoint> point = FindPoint(area, [&](const TPoint& p) {
      int part = 0;
      return OnScreen(p) && !Inside(blocked, p) && !OverWaitingParty(floor, p) &&
             FirstStationAt(floor, p, &part) == wanted.station && part == wanted.part;
    });
    if (!point) return std::nullopt;
    return TGesture{{*point}, kGestureFrames, [this] {
                      lastTapFrame = lookFrame;
                      ++stationTaps;
                    }};
  }

  // The station the game's tap at the point goes to, and the part tapped; null for none.
  static IStation* FirstStationAt(TGameFloor& floor, const TPoint& point, int* part = nullptr) {
    const int player = floor.GetCurrentPlayer();
    ITutorial* tutorial = floor.GetTutorial();
    for (TFoodStation* slot : floor.GetFoodCounters()) {
      if (slot->HitTest(player, point, tutorial, part)) return slot;
    }
    for (IStation* station : floor.GetStationList()) {
      if (station->HitTest(player, point, tutorial, part)) return station;
    }
    return nullptr;
  }
  static bool OverStation(TGameFloor& floor, const TPoint& point) {
    return FirstStationAt(floor, point) != nullptr;
  }
  static bool OverWaitingParty(TGameFloor& floor, const TPoint& point) {
    for (TParty* party : floor.GetWaitingLine()) {
      if (party->GetBounds().Contains(point)) return true;
    }
    return false;
  }

  // What takes a touch before the floor: the shown buttons of the screen and the open cooking
  // window's dish.
  static std::vector<TRect> Blockers(TGameFloor& floor) {
    std::vector<TRect> blocked;
    CollectShownButtons(screen_run::Top(), blocked);
    if (TCookingGestureWindow* window = floor.GetOven().GetWindow(); window && window->IsOpen())
      blocked.push_back(window->GetGlobalRect());
    return blocked;
  }
  static bool Inside(const std::vector<TRect>& rects, const TPoint& point) {
    for (const TRect& rect : rects) {
      if (rect.Contains(point)) return true;
    }
    return false;
  }
  static bool OnScreen(const TPoint& point) {
    return point.x >= 0 && point.y >= 0 && point.x < kScreenWidth && point.y < kScreenHeight;
  }
  // Wholly on the screen.
  static bool OnScreen(const TRect& rect) {
    return rect.left >= 0 && rect.top >= 0 && rect.right <= kScreenWidth &&
           rect.bottom <= kScreenHeight;
  }

  // The table with the table id, seated or not.
  static TEatingStation* TableOf(TGameFloor& floor, int tableId) {
    for (TEatingStation* table : floor.GetEatingStations()) {
      if (table->GetTableId() == tableId) return table;
    }
    return nullptr;
  }
  static bool Waits(const TEatingStation* table, int state) {
    return table && table->GetSeatedParty() && table->GetSeatedParty()->GetState() == state;
  }

  // Pixels round a station's bounds where a tap may still be its (a seated party, a spill).
  static constexpr int kTapMargin = 60;
  // Frames a tap takes to reach the heroine's visits.
  static constexpr int kTapTakesFrames = 6;
  // Frames a cooking press is held (a pan fries while it is held).
  static constexpr int kHoldFrames = 25;

  TPointer& pointer;
  TPlayerOptions options;
  int lookFrame = 0;
  int lastTapFrame = -1000;
  bool inShop = false;
  int seatings = 0;
  int stationTaps = 0;
  int okPresses = 0;
  int skipPresses = 0;
  int ticketsCombined = 0;
  int cookingStrokes = 0;
  int helperCalls = 0;
  int entertainerCalls = 0;
  int shopVisits = 0;
  int purchases = 0;
  int offerPresses = 0;
  // Presses counted nowhere else: the shop's "continue", the cooking window's toggle.
  int otherPresses = 0;
  // The open shop has sold its offer; it closes before the next one opens.
  bool boughtInShop = false;
};

}  // namespace road_test
