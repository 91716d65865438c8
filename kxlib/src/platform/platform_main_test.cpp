/*
 * Checks how the process entry turns argv into the command line and the "cheatcode" setting, and
 * how TPlatformData's entry points reach the game's callbacks. The callback table, the command
 * line and the settings are process-wide, so the fixture empties them after each test. Tests feed
 * the steps before the loop through SetUpPlatformMain; the one that calls PlatformMain names an
 * unknown delegate, so that it returns instead of running the loop.
 */
#include "platform/platform_main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform.h"
#include "core/system.h"
#include "platform/engine_platform.h"
#include "platform/platform_data.h"
#include "platform/platform_test_support.h"
#include "windows/event.h"

namespace FW51 {
namespace {

class PlatformMainTest : public ::testing::Test {
 protected:
  // Settings such as "nowindow" or "applicationdelegate" would otherwise carry over into the next
  // test.
  void TearDown() override {
    ResetPlatformMain();
    TPlatform::ClearSettings();
  }

  // An overload with a parameter, so it doesn't override gtest's virtual SetUp(). The arguments
  // come by value because argv needs writable characters; the pointers hold as long as the
  // vector's strings aren't changed.
  static void SetUp(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    SetUpPlatformMain(static_cast<int>(argv.size()), argv.data(), TPlatformCallbacks());
  }
};

TEST_F(PlatformMainTest, ArgumentsAfterTheProgramJoinWithSingleBlanks) {
  SetUp({"prog", "a", "b", "c"});
  EXPECT_STREQ(GetPlatformCommandLine().c_str(), "a b c");
  SetUp({"prog"});
  EXPECT_STREQ(GetPlatformCommandLine().c_str(), "");
}

TEST_F(PlatformMainTest, CheatSwitchSetsTheCodeAfterItsSeparator) {
  const struct {
    const char* argument;
    const char* code;
  } cases[] = {
      {"--cheat=abc", "abc"},
      {"x--cheat=abc", "abc"},
      // Nothing behind the switch: the empty code, never bytes past the argument.
      {"--cheat", ""},
      {"--cheat=", ""},
  };
  for (const auto& c : cases) {
    // "unset" differs from the fallback "none" and from the empty code, so an expected "" proves
    // that the setting was really written.
    TPlatform::SetSetting("cheatcode", "unset");
    // "more" follows the switch to show that a bare "--cheat" doesn't take the next argument as
    // its code.
    SetUp({"prog", c.argument, "more"});
    EXPECT_STREQ(TPlatform::GetSetting("cheatcode", "none").c_str(), c.code) << c.argument;
  }
  TPlatform::SetSetting("cheatcode", "unset");
  SetUp({"prog", "--chea=abc"});
  EXPECT_STREQ(TPlatform::GetSetting("cheatcode", "none").c_str(), "unset");
}

// The callbacks are plain function pointers, so the lambdas can't capture the test's list and
// reach it through this pointer.
std::vector<std::string>* gCalls = nullptr;

TEST_F(PlatformMainTest, EntryPointsCallTheCallbacks) {
  std::vector<std::string> calls;
  gCalls = &calls;
  TPlatformCallbacks callbacks;
  callbacks.init = [](const char* line) {
    gCalls->push_back(std::string("init ") + line);
    return true;
  };
  callbacks.event = [](const TEvent* e) {
    gCalls->push_back("event " + std::to_string(e->type));
    return 42;
  };
  callbacks.draw = [] { gCalls->push_back("draw"); };
  callbacks.update = [](float s) { gCalls->push_back("update " + std::to_string(s)); };
  callbacks.notify = [](int code, int value) {
    gCalls->push_back("notify " + std::to_string(code) + " " + std::to_string(value));
  };
  std::string a0 = "prog";
  std::string a1 = "-x";
  char* argv[] = {a0.data(), a1.data()};
  SetUpPlatformMain(2, argv, callbacks);

  TEvent event;
  event.type = TEvent::kMemoryWarning;
  EXPECT_EQ(TPlatformData::SendEvent(event), 42);
  TPlatformData::Init();
  TPlatformData::Draw();
  // Without a platform object or display the frame is the update alone.
  TPlatformData::Tick(0.5f);
  TPlatformData::Shutdown();
  // The order is that of the calls above: kMemoryWarning is type 15, std::to_string writes a float
  // with six decimals, and Shutdown gives the notification 0, 5.
  EXPECT_EQ(calls, (std::vector<std::string>{"event 15", "init -x", "draw", "update 0.500000",
                                             "notify 0 5"}));
  gCalls = nullptr;
}

TEST_F(PlatformMainTest, EmptyCallbackSlotsAreSkipped) {
  TEvent event;
  EXPECT_EQ(TPlatformData::SendEvent(event), 0);
  TPlatformData::Init();
  TPlatformData::Draw();
  TPlatformData::Tick(0.1f);
  TPlatformData::Shutdown();
}

TEST_F(PlatformMainTest, FailedInitEndsTheProcess) {
  TPlatformCallbacks callbacks;
  callbacks.init = [](const char*) { return false; };
  SetUpPlatformMain(0, nullptr, callbacks);
  // The exit happens in gtest's child process, so the test run goes on; the pattern must match all
  // of its error output.
  EXPECT_EXIT(TPlatformData::Init(), ::testing::ExitedWithCode(255),
              "^kxInit reported failure and requested termination\\.\n$");
}

TEST_F(PlatformMainTest, NoWindowRequestsExitAfterInit) {
  auto* data = new TPlatformData(nullptr, nullptr, nullptr);
  TEnginePlatform platform(data);
  TPlatform::SetSetting("nowindow", "1");
  TPlatformData::Init();
  // Init returns here and only leaves a request behind, unlike a failed init callback, which ends
  // the process at once.
  EXPECT_EQ(data->exitRequested, 1);
}

TEST_F(PlatformMainTest, UnknownDelegateEndsWithAnError) {
  std::vector<std::string> lines;
  // Declared after the list it writes to, so the hook is gone before the list is.
  TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
  TPlatform::SetSetting("applicationdelegate", "TOtherDelegate");
  std::string a0 = "prog";
  char* argv[] = {a0.data()};
  // The last argument is the flag, the final 1 the exit status. "nojit" and the flag are checked
  // afterwards because they are set before the delegate is looked up.
  EXPECT_EQ(PlatformMain(1, argv, nullptr, nullptr, nullptr, nullptr, nullptr, 1), 1);
  EXPECT_EQ(TPlatform::GetSetting("nojit", "").c_str(), std::string("1"));
  EXPECT_EQ(GetPlatformCallbacks().flag, 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("TOtherDelegate"), std::string::npos);
}

}  // namespace
}  // namespace FW51
