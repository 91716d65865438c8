/*
 * Runs the list against written promo files and checks where rows land, what a press shows, and
 * what a click records and opens. Most tests write the content, build a list with BuildList or
 * open the real dialog through its widget, then send screen points by Touch, Tap or Mouse and read
 * back the pressed images, the Click_Game records and the traced lines. Content and header height
 * must be set before the list is built, since the list reads both while it is being made.
 */
#include "services/more_games_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/coordinate_scaling.h"
#include "platform/platform_services.h"
#include "render/texture.h"
#include "services/more_games.h"
#include "services/more_games_row.h"
#include "services/more_games_widget.h"
#include "services/promo_test_support.h"
#include "services/tap_swipe_gesture.h"
#include "sprites/sprite.h"
#include "sprites/text_graphic.h"
#include "sprites/text_sprite.h"
#include "sprites/text_test_support.h"
#include "windows/event.h"

namespace {

using services_testing::PromoTest;
using TInfo = FW51::TEvent::TTouchInfo;

// Opens each expected Click_Game record, its line break included. After it come the row's place
// counted from 1, the game name, the button's type and the campaign, parted by bars.
constexpr const char kStamp[] = "Fri May 10 12:00:00 2024\n";

class MoreGamesListTest : public PromoTest {
 protected:
  // A list in its container on a dialog of its own, the container where the open dialog puts
  // it: its bottom at the screen's.
  TMoreGamesList* BuildList() {
    auto* dialog = new FW51::TModalWindow();
    dialog->SetName("listdialog");
    windows->PushModal(dialog);
    dialog->SetSize(kWidth, kHeight);
    // Has to come before Build: the list asks the network for this text in PostChildrenInit, while
    // the window is being made.
    network->LoadMoreGamesText();
    Build(
        "Window{ name = 'moregameslist_viewcontainer', coordframe = kDeviceRelative, "
        "MoreGamesList{ name = 'moregameslist', coordframe = kDeviceRelative } }");
    // Puts the list's touch handler into effect now, so that a test's first touch already reaches
    // it.
    FW51::TTouchDispatcher::GetInstance()->ApplyPendingChanges();
    auto* list = Find<TMoreGamesList>("moregameslist");
    // Only possible after Build, when the list has given the container its height. Three rows of
    // 50 put the top at 960 - 150 = 810, which is the place the list's pressTop reckons with.
    if (list) list->GetParent()->SetPosition(0, kHeight - list->GetParent()->GetHeight());
    return list;
  }

  // A mouse event at the screen point through the window manager (code: another button's).
  void Mouse(int type, int x, int y, int code = 0) {
    FW51::TEvent event;
    event.type = type;
    event.code = code;
    event.x = x;
    event.y = y;
    windows->HandleEvent(event);
  }
  // The first child of that class of the top modal window.
  template <class T>
  T* FindChildOfTop() {
    // Looks at direct children only, and gives null both without a modal window and without a
    // child of the class.
    FW51::TWindow* top = windows->GetTopModal();
    if (!top) return nullptr;
    for (FW51::TWindow* child : top->GetChildren()) {
      if (auto* found = FW51::window_cast<T>(child)) return found;
    }
    return nullptr;
  }

