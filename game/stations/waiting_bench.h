#pragma once
// The bench beside the waiting line where one waiting party can sit down to wait more patiently.
// Embedded in the floor; it exists on a level when the layout or the bench upgrade asks for it.
// Main thread only.
#include <memory>

#include "core/rect.h"

namespace FW51 {
class TAnimatedSprite;
}  // namespace FW51

class TWaitingBench {
 public:
  static constexpr const char* kBenchArt = "furniture/bench";
  static constexpr const char* kLuxuryArt = "furniture/luxury_bench";

  TWaitingBench();
  ~TWaitingBench();
  TWaitingBench(const TWaitingBench&) = delete;
  TWaitingBench& operator=(const TWaitingBench&) = delete;

  // Free and plain, at every level reset.
  void Reset();
  void SetEnabled(bool enabled, bool luxury);
  // Once per simulation step: the art's animation moves on.
  void Tick();
  void Draw();
  // The union of the current art's frames around the position; empty there without art.
  FW51::TRect GetBounds() const;
  // The point "seat<index + 1>" of the current art plus the position; the position without it.
  FW51::TPoint GetSeatPoint(int index) const;

  bool IsEnabled() const { return enabled; }
  bool IsLuxury() const { return luxury; }
  bool IsOccupied() const { return occupied; }
  void SetOccupied(bool on) { occupied = on; }
  FW51::TPoint GetPosition() const { return position; }
  void SetPosition(const FW51::TPoint& point) { position = point; }

 private:
  const std::shared_ptr<FW51::TAnimatedSprite>& CurrentArt() const;

  FW51::TPoint position{20, 400};
  bool enabled = false;
  bool occupied = false;
  bool luxury = false;
  std::shared_ptr<FW51::TAnimatedSprite> bench;
  std::shared_ptr<FW51::TAnimatedSprite> luxuryBench;
};
