/*
 * Exercises the helper library both by direct C++ calls and through its Lua globals, where Call
 * and Eval hand results back as text, such as "50" or "nil". The first fixture registers the
 * globals on the session's Lua state and installs a display whose screen each test can choose. The
 * second adds named windows to the dialog on top and one window to the screen below it, so that
 * lookups with and without fallback can be told apart. Trace lines are checked through lines and
 * status blocks through states, and several tests clear lines before they provoke a new message.
 */
#include "game/session/lua_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/string_table.h"
#include "game/testing/session_test_support.h"
#include "platform/iphone_display.h"
#include "testing/test_display.h"
#include "testing/test_support.h"
#include "windows/button.h"
#include "windows/modal_window.h"
#include "windows/text.h"
#include "windows/window_test_support.h"

namespace {

using FW51::str;
using FW51::TButton;
using FW51::TPlatform;
using FW51::TWindow;
using FW51::window_cast;
using session_test::SessionTest;

// The display stands on a screen of the test's (none until a test gives one).
class LuaHelpersTest : public SessionTest {
 protected:
  // The base class goes first, since it prepares the Lua state that the globals are registered on.
  void SetUp() override {
    SessionTest::SetUp();
    RegisterLuaHelpers(main);
    auto made = std::make_unique<kxtest::TTestDisplay>(false);
    made->SetScreen(std::nullopt);
    // The plain pointer must be taken before the move, which leaves made empty; from then on the
    // installed display belongs to the display code.
    screen = made.get();
    kxtest::TTestDisplay::Install(std::move(made));
    // Drops a scale kept from an earlier test, which would otherwise decide the results here.
    ResetDisplayScaling();
  }
  void TearDown() override {
    // The scale read from this test's screen must not outlive it, so it is forgotten before the
    // display goes.
    ResetDisplayScaling();
    TIPhoneDisplay::Destroy();
    SessionTest::TearDown();
  }

  // Builds moments from local time, so the expected values hold in whatever time zone the test
  // runs. A text that does not parse is reported and yields 0 instead of reading an empty
  // optional.
  static std::time_t Local(const char* text) {
    const std::optional<std::time_t> time = ParseLocalTime(text);
    EXPECT_TRUE(time) << text;
    return time.value_or(0);
  }