  // Asks for both halves of the look, the down image shown and the up image hidden. Button 0 is
  // the icon, button 1 the first further one.
  static bool Pressed(const TMoreGamesRow& row, size_t button) {
    return row.GetDownImages()[button]->IsVisible() && !row.GetUpImages()[button]->IsVisible();
  }
  static bool AnyPressed(const TMoreGamesList& list) {
    return std::any_of(list.GetRows().begin(), list.GetRows().end(), [](const auto& row) {
      return std::any_of(row->GetDownImages().begin(), row->GetDownImages().end(),
                         [](const auto& down) { return down->IsVisible(); });
    });
  }
};

TEST_F(MoreGamesListTest, RowsOfTheCampaignFillTheContainerUpToItsLimit) {
  WriteContent(3);
  TMoreGamesList* list = BuildList();
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->ClassName(), "TMoreGamesList");
  EXPECT_STREQ(list->GetCampaign().c_str(), "spring");
  ASSERT_EQ(list->GetRows().size(), 3u);
  int i = 0;
  for (const auto& row : list->GetRows()) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(row->ClassName(), "TMoreGamesRow");
    EXPECT_TRUE(row->IsKindOf(FW51::TSprite::ClassId()));
    EXPECT_EQ(row->GetIndex(), static_cast<unsigned>(i));
    EXPECT_FLOAT_EQ(row->GetScale(), 1.0f);
    EXPECT_FLOAT_EQ(row->GetHeight(), 50.0f);
    EXPECT_EQ(row->GetPosition(), FW51::TVec2(320.0f, 25.0f + 50.0f * static_cast<float>(i)));
    EXPECT_STREQ(row->GetGameName().c_str(), ("game" + std::to_string(i + 1)).c_str());
    ASSERT_EQ(row->GetLinks().size(), 2u);
    EXPECT_STREQ(row->GetLinks()[1].type.c_str(), "store");
    // Icon, then the button: (-0.4 W, -0.2 H) and (-0.1 W, 0.2 H) about the centre.
    EXPECT_EQ(row->GetUpImages()[0]->GetPosition(), FW51::TVec2(-256.0f, -10.0f));
    // These offsets give the points the other tests press. About a first-row centre of (320, 25)
    // the icon lies at (64, 15) and the button at (256, 35), measured from the list's top left
    // corner.
    EXPECT_EQ(row->GetUpImages()[1]->GetPosition(), FW51::TVec2(-64.0f, 10.0f));
    EXPECT_FALSE(row->GetDownImages()[1]->IsVisible());
    EXPECT_EQ(row->GetHeadline()->GetPosition(), FW51::TVec2(-185.0f, -22.0f));
    ++i;
  }
  // Three rows of 50 stay under the limit, so container and list are both 150 high and nothing is
  // left to scroll.
  EXPECT_EQ(list->GetParent()->GetRect(), FW51::TRect(0, kHeight - 150, kWidth, kHeight));
  EXPECT_EQ(list->GetRect(), FW51::TRect(0, 0, kWidth, 150));
  EXPECT_FLOAT_EQ(list->GetPressTop(),
                  static_cast<float>(kHeight - 150 - network->GetHeaderHeight()));
}

TEST_F(MoreGamesListTest, MoreRowsThanFitScrollInsideTheLimit) {
  const int limit = TMoreGamesList::GetVisibleLimit();
  EXPECT_EQ(limit, FW51::ScaleCoordinate(495));
  const int rows = 600 / 50;
  WriteContent(rows);
  TMoreGamesList* list = BuildList();
  ASSERT_NE(list, nullptr);
  // Guards the test itself: with a limit of 600 or more the twelve rows would fit and the flick
  // would have nothing to scroll.
  ASSERT_GT(600, limit);
  EXPECT_EQ(list->GetParent()->GetHeight(), limit);
  EXPECT_EQ(list->GetHeight(), 600);

  // A press on the first icon, then a flick upwards: the pressed look goes, the list scrolls.
  const int top = kHeight - limit;
  const int radius = FW51::TTapSwipeGesture::GetTapRadius();
  EXPECT_TRUE(Touch(TInfo::kBegan, 64, top + 15, 1000));
  EXPECT_TRUE(Pressed(*list->GetRows().front(), 0));
  // Three radii are well past a tap. The list moves by the full distance, with the stretch inside
  // the radius counted in.
  Touch(TInfo::kMoved, 64, top + 15 - 3 * radius, 1010);
  EXPECT_FALSE(AnyPressed(*list));
  EXPECT_EQ(list->GetRect().top, -3 * radius);
  Touch(TInfo::kEnded, 64, top + 15 - 3 * radius, 1020);
  EXPECT_TRUE(Metrics("Click_Game").empty()) << "the end of a swipe releases no button";
}

