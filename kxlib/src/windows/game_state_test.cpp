/*
 * Checks the store from C++ and through Lua, with a recording handler that logs what it is offered
 * into the fixture's event list. The base fixture supplies the platform object without which no
 * store is created, and a derived one adds a sound manager for the volume checks. Store and
 * handler list are global, so each teardown destroys them to keep values and handlers from leaking
 * into the next test.
 */
#include "windows/game_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/platform.h"
#include "script/script.h"
#include "script/script_test_support.h"
#include "sound/sound_manager.h"
#include "testing/engine_platform.h"
#include "windows/game_state_handler.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace FW51 {
namespace {

// Records what it is offered; answers true for the name it swallows; answers the scripts'
// questions as told.
class TRecordingHandler : public TGameStateHandler {
 public:
  // The event list is held by reference and written to even by the destructor, so it must outlive
  // the handler; the fixture's member does, since teardown deletes the handlers first.
  TRecordingHandler(std::string tag, std::vector<std::string>& events, std::string swallow = "")
      : tag(std::move(tag)), events(events), swallow(std::move(swallow)) {}
  ~TRecordingHandler() override { events.push_back(tag + " deleted"); }

  bool OnState(const str& name, const str& value) override {
    events.push_back(tag + " " + name.c_str() + "=" + value.c_str());
    // With the default empty swallow no named value is taken, so the handler only watches.
    return name.Equals(swallow.c_str());
  }
  str QueryState(const str& name, const str& value) override {
    // Adds one mark per handler, which makes visible how many handlers a read passed through.
    return name.Equals("shout") ? value + "!" : value;
  }
  int QueryRestartMode() override { return restart; }
  int QueryJumpToMenu() override { return jump; }
  int QueryMuteGame() override { return mute; }
  void Flush() override {
    events.push_back(tag + " flushed");
    // The base call keeps IsFlushed() true for this handler as well.
    TGameStateHandler::Flush();
  }

  int restart = 0;
  int jump = 0;
  int mute = 0;

 private:
  std::string tag;
  std::vector<std::string>& events;
  std::string swallow;
};

class GameStateTest : public ::testing::Test {
 protected:
  void SetUp() override { platform = kxtest::MakePlatform(nullptr, nullptr, nullptr); }
  void TearDown() override {
    // Goes before the platform, so handlers are flushed while the platform object still exists.
    TGameState::DestroyInstance();
    platform.reset();
  }

  // Dereferences without a check: valid only while the fixture's platform lives, because
  // GetInstance answers null once both store and platform are gone.
  TGameState& State() { return *TGameState::GetInstance(); }