  // Not owned; valid from SetUp until TearDown destroys the display.
  kxtest::TTestDisplay* screen = nullptr;
};

TEST_F(LuaHelpersTest, RegistersItsTwentySixGlobals) {
  const std::vector<const char*> names = {"OpenUrl",
                                          "GetChecked",
                                          "SetChecked",
                                          "CreateChild",
                                          "EnableWindow",
                                          "KludgeSetFocus",
                                          "GetWindowX",
                                          "GetWindowY",
                                          "CloseNamedWindow",
                                          "IsSettingEnabled",
                                          "GetSetting",
                                          "EnableEmailKeys",
                                          "RuntimeDebugCheck",
                                          "IsCurrentTimeInRange",
                                          "ScaleX",
                                          "ScaleY",
                                          "ScaleCoordinate",
                                          "StartMetric",
                                          "EndMetric",
                                          "SetMetricInt",
                                          "SetMetricStr",
                                          "GetCurrentTimeStamp",
                                          "GetCurrentEpochTime",
                                          "GenerateUuid",
                                          "GetMajorSystemVersion",
                                          "GetMinorSystemVersion"};
  // Guards the list itself, so that a name dropped from it by mistake is noticed.
  ASSERT_EQ(names.size(), 26u);
  for (const char* name : names) {
    // A global that was not registered would give "nil" here.
    EXPECT_EQ(Eval(std::string("return type(") + name + ")"), "function") << name;
  }
  EXPECT_EQ(Call("RuntimeDebugCheck"), "false");
  EXPECT_EQ(Call("EnableEmailKeys", {true}), "nil");
}

TEST_F(LuaHelpersTest, ScaleCoordinateFollowsTheScreenAndTheSettings) {
  struct Case {
    float screen;
    const char* settings;  // k: kludgedoublescaling, d: dualresolution, s: scaling_disabled
    int in;
    int out;
  };
  // Without settings a 2.0 screen halves and drops the fraction (101 gives 50, -101 gives -50),
  // while a 1.0 screen halves and rounds away from zero (101 gives 51, -101 gives -51). With d
  // alone 101 stays 101, with k alone 100 stays 100, and both together double it to 200. With s
  // the value is unchanged whatever the others say.
  const Case cases[] = {
      {2.0f, "", 100, 50},   {2.0f, "", 101, 50},    {2.0f, "", -101, -50}, {2.0f, "", 0, 0},
      {1.0f, "", 101, 51},   {1.0f, "", -101, -51},  {1.0f, "", 0, 0},      {1.0f, "", 100, 50},
      {2.0f, "d", 101, 101}, {2.0f, "kd", 100, 200}, {2.0f, "k", 100, 100}, {1.0f, "k", -7, -7},
      {2.0f, "s", 101, 101}, {1.0f, "skd", -3, -3},
  };
  for (const Case& c : cases) {
    const std::string settings = c.settings;
    SCOPED_TRACE(std::to_string(c.screen) + " '" + settings + "' " + std::to_string(c.in));
    // All three settings are written for each row, so none carries over from the row before.
    TPlatform::SetSetting("kludgedoublescaling",
                          settings.find('k') != std::string::npos ? "1" : "0");
    TPlatform::SetSetting("dualresolution", settings.find('d') != std::string::npos ? "1" : "0");
    TPlatform::SetSetting("scaling_disabled", settings.find('s') != std::string::npos ? "1" : "0");
    screen->SetScreen(TIPhoneDisplay::TScreenInfo{320, 480, c.screen});
    // Without this, later rows would be computed with the first row's screen scale and
    // double-scaling flag.
    ResetDisplayScaling();
    EXPECT_EQ(ScaleCoordinate(c.in), c.out);
    // Lua numbers are truncated toward zero.
    const double fraction = c.in < 0 ? -0.75 : 0.75;
    // The fraction points away from zero: -101 is passed as -101.75 and must arrive as -101.
    // Rounding down would make it -102, and the 2.0 screen would then give -51 instead of -50.
    EXPECT_EQ(Call("ScaleX", {c.in + fraction}), std::to_string(c.out));
  }

  // The screen's scale and the double-scaling flag are kept from the first call; the other two
  // settings are read every time.
  TPlatform::SetSetting("kludgedoublescaling", "0");
  TPlatform::SetSetting("dualresolution", "0");
  TPlatform::SetSetting("scaling_disabled", "0");
  screen->SetScreen(TIPhoneDisplay::TScreenInfo{320, 480, 2.0f});
  ResetDisplayScaling();
  EXPECT_EQ(Call("ScaleY", {100.0}), "50");
  screen->SetScreen(TIPhoneDisplay::TScreenInfo{320, 480, 1.0f});
  TPlatform::SetSetting("kludgedoublescaling", "1");
  // Still the 2.0 screen without double scaling, hence 50, although both were changed just above.
  EXPECT_EQ(Call("ScaleCoordinate", {100.0}), "50");
  TPlatform::SetSetting("dualresolution", "1");
  // No reset is needed for this setting: the value comes back unscaled on the very next call.
  EXPECT_EQ(ScaleCoordinate(100), 100);
}

TEST_F(LuaHelpersTest, AnglesWrapByOneTurnAtMost) {
  // One turn is about 6.2831855. It is added to -1 and taken from 7, but just once, so 13 ends at
  // 6.7168145, still above a turn, and -7 ends at -0.7168145, still negative. An angle of exactly
  // one turn stays as it is.
  const std::vector<std::pair<float, float>> cases = {
      {-1.0f, 5.2831855f}, {7.0f, 0.7168145f},       {13.0f, 6.7168145f},
      {0.0f, 0.0f},        {6.2831855f, 6.2831855f}, {-7.0f, -0.7168145f}};
  for (auto [in, out] : cases) {
    float angle = in;
    WrapAngle(angle);
    EXPECT_NEAR(angle, out, 1e-6f) << in;
  }
  EXPECT_FLOAT_EQ(GetPi(), 3.1415927f);
  EXPECT_EQ(GetRectCenter(FW51::TRect(10, 20, 31, 41)), FW51::TPoint(20, 30));
  // The negative rectangle tells two formulas apart: -5 plus half the width of 5, truncated to 2,
  // is -3, whereas half of the edge sum, truncated, would be -2.
  EXPECT_EQ(GetRectCenter(FW51::TRect(-5, -5, 0, 0)), FW51::TPoint(-3, -3));
}

TEST_F(LuaHelpersTest, TimeWindowsCompareTheLocalTime) {
  // The hook fixes the clock at this minute, which reads 201312312359 in the compared form.
  TCurrentTimeHook now(Local("2013-12-31 23:59"));
  // Only the first four digits are compared, so "2013" as the end takes in the whole year up to
  // its last minute.
  EXPECT_TRUE(IsCurrentTimeBetween("2012", "2013"));
  EXPECT_TRUE(IsCurrentTimeBetween("201312312359", "201312312359"));
  EXPECT_FALSE(IsCurrentTimeBetween("2014", "2015"));
  now.Set(Local("2014-01-01 00:00"));
  EXPECT_FALSE(IsCurrentTimeBetween("2012", "2013"));
  // The clock now reads 201401010000; its first six digits equal "201401" and its first four equal
  // "2014", so both ends hold.
  EXPECT_TRUE(IsCurrentTimeBetween("201401", "2014"));
  now.Set(Local("2012-01-01 00:00"));
  EXPECT_TRUE(IsCurrentTimeBetween("2012", "2013"));
  now.Set(Local("2011-12-31 23:59"));
  EXPECT_FALSE(IsCurrentTimeBetween("2012", "2013"));

  // Both ends count, to the second.
  const char* from = "2013-05-01 10:00";
  const char* to = "2013-05-02 10:30";
  // The parsed ends have seconds 0, so one second before 10:00 and one second after 10:30 are
  // already outside.
  const std::vector<std::pair<std::time_t, bool>> moments = {
      {Local(from) - 1, false}, {Local(from), true}, {Local(to), true}, {Local(to) + 1, false}};
  for (auto [moment, inside] : moments) {
    now.Set(moment);
    EXPECT_EQ(IsCurrentTimeInRange(from, to), inside) << moment - Local(from);
    EXPECT_EQ(Call("IsCurrentTimeInRange", {std::string(from), std::string(to)}),
              inside ? "true" : "false");
  }
  // Well-formed texts must not leave a trace line, whether the moment is inside or outside.
  EXPECT_TRUE(lines.empty());

  // A text off the pattern is refused with a trace line.
  now.Set(Local(from));
  // The clock stands inside the window, so a false result can come only from the bad text. It is
  // tried as either end, which makes two trace lines.
  for (const char* bad : {"2013-05-01", "2013-05-01 10:00:00", "tomorrow", ""}) {
    lines.clear();
    EXPECT_FALSE(IsCurrentTimeInRange(bad, to)) << bad;
    EXPECT_FALSE(IsCurrentTimeInRange(from, bad)) << bad;
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string("IsCurrentTimeInRange: \"") + bad +
                            "\" is not a time of the form YYYY-MM-DD HH:MM");
  }
}

