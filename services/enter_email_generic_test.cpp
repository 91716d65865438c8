/*
 * Checks the sign-up dialog at two levels: the earlier tests write JSON files and mostly search
 * the generated Lua source for what should or should not be in it, and the last two run the dialog
 * in windows and press its buttons. WriteSignUp puts the entry list, the layout and the OK file in
 * place and rescans, after which Ask requests the source for an id. Entries are given different
 * backgrounds, so the image name in the source tells which one answered.
 */
#include "services/enter_email_generic.h"

#include <gtest/gtest.h>

#include <string>

#include "core/file.h"
#include "services/email_capture_service.h"
#include "services/promo_test_support.h"

namespace {

using services_testing::PromoTest;

// Has both a closebox and a close, so a close button missing from the source is due to the entry
// and not to the layout.
constexpr const char kLayout[] = R"({"size": {"x": 0, "y": 0, "w": 320, "h": 480},
  "bkgnd": {"x": 0, "y": 0},
  "headline": {"x": 10, "y": 20, "w": 300, "h": 40, "font": "f", "size": 20,
               "color": "{1, 1, 1, 1}"},
  "subline": {"x": 10, "y": 60, "w": 300, "h": 40, "font": "f", "size": 16,
              "color": "{1, 1, 1, 1}"},
  "button": {"font": "f", "size": 16, "color": "{1, 1, 1, 1}"},
  "emailtextfield": {"x": 20, "y": 200, "background": "enteremail/field", "font": "f",
                     "size": 16, "color": "{0, 0, 0, 1}"},
  "closebox": {"x": 280, "y": 0, "up": "enteremail/x_up", "down": "enteremail/x_down",
               "label": "X"},
  "close": {"x": 10, "y": 400, "up": "enteremail/c_up", "down": "enteremail/c_down"},
  "submit": {"x": 200, "y": 320},
  "email": {"submit": {"up": "enteremail/ok_up", "down": "enteremail/ok_down"}}})";

// The keys under message are passed to EnterEmailPPNOK without that prefix.
constexpr const char kOkFile[] = R"({"bkgnd": {"image": "enteremail/box", "x": 10, "y": 10},
  "popup": {"font": "f", "size": 16, "color": "{0, 0, 0, 1}", "x": 20, "y": 20, "w": 280,
            "h": 80},
  "popupok": {"x": 100, "y": 120, "up": "enteremail/ok_up", "down": "enteremail/ok_down"},
  "message": {"emptyemail": "Please enter your address",
              "invalidemail": "This is not an e-mail address"}})";

// A sign-up entry: its ids (none: null), background and extra members.
std::string Entry(const char* ids, const std::string& background, const std::string& extra = "") {
  // A null ids gives an entry without conditions, which answers ids that no other entry covers.
  // The extra text is pasted behind the last member and so has to begin with a comma.
  std::string conditions = ids ? std::string(R"("conditions": {"ids": [)") + ids + "]}, " : "";
  return "{" + conditions + R"("headline": "Join )" + background + R"(", "subline": "Our news",
          "template": "enteremail/layout.json", "bkgnd": ")" +
         background + R"(",
          "email": {"textfield": "you@example.com", "submit": {"label": "Sign up"}})" +
         extra + "}";
}

class EnterEmailTest : public PromoTest {
 protected:
  void WriteSignUp(const std::string& entries, const std::string& folder = "") {
    // A folder given here must end in a slash, since the file names are appended directly.
    const std::string root = folder.empty() ? Asset("") : folder;
    ASSERT_TRUE(kxtest::WriteFile(root + "enteremail/enteremail.json",
                                  R"({"enteremail": [)" + entries + "]}"));
    ASSERT_TRUE(kxtest::WriteFile(root + "enteremail/layout.json", kLayout));
    ASSERT_TRUE(kxtest::WriteFile(root + "enteremail/enteremailpopuptemplate.json", kOkFile));
    // Comes last, so that the scan finds the files just written.
    Rescan();
  }
  static std::string Ask(const char* id) { return TEnterEmailGeneric::GetEnterEmail(id).c_str(); }
};

TEST_F(EnterEmailTest, WithoutTheSignUpFolderEveryIdAnswersNothing) {
  for (const char* id : {"menu", "", "levelover", "x'); HACKED=1 --"}) EXPECT_EQ(Ask(id), "") << id;
  EXPECT_EQ(Lua("return GetEnterEmail('menu')"), "");
  // With the files in place the same id gets a dialog, so the missing folder was the reason
  // before.
  WriteSignUp(Entry(nullptr, "bg"));
  EXPECT_FALSE(Ask("menu").empty());
}

