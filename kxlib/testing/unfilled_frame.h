#pragma once
// A frame drawn for nobody to see. While a TUnfilledFrame lives, the engine's clears and draws
// into the framebuffer bound when it began (the screen's) reach no driver, so the software
// rasteriser fills none of that frame's pixels; every other call (state, textures, draws into a
// texture's framebuffer and their read-backs) reaches the driver as always. The screen's pixels
// are left undefined until a frame is drawn whole again. One at a time.
#include <memory>

namespace kxtest {

class TUnfilledFrame {
 public:
  TUnfilledFrame();
  ~TUnfilledFrame();
  TUnfilledFrame(const TUnfilledFrame&) = delete;
  TUnfilledFrame& operator=(const TUnfilledFrame&) = delete;

  // The engine's table as it was and the one standing in for it.
  struct TTables;

 private:
  std::unique_ptr<TTables> mTables;
};

}  // namespace kxtest