TEST_F(LuaHelpersTest, TimeStampsAndEpochSecondsReadTheClock) {
  const std::time_t moment = Local("2013-12-31 23:59");
  {
    // The hook lasts for this block only; the checks after it read the real clock.
    TCurrentTimeHook now(moment);
    EXPECT_EQ(GetCurrentTimeStamp(), str("Tue Dec 31 23:59:00 2013\n"));
    EXPECT_EQ(Call("GetCurrentTimeStamp"), "Tue Dec 31 23:59:00 2013\n");
    EXPECT_EQ(GetCurrentEpochTime(), static_cast<double>(moment));
  }
  // Taken before the helper is called, so the helper cannot return less; the five seconds leave
  // room for a slow run.
  const double before = static_cast<double>(std::time(nullptr));
  EXPECT_GE(GetCurrentEpochTime(), before);
  EXPECT_LT(GetCurrentEpochTime(), before + 5);
  // 24 characters and the line break.
  EXPECT_EQ(GetCurrentTimeStamp().Length(), 25);
}

TEST_F(LuaHelpersTest, UuidsAreNewUpperCaseTexts) {
  // The 4 that opens the third group marks a random UUID (version 4), and the 8, 9, A or B that
  // opens the fourth marks the standard variant.
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  const std::string a = GenerateUuid().c_str();
  const std::string b = Call("GenerateUuid");
  EXPECT_TRUE(std::regex_match(a, form)) << a;
  EXPECT_TRUE(std::regex_match(b, form)) << b;
  EXPECT_NE(a, b);
}

