/*
 * Adding writes over entries left from an earlier frame before the array grows, so a sprite is
 * released when its slot is reused or the list is destroyed.
 */
#include "game/screens/floor_draw_list.h"

#include "sprites/sprite.h"

TFloorDrawList::TFloorDrawList() = default;

TFloorDrawList::~TFloorDrawList() = default;

void TFloorDrawList::Add(const std::shared_ptr<FW51::TSprite>& sprite) {
  if (static_cast<size_t>(count) < entries.size()) {
    entries[static_cast<size_t>(count)] = sprite;
  } else {
    entries.push_back(sprite);
  }
  ++count;
}

const std::shared_ptr<FW51::TSprite>* TFloorDrawList::Get(int index) const {
  return index >= 0 && index < count ? &entries[static_cast<size_t>(index)] : nullptr;
}
