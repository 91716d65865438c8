/*
 * Checks the three more-games buttons from their window descriptions to what the player sees: when
 * they hide, where they stand, which pictures they carry and what a touch does. A typical test
 * puts art and a content file in place, builds windows from a text, then reads the widget, the
 * recorded metrics and the trace. Files have to be written before Build, since the buttons decide
 * during their initialisation whether to show. The last test compares pixels of drawn frames, and
 * so sets up the renderer itself and deletes it at the end.
 */
#include "services/more_games_widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/renderer.h"
#include "render/texture.h"
#include "services/announcement.h"
#include "services/more_games.h"
#include "services/more_games_list.h"
#include "services/promo_test_support.h"
#include "sprites/sprite.h"
#include "sprites/text_graphic.h"
#include "sprites/text_sprite.h"
#include "sprites/text_test_support.h"
#include "windows/event.h"

namespace {

using services_testing::PromoTest;
using TInfo = FW51::TEvent::TTouchInfo;

// The metrics are compared with this whole string, so the newline at its end counts.
constexpr const char kStamp[] = "Fri May 10 12:00:00 2024\n";

FW51::TEvent Activation() {
  FW51::TEvent event;
  event.type = FW51::TEvent::kActivation;
  event.code = 1;
  return event;
}

// Also false for a null window, so EXPECT_FALSE(Visible(Find(...))) passes when the window is not
// there at all; the first test asserts the pointer beforehand for that reason.
bool Visible(const FW51::TWindow* window) {
  return window && window->HasFlags(FW51::TWindow::kFlagVisible);
}

// Empty for a null sprite and for one without a texture, so a comparison fails instead of
// crashing.
std::string TextureName(const FW51::TSprite* sprite) {
  return sprite && sprite->GetTexture() ? sprite->GetTexture()->GetName().c_str() : "";
}

class MoreGamesWidgetTest : public PromoTest {};

TEST_F(MoreGamesWidgetTest, WithoutContentEachButtonHidesAndWaitsForItsKind) {
  const struct {
    const char* type;
    int kind;
  } cases[] = {{"MoreGamesWidget", TPromotionalNetwork::kPlainWidget},
               {"MoreGamesWidgetFreemium", TPromotionalNetwork::kFreemiumWidget},
               {"MoreGamesWidgetIGA", TPromotionalNetwork::kInGameAdWidget}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Cleared in each turn, so the kind found below was set by this button.
    network->SetPendingWidgetKind(TPromotionalNetwork::kNoPendingWidget);
    Build(std::string(c.type) + "{ name = 'button' }");
    FW51::TWindow* button = Find("button");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(Visible(button));
    EXPECT_EQ(network->GetPendingWidgetKind(), c.kind);
    EXPECT_EQ(network->GetMoreGamesText(), nullptr);
    // The three buttons share a name, so each is removed before Find looks for the next.
    menu->DeleteChildren();
    windows->Update();
  }
  EXPECT_FALSE(network->GetWidgetsRebuildable()) << "a plain button was built";
}

TEST_F(MoreGamesWidgetTest, OnceTheContentIsThereTheNextActivationBuildsAFreemiumButton) {
  Build(
      "Window{ name = 'MoreGamesWidgetFreemiumHolder', MoreGamesWidgetFreemium{ name = 'old' } }");
  EXPECT_FALSE(Visible(Find("old")));
  ASSERT_EQ(network->GetPendingWidgetKind(), TPromotionalNetwork::kFreemiumWidget);
  network->OnAppEvent(Activation());
  EXPECT_NE(Find("old"), nullptr) << "no content yet: nothing is rebuilt";

  // The same event is sent without and then with content, so the content is what makes the
  // difference.
  WriteContent(3);
  network->OnAppEvent(Activation());
  EXPECT_EQ(network->GetPendingWidgetKind(), TPromotionalNetwork::kNoPendingWidget);
  // The children are read after Update. A count of one shows that the new button took the old
  // one's place instead of joining it.
  windows->Update();
  FW51::TWindow* holder = Find("MoreGamesWidgetFreemiumHolder");
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->GetChildren().size(), 1u);
  auto* rebuilt = FW51::window_cast<TMoreGamesWidgetFreemium>(holder->GetChildren().front());
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_TRUE(Visible(rebuilt));
  EXPECT_FALSE(rebuilt->IsModal()) << "an empty style";
  // The scale is min(640 / 640, 960 / 960), so 1, and the 64 x 32 art keeps its size in the lower
  // left corner.
  EXPECT_EQ(rebuilt->GetRect(), FW51::TRect(0, kHeight - 32, 64, kHeight));
  EXPECT_EQ(TextureName(rebuilt->GetTab()), "promo/common/freemium/xsellbg_open");
}

