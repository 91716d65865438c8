/*
 * Runs a window script inside a window manager and a platform, and checks what Lua sees, which
 * windows result and how the screen coroutine pauses and resumes. The shared fixture sets up a
 * root screen and the script; tests then act from the main Lua state, or from a coroutine begun
 * with StartScreen. Messages and commands handed over from C++ wake a waiting coroutine, and
 * results are left in Lua globals that the test reads back. Work that finishes on a later update
 * needs Frames first. A separate start-up test lets the platform own the manager, and the closing
 * test adds an offscreen GL context.
 */
#include "windows/window_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/asset_manager.h"
#include "core/file.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "render/renderer.h"
#include "render/test_texture.h"
#include "script/lua_function.h"
#include "script/script_test_support.h"
#include "script/task_list.h"
#include "testing/engine_platform.h"
#include "testing/gl_context.h"
#include "testing/lua_text.h"
#include "testing/test_support.h"
#include "windows/button.h"
#include "windows/image.h"
#include "windows/message.h"
#include "windows/screen.h"
#include "windows/text.h"
#include "windows/window_manager.h"

namespace FW51 {
namespace {

using testing::GlobalText;
using testing::TTraceLines;

// An argument handed to a Lua function as a value.
using TLuaArg = std::variant<std::string, bool, double>;

// A platform, a window manager with a root screen, and the window script handed to both (the
// platform's task list owns the script).
class WindowScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The three nulls are the window manager, asset manager and string table (the start-up test
    // passes real ones), so here the manager belongs to the fixture and not to the platform.
    platform = kxtest::MakePlatform(nullptr, nullptr, nullptr);
    manager = std::make_unique<TWindowManager>();
    root = new TScreen();
    manager->SetRootWindow(root);
    root->SetSize(1024, 768);
    script = new TWindowScript();
    manager->SetScript(script);
    // Kept for the whole test, because globals are read through it even while a coroutine waits.
    // Commands for a waiting screen are loaded on script->GetLuaState() instead.
    main = GetMainLuaState(script->GetLuaState());
    // Drops what set-up itself traced, so that a test can compare the whole list with its own
    // lines.
    trace.lines.clear();
  }
  void TearDown() override {
    // The manager goes first, while the script it was given still lives in the platform's task
    // list. In the other order it would hold a pointer to a deleted script during its own
    // destruction.
    manager.reset();
    platform.reset();
  }

  // Runs Lua text in the main state (never deferred into the coroutine); the first result as
  // text, "nil" for none.
  std::string Eval(const std::string& text) { return kxtest::EvalLua(main, text); }

  // Calls the global function with the arguments as Lua values (never formatted into source);
  // the first result as text, "nil" for none.
  std::string Call(const char* function, const std::vector<TLuaArg>& args) {
    // The stack height before the function and its arguments are pushed; LuaResult gets it as the
    // mark above which this call's result lies.
    const int top = lua_gettop(main);
    lua_getglobal(main, function);
    for (const TLuaArg& arg : args) {
      if (const auto* text = std::get_if<std::string>(&arg)) {
        // Pushed with its length, so quotes, brackets and even zero bytes arrive unchanged.
        lua_pushlstring(main, text->data(), text->size());
      } else if (const bool* flag = std::get_if<bool>(&arg)) {
        lua_pushboolean(main, *flag);
      } else {
        // With string and bool ruled out, double is the one alternative left, so std::get cannot
        // throw here.
        lua_pushnumber(main, std::get<double>(arg));
      }
    }
    // lua_pcall removes the function and its arguments and leaves one value either way: the
    // result, or the error message. The stack is therefore equally high after a failure, and the
    // streamed text is read just in that case.
    EXPECT_EQ(lua_pcall(main, static_cast<int>(args.size()), 1, 0), 0) << lua_tostring(main, -1);
    return kxtest::LuaResult(main, top);
  }

  // Gives Lua a text that could not be written into a chunk without escaping; the chunk then
  // refers to it by the global's name.
  void SetGlobal(const char* name, const std::string& text) {
    lua_pushlstring(main, text.data(), text.size());
    lua_setglobal(main, name);
  }

  // Starts the text's function as the screen coroutine.
  void StartScreen(const char* text) { script->DoLuaString(text, -1, 0); }

  // Runs that many manager updates, for steps that do not finish inside the call that started
  // them, such as a posted message or a timeout.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) manager->Update();
  }

  // Declared before the platform and the manager, so it is destroyed after them and can still
  // collect lines while they close.
  TTraceLines trace;
  std::unique_ptr<TPlatform> platform;
  std::unique_ptr<TWindowManager> manager;
  // Root, script and main are borrowed pointers: the fixture does not delete them, and they must
  // not be used after TearDown.
  TScreen* root = nullptr;
  TWindowScript* script = nullptr;
  lua_State* main = nullptr;
};

TEST_F(WindowScriptTest, TheScreenLibraryDefinesItsConstants) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"kCenter", "80000"},          {"kMax", "160000"},
      {"kUserMessageBase", "1000"},  {"kLowMemoryWarning", "13"},
      {"kCommandOnly", "8"},         {"kModalClosed", "6"},
      {"kPushButtonAlignment", "5"}, {"kRadioButtonAlignment", "4"},
      {"kDeviceRelative", "32768"},  {"kTimeDefault", "-2"},
      {"kGameVersion", "version"},   {"gCurID", "100"},
  };
  for (const auto& [name, value] : cases) EXPECT_EQ(GlobalText(main, name), value) << name;
  // The front() in the message is evaluated just when the expectation fails, which means there is
  // a line to show; an empty list is not touched.
  EXPECT_TRUE(trace.lines.empty()) << trace.lines.front();
}

TEST_F(WindowScriptTest, AScreenScriptThatIsNotFoundIsTracedByName) {
  manager->RunScriptInWindow(root, "scripts/nowhere.lua");
  EXPECT_EQ(trace.lines,
            std::vector<std::string>{"ERROR: Screen script not found: scripts/nowhere.lua"});
  // One that is there runs, and says nothing of the kind.
  trace.lines.clear();
  ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/scripts/here.lua", "gRan = 1\n"));
  // The map is cleared and built again after the write, so that it takes in the new file before
  // the script is looked up by name.
  ClearFileMap();
  BuildFileMap();
  manager->RunScriptInWindow(root, "scripts/here.lua");
  EXPECT_TRUE(trace.lines.empty()) << trace.lines.front();
  EXPECT_EQ(Eval("return gRan"), "1");
}

