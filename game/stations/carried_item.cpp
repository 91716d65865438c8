/*
 * Empties a hand, or passes its item and the ownership of its dish to another.
 */
#include "game/stations/carried_item.h"

#include "game/stations/dish.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"

TCarriedItem::~TCarriedItem() { Clear(); }

void TCarriedItem::Clear() {
  dish.reset();
  kind = eNoItem;
  id = -1;
  extra = 0;
}

void TCarriedItem::MoveFrom(TCarriedItem& other) {
  // Otherwise the closing Clear would delete the hand's own dish.
  if (&other == this) return;
  kind = other.kind;
  id = other.id;
  extra = other.extra;
  prop = other.prop;
  flash = other.flash;
  dish = std::move(other.dish);
  other.Clear();
}
