#pragma once
// The kitchen between the ticket station and the food counter: every order ticket dropped at the
// ticket station becomes a kitchen order; orders of one dish are cooked in chains, and a cooked
// chain's dishes go to free food-counter slots. The player cooks a chain's first dish in the
// cooking gesture window and may drag a waiting ticket onto another of the same dish, so that
// one cooking serves both tables. The tickets are drawn at the places of the Lua table
// "TicketPositions": the chain being cooked on a big ticket with its timer, the waiting chains
// on small ones, each with a badge when it holds two or more orders. The floor embeds it and
// resets it at every level start. Main thread only.
#include <array>
#include <list>
#include <memory>
#include <vector>

#include "core/rect.h"
#include "core/vec.h"
#include "windows/touch_dispatcher.h"

namespace FW51 {
class TAnimatedSprite;
class TSound;
class TTexture;
class TWindow;
}  // namespace FW51

class ITutorial;
class TCookingGestureWindow;
class TDish;
class TFoodStation;
class TGranny;

// One order of a chain: the next order, the ordered dish and the table.
struct TKitchenOrder {
  TKitchenOrder();
  ~TKitchenOrder();
  TKitchenOrder(const TKitchenOrder&) = delete;
  TKitchenOrder& operator=(const TKitchenOrder&) = delete;

  // The orders from this one to the end of its chain.
  int CountChain() const;

  std::unique_ptr<TKitchenOrder> next;
  std::unique_ptr<TDish> dish;
  int tableId = 0;
  bool beingDragged = false;
};

class TOven {
 public:
  static constexpr const char* kSmallTicketArt = "assets/gestures/ui/ticket_sm";
  static constexpr const char* kBigTicketArt = "assets/gestures/ui/ticket_big";
  // %d: 0 for dishes of one step, 1 for longer ones.
  static constexpr const char* kTimerArt = "assets/gestures/ui/cookingtimer_anim/cookingtimer_%d";
  // Frame k shows a chain of k + 2 orders.
  static constexpr const char* kMultiplierArt =
      "assets/gestures/ui/multiplier_anim/multiplier_anim";
  static constexpr const char* kSparklesArt = "assets/fx/sparkles_anim";
  static constexpr const char* kSparklesSequence = "main";
  static constexpr const char* kAcceptSound = "assets/audio/sfx/order_combine_accept?group=0";
  static constexpr const char* kComboSound = "assets/audio/sfx/order_combine_combo?group=0";
  static constexpr const char* kRejectSound = "assets/audio/sfx/order_combine_reject?group=0";
  static constexpr const char* kTicketPositions = "TicketPositions";
  // The toggle of the cooking window in the game window's layout.
  static constexpr const char* kToggleButton = "CookingGestureToggleButton";
  static constexpr float kIconScale = 0.666f;
  // A chain of this many orders or more gets the combo sound when it grows.
  static constexpr int kComboOrders = 3;

  // Turns touches on waiting tickets into ticket drags, points in the game window's
  // coordinates.
  class TCookingOrderTouchHandler : public FW51::TTouchHandler {
   public:
    TCookingOrderTouchHandler(TOven* oven, FW51::TWindow* gameWindow)
        : oven(oven), gameWindow(gameWindow) {}

    // A touch that begins on a waiting ticket while the game's screen is on top.
    bool OnTouchBegan(FW51::TTrackedTouch* touch) override;
    // Moves the dragged ticket; drops it when the touch ends, puts it back when it is cancelled.
    bool OnTouchChanged(FW51::TTrackedTouch* touch) override;

   private:
    FW51::TPoint ToGameWindow(const FW51::TTrackedTouch& touch) const;

    TOven* oven;
    FW51::TWindow* gameWindow;
  };

  TOven();
  // Reset, so that no window keeps a dish of a deleted order.
  ~TOven();
  TOven(const TOven&) = delete;
  TOven& operator=(const TOven&) = delete;

  // Once per game window, with its children built: the cooking window (may be null), the
  // tutorial (may be null), the art, sounds and "TicketPositions", and the touch handler over
  // the game window.
  void Init(TCookingGestureWindow* window, ITutorial* tutorial, FW51::TWindow* gameWindow);
  // Ticket drags begin only while the phase (the floor's level phase) is 0, play. Without one
  // they always may.
  void SetLevelPhase(const int* phase) { levelPhase = phase; }

  // Every level start: the waiting chains, the chain being cooked and the cooked orders waiting
  // for a free slot are deleted with their dishes (their table ids are the last level's); a drag
  // ends; the window closes when it showed one of them.
  void Reset();
  // A new one-order chain at the back of the waiting chains; the oven owns the dish from now on,
  // and its tray shows the table's number (tableId + 1).
  void AddOrder(int tableId, std::unique_ptr<TDish> dish);
  // One simulation step: the cooking chain cooks (standing still while the tutorial waits for a
  // cooking event); a finished chain's orders become cooked orders and the next waiting chain
  // starts; cooked orders go to free food-counter slots; the scenery animator follows; the
  // window's toggle is shown or hidden.
  void Update(float dt, const std::vector<TFoodStation*>& foodCounters, ITutorial* tutorial,
              TGranny* granny);
  // Once per step: the sparkles move on to the game clock.
  void Tick();
  // The tickets, in one 2D pass.
  void Draw();
  // Removes the table's first order (the cooking chain first, then the waiting chains, then the
  // cooked orders); false when it had none. A removed head passes its cooking progress to the
  // next order of its chain.
  bool CancelTableOrders(int tableId);