TEST_F(WindowScriptTest, PushModalAnswersThePaddedIdText) {
  const std::string id = Eval("return PushModal('dlg')");
  // An assertion, not an expectation, because the next line reads the first character. Eight
  // characters that start with a space show that the id is padded on the left.
  ASSERT_EQ(id.size(), 8u);
  EXPECT_EQ(id[0], ' ');
  TWindow* top = manager->GetTopModal();
  ASSERT_NE(top, root);
  EXPECT_EQ(top->GetName(), str("dlg"));
  EXPECT_EQ(id, top->GetIdString().c_str());
  // The root screen counts too: root plus 'dlg' makes 2.
  EXPECT_EQ(Eval("return GetWindowDepth()"), "2");
  // The new modal window is the parent of windows created next.
  EXPECT_EQ(script->GetCurrentWindow(), top);

  // The id goes back exactly as it came, leading spaces included. Afterwards both the modal stack
  // and the parent for new windows must be back at the root.
  Eval("DoPopModal('" + id + "')");
  EXPECT_EQ(manager->GetTopModal(), root);
  EXPECT_EQ(script->GetCurrentWindow(), root);
}

TEST_F(WindowScriptTest, GetLabelNamesWhatItCouldNotRead) {
  Eval("MakeDialog{ Window{ name = 'plain' } }");
  EXPECT_EQ(Eval("return GetLabel('nope')"), "nope_is_not_found");
  EXPECT_EQ(Eval("return GetLabel('plain')"), "plain_is_not_a_TText_window_or_TButton");
}

TEST_F(WindowScriptTest, NestedSpecsBuildAWindowTree) {
  Eval(R"(MakeDialog{
    Window{ name = 'panel', x = 10, y = 20, w = 100, h = 50,
      Window{ name = 'inner', x = 5, y = 5, w = 10, h = 10 },
      Button{ name = 'ok', x = 50, y = 10, w = 30, h = 20 },
    },
  })");
  TWindow* panel = root->FindChild("panel", 1);
  ASSERT_NE(panel, nullptr);
  // The spec gives a position and a size, the rectangle holds edges: 10 + 100 = 110 and 20 + 50 =
  // 70.
  EXPECT_EQ(panel->GetRect(), TRect(10, 20, 110, 70));
  TWindow* inner = panel->FindChild("inner", 1);
  ASSERT_NE(inner, nullptr);
  // Relative to the parent: 5 + 10 = 15 on both axes, with nothing added for the panel's own
  // offset of 10, 20.
  EXPECT_EQ(inner->GetRect(), TRect(5, 5, 15, 15));
  EXPECT_NE(window_cast<TButton>(panel->FindChild("ok", 1)), nullptr);
  // Init and PostChildrenInit both ran.
  EXPECT_FALSE(inner->HasFlags(TWindow::kFlagBeforeInit));
  EXPECT_FALSE(panel->HasFlags(TWindow::kFlagBeforePostChildrenInit));
  // The stack is balanced again, and the last window's size is in Lua.
  EXPECT_EQ(script->GetWindowStack(), std::vector<TWindow*>{root});
  // 30x20 is the size of 'ok', the last window built. The panel's 100x50 is not put back once its
  // children are done, so a script must read these globals before it builds more windows.
  EXPECT_EQ(Eval("return gDialogWidth .. 'x' .. gDialogHeight"), "30x20");
}

TEST_F(WindowScriptTest, AnUnregisteredTypeNameCreatesNothing) {
  const size_t before = root->GetChildren().size();
  // Two ways to have no usable type: a name nobody registered, and a spec with no typename at all.
  // Neither may add a child or raise an error.
  Eval("GenericCreate{ typename = 'NoSuchWindow' }");
  Eval("GenericCreate{ }");
  EXPECT_EQ(root->GetChildren().size(), before);
  // Asking for an unknown type must not define a global of that name as a side effect.
  EXPECT_EQ(Eval("return NoSuchWindow"), "nil");
}

// A window whose Activate refuses it.
class TRefusingWindow : public TWindow {
 public:
  // Has the signature that RegisterWindowClass takes. The tests also compare its address to see
  // which factory a name leads to.
  static TWindow* Create() { return new TRefusingWindow(); }
  // The false answer is what makes the script put another window in this one's place.
  bool Activate() override { return false; }
};

TEST_F(WindowScriptTest, ARefusedWindowLeavesAPlaceholderForItsChildren) {
  manager->RegisterWindowClass("Refusing", &TRefusingWindow::Create);
  Eval("MakeDialog{ Refusing{ name = 'refused', Window{ name = 'child' } } }");
  // With -1 the search finds the child although it lies two levels below the root.
  TWindow* child = root->FindChild("child", -1);
  ASSERT_NE(child, nullptr);
  TWindow* placeholder = child->GetParent();
  // The child must not end up directly under the root: a window in between keeps the nesting the
  // spec asked for.
  ASSERT_NE(placeholder, root);
  EXPECT_STREQ(placeholder->ClassName(), "TWindow");
  EXPECT_EQ(placeholder->GetParent(), root);
  // The parent stack has to be balanced after a refusal too, or windows created later would land
  // under the wrong parent.
  EXPECT_EQ(script->GetWindowStack(), std::vector<TWindow*>{root});
}

TEST_F(WindowScriptTest, ClassesRegisteredWithTheManagerAreCreatableByName) {
  // Before and after the script was set: both reach Lua.
  manager->SetScript(nullptr);
  manager->RegisterWindowClass("Early", &TRefusingWindow::Create);
  manager->SetScript(script);
  manager->RegisterWindowClass("Late", &TWindow::Create);
  EXPECT_EQ(Eval("return type(Early)"), "function");
  EXPECT_EQ(script->FindWindowType("Early"), &TRefusingWindow::Create);
  EXPECT_EQ(Eval("return type(Late)"), "function");
  // A type's Lua function writes its name into the spec as typename and returns a function, so the
  // joined text is 'Late' followed by 'function'.
  EXPECT_EQ(Eval("local t = {}; local build = Late(t); return t.typename .. type(build)"),
            "Latefunction");
  EXPECT_EQ(script->FindWindowType("Late"), &TWindow::Create);
}