// The file is there but its list is empty, which counts as bad content and not as absent content:
// both buttons report it and neither leaves its kind pending.
TEST_F(MoreGamesWidgetTest, AFileWithoutAnnouncementsHidesTheButtonAndIsReported) {
  WriteCommonArt();
  WriteAsset("promo/moregames/moregames.json", R"({"moregames": []})");
  Rescan();
  Build("MoreGamesWidgetFreemium{ name = 'first' }, MoreGamesWidget{ name = 'second' }");
  EXPECT_FALSE(Visible(Find("first")));
  EXPECT_FALSE(Visible(Find("second")));
  EXPECT_EQ(Metrics("More_Games_Validation_Error"),
            (std::vector<std::string>{"Missing annoucement array", "Missing annoucement array"}));
  EXPECT_EQ(network->GetMoreGamesText(), nullptr);
  EXPECT_EQ(network->GetPendingWidgetKind(), TPromotionalNetwork::kNoPendingWidget);
}

TEST_F(MoreGamesWidgetTest, ThePlainButtonShowsItsBarAndAnnouncementAtTheBottom) {
  WriteContent(3);
  Build("MoreGamesWidget{ name = 'button' }");
  auto* button = Find<TMoreGamesWidget>("button");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(Visible(button));
  EXPECT_STREQ(button->ClassName(), "TMoreGamesWidget");
  EXPECT_TRUE(button->IsKindOf(FW51::TButton::ClassId()));
  // 320 x 60 art on a 640 wide surface: scale 2, a bar 120 high.
  EXPECT_FLOAT_EQ(button->GetScale(), 2.0f);
  EXPECT_EQ(button->GetRect(), FW51::TRect(0, kHeight - 120, kWidth, kHeight));
  EXPECT_EQ(network->GetHeaderHeight(), 120);
  EXPECT_EQ(TextureName(button->GetArrow()), "promo/common/slider_arrow_open");
  EXPECT_EQ(Metrics("View_Annoucement_Slot"), (std::vector<std::string>{kStamp}));
  TAnnouncement* announcement = button->GetAnnouncement();
  ASSERT_NE(announcement, nullptr);
  EXPECT_STREQ(announcement->GetLink().c_str(), "http://example.com/new");
  // In the button's own coordinates: x is half the surface's width, and y is 0.35 of the bar's
  // height, 42.
  EXPECT_EQ(announcement->GetPosition(),
            FW51::TVec2(320.0f, static_cast<float>(static_cast<int>(0.35 * 120))));

  // The announcement (400 x 80 about (320, 42)) is pressed while the finger is on it.
  EXPECT_TRUE(Touch(TInfo::kBegan, 320, kHeight - 120 + 42, 1000));
  EXPECT_TRUE(announcement->GetDownImage()->IsVisible());
  EXPECT_FALSE(announcement->GetUpImage()->IsVisible());
  // The announcement spans x 120 to 520 and y 2 to 82 within the bar. This point is at (600, 110)
  // there, so the pressed image goes off.
  Touch(TInfo::kMoved, 600, kHeight - 10, 1010);
  EXPECT_FALSE(announcement->GetDownImage()->IsVisible());
  // Back at y 20 within the bar, on the announcement, so the release counts as a click.
  Touch(TInfo::kMoved, 320, kHeight - 100, 1020);
  Touch(TInfo::kEnded, 320, kHeight - 100, 1030);
  EXPECT_EQ(Metrics("Click_Annoucement_Slot"),
            (std::vector<std::string>{std::string(kStamp) + "|newgame|announce|spring"}));
  EXPECT_TRUE(Traced("OpenURL: http://example.com/new"));
  EXPECT_EQ(windows->GetTopModal(), menu);
}

