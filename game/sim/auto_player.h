#pragma once
// Test support: a player that plays a level of the game window by itself. Before each step it
// looks at the floor and queues, through the window's command queue as the player's input does,
// at most one seating (the first waiting party to the smallest free table that takes it, on a
// level that wants colours matched one whose chairs match the party's) and, while the heroine
// has nothing to do, one go-to (dishes and a caught flying prop to the cart, tickets to the
// ticket station, with the robot's hands free food from the counter, food to its table, the mop
// to a spill, food from the counter, the tables that want her, desserts, dirty tables, the mop
// while a table is spilled, where the phone offers the entertainer the phone once two parties
// sit (and her button on its panel), then a flying prop resting on the floor).
// It follows the tutorial overlay: it presses OK through the Lua global "TutorialOkPress", puts a
// waiting ticket into the oven onto one of the same dish when the overlay asks for that, and
// while the kitchen waits for the player's hands it taps and rolls the cooking dish. It does
// not drag parties. In endless mode it shops: when the game shows its "upgrade" button it
// presses it, buys the shop's first offer, passing over empty slots (pressed twice: the first
// press picks, the second buys) and leaves by "continue"; the shop's presses are messages and
// its end a timed task, so the caller runs the window manager's Update every frame.
#include <cstdint>
#include <functional>
#include <string>

#include "game/sim/command_queue.h"
#include "game/sim/customer.h"
#include "game/sim/game.h"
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
#include "game/stations/eating_station.h"
#include "game/stations/entertainer.h"
#include "game/stations/flying_object.h"
#include "game/stations/food_station.h"
#include "game/stations/mop_station.h"
#include "game/stations/nelo.h"
#include "game/stations/oven.h"
#include "game/stations/phone_station.h"
#include "game/stations/ticket_station.h"
#include "game/stations/tutorial_interface.h"
#include "windows/button.h"
#include "windows/window.h"
#include "windows/window_manager.h"

namespace sim_test {

class TAutoPlayer {
 public:
  // runLua runs a line of Lua in the game's script state (the tutorial's globals live there).
  TAutoPlayer(TGame& game, std::function<void(const char*)> runLua)
      : game(game), runLua(std::move(runLua)) {}

  // Looks at the floor and queues what the player would do now; call it before each step.
  void Step() {
    TGameFloor& floor = *game.GetFloor();
    if (Shop(floor)) return;
    if (AnswerPhone(floor)) return;
    FollowTutorial(floor);
    SeatNext(floor);
    Serve(floor);
  }

  int GetSeatings() const { return seatings; }
  int GetGoTos() const { return goTos; }
  int GetOkPresses() const { return okPresses; }
  int GetTicketsCombined() const { return ticketsCombined; }
  // Endless mode: times the shop was opened, offers bought.
  int GetShopVisits() const { return shopVisits; }
  int GetPurchases() const { return purchases; }
  // Times the entertainer was called by the phone.
  int GetEntertainerCalls() const { return entertainerCalls; }

  // Whether every member would sit on a chair of its colour or on a grey one, seated from the
  // table's first seat on as a seating command seats them.
  static bool ColoursFit(const TParty& party, const TEatingStation& table) {
    int seat = table.GetFirstSeat();
    for (const auto& member : party.GetMembers()) {
      const int chair = table.GetSeatColor(seat++);
      if (chair <= eColorPurple && chair != member->GetColor()) return false;
    }
    return true;
  }

 private:
  // The named button below the window while it is shown and enabled.
  static FW51::TButton* ShownButton(FW51::TWindow* window, const char* name) {
    auto* button = FW51::window_cast<FW51::TButton>(window ? window->FindChild(name, -1) : nullptr);
    const bool shown =
        button && button->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
    return shown ? button : nullptr;
  }

  // True while the shop is open (the game is paused behind it, so nothing else is to be done).
  bool Shop(TGameFloor& floor) {
    if (floor.GetLevelManager()->GetMode() != TLevelManager::kEndlessMode) return false;
    FW51::TWindowManager* windows = FW51::TWindowManager::GetInstance();
    FW51::TWindow* top = windows ? windows->GetTopModal() : nullptr;
    FW51::TWindow* picker = top ? top->FindChild("upgradepicker", -1) : nullptr;
    if (!picker) {
      shopBoughtIn = nullptr;
      FW51::TButton* shop = ShownButton(&game, "upgrade");
      if (!shop) return false;
      ++shopVisits;
      shop->Press();
      return true;
    }
    if (FW51::TButton* leave = ShownButton(picker, "continue")) {
      leave->Press();
    } else if (shopBoughtIn != picker) {
      for (const char* slot : {"upgrade0", "upgrade1", "upgrade2"}) {
        // An empty slot's button has no picture, so no size.
        FW51::TButton* offer = ShownButton(picker, slot);
        if (!offer || offer->GetWidth() <= 0) continue;
        offer->Press();
        offer->Press();
        ++purchases;
        shopBoughtIn = picker;
        break;
      }
    }
    return true;
  }