TEST_F(WindowScriptTest, TypeNamesReachLuaAsValuesNotSource) {
  // A name that would break (or inject into) generated source stays a plain value.
  const char* name = "Odd'); injected = true; --";
  manager->RegisterWindowClass(name, &TWindow::Create);
  // Looked up through the C API, because this name cannot be written as an identifier in a Lua
  // chunk.
  lua_getglobal(main, name);
  EXPECT_TRUE(lua_isfunction(main, -1));
  lua_pop(main, 1);
  // If the name had been pasted into source, its middle part would have run as a statement and set
  // this global.
  EXPECT_EQ(GlobalText(main, "injected"), "nil");
}

TEST_F(WindowScriptTest, TwoMessagesQueuedWhileTheScreenRunsComeBackNewestFirst) {
  // Called from inside the running coroutine: both messages are queued.
  static TWindowScript* current = nullptr;
  current = script;
  lua_register(main, "QueueTwo", [](lua_State*) -> int {
    current->QueueMessage(new TMessage(TMessage::kUserMessageBase, "first", nullptr), nullptr);
    current->QueueMessage(new TMessage(TMessage::kUserMessageBase, "second", nullptr), nullptr);
    return 0;
  });
  // The coroutine is running, not waiting, when QueueTwo is called, so neither message can resume
  // it. Both waits are then served from the queue, and the function finishes inside StartScreen
  // without a frame.
  StartScreen(R"(return function()
    QueueTwo()
    local a = WaitForMessage()
    local b = WaitForMessage()
    order = a.name .. "," .. b.name .. "," .. a.type
  end)");
  // The second message comes out first, so the queue works as a stack; 1000 is kUserMessageBase.
  EXPECT_EQ(GlobalText(main, "order"), "second,first,1000");
  EXPECT_EQ(script->GetActiveThread(), nullptr);
}

TEST_F(WindowScriptTest, AMessageResumesTheWaitingScreen) {
  StartScreen(R"(return function()
    local m = WaitForMessage()
    got = m.name .. ":" .. m.type
  end)");
  // StartScreen returns once the coroutine has reached its first wait, so the state can be checked
  // at once.
  EXPECT_EQ(script->GetWaitState(), TWindowScript::kWaitForMessage);
  // The waiting coroutine is resumed inside this call, so 'got' is set without a frame. The 3 in
  // the expected text is the value of kButtonPress.
  script->QueueMessage(new TMessage(TMessage::kButtonPress, "play", nullptr), nullptr);
  EXPECT_EQ(GlobalText(main, "got"), "play:3");
  EXPECT_EQ(script->GetWaitState(), TWindowScript::kWaitResumedByMessage);
  EXPECT_EQ(script->GetActiveThread(), nullptr);
}

TEST_F(WindowScriptTest, ACommandOfferedWhileTheScreenWaitsRunsInsideIt) {
  StartScreen(R"(return function()
    local m = WaitForMessage()
    finished = m.name
  end)");
  ASSERT_TRUE(script->IsSuspended());
  // A call made from outside while the coroutine waits is offered to it as a command; the
  // coroutine runs it and waits on.
  lua_State* thread = script->GetLuaState();
  // The chunk is left on top of this state's stack, which is where RunFunction picks it up.
  luaL_loadstring(thread, "inside = coroutine.running() ~= nil");
  EXPECT_EQ(script->RunFunction(0, 0), 0);
  EXPECT_EQ(GlobalText(main, "inside"), "true");
  // Still nil: the command ran inside WaitForMessage, and that call has not returned to the
  // screen's function.
  EXPECT_EQ(GlobalText(main, "finished"), "nil");
  EXPECT_EQ(script->GetWaitState(), TWindowScript::kWaitForMessage);
  script->QueueMessage(new TMessage(TMessage::kGeneric, "done", nullptr), nullptr);
  EXPECT_EQ(GlobalText(main, "finished"), "done");
}

// Offering a command runs a little Lua on the waiting coroutine; the count hook every script
// carries fires there now and then, and the coroutine must stay whole through it.
TEST_F(WindowScriptTest, ThousandsOfCommandsOfferedWhileTheScreenWaitsEachRunOnce) {
  // Calls HandleGetMessage directly, in a loop of its own. A command arrives with a nil message,
  // so both values are tested before use; the loop ends on the message named 'done'.
  StartScreen(R"(return function()
    while true do
      local m, c = HandleGetMessage()
      if c then c() end
      if m and m.name == "done" then break end
    end
    finished = true
  end)");
  ASSERT_TRUE(script->IsSuspended());
  // Many rounds, so that the count hook gets the chance to fire while a command is being offered.
  for (int i = 0; i < 5000; ++i) {
    lua_State* thread = script->GetLuaState();
    luaL_loadstring(thread, "runs = (runs or 0) + 1");
    // Assertions stop at the first bad round, and the streamed number tells which one it was.
    ASSERT_EQ(script->RunFunction(0, 0), 0) << i;
    ASSERT_TRUE(script->IsSuspended()) << i;
  }
  // Exactly 5000: a lost command would leave the counter lower, a repeated one would push it
  // higher.
  EXPECT_EQ(GlobalText(main, "runs"), "5000");
  script->QueueMessage(new TMessage(TMessage::kGeneric, "done", nullptr), nullptr);
  EXPECT_EQ(GlobalText(main, "finished"), "true");
}

// A command that ends the screen coroutine runs once.
TEST_F(WindowScriptTest, ACommandThatEndsTheScreenRunsOnce) {
  StartScreen(R"(return function()
    WaitForMessage()
  end)");
  lua_State* thread = script->GetLuaState();
  // The counter goes up before the error is raised, so it tells how often the chunk was started.
  // The error then ends the coroutine from inside.
  luaL_loadstring(thread, "runs = (runs or 0) + 1; error('stop')");
  script->RunFunction(0, 0);
  // A value of 2 would mean that the command was run a second time after the coroutine had died
  // under it.
  EXPECT_EQ(GlobalText(main, "runs"), "1");
  EXPECT_EQ(script->GetActiveThread(), nullptr);
}

