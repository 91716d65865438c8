/*
 * Makes real buttons from Lua tables inside a dialog, drives them by direct mouse calls, manager
 * events or touches, and checks states, layers, messages and sounds. Posted messages wait in the
 * manager's queue, so tests call DispatchMessages before they look at what arrived. The log then
 * holds what the panel received, seen what the manager's listener received, and lines the trace
 * output. Derived fixtures add a window script or a sound manager and undo that before the base
 * fixture closes the windows.
 */
#include "windows/button.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/file.h"
#include "render/test_texture.h"
#include "script/lua_function.h"
#include "script/lua_table.h"
#include "script/script.h"
#include "script/script_test_support.h"
#include "script/window_style.h"
#include "sound/ogg_data_source.h"
#include "sound/sound_data_source.h"
#include "sound/sound_manager.h"
#include "sound/sound_test_fixtures.h"
#include "windows/image.h"
#include "windows/text.h"
#include "windows/window_script.h"
#include "windows/window_test_support.h"

namespace FW51 {
namespace {

using testing::TLogListener;
using testing::TLogWindow;
using TInfo = TEvent::TTouchInfo;

// A texture whose pixels can be read through Lock.
class TPixelTexture : public FW51::testing::TTestTexture {
 public:
  // The pitch is given in pixels. One larger than the width leaves spare cells at the end of the
  // row, which shows whether a reader steps by pitch or by width.
  TPixelTexture(unsigned width, unsigned height, int pitch)
      : TTestTexture(width, height), pitch(pitch), pixels(static_cast<size_t>(pitch) * height) {}
  bool Lock(TColor32** out, int* outPitch, int) override {
    *out = pixels.data();
    *outPitch = pitch;
    return true;
  }
  int pitch;
  std::vector<TColor32> pixels;
};

// Runs a callback when the button is clicked.
class TCallbackAction : public TButton::Action {
 public:
  explicit TCallbackAction(std::function<void(TButton*)> run) : run(std::move(run)) {}
  void Run(TButton* button) override { run(button); }
  std::function<void(TButton*)> run;
};

// Puts a logging panel into a top dialog, since a click has to come from the top modal window to
// count and the command goes to the button's parent.
class ButtonTest : public testing::WindowManagerTest {
 protected:
  void SetUp() override {
    WindowManagerTest::SetUp();
    dialog = PushDialog("dialog");
    panel = new TLogWindow(&log, "panel", 0, 0, 500, 500);
    // The panel keeps the button messages it gets, so a test finds them in its log.
    panel->consumeMessages = true;
    dialog->AddChild(panel, true);
    manager.AddMessageListener(new TLogListener(&seen));
  }
  void TearDown() override {
    // The dispatcher is a shared instance. Cancelling the touches and then dispatching an empty
    // list gives it a round without fingers, so that none is carried over into the next test.
    TTouchDispatcher::GetInstance()->CancelAllTouches();
    TKxVectorList<TInfo> none;
    TTouchDispatcher::GetInstance()->Dispatch(none);
    // The buttons' Lua commands go while the script that made them still runs.
    manager.CloseAllWindows();
  }

  // A button made from the Lua table text as the window script makes it, inside the panel.
  TButton* Make(const std::string& table, TWindow* into = nullptr) {
    // The script leaves the table as its one result, and the TLuaTable made next from the same Lua
    // state picks it up.
    script.DoLuaString(("return " + table).c_str(), -1, 1);
    TLuaTable spec(script.GetLuaState());
    TWindowStyle style(&spec);
    auto* button = static_cast<TButton*>(TButton::Create());
    button->SetFlags(button->GetFlags() | TWindow::kFlagBeforeInit |
                     TWindow::kFlagBeforePostChildrenInit);
    (into ? into : panel)->AddChild(button, true);
    // The button is already in the panel here: with "on = true" a radio button looks for its group
    // through its parent during Init.
    button->Init(style);
    button->PostChildrenInit(style);
    return button;
  }