// A downloaded text shows as it was written: markup in it is no markup.
TEST_F(MoreGamesWidgetTest, TheAnnouncementsTextsShowAsWritten) {
  WriteContent(1);
  std::string file = services_testing::MoreGamesFile(1, "http://example.com/new");
  // Five characters are replaced, the word and its two quotes, and the new text brings its own
  // quotes, so the file stays valid JSON.
  file.replace(file.find("\"New\""), 5, "\"<b>New</b><br>\"");
  WriteAsset("promo/moregames/moregames.json", file);
  Rescan();
  Build("MoreGamesWidget{ name = 'button' }");
  auto* button = Find<TMoreGamesWidget>("button");
  ASSERT_NE(button, nullptr);
  TAnnouncement* announcement = button->GetAnnouncement();
  ASSERT_NE(announcement, nullptr);
  const FW51::TTextGraphic& headline = announcement->GetHeadline()->GetTextGraphic();
  // The tags have to appear in the line itself; markup that took effect would vanish from the
  // text.
  EXPECT_EQ(FW51::testing::ShownLines(headline), std::vector<std::string>{"<b>New</b><br>"});
  EXPECT_FALSE(FW51::testing::ShowsBold(headline));
  EXPECT_EQ(FW51::testing::ShownLines(announcement->GetSubline()->GetTextGraphic()),
            std::vector<std::string>{"A new game"});
}

TEST_F(MoreGamesWidgetTest, APlainButtonWithoutAnAnnouncementLinkHides) {
  WriteContent(3, "");
  Build("MoreGamesWidget{ name = 'button' }");
  EXPECT_FALSE(Visible(Find("button")));
  EXPECT_EQ(Metrics("View_Annoucement_Slot").size(), 1u) << "recorded before it hid";
  EXPECT_EQ(network->GetMoreGamesText(), nullptr);
}

// The link is judged when it is opened, not when the button is built: the button shows and the tap
// is still recorded as a click, but no OpenURL is traced for it.
TEST_F(MoreGamesWidgetTest, AnAnnouncementLinkThatIsNoWebPageIsRefused) {
  WriteContent(1, "javascript:alert(1)");
  Build("MoreGamesWidget{ name = 'button' }");
  ASSERT_TRUE(Visible(Find("button")));
  Tap(320, kHeight - 120 + 42, 1000);
  EXPECT_EQ(Metrics("Click_Annoucement_Slot").size(), 1u);
  EXPECT_FALSE(Traced("OpenURL: javascript:alert(1)"));
  EXPECT_TRUE(Traced("Promo: link refused (only http and https open): \"javascript:alert(1)\""));
}

TEST_F(MoreGamesWidgetTest, AButtonWhoseSizingArtIsMissingHides) {
  WriteContent(1);
  // WriteContent puts the art in place first, so what hides each button is the loss of the picture
  // it is sized by. Rescan follows because the files were removed by hand.
  std::filesystem::remove(Asset("promo/common/xsellbg_iphone_vt.png"));
  std::filesystem::remove(Asset("promo/common/freemium/xsellbg_open.png"));
  Rescan();
  Build("MoreGamesWidget{ name = 'plain' }, MoreGamesWidgetFreemium{ name = 'freemium' }");
  EXPECT_FALSE(Visible(Find("plain")));
  EXPECT_FALSE(Visible(Find("freemium")));
  EXPECT_EQ(network->GetMoreGamesText(), nullptr);
}