TEST_F(WindowScriptTest, AButtonCommandResumesTheScreenWithNilAndTheFunction) {
  StartScreen(R"(return function()
    local m, c = HandleGetMessage()
    shape = tostring(m) .. "," .. type(c)
  end)");
  lua_State* thread = script->GetLuaState();
  // This chunk is not called, since the screen just reports the types it was given. InjectFunction
  // takes it from the top of this stack.
  luaL_loadstring(thread, "return 1");
  script->InjectFunction();
  EXPECT_EQ(GlobalText(main, "shape"), "nil,function");
}

TEST_F(WindowScriptTest, AMessageWithACommandRunsTheCommandAndKeepsWaiting) {
  StartScreen(R"(return function()
    local m = WaitForMessage()
    last = m.name
  end)");
  luaL_loadstring(main, "ran = (ran or 0) + 1; return 'yield result'");
  // Takes the function loaded on the line above from the stack. The object stays with the test;
  // QueueMessage gets a pointer to it.
  TLuaFunction command(main);
  script->QueueMessage(new TMessage(TMessage::kCommandOnly, "LuaAction:ok", nullptr), &command);
  EXPECT_EQ(GlobalText(main, "ran"), "1");
  // What the command returns is left in gYieldResult, where screen code can read it afterwards.
  EXPECT_EQ(GlobalText(main, "gYieldResult"), "yield result");
  // WaitForMessage ran the command but did not hand its message to the caller; the next plain
  // message is the one it returns.
  EXPECT_EQ(GlobalText(main, "last"), "nil");
  script->QueueMessage(new TMessage(TMessage::kGeneric, "next", nullptr), nullptr);
  EXPECT_EQ(GlobalText(main, "last"), "next");
}

// A button's command made by a script that has closed since refers to nothing: its message
// reaches the screen with no command, whether the screen waits for it or it is queued.
TEST_F(WindowScriptTest, ACommandWhoseScriptClosedComesAsNoCommand) {
  // A second script with a Lua state of its own, so closing it leaves the script under test
  // untouched.
  auto other = std::make_unique<TScript>();
  lua_State* otherState = other->GetLuaState();
  luaL_loadstring(otherState, "ran = true");
  TLuaFunction command(otherState);
  // Closed before the command is offered; from here on the command's function no longer exists.
  other.reset();

  StartScreen(R"(return function()
    local m, c = HandleGetMessage()
    heard = m.name .. "," .. type(c)
  end)");
  ASSERT_EQ(script->GetWaitState(), TWindowScript::kWaitForMessage);
  script->QueueMessage(new TMessage(TMessage::kButtonPress, "press", nullptr), &command);
  EXPECT_EQ(GlobalText(main, "heard"), "press,nil");
  // The screen function must have ended, or the next message would resume it and not be queued.
  ASSERT_EQ(script->GetActiveThread(), nullptr);

  // Queued: the message alone, and what lay on the stack stays there.
  const int top = lua_gettop(main);
  // A marker on the stack: if queueing a message without a command popped or pushed one value too
  // many, the marker would no longer be on top at height top + 1.
  lua_pushstring(main, "below");
  script->QueueMessage(new TMessage(TMessage::kButtonPress, "later", nullptr), &command);
  EXPECT_EQ(lua_gettop(main), top + 1);
  EXPECT_STREQ(lua_tostring(main, -1), "below");
  lua_pop(main, 1);
  // One message and no command: the dead command adds no entry to the command queue.
  EXPECT_EQ(Eval("return #gMessageQueue .. ' ' .. #gCommandQueue"), "1 0");
}

TEST_F(WindowScriptTest, ADeferredCommandRunsOutsideTheCoroutine) {
  // The bare yield does not wait for a message. The script finds gDeferredCommand set, runs it in
  // the main state and resumes the coroutine with its result. In Lua 5.1 coroutine.running() is
  // nil outside a coroutine, which is what the function checks.
  StartScreen(R"(return function()
    gDeferredCommand = function() return coroutine.running() == nil end
    outside = coroutine.yield()
  end)");
  EXPECT_EQ(GlobalText(main, "outside"), "true");
  // Cleared once it has run, so a later yield does not run it again.
  EXPECT_EQ(GlobalText(main, "gDeferredCommand"), "nil");
  // The movie wrappers use it: this platform opens no movie.
  StartScreen("return function() started = StartMovie('intro', false, true) end");
  EXPECT_EQ(GlobalText(main, "started"), "false");
}

TEST_F(WindowScriptTest, HandleGetMessageOutsideTheCoroutineIsAnError) {
  // Eval gives the first result, which is pcall's success flag, so the error itself is not
  // compared.
  EXPECT_EQ(Eval("return pcall(HandleGetMessage)"), "false");
  // The failed call must not leave the script believing that a screen waits.
  EXPECT_EQ(script->GetWaitState(), TWindowScript::kWaitNew);
}

TEST_F(WindowScriptTest, DoModalStringWithoutAScriptOpensNothing) {
  EXPECT_EQ(Eval("return DoModalString('')"), "nil");
  EXPECT_EQ(Eval("return DoModalString(nil)"), "nil");
  // The one entry is the root screen, so neither call pushed a modal window.
  EXPECT_EQ(manager->GetModalStack().size(), 1u);
}

TEST_F(WindowScriptTest, ACloseMessageForAnotherWindowIsRemembered) {
  StartScreen(R"(return function()
    WaitForCloseMessage("other")
    WaitForCloseMessage("mine")
    closed = "both"
  end)");
  // The screen waits for 'other' at this point, so this message does not end the wait; it is
  // recorded as gClosedWindows.mine.
  script->QueueMessage(new TMessage(TMessage::kModalClosed, "mine", nullptr), nullptr);
  EXPECT_EQ(Eval("return gClosedWindows.mine"), "true");
  script->QueueMessage(new TMessage(TMessage::kModalClosed, "other", nullptr), nullptr);
  // The first wait is over and the second has begun, yet it does not look at the mark already
  // there before it sleeps.
  EXPECT_EQ(GlobalText(main, "closed"), "nil");
  // The mark is read after the next message or timeout.
  Frames(1);
  EXPECT_EQ(GlobalText(main, "closed"), "both");
  // The mark is used up by the wait it ended, so a later window of the same name has to send its
  // own close message.
  EXPECT_EQ(Eval("return gClosedWindows.mine"), "nil");
}

