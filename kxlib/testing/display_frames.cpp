/*
 * Joins the platform main's callbacks to the window manager and drives frames by hand: Frame moves
 * the clock, ticks the platform and counts what was drawn, while Send feeds events in between.
 */
#include "testing/display_frames.h"

#include "platform/iphone_display.h"
#include "platform/platform_data.h"
#include "platform/platform_main.h"
#include "windows/event.h"
#include "windows/window_manager.h"

namespace kxtest {

TDisplayFrames::TDisplayFrames(FW51::TClock::TPlatformTimeHook& time) : time(time) {
  FW51::TPlatformCallbacks callbacks;
  callbacks.event = [](const FW51::TEvent* event) {
    // The manager is looked up at each call, so it may be made after this object or be gone before
    // it.
    if (FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance()) {
      manager->HandleEvent(*event);
    }
    return 0;
  };
  callbacks.update = [](float) {
    if (FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance()) manager->Update();
  };
  callbacks.draw = [] {
    if (FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance()) manager->Draw();
  };
  FW51::SetUpPlatformMain(0, nullptr, callbacks);
}

TDisplayFrames::~TDisplayFrames() { FW51::ResetPlatformMain(); }

void TDisplayFrames::Send(int type, int x, int y) {
  FW51::TEvent event;
  event.type = type;
  event.x = x;
  event.y = y;
  FW51::TPlatformData::SendEvent(event);
}

bool TDisplayFrames::Frame(uint32_t milliseconds) {
  // The clock moves first, so the tick runs at the new time; 16 ms reach it as 0.016 s.
  time.Advance(milliseconds);
  FW51::TPlatformData::Tick(static_cast<float>(milliseconds) / 1000.0f);
  ++run;
  const TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  const bool drew = display && display->DrewLastFrame();
  drawn += drew ? 1 : 0;
  return drew;
}

}  // namespace kxtest
