/*
 * Opens real unlock windows from Lua dialog specs and compares the text of their "body" child. The
 * usual path is LoadUnlocks to set the baseline, progress through Beat, then Open, which builds
 * the window and so takes the unlocks. Asking the manager afterwards shows whether they were
 * consumed.
 */
#include "game/session/unlock_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/session/profiles_module.h"
#include "game/session/unlock_manager.h"
#include "game/testing/session_test_support.h"
#include "windows/text.h"

namespace {

using FW51::str;

constexpr const char kStrings[] = R"(<?xml version="1.0"?>
<Workbook><Table>
<Row><Cell><Data>newlevel</Data></Cell><Cell><Data>New level: %1%</Data></Cell></Row>
<Row><Cell><Data>newoutfit</Data></Cell><Cell><Data>New outfit: %1%</Data></Cell></Row>
<Row><Cell><Data>bonus_name</Data></Cell><Cell><Data>Bonus Room</Data></Cell></Row>
<Row><Cell><Data>hat_name</Data></Cell><Cell><Data>Straw Hat</Data></Cell></Row>
</Table></Workbook>
)";

class UnlockWindowTest : public session_test::ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    Write("unlockstrings.xml", kStrings);
    platform->GetStringTable()->Load("unlockstrings.xml");
    // The dialog spec in Open names this type, so it must be registered before a window is opened.
    windows->RegisterWindowClass(TUnlockWindow::kTypeName, &TUnlockWindow::Create);
  }

  void LoadUnlocks(const std::string& entries) {
    Write(TUnlockManager::kFile, "<unlocks>" + entries + "</unlocks>");
    // The refresh comes before any progress; done after it, the met entries would count as known
    // and the window would stay empty.
    TUnlockManager::GetInstance()->UpdateUnlockStates();
  }
  // Opens an unlock window from a window spec; the text of its "body", or "<none>".
  std::string Open(const char* body = "Text{ name = 'body', w = 300, h = 100 },") {
    Eval(std::string("MakeDialog{ UnlockWindow{ name = 'unlock', w = 300, h = 200, ") + body +
         "} }");
    FW51::TWindow* top = windows->GetTopModal();
    EXPECT_NE(window_cast<TUnlockWindow>(top->FindChild("unlock", -1)), nullptr);
    auto* text = FW51::window_cast<FW51::TText>(top->FindChild("body", -1));
    return text ? text->GetLabel().c_str() : "<none>";
  }
  static void BeatFirstLevel() { Beat("diner", 1); }
};

TEST_F(UnlockWindowTest, OneNewLevelGivesOneLineAndASecondWindowShowsNothing) {
  LoadUnlocks(R"(<unlock name="bonus" type="level" level="1"/>)");
  BeatFirstLevel();
  EXPECT_EQ(Open(), "New level: Bonus Room\n");
  EXPECT_EQ(Call("IsSomethingNewUnlocked"), "false");
  // The first window has marked the unlock, so this one has an empty label, not a missing body.
  EXPECT_EQ(Open(), "");
}

TEST_F(UnlockWindowTest, LinesFollowTheFileOrderAndAnotherKindGivesAnEmptyLine) {
  LoadUnlocks(R"(<unlock name="hat" type="outfit" level="1"/>
                 <unlock name="odd" type="badge" level="1"/>
                 <unlock name="bonus" type="level" level="1"/>)");
  BeatFirstLevel();
  // The "badge" entry is neither level nor outfit and leaves only its line break between the two
  // lines.
  EXPECT_EQ(Open(), "New outfit: Straw Hat\n\nNew level: Bonus Room\n");
}

TEST_F(UnlockWindowTest, AnAnnouncedOutfitIsWhatThePlayerWhoEarnedItWearsAfterARestartToo) {
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  profiles->CreateNewUser("Ada");
  LoadUnlocks(R"(<unlock name="bonus" type="level" level="1"/>
                 <unlock name="hat" type="outfit" level="2"/>)");
  // One beaten level makes two playable: enough for "bonus" (1 + 1), while "hat" needs three.
  BeatFirstLevel();
  EXPECT_EQ(Open(), "New level: Bonus Room\n");
  EXPECT_EQ(Session().GetOutfit(), str("")) << "a level is no outfit";
  Beat("diner", 2);
  EXPECT_EQ(Open(), "New outfit: Straw Hat\n");
  EXPECT_EQ(Session().GetOutfit(), str("hat"));
  profiles->CreateNewUser("Bo");
  EXPECT_EQ(Session().GetOutfit(), str("")) << "the other player wears her own";

  // The program started anew: the store read again.
  TUnlockManager::Destroy();
  TGameSession::Destroy();
  TProfilesModule::Destroy();
  TProfilesModule::Create();
  TGameSession::Create();
  // Selects the first user, Ada, from the store; the outfit was saved with her progress, not with
  // the unlock manager.
  TProfilesModule::GetInstance()->SetCurrentUser(0, true);
  EXPECT_EQ(Session().GetOutfit(), str("hat"));
}

TEST_F(UnlockWindowTest, WithoutABodyTheUnlocksStayNew) {
  LoadUnlocks(R"(<unlock name="bonus" type="level" level="1"/>)");
  BeatFirstLevel();
  // A child of the right name but the wrong type: no unlock may be taken.
  EXPECT_EQ(Open("Window{ name = 'body', w = 10, h = 10 },"), "<none>");
  EXPECT_TRUE(TUnlockManager::GetInstance()->IsSomethingNewUnlocked());
  EXPECT_EQ(Open(""), "<none>");
  EXPECT_TRUE(TUnlockManager::GetInstance()->IsSomethingNewUnlocked());
}

TEST_F(UnlockWindowTest, AMissingLabelShowsTheMissingText) {
  LoadUnlocks(R"(<unlock name="nameless" type="level" level="1"/>)");
  BeatFirstLevel();
  // The id "nameless_name" has no string; the lookup's placeholder appears in the line and the
  // unlock is still announced.
  EXPECT_EQ(Open(), "New level: #####\n");
}

}  // namespace