TEST_F(WindowScriptTest, LuaMessagesTravelAsThemselves) {
  // The wait is repeated because it can return nil without a message. rawequal compares identity
  // and ignores metamethods: the table received must be the very one posted, not a copy.
  StartScreen(R"(return function()
    sent = CreateNamedMessage(kUserMessageBase + 1, "ping")
    PostMessage(sent)
    local m
    repeat m = WaitForMessage() until m
    same = rawequal(m, sent)
    kind = m.type .. m.name .. tostring(m.other)
  end)");
  Frames(2);
  EXPECT_EQ(GlobalText(main, "same"), "true");
  // 1000 + 1 is the type, followed by the name; 'other' was not set on the message and so reads as
  // nil.
  EXPECT_EQ(GlobalText(main, "kind"), "1001pingnil");
}

TEST_F(WindowScriptTest, ButtonNamesReachLuaAsValues) {
  // Text that would end a long string or inject code when formatted into source.
  const char* names[] = {"play", "]]; injected = true; --[[", "quote ' and \" and \\"};
  for (const char* name : names) {
    script->SetButtonName(name);
    EXPECT_EQ(Eval("return GetButtonName()"), name);
  }
  EXPECT_EQ(GlobalText(main, "injected"), "nil");
}

TEST_F(WindowScriptTest, ASplashWithoutMovieOrGraphicOpensAndClosesItsWindow) {
  StartScreen(R"(return function()
    DisplaySplash(nil, nil, 100)
    depth = GetWindowDepth()
  end)");
  // A depth of 1 is the root alone, so the splash window is gone by the time DisplaySplash
  // returns. No frame is run here.
  EXPECT_EQ(GlobalText(main, "depth"), "1");
  EXPECT_EQ(manager->GetTopModal(), root);
  EXPECT_EQ(script->GetActiveThread(), nullptr);
}

TEST_F(WindowScriptTest, APauseForAKeyKeepsOtherMessagesForLater) {
  // The time is so long that the key, not the timeout, is what ends the pause in this test.
  StartScreen(R"(return function()
    Pause(1000000, true)
    local kept = WaitForMessage()
    result = kept.name
  end)");
  script->QueueMessage(new TMessage(TMessage::kButtonPress, "kept", nullptr), nullptr);
  // The button message did not end the pause. It is set aside, and the wait after the pause
  // receives it without a new message being sent.
  EXPECT_EQ(GlobalText(main, "result"), "nil");
  script->QueueMessage(new TMessage(TMessage::kPressAnyKey, "key:a", nullptr), nullptr);
  EXPECT_EQ(GlobalText(main, "result"), "kept");
}

TEST_F(WindowScriptTest, FlushMessagesEmptiesBothQueues) {
  // No screen is running, so the message is not delivered but stays in the queue.
  script->QueueMessage(new TMessage(TMessage::kGeneric, "old", nullptr), nullptr);
  EXPECT_EQ(Eval("return #gMessageQueue"), "1");
  StartScreen(R"(return function()
    FlushMessages()
    flushed = #gMessageQueue + #gCommandQueue
  end)");
  // It waits 1 ms for a message that does not come.
  for (int i = 0; i < 100 && script->GetActiveThread(); ++i) {
    TPlatform::Sleep(2);
    Frames(1);
  }
  EXPECT_EQ(GlobalText(main, "flushed"), "0");
}

TEST_F(WindowScriptTest, RandRangeKeepsNegativeRangesNegative) {
  // The values are random, so the bounds are checked over 20 draws and not one value. std::stoi
  // throws if the answer is no number.
  for (int i = 0; i < 20; ++i) {
    const int value = std::stoi(Eval("return RandRange(-10, -5)"));
    EXPECT_GE(value, -10);
    EXPECT_LE(value, -5);
  }
  EXPECT_EQ(Eval("return RandRange(3, 3)"), "3");
}

TEST_F(WindowScriptTest, HotKeyLabelHelpers) {
  // The last character of the key name is what gets marked, in either case: 'alt-s' finds the S of
  // Settings. StripKeyFromLabel returns two values; the bar in 'Play|' shows that the second is an
  // empty string and not nil, since table.concat would write no bar for a nil.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"TagHotKey('alt-s', 'Settings')", "<u>S</u>ettings"},
      {"TagHotKey('', 'Settings')", "Settings"},
      {"TagHotKey('alt-q', 'Settings')", "Settings"},
      {"TagHotKey('x', 'Max')", "Ma<u>x</u>"},
      {"table.concat({StripKeyFromLabel('&Play')}, '|')", "Play|@P"},
      {"table.concat({StripKeyFromLabel('Play')}, '|')", "Play|"},
      {"table.concat({StripKeyFromLabel('Pl&')}, '|')", "Pl|"},
  };
  for (const auto& [call, expected] : cases) EXPECT_EQ(Eval("return " + call), expected) << call;
}

TEST_F(WindowScriptTest, ScreenLibraryHelpers) {
  // Color divides by 255 and fills in an alpha of 1, FColor passes its numbers through.
  // DistributeX(3) splits a width of 100 into 3 + 1 gaps of 25, giving 25, 50, 75. Returnsub goes
  // back to timeline t1 at the key frame after the saved one, 4 + 1 = 5, hence 't15'.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"table.concat(Color(255, 0, 0), ',')", "1,0,0,1"},
      {"table.concat(FColor(0.5, 0, 1, 0.25), ',')", "0.5,0,1,0.25"},
      {"GetString('#literal', 1)", "literal"},
      // A false key in the spec falls back to the default style chain.
      {"(function() SetDefaultStyle({ parent = { font = 'base' } });"
       " local v = GetTag({ font = false }, 'font'); SetDefaultStyle({}); return v end)()",
       "base"},
      {"(function() gDialogWidth = 100; return table.concat(DistributeX(3), ',') end)()",
       "25,50,75"},
      {"(function() thisAnim = { stack = {}, current = { a = 't1', kf = 4 } };"
       " Gosub('t2', 7); Returnsub();"
       " return thisAnim.switchtotimeline .. thisAnim.jumpto end)()",
       "t15"},
  };
  for (const auto& [call, expected] : cases) EXPECT_EQ(Eval("return " + call), expected) << call;
}

