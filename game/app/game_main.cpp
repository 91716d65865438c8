/*
 * Connects the engine's platform main to the game. GameMain first loads the settings and fixes the
 * encryption, then hands over the callbacks, which fetch the platform or window manager anew at
 * each call instead of keeping a pointer. The update callback goes through a replaceable table of
 * steps.
 */
#include "game/app/game_main.h"

#include <tinyxml.h>

#include "core/encrypt.h"
#include "core/platform.h"
#include "game/app/app_events.h"
#include "game/app/data_key.h"
#include "game/app/game_init.h"
#include "platform/engine_platform.h"
#include "platform/platform_main.h"
#include "services/promotional_network.h"
#include "windows/event.h"
#include "windows/window_manager.h"

namespace {

// The flag word of the callback table.
constexpr int kCallbackFlags = 1;

void UpdateWindowManager(float seconds) {
  // The window manager's tasks read their clocks; the elapsed seconds only pace the frame.
  (void)seconds;
  // Without a window manager the frame's step is skipped.
  if (FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance()) manager->Update();
}

void UpdatePromotionalNetwork() {
  if (TPromotionalNetwork* network = TPromotionalNetwork::GetInstance()) network->Update();
}

}  // namespace

TUpdateSteps& GetUpdateSteps() {
  // One table for the process, returned by reference: a step replaced by a caller stays replaced
  // until it is put back.
  static TUpdateSteps steps{&UpdateWindowManager, &UpdatePromotionalNetwork};
  return steps;
}

int GameMain(int argc, char** argv) {
  PrepareGameMain();
  return FW51::PlatformMain(argc, argv, &GameInitCallback, &GameEventCallback, &GameDrawCallback,
                            &GameUpdateCallback, &GameShutdownCallback, kCallbackFlags);
}

void PrepareGameMain() {
  FW51::TEnginePlatform::StartUp();
  // Has to follow StartUp, which reads the settings file; this way the program's key and mode
  // replace any in that file.
  ConfigureDataEncryption();
}

void ConfigureDataEncryption() {
  FW51::TPlatform::SetSetting(FW51::kEncryptionKeySetting, kDataEncryptionKey);
  FW51::TPlatform::SetSetting(FW51::kEncryptionSetting, FW51::kEncryptionFullKey);
  // A static switch of TinyXML, so it holds for the whole process.
  TiXmlBase::SetCondenseWhiteSpace(true);
}

bool GameInitCallback(const char* commandLine) {
  (void)commandLine;
  InitGame(FW51::TPlatform::GetInstance());
  return true;
}

int GameEventCallback(const FW51::TEvent* event) {
  if (!event) return 0;
  return HandleAppEvent(FW51::TPlatform::GetInstance(), *event);
}

void GameDrawCallback() {
  if (FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance()) manager->Draw();
}

void GameUpdateCallback(float seconds) {
  const TUpdateSteps& steps = GetUpdateSteps();
  steps.windowManager(seconds);
  steps.promotionalNetwork();
}

void GameShutdownCallback(int code, int value) {
  (void)code;
  (void)value;
  ShutdownGame(FW51::TPlatform::GetInstance());
}
