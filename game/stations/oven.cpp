/*
 * Runs the kitchen's orders from ticket to counter. An order enters as a chain of one in the
 * waiting queue; dragging a ticket onto another of the same dish links the chains, and a whole
 * chain cooks at once. Update moves orders along: the front waiting chain starts cooking, a
 * finished chain is split into single cooked orders, and those go to free counters. The gesture
 * window and the drag hold plain pointers into these chains, so both must be let go before an
 * order they point to is deleted.
 */
#include "game/stations/oven.h"

#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "core/system.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/sim/granny.h"
#include "game/stations/cooking_gesture_window.h"
#include "game/stations/cooking_support.h"
#include "game/stations/dish.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/food_station.h"
#include "game/stations/refusal_sign.h"
#include "game/stations/tutorial_interface.h"
#include "render/texture.h"
#include "script/lua_table.h"
#include "sound/sound.h"
#include "sprites/animated_sprite.h"
#include "windows/event.h"
#include "windows/modal_window.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::TPoint;
using FW51::TRect;
using FW51::TVec2;

namespace {

constexpr const char kNoTicketPositions[] =
    "TicketPositions: no table of ticket places; orders cook without tickets on the screen";
// Offsets of the ticket's parts from its place.
constexpr float kBigTicketLift = 10.0f;
// Shared by the timer and the dish icon drawn over it. Screen y grows downward and the lifts are
// added to it, so a larger lift puts a part lower.
constexpr float kTimerLift = 30.0f;
constexpr TVec2 kCookingBadge{24.0f, 60.0f};
constexpr float kSmallIconLift = 12.0f;
constexpr TVec2 kWaitingBadge{12.0f, 30.0f};
constexpr float kSparkleLift = 32.0f;

// The rectangle of a picture's size centred on the place: halves in whole pixels, the edges
// truncated toward zero.
TRect TicketRect(const std::shared_ptr<FW51::TTexture>& picture, const TVec2& at) {
  if (!picture) return TRect();
  // The half is rounded down before it is used on both sides, so an odd size loses a pixel: a
  // picture 33 wide at x = 100 gives 84 to 116, which is 32.
  const int halfWidth = static_cast<int>(picture->GetWidth()) / 2;
  const int halfHeight = static_cast<int>(picture->GetHeight()) / 2;
  return TRect(static_cast<int>(at.x - static_cast<float>(halfWidth)),
               static_cast<int>(at.y - static_cast<float>(halfHeight)),
               static_cast<int>(at.x + static_cast<float>(halfWidth)),
               static_cast<int>(at.y + static_cast<float>(halfHeight)));
}

// Walks the whole chain, since a marked head may by now stand in the middle of another one. A null
// chain is fine.
void ClearMarks(TKitchenOrder* chain) {
  for (TKitchenOrder* order = chain; order; order = order->next.get()) order->beingDragged = false;
}

bool ChainHasDish(const TKitchenOrder* chain, const TDish* dish) {
  for (const TKitchenOrder* order = chain; order; order = order->next.get()) {
    if (order->dish.get() == dish) return true;
  }
  return false;
}

bool ChainHasTable(const TKitchenOrder* chain, int tableId) {
  for (const TKitchenOrder* order = chain; order; order = order->next.get()) {
    if (order->tableId == tableId) return true;
  }
  return false;
}

}  // namespace

TKitchenOrder::TKitchenOrder() = default;

// The assignment takes the link out of the following order before deleting it, so that order's own
// destructor finds nothing left to walk.
TKitchenOrder::~TKitchenOrder() {
  // A long chain is unlinked one order at a time, not by recursion.
  while (next) next = std::move(next->next);
}

int TKitchenOrder::CountChain() const {
  int count = 0;
  for (const TKitchenOrder* order = this; order; order = order->next.get()) ++count;
  return count;
}

TOven::TOven() = default;

// Goes through Reset so that the gesture window, which may outlive the oven, does not keep a
// pointer to a deleted dish.
TOven::~TOven() { Reset(); }

// The window is not owned and may be destroyed first, so the stored pointer is checked against the
// live windows at each use. Callers go through here and handle null.
TCookingGestureWindow* TOven::GetWindow() const {
  return TCookingGestureWindow::IsLive(window) ? window : nullptr;
}

