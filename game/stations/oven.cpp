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
  waiting.clear();
  cooking.reset();
}
