/*
 * Tests the player choice through a window file and the Lua globals that a screen script would
 * call. The fixture opens a dialog with eight slots, fills the profiles module and reads back
 * which slot windows are visible and enabled. Profiles made before the chooser opens appear in its
 * first layout; those made later need another layout call. Typing goes straight to the text edit,
 * and the change messages are dispatched by hand.
 */
#include "game/screens/choose_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/mouse_cursor.h"
#include "game/screens/text_edit_extra.h"
#include "game/session/profiles_module.h"
#include "game/testing/screens_test_support.h"
#include "sprites/text_graphic.h"
#include "sprites/text_test_support.h"
#include "windows/button.h"
#include "windows/text.h"

namespace {

using screens_test::ProgressScreensTest;

// Eight slots of every window, "delete", "resume" and "close"; the screen script's part is left
// out.
constexpr const char kChooserFile[] = R"(
local children = { name = 'chooser', w = 1024, h = 768 }
for i = 0, 7 do
  children[#children + 1] = Window{ name = 'slot' .. i, y = 60 * i, w = 600, h = 60,
    Button{ name = 'buttonselected' .. i, w = 10, h = 10 },
    Button{ name = 'buttonon' .. i, w = 10, h = 10, type = kToggle },
    Text{ name = 'buttontext' .. i, x = 20, w = 200, h = 20 },
    Button{ name = 'newplayer' .. i, w = 10, h = 10 },
    Window{ name = 'nameedit' .. i, w = 300, h = 20,
      TextEdit{ name = 'nameeditbox' .. i, w = 200, h = 20, font = { 'fonts/test.mvec', 10 },
                clearinitial = true, length = 12 } },
    Button{ name = 'ok' .. i, x = 400, w = 10, h = 10 },
    Button{ name = 'cancel' .. i, x = 420, w = 10, h = 10 },
  }
end
MakeDialog{
  ChoosePlayerWindow(children),
  Button{ name = 'delete', x = 700, w = 10, h = 10 },
  Button{ name = 'resume', x = 720, w = 10, h = 10 },
  Button{ name = 'close', x = 740, w = 10, h = 10, close = true, cancel = true },
})";

class ChoosePlayerTest : public ProgressScreensTest {
 protected:
  // The base set-up comes first; the strings then give the prompt label a text that the name tests
  // can compare with.
  void SetUp() override {
    ProgressScreensTest::SetUp();
    Strings({{"formattext.outline_rgb_cpp", "[%%4%%]%%5%%"}, {"enter.your.name", "Your name"}});
  }
  void TearDown() override {
    // The cursor is a singleton, so it is destroyed after each test and a shape set in one does
    // not reach the next.
    TMouseCursor::DestroyInstance();
    ProgressScreensTest::TearDown();
  }