// The mouse drags the list at any speed: a press moved beyond the tap radius takes the list with
// it (and clicks nothing at its release, wherever that is), within the list's ends; each notch
// of the wheel turns it a step.
TEST_F(MoreGamesListTest, TheMouseDragsTheListAndItsWheelTurnsIt) {
  using FW51::TEvent;
  WriteContent(12);
  TMoreGamesList* list = BuildList();
  ASSERT_NE(list, nullptr);
  const int limit = list->GetParent()->GetHeight();
  // The lowest top the list may reach: a limit of 495 with 600 of rows gives -105.
  const int end = limit - list->GetHeight();
  ASSERT_LT(end, 0);
  const int top = kHeight - limit;
  const int radius = FW51::TTapSwipeGesture::GetTapRadius();
  Mouse(TEvent::kPointerDown, 64, top + 15);
  EXPECT_TRUE(Pressed(*list->GetRows().front(), 0));
  Mouse(TEvent::kPointerMove, 64, top + 15 - radius / 2);
  EXPECT_TRUE(Pressed(*list->GetRows().front(), 0)) << "within the tap radius: a click yet";
  EXPECT_EQ(list->GetRect().top, 0);
  // The earlier half-radius move scrolled nothing and left the drag's last point at the press, so
  // this step makes up the whole three radii.
  Mouse(TEvent::kPointerMove, 64, top + 15 - 3 * radius);
  EXPECT_FALSE(AnyPressed(*list));
  EXPECT_EQ(list->GetRect().top, -3 * radius) << "the list follows the pointer";
  // Far outside the list: the held press must still get its moves, and the scroll must stop at the
  // end rather than run on.
  Mouse(TEvent::kPointerMove, 64, top - 2000);
  EXPECT_EQ(list->GetRect().top, end) << "as far as its last row";
  Mouse(TEvent::kPointerUp, 64, top - 2000);
  // A second release, this time over the icon but with no press held, must not count as a click.
  Mouse(TEvent::kPointerUp, 64, top + 15);
  EXPECT_TRUE(Metrics("Click_Game").empty());
  EXPECT_FALSE(AnyPressed(*list));

  // The middle of the container, so that the wheel events land on the list wherever it is scrolled
  // to.
  const int over = top + limit / 2;
  Mouse(TEvent::kPointerButton, 64, over, TEvent::kWheelUp);
  EXPECT_EQ(list->GetRect().top, end + TMoreGamesList::kWheelStep);
  Mouse(TEvent::kPointerButton, 64, over, TEvent::kWheelDown);
  // The first notch down undoes the one up; the second finds the list at its end and must change
  // nothing.
  Mouse(TEvent::kPointerButton, 64, over, TEvent::kWheelDown);
  EXPECT_EQ(list->GetRect().top, end);
  // Twenty notches of 64 make 1280, more than the whole list is high, so the top is reached from
  // anywhere.
  for (int i = 0; i < 20; ++i) Mouse(TEvent::kPointerButton, 64, over, TEvent::kWheelUp);
  EXPECT_EQ(list->GetRect().top, 0) << "as far as its first row";
  Mouse(TEvent::kPointerButton, 64, over, TEvent::kWheelDown);
  EXPECT_EQ(list->GetRect().top, -TMoreGamesList::kWheelStep);
  // The last row's button, turned into sight, clicks.
  for (int i = 0; i < 20; ++i) Mouse(TEvent::kPointerButton, 64, over, TEvent::kWheelDown);
  // With the list at its end the last row fills the bottom 50 of the screen, and its button's
  // centre lies 35 into it.
  Mouse(TEvent::kPointerDown, 256, kHeight - 50 + 35);
  Mouse(TEvent::kPointerUp, 256, kHeight - 50 + 35);
  EXPECT_EQ(Metrics("Click_Game"),
            (std::vector<std::string>{std::string(kStamp) + "|12|game12|store|spring"}));
}