TEST_F(WindowScriptTest, DelayedUnloadsAreFlushedInOrder) {
  // Replaces the global Unload with a recorder that notes its two arguments, so the order of the
  // calls can be read back as text.
  Eval("unloaded = {}; Unload = function(s, t) unloaded[#unloaded + 1] = s .. '/' .. t end");
  // The second Flush finds nothing left; if the first had not emptied the list, both entries would
  // show up twice.
  Eval("DelayedUnload('a', 'x'); DelayedUnload('b', 'y'); Flush(); Flush()");
  EXPECT_EQ(Eval("return table.concat(unloaded, ',')"), "a/x,b/y");
}

TEST_F(WindowScriptTest, SpritesAreBuiltUnderTheRootSprite) {
  Eval(R"(MakeSpriteLibrary{
    Sprite{ name = 'back', layer = 2,
      AnimatedSprite{ name = 'hero', layer = 1 },
    },
  })");
  const std::shared_ptr<TSprite>& rootSprite = script->GetRootSprite();
  // One child, not two: 'hero' hangs below 'back', as the spec nests it.
  ASSERT_EQ(rootSprite->GetChildren().size(), 1u);
  std::shared_ptr<TSprite> back = rootSprite->GetChildren()[0];
  EXPECT_EQ(back->GetName(), str("back"));
  EXPECT_EQ(back->GetLayer(), 2);
  ASSERT_EQ(back->GetChildren().size(), 1u);
  EXPECT_STREQ(back->GetChildren()[0]->ClassName(), "TAnimatedSprite");
  // The root sprite alone is left on the stack, so the pushes made while building were all undone.
  EXPECT_EQ(script->GetSpriteStack().size(), 1u);

  // The sprite is found by name although it is not a direct child of the root sprite.
  Eval("RemoveSprite('hero')");
  EXPECT_TRUE(back->GetChildren().empty());
}

TEST_F(WindowScriptTest, SetWindowVisibleSearchesTheModalWindowsFromTheTop) {
  Eval("MakeDialog{ Window{ name = 'below' } }");
  Eval("PushModal('dlg'); MakeDialog{ Window{ name = 'above' } }");
  TWindow* below = root->FindChild("below", -1);
  ASSERT_NE(below, nullptr);
  // 'below' belongs to the root screen while 'dlg' is on top, so the search has to go past the top
  // modal window.
  EXPECT_EQ(Eval("return SetWindowVisible('below', false)"), "true");
  EXPECT_FALSE(below->HasFlags(TWindow::kFlagVisible));
  EXPECT_EQ(Eval("return SetWindowVisible('missing', false)"), "false");
  // kCenter is 80000, so Lua passes 79990. It is read as 10 to the left of the centre, 1024 / 2 -
  // 10 = 502, while the plain 5 is taken as it stands.
  Eval("SetPosition('above', kCenter - 10, 5)");
  TWindow* above = manager->GetTopModal()->FindChild("above", -1);
  EXPECT_EQ(above->GetRect().left, 512 - 10);
  EXPECT_EQ(above->GetRect().top, 5);
}

// Text that would end a long string, a quoted string or the chunk if it were made into source.
const std::string kOddText = "]]; injected = true; --[[ 'q' \"qq\" \\";

TEST_F(WindowScriptTest, LabelsOfTextWindowsAndButtonCaptions) {
  // The std::string is spelled out because TLuaArg also holds a bool, and under older variant
  // conversion rules a bare literal, being a pointer, would become true.
  Call("PushModal", {std::string("dlg")});
  Eval(R"(MakeDialog{
    Text{ name = 'title', w = 100, h = 20, label = 'Start' },
    Button{ name = 'go', w = 40, h = 20,
      Text{ name = 'label', w = 40, h = 20, label = 'Go' },
    },
    Button{ name = 'bare', w = 10, h = 10 },
    Bitmap{ name = 'pic' },
  })");
  // A button's caption is the label of its Text child. 'bare' has no such child and answers with
  // an empty label, not with one of the error texts.
  const std::vector<std::pair<std::string, std::string>> built = {
      {"title", "Start"},
      {"go", "Go"},
      {"bare", ""},
      {"pic", "pic_is_not_a_TText_window_or_TButton"},
      {"nope", "nope_is_not_found"},
  };
  for (const auto& [name, label] : built) EXPECT_EQ(Call("GetLabel", {name}), label) << name;

  // Set from Lua, read back from Lua and from the windows.
  const std::vector<std::pair<std::string, std::string>> set = {
      {"title", kOddText}, {"go", kOddText}, {"bare", ""}};
  // For 'bare' the new text has nowhere to go, so it still reads back as empty; the other two
  // return the odd text unchanged.
  for (const auto& [name, shown] : set) {
    Call("SetLabel", {name, kOddText});
    EXPECT_EQ(Call("GetLabel", {name}), shown) << name;
  }
  TWindow* top = manager->GetTopModal();
  EXPECT_EQ(window_cast<TText>(top->FindChild("title", -1))->GetLabel(), str(kOddText.c_str()));
  EXPECT_EQ(window_cast<TButton>(top->FindChild("go", -1))->GetLabel(), str(kOddText.c_str()));
  EXPECT_EQ(GlobalText(main, "injected"), "nil");
}

TEST_F(WindowScriptTest, ButtonToggleStatesAcrossModalWindows) {
  // Built before the push, so 'sound' lies in the root screen and 'music' in the modal window
  // above it.
  Eval("MakeDialog{ Button{ name = 'sound', type = kToggle, w = 10, h = 10 } }");
  Call("PushModal", {std::string("dlg")});
  Eval(R"(MakeDialog{
    Button{ name = 'music', type = kToggle, w = 10, h = 10 },
    Window{ name = 'plain' },
  })");
  auto* below = window_cast<TButton>(root->FindChild("sound", 1));
  auto* above = window_cast<TButton>(manager->GetTopModal()->FindChild("music", 1));
  ASSERT_NE(below, nullptr);
  ASSERT_NE(above, nullptr);

  // Found in the screen below the top one as well.
  for (const char* name : {"sound", "music", "plain", "missing"}) {
    Call("SetButtonToggleState", {std::string(name), true});
  }
  EXPECT_TRUE(below->GetToggleState());
  EXPECT_TRUE(above->GetToggleState());
  // The on state of a toggle button shows layer 1.
  EXPECT_EQ(above->GetLayer(), 1);
  // Switched off from C++, so the two buttons differ and the answers below show that Lua reads
  // each button's own state.
  above->SetToggleState(false);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"sound", "true"}, {"music", "false"}, {"plain", "false"}, {"missing", "false"}};
  for (const auto& [name, state] : cases) {
    EXPECT_EQ(Call("GetButtonToggleState", {name}), state) << name;
  }
  Call("SetButtonToggleState", {std::string("sound"), false});
  EXPECT_FALSE(below->GetToggleState());
}

