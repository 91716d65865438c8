#include "game/app/engine_host.h"

#include "core/platform.h"
#include "platform/iphone_display.h"
#include "platform/platform_data.h"
#include "platform/platform_main.h"
#include "windows/event.h"
#include "windows/modal_window.h"
#include "windows/window_manager.h"

using FW51::TPlatform;
using FW51::TWindowManager;

namespace {

constexpr const char kRootWindowName[] = "root";

}  // namespace

int TEngineHost::Main(int argc, char** argv) {
  TPlatform::StartUp();
  return FW51::PlatformMain(argc, argv, &Init, &HandleEvent, &Draw, &Update, &Notify, 1);
}

bool TEngineHost::Init(const char* commandLine) {
  (void)commandLine;
  TScaledDisplayMode mode;
  mode.mode.width = kScreenWidth;
  mode.mode.height = kScreenHeight;
  mode.scaling = TScaledDisplayMode::kScaleFit;
  mode.orientation = 1;
  if (TIPhoneDisplay* display = TIPhoneDisplay::GetInstance()) display->SetScaledDisplayMode(mode);
  TWindowManager* manager = TWindowManager::GetInstance();
  if (!manager) return false;
  auto* root = new FW51::TModalWindow;
  root->SetName(kRootWindowName);
  manager->SetRootWindow(root);
  manager->RunScriptInWindow(root, kFirstScreenScript);
  return true;
}

int TEngineHost::HandleEvent(const FW51::TEvent* event) {
  TWindowManager* manager = TWindowManager::GetInstance();
  if (!event || !manager) return 0;
  // Touches go to the touch dispatcher here once it exists.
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