// However a press on a row's button ends otherwise than by its release on that button, the
// button lets go of its pressed look and opens nothing.
TEST_F(MoreGamesListTest, APressedButtonLetsGoHoweverThePressEnds) {
  using FW51::TEvent;
  using TStep = std::function<void()>;
  WriteContent(3);
  // Without a header pressTop equals the list's top, so aboveTheList lies above pressTop as well
  // as outside the list.
  network->SetHeaderHeight(0);
  TMoreGamesList* list = BuildList();
  ASSERT_NE(list, nullptr);
  const int top = kHeight - 150;
  const FW51::TPoint button(256, top + 35);
  // 135 is two rows of 50 and 35 more: level with the third row's button, but too far right to hit
  // it.
  const FW51::TPoint besideThirdRow(600, top + 135);
  const FW51::TPoint aboveTheList(256, top - 40);
  // Each case is a pair of steps, so the loop can check the pressed look between them and run the
  // same checks after every kind of ending.
  const struct {
    const char* what;
    TStep press;
    TStep end;
  } kCases[] = {
      {"the mouse, released on another row",
       [&] { Mouse(TEvent::kPointerDown, button.x, button.y); },
       [&] { Mouse(TEvent::kPointerUp, besideThirdRow.x, besideThirdRow.y); }},
      {"the mouse, moved off the list and released there",
       [&] { Mouse(TEvent::kPointerDown, button.x, button.y); },
       [&] {
         Mouse(TEvent::kPointerMove, aboveTheList.x, aboveTheList.y);
         Mouse(TEvent::kPointerUp, aboveTheList.x, aboveTheList.y);
       }},
      {"the mouse, gone with the focus", [&] { Mouse(TEvent::kPointerDown, button.x, button.y); },
       [&] {
         // The release that follows is on the very button that was pressed; it must still open
         // nothing, because losing the pointer ended the press.
         Mouse(TEvent::kPointerGone, 0, 0);
         Mouse(TEvent::kPointerUp, button.x, button.y);
       }},
      {"a finger, lifted on another row", [&] { Touch(TInfo::kBegan, button.x, button.y, 1000); },
       [&] { Touch(TInfo::kEnded, besideThirdRow.x, besideThirdRow.y, 1050); }},
      {"a finger, its touch cancelled", [&] { Touch(TInfo::kBegan, button.x, button.y, 2000); },
       [&] { FW51::TTouchDispatcher::GetInstance()->CancelAllTouches(); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    c.press();
    // Shows that the press took hold; without this the check that nothing is pressed afterwards
    // could pass for a press that never arrived.
    ASSERT_TRUE(Pressed(*list->GetRows().front(), 1));
    c.end();
    EXPECT_FALSE(AnyPressed(*list));
    EXPECT_TRUE(Metrics("Click_Game").empty());
    ResetDispatcher();
  }
  // A click after them all still opens the page.
  Mouse(TEvent::kPointerDown, button.x, button.y);
  // The records are counted from the start of the test, so exactly one means that none of the
  // cases above clicked and that none left the list unable to.
  Mouse(TEvent::kPointerUp, button.x, button.y);
  EXPECT_EQ(Metrics("Click_Game").size(), 1u);
}

TEST_F(MoreGamesListTest, APressAtPressTopReachesTheRowsOneOnTheButtonAboveDoesNothing) {
  WriteContent(3);
  network->SetHeaderHeight(0);
  TMoreGamesList* list = BuildList();
  ASSERT_NE(list, nullptr);
  const int pressTop = static_cast<int>(list->GetPressTop());
  // 960 - 150 = 810, the list's own top, since the header is 0.
  ASSERT_EQ(pressTop, kHeight - 150);
  // Exactly at pressTop: the first row's icon (it reaches 5 above its row).
  EXPECT_TRUE(Touch(TInfo::kBegan, 64, pressTop, 1000));
  EXPECT_TRUE(Pressed(*list->GetRows().front(), 0));
  Touch(TInfo::kEnded, 64, pressTop, 1010);
  EXPECT_EQ(Metrics("Click_Game"),
            (std::vector<std::string>{std::string(kStamp) + "|1|game1|icon|spring"}));
  EXPECT_TRUE(Traced("OpenURL: http://example.com/game1/icon"));

  // With a 50 high button above the list, a press on it does nothing.
  network->SetHeaderHeight(50);
  // A new list is needed because pressTop is worked out once, when the list is built.
  list = BuildList();
  ASSERT_NE(list, nullptr);
  EXPECT_FLOAT_EQ(list->GetPressTop(), static_cast<float>(kHeight - 150 - 50));
  // y is 785, between pressTop at 760 and the rows at 810, so the press is refused without closing
  // anything.
  EXPECT_FALSE(Touch(TInfo::kBegan, 64, kHeight - 150 - 25, 2000));
  Touch(TInfo::kEnded, 64, kHeight - 150 - 25, 2010);
  EXPECT_FALSE(AnyPressed(*list));
  // Still registered: a press on the button's band must not cost the list its touches, unlike the
  // one that follows.
  EXPECT_TRUE(FW51::TTouchDispatcher::GetInstance()->IsRegistered(list->GetTapSwipeGesture()));
  // Above it the list lets go of its touches.
  EXPECT_FALSE(Touch(TInfo::kBegan, 64, kHeight - 150 - 51, 3000));
  // y is 759, one above pressTop. The list stands in a plain modal window here, not in a
  // TMoreGames, so there is no dialog to close and only the handler goes.
  Touch(TInfo::kEnded, 64, kHeight - 150 - 51, 3010);
  // The removal was asked for during a touch and is put into effect here, before the registration
  // is looked up.
  FW51::TTouchDispatcher::GetInstance()->ApplyPendingChanges();
  EXPECT_FALSE(FW51::TTouchDispatcher::GetInstance()->IsRegistered(list->GetTapSwipeGesture()));
}

TEST_F(MoreGamesListTest, AReleaseOnTheThirdRowsButtonRecordsItsPlaceAndOpensItsLink) {
  WriteContent(3);
  Build("MoreGamesWidgetFreemium{ name = 'tab' }");
  Find<TMoreGamesWidgetFreemium>("tab")->OpenDialog();
  // Lets the dialog finish opening, so that the rows are at rest where the tap below expects them.
  for (int n = 0; n < 20; ++n) Step(30);
  // Open: the list's top at 960 + 40 - 190; the third row's button at (236..276, 125..145).
  const int y = kHeight + 40 - 190 + 135;
  // y is 810 + 135 = 945, which is 35 into the third row.
  Tap(256, y, 1000);
  EXPECT_EQ(Metrics("Click_Game"),
            (std::vector<std::string>{std::string(kStamp) + "|3|game3|store|spring"}));
  EXPECT_TRUE(Traced("OpenURL: http://example.com/game3/store"));
  auto* list = Find<TMoreGamesList>("moregameslist");
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(AnyPressed(*list));
  // A release beside the buttons opens nothing.
  lines.clear();
  Tap(600, y, 2000);
  // Clearing the lines dropped the trace but not the records: one record is still the first tap's,
  // so the second added none.
  EXPECT_EQ(Metrics("Click_Game").size(), 1u);
  EXPECT_FALSE(TracedPart("OpenURL:"));
}

// The mouse as the window manager hands it on (points of the list's own) clicks the third row's
// button of the open dialog: the link opens and the dialog stays.
TEST_F(MoreGamesListTest, AMouseClickOnTheThirdRowsButtonOpensItsLinkAndKeepsTheDialog) {
  WriteContent(3);
  Build("MoreGamesWidgetFreemium{ name = 'tab' }");
  Find<TMoreGamesWidgetFreemium>("tab")->OpenDialog();
  for (int n = 0; n < 20; ++n) Step(30);
  auto* dialog = FindChildOfTop<TMoreGames>();
  ASSERT_NE(dialog, nullptr);
  const int y = kHeight + 40 - 190 + 135;
  Mouse(FW51::TEvent::kPointerDown, 256, y);
  Mouse(FW51::TEvent::kPointerUp, 256, y);
  EXPECT_EQ(Metrics("Click_Game"),
            (std::vector<std::string>{std::string(kStamp) + "|3|game3|store|spring"}));
  EXPECT_TRUE(Traced("OpenURL: http://example.com/game3/store"));
  // The list gets this press with a local y of about 135. Compared with pressTop as it is, without
  // ScreenPoint, that would count as above the list and close the dialog.
  EXPECT_FALSE(dialog->IsClosing());
}

// A button without a page to open tells the player as a page that did not open does (event 16,
// the notice of the game), once per click, and the dialog stays.
TEST_F(MoreGamesListTest, AButtonWithoutALinkRaisesTheFailedPageEvent) {
  std::string file = services_testing::MoreGamesFile(3, "http://example.com/new");
  const std::string link = "http://example.com/game3/store";
  // If the link were not in the file, find would give npos and replace would throw, so the test
  // cannot go on with an unchanged file.
  file.replace(file.find(link), link.size(), "");
  WriteCommonArt();
  WriteAsset("promo/moregames/moregames.json", file);
  Rescan();
  Build("MoreGamesWidgetFreemium{ name = 'tab' }");
  Find<TMoreGamesWidgetFreemium>("tab")->OpenDialog();
  for (int n = 0; n < 20; ++n) Step(30);
  // Static so that the lambda can reach it without a capture, and cleared because it outlives a
  // single run of the test.
  static std::vector<int> raised;
  raised.clear();
  const auto previous = FW51::TPlatformServices::SetEventHandler(
      [](const FW51::TEvent& event) { raised.push_back(event.type); });
  Tap(256, kHeight + 40 - 190 + 135, 1000);
  // Put back before the checks, since a failing ASSERT leaves the test at once and would keep this
  // handler installed.
  FW51::TPlatformServices::SetEventHandler(previous);
  EXPECT_EQ(raised, std::vector<int>{FW51::TEvent::kUrlFailed});
  EXPECT_FALSE(TracedPart("OpenURL:"));
  auto* dialog = FindChildOfTop<TMoreGames>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->IsClosing());
}

TEST_F(MoreGamesListTest, WithoutTheRowBackgroundOrAFileTheListIsEmpty) {
  WriteContent(3);
  // The file still names three games; each row is dropped for want of the background it takes its
  // size from.
  std::filesystem::remove(Asset("promo/common/inner_row_bg_iphone_vt.png"));
  Rescan();
  network->SetHeaderHeight(72);
  TMoreGamesList* list = BuildList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->GetRows().empty());
  EXPECT_EQ(list->GetParent()->GetHeight(), 0);
  // No rows make a visible height of 0, so only the header is taken off the screen's height.
  EXPECT_FLOAT_EQ(list->GetPressTop(), static_cast<float>(kHeight - 72));

  WriteAsset("promo/moregames/moregames.json", "{ broken");
  Rescan();
  // Lets go of the text the first list was built from, so that the load in BuildList takes up the
  // broken one.
  network->FreeMoreGamesText();
  list = BuildList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->GetRows().empty());
  // Here the name is empty too, because parsing failed before any campaign was chosen.
  EXPECT_TRUE(list->GetCampaign().IsEmpty());
}