TEST_F(WindowScriptTest, SetCommandGivesTheButtonALuaAction) {
  Call("PushModal", {std::string("dlg")});
  Eval("MakeDialog{ Button{ name = 'go', w = 10, h = 10 } }");
  auto* go = window_cast<TButton>(manager->GetTopModal()->FindChild("go", -1));
  ASSERT_NE(go, nullptr);
  // Renamed from C++ and passed through a global, so the odd text is not written into a Lua chunk.
  // SetCommand then has to find the button by exactly this name.
  go->SetName(kOddText.c_str());
  SetGlobal("buttonName", kOddText);
  Eval("SetCommand(buttonName, function() ran = GetButtonName() end)");
  TButton::Action* action = go->GetAction();
  ASSERT_NE(dynamic_cast<TButton::LuaAction*>(action), nullptr);

  // A command that is no function is refused and the action stays.
  Eval("SetCommand(buttonName, 'print(1)')");
  // Compares the pointer: the refused call must not have replaced the action by another one of the
  // same kind.
  EXPECT_EQ(go->GetAction(), action);
  ASSERT_EQ(trace.lines.size(), 1u);
  EXPECT_NE(trace.lines[0].find("SetCommand"), std::string::npos) << trace.lines[0];

  // Pressed while the screen waits: the function runs inside the screen, which waits on.
  StartScreen(R"(return function()
    local m = WaitForMessage()
    last = m.name
  end)");
  go->Press();
  // The press takes effect through later updates. Inside the command, GetButtonName must give the
  // name of the button that was pressed.
  Frames(2);
  EXPECT_EQ(GlobalText(main, "ran"), kOddText);
  EXPECT_EQ(GlobalText(main, "injected"), "nil");
}

// The file-texture maker of these tests: 16 x 8 textures, none for "missing.png".
std::shared_ptr<TTexture> SixteenByEight(const str& name) {
  // A null texture is how the maker reports that there is no such file.
  if (name == str("missing.png")) return nullptr;
  return FW51::testing::TTestTexture::Make(16, 8, name);
}

TEST_F(WindowScriptTest, SetBitmapGivesTheImageItsTexture) {
  // A scope object, so the previous maker is restored even when an assertion leaves the test
  // early. Otherwise later tests would get these textures too.
  struct TMakerScope {
    TTexture::TFileTextureMaker previous = TTexture::SetFileTextureMaker(&SixteenByEight);
    ~TMakerScope() { TTexture::SetFileTextureMaker(previous); }
  } maker;
  Call("PushModal", {std::string("dlg")});
  Eval("MakeDialog{ Bitmap{ name = 'pic', w = 3, h = 3 }, Window{ name = 'plain' } }");
  auto* pic = window_cast<TImage>(manager->GetTopModal()->FindChild("pic", -1));
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(Call("ImageLoaded", {std::string("pic")}), "false");

  // The rows run in order on the same image, so an expected size can come from the row before.
  // Scale 2 makes 16 x 8 into 32 x 16 and scale 0.5 makes it 8 x 4; the rows after that change
  // nothing and must keep 8 x 4.
  const struct {
    const char* function;
    std::vector<TLuaArg> args;
    const char* loaded;
    int width, height;
    size_t traces;
  } cases[] = {
      {"_SetBitmap", {std::string("pic"), std::string("art/a.png"), 2.0}, "true", 32, 16, 0},
      {"SetBitmap", {std::string("pic"), std::string("art/a.png")}, "true", 16, 8, 0},
      // A missing texture: nothing drawn, the size kept.
      {"SetBitmap", {std::string("pic"), std::string("missing.png")}, "false", 16, 8, 0},
      {"_SetBitmap", {std::string("pic"), std::string("art/b.png"), 0.5}, "true", 8, 4, 0},
      // Scales whose size no int holds are refused.
      {"_SetBitmap", {std::string("pic"), std::string("art/c.png"), NAN}, "true", 8, 4, 1},
      {"_SetBitmap", {std::string("pic"), std::string("art/c.png"), 1e30}, "true", 8, 4, 1},
      {"_SetBitmap", {std::string("pic"), std::string("art/c.png"), -INFINITY}, "true", 8, 4, 1},
      // Not an image, or no window: nothing happens.
      {"_SetBitmap", {std::string("plain"), std::string("art/a.png"), 1.0}, "true", 8, 4, 0},
      {"_SetBitmap", {std::string("nope"), std::string("art/a.png"), 1.0}, "true", 8, 4, 0},
  };
  for (const auto& c : cases) {
    // Cleared for each row, because the trace count belongs to that row alone.
    trace.lines.clear();
    Call(c.function, c.args);
    EXPECT_EQ(Call("ImageLoaded", {std::string("pic")}), c.loaded) << c.function;
    EXPECT_EQ(pic->GetWidth(), c.width) << c.function;
    EXPECT_EQ(pic->GetHeight(), c.height) << c.function;
    EXPECT_EQ(trace.lines.size(), c.traces) << c.function;
  }
  // The last accepted texture: the refused scales must leave the old one in place, not just the
  // old size.
  EXPECT_EQ(pic->GetTexture()->GetName(), str("art/b.png"));
  EXPECT_EQ(Call("ImageLoaded", {std::string("plain")}), "false");
  EXPECT_EQ(Call("ImageLoaded", {std::string("nope")}), "false");
}