  // Points in the game window's coordinates. A drag starts only on a waiting ticket, while
  // playing and while no other drag goes on.
  bool BeginTicketDrag(const FW51::TPoint& point);
  void SetDragPoint(const FW51::TPoint& point);
  // Onto a ticket of the same dish (the cooking one too) the dragged chain joins it; anywhere
  // else it goes back with the reject sound, and a ticket of another dish under the point shows
  // why over itself for a moment.
  void DropTicket(const FW51::TPoint& point);
  // Seconds the sign over a ticket of another dish still shows; 0 when none does.
  float GetRefusalTime() const { return refusalTime; }
  // Where that sign's middle is: over the ticket, on the screen.
  const FW51::TVec2& GetRefusalPoint() const { return refusalPoint; }
  // Ends a drag cut short (a cancelled touch, the pointer gone): the chain stays in its place,
  // without a sound.
  void EndDrag();
  // Whether a press at the screen point was meant for the cooking window that closed by itself
  // a moment ago, its dish done: such a press reaches nothing on the floor beneath.
  bool IsPressForClosedWindow(const FW51::TPoint& screenPoint) const;

  // How long after the window closes by itself a press on its place still counts as its own.
  static constexpr float kClosedWindowGuard = 0.5f;

  bool IsCooking() const { return cooking != nullptr; }
  const TKitchenOrder* GetCookingChain() const { return cooking.get(); }
  const std::list<std::unique_ptr<TKitchenOrder>>& GetWaitingChains() const { return waiting; }
  const std::list<std::unique_ptr<TKitchenOrder>>& GetCookedOrders() const { return cooked; }
  size_t GetWaitingChainCount() const { return waiting.size(); }
  size_t GetCookedOrderCount() const { return cooked.size(); }
  const TKitchenOrder* GetDraggedChain() const { return dragged; }
  const FW51::TPoint& GetDragPoint() const { return dragPoint; }
  const std::vector<FW51::TVec2>& GetTicketPositions() const { return ticketPositions; }
  const FW51::TVec2& GetSparklePosition() const { return sparklePosition; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetSparkles() const { return sparkles; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetMultiplier() const { return multiplier; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetTimer(int index) const {
    return timers[static_cast<size_t>(index)];
  }
  const std::shared_ptr<TCookingOrderTouchHandler>& GetTouchHandler() const { return touchHandler; }
  // The cooking window while it lives; null otherwise.
  TCookingGestureWindow* GetWindow() const;
  // The toggle button on the screen while it shows (wherever the game screen lies in the window
  // tree); false otherwise.
  bool FindToggleButton(FW51::TRect& out) const;

 private:
  using TChainList = std::list<std::unique_ptr<TKitchenOrder>>;

  void ReadTicketPositions();
  void UpdateToggleButton();
  // The tutorial's hands-on cooking follows the window: opened, its step moves on; closed
  // again before a step is cooked, it goes back to asking for the window.
  void FollowWindowForTutorial(ITutorial* floorTutorial);
  // The chain whose ticket is under the point: the big ticket at position 0 for the cooking
  // chain, small tickets at positions 1, 2, ... for the waiting chains; null for none.
  TKitchenOrder* ChainAtPoint(const FW51::TPoint& point) const;
  void DrawTicket(const TKitchenOrder& head, int index, bool isCooking);
  // The sign over the ticket of the chain, which another dish was dropped on.
  void ShowOtherDish(const TKitchenOrder& target);
  // Removes the table's first order from the chain; a removed head hands on its cooking
  // progress. False when the chain has no order of the table.
  static bool RemoveTableOrder(int tableId, std::unique_ptr<TKitchenOrder>& chain);
  // Closes the window and takes its dish away; true when it was open.
  bool ReleaseWindowDish();

  TCookingGestureWindow* window = nullptr;
  // Where the window was when its dish closed it, and for how much longer presses there are its.
  FW51::TRect closedWindowRect;
  float closedWindowGuard = 0.0f;
  std::unique_ptr<TKitchenOrder> cooking;
  TChainList waiting;
  TChainList cooked;
  std::vector<FW51::TVec2> ticketPositions;
  std::shared_ptr<FW51::TTexture> smallTicket;
  std::shared_ptr<FW51::TTexture> bigTicket;
  std::array<std::shared_ptr<FW51::TAnimatedSprite>, 2> timers;
  std::shared_ptr<FW51::TAnimatedSprite> multiplier;
  FW51::TVec2 sparklePosition;
  std::shared_ptr<FW51::TTexture> refusalSign;
  FW51::TVec2 refusalPoint;
  float refusalTime = 0.0f;
  std::shared_ptr<FW51::TAnimatedSprite> sparkles;
  std::shared_ptr<FW51::TSound> acceptSound;
  std::shared_ptr<FW51::TSound> comboSound;
  std::shared_ptr<FW51::TSound> rejectSound;
  TKitchenOrder* dragged = nullptr;
  FW51::TPoint dragPoint;
  ITutorial* tutorial = nullptr;
  std::shared_ptr<TCookingOrderTouchHandler> touchHandler;
  const int* levelPhase = nullptr;
};