TEST_F(MoreGamesListTest, RowArtFromTheFileStaysInsideTheGamesData) {
  WriteCommonArt();
  WriteAsset("promo/moregames/moregames.json",
             R"({"annoucement": [], "moregames": [{"campaign": "c", "row": [{"headline": "h",
                 "subline": "s", "gamename": "g",
                 "icon": {"up": "::/etc/passwd", "down": "../promo/moregames/icon_down",
                          "link": "ftp://example.com", "type": "t"},
                 "buttons": [{"up": "user:x", "down": "promo/moregames/store_down",
                              "link": "http://example.com", "type": "t"}]}]}]})");
  Rescan();
  network->SetHeaderHeight(0);
  TMoreGamesList* list = BuildList();
  ASSERT_NE(list, nullptr);
  // Refused pictures do not cost the game its row; the buttons stay, without a texture.
  ASSERT_EQ(list->GetRows().size(), 1u);
  const TMoreGamesRow& row = *list->GetRows().front();
  EXPECT_EQ(row.GetUpImages()[0]->GetTexture(), nullptr);
  EXPECT_EQ(row.GetDownImages()[0]->GetTexture(), nullptr);
  EXPECT_EQ(row.GetUpImages()[1]->GetTexture(), nullptr);
  // The one name inside the data is kept, which shows that the check does not simply refuse every
  // picture.
  EXPECT_NE(row.GetDownImages()[1]->GetTexture(), nullptr);
}

