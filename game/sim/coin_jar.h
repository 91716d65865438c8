#pragma once
// The money jar of the in-game display (window type "CoinJar"): it fills in ten frames as the
// level score of both players together goes towards the goal and on towards the expert score,
// and its dollar sign blinks for a while after every score gain. The game window steps it with
// the simulation; it is drawn with the window tree. Main thread only.
#include <memory>

#include "game/session/window_identity.h"

namespace FW51 {
class TAnimatedSprite;
class TTexture;
}  // namespace FW51

class TLevelManager;
class TScoreManager;

class TCoinJar : public TWindowIdentity<TCoinJar> {
 public:
  static constexpr const char* kClassName = "TCoinJar";
  static constexpr const char* kTypeName = "CoinJar";
  static constexpr const char* kJarArt = "ui/ui_jar";
  static constexpr const char* kDollarArt = "ui/dollar";
  // Seconds the dollar sign blinks after a gain, and its blinks a second.
  static constexpr float kBlinkSeconds = 2.5f;
  static constexpr float kBlinkPhasesPerSecond = 4.0f;
  // Frames below the goal, from the goal to the expert score, and beyond.
  static constexpr int kEmptyFrame = 0;
  static constexpr int kBelowGoalFrames[2] = {1, 4};
  static constexpr int kAboveGoalFrames[2] = {5, 9};
  // A portrait screen shows the shared art 128 px higher.
  static constexpr int kPortraitShift = 128;

  // The jar on the game clock at frame 0, the dollar hidden, not blinking.
  TCoinJar();
  ~TCoinJar() override;

  // One step: the blink's clock, then the frame from both players' level score (a level score of
  // the goal or more keeps its frame in endless mode).
  void Update(float seconds, const TScoreManager& scores, const TLevelManager& levels);
  // The jar, and the dollar while it shows; at the window's top left, 128 px higher on a
  // portrait screen.
  void Draw() override;

  // A gain: the blink starts again from its beginning.
  void StartBlink() { blinkTime = 0; }
  // The blink is over at once.
  void StopBlink() { blinkTime = kBlinkSeconds; }
  // Seconds since the last gain, kBlinkSeconds when not blinking.
  float GetBlinkTime() const { return blinkTime; }
  bool IsDollarShown() const { return dollarShown; }
  // The jar's frame for a level score; previous is kept where the frame does not change.
  static int FrameFor(int levelScore, int goal, int expert, bool endless, int previous);
  const std::shared_ptr<FW51::TAnimatedSprite>& GetJar() const { return jar; }

 private:
  std::shared_ptr<FW51::TAnimatedSprite> jar;
  std::shared_ptr<FW51::TTexture> dollar;
  float blinkTime = kBlinkSeconds;
  bool dollarShown = false;
};
