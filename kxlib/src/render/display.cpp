/*
 * Publishes one display pointer atomically and forwards the GL context guard to it.
 */
#include "render/display.h"

#include <atomic>

namespace {

std::atomic<TDisplay*> gDisplay{nullptr};

}  // namespace

TDisplay* TDisplay::GetInstance() { return gDisplay.load(); }

void TDisplay::SetInstance(TDisplay* display) { gDisplay.store(display); }

void TDisplay::AcquireGLContext() {
  // Loaded once, so the null test and the call use the same pointer.
  if (TDisplay* display = GetInstance()) display->AcquireContext();
}

void TDisplay::ReleaseGLContext() {
  if (TDisplay* display = GetInstance()) display->ReleaseContext();
}