  // While the phone's call panel is open: presses the entertainer's button. True when it did.
  bool AnswerPhone(TGameFloor& floor) {
    FW51::TWindowManager* windows = FW51::TWindowManager::GetInstance();
    FW51::TWindow* top = windows ? windows->GetTopModal() : nullptr;
    const auto& kinds = floor.GetPhoneStation().GetSlotKinds();
    for (const char* name : TPhoneStation::kPanels) {
      FW51::TWindow* panel = top ? top->FindChild(name, -1) : nullptr;
      if (!panel || !panel->HasFlags(FW51::TWindow::kFlagVisible)) continue;
      for (size_t slot = 0; slot < kinds.size(); ++slot) {
        if (kinds[slot] != TPhoneStation::eCallEntertainer) continue;
        const std::string button = "phone" + std::to_string(slot + 1);
        if (FW51::TButton* call = ShownButton(panel, button.c_str())) {
          call->Press();
          ++entertainerCalls;
          return true;
        }
      }
    }
    return false;
  }

  void FollowTutorial(TGameFloor& floor) {
    const ITutorial* tutorial = floor.GetTutorial();
    if (!tutorial || !tutorial->IsEnabled()) return;
    if (tutorial->AllowsEvent(eTutorialOkPressed, -1)) {
      ++okPresses;
      runLua("TutorialOkPress()");
    } else if (tutorial->AllowsEvent(eTutorialTicketDragBegan, -1) ||
               tutorial->AllowsEvent(eTutorialTicketsCombined, -1)) {
      CombineTickets(floor.GetOven());
    } else if (!tutorial->IsOutsideCookingSteps()) {
      CookByHand(floor.GetOven());
    }
  }

  // While the kitchen waits for the player's hands: a tap and a roll on the cooking dish's
  // ingredient five times a second.
  void CookByHand(TOven& oven) {
    if (++cookingTicks % kStepsPerGesture != 0) return;
    TCookingGestureWindow* window = oven.GetWindow();
    TDish* dish = window ? window->GetDish() : nullptr;
    TCookingStep* step = dish ? dish->GetStep(dish->GetCurrentStepIndex()) : nullptr;
    TCookingGestureIngredient* slot = step ? step->GetSlot(0) : nullptr;
    if (!slot) return;
    const FW51::TRect bounds = slot->GetBounds();
    const int x = bounds.left + (bounds.right - bounds.left) / 2;
    const int y = bounds.top + (bounds.bottom - bounds.top) / 2;
    for (const std::int32_t kind : {eTap, eRoll}) dish->DispatchGesture(TGestureEvent{kind, x, y});
  }

  // Drags the first waiting ticket that has a ticket of the same dish before it onto that one:
  // the cooking ticket stands first, the waiting ones after it in order.
  void CombineTickets(TOven& oven) {
    const auto& positions = oven.GetTicketPositions();
    std::vector<const TKitchenOrder*> chains;
    if (const TKitchenOrder* cooking = oven.GetCookingChain()) chains.push_back(cooking);
    else chains.push_back(nullptr);
    for (const auto& chain : oven.GetWaitingChains()) chains.push_back(chain.get());
    for (size_t from = 1; from < chains.size() && from < positions.size(); ++from) {
      for (size_t onto = 0; onto < from; ++onto) {
        if (!chains[onto] || !chains[onto]->dish || !chains[from]->dish ||
            !chains[onto]->dish->IsSameDish(*chains[from]->dish))
          continue;
        const auto point = [&positions](size_t index) {
          return FW51::TPoint(static_cast<int>(positions[index].x),
                              static_cast<int>(positions[index].y));
        };
        if (!oven.BeginTicketDrag(point(from))) return;
        oven.DropTicket(point(onto));
        ++ticketsCombined;
        return;
      }
    }
  }

  void Push(std::int32_t kind, IStation::TStationId target, std::int32_t partyId = 0,
            std::int32_t part = 0) {
    TCommand command;
    command.kind = kind;
    command.dueTime = TCommandQueue::CommandDueTime();
    command.target = static_cast<std::int32_t>(target);
    command.partyId = partyId;
    command.useArgument = part;
    game.GetCommandQueue().Push(command);
  }

  // Seats the first waiting party without a seating on its way, never at a table a seating is
  // already on its way to.
  void SeatNext(TGameFloor& floor) {
    const ITutorial* tutorial = floor.GetTutorial();
    if (tutorial && !tutorial->AllowsSeating()) return;
    const bool matchColours = floor.GetLevelManager()->MustMatchColours();
    for (TParty* party : floor.GetWaitingLine()) {
      if (game.GetCommandQueue().HasPendingSeat(party->GetPartyId())) continue;
      TEatingStation* best = nullptr;
      for (TEatingStation* table : floor.GetEatingStations()) {
        if (!floor.CanSeatParty(party, table, true) || IsSeatingTarget(*table)) continue;
        if (matchColours && !ColoursFit(*party, *table)) continue;
        if (!best || table->GetSeatCount() < best->GetSeatCount()) best = table;
      }
      if (best) {
        Push(eSeatParty, best->GetStationId(), party->GetPartyId());
        ++seatings;
      }
      return;
    }
  }

