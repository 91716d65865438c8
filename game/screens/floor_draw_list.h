#pragma once
// The floor's per-frame draw list: the game window empties it at the start of every frame and
// the tables hand it on to their parties' draw. The floor owns it when it has one.
#include <memory>
#include <vector>

namespace FW51 {
class TSprite;
}  // namespace FW51

class TFloorDrawList {
 public:
  TFloorDrawList();
  // Releases every entry.
  ~TFloorDrawList();
  TFloorDrawList(const TFloorDrawList&) = delete;
  TFloorDrawList& operator=(const TFloorDrawList&) = delete;

  // Entries of this frame; the array keeps its entries for reuse.
  void Add(const std::shared_ptr<FW51::TSprite>& sprite);
  // The count back to 0, at the start of a frame.
  void Clear() { count = 0; }
  int GetCount() const { return count; }
  // The entry of this frame at the index; null outside the count.
  const std::shared_ptr<FW51::TSprite>* Get(int index) const;

 private:
  int count = 0;
  std::vector<std::shared_ptr<FW51::TSprite>> entries;
};