  // A press and release at the point (button coordinates).
  static void Tap(TButton* button, TPoint at = TPoint(5, 5)) {
    // Calls the button directly, without the manager's search for the window under the pointer, so
    // it works on covered buttons too. The default point lies inside the 10-pixel buttons used
    // here.
    button->OnMouseDown(at);
    button->OnMouseUp(at);
  }

  // Sends a single finger in root coordinates and answers whether the dispatcher found a taker.
  bool Touch(int id, int phase, int x, int y) {
    TKxVectorList<TInfo> list;
    TInfo info;
    info.id = id;
    info.phase = phase;
    info.x = x;
    info.y = y;
    list.Add(info);
    return TTouchDispatcher::GetInstance()->Dispatch(list);
  }

  TModalWindow* dialog = nullptr;
  TLogWindow* panel = nullptr;
  std::vector<std::string> seen;
  TScript script;
};

TEST_F(ButtonTest, APushButtonClickPostsOnePressAndEndsNormal) {
  TButton* button = Make("{name = 'go', w = 20, h = 10, graphics = {'a', 'b', 'c'}}");
  EXPECT_EQ(button->GetLayer(), 0);
  button->OnMouseDown(TPoint(5, 5));
  EXPECT_EQ(button->GetButtonState(), TButton::kPressed);
  EXPECT_EQ(button->GetLayer(), 1);
  EXPECT_TRUE(button->OnMouseUp(TPoint(5, 5)));
  EXPECT_EQ(button->GetButtonState(), TButton::kNormal);
  EXPECT_EQ(button->GetLayer(), 0);
  manager.DispatchMessages();
  // The panel logs the message's type number and name; 3 is the button press.
  EXPECT_EQ(log, std::vector<std::string>{"panel:message 3 go"});

  // Hover shows layer 2; releasing in hover does not click.
  log.clear();
  // Released from hover and not from pressed, the button skips Click, so the queue stays empty
  // although OnMouseUp answers true.
  EXPECT_TRUE(button->OnMouseMove(TPoint(5, 5)));
  EXPECT_EQ(button->GetLayer(), 2);
  EXPECT_TRUE(button->OnMouseUp(TPoint(5, 5)));
  manager.DispatchMessages();
  EXPECT_TRUE(log.empty());

  // A press outside ends at once in the normal state.
  EXPECT_FALSE(button->OnMouseDown(TPoint(25, 5)));
  // OnMouseDown had already set the pressed state; the test for the 20-pixel width then took it
  // back.
  EXPECT_EQ(button->GetButtonState(), TButton::kNormal);
}

// A button clicked and then hidden while the pointer rests on it lets go of the pointer: the
// next press there reaches the button that shows in its place.
TEST_F(ButtonTest, AClickedButtonHiddenUnderTheRestingPointerTakesNoFurtherPress) {
  // Both buttons cover the same rectangle, and the later one lies on top and gets the first click.
  TButton* under = Make("{name = 'under', w = 20, h = 10}");
  TButton* over = Make("{name = 'over', w = 20, h = 10}");
  TEvent event;
  event.x = 5;
  event.y = 5;
  // These events go through the manager, because the pointer tracking under test lives there and
  // Tap would pass it by.
  for (const int type : {TEvent::kPointerDown, TEvent::kPointerUp}) {
    event.type = type;
    manager.HandleEvent(event);
  }
  // Clears the flag directly, without a leave call, so the button has to have let go by the time
  // the next press comes.
  over->SetFlags(over->GetFlags() & ~TWindow::kFlagVisible);
  event.type = TEvent::kPointerDown;
  manager.HandleEvent(event);
  EXPECT_EQ(under->GetButtonState(), TButton::kPressed);
  EXPECT_EQ(over->GetButtonState(), TButton::kNormal);
}

TEST_F(ButtonTest, AToggleButtonShowsLayerOneAfterTheFirstClickAndZeroAfterTheSecond) {
  TButton* button = Make("{name = 't', type = 1, w = 20, h = 10, graphics = {'a', 'b', 'c', 'd'}}");
  ASSERT_EQ(button->GetType(), TButton::kToggle);
  EXPECT_EQ(button->GetLayer(), 0);
  // Pressing shows layer 1 - 0 = 1; the click then sets the toggled bit and the normal state shows
  // layer 1 as well.
  Tap(button);
  EXPECT_TRUE(button->GetToggleState());
  EXPECT_EQ(button->GetLayer(), 1);
  button->OnMouseMove(TPoint(5, 5));
  // Hover adds 2 to the toggled bit: 1 + 2 = 3, the fourth picture.
  EXPECT_EQ(button->GetLayer(), 3) << "on under hover";
  button->OnMouseLeave();
  Tap(button);
  EXPECT_FALSE(button->GetToggleState());
  EXPECT_EQ(button->GetLayer(), 0);
}

TEST_F(ButtonTest, MissingPicturesRepeatTheNearestEarlierOne) {
  TButton* button = Make("{name = 'p', graphics = {'a', '', 'c'}, scale = 2}");
  // Lists the window names of one layer in order, so that a picture shared by two layers shows up
  // in both.
  const auto names = [&](int layer) {
    std::vector<std::string> out;
    for (TWindow* w : *button->GetLayerWindows(layer)) out.emplace_back(w->GetName().c_str());
    return out;
  };
  EXPECT_EQ(names(0), std::vector<std::string>{"image0"});
  EXPECT_EQ(names(1), std::vector<std::string>{"image0"});
  EXPECT_EQ(names(2), std::vector<std::string>{"image2"});
  // A push button reads three pictures, so its fourth layer stays empty even though it exists.
  EXPECT_TRUE(names(3).empty());
  auto* picture = window_cast<TImage>(button->FindChild("image2", 1));
  ASSERT_NE(picture, nullptr);
  EXPECT_FLOAT_EQ(picture->GetScale(), 2.0f);
}

TEST_F(ButtonTest, ChildrenAddedAfterInitShowInEveryState) {
  // The window script adds a specification's children between Init and PostChildrenInit.
  script.DoLuaString("return {name = 'q', w = 20, h = 10, graphics = {'a', 'b', 'c'}}", -1, 1);
  TLuaTable spec(script.GetLuaState());
  TWindowStyle style(&spec);
  auto* second = static_cast<TButton*>(TButton::Create());
  panel->AddChild(second, true);
  second->Init(style);
  // Added while the layer choice Init left behind is still in force, which places it in all
  // layers. Added after PostChildrenInit it would go into the normal state's layer alone.
  auto* label = new TWindow();
  second->AddChild(label, true);
  second->PostChildrenInit(style);
  for (int state : {TButton::kNormal, TButton::kPressed, TButton::kHover}) {
    second->SetButtonState(state);
    EXPECT_TRUE(label->HasFlags(TWindow::kFlagVisible)) << state;
  }
}

// A text window with the label "Old" under the parent.
TText* AddText(TWindow* parent, const char* name) {
  auto* text = new TText();
  text->SetName(name);
  parent->AddChild(text, true);
  text->Setup("Old", 40, 20, 0, TText::kDefaultFontName, TText::kDefaultFontSize,
              TColor(1, 1, 1, 1));
  return text;
}

TEST_F(ButtonTest, TheCaptionIsTheTextWindowNamedLabelBelowTheButton) {
  // Each shape answers the text window that must show the caption, or null for none.
  const struct {
    const char* shape;
    std::function<TText*(TButton*)> build;
  } cases[] = {
      {"child", [](TButton* b) { return AddText(b, "label"); }},
      {"grandchild",
       [](TButton* b) {
         // The frame has no name of its own, so finding the caption takes a search below the
         // direct children.
         auto* frame = new TWindow();
         b->AddChild(frame, true);
         return AddText(frame, "label");
       }},
      {"none", [](TButton*) -> TText* { return nullptr; }},
      {"plain window",
       [](TButton* b) -> TText* {
         // The name matches but the window holds no text, so the button must act as if it had no
         // caption.
         auto* plain = new TWindow();
         plain->SetName("label");
         b->AddChild(plain, true);
         return nullptr;
       }},
      {"button itself named label",
       [](TButton* b) -> TText* {
         // The button's own name must not count. The extra text window shows that a caption is
         // found by its name and not by its type.
         b->SetName("label");
         AddText(b, "other");
         return nullptr;
       }},
  };
  for (const auto& c : cases) {
    TButton* button = Make("{w = 40, h = 20}");
    TText* caption = c.build(button);
    EXPECT_EQ(button->GetLabel(), str(caption ? "Old" : "")) << c.shape;
    button->SetLabel("Play");
    EXPECT_EQ(button->GetLabel(), str(caption ? "Play" : "")) << c.shape;
    if (caption) EXPECT_EQ(caption->GetLabel(), str("Play")) << c.shape;
    // Present in the last shape alone: SetLabel must have left this text untouched.
    if (auto* other = window_cast<TText>(button->FindChild("other", -1))) {
      EXPECT_EQ(other->GetLabel(), str("Old")) << c.shape;
    }
  }
}

TEST_F(ButtonTest, AMaskCellHitsWhenAnyColourByteReachesTwenty) {
  // A 4 x 1 mask (pitch 6) over a 40 x 10 button: each cell is 10 pixels wide.
  auto mask = std::make_shared<TPixelTexture>(4, 1, 6);
  const struct {
    TColor32 pixel;
    bool hits;
  } cases[] = {
      {TColor32::TColor32FromRGBA(19, 19, 19, 255), false},
      {TColor32::TColor32FromRGBA(20, 0, 0, 0), true},
      {TColor32::TColor32FromRGBA(0, 20, 0, 0), true},
      {TColor32::TColor32FromRGBA(0, 0, 20, 0), true},
  };
  // Fills the four visible cells; the two spare ones from the pitch of 6 keep their initial value
  // and must not reach the mask.
  for (size_t i = 0; i < 4; ++i) mask->pixels[i] = cases[i].pixel;
  TButton* button = Make("{name = 'm', w = 40, h = 10}");
  button->SetMask(mask);
  for (size_t i = 0; i < 4; ++i) {
    // Probes the middle of the cells at x = 5, 15, 25 and 35. The first is dark in spite of full
    // alpha and the others hit with alpha 0, so alpha does not matter.
    EXPECT_EQ(!button->IsOutside(TPoint(static_cast<int>(i) * 10 + 5, 5)), cases[i].hits) << i;
  }
  // The button spans x from 0 to 39, so 40 is already outside.
  EXPECT_TRUE(button->IsOutside(TPoint(40, 5)));
  EXPECT_TRUE(button->IsOutside(TPoint(-1, 5)));

  // A texture that cannot be locked keeps the old mask.
  button->SetMask(FW51::testing::TTestTexture::Make(1, 1));
  button->SetMask(nullptr);
  // The old mask still answers: cell 0 is dark and cell 1 hits. Without a mask both points would
  // be inside.
  EXPECT_TRUE(button->IsOutside(TPoint(5, 5)));
  EXPECT_FALSE(button->IsOutside(TPoint(15, 5)));
}

TEST_F(ButtonTest, ARadioButtonTurnsOffItsGroupOnly) {
  std::vector<TButton*> radios;
  for (const char* table :
       {"{name = 'r1', type = 2, beginGroup = true, on = true}", "{name = 'r2', type = 2}",
        "{name = 'r3', type = 2, on = true}",
        "{name = 'r4', type = 2, beginGroup = true, on = true}", "{name = 'r5', type = 2}"}) {
    radios.push_back(Make(table));
  }
  // The walk finds r1 as the group start, turns r1 and r3 off and stops at r4, which begins the
  // next group and keeps its state.
  radios[1]->SetToggleState(true);
  const std::vector<bool> expected = {false, true, false, true, false};
  for (size_t i = 0; i < radios.size(); ++i) {
    EXPECT_EQ(radios[i]->GetToggleState(), expected[i]) << radios[i]->GetName().c_str();
  }

  // Without any beginGroup sibling nothing else changes.
  auto* box = new TWindow();
  panel->AddChild(box, true);
  TButton* a = Make("{name = 'a', type = 2, on = true, w = 10, h = 10}", box);
  TButton* b = Make("{name = 'b', type = 2, w = 10, h = 10}", box);
  Tap(b);
  // The first walk finds no group start, so the second does not run and both buttons stay on.
  EXPECT_TRUE(a->GetToggleState());
  EXPECT_TRUE(b->GetToggleState());
}

TEST_F(ButtonTest, ACloseButtonPostsTheDialogsIdBeforeItsPress) {
  TButton* button = Make("{name = 'ok', w = 10, h = 10, close = true}");
  EXPECT_TRUE(button->HasFlags(TWindow::kFlagClose));
  Tap(button);
  manager.DispatchMessages();
  ASSERT_FALSE(seen.empty());
  // The listener logs the type number before the name, and 1 is the close message. It comes first
  // because Press queues it before the button press.
  EXPECT_EQ(seen[0], "1 " + std::string(dialog->GetIdString().c_str()));
  EXPECT_EQ(dialog->GetIdString().Length(), 8);
  // The dialog closed before the press reached its panel.
  EXPECT_EQ(log, std::vector<std::string>{"panel:modal closed"});
}

TEST_F(ButtonTest, AnActionThatDestroysTheDialogStopsTheCommand) {
  TButton* button = Make("{name = 'bye', type = 1, w = 10, h = 10}");
  int runs = 0;
  button->SetAction(new TCallbackAction([&](TButton*) {
    ++runs;
    // Takes the dialog, and the button with it, out of the window tree while Press is still
    // running.
    manager.PopModal();
  }));
  Tap(button);
  EXPECT_EQ(runs, 1);
  // Press reported the button as gone, so Click left out the toggle that a type 1 button would
  // otherwise make.
  EXPECT_FALSE(button->GetToggleState());
  // Closing the dialog writes to the log itself; emptied here, it would show nothing but a late
  // button press.
  log.clear();
  manager.DispatchMessages();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(seen.empty());
}

TEST_F(ButtonTest, ALuaActionWithoutAWindowScriptIsDroppedWithATrace) {
  TButton* button = Make("{name = 'cmd', w = 10, h = 10, command = function() end}");
  ASSERT_NE(dynamic_cast<TButton::LuaAction*>(button->GetAction()), nullptr);
  lines.clear();
  Tap(button);
  ASSERT_EQ(lines.size(), 1u);
  // The command is dropped, but the press message does not depend on the script and still reaches
  // the panel below.
  EXPECT_NE(lines[0].find("without processing [no script]"), std::string::npos);
  manager.DispatchMessages();
  EXPECT_EQ(log, std::vector<std::string>{"panel:message 3 cmd"});
  // A command that is no function is ignored.
  EXPECT_EQ(Make("{name = 'x', command = 'print(1)'}")->GetAction(), nullptr);
}

// The window script takes the commands and the return value.
class ButtonScriptTest : public ButtonTest {
 protected:
  void SetUp() override {
    ButtonTest::SetUp();
    manager.SetScript(&windowScript);
  }
  void TearDown() override {
    // Detached first, so that the windows closed by the base TearDown find no window script to
    // call.
    manager.SetScript(nullptr);
    ButtonTest::TearDown();
  }
  // A global of the window script's state as text.
  std::string Global(const char* global) {
    return testing::GlobalText(GetMainLuaState(windowScript.GetLuaState()), global);
  }
  TWindowScript windowScript;
};

TEST_F(ButtonScriptTest, TheButtonNameReachesLuaAsAValue) {
  // Pasted into source text, "]]" would end a long string, the assignment would run and "--" would
  // turn the rest into a comment. Passed as a value it stays a plain name.
  const std::string hostile = "x]] injected = true --";
  TButton* button = Make("{w = 10, h = 10, command = function() end}");
  button->SetName(hostile.c_str());
  lines.clear();
  Tap(button);
  windowScript.DoLuaString("nameSeen = GetButtonName()");
  EXPECT_EQ(Global("nameSeen"), hostile);
  // The global is still unset, so no part of the name was run as code.
  EXPECT_EQ(Global("injected"), "nil");
  EXPECT_TRUE(lines.empty());
  // The command and its message wait in the script's queues.
  windowScript.DoLuaString("queued = gMessageQueue and #gMessageQueue or 0");
  // The Lua line answers 0 for a missing queue, so 1 proves that the queue exists and holds one
  // entry.
  EXPECT_EQ(Global("queued"), "1");
}

TEST_F(ButtonScriptTest, ACloseButtonLeavesItsNameInGReturnValue) {
  TButton* button = Make("{name = 'done', w = 10, h = 10, close = true}");
  Tap(button);
  // Press sets the global during the click itself, so the value is there before any message is
  // dispatched.
  EXPECT_EQ(Global("gReturnValue"), "done");
}

TEST_F(ButtonTest, TouchesPressAndClickTheButtonOneFingerAtATime) {
  panel->SetPosition(100, 50);
  TButton* first = Make("{name = 'one', x = 0, y = 0, w = 20, h = 20}");
  TButton* second = Make("{name = 'two', x = 40, y = 0, w = 20, h = 20}");
  ASSERT_EQ(first->GetGlobalRect(), TRect(100, 50, 120, 70));

  // With the panel at (100, 50) this is (5, 5) within the first button.
  EXPECT_TRUE(Touch(1, TInfo::kBegan, 105, 55));
  EXPECT_EQ(first->GetButtonState(), TButton::kPressed);
  EXPECT_TRUE(TButton::TButtonTouchHandler::IsGrabTaken());
  // A second finger on the other button is not taken while the first holds the grab.
  EXPECT_FALSE(Touch(2, TInfo::kBegan, 145, 55));
  // The grab is tested before the position, so the second button is not even asked for a press.
  EXPECT_EQ(second->GetButtonState(), TButton::kNormal);

  // Moving out un-presses, back in presses again.
  Touch(1, TInfo::kMoved, 130, 55);
  // x = 130 is 30 within the button, past its width of 20. The finger still belongs to the button,
  // which is why the move back can press it again.
  EXPECT_EQ(first->GetButtonState(), TButton::kNormal);
  Touch(1, TInfo::kMoved, 110, 60);
  EXPECT_EQ(first->GetButtonState(), TButton::kPressed);
  Touch(1, TInfo::kEnded, 110, 60);
  EXPECT_FALSE(TButton::TButtonTouchHandler::IsGrabTaken());
  EXPECT_EQ(first->GetButtonState(), TButton::kNormal);
  manager.DispatchMessages();
  // Pressed twice under one finger, the button sends one command: the release clicks, not the
  // press.
  EXPECT_EQ(log, std::vector<std::string>{"panel:message 3 one"});

  // A touch outside every button is taken by none.
  EXPECT_FALSE(Touch(3, TInfo::kBegan, 10, 10));
}

TEST_F(ButtonTest, MakingAButtonWhileAFingerIsDownCancelsThatTouch) {
  TButton* button = Make("{name = 'one', w = 20, h = 20}");
  EXPECT_TRUE(Touch(1, TInfo::kBegan, 5, 5));
  EXPECT_EQ(button->GetButtonState(), TButton::kPressed);
  // A new button brings its own touch handler, and its creation cancels the touches under way. The
  // first button then gets a cancel, which un-presses it and frees the grab without a click.
  Make("{name = 'late', x = 100, w = 20, h = 20}");
  EXPECT_EQ(button->GetButtonState(), TButton::kNormal);
  EXPECT_FALSE(TButton::TButtonTouchHandler::IsGrabTaken());
  // The finger no longer belongs to a button, so its end finds no taker.
  EXPECT_FALSE(Touch(1, TInfo::kEnded, 5, 5));
  manager.DispatchMessages();
  EXPECT_TRUE(log.empty()) << "the cancelled touch does not click";
}

TEST_F(ButtonTest, AButtonOfAScreenBelowTheTopIgnoresTouches) {
  TButton* button = Make("{name = 'one', w = 20, h = 20}");
  // The button is still active and under the finger, but its dialog is no longer the top one, and
  // that alone turns the touch away.
  PushDialog("above");
  EXPECT_FALSE(Touch(1, TInfo::kBegan, 5, 5));
  EXPECT_EQ(button->GetButtonState(), TButton::kNormal);
}

// Real sounds on OpenAL Soft's null back end; each tone outlasts the test, so the live
// instances count the sounds played.
class ButtonSoundTest : public ButtonTest {
 protected:
  void SetUp() override {
    ButtonTest::SetUp();
    // The assets, the sound source and the files must be in place before the buttons ask for
    // sounds by name.
    TAssetManager::SetInstance(&assets);
    RegisterSoundSource("ogg", &TOggDataSourceBuilder::GetInstance());
    soundtest::MakeOgg("click.ogg", 5.0);
    soundtest::MakeOgg("roll.ogg", 5.0);
    soundtest::ScanAssets();
    sounds = std::make_unique<TSoundManager>();
  }
  void TearDown() override {
    // The sound manager goes first, while the source its sounds read from is still registered.
    sounds.reset();
    RegisterSoundSource("ogg", nullptr);
    ClearFileMap();
    TAssetManager::SetInstance(nullptr);
    ButtonTest::TearDown();
  }
  TAssetManager assets;
  std::unique_ptr<TSoundManager> sounds;
};

TEST_F(ButtonSoundTest, AClickPlaysOnceAndEnteringHoverPlaysTheRolloverSound) {
  TButton* button = Make("{name = 's', w = 10, h = 10, sound = 'click', rolloversound = 'roll'}");
  Tap(button);
  // The press is silent and the release plays the click sound; the return to normal asks for an
  // empty slot and adds nothing.
  EXPECT_EQ(sounds->GetInstanceCount(), 1u);
  button->OnMouseMove(TPoint(5, 5));
  EXPECT_EQ(sounds->GetInstanceCount(), 2u);
  // The state stays at hover, so it is not announced again and the rollover sound does not repeat.
  button->OnMouseMove(TPoint(6, 6));  // still hovering
  button->OnMouseLeave();
  EXPECT_EQ(sounds->GetInstanceCount(), 2u);

  // A button that is not live stays silent.
  button->SetFlags(button->GetFlags() & ~TWindow::kFlagEnabled);
  // The button still goes to hover, but PlaySound asks for an active button first, so the count
  // stays at two.
  button->OnMouseMove(TPoint(5, 5));
  EXPECT_EQ(sounds->GetInstanceCount(), 2u);
}

TEST_F(ButtonTest, TheWindowManagerKnowsTheButtonType) {
  EXPECT_EQ(manager.FindWindowClass("Button"), &TButton::Create);
  // Stands on its own without parent or dialog, so its destructor also has to let go of the
  // pointer outside a window tree.
  TButton button;
  EXPECT_TRUE(button.IsKindOf(TLayeredWindow::ClassId()));
  EXPECT_EQ(button.GetLayerCount(), 4);
}

}  // namespace
}  // namespace FW51