  bool IsSeatingTarget(const TEatingStation& table) const {
    for (const TCommand& command : game.GetCommandQueue().GetPending()) {
      if (command.kind == eSeatParty &&
          command.target == static_cast<std::int32_t>(table.GetStationId()))
        return true;
    }
    return false;
  }

  // The table with the table id, seated or not.
  static TEatingStation* TableOf(TGameFloor& floor, int tableId) {
    for (TEatingStation* table : floor.GetEatingStations()) {
      if (table->GetTableId() == tableId) return table;
    }
    return nullptr;
  }
  // The first food counter with a cooked dish for a table that waits for it, which the heroine
  // does not carry yet.
  static TFoodStation* ReadyCounter(TGameFloor& floor, const TNelo& nelo) {
    for (TFoodStation* counter : floor.GetFoodCounters()) {
      if (counter->HasFood() && Waits(TableOf(floor, counter->GetTableId()), eOrdered) &&
          !nelo.HasItem(eFood, counter->GetTableId()))
        return counter;
    }
    return nullptr;
  }
  static int SeatedParties(TGameFloor& floor) {
    int seated = 0;
    for (const TEatingStation* table : floor.GetEatingStations())
      seated += table->GetSeatedParty() != nullptr;
    return seated;
  }
  static bool Waits(const TEatingStation* table, int state) {
    return table && table->GetSeatedParty() && table->GetSeatedParty()->GetState() == state;
  }

  void GoTo(IStation* station, std::int32_t part = 0) {
    Push(eGoToStation, station->GetStationId(), 0, part);
    ++goTos;
  }

  void Serve(TGameFloor& floor) {
    TNelo& nelo = *floor.GetHeroine(0);
    if (!nelo.GetVisits().empty() || !game.GetCommandQueue().GetPending().empty()) return;
    const bool handFree = nelo.CountHeldItems() < nelo.GetHandsInUse();
    if (nelo.HasItem(eDirtyDishes, -1) || nelo.HasItem(eFlyingObject, -1))
      return GoTo(floor.GetDishCart());
    if (nelo.HasItem(eOrderTicket, -1)) return GoTo(floor.GetTicketStation());
    // With the robot's hands too, she fills them at the counters before she serves.
    if (nelo.GetHelper() && handFree) {
      if (TFoodStation* counter = ReadyCounter(floor, nelo)) return GoTo(counter);
    }
    for (int hand = 0; hand < nelo.GetHandsInUse(); ++hand) {
      const TCarriedItem& item = nelo.GetHand(hand);
      if (item.kind == eFood) {
        TEatingStation* table = TableOf(floor, item.id);
        if (Waits(table, eOrdered)) return GoTo(table);
      }
      if (item.kind == eDessert) {
        for (TEatingStation* table : floor.GetEatingStations())
          if (Waits(table, eOrderDessert)) return GoTo(table);
      }
    }
    if (nelo.HasItem(eMop, -1)) {
      for (TEatingStation* table : floor.GetEatingStations())
        if (table->IsSpilled()) return GoTo(table, kSpillPart);
    }
    if (handFree) {
      if (TFoodStation* counter = ReadyCounter(floor, nelo)) return GoTo(counter);
    }
    for (TEatingStation* table : floor.GetEatingStations()) {
      if (Waits(table, eReady) || Waits(table, eCheck)) return GoTo(table);
    }
    if (handFree && !nelo.HasItem(eDessert, -1) && floor.GetDessertStation()->IsEnabled()) {
      for (TEatingStation* table : floor.GetEatingStations())
        if (Waits(table, eOrderDessert)) return GoTo(floor.GetDessertStation());
    }
    if (handFree) {
      for (TEatingStation* table : floor.GetEatingStations()) {
        if (table->IsDirty() && !table->GetSeatedParty()) return GoTo(table);
      }
    }
    TMopStation& mop = floor.GetMopStation();
    if (handFree && mop.IsEnabled() && mop.IsSpillPresent() && !nelo.HasItem(eMop, -1))
      return GoTo(&mop);
    TPhoneStation& phone = floor.GetPhoneStation();
    if (!phoneTried && phone.IsEnabled() && floor.GetEntertainer()->HasArt() &&
        SeatedParties(floor) >= kPartiesForEntertainer) {
      phoneTried = true;
      return GoTo(&phone);
    }
    if (handFree) {
      for (const auto& prop : floor.GetFlyingObjects())
        if (!prop->IsInTheAir() && !prop->IsTaken()) return GoTo(prop.get());
    }
  }

  static constexpr int kStepsPerGesture = 10;
  // The part of a table its hit test reports for a tap on its spill.
  static constexpr std::int32_t kSpillPart = 1;
  // The entertainer is called once so many parties sit, so that her notes reach somebody.
  static constexpr int kPartiesForEntertainer = 2;

  TGame& game;
  int cookingTicks = 0;
  std::function<void(const char*)> runLua;
  int seatings = 0;
  int goTos = 0;
  int okPresses = 0;
  int ticketsCombined = 0;
  int shopVisits = 0;
  int purchases = 0;
  int entertainerCalls = 0;
  bool phoneTried = false;
  const FW51::TWindow* shopBoughtIn = nullptr;
};

}  // namespace sim_test
