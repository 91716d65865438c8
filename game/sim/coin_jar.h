#pragma once
// The money jar of the in-game display (window type "CoinJar"): its dollar sign blinks for a
// while after every score gain. So far it is the window class and the blink's clock, which the
// score manager restarts.
#include "windows/window.h"

class TCoinJar : public FW51::TWindow {
 public:
  static constexpr const char* kTypeName = "CoinJar";
  // Seconds the dollar sign blinks after a gain.
  static constexpr float kBlinkSeconds = 2.5f;

  TCoinJar() = default;

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;

  // The creation function for the window type; its address is the class id.
  static FW51::TWindow* Create();
  static const void* ClassId();

  // A gain: the blink starts again from its beginning.
  void StartBlink() { blinkTime = 0; }
  // The blink is over at once.
  void StopBlink() { blinkTime = kBlinkSeconds; }
  // Seconds since the last gain, kBlinkSeconds when not blinking.
  float GetBlinkTime() const { return blinkTime; }

 private:
  float blinkTime = kBlinkSeconds;
};