  std::unique_ptr<TPlatform> platform;
  std::vector<std::string> events;
};

TEST(GameStateWithoutPlatformTest, ThereIsNoStoreWithoutThePlatformObject) {
  EXPECT_EQ(TGameState::GetInstance(), nullptr);
  {
    const auto platform = kxtest::MakePlatform();
    TGameState* state = TGameState::GetInstance();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(TGameState::GetInstance(), state);
    TGameState::DestroyInstance();
  }
  EXPECT_EQ(TGameState::GetInstance(), nullptr);
}

TEST_F(GameStateTest, CountingNamesAddOne) {
  // The passed text is ignored for a counting name: an unset "x" counts as 0, so three calls give
  // 1, 2, 3.
  for (int i = 0; i < 3; ++i) State().SetState("++x", "ignored");
  EXPECT_STREQ(State().GetState("x").c_str(), "3");
  // The prefix is stripped before storing, so nothing is ever kept under "++x" itself.
  EXPECT_STREQ(State().GetState("++x").c_str(), "");
  State().SetState("word", "abc");
  State().SetState("++word", "");
  // "abc" reads as the number 0, so counting replaces it with 1.
  EXPECT_STREQ(State().GetState("word").c_str(), "1");
  State().SetStateInt("big", 2147483647);
  State().SetState("++big", "");
  // One past the largest 32-bit int: the sum is made in long long and does not wrap to a negative
  // number.
  EXPECT_STREQ(State().GetState("big").c_str(), "2147483648");
  State().SetStateInt("neg", -5);
  EXPECT_STREQ(State().GetState("neg").c_str(), "-5");
  EXPECT_STREQ(State().GetState("never").c_str(), "");
}

TEST_F(GameStateTest, HandlersAreOfferedValuesInOrderUntilOneTakesThem) {
  TGameState::AddHandler(new TRecordingHandler("a", events, "secret"));
  TGameState::AddHandler(new TRecordingHandler("b", events));
  // A null handler is ignored; the event list below shows no trace of it.
  TGameState::AddHandler(nullptr);
  State().SetState("level", "2");
  State().SetState("secret", "x");
  State().SetState("++n", "");
  State().SetState("shout", "hey");
  // Each handler's answer feeds the next: "hey" becomes "hey!" in a and "hey!!" in b. The stored
  // text stays "hey".
  EXPECT_STREQ(State().GetState("shout").c_str(), "hey!!");
  // Taking a value stops the offer, not the storing, so it can still be read.
  EXPECT_STREQ(State().GetState("secret").c_str(), "x");
  TGameState::DestroyInstance();
  // "secret" never reaches b because a takes it, and "++n" is offered under its resolved name and
  // value, n=1. Reads leave no entry. At the end a is flushed and deleted before b is flushed.
  EXPECT_EQ(events, (std::vector<std::string>{"a level=2", "b level=2", "a secret=x", "a n=1",
                                              "b n=1", "a shout=hey", "b shout=hey", "a flushed",
                                              "a deleted", "b flushed", "b deleted"}));
}

TEST_F(GameStateTest, QuestionsAreTrueWhenAnyHandlerSaysSo) {
  EXPECT_FALSE(State().QueryMuteGame());
  EXPECT_FALSE(State().QueryRestartMode());
  EXPECT_FALSE(State().QueryJumpToMenu());
  auto* first = new TRecordingHandler("a", events);
  auto* second = new TRecordingHandler("b", events);
  TGameState::AddHandler(first);
  TGameState::AddHandler(second);
  second->restart = 1;
  second->jump = 1;
  // Any non-zero answer is a yes, not just 1; the first handler's 0 does not veto it.
  second->mute = 2;
  EXPECT_TRUE(State().QueryRestartMode());
  EXPECT_TRUE(State().QueryJumpToMenu());
  EXPECT_TRUE(State().QueryMuteGame());
  second->mute = 0;
  EXPECT_FALSE(State().QueryMuteGame());
  // Without a handler's word the stored "mute" decides, as an integer.
  const struct {
    const char* value;
    bool muted;
  } cases[] = {{"1", true}, {"0", false}, {"yes", false}, {"-3", true}, {"", false}};
  for (const auto& c : cases) {
    State().SetState("mute", c.value);
    EXPECT_EQ(State().QueryMuteGame(), c.muted) << c.value;
  }
}

class GameStateSoundTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    sound = std::make_unique<TSoundManager>();
    sound->SetMasterVolume(0.75f);
  }
  void TearDown() override {
    // Reverses SetUp: the sound manager goes first, then the store and the platform.
    sound.reset();
    GameStateTest::TearDown();
  }

  // -1 is the same value the store passes to read the master volume.
  float Master() { return sound->GetVolume(-1); }

  std::unique_ptr<TSoundManager> sound;
};

TEST_F(GameStateSoundTest, MuteSavesTheVolumeAtTheFirstChangeAndRestoresIt) {
  State().SetState("mute", "1");
  EXPECT_EQ(Master(), 0.0f);
  EXPECT_EQ(State().GetSavedVolume(), 0.75f);
  sound->SetMasterVolume(0.5f);  // a change while muted is not what gets restored
  State().SetState("mute", "1");
  // The second "1" is no change of state, so neither the volume nor the saved 0.75 is touched.
  EXPECT_EQ(Master(), 0.5f);
  State().SetState("mute", "0");
  EXPECT_EQ(Master(), 0.75f);
  EXPECT_EQ(State().GetSavedVolume(), 0.0f);
  State().SetState("mute", "0");
  // Without the change check this second "0" would restore the cleared saved volume and silence
  // the sound.
  EXPECT_EQ(Master(), 0.75f);
  // Any non-zero integer mutes; other names never touch the sound.
  State().SetStateInt("mute", 7);
  EXPECT_EQ(Master(), 0.0f);
  State().SetState("muted", "0");
  // Only the exact name "mute" counts; "muted" is an ordinary value.
  EXPECT_EQ(Master(), 0.0f);
  State().SetState("mute", "off");
  // "off" reads as 0, so after the 7 it is a real change and brings back 0.75.
  EXPECT_EQ(Master(), 0.75f);
}

