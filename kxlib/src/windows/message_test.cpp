/*
 * Checks how messages are identified, routed and destroyed, both between windows and through Lua.
 * The window tests send or post a message into a small tree and compare the lines the windows
 * logged, in order. The Lua tests each use their own interpreter state. Ownership is followed with
 * a counter raised by the message's destructor: 0 means the message is still held, 1 that it was
 * deleted.
 */
#include "windows/message.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "core/format.h"
#include "windows/lua_message_wrapper.h"
#include "windows/message_lua.h"
#include "windows/window_test_support.h"

namespace FW51 {
namespace {

using testing::TLogListener;
using testing::TLogWindow;
using testing::WindowManagerTest;

// A message that counts its deletions.
class TCountedMessage : public TMessage {
 public:
  TCountedMessage(int type, const char* name, TWindow* target, int* deleted)
      : TMessage(type, name, target), deleted(deleted) {}
  ~TCountedMessage() override { ++*deleted; }
  // Belongs to the test and must still exist when the message dies, because the destructor writes
  // through it.
  int* deleted;
};

// A window that records the class of the messages it is offered.
class TClassWindow : public TLogWindow {
 public:
  using TLogWindow::TLogWindow;
  // The class name in the line tells a wrapper from the message it carries, as in "message
  // TLuaMessageWrapper 1000 x".
  bool OnMessage(TMessage* message) override {
    Note(std::string("message ") + message->ClassName() + " " + std::to_string(message->type) +
         " " + message->name.c_str());
    return consumeMessages;
  }
};

// Ties a Lua state to a scope and converts to lua_State* for the API calls. Closing the state
// collects the userdata left in it, so messages Lua still holds are deleted then.
class LuaState {
 public:
  LuaState() : state(luaL_newstate()) { luaL_openlibs(state); }
  ~LuaState() { lua_close(state); }
  operator lua_State*() const { return state; }
  lua_State* state;
};

using MessageTest = WindowManagerTest;

TEST(MessageClassTest, TheCreationFunctionIsTheClassId) {
  std::unique_ptr<TMessage> made(TMessage::Create());
  EXPECT_EQ(made->type, TMessage::kGeneric);
  EXPECT_TRUE(made->name.IsEmpty());
  EXPECT_EQ(made->target, nullptr);
  // The address of the creation function is the id, so no separate table of classes is needed to
  // compare two of them.
  EXPECT_EQ(TMessage::ClassId(), reinterpret_cast<const void*>(&TMessage::Create));
  EXPECT_TRUE(made->IsKindOf(TMessage::ClassId()));
  EXPECT_TRUE(made->IsA(TMessage::ClassId()));
  EXPECT_FALSE(made->IsKindOf(TLuaMessageWrapper::ClassId()));
  EXPECT_STREQ(made->ClassName(), "TMessage");
}

TEST_F(MessageTest, SendMessageStopsAtTheFirstWindowThatConsumesIt) {
  auto* parent = new TLogWindow(&log, "parent", 0, 0, 100, 100);
  auto* child = new TLogWindow(&log, "child", 0, 0, 10, 10);
  root->AddChild(parent, true);
  parent->AddChild(child, true);
  parent->consumeMessages = true;
  int deleted = 0;
  // The child lets the message pass and the parent takes it. SendMessage takes over the message,
  // so the test does not delete it and expects exactly one deletion.
  child->SendMessage(new TCountedMessage(TMessage::kButtonPress, "ok", nullptr, &deleted));
  EXPECT_EQ(log, (std::vector<std::string>{"child:message 3 ok", "parent:message 3 ok"}));
  EXPECT_EQ(deleted, 1);
}

TEST_F(MessageTest, AtTheModalWindowTheDefaultFocusAndThenTheScriptAreAsked) {
  TModalWindow* dialog = PushDialog("dialog");
  auto* focus = new TLogWindow(&log, "focus", 0, 0, 10, 10);
  auto* sender = new TLogWindow(&log, "sender", 0, 0, 10, 10);
  dialog->AddChild(focus, true);
  dialog->AddChild(sender, true);
  // The dialog holds the focus at this point, so naming a default focus moves the focus there at
  // once; that is the "focus:focus" line in the log.
  dialog->SetDefaultFocus(focus);
  int deleted = 0;
  auto* message = new TCountedMessage(7, "changed", nullptr, &deleted);
  // Drops the trace lines of the setup, so that the size check below counts only what SendMessage
  // wrote.
  lines.clear();
  sender->SendMessage(message);
  EXPECT_EQ(log, (std::vector<std::string>{"focus:focus", "sender:message 7 changed",
                                           "focus:message 7 changed"}));
  // Without a window script the message is reported and deleted.
  ASSERT_EQ(lines.size(), 1u);
  // The message is already deleted here. Only its address is formatted; the object must not be
  // read.
  EXPECT_EQ(lines[0],
            std::string(Format("TWindowManager::OnScriptMessage dumps message[%p] "
                               "command[%p] without processing [no script]",
                               static_cast<const void*>(message), static_cast<const void*>(nullptr))
                            .c_str()));
  EXPECT_EQ(deleted, 1);
}

TEST_F(MessageTest, AMessageSentUpATreeWithoutAModalWindowIsDropped) {
  // Lives on the stack outside the manager's windows, so the message climbs from child to top and
  // finds no modal window. Unlike the case with a modal window and no script, nothing is traced.
  TLogWindow detached(&log, "top", 0, 0, 10, 10);
  auto* child = new TLogWindow(&log, "child", 0, 0, 10, 10);
  detached.AddChild(child, true);
  int deleted = 0;
  lines.clear();
  child->SendMessage(new TCountedMessage(0, "x", nullptr, &deleted));
  EXPECT_EQ(deleted, 1);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(log, (std::vector<std::string>{"child:message 0 x", "top:message 0 x"}));
}

TEST(MessageLuaTest, IndexAnswersTypeAndNameOnly) {
  LuaState lua;
  PushMessage(lua, new TMessage(TMessage::kButtonPress, "play", nullptr));
  lua_setglobal(lua, "m");
  // The four results lie at -4 to -1. Both target and the key 1 end in the nil branch of Index:
  // lua_tostring turns 1 into "1", which equals neither known name.
  ASSERT_EQ(luaL_dostring(lua, "return m.type, m.name, m.target, m[1]"), 0);
  EXPECT_EQ(lua_tonumber(lua, -4), 3);
  EXPECT_STREQ(lua_tostring(lua, -3), "play");
  EXPECT_TRUE(lua_isnil(lua, -2));
  EXPECT_TRUE(lua_isnil(lua, -1));
  lua_settop(lua, 0);
  lua_getglobal(lua, "m");
  TMessage* message = ToMessage(lua, -1);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->name, str("play"));
  // Both accessors read the same slot, so they give the same pointer.
  EXPECT_EQ(TestMessage(lua, -1), message);
}

TEST(MessageLuaTest, CollectingTheUserdataDeletesTheMessage) {
  LuaState lua;
  int deleted = 0;
  PushMessage(lua, new TCountedMessage(1, "bye", nullptr, &deleted));
  // Removes the only reference, so the full collection that follows runs __gc and with it the
  // delete.
  lua_pop(lua, 1);
  lua_gc(lua, LUA_GCCOLLECT, 0);
  EXPECT_EQ(deleted, 1);
}

// Gives Lua a way to call ToMessage: true for a message and false for nil or no argument. For
// other values the Lua error leaves this function before anything is pushed.
int CallToMessage(lua_State* state) {
  lua_pushboolean(state, ToMessage(state, 1) != nullptr);
  return 1;
}

TEST(MessageLuaTest, OnlyMessagesAndNilAreAcceptedFromLua) {
  LuaState lua;
  lua_register(lua, "ismessage", CallToMessage);
  RegisterMessageMetatable(lua);
  PushMessage(lua, new TMessage(0, "", nullptr));
  lua_setglobal(lua, "m");
  // The io.stdout case is a full userdata with a metatable of its own, so it is refused by the
  // metatable comparison and not by its Lua type.
  const struct {
    const char* code;
    const char* result;  // "true"/"false", or the error
  } cases[] = {
      {"return tostring(ismessage(m))", "true"},
      {"return tostring(ismessage(nil))", "false"},
      {"return tostring(ismessage())", "false"},
      {"return ismessage(12)", "bad argument #1 to 'ismessage' (message expected, got number)"},
      {"return ismessage('m')", "bad argument #1 to 'ismessage' (message expected, got string)"},
      {"return ismessage({})", "bad argument #1 to 'ismessage' (message expected, got table)"},
      {"return ismessage(io.stdout)",
       "bad argument #1 to 'ismessage' (message expected, got userdata)"},
  };
  for (const auto& c : cases) {
    lua_settop(lua, 0);
    const int status = luaL_dostring(lua, c.code);
    const char* text = lua_tostring(lua, -1);
    ASSERT_NE(text, nullptr) << c.code;
    // A search instead of an equality test, because Lua can put the position in the chunk before
    // the error text.
    EXPECT_NE(std::string(text).find(c.result), std::string::npos) << c.code << ": " << text;
    // The call must fail exactly when the expected text starts with "bad"; "true" and "false"
    // belong to calls that succeed.
    EXPECT_EQ(status != 0, std::string(c.result).rfind("bad", 0) == 0) << c.code;
  }
  // The test that never raises.
  lua_pushnumber(lua, 1);
  EXPECT_EQ(TestMessage(lua, -1), nullptr);
  // As large as a message slot but without a metatable, so it is refused before its contents are
  // looked at.
  lua_newuserdata(lua, sizeof(void*));
  EXPECT_EQ(TestMessage(lua, -1), nullptr);
}

TEST_F(MessageTest, ALuaMessageTravelsInsideAWrapperThatKeepsItAlive) {
  LuaState lua;
  int deleted = 0;
  PushMessage(lua, new TCountedMessage(TMessage::kUserMessageBase, "x", nullptr, &deleted));
  // The constructor takes the message value off the stack, which leaves the stack empty, and
  // repeats the type and name of the message it carries.
  auto* wrapper = new TLuaMessageWrapper(lua);
  EXPECT_EQ(lua_gettop(lua), 0);
  EXPECT_EQ(wrapper->type, 1000);
  EXPECT_EQ(wrapper->name, str("x"));
  EXPECT_TRUE(wrapper->IsKindOf(TMessage::ClassId()));
  EXPECT_TRUE(wrapper->IsKindOf(TLuaMessageWrapper::ClassId()));
  // The two checks differ for a wrapper: IsKindOf accepts its own class id and IsA refuses it.
  EXPECT_FALSE(wrapper->IsA(TLuaMessageWrapper::ClassId()));
  EXPECT_EQ(AsLuaMessageWrapper(wrapper), wrapper);
  // No stack slot or global refers to the value any more, so only the wrapper can be keeping it
  // from this collection.
  lua_gc(lua, LUA_GCCOLLECT, 0);
  EXPECT_EQ(deleted, 0);

  // Listeners see the wrapped message, windows the wrapper itself.
  std::vector<std::string> classes;
  class TClassListener : public TMessageListener {
   public:
    explicit TClassListener(std::vector<std::string>* seen) : seen(seen) {}
    bool OnMessage(TMessage* m) override {
      seen->push_back(m->ClassName());
      // Not consumed, so that the message goes on to the focused window.
      return false;
    }
    std::vector<std::string>* seen;
  };
  manager.AddMessageListener(new TClassListener(&classes));
  auto* window = new TClassWindow(&log, "w", 0, 0, 10, 10);
  window->consumeMessages = true;
  root->AddChild(window, true);
  manager.SetFocus(window);
  // Posting only queues the wrapper. The listener and the window see it during DispatchMessages,
  // which also disposes of it.
  manager.PostMessage(wrapper);
  manager.DispatchMessages();
  EXPECT_EQ(classes, std::vector<std::string>{"TMessage"});
  EXPECT_EQ(log.back(), "w:message TLuaMessageWrapper 1000 x");

  // The wrapper is gone now; the Lua value dies at the next collection.
  lua_gc(lua, LUA_GCCOLLECT, 0);
  EXPECT_EQ(deleted, 1);
}

TEST_F(MessageTest, AListenerThatConsumesEverythingLeavesTargetedMessagesAlone) {
  std::vector<std::string> seen;
  // The second argument makes this listener consume what it is shown.
  manager.AddMessageListener(new TLogListener(&seen, true));
  auto* window = new TLogWindow(&log, "w", 0, 0, 10, 10);
  window->consumeMessages = true;
  root->AddChild(window, true);
  manager.SetFocus(window);
  manager.PostMessage(new TMessage(3, "untargeted", nullptr));
  manager.PostMessage(new TMessage(3, "targeted", window));
  manager.DispatchMessages();
  // Only the message without a target was shown to the listener. The targeted one reached its
  // window even though the listener consumes everything it gets.
  EXPECT_EQ(seen, std::vector<std::string>{"3 untargeted"});
  EXPECT_EQ(log.back(), "w:message 3 targeted");
}

}  // namespace
}  // namespace FW51