  // Profiles of the names, the current one given.
  static void Profiles(const std::vector<std::string>& names, int current) {
    TProfilesModule* profiles = TProfilesModule::GetInstance();
    // Created in the order given, so a name's position in the list is its profile index and its
    // slot.
    for (const std::string& name : names) profiles->CreateNewUser(name.c_str());
    // Set last: creating a profile makes it the current one, so the choice has to follow the
    // creations.
    profiles->SetCurrentUser(current, true);
  }
  TChoosePlayer* OpenChooser() {
    // Each call opens the file anew, which the test with two choosers relies on.
    Open("windows/chooser.lua", kChooserFile);
    return FW51::window_cast<TChoosePlayer>(Find("chooser"));
  }
  bool Shown(const std::string& name) {
    const FW51::TWindow* window = Find(name.c_str());
    // Both flags have to be set; a name that is not found counts as not shown.
    return window && window->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
  }
  // The slot windows of every kind that are shown, in slot order.
  std::vector<std::string> ShownSlots() {
    std::vector<std::string> shown;
    for (int i = 0; i < 8; ++i) {
      for (const char* kind :
           {"buttonselected", "buttonon", "buttontext", "newplayer", "nameedit", "ok", "cancel"}) {
        // Names come slot by slot, and within a slot in the order of the kinds above, so the
        // expected lists have to follow that order.
        const std::string name = kind + std::to_string(i);
        if (Shown(name)) shown.push_back(name);
      }
    }
    return shown;
  }
  std::string Label(const std::string& name) {
    auto* text = FW51::window_cast<FW51::TText>(Find(name.c_str()));
    // A missing window, or one that is no text, gives a marker text, so the comparison fails
    // instead of following a null pointer.
    return text ? text->GetLabel().c_str() : "<none>";
  }
  TTextEditExtra* Box(int slot) {
    return FW51::window_cast<TTextEditExtra>(Find(("nameeditbox" + std::to_string(slot)).c_str()));
  }
  // The status records of the game state since the last clear.
  std::vector<std::string> Statuses() {
    std::vector<std::string> kept;
    for (const std::string& state : *states) {
      // Keeps the lines of a metric: its begin and end lines both contain "-status=", while
      // "add-value=" has to stand at the very start.
      if (state.find("-status=") != std::string::npos || state.rfind("add-value=", 0) == 0) {
        kept.push_back(state);
      }
    }
    return kept;
  }
  // Types into the focused name box; the change messages delivered.
  void Type(TTextEditExtra* box, const std::string& text) {
    // Characters go to the box itself, one at a time, whichever window has the focus. The changes
    // reach OnMessage with the dispatch, so the OK button is up to date when this returns.
    for (char c : text) box->OnChar(FW51::str(static_cast<int>(c)));
    windows->DispatchMessages();
  }
};

TEST_F(ChoosePlayerTest, ThreeProfilesFillTheirSlotsAndOfferTheFourth) {
  // Bob, index 1, is current, so slot 1 alone should have the selected button.
  Profiles({"Ann", "Bob", "Cyd"}, 1);
  ASSERT_NE(OpenChooser(), nullptr);
  // The new-player slot's name text stays as the layout made it.
  EXPECT_EQ(ShownSlots(),
            (std::vector<std::string>{"buttonon0", "buttontext0", "buttonselected1", "buttontext1",
                                      "buttonon2", "buttontext2", "buttontext3", "newplayer3"}));
  EXPECT_TRUE(Shown("delete"));
  EXPECT_TRUE(Shown("resume"));
  EXPECT_EQ(Label("buttontext0"), "Ann");
  EXPECT_EQ(Label("buttontext2"), "Cyd");
  EXPECT_EQ(Call("GetCurrentSelectedUser"), "1");
  EXPECT_EQ(Call("GetSelectedPlayerName"), "Bob");

  // The script's argument arrives as showDelete and hides the two buttons although there are
  // profiles.
  Call("SetPlayerChoices", {false});
  EXPECT_FALSE(Shown("delete"));
  EXPECT_FALSE(Shown("resume"));
}

// Close leaves the panel as it is; with nobody made yet there is nobody to go back with.
TEST_F(ChoosePlayerTest, CloseShowsOnceThereIsAPlayer) {
  // Opened with no profiles, so the first layout is the one for a count of 0.
  ASSERT_NE(OpenChooser(), nullptr);
  // As the screen's script does when it opens.
  Call("SetPlayerChoices", {true});
  EXPECT_FALSE(Shown("close"));
  // The new profile reaches the screen with the next layout call, made here with false to show
  // that "close" does not depend on showDelete.
  Profiles({"Ann"}, 0);
  Call("SetPlayerChoices", {false});
  EXPECT_TRUE(Shown("close")) << "even while Delete and Play are hidden";
}

// A player's name is what the player typed: markup in it shows as typed.
TEST_F(ChoosePlayerTest, ANameWithMarkupShowsAsTyped) {
  // SetPlayerChoices escapes the name before it becomes a label, so the lines the graphic shows
  // are compared, not the label. Without the escape the break tag would not show as text.
  Profiles({"<i>Eve</i><br>"}, 0);
  ASSERT_NE(OpenChooser(), nullptr);
  auto* text = FW51::window_cast<FW51::TText>(Find("buttontext0"));
  ASSERT_NE(text->GetGraphic(), nullptr);
  EXPECT_EQ(FW51::testing::ShownLines(*text->GetGraphic()),
            std::vector<std::string>{"<i>Eve</i><br>"});
}