TEST_F(LuaHelpersTest, SystemVersionPartsAndSettings) {
  // A third part is ignored, and a part that is missing or not a number counts as 0: "5." gives 5
  // and 0.
  const std::vector<std::tuple<const char*, int, int>> cases = {
      {"12.4.1", 12, 4}, {"6", 6, 0}, {"", 0, 0}, {"x.y", 0, 0}, {"5.", 5, 0}};
  for (const auto& [version, major, minor] : cases) {
    TPlatform::SetSetting("device.systemVersion", version);
    EXPECT_EQ(GetMajorSystemVersion(), major) << version;
    EXPECT_EQ(Call("GetMinorSystemVersion"), std::to_string(minor)) << version;
  }
  TPlatform::SetSetting("two", "2");
  TPlatform::SetSetting("zero", "0");
  TPlatform::SetSetting("word", "yes");
  // Any of these texts is stored, but only a number other than 0 enables: "2" does, while "yes"
  // does not.
  EXPECT_EQ(Call("IsSettingEnabled", {std::string("two")}), "true");
  EXPECT_EQ(Call("IsSettingEnabled", {std::string("zero")}), "false");
  EXPECT_EQ(Call("IsSettingEnabled", {std::string("word")}), "false");
  EXPECT_EQ(Call("IsSettingEnabled", {std::string("missing")}), "false");
  EXPECT_EQ(Call("GetSetting", {std::string("word"), std::string("def")}), "yes");
  EXPECT_EQ(Call("GetSetting", {std::string("missing"), std::string("def")}), "def");
  // A default left out by the script arrives as an empty text.
  EXPECT_EQ(Call("GetSetting", {std::string("missing")}), "");
}

TEST_F(LuaHelpersTest, MetricsWriteAStatusBlock) {
  // The fractional 5.9 reaches the integer parameter as 5. The block's name is given at both ends,
  // and the values stand between them in call order.
  Eval("StartMetric('Block') SetMetricInt(5.9) SetMetricStr('text') EndMetric('Block')");
  EXPECT_EQ(*states, (std::vector<std::string>{"begin-status=Block", "add-value=5",
                                               "add-value=text", "end-status=Block"}));
}