TEST_F(MoreGamesWidgetTest, TheFreemiumTabInModalModeCarriesTheHeaderStrip) {
  WriteContent(1);
  Build("MoreGamesWidgetFreemium{ name = 'tab' }");
  auto* tab = Find<TMoreGamesWidgetFreemium>("tab");
  ASSERT_TRUE(Visible(tab));
  EXPECT_FLOAT_EQ(tab->GetScale(), 1.0f);
  EXPECT_EQ(tab->GetHeader(), nullptr);
  EXPECT_EQ(tab->GetHeaderHeight(), 0);

  Build("MoreGamesWidgetFreemium{ name = 'modal', ismodal = true }");
  auto* modal = Find<TMoreGamesWidgetFreemium>("modal");
  ASSERT_TRUE(Visible(modal));
  EXPECT_TRUE(modal->IsModal());
  EXPECT_EQ(TextureName(modal->GetTab()), "promo/common/freemium/xsellbg_close");
  EXPECT_EQ(TextureName(modal->GetHeader()), "promo/common/freemium/headerbg_iphone_vt");
  EXPECT_FALSE(modal->HasIPadHeader());
  // The 32 high tab shows; the 40 high strip lies below the screen.
  EXPECT_EQ(modal->GetRect(), FW51::TRect(0, kHeight - 32, kWidth, kHeight + 40));
  EXPECT_EQ(modal->GetHeaderHeight(), 40);
  // The network holds tab and strip together, 32 + 40; the widget's own GetHeaderHeight is the
  // strip alone.
  EXPECT_EQ(network->GetHeaderHeight(), 72);
  EXPECT_EQ(modal->GetHeader()->GetPosition(), FW51::TVec2(0.0f, 32.0f));
  // Caption and logo both stand at y 20, half the height of the strip.
  EXPECT_EQ(modal->GetCaption()->GetPosition(), FW51::TVec2(233.0f, 20.0f));
  EXPECT_EQ(modal->GetLogo()->GetPosition(), FW51::TVec2(544.0f, 20.0f));
  // The cross spins about its centre beside the tab's corner.
  EXPECT_EQ(modal->GetCross()->GetPosition(), FW51::TVec2(3.0f + 8.0f, 6.0f + 8.0f));
}

TEST_F(MoreGamesWidgetTest, OnAnIPadTheFreemiumHeaderIsTheIPadOneWhenThereIsOne) {
  FW51::TPlatform::SetSetting("ipad", "1");
  WriteContent(1);
  Build("MoreGamesWidgetFreemium{ name = 'phone', ismodal = true }");
  auto* phone = Find<TMoreGamesWidgetFreemium>("phone");
  ASSERT_TRUE(Visible(phone));
  EXPECT_FALSE(phone->HasIPadHeader());
  EXPECT_EQ(TextureName(phone->GetHeader()), "promo/common/freemium/headerbg_iphone_vt");
  EXPECT_EQ(phone->GetLogo()->GetPosition().x, 544.0f);

  // The header is chosen once, in Build, so the new art shows only in a widget built after it.
  WritePng("promo/common/freemium/headerbg_ipad_vt", 500, 30, kArtColour);
  Rescan();
  Build("MoreGamesWidgetFreemium{ name = 'tablet', ismodal = true }");
  auto* tablet = Find<TMoreGamesWidgetFreemium>("tablet");
  ASSERT_TRUE(Visible(tablet));
  EXPECT_TRUE(tablet->HasIPadHeader());
  EXPECT_EQ(TextureName(tablet->GetHeader()), "promo/common/freemium/headerbg_ipad_vt");
  EXPECT_EQ(tablet->GetLogo()->GetPosition().x, 400.0f);
  // The 500 x 30 art keeps its own height, because with the iPad header the scale is 1.
  EXPECT_EQ(tablet->GetHeaderHeight(), 30);
}