TEST_F(WindowScriptTest, SelectLayerPicksTheLayerOfTheWindowBeingBuilt) {
  // SelectLayer stands between the children and applies to those after it, so 'hover' goes to
  // layer 2. On 'plain', which is no button, it must do no harm.
  Eval(R"(MakeDialog{
    Button{ name = 'b', w = 10, h = 10, SelectLayer(2), Window{ name = 'hover', w = 5, h = 5 } },
    Window{ name = 'plain', SelectLayer(1) },
  })");
  auto* button = window_cast<TButton>(root->FindChild("b", -1));
  ASSERT_NE(button, nullptr);
  TWindow* hover = button->FindChild("hover", 1);
  ASSERT_NE(hover, nullptr);
  // Looks in the layer's own window list, since FindChild does not say which layer a window is in.
  auto holds = [&](int layer) {
    const std::list<TWindow*>& windows = *button->GetLayerWindows(layer);
    return std::find(windows.begin(), windows.end(), hover) != windows.end();
  };
  EXPECT_TRUE(holds(2));
  EXPECT_FALSE(holds(0));
  // The button shows its normal layer after it was built.
  EXPECT_EQ(button->GetLayer(), 0);
  // Its layer is not the one shown, so the window is hidden even though it was just created.
  EXPECT_FALSE(hover->HasFlags(TWindow::kFlagVisible));

  // DoSelectLayer acts on the window on top of the parent stack, so the button has to be pushed
  // first and popped afterwards to keep the stack balanced.
  script->PushParentWindow(button);
  Eval("DoSelectLayer(2)");
  EXPECT_EQ(button->GetLayer(), 2);
  EXPECT_TRUE(hover->HasFlags(TWindow::kFlagVisible));
  script->PopParentWindow();
}

TEST(WindowScriptStartUpTest, ThePlatformGivesItsWindowManagerAScript) {
  // Written before the platform is made, because the string table is loaded while the platform
  // starts.
  ASSERT_TRUE(kxtest::WriteFile(
      kxtest::AssetDir() + "/strings.xml",
      "<?xml version=\"1.0\"?>\n<Workbook><Table><Row><Cell><Data>HELLO</Data></Cell>"
      "<Cell><Data>Hello</Data></Cell></Row></Table></Workbook>\n"));
  TTraceLines trace;
  // The platform object owns the manager and deletes it first, then its tasks with the script.
  auto* manager = new TWindowManager;
  auto platform = kxtest::MakePlatform(manager, new TAssetManager, new TStringTable);
  TWindowScript* script = manager->GetScript();
  ASSERT_NE(script, nullptr);
  EXPECT_TRUE(platform->GetTaskList()->Contains(script));
  // strings.xml was loaded: labels are translated.
  EXPECT_TRUE(script->GetTranslateLabels());
  // Set on the manager and read on the script, which shows that the manager passes the setting on.
  EXPECT_TRUE(manager->SetTranslateLabels(false));
  EXPECT_FALSE(script->GetTranslateLabels());
  // Under ASan this shows that neither outlives the other badly.
  platform.reset();
}

// The whole path on the offscreen GL context: a screen file opened with DoModal from the screen
// coroutine waits for its close message, which a button press raises.
class WindowScriptScreenTest : public WindowScriptTest {
 protected:
  void SetUp() override {
    // If this fails, the base SetUp is not reached and googletest still calls TearDown; the base
    // class's unique_ptr resets then act on null, which is harmless.
    ASSERT_TRUE(context.IsValid());
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->OnSetting("initcache", "1");
    renderer->SetViewport(TRect(0, 0, 64, 64));
    renderer->PushClipRect(TRect(0, 0, 64, 64));
    // Like the renderer settings, the screen file is in place before the base SetUp starts the
    // platform.
    ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/dialog.lua", R"(MakeDialog{
      Window{ name = 'panel', x = 4, y = 4, w = 40, h = 40,
        Window{ name = 'inner', x = 2, y = 2, w = 10, h = 10 },
        Button{ name = 'ok', x = 20, y = 20, w = 10, h = 10 },
      },
    })"));
    WindowScriptTest::SetUp();
  }
  void TearDown() override {
    // The windows go before the renderer instance is deleted, the reverse of the order in SetUp.
    WindowScriptTest::TearDown();
    TRenderer::DeleteInstance();
  }

  // A member, so it is made before SetUp runs and destroyed after TearDown: the renderer has a GL
  // context for its whole life.
  kxtest::TScopedGLContext context{64, 64};
};

TEST_F(WindowScriptScreenTest, DoModalWaitsForTheCloseMessage) {
  StartScreen(R"(return function()
    result = DoModal('dialog.lua')
    after = GetWindowDepth()
  end)");
  TWindow* dialog = manager->GetTopModal();
  ASSERT_NE(dialog, root);
  EXPECT_EQ(dialog->GetName(), str("dialog.lua"));
  TWindow* panel = dialog->FindChild("panel", 1);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->FindChild("inner", 1), nullptr);
  auto* ok = window_cast<TButton>(panel->FindChild("ok", 1));
  ASSERT_NE(ok, nullptr);
  // The modal window grew around its children.
  EXPECT_EQ(dialog->GetWidth(), 1024);

  // It waits, frame after frame, and draws.
  for (int i = 0; i < 3; ++i) {
    manager->Update();
    manager->Draw();
  }
  EXPECT_EQ(manager->GetTopModal(), dialog);
  EXPECT_TRUE(script->IsSuspended());
  // DoModal has not returned yet, so the line after it has not run.
  EXPECT_EQ(GlobalText(main, "after"), "nil");

  // Set before the press, while the coroutine waits: DoModal hands this value to its caller and
  // clears the global, as the checks below show.
  Eval("gReturnValue = 'ok'");
  // Added to the flags the button already has; assigning the close flag alone would drop them.
  ok->SetFlags(ok->GetFlags() | TWindow::kFlagClose);
  ok->Press();
  Frames(3);
  EXPECT_EQ(manager->GetTopModal(), root);
  EXPECT_EQ(GlobalText(main, "result"), "ok");
  EXPECT_EQ(GlobalText(main, "after"), "1");
  EXPECT_EQ(GlobalText(main, "gReturnValue"), "nil");
  EXPECT_EQ(script->GetActiveThread(), nullptr);
  // Draws once more with the dialog gone, so that anything still referring to its windows would
  // show up here.
  manager->Draw();
}

}  // namespace
}  // namespace FW51
