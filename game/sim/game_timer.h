#pragma once
// The level timer of a story level (window type "GameTimer"): one of twelve clock faces, by
// how much of the level's time has gone. It finds the game window by name, "maingamewindow"
// among the children of its fourth ancestor, and draws nothing in endless mode.
#include <memory>

#include "game/session/window_identity.h"

namespace FW51 {
class TTexture;
}  // namespace FW51

class TGameTimer : public TWindowIdentity<TGameTimer> {
 public:
  static constexpr const char* kClassName = "TGameTimer";
  static constexpr const char* kTypeName = "GameTimer";
  static constexpr const char* kFirstFace = "ui/timer/timer_12";
  static constexpr const char* kFaceFormat = "ui/timer/timer%02d";
  static constexpr int kFaces = 11;
  static constexpr const char* kGameWindow = "maingamewindow";

  TGameTimer();
  ~TGameTimer() override;

  // The face of the game window's level-time fraction, the face's top left at the window's;
  // nothing once the level's time is up.
  void Draw() override;

  // The face of a level-time fraction: 0 to 10, or -1 (none) from 1 on.
  static int FaceFor(float fraction);
  const std::shared_ptr<FW51::TTexture>& GetFace() const { return face; }

 private:
  std::shared_ptr<FW51::TTexture> face;
};