TEST_F(LuaHelpersTest, OnlyWebAndMailUrlsAreOpened) {
  // With this setting an accepted URL shows up as a trace line that the test can compare.
  TPlatform::SetSetting("openurl.dryrun", "1");
  Call("OpenUrl", {std::string("https://example.com/menu")});
  OpenUrl("mailto:nelo@example.com");
  EXPECT_EQ(lines, (std::vector<std::string>{"OpenURL: https://example.com/menu",
                                             "OpenURL: mailto:nelo@example.com"}));
  // The last one has an accepted scheme but contains a space, so the scheme alone does not decide.
  for (const char* refused :
       {"file:///etc/passwd", "javascript:alert(1)", "--help", "https://example.com/a b"}) {
    lines.clear();
    OpenUrl(refused);
    ASSERT_EQ(lines.size(), 1u) << refused;
    // Position 0 as the search limit makes this a test of the beginning; the rest of the message
    // is left open.
    EXPECT_EQ(lines[0].rfind("OpenURL: refused", 0), 0u) << lines[0];
  }
}

TEST_F(LuaHelpersTest, CopyFileCopiesButNeverOverwrites) {
  const std::string from = kxtest::UserDir() + "/from.txt";
  const std::string to = kxtest::UserDir() + "/to.txt";
  ASSERT_TRUE(kxtest::WriteFile(from, "bytes"));
  EXPECT_TRUE(CopyFile(from.c_str(), to.c_str()));
  std::string copied;
  ASSERT_TRUE(kxtest::ReadFile(to, copied));
  EXPECT_EQ(copied, "bytes");
  // The source is changed first, so that an overwrite would show as "other" in the target.
  ASSERT_TRUE(kxtest::WriteFile(from, "other"));
  EXPECT_FALSE(CopyFile(from.c_str(), to.c_str()));
  ASSERT_TRUE(kxtest::ReadFile(to, copied));
  EXPECT_EQ(copied, "bytes");
  // The target is a new name, so the failure comes from the missing source and not from an
  // existing target.
  EXPECT_FALSE(CopyFile((from + ".missing").c_str(), (to + "2").c_str()));
}

// Windows of the dialog on top, and one in the screen below it for the fallback.
class NamedWindowsTest : public LuaHelpersTest {
 protected:
  // Puts the panel and its children into the dialog, and below into the root screen under it,
  // where only a lookup with fallback finds it.
  void SetUp() override {
    LuaHelpersTest::SetUp();
    Eval(R"(MakeDialog{
      Window{ name = 'panel', x = 10, y = 20, w = 200, h = 100,
        Button{ name = 'toggle', type = kToggle, x = 5, y = 6, w = 10, h = 10 },
        Button{ name = 'push', w = 10, h = 10 },
        Text{ name = 'title', w = 200, h = 20, label = '#Hi' },
      },
    })");
    below = new TWindow();
    below->SetName("below");
    root->AddChild(below, true);
    // Starts out visible and enabled, so that hiding it later is a real change.
    below->SetFlags(below->GetFlags() | TWindow::kFlagVisible | TWindow::kFlagEnabled);
    panel = dialog->FindChild("panel", -1);
    // A failed assertion here keeps the test body from running, so the tests may use panel without
    // checking it.
    ASSERT_NE(panel, nullptr);
  }

  TWindow* below = nullptr;
  TWindow* panel = nullptr;
};