TEST_F(MoreGamesWidgetTest, TheInGameButtonNeedsAllItsArtAndShowsItsPressedArt) {
  WriteContent(1);
  std::filesystem::remove(Asset("promo/common/freemium/igamoregames_arrowup.png"));
  // The file is made bad while the art is incomplete. Had the file been checked first, a
  // validation error would have been recorded.
  WriteAsset("promo/moregames/moregames.json", "{}");
  Rescan();
  Build("MoreGamesWidgetIGA{ name = 'incomplete' }");
  EXPECT_FALSE(Visible(Find("incomplete")));
  EXPECT_EQ(network->GetPendingWidgetKind(), TPromotionalNetwork::kInGameAdWidget);
  EXPECT_EQ(network->GetMoreGamesText(), nullptr);
  EXPECT_TRUE(Metrics("More_Games_Validation_Error").empty()) << "the art is checked first";

  WritePng("promo/common/freemium/igamoregames_arrowup", 16, 16, kArtColour);
  WriteAsset("promo/moregames/moregames.json",
             services_testing::MoreGamesFile(1, "http://example.com/new"));
  Rescan();
  Build("MoreGamesWidgetIGA{ name = 'button' }");
  auto* button = Find<TMoreGamesWidgetIGA>("button");
  ASSERT_TRUE(Visible(button));
  // 160 x 40 art: scale 4, a bar 160 high across the surface.
  EXPECT_FLOAT_EQ(button->GetScale(), 4.0f);
  EXPECT_EQ(button->GetRect(), FW51::TRect(0, kHeight - 160, kWidth, kHeight));
  EXPECT_EQ(TextureName(button->GetArrow()), "promo/common/freemium/igamoregames_arrowdown");
  EXPECT_EQ(button->GetArrow()->GetPosition(), FW51::TVec2(640.0f * 0.27f, 0.0f));

  // A press on the arrow shows the pressed art; moving off the art restores the normal art.
  const int arrowX = static_cast<int>(640 * 0.27f) + 30;
  // The arrow begins at x 172.8 and is 16 x 4 = 64 wide and high, so x 172 + 30 = 202 lies on it,
  // as does y 30 below the bar's top.
  EXPECT_TRUE(Touch(TInfo::kBegan, arrowX, kHeight - 160 + 30, 1000));
  EXPECT_TRUE(button->GetPressedArt()->IsVisible());
  EXPECT_FALSE(button->GetNormalArt()->IsVisible());
  // 170 above the bottom is 10 above the top of the 160 high bar.
  Touch(TInfo::kMoved, arrowX, kHeight - 170, 1010);
  EXPECT_FALSE(button->GetPressedArt()->IsVisible());
  EXPECT_TRUE(button->GetNormalArt()->IsVisible());
  // Cancelled, so that the test ends without a release on the button.
  Touch(TInfo::kCancelled, arrowX, kHeight - 170, 1020);
}

// The handler is called directly, since the strip lies below the screen where no touch reaches it.
// At (100, 50) the point is past the 32 high tab and on the 40 high strip; at (10, 10) it is on
// the tab.
TEST_F(MoreGamesWidgetTest, AReleaseOnTheHeaderStripNeitherClosesNorOpens) {
  WriteContent(1);
  Build("MoreGames{ MoreGamesWidgetFreemium{ name = 'freemium', ismodal = true } }");
  auto* freemium = Find<TMoreGamesWidgetFreemium>("freemium");
  ASSERT_TRUE(Visible(freemium));
  auto* dialog = FW51::window_cast<TMoreGames>(freemium->GetParent());
  ASSERT_NE(dialog, nullptr);
  // The strip lies below the tab: the point in the button's own coordinates.
  EXPECT_TRUE(freemium->OnMouseUp(FW51::TPoint(100, 50)));
  EXPECT_FALSE(dialog->IsClosing());
  EXPECT_EQ(windows->GetTopModal(), menu);
  EXPECT_TRUE(freemium->OnMouseUp(FW51::TPoint(10, 10)));
  EXPECT_TRUE(dialog->IsClosing()) << "the tab closes the dialog";
}