// A downloaded text shows as it was written: markup in it is no markup.
TEST_F(MoreGamesListTest, ARowsTextsShowAsWritten) {
  WriteCommonArt();
  std::string file = services_testing::MoreGamesFile(1, "http://example.com/new");
  // 8 is the length of the replaced name with its two quotation marks.
  file.replace(file.find("\"Game 1\""), 8, "\"<b>Game</b> 1<br>\"");
  WriteAsset("promo/moregames/moregames.json", file);
  Rescan();
  TMoreGamesList* list = BuildList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetRows().size(), 1u);
  const FW51::TTextGraphic& headline = list->GetRows().front()->GetHeadline()->GetTextGraphic();
  // One line with the tags spelled out: read as markup, they would not appear in the text, and the
  // word between the first two would be bold.
  EXPECT_EQ(FW51::testing::ShownLines(headline), std::vector<std::string>{"<b>Game</b> 1<br>"});
  EXPECT_FALSE(FW51::testing::ShowsBold(headline));
}

TEST_F(MoreGamesListTest, ARowLinkThatIsNoWebPageIsRefused) {
  WriteCommonArt();
  std::string file = services_testing::MoreGamesFile(1, "http://example.com/new");
  // 29 is the length of the whole link, so nothing of it is left behind the new one.
  file.replace(file.find("http://example.com/game1/icon"), 29, "mailto:someone@example.com");
  WriteAsset("promo/moregames/moregames.json", file);
  Rescan();
  network->SetHeaderHeight(0);
  TMoreGamesList* list = BuildList();
  ASSERT_NE(list, nullptr);
  // A single row puts the list's top at 960 - 50 = 910, and the icon's centre 15 below that.
  Tap(64, kHeight - 50 + 15, 1000);
  // The click is recorded although its link is refused: recording does not depend on the page
  // opening.
  EXPECT_EQ(Metrics("Click_Game").size(), 1u);
  EXPECT_FALSE(TracedPart("OpenURL:"));
  EXPECT_TRUE(
      Traced("Promo: link refused (only http and https open): "
             "\"mailto:someone@example.com\""));
}

TEST_F(MoreGamesListTest, OnAnIPadTheVisibleLimitIs224InEitherOrientation) {
  FW51::TPlatform::SetSetting("ipad", "1");
  FW51::TPlatform::SetSetting("kludgedoublescaling", "1");
  // The doubled scaling set above would halve a phone's limit; the iPad's is returned before that
  // step and stays whole. It also comes before the stored phone limits, so values kept from
  // earlier tests in the same process cannot show here.
  EXPECT_EQ(TMoreGamesList::GetVisibleLimit(), 224);
  FW51::TPlatform::SetSetting("portraitorientation", "0");
  EXPECT_EQ(TMoreGamesList::GetVisibleLimit(), 224);
}

}  // namespace
