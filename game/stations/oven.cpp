#include "game/stations/oven.h"

#include "game/stations/dish.h"

TKitchenOrder::TKitchenOrder() = default;

TKitchenOrder::~TKitchenOrder() {
  // A long chain is unlinked one order at a time, not by recursion.
  while (next) next = std::move(next->next);
}

TOven::TOven() = default;

TOven::~TOven() { Reset(); }

void TOven::Reset() {
  // here once: the combine sounds stop; a cooking window showing a deleted dish is cleared and
  // closed.
  waiting.clear();
  cooking.reset();
  cooked.clear();
}

void TOven::AddOrder(int tableId, std::unique_ptr<TDish> dish) {
  auto order = std::make_unique<TKitchenOrder>();
  order->tableId = tableId;
  order->dish = std::move(dish);
  if (order->dish) order->dish->GetPlate().SetTableNumber(tableId + 1);
  waiting.push_back(std::move(order));
}