void TOven::Init(TCookingGestureWindow* gestureWindow, ITutorial* floorTutorial,
                 FW51::TWindow* gameWindow) {
  window = gestureWindow;
  tutorial = floorTutorial;
  smallTicket = FW51::TTexture::Get(kSmallTicketArt);
  bigTicket = FW51::TTexture::Get(kBigTicketArt);
  for (size_t i = 0; i < timers.size(); ++i)
    timers[i] = MakeAnimation(FW51::Format(kTimerArt, static_cast<int>(i)));
  multiplier = MakeAnimation(kMultiplierArt);
  refusalSign = FW51::TTexture::Get(kRefusalSignArt[eSignOtherDish]);
  const TGameSession* session = TGameSession::GetInstance();
  sparkles = MakeAnimation(kSparklesArt, session ? session->GetGameClock() : nullptr);
  ReadTicketPositions();
  acceptSound = FW51::TSound::Get(kAcceptSound, false);
  comboSound = FW51::TSound::Get(kComboSound, false);
  rejectSound = FW51::TSound::Get(kRejectSound, false);
  touchHandler =
      gameWindow ? std::make_shared<TCookingOrderTouchHandler>(this, gameWindow) : nullptr;
}

// Place 0 belongs to the cooking ticket and the later ones to the waiting queue in order. The old
// places are cleared first, so without a table there are none: no ticket is drawn and none can be
// hit or dragged.
void TOven::ReadTicketPositions() {
  ticketPositions.clear();
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  const TLuaTablePtr table(script ? script->GetGlobalTable(kTicketPositions) : nullptr);
  if (!table) {
    FW51::TSystem::DebugOut(kNoTicketPositions);
    return;
  }
  const int count = table->GetCount();
  // Lua counts from 1. A missing entry still adds a place, at (0, 0), so the entries after it keep
  // their numbers.
  for (int i = 1; i <= count; ++i) {
    const TLuaTablePtr entry(table->GetTableAt(i));
    const double x = entry ? entry->GetNumberAt(1, 0) : 0;
    const double y = entry ? entry->GetNumberAt(2, 0) : 0;
    ticketPositions.emplace_back(static_cast<float>(TruncateToInt(x)),
                                 static_cast<float>(TruncateToInt(y)));
  }
}

// Returns whether the window was open, which is lost once it is closed: Update uses it to start
// the closed-window guard, CancelTableOrders to open the window again on the next dish.
bool TOven::ReleaseWindowDish() {
  TCookingGestureWindow* shown = GetWindow();
  if (!shown) return false;
  const bool wasOpen = shown->IsOpen();
  // Closed while it still has the dish, so the dish's sound stops before the dish may go.
  shown->Close();
  shown->SetDish(nullptr);
  return wasOpen;
}

// True for a press that lands where the window stood when its dish finished, until the guard time
// set in Update runs out or the window opens again.
bool TOven::IsPressForClosedWindow(const FW51::TPoint& screenPoint) const {
  const TCookingGestureWindow* shown = GetWindow();
  return closedWindowGuard > 0.0f && shown && !shown->IsOpen() &&
         closedWindowRect.Contains(screenPoint);
}

void TOven::Reset() {
  closedWindowGuard = 0.0f;
  refusalTime = 0.0f;
  TCookingGestureWindow* shown = GetWindow();
  // The window is closed only if its dish is about to be deleted with the chains below. A dish
  // that belongs to none of them stays in the window.
  const TDish* dish = shown ? shown->GetDish() : nullptr;
  bool windowDishGoes = dish && ChainHasDish(cooking.get(), dish);
  for (const auto& chain : waiting)
    windowDishGoes = windowDishGoes || ChainHasDish(chain.get(), dish);
  if (windowDishGoes) ReleaseWindowDish();
  dragged = nullptr;
  waiting.clear();
  cooking.reset();
  cooked.clear();
  for (const auto& sound : {acceptSound, comboSound, rejectSound}) {
    if (sound) sound->Stop();
  }
}

// Refusing a null dish keeps the rule that waiting and cooking orders have one, which drawing and
// dropping rely on without a test. The plate shows tables from 1, so table id 0 becomes number 1.
// The order starts its own chain even if the same dish is already waiting.
void TOven::AddOrder(int tableId, std::unique_ptr<TDish> dish) {
  if (!dish) return;
  dish->GetPlate().SetTableNumber(tableId + 1);
  auto order = std::make_unique<TKitchenOrder>();
  order->dish = std::move(dish);
  order->tableId = tableId;
  waiting.push_back(std::move(order));
}

