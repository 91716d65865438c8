#pragma once
// The connection notices of the two-player mode: "Connecting" lights its arrows "arrow0" to
// "arrow4" one by one, one more every sixth update of its dialog, then none again ("arrow5",
// when there is one, stays hidden); "ConnectionFailed" is a plain notice whose content is its
// screen script's.
#include "game/screens/screen_identity.h"

class TConnecting : public TScreenIdentity<TConnecting> {
 public:
  static constexpr const char* kClassName = "TConnecting";
  static constexpr const char* kTypeName = "Connecting";
  static constexpr const char* kUpdatedLine = "Connecting Screen Updated";
  static constexpr int kUpdatesPerStep = 6;
  static constexpr int kArrowCount = 6;

  // Hides the arrows and steps at every update of the dialog.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // Every sixth update lights the next count of arrows; true.
  bool Animate() override;

  int GetTicks() const { return ticks; }

 private:
  int ticks = 0;
};

class TConnectionFailed : public TScreenIdentity<TConnectionFailed> {
 public:
  static constexpr const char* kClassName = "TConnectionFailed";
  static constexpr const char* kTypeName = "ConnectionFailed";
};