TEST_F(ChoosePlayerTest, WithoutProfilesTheFirstSlotIsNewAndThereIsNothingToDelete) {
  ASSERT_NE(OpenChooser(), nullptr);
  // Slot 0 is the new-player slot here. The layout does not touch its name text, which stays as
  // the window file made it.
  EXPECT_EQ(ShownSlots(), (std::vector<std::string>{"buttontext0", "newplayer0"}));
  // Asking for the two buttons is not enough: the count of 0 keeps them hidden.
  Call("SetPlayerChoices", {true});
  EXPECT_FALSE(Shown("delete"));
  EXPECT_FALSE(Shown("resume"));
  EXPECT_EQ(Call("GetCurrentSelectedUser"), "-1");
}

TEST_F(ChoosePlayerTest, TheNameEntryOffersOkOnlyForANewName) {
  Profiles({"Ann", "Bob", "Cyd"}, 1);
  TChoosePlayer* chooser = OpenChooser();
  ASSERT_NE(chooser, nullptr);
  // Another shape first, so that the arrow checked below has to come from StartEnterName.
  TMouseCursor::GetInstance()->SetCursor(TMouseCursor::kGrab);
  Call("StartEnterName");
  EXPECT_TRUE(chooser->IsEntering());
  EXPECT_EQ(ShownSlots(),
            (std::vector<std::string>{"buttonon0", "buttontext0", "buttonon1", "buttontext1",
                                      "buttonon2", "buttontext2", "nameedit3", "cancel3"}))
      << "the current profile like the others, no OK yet";
  EXPECT_FALSE(Shown("delete"));
  TTextEditExtra* box = Box(3);
  ASSERT_EQ(chooser->GetNameEditBox(), box);
  EXPECT_EQ(std::string(box->GetLabel().c_str()), "Your name");
  EXPECT_EQ(windows->GetFocus(), box);
  EXPECT_EQ(TMouseCursor::GetInstance()->GetCurrent(), TMouseCursor::kArrow);

  Type(box, "bOB");
  EXPECT_EQ(std::string(box->GetLabel().c_str()), "bOB") << "the prompt went at the first key";
  EXPECT_FALSE(Shown("ok3")) << "a name in use, in other letter case";
  // Each delete character takes one letter off, so three of them empty the box.
  Type(box, "\x7f\x7f\x7f");
  EXPECT_FALSE(Shown("ok3")) << "no name";
  Type(box, "Dee");
  EXPECT_TRUE(Shown("ok3"));
  // From usable back to empty: the button has to hide again, not just appear.
  Type(box, "\x7f\x7f\x7f");
  EXPECT_FALSE(Shown("ok3"));
}

TEST_F(ChoosePlayerTest, CreatingTheProfileMakesItCurrentAndCountsThePlayers) {
  Profiles({"Ann"}, 0);
  TChoosePlayer* chooser = OpenChooser();
  ASSERT_NE(chooser, nullptr);
  Call("StartEnterName");
  // With one profile the entry lies in slot 1, so the text goes to that slot's box.
  Type(Box(1), "Dee");
  // Drops what opening the chooser recorded, so Statuses gives just the metric of the creation.
  states->clear();
  Call("DoCreateUser");
  EXPECT_FALSE(chooser->IsEntering());
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  ASSERT_EQ(profiles->GetNumUsers(), 2);
  EXPECT_EQ(std::string(profiles->GetUserName(1).c_str()), "Dee");
  // DoCreateUser does not set the current profile itself; that comes from CreateNewUser.
  EXPECT_EQ(profiles->GetCurrentUser(), 1);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"begin-status=Players", "add-value=2",
                                                  "end-status=Players"}));
  // The check is set on "buttonon1", which the layout then hides in favour of "buttonselected1",
  // so the toggle state is read from the button itself.
  auto* button = FW51::window_cast<FW51::TButton>(Find("buttonon1"));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->GetToggleState());
  EXPECT_EQ(ShownSlots(), (std::vector<std::string>{"buttonon0", "buttontext0", "buttonselected1",
                                                    "buttontext1", "newplayer2"}));
  EXPECT_EQ(Label("buttontext1"), "Dee");
  EXPECT_EQ(windows->GetFocus(), dialog);
}

