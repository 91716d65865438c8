#pragma once
// An expanding ring around a party that makes noise (or kisses: the smooch ring); on its
// second expansion it upsets the parties at the tables it reaches. It grows at 200 px a second,
// every second step halfway between the two before so that it trembles. The floor owns the
// rings in one list; the game window steps each and deletes one whose step answers false.
// Main thread only.
#include <memory>
#include <vector>

#include "core/vec.h"

namespace FW51 {
class TAnimatedSprite;
class TTexture;
}  // namespace FW51

class TEatingStation;

class TNoiseRing {
 public:
  static constexpr const char* kRingArt = "ui/noisering";
  static constexpr const char* kSmoochArt = "ui/smooch";
  // Growth in px a second.
  static constexpr float kGrowth = 200.0f;
  // The ring art is drawn at every such step of the radius, from the edge inwards.
  static constexpr float kDrawSpacing = 15.0f;
  // The fraction of the maximum radius from which the ring fades out.
  static constexpr float kFadeStart = 0.8f;
  static constexpr int kSmoochLift = 10;

  // At the centre, growing to the radii (horizontal, vertical), the vertical one scaled by the
  // factor; a smooch ring shows the kiss.
  TNoiseRing(const FW51::TVec2& centre, float maxRadius, float maxVerticalRadius,
             float verticalFactor, bool smooch);
  ~TNoiseRing();
  TNoiseRing(const TNoiseRing&) = delete;
  TNoiseRing& operator=(const TNoiseRing&) = delete;

  // One step; false once the second expansion is over. The second expansion disturbs the
  // parties of the eating stations whose bounds its edge enters.
  bool Update(float seconds, const std::vector<TEatingStation*>& stations);
  // Once per step: the kiss moves on to the game clock.
  void Tick();
  void Draw();

  const FW51::TVec2& GetPosition() const { return centre; }
  float GetMaxRadius() const { return maxRadius; }
  float GetMaxVerticalRadius() const { return maxVerticalRadius; }
  float GetVerticalFactor() const { return verticalFactor; }
  bool IsSmooch() const { return smooch; }
  float GetRadius() const { return radius; }
  float GetVerticalRadius() const { return verticalRadius; }
  float GetAlpha() const { return alpha; }
  int GetPassCount() const { return passCount; }
  float GetElapsed() const { return elapsed; }

 private:
  void DisturbParties(const std::vector<TEatingStation*>& stations);

  FW51::TVec2 centre;
  float elapsed = 0;
  float verticalFactor = 1;
  float radius = 0;
  float verticalRadius = 0;
  float previousRadius = 0;
  float previousVerticalRadius = 0;
  float maxRadius = 0;
  float maxVerticalRadius = 0;
  float alpha = 1.0f;
  float lastRadius = 0;
  int passCount = 0;
  bool halfStep = false;
  bool smooch = false;
  std::shared_ptr<FW51::TTexture> ring;
  std::shared_ptr<FW51::TAnimatedSprite> kiss;
};

using TNoiseRingList = std::vector<std::unique_ptr<TNoiseRing>>;