TEST_F(MoreGamesWidgetTest, ATapOnThePlainBarOpensTheDialogWithItsModalCopy) {
  WriteContent(3);
  Build("MoreGamesWidget{ name = 'button' }");
  ASSERT_TRUE(Visible(Find("button")));
  // x 600 is on the bar but off the announcement, which ends at 520, so the tap opens the dialog
  // and not the link.
  Tap(600, kHeight - 10, 1000);
  EXPECT_EQ(Metrics("Click_More_Games"), (std::vector<std::string>{kStamp}));
  FW51::TWindow* top = windows->GetTopModal();
  ASSERT_NE(top, menu);
  EXPECT_STREQ(top->GetName().c_str(), "xselldialog");
  EXPECT_TRUE(top->HasFlags(FW51::TWindow::kFlagDeviceRelative));
  // The modal copy has a name of its own, so Find cannot return the plain button by mistake.
  auto* modal = Find<TMoreGamesWidget>("moregameswidget");
  ASSERT_NE(modal, nullptr);
  EXPECT_TRUE(modal->IsModal());
  EXPECT_TRUE(Visible(modal));
  EXPECT_EQ(TextureName(modal->GetArrow()), "promo/common/slider_arrow_closed");
  EXPECT_EQ(Metrics("View_More_Games"), (std::vector<std::string>{kStamp}));
  auto* list = Find<TMoreGamesList>("moregameslist");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetRows().size(), 3u);
  // The plain button is not measured: the dialog slides by the list's height only.
  auto* dialog = FW51::window_cast<TMoreGames>(modal->GetParent());
  ASSERT_NE(dialog, nullptr);
  // The list of three rows is 150 high and the dialog moves up by that much, hence the minus.
  EXPECT_EQ(dialog->GetOpenY(), -150);
}

// Drawing on the 640 x 960 surface: the bar at the bottom, then the list slid up over it.
TEST_F(MoreGamesWidgetTest, TheBarAndTheOpenListDraw) {
  FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
  renderer->OnSetting("initcache", "1");
  renderer->SetViewport(FW51::TRect(0, 0, kWidth, kHeight));
  renderer->PushClipRect(FW51::TRect(0, 0, kWidth, kHeight));
  WriteContent(3);
  Build("MoreGamesWidget{ name = 'button' }");
  windows->Draw();
  kxtest::TImage frame = kxtest::ReadPixels(0, 0, kWidth, kHeight, true);
  kxtest::SavePng(kxtest::ArtifactDir() + "/more_games_bar.png", frame);
  // This point is on the 120 high bar and right of the announcement, so the bar's own colour
  // shows.
  EXPECT_EQ(frame.At(600, kHeight - 10), kBarColour);
  EXPECT_NE(frame.At(600, kHeight - 130), kBarColour) << "above the bar";

  Tap(600, kHeight - 10, 1000);
  // Twenty steps of 30 give the slide time to end before the frame is read.
  for (int step = 0; step < 20; ++step) Step(30);
  windows->Draw();
  frame = kxtest::ReadPixels(0, 0, kWidth, kHeight, true);
  kxtest::SavePng(kxtest::ArtifactDir() + "/more_games_open.png", frame);
  EXPECT_EQ(frame.At(600, kHeight - 10), kRowColour);
  // 149 above the bottom is still within the 150 high list, while 160 is past it, on the bar that
  // the list pushed up.
  EXPECT_EQ(frame.At(600, kHeight - 149), kRowColour);
  EXPECT_EQ(frame.At(600, kHeight - 160), kBarColour) << "the modal bar above the list";
  // Drops the renderer with the viewport and clip rectangle set above, so they do not reach a
  // later test.
  FW51::TRenderer::DeleteInstance();
}

}  // namespace
