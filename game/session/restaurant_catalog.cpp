/*
 * Keeps the current catalogue pointer: construction takes it over, and destruction clears it only
 * if still held.
 */
#include "game/session/restaurant_catalog.h"

namespace {

IRestaurantCatalog* gCurrent = nullptr;

}  // namespace

IRestaurantCatalog* IRestaurantCatalog::GetCurrent() { return gCurrent; }

IRestaurantCatalog::IRestaurantCatalog() { gCurrent = this; }

IRestaurantCatalog::~IRestaurantCatalog() {
  if (gCurrent == this) gCurrent = nullptr;
}
