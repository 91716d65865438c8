#pragma once
// Test support of the services: a platform with its task list, a window manager and its
// script, the preferences store, the trace lines and game-state values written meanwhile, and
// exact clocks (platform milliseconds and the services' seconds).
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/file_test_fixture.h"
#include "core/platform.h"
#include "core/prefs.h"
#include "core/system.h"
#include "core/wall_clock.h"
#include "platform/engine_platform.h"
#include "platform/platform_data.h"
#include "script/clock.h"
#include "script/lua_table.h"
#include "script/task.h"
#include "services/core_services.h"
#include "services/core_services_settings.h"
#include "services/email_capture_service.h"
#include "services/promotional_network.h"
#include "services/rest_resource.h"
#include "testing/lua_text.h"
#include "windows/game_state.h"
#include "windows/game_state_handler.h"
#include "windows/screen.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace services_testing {

// Local time is UTC while it lives, so that dates and time stamps are the same everywhere.
class TUtcZone {
 public:
  TUtcZone() {
    if (const char* zone = std::getenv("TZ")) previous = zone;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~TUtcZone() {
    if (previous) {
      setenv("TZ", previous->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  TUtcZone(const TUtcZone&) = delete;
  TUtcZone& operator=(const TUtcZone&) = delete;

 private:
  std::optional<std::string> previous;
};

// Keeps "name=value" of every game-state value set.
class TStateRecorder : public TGameStateHandler {
 public:
  explicit TStateRecorder(std::vector<std::string>* out) : out(out) {}
  bool OnState(const FW51::str& name, const FW51::str& value) override {
    if (out) out->push_back(std::string(name.c_str()) + "=" + value.c_str());
    return false;
  }
  void Flush() override { out = nullptr; }

 private:
  std::vector<std::string>* out;
};

class ServicesTest : public FW51::testing::FileSystemTest {
 protected:
  static constexpr unsigned kStartSeconds = 1'700'000'000;

  void SetUp() override {
    FW51::testing::FileSystemTest::SetUp();
    platform =
        std::make_unique<FW51::TEnginePlatform>(new FW51::TPlatformData(nullptr, nullptr, nullptr));
    windows = std::make_unique<FW51::TWindowManager>();
    auto* screen = new FW51::TScreen();
    windows->SetRootWindow(screen);
    screen->SetSize(1024, 768);
    script = new FW51::TWindowScript();
    windows->SetScript(script);
    prefs = std::make_unique<FW51::TPrefs>(true);
    FW51::TGameState::AddHandler(new TStateRecorder(&states));
    TRESTResource::SetRetryDelay(0);
  }

  void TearDown() override {
    TPromotionalNetwork::Destroy();
    TEmailCaptureService::Destroy();
    TCoreServices::Destroy();
    TRESTResource::SetRetryDelay(0);
    windows.reset();
    platform.reset();
    // The store and its handlers outlive a platform; the recorder writes into this test.
    FW51::TGameState::DestroyInstance();
    prefs.reset();
    FW51::TPlatform::ClearSettings();
    FW51::testing::FileSystemTest::TearDown();
  }

  // The registry over the test's store with the game's configuration and a REST server.
  void CreateCoreServices(const std::string& restUrl) {
    FW51::TPlatform::SetSetting("coreservices.rest.prod.url", restUrl.c_str());
    TCoreServices::Create(prefs.get());
    TCoreServices::GetInstance()->GetSettings()->ApplyGameConfiguration();
  }

  // Moves the platform time on and runs the main task list once.
  void Tick(uint32_t milliseconds = TCoreServices::kTickMs) {
    clock.Advance(milliseconds);
    platform->GetTaskList()->Update(FW51::TTask::kUpdatePass);
  }

  // Runs Lua text in the window manager's script; the first result as text ("nil" for none).
  std::string Lua(const std::string& text) { return kxtest::EvalLua(script->GetLuaState(), text); }

  bool Traced(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  bool TracedPart(const std::string& part) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(part) != std::string::npos;
    });
  }

  std::vector<std::string> lines;
  FW51::TSystem::TDebugOutHook hook{
      [this](std::string_view line) { lines.emplace_back(line); }};
  FW51::TClock::TPlatformTimeHook clock{100000};
  TCoreServicesSettings::TNowHook now{kStartSeconds};
  std::unique_ptr<FW51::TPlatform> platform;
  std::unique_ptr<FW51::TWindowManager> windows;
  FW51::TWindowScript* script = nullptr;
  std::unique_ptr<FW51::TPrefs> prefs;
  std::vector<std::string> states;
};

}  // namespace services_testing