TEST_F(NamedWindowsTest, ButtonsAndPositionsByName) {
  auto* toggle = window_cast<TButton>(panel->FindChild("toggle", 1));
  ASSERT_NE(toggle, nullptr);
  Call("SetChecked", {std::string("toggle"), true});
  EXPECT_TRUE(toggle->GetToggleState());
  EXPECT_EQ(Call("GetChecked", {std::string("toggle")}), "true");
  SetChecked("toggle", false);
  EXPECT_FALSE(GetChecked("toggle"));
  // A window that is no button, a name that does not exist and a window outside the plain lookup
  // are treated alike: setting does nothing and reading gives false.
  for (const char* name : {"panel", "missing", "below"}) {
    SetChecked(name, true);
    EXPECT_EQ(Call("GetChecked", {std::string(name)}), "false") << name;
  }

  EXPECT_EQ(Call("GetWindowX", {std::string("panel")}), "10");
  // The position is relative to the parent: 6, not 26, although the panel itself stands at y = 20.
  EXPECT_EQ(Call("GetWindowY", {std::string("toggle")}), "6");
  EXPECT_EQ(Call("GetWindowX", {std::string("missing")}), "0");
  // The plain lookups do not reach the screen below.
  EXPECT_EQ(GetWindowY("below"), 0);
  EXPECT_TRUE(MoveNamedWindowBy("panel", -4, 7));
  // Both edges move together: x goes from 10 to 6 and y from 20 to 27, while the size stays 200 by
  // 100.
  EXPECT_EQ(panel->GetRect(), FW51::TRect(6, 27, 206, 127));
  EXPECT_FALSE(MoveNamedWindowBy("below", 1, 1));

  // This helper does use the fallback, so it reaches the window that GetWindowY and
  // MoveNamedWindowBy did not find.
  Call("KludgeSetFocus", {std::string("below")});
  EXPECT_EQ(windows->GetFocus(), below);
}

TEST_F(NamedWindowsTest, EnablingShowsAndHidingLeavesNoHover) {
  auto* push = window_cast<TButton>(panel->FindChild("push", 1));
  ASSERT_NE(push, nullptr);
  // The hover state is set by hand, so that hiding the button has something to clear.
  push->SetButtonState(TButton::kHover);
  Call("EnableWindow", {std::string("push"), false});
  EXPECT_FALSE(push->HasFlags(TWindow::kFlagVisible));
  EXPECT_FALSE(push->HasFlags(TWindow::kFlagEnabled));
  EXPECT_EQ(push->GetButtonState(), TButton::kNormal);
  Call("EnableWindow", {std::string("push"), true});
  EXPECT_TRUE(push->HasFlags(TWindow::kFlagVisible | TWindow::kFlagEnabled));

  // Only 1 enables; the named form falls back to the screen below.
  EnableNamedWindow("below", 2);
  EXPECT_FALSE(below->HasFlags(TWindow::kFlagVisible));
  EnableNamedWindow("below", 1);
  EXPECT_TRUE(below->HasFlags(TWindow::kFlagVisible | TWindow::kFlagEnabled));
  EnableChildWindow(panel, "title", 0);
  EXPECT_FALSE(panel->FindChild("title", 1)->HasFlags(TWindow::kFlagVisible));
  // A null parent and a null window must be ignored; these calls pass by not crashing.
  EnableChildWindow(nullptr, "title", 1);
  EnableWindow(nullptr, 1);
}

TEST_F(NamedWindowsTest, TextWindowsTakePlainAndOutlinedTexts) {
  // The format shows each argument in its place: the four integers inside the brackets, the text
  // after them.
  Write("strings.xml",
        FW51::testing::StringFile("formattext.outline_rgb_cpp", "[%%1%%,%%2%%,%%3%%,%%4%%]%%5%%"));
  platform->GetStringTable()->Load("strings.xml");
  auto* title = window_cast<FW51::TText>(panel->FindChild("title", 1));
  ASSERT_NE(title, nullptr);
  SetNamedWindowText("title", "Plain");
  EXPECT_EQ(title->GetLabel(), str("Plain"));
  SetOutlinedText("title", "Ann", 255, 128, 0, 2);
  EXPECT_EQ(title->GetLabel(), str("[255,128,0,2]Ann"));
  // The number is turned into text and takes the place of the fifth argument.
  SetOutlinedNumber("title", -42, 1, 2, 3, 4);
  EXPECT_EQ(title->GetLabel(), str("[1,2,3,4]-42"));
  // Windows that are not text windows are left alone.
  SetNamedWindowText("push", "x");
  SetOutlinedText("missing", "x", 0, 0, 0, 0);
  // The title still holds its last text, so neither call reached it by mistake.
  EXPECT_EQ(title->GetLabel(), str("[1,2,3,4]-42"));
}