void TOven::Update(float dt, const std::vector<TFoodStation*>& foodCounters,
                   ITutorial* floorTutorial, TGranny* granny) {
  closedWindowGuard = std::max(0.0f, closedWindowGuard - dt);
  refusalTime = std::max(0.0f, refusalTime - dt);
  if (cooking) {
    // During the tutorial's cooking steps the dishes are still updated, but with no time passing,
    // so a step completed by a gesture is still reported here.
    const float step = !floorTutorial || floorTutorial->IsOutsideCookingSteps() ? dt : 0.0f;
    bool stepDone = false;
    for (TKitchenOrder* order = cooking.get(); order; order = order->next.get()) {
      if (order->dish && order->dish->Update(step)) stepDone = true;
    }
    // Only the player's gestures finish a step while the tutorial holds the cooking.
    if (stepDone && floorTutorial && floorTutorial->IsEnabled() &&
        floorTutorial->AllowsEvent(eTutorialCookingStepDone, -1)) {
      floorTutorial->OnEvent(eTutorialCookingStepDone, -1);
    }
    // The head's dish alone decides when the chain is done; orders joined later finish with it,
    // whatever their own cooked time.
    if (cooking->dish->IsFinished()) {
      // The window must drop its dish before the orders move on to the counters. Its rectangle is
      // kept only if it was open, for presses already aimed at it.
      if (ReleaseWindowDish()) {
        closedWindowRect = GetWindow()->GetGlobalRect();
        closedWindowGuard = kClosedWindowGuard;
      }
      while (cooking) {
        // The link is taken out before the order moves, so cooked holds single orders that can go
        // to separate counters. The loop leaves cooking null, which lets the next chain start in
        // this same Update.
        std::unique_ptr<TKitchenOrder> rest = std::move(cooking->next);
        cooked.push_back(std::move(cooking));
        cooking = std::move(rest);
      }
    } else if (stepDone && granny) {
      granny->PlayGesture(cooking->dish->GetGrannyAnim());
    }
  }

  if (!cooking && !waiting.empty()) {
    cooking = std::move(waiting.front());
    waiting.pop_front();
    // A chain that starts cooking while the player drags it leaves the drag: its ticket now
    // belongs at place 0, and a later drop finds nothing dragged.
    if (cooking.get() == dragged) dragged = nullptr;
    ClearMarks(cooking.get());
    if (TCookingGestureWindow* shown = GetWindow()) shown->SetDish(cooking->dish.get());
    if (granny) granny->PlayGesture(cooking->dish->GetGrannyAnim());
  }

  while (!cooked.empty()) {
    // The first free counter in the given order takes the oldest cooked order. With none free the
    // rest stay queued for a later Update.
    const auto slot = std::find_if(foodCounters.begin(), foodCounters.end(),
                                   [](const TFoodStation* counter) { return !counter->HasFood(); });
    if (slot == foodCounters.end()) break;
    const int tableId = cooked.front()->tableId;
    (*slot)->PutFood(tableId, std::move(cooked.front()->dish));
    if (floorTutorial) {
      floorTutorial->OnEvent(eTutorialFoodOnCounter, tableId);
      floorTutorial->OnEvent(eTutorialFoodOnCounterAgain, tableId);
    }
    cooked.pop_front();
  }

  if (!cooking && granny) granny->ReturnToIdle();
  UpdateToggleButton();
  FollowWindowForTutorial(floorTutorial);
}

// Reports the window's opening once the tutorial accepts it, and steps the tutorial back if the
// window is closed while a cooking step is awaited. It runs after UpdateToggleButton, so a window
// opened there counts at once.
void TOven::FollowWindowForTutorial(ITutorial* floorTutorial) {
  TCookingGestureWindow* shown = GetWindow();
  if (!floorTutorial || !floorTutorial->IsEnabled() || !shown) return;
  if (shown->IsOpen() && floorTutorial->AllowsEvent(eTutorialCookingOpened, -1)) {
    floorTutorial->OnEvent(eTutorialCookingOpened, -1);
  } else if (!shown->IsOpen() && floorTutorial->AllowsEvent(eTutorialCookingStepDone, -1)) {
    floorTutorial->StepBack(eTutorialCookingStepDone);
  }
}

