#include "windows/game_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/game_state_handler.h"

namespace FW51 {
namespace {

// Records what it is offered; answers true for the name it swallows.
class TRecordingHandler : public TGameStateHandler {
 public:
  TRecordingHandler(std::string tag, std::vector<std::string>& events, std::string swallow = "")
      : tag(std::move(tag)), events(events), swallow(std::move(swallow)) {}
  ~TRecordingHandler() override { events.push_back(tag + " deleted"); }

  bool OnState(const str& name, const str& value) override {
    events.push_back(tag + " " + name.c_str() + "=" + value.c_str());
    return name.Equals(swallow.c_str());
  }
  str QueryState(const str& name, const str& value) override {
    return name.Equals("shout") ? value + "!" : value;
  }
  void Flush() override {
    events.push_back(tag + " flushed");
    TGameStateHandler::Flush();
  }

 private:
  std::string tag;
  std::vector<std::string>& events;
  std::string swallow;
};

class GameStateTest : public ::testing::Test {
 protected:
  void TearDown() override { TGameState::DestroyInstance(); }
  std::vector<std::string> events;
};

TEST_F(GameStateTest, CountingNamesAddOne) {
  TGameState* state = TGameState::GetInstance();
  for (int i = 0; i < 3; ++i) state->SetState("++clicks", "ignored");
  EXPECT_STREQ(state->GetState("clicks").c_str(), "3");
  state->SetState("word", "abc");
  state->SetState("++word", "");
  EXPECT_STREQ(state->GetState("word").c_str(), "1");
  state->SetStateInt("big", 2147483647);
  state->SetState("++big", "");
  EXPECT_STREQ(state->GetState("big").c_str(), "2147483648");
  EXPECT_STREQ(state->GetState("never").c_str(), "");
}

TEST_F(GameStateTest, HandlersAreOfferedValuesInOrderUntilOneTakesThem) {
  TGameState::AddHandler(new TRecordingHandler("a", events, "secret"));
  TGameState::AddHandler(new TRecordingHandler("b", events));
  TGameState* state = TGameState::GetInstance();
  state->SetState("level", "2");
  state->SetState("secret", "x");
  state->SetState("++n", "");
  state->SetState("shout", "hey");
  EXPECT_STREQ(state->GetState("shout").c_str(), "hey!!");
  EXPECT_STREQ(state->GetState("secret").c_str(), "x");
  TGameState::DestroyInstance();
  EXPECT_EQ(events, (std::vector<std::string>{"a level=2", "b level=2", "a secret=x", "a n=1",
                                              "b n=1", "a shout=hey", "b shout=hey", "a flushed",
                                              "a deleted", "b flushed", "b deleted"}));
}

}  // namespace
}  // namespace FW51
