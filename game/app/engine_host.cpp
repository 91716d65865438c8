/*
 * Main starts the engine, then gives PlatformMain five static callbacks and returns its result.
 * Init sets up the display and runs the first script in the root window; from then on events,
 * drawing and updates go to the window manager. Nothing is stored here, so the callbacks that need
 * the manager look it up on every call.
 */
#include "game/app/engine_host.h"

#include "core/platform.h"
#include "game/screens/tutorial.h"
#include "platform/engine_platform.h"
#include "platform/iphone_display.h"
#include "platform/platform_main.h"
#include "platform/platform_services.h"
#include "windows/event.h"
#include "windows/touch_dispatcher.h"
#include "windows/window_manager.h"

using FW51::TPlatform;
using FW51::TWindowManager;

int TEngineHost::Main(int argc, char** argv) {
  FW51::TEnginePlatform::StartUp();
  return FW51::PlatformMain(argc, argv, &Init, &HandleEvent, &Draw, &Update, &Notify, 1);
}

bool TEngineHost::Init(const char* commandLine) {
  (void)commandLine;
  TScaledDisplayMode mode;
  mode.mode.width = kScreenWidth;
  mode.mode.height = kScreenHeight;
  mode.scaling = TScaledDisplayMode::kScaleFit;
  mode.orientation = 1;
  // The display, the root screen and the renderer follow the mode.
  FW51::TPlatformServices::SetDisplayMode(mode);
  TWindowManager* manager = TWindowManager::GetInstance();
  // The script needs a root window to run in, so without one Init reports failure before it
  // registers or starts anything.
  if (!manager || !manager->GetRootWindow()) return false;
  FW51::TWindow* root = manager->GetRootWindow();
  TTutorial::Register();
  manager->RunScriptInWindow(root, kFirstScreenScript);
  return true;
}

int TEngineHost::HandleEvent(const FW51::TEvent* event) {
  TWindowManager* manager = TWindowManager::GetInstance();
  if (!event || !manager) return 0;
  if (event->type == FW51::TEvent::kTouches) {
    // A touch event without touch data is dropped here; it does not fall through to the window
    // manager.
    if (event->touches) FW51::TTouchDispatcher::GetInstance()->Dispatch(*event->touches);
    return 0;
  }
  manager->HandleEvent(*event);
  return 0;
}

void TEngineHost::Draw() {
  if (TWindowManager* manager = TWindowManager::GetInstance()) manager->Draw();
}

void TEngineHost::Update(float seconds) {
  (void)seconds;
  if (TWindowManager* manager = TWindowManager::GetInstance()) manager->Update();
}

void TEngineHost::Notify(int code, int value) {
  // The engine's termination tears down everything the host made.
  (void)code;
  (void)value;
}