// Writes the rectangle only when it returns true; a missing or inactive button leaves it as it
// was.
bool TOven::FindToggleButton(FW51::TRect& out) const {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindow* root = manager ? manager->GetRootWindow() : nullptr;
  FW51::TWindow* button = root ? root->FindChild(kToggleButton, -1) : nullptr;
  if (!button || !button->IsActive()) return false;
  out = button->GetGlobalRect();
  return true;
}

void TOven::UpdateToggleButton() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindow* top = manager ? manager->GetTopModal() : nullptr;
  if (!top) return;
  TCookingGestureWindow* shown = GetWindow();
  const bool twoPlayer = shown && shown->IsTwoPlayerLayout();
  // The button shows only when there is a closed window to open for a cooking dish, outside the
  // two-player layout and the first level.
  EnableChildWindow(
      top, kToggleButton,
      cooking && shown && !shown->IsOpen() && !twoPlayer && ITutorial::IsOutsideFirstLevel());
  // In the two-player layout the window opens by itself.
  if (cooking && twoPlayer && !shown->IsOpen()) shown->Open();
}

void TOven::Tick() {
  if (sparkles) sparkles->Advance();
}

void TOven::Draw() {
  TFloorPass pass;
  const int places = static_cast<int>(ticketPositions.size());
  int index = 0;
  // Chains beyond the last place are not drawn, though they stay queued and cook in their turn.
  if (cooking && index < places) DrawTicket(*cooking, index, true);
  if (cooking) ++index;
  for (const auto& chain : waiting) {
    if (index >= places) break;
    DrawTicket(*chain, index++, false);
  }
  if (sparkles && sparkles->IsAnimating(-1))
    DrawSpriteAt(sparkles, sparklePosition.x, sparklePosition.y + kSparkleLift, 1.0f, 0.0f);
  if (refusalTime > 0 && refusalSign)
    refusalSign->DrawAt(refusalPoint.x, refusalPoint.y, 1.0f, 1.0f, 0.0f, 0);
}