TEST_F(GameStateSoundTest, AHandlerThatTakesMuteKeepsTheVolume) {
  TGameState::AddHandler(new TRecordingHandler("a", events, "mute"));
  State().SetState("mute", "1");
  // The value is stored before the offer, but the handler's true ends SetState ahead of the volume
  // step.
  EXPECT_EQ(Master(), 0.75f);
  EXPECT_STREQ(State().GetState("mute").c_str(), "1");
}

TEST_F(GameStateTest, MuteWithoutASoundManagerOnlyStoresTheValue) {
  State().SetState("mute", "1");
  State().SetState("mute", "0");
  EXPECT_STREQ(State().GetState("mute").c_str(), "0");
  // With no sound manager SetState returns before saving a volume, so the saved one keeps its
  // initial 0.
  EXPECT_EQ(State().GetSavedVolume(), 0.0f);
}

TEST_F(GameStateTest, LuaReachesTheStoreThroughItsGlobals) {
  TScript script;
  // This script does not belong to a window manager, so the store's constructor would not bind it;
  // the test has to.
  TGameState::BindLua(script.GetLuaState());
  auto* handler = new TRecordingHandler("a", events);
  TGameState::AddHandler(handler);
  // The Lua number 4 arrives as the text "4", and a name never set reads as empty text.
  script.DoLuaString(
      "_SetState('++hits', 'x') _SetState('++hits', 'x') _SetState('level', 4) "
      "r1 = GetState('hits') r2 = GetState('level') r3 = GetState('nope') "
      "q1 = QueryMuteGame() q2 = QueryRestartMode() q3 = QueryJumpToMenu()");
  EXPECT_EQ(testing::GlobalText(script.GetLuaState(), "r1"), "2");
  EXPECT_EQ(testing::GlobalText(script.GetLuaState(), "r2"), "4");
  EXPECT_EQ(testing::GlobalText(script.GetLuaState(), "r3"), "");
  EXPECT_EQ(testing::GlobalText(script.GetLuaState(), "q1"), "false");
  EXPECT_EQ(testing::GlobalText(script.GetLuaState(), "q2"), "false");
  // The handler is owned by the store but still alive here, so its answer can be changed between
  // two scripts.
  handler->jump = 1;
  script.DoLuaString("_SetState('mute', '1') q1 = QueryMuteGame() q3 = QueryJumpToMenu()");
  EXPECT_EQ(testing::GlobalText(script.GetLuaState(), "q1"), "true");
  EXPECT_EQ(testing::GlobalText(script.GetLuaState(), "q3"), "true");

  // With the store gone and no platform, the globals answer empty and false.
  TGameState::DestroyInstance();
  // Dropping the store alone is not enough: while the platform exists, the next global called
  // would create a new one.
  platform.reset();
  script.DoLuaString("_SetState('a', 'b') r1 = GetState('a') q1 = QueryMuteGame()");
  EXPECT_EQ(testing::GlobalText(script.GetLuaState(), "r1"), "");
  EXPECT_EQ(testing::GlobalText(script.GetLuaState(), "q1"), "false");
  EXPECT_EQ(TGameState::GetInstance(), nullptr);
}

TEST_F(GameStateTest, TheStoreBindsItsGlobalsOnTheWindowScript) {
  TWindowManager manager;
  auto* script = new TWindowScript();  // the platform's task list owns it
  // Must come before the first GetInstance, because the store binds its globals only once, in its
  // constructor, on the script the manager has then.
  manager.SetScript(script);
  // This call creates the store and thereby binds the globals the script below relies on.
  ASSERT_NE(TGameState::GetInstance(), nullptr);
  // The screen library's SetState turns booleans into 1 and 0.
  script->DoLuaString(
      "SetState('mute', true) SetState('++n', 'x') SetState('++n', 'x') "
      "a = GetState('mute') b = GetState('n') q = QueryMuteGame()");
  EXPECT_EQ(testing::GlobalText(script->GetLuaState(), "a"), "1");
  EXPECT_EQ(testing::GlobalText(script->GetLuaState(), "b"), "2");
  EXPECT_EQ(testing::GlobalText(script->GetLuaState(), "q"), "true");
  script->DoLuaString("SetState('mute', false) q = QueryMuteGame()");
  // The boolean false is stored as 0, and with no handler registered that stored value decides the
  // answer.
  EXPECT_EQ(testing::GlobalText(script->GetLuaState(), "q"), "false");
}

}  // namespace
}  // namespace FW51
