#pragma once
// Test support of the mobile bridges: a platform object, a window manager with its script, the
// preferences store and the trace lines written meanwhile (from any thread).
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/file_test_fixture.h"
#include "core/platform.h"
#include "core/prefs.h"
#include "core/system.h"
#include "platform/engine_platform.h"
#include "platform/platform_data.h"
#include "testing/lua_text.h"
#include "windows/screen.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace mobile_testing {

class MobileTest : public FW51::testing::FileSystemTest {
 protected:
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
  }

  void TearDown() override {
    windows.reset();
    platform.reset();
    prefs.reset();
    FW51::TPlatform::ClearSettings();
    FW51::testing::FileSystemTest::TearDown();
  }

  // Runs Lua text in the window manager's script; the first result as text ("nil" for none).
  std::string Lua(const std::string& text) { return kxtest::EvalLua(script->GetLuaState(), text); }

  int LuaTop() { return lua_gettop(script->GetLuaState()); }

  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> hold(linesLock);
    return lines;
  }
  bool Traced(const std::string& line) {
    const std::vector<std::string> all = Lines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }

  // Polls until done answers true; false after timeoutMs.
  static bool WaitFor(const std::function<bool()>& done, int timeoutMs = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Milliseconds the function took.
  static long long Millis(const std::function<void()>& function) {
    const auto start = std::chrono::steady_clock::now();
    function();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
  }

  std::mutex linesLock;
  std::vector<std::string> lines;
  FW51::TSystem::TDebugOutHook hook{[this](std::string_view line) {
    std::lock_guard<std::mutex> hold(linesLock);
    lines.emplace_back(line);
  }};
  std::unique_ptr<FW51::TPlatform> platform;
  std::unique_ptr<FW51::TWindowManager> windows;
  FW51::TWindowScript* script = nullptr;
  std::unique_ptr<FW51::TPrefs> prefs;
};

}  // namespace mobile_testing