TEST_F(NamedWindowsTest, CreateChildReadsAWindowFileIntoTheWindow) {
  Write("windows/child.lua", "MakeDialog{ Button{ name = 'made', w = 10, h = 10 } }");
  Call("CreateChild", {std::string("panel"), std::string("windows/child.lua")});
  // Depth 1 looks at the panel's direct children, which shows that the file's window got the right
  // parent.
  TWindow* made = panel->FindChild("made", 1);
  ASSERT_NE(made, nullptr);
  CreateChild("below", "windows/child.lua");
  EXPECT_NE(below->FindChild("made", 1), nullptr);
  // The current parent is back to the dialog.
  EXPECT_EQ(script->GetCurrentWindow(), dialog);

  // The file name is a value, never Lua text.
  lines.clear();
  // Pasted into a quoted Lua string, this name would end the string and set the global injected.
  // As an argument it is just the name of a file that does not exist, which leaves a trace line.
  CreateChild("panel", "windows/child.lua'); injected = true; ('");
  EXPECT_EQ(Eval("return injected"), "nil");
  EXPECT_FALSE(lines.empty());
  CreateChild("missing", "windows/child.lua");
  EXPECT_EQ(dialog->FindChild("made", -1), made);
}

TEST_F(NamedWindowsTest, CloseNamedWindowPopsScreensAndDestroysOtherWindows) {
  int destroyed = 0;
  auto* grandchild = new FW51::testing::TLogWindow(nullptr, "deep", 0, 0, 5, 5);
  // The window reports its destruction through this counter, which separates leaving the tree from
  // being destroyed.
  grandchild->destroyed = &destroyed;
  panel->AddChild(grandchild, true);
  Call("CloseNamedWindow", {std::string("deep")});
  EXPECT_EQ(panel->FindChild("deep", 1), nullptr);
  EXPECT_EQ(destroyed, 0);
  // Runs the safe point by hand; until then the window is out of its parent but still alive.
  windows->DeleteQueuedWindows();
  EXPECT_EQ(destroyed, 1);

  // A direct child of the top modal window goes the same way.
  CloseNamedWindow("panel");
  windows->DeleteQueuedWindows();
  EXPECT_EQ(dialog->FindChild("panel", -1), nullptr);
  EXPECT_EQ(windows->GetTopModal(), dialog);

  // So does a window of the screen below, found by the fallback.
  CloseNamedWindow("below");
  windows->DeleteQueuedWindows();
  EXPECT_EQ(root->FindChild("below", -1), nullptr);

  // The top modal window is popped; a screen holding it pops everything above it too.
  auto* upper = new FW51::TModalWindow();
  upper->SetName("upper");
  windows->PushModal(upper);
  auto* top = new FW51::TModalWindow();
  top->SetName("top");
  windows->PushModal(top);
  CloseNamedWindow("top");
  EXPECT_EQ(windows->GetTopModal(), upper);
  // The first top was popped and must not be used again, so a new window takes its name.
  windows->PushModal(top = new FW51::TModalWindow());
  top->SetName("top");
  // The named window is not on top but holds the one that is, so both go and the dialog is on top
  // again.
  CloseNamedWindow("upper");
  EXPECT_EQ(windows->GetTopModal(), dialog);

  // The root screen stays.
  root->SetName("rootscreen");
  lines.clear();
  CloseNamedWindow("rootscreen");
  // The root screen and the dialog are both still on the stack.
  EXPECT_EQ(windows->GetModalStack().size(), 2u);
  EXPECT_EQ(lines, std::vector<std::string>{
                       "CloseNamedWindow: \"rootscreen\" is the root window, which stays"});
  CloseNamedWindow("missing");
  EXPECT_EQ(windows->GetTopModal(), dialog);
}

}  // namespace