TEST_F(ChoosePlayerTest, CancellingGoesBackToBrowsingWithoutAProfile) {
  Profiles({"Ann", "Bob"}, 0);
  TChoosePlayer* chooser = OpenChooser();
  ASSERT_NE(chooser, nullptr);
  Call("StartEnterName");
  Type(Box(2), "Zed");
  // Makes sure OK was showing, so that its absence after the cancel means something.
  ASSERT_TRUE(Shown("ok2"));
  Call("CancelEnterName");
  EXPECT_FALSE(chooser->IsEntering());
  EXPECT_EQ(TProfilesModule::GetInstance()->GetNumUsers(), 2);
  // The name text of slot 2 is not in the list, unlike on a fresh opening: the entry hid it, and
  // browsing leaves it hidden.
  EXPECT_EQ(ShownSlots(), (std::vector<std::string>{"buttonselected0", "buttontext0", "buttonon1",
                                                    "buttontext1", "newplayer2"}));
  EXPECT_TRUE(Shown("delete"));
  EXPECT_EQ(windows->GetFocus(), dialog);

  // The name begun again: its prompt goes at the first key, as the first time.
  Call("StartEnterName");
  EXPECT_EQ(std::string(Box(2)->GetLabel().c_str()), "Your name");
  // The focus that CancelEnterName moved to the dialog is what reset this state; otherwise the
  // first key would not clear the prompt.
  EXPECT_FALSE(Box(2)->IsCleared());
  Type(Box(2), "Q");
  EXPECT_EQ(std::string(Box(2)->GetLabel().c_str()), "Q");
}

TEST_F(ChoosePlayerTest, EightProfilesLeaveNoSlotToEnterAName) {
  // Index 7 is the last slot, so the count equals kSlotCount and no slot is left after the
  // profiles.
  Profiles({"A", "B", "C", "D", "E", "F", "G", "H"}, 7);
  TChoosePlayer* chooser = OpenChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(Shown("buttonselected7"));
  EXPECT_FALSE(Shown("newplayer7"));
  Call("StartEnterName");
  EXPECT_EQ(chooser->GetNameEditBox(), nullptr) << "slot 8 has no windows";
  // Creating then makes no profile, but still counts and lays the slots out.
  states->clear();
  // With no text edit CreateNewUser is not called, and the metric records the unchanged count of
  // 8.
  Call("DoCreateUser");
  EXPECT_EQ(TProfilesModule::GetInstance()->GetNumUsers(), 8);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"begin-status=Players", "add-value=8",
                                                  "end-status=Players"}));
  EXPECT_TRUE(Shown("buttonselected7"));
}

TEST_F(ChoosePlayerTest, TheGlobalsReachTheNewestChooserAndAnswerDefaultsOnceItIsGone) {
  Profiles({"Ann"}, 0);
  TChoosePlayer* first = OpenChooser();
  // The second constructor binds the globals again, so they move from the first chooser to this
  // one.
  TChoosePlayer* second = OpenChooser();
  ASSERT_NE(first, second);
  Call("StartEnterName");
  EXPECT_TRUE(second->IsEntering());
  EXPECT_FALSE(first->IsEntering());

  FW51::TWindow* holder = second->GetParent();
  // Taken out of its parent first and then handed over for destruction, which is complete after
  // the Update below.
  holder->RemoveChild(second);
  windows->SafeDestroyWindow(second);
  windows->Update();
  // Cleared so that the trace looked for below comes from the late calls.
  lines.clear();
  // The globals do not fall back to the first chooser. Ann has index 0 as well, so it is the empty
  // name that tells a default answer from hers.
  EXPECT_EQ(Call("GetCurrentSelectedUser"), "0");
  EXPECT_EQ(Call("GetSelectedPlayerName"), "");
  Call("CancelEnterName");
  EXPECT_TRUE(Traced("CancelEnterName: called after its owner was destroyed"));
}

}  // namespace
