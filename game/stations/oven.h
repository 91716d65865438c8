#pragma once
// The kitchen between the ticket station and the food counter: every order ticket dropped at the
// ticket station becomes a kitchen order; orders of one dish are cooked in chains, and a cooked
// chain's dishes go to free food-counter slots. The floor embeds it and resets it at every level
// start. Main thread only.
#include <list>
#include <memory>

class TDish;

// One order of a chain: the next order, the ordered dish and the table.
struct TKitchenOrder {
  TKitchenOrder();
  ~TKitchenOrder();
  TKitchenOrder(const TKitchenOrder&) = delete;
  TKitchenOrder& operator=(const TKitchenOrder&) = delete;

  std::unique_ptr<TKitchenOrder> next;
  std::unique_ptr<TDish> dish;
  int tableId = 0;
  bool beingDragged = false;
};

class TOven {
 public:
  TOven();
  ~TOven();
  TOven(const TOven&) = delete;
  TOven& operator=(const TOven&) = delete;

  // Every level start: every chain and every cooked order waiting for a free slot is deleted
  // with its dishes (their tables are the last level's).
  void Reset();
  // A new one-order chain at the back of the waiting chains; the oven owns the dish, whose
  // plate shows the table's number (table id + 1).
  void AddOrder(int tableId, std::unique_ptr<TDish> dish);
  // here once: the cooking window, cooking, serving, tickets and their drag.

  bool IsCooking() const { return cooking != nullptr; }
  size_t GetWaitingChainCount() const { return waiting.size(); }
  size_t GetCookedOrderCount() const { return cooked.size(); }
  const std::list<std::unique_ptr<TKitchenOrder>>& GetWaitingChains() const { return waiting; }

 private:
  std::unique_ptr<TKitchenOrder> cooking;
  std::list<std::unique_ptr<TKitchenOrder>> waiting;
  std::list<std::unique_ptr<TKitchenOrder>> cooked;
};
