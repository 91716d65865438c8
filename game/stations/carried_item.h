#pragma once
// What the heroine holds in one hand: an item of a kind, and for order tickets, food and dirty
// dishes the dish itself, which the hand owns while it holds it.
#include <cstdint>
#include <memory>

namespace FW51 {
class TAnimatedSprite;
class TTexture;
}  // namespace FW51

class TDish;

enum EItemKind : std::int32_t {
  eNoItem = 0,
  eOrderTicket = 1,  // id: the table; extra: the table's order mark; owns the ordered dish
  eFood = 2,         // id: the table; owns the cooked dish
  eDirtyDishes = 3,  // id: the table; owns the table's dish when it had one
  eDrinks = 4,       // id: the drink mood
  eRose = 5,         // id: the rose mood
  eDessert = 6,
  eHighChair = 7,  // extra: the patience factor times 1000
  eMop = 8,
  eSnack = 9,
  eSnack2 = 10,
  eCamera = 11,  // id -1
  eFlyingObject = 12,
};

struct TCarriedItem {
  TCarriedItem() = default;
  // Deletes a dish still held.
  ~TCarriedItem();
  TCarriedItem(const TCarriedItem&) = delete;
  TCarriedItem& operator=(const TCarriedItem&) = delete;

  // Deletes the dish; kind 0, id -1, extra 0. The prop and flash stay (unread while empty).
  void Clear();
  // Takes over the other hand's item, dish included, and empties the other hand. Nothing when
  // other is this hand.
  void MoveFrom(TCarriedItem& other);
  bool IsEmpty() const { return kind == eNoItem; }

  std::int32_t kind = eNoItem;
  std::int32_t id = -1;
  std::int32_t extra = 0;
  // The heroine's prop art of the kind.
  std::shared_ptr<FW51::TTexture> prop;
  // The camera flash while the kind is eCamera.
  std::shared_ptr<FW51::TAnimatedSprite> flash;
  std::unique_ptr<TDish> dish;
};