TEST_F(EnterEmailTest, DownloadedSignUpContentCounts) {
  WriteSignUp(Entry(nullptr, "bg"), Cache("promo/assets/"));
  FW51::ScanAssetFolder(Cache("promo/assets").c_str(), ".");
  EXPECT_NE(Ask("menu").find("image = 'bg'"), std::string::npos);
}

TEST_F(EnterEmailTest, AFirstEntryWithoutSublineSpoilsEveryRequest) {
  // The second entry is complete and lists menu, yet the first one alone decides whether the file
  // is usable.
  WriteSignUp(R"({"headline": "h", "template": "enteremail/layout.json"},)" +
              Entry(R"("menu")", "menu"));
  for (const char* id : {"menu", "other", ""}) EXPECT_EQ(Ask(id), "") << id;
  // An empty array and, below, an object in place of the array count as unusable too.
  WriteAsset("enteremail/enteremail.json", R"({"enteremail": []})");
  Rescan();
  EXPECT_EQ(Ask("menu"), "");
  WriteAsset("enteremail/enteremail.json", R"({"enteremail": {}})");
  Rescan();
  EXPECT_EQ(Ask("menu"), "");
}

TEST_F(EnterEmailTest, AListedIdWinsAnEntryWithoutIdsAnswersTheRest) {
  // The entry without ids stands first and still loses to one that lists the id. level_3 is listed
  // nowhere and goes to the level entry, while levelover, listed itself, goes to the menu entry
  // although level stands before it.
  WriteSignUp(Entry(nullptr, "any") + "," + Entry(R"("level")", "level") + "," +
              Entry(R"("menu", "levelover")", "menu"));
  const struct {
    const char* id;
    const char* background;
  } cases[] = {{"menu", "menu"}, {"levelover", "menu"}, {"level_3", "level"}, {"shop", "any"}};
  for (const auto& c : cases) {
    const std::string source = Ask(c.id);
    EXPECT_NE(source.find(std::string("image = '") + c.background + "'"), std::string::npos)
        << c.id;
    // The source carries the id that was asked for, level_3 for example, not the one listed in the
    // entry.
    EXPECT_NE(source.find(std::string("GetEnterEmailString('") + c.id + "', 'headline')"),
              std::string::npos)
        << c.id;
  }
  EXPECT_STREQ(TEnterEmailGeneric::GetEnterEmailString("menu", "headline").c_str(), "Join menu");
  // The label stands in the layout and not in the entry; a key found in neither gives a single
  // space.
  EXPECT_STREQ(TEnterEmailGeneric::GetEnterEmailString("shop", "closebox.label").c_str(), "X");
  EXPECT_STREQ(TEnterEmailGeneric::GetEnterEmailString("shop", "nothing").c_str(), " ");
  EXPECT_STREQ(TEnterEmailGeneric::GetEnterEmailOKString("message.invalidemail").c_str(),
               "This is not an e-mail address");
  EXPECT_STREQ(TEnterEmailGeneric::GetEnterEmailOKString("message.unknown").c_str(), " ");

  // Without a preferences store the controller offers no sign-up.
  TPromotionalNetwork::Destroy();
  // The null store is what changes the answer; the files are still in place.
  TPromotionalNetwork::Create(nullptr, false);
  EXPECT_EQ(Ask("menu"), "");
}

TEST_F(EnterEmailTest, TheCloseSectionsStayOnlyForTheEntrysMembers) {
  // The member's presence in the entry keeps the section, while the position 280, 0 comes from the
  // layout.
  WriteSignUp(Entry(R"("box")", "b", R"(, "closebox": 1)") + "," + Entry(R"("none")", "n"));
  const std::string box = Ask("box");
  ASSERT_FALSE(box.empty());
  EXPECT_NE(box.find("_promo_CloseButton(Unit(280), Unit(0), 'closebox.label'"),
            std::string::npos);
  EXPECT_EQ(box.find("'close.label'"), std::string::npos);
  EXPECT_NE(box.find("return 'you@example.com'"), std::string::npos);
  const std::string none = Ask("none");
  ASSERT_FALSE(none.empty());
  EXPECT_EQ(none.find("'closebox.label'"), std::string::npos);
  EXPECT_EQ(none.find("'close.label'"), std::string::npos);

  // A layout outside the sign-up and promotional folders is not read.
  WriteSignUp(Entry(nullptr, "b", R"(, "template": "user:layout.json")"));
  // The entry now holds template twice, and jsoncpp takes the later one.
  EXPECT_EQ(Ask("x"), "");
}

