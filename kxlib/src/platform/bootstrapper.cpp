#include "platform/bootstrapper.h"

#include "core/asset_manager.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "platform/analytics_game_state_handler.h"
#include "platform/engine_platform.h"
#include "platform/iphone_display.h"
#include "platform/metrics_manager.h"
#include "platform/platform_data.h"
#include "platform/platform_main.h"
#include "render/renderer.h"
#include "sound/sound_manager.h"
#include "windows/game_state.h"
#include "windows/window_manager.h"

namespace FW51 {
namespace {

constexpr const char kCommonDataDirState[] = "commondatadir";
constexpr const char kUserDataDirState[] = "userdatadir";
constexpr const char kMetricsFileSetting[] = "metricsfile";

}  // namespace

void TBootstrapper::Init(TBootstrapper& record) {
  record.windowManager = new TWindowManager;
  record.assetManager = new TAssetManager;
  // The process's cache of pictures and sounds: without it every picture or sound asked for is
  // read and decoded again (each party that comes would load a dozen pictures).
  TAssetManager::SetInstance(record.assetManager);
  record.stringTable = new TStringTable;
  record.platformData =
      new TPlatformData(record.windowManager, record.assetManager, record.stringTable);
  // The platform object reads its command-line options while it is made.
  record.platformData->commandLine = GetPlatformCommandLine();
  record.platform = new TEnginePlatform(record.platformData);

  TGameState* state = TGameState::GetInstance();
  state->SetState(kCommonDataDirState, record.platformData->commonFolder);
  state->SetState(kUserDataDirState, record.platformData->userFolder);

  record.platformData->metricsManager = new TMetricsManager(
      TPlatform::GetSetting(kMetricsFileSetting, TMetricsManager::kDefaultMetricsFile));
  if (std::unique_ptr<TAnalyticsGameStateHandler> analytics =
          TAnalyticsGameStateHandler::CreateFromEventsFile()) {
    TGameState::AddHandler(analytics.release());
  }
  record.soundManager = new TSoundManager;
  TRenderer::GetInstance();
}

void TBootstrapper::Shutdown(TBootstrapper& record) {
  if (TWindowManager* manager = TWindowManager::GetInstance()) manager->CloseAllWindows();
  TGameState::DestroyInstance();
  delete record.platform;
  record = TBootstrapper();
  TIPhoneDisplay::Destroy();
}

}  // namespace FW51
