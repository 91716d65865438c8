#pragma once
// An expanding ring around a party that makes noise (or kisses: the smooch ring); on its
// second expansion it upsets the parties at the tables it reaches. The floor owns the rings in
// one list. Main thread only.
#include <memory>
#include <vector>

#include "core/vec.h"

namespace FW51 {
class TAnimatedSprite;
class TTexture;
}  // namespace FW51

class TNoiseRing {
 public:
  static constexpr const char* kRingArt = "ui/noisering";
  static constexpr const char* kSmoochArt = "ui/smooch";

  // At the centre, growing to the radii (horizontal, vertical), the vertical one scaled by the
  // factor; a smooch ring shows the kiss.
  TNoiseRing(const FW51::TVec2& centre, float maxRadius, float maxVerticalRadius,
             float verticalFactor, bool smooch);
  ~TNoiseRing();
  TNoiseRing(const TNoiseRing&) = delete;
  TNoiseRing& operator=(const TNoiseRing&) = delete;

  const FW51::TVec2& GetPosition() const { return centre; }
  float GetMaxRadius() const { return maxRadius; }
  float GetMaxVerticalRadius() const { return maxVerticalRadius; }
  float GetVerticalFactor() const { return verticalFactor; }
  bool IsSmooch() const { return smooch; }

  // here once: Update (the expansion that disturbs parties) and Draw.

 private:
  FW51::TVec2 centre;
  float verticalFactor = 1;
  float maxRadius = 0;
  float maxVerticalRadius = 0;
  bool smooch = false;
  std::shared_ptr<FW51::TTexture> ring;
  std::shared_ptr<FW51::TAnimatedSprite> kiss;
};

using TNoiseRingList = std::vector<std::unique_ptr<TNoiseRing>>;