void TOven::DrawTicket(const TKitchenOrder& head, int index, bool isCooking) {
  const TVec2 place = ticketPositions[static_cast<size_t>(index)];
  TVec2 badge;
  if (isCooking) {
    if (bigTicket) bigTicket->DrawAt(place.x, place.y + kBigTicketLift, 1.0f, 1.0f, 0.0f, 0);
    // Only two timers exist: dishes of two steps or more share the second.
    const auto& timer = timers[head.dish->GetStepCount() > 1 ? 1 : 0];
    if (timer) {
      // A dish with no time at all gives 0 / 0, which is NaN and has no int value, so it shows
      // frame 0. Otherwise the fraction picks the frame: with 12 frames, half done is 11 * 0.5 =
      // 5.5, so frame 5.
      const float done = head.dish->GetCookedTime() / head.dish->GetTotalTime();
      const int last = std::max(timer->GetFrameCount() - 1, 0);
      const int frame =
          std::isnan(done) ? 0
                           : std::clamp(static_cast<int>(static_cast<float>(last) * done), 0, last);
      timer->SetFrame(frame);
      DrawSpriteAt(timer, place.x, place.y + kTimerLift, 1.0f, 0.0f);
    }
    head.dish->DrawIcon(place.x, place.y + kTimerLift, kIconScale);
    badge = TVec2(place.x + kCookingBadge.x, place.y + kCookingBadge.y);
  } else {
    const TVec2 at = head.beingDragged ? FloatPoint(dragPoint) : place;
    if (smallTicket) smallTicket->DrawAt(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
    head.dish->DrawIcon(at.x, at.y + kSmallIconLift, kIconScale);
    badge = TVec2(at.x + kWaitingBadge.x, at.y + kWaitingBadge.y);
  }
  const int orders = head.CountChain();
  if (orders < 2 || !multiplier) return;
  // The badge art starts at two orders: a chain of 2 shows frame 0, a chain of 3 frame 1, and a
  // single order has no badge.
  multiplier->SetFrame(orders - 2);
  DrawSpriteAt(multiplier, badge.x, badge.y, 1.0f, 0.0f);
}

// Tests the fixed places, not where a dragged ticket is drawn, so a drag held over its own place
// finds itself. The cooking ticket is tested first, and the result is null if nothing cooks there.
TKitchenOrder* TOven::ChainAtPoint(const TPoint& point) const {
  if (ticketPositions.empty()) return nullptr;
  if (bigTicket && TicketRect(bigTicket, ticketPositions[0]).Contains(point)) return cooking.get();
  size_t place = 1;
  for (const auto& chain : waiting) {
    if (place >= ticketPositions.size()) break;
    if (TicketRect(smallTicket, ticketPositions[place++]).Contains(point)) return chain.get();
  }
  return nullptr;
}

// The cooking ticket can receive a drop but cannot be picked up. The dragged chain stays in the
// waiting queue, keeping its turn, and only its head is marked for Draw.
bool TOven::BeginTicketDrag(const TPoint& point) {
  if (dragged || (levelPhase && *levelPhase != 0)) return false;
  TKitchenOrder* chain = ChainAtPoint(point);
  if (!chain || chain == cooking.get()) return false;
  chain->beingDragged = true;
  dragged = chain;
  if (tutorial) tutorial->OnEvent(eTutorialTicketDragBegan, -1);
  dragPoint = point;
  return true;
}

void TOven::SetDragPoint(const TPoint& point) { dragPoint = point; }

// The chain never left the queue, so clearing the mark is enough to put its ticket back. Does
// nothing harmful when no drag is on.
void TOven::EndDrag() {
  ClearMarks(dragged);
  dragged = nullptr;
}

void TOven::DropTicket(const TPoint& point) {
  if (!dragged) return;
  TKitchenOrder* target = ChainAtPoint(point);
  const auto entry = std::find_if(waiting.begin(), waiting.end(),
                                  [this](const auto& chain) { return chain.get() == dragged; });
  if (!target || target == dragged || entry == waiting.end() ||
      !target->dish->IsSameDish(*dragged->dish)) {
    // The sign appears only over a ticket of another dish; a drop on empty floor or on the
    // ticket's own place just plays the reject sound. It comes before EndDrag, which forgets the
    // dragged chain.
    if (target && target != dragged && !target->dish->IsSameDish(*dragged->dish))
      ShowOtherDish(*target);
    EndDrag();
    PlayOnce(rejectSound);
    return;
  }
  TKitchenOrder* last = target;
  while (last->next) last = last->next.get();
  // The whole dragged chain joins at the tail, so the target's head still sets the cooking time.
  // This leaves an empty entry in the queue, which must be erased before anything walks it.
  last->next = std::move(*entry);
  if (tutorial) tutorial->OnEvent(eTutorialTicketsCombined, -1);
  waiting.erase(entry);
  ClearMarks(last->next.get());
  dragged = nullptr;

  size_t place = 0;
  if (target != cooking.get()) {
    // Looked up after the erase because the queue has shifted. With A, B and C waiting, dropping A
    // on C leaves C at index 1, so the sparkles go to place 2, not 3.
    const auto found = std::find_if(waiting.begin(), waiting.end(),
                                    [target](const auto& chain) { return chain.get() == target; });
    place = 1 + static_cast<size_t>(std::distance(waiting.begin(), found));
  }
  if (place < ticketPositions.size()) sparklePosition = ticketPositions[place];
  if (sparkles) {
    sparkles->SetFrame(0);
    sparkles->PlayAnimation(kSparklesSequence);
  }
  PlayOnce(target->CountChain() < kComboOrders ? acceptSound : comboSound);
}

void TOven::ShowOtherDish(const TKitchenOrder& target) {
  const bool isCooking = &target == cooking.get();
  size_t place = 0;
  if (!isCooking) {
    const auto found = std::find_if(waiting.begin(), waiting.end(),
                                    [&target](const auto& chain) { return chain.get() == &target; });
    place = 1 + static_cast<size_t>(std::distance(waiting.begin(), found));
  }
  if (place >= ticketPositions.size()) return;
  const TRect ticket = TicketRect(isCooking ? bigTicket : smallTicket, ticketPositions[place]);
  // The sign is centred half its height above the ticket's top edge, but no higher than fits: a
  // sign 40 tall over a ticket whose top is at 30 would be centred at 10, and is moved to 20.
  const float half = refusalSign ? static_cast<float>(refusalSign->GetHeight()) / 2.0f : 0.0f;
  // Over the ticket, on the screen: the tickets stand near its top.
  refusalPoint = TVec2(ticketPositions[place].x,
                       std::max(half, static_cast<float>(ticket.top) - half));
  refusalTime = kRefusalSignSeconds;
}

// Takes out the table's first order in the chain and deletes it on return; the chain pointer
// becomes null if it was the sole order.
bool TOven::RemoveTableOrder(int tableId, std::unique_ptr<TKitchenOrder>& chain) {
  if (!chain) return false;
  if (chain->tableId == tableId) {
    const std::unique_ptr<TKitchenOrder> removed = std::move(chain);
    chain = std::move(removed->next);
    // The head's time drives the timer and the finish, so the new head is given the old one's: if
    // the removed dish had cooked for 12 and the next for 3, 12 is passed on.
    if (chain && chain->dish && removed->dish)
      chain->dish->FastForward(removed->dish->GetCookedTime());
    return true;
  }
  for (TKitchenOrder* order = chain.get(); order->next; order = order->next.get()) {
    if (order->next->tableId != tableId) continue;
    const std::unique_ptr<TKitchenOrder> removed = std::move(order->next);
    order->next = std::move(removed->next);
    return true;
  }
  return false;
}

// Searches the cooking chain, then the waiting ones, then the cooked orders, and removes one order
// from the first that has the table. False means none of them had it.
bool TOven::CancelTableOrders(int tableId) {
  if (ChainHasTable(cooking.get(), tableId)) {
    // Released before the removal, as the order deleted may be the head whose dish the window
    // shows. If a chain remains, its head's dish goes to the window, which opens again if it was
    // open.
    const bool wasOpen = ReleaseWindowDish();
    RemoveTableOrder(tableId, cooking);
    TCookingGestureWindow* shown = GetWindow();
    if (cooking && shown) {
      shown->SetDish(cooking->dish.get());
      if (wasOpen) shown->Open();
    }
  } else {
    bool found = false;
    for (auto entry = waiting.begin(); entry != waiting.end(); ++entry) {
      const TKitchenOrder* head = entry->get();
      if (!RemoveTableOrder(tableId, *entry)) continue;
      found = true;
      // A dragged chain that lost its head ends its drag: the pointer would be a deleted order.
      if (head == dragged && entry->get() != head) {
        ClearMarks(entry->get());
        dragged = nullptr;
      }
      // An emptied chain must leave the queue, whose entries are used elsewhere without a null
      // test. The erase invalidates the iterator, so the loop ends right after.
      if (!*entry) waiting.erase(entry);
      break;
    }
    if (!found) {
      const auto order = std::find_if(cooked.begin(), cooked.end(), [tableId](const auto& entry) {
        return entry->tableId == tableId;
      });
      if (order == cooked.end()) return false;
      cooked.erase(order);
    }
  }
  if (TCookingGestureWindow* shown = GetWindow()) shown->ClampToDock();
  return true;
}

// The touch handler

TPoint TOven::TCookingOrderTouchHandler::ToGameWindow(const FW51::TTrackedTouch& touch) const {
  TPoint point(touch.x, touch.y);
  gameWindow->GlobalToLocal(point);
  return point;
}

bool TOven::TCookingOrderTouchHandler::OnTouchBegan(FW51::TTrackedTouch* touch) {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  // Drags start only while the game window's own modal window is on top, so a dialog over the
  // floor keeps tickets from being picked up beneath it.
  if (!touch || touch->phase != FW51::TEvent::TTouchInfo::kBegan || !manager ||
      gameWindow->GetModalParent() != manager->GetTopModal())
    return false;
  return oven->BeginTicketDrag(ToGameWindow(*touch));
}

bool TOven::TCookingOrderTouchHandler::OnTouchChanged(FW51::TTrackedTouch* touch) {
  if (!touch) return true;
  switch (touch->phase) {
    case FW51::TEvent::TTouchInfo::kEnded:
      oven->DropTicket(ToGameWindow(*touch));
      break;
    case FW51::TEvent::TTouchInfo::kCancelled:
      // A cancelled touch puts the ticket back without a drop, so no sound or sign follows.
      oven->EndDrag();
      break;
    case FW51::TEvent::TTouchInfo::kMoved:
      oven->SetDragPoint(ToGameWindow(*touch));
      break;
    default:
      break;
  }
  return true;
}