TEST_F(EnterEmailTest, TheOkBoxCarriesTheMessageKey) {
  WriteSignUp(Entry(nullptr, "bg"));
  const std::string box = TEnterEmailGeneric::EnterEmailPPNOK("invalidemail").c_str();
  ASSERT_FALSE(box.empty());
  EXPECT_NE(box.find("GetEnterEmailOKString('message.invalidemail')"), std::string::npos);
  EXPECT_NE(box.find("image = 'enteremail/box'"), std::string::npos);
  EXPECT_EQ(box.find("_promo_Scale"), std::string::npos);
  // Valid JSON, but not an object.
  WriteAsset("enteremail/enteremailpopuptemplate.json", "[]");
  Rescan();
  EXPECT_STREQ(TEnterEmailGeneric::EnterEmailPPNOK("invalidemail").c_str(), "");
}

// The sign-up in the screen coroutine, as the game's scripts run it.
TEST_F(EnterEmailTest, AnInvalidAddressKeepsTheDialogAValidOneIsSubscribed) {
  CreateCoreServices("");
  // Has to exist before an address is confirmed, as the service brings the Lua function
  // ServerSubscribeEmail.
  TEmailCaptureService::Create(5);
  WritePng("enteremail/field", 300, 60, kArtColour);
  WriteSignUp(Entry(nullptr, "bg", R"(, "closebox": 1)"));
  // DoModalString suspends the coroutine until the dialog closes, so signedUp is set only after
  // that.
  script->DoLuaString(
      "return function() DoModalString(GetEnterEmail('menu'), 'enteremail') signedUp = true end");
  ASSERT_STREQ(windows->GetTopModal()->GetName().c_str(), "enteremail");
  ASSERT_NE(windows->GetFocus(), nullptr);
  EXPECT_STREQ(windows->GetFocus()->GetName().c_str(), "emailedit");
  EXPECT_EQ(Lua("return GetLabel('headline')"), "Join bg");
  EXPECT_EQ(Lua("return GetLabel('emailedit')"), "you@example.com");

  // "a@b": the "invalidemail" box over the dialog, then the focus back in the field.
  Lua("SetLabel('emailedit', 'a@b')");
  Press("enterok");
  ASSERT_STREQ(windows->GetTopModal()->GetName().c_str(), "popupok");
  EXPECT_EQ(Lua("return GetLabel('popuptext')"), "This is not an e-mail address");
  Press("popupok");
  ASSERT_STREQ(windows->GetTopModal()->GetName().c_str(), "enteremail");
  ASSERT_NE(windows->GetFocus(), nullptr);
  EXPECT_STREQ(windows->GetFocus()->GetName().c_str(), "emailedit");
  // The refused address was not stored.
  EXPECT_STREQ(prefs->GetString("kx_email_address", "", -1).c_str(), "");

  // "a@b.com" reaches the e-mail service, and the dialog closes.
  Lua("SetLabel('emailedit', 'a@b.com')");
  Press("enterok");
  EXPECT_STREQ(prefs->GetString("kx_email_address", "", -1).c_str(), "a@b.com");
  // The state shows a pass asked for but not begun, so no request has left.
  EXPECT_EQ(TEmailCaptureService::GetInstance()->GetState(), TEmailCaptureService::kPassRequested);
  EXPECT_EQ(windows->GetTopModal(), menu);
  EXPECT_EQ(Lua("return signedUp"), "true");
  EXPECT_TRUE(Metrics("Click_Upsell").empty()) << "the sign-up records no metrics";
}

TEST_F(EnterEmailTest, TheCloseBoxPopsTheDialog) {
  WriteSignUp(Entry(nullptr, "bg", R"(, "closebox": 1)"));
  script->DoLuaString(
      "return function() DoModalString(GetEnterEmail('menu'), 'enteremail') closed = true end");
  ASSERT_STREQ(windows->GetTopModal()->GetName().c_str(), "enteremail");
  // The button made for the closebox member has the window name close.
  Press("close");
  EXPECT_EQ(windows->GetTopModal(), menu);
  EXPECT_EQ(Lua("return closed"), "true");
}

}  // namespace
