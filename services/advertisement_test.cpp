/*
 * Tests the promotional pop-up from its JSON files to the running dialog: a test writes ads and
 * layouts as assets, asks for an id, then searches the Lua source it gets or runs it and looks at
 * the windows, metrics and traces left behind. Two builders produce the JSON text; the fixture
 * writes it, moves the calendar clock and runs sources in a modal window. The time of the last
 * request is shared by the whole process and can hold back the next one. The fixture therefore
 * clears it before a test, and a test that asks again must first move the clock on or run the
 * dialog.
 */
#include "services/advertisement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/system.h"
#include "services/email_capture_service.h"
#include "services/promo_test_support.h"
#include "windows/button.h"
#include "windows/text.h"

namespace {

using services_testing::PromoTest;

// A layout with every placeholder of the ad templates; "size" is the design size.
std::string Layout(const std::string& size = R"({"w": 320, "h": 480})",
                   const std::string& colour = "{1, 1, 1, 1}") {
  // The colour is pasted between JSON quotes as it is, so a test can pass text that is no colour,
  // but a quote or backslash in it would need JSON escaping by the caller. The fragment is used by
  // the headline, the subline, the button and the e-mail field, so a bad colour appears in all
  // four.
  const std::string font = R"("font": "fonts/none.mvec", "size": 20, "color": ")" + colour + "\"";
  // The size is raw JSON rather than two numbers, which lets a test give a side as a string or as
  // zero.
  return R"({"size": )" + size + R"(,
    "headline": {"x": 10, "y": 20, "w": 300, "h": 40, )" +
         font + R"(},
    "subline": {"x": 10, "y": 60, "w": 300, "h": 40, )" +
         font + R"(},
    "button": {)" +
         font + R"(},
    "closebox": {"x": 280, "y": 0, "up": "promo/ads/close_up", "down": "promo/ads/close_down",
                 "label": "Close it"},
    "close": {"x": 10, "y": 400, "up": "promo/ads/close_up", "down": "promo/ads/close_down"},
    "appstore": {"x": 200, "y": 400, "up": "promo/ads/store_up", "down": "promo/ads/store_down",
                 "label": "Get it"},
    "emailtextfield": {"x": 20, "y": 200, "background": "promo/ads/field", )" +
         font + R"(},
    "checkbox": {"x": 20, "y": 260, "up": "a", "down": "b", "over": "c", "downover": "d"},
    "agreement": {"x": 60, "y": 260, "up": "a", "down": "b"},
    "submit": {"x": 200, "y": 320},
    "email": {"submit": {"up": "promo/ads/ok_up", "down": "promo/ads/ok_down", "label": "Send"},
              "textfield": "your address", "agreementtext": "I agree",
              "agreementlink": "http://example.com/terms"}
  })";
}

// An ad answering the ids, showing the background, with the extra members.
std::string Ad(const std::string& ids, const std::string& background,
               const std::string& extra = "") {
  // The arguments are pasted in as raw JSON: the ids bring their own quotes and commas, and the
  // extra members start with a comma. An extra member may repeat one written here, such as
  // "conditions" or "closebox"; the parser then keeps the later one. The background also ends up
  // in the headline, so "one" gives the text "Play one".
  return R"({"conditions": {"ids": [)" + ids + R"(]}, "template": "promo/ads/layout.json",
             "bkgnd": ")" +
         background + R"(", "type": "upsell", "subtype": "full",
             "campaign": "spring", "headline": "Play )" +
         background + R"(", "subline": "Now",
             "closebox": {}, "appstore": {"id": "http://example.com/store"})" +
         extra + "}";
}

// Adds the ad files, the clock and the dialog to the promo fixture. The two writers call Rescan
// after their write; a test that writes an asset directly has to do the same before it asks for an
// ad.
class AdvertisementTest : public PromoTest {
 protected:
  void SetUp() override {
    PromoTest::SetUp();
    // The time of the last request is process-wide; an Advertisement window forgets it.
    std::make_unique<TAdvertisement>();
  }

  // The ads are the comma-separated elements of the array, without its brackets. The default
  // interval of 60 seconds is what the 61-second default step of Later is made to exceed.
  void WriteAds(const std::string& ads, const std::string& config = R"({"adtimedelta": 60})") {
    WriteAsset("promo/ads/ads.json", R"({"config": )" + config + R"(, "ads": [)" + ads + "]}");
    Rescan();
  }
  // The path has to stay the one that Ad puts in "template", or the ads would find no layout.
  void WriteLayout(const std::string& layout) {
    WriteAsset("promo/ads/layout.json", layout);
    Rescan();
  }
  // Moves the calendar clock past the interval between requests.
  void Later(std::time_t seconds = 61) { wallClock.Set(now += seconds); }

  // The std::string copies the characters before the temporary answer is destroyed, so the result
  // can be kept across later requests. The default level "3" is the last field of the metrics that
  // the dialog reports.
  std::string Ask(const std::string& id, const std::string& level = "3") {
    return TAdvertisement::GetAdvertisement(id.c_str(), level.c_str()).c_str();
  }

  // Runs the pop-up's source in a new modal window named 'advertisement'.
  std::string Run(const std::string& source) {
    // The name is set before the push, so the window is already called 'advertisement' when it
    // becomes the top modal window that the source fills. Running a second source puts another
    // window on top of the first.
    auto* dialog = new FW51::TModalWindow();
    dialog->SetName("advertisement");
    windows->PushModal(dialog);
    return Lua(source);
  }

  // Has to start at the time the base fixture gives the wall clock: a test compares the recorded
  // request time with it before Later has set the clock.
  std::time_t now = services_testing::kMay10;
};

// With "level" and "level_1" listed, "level_10" begins with both and the longer one wins, giving
// "two". "level_2" begins only with "level" and gives "one". "level_1" and "level" are equal to a
// listed id.
TEST_F(AdvertisementTest, TheLongestListedIdThatBeginsTheRequestWins) {
  WriteLayout(Layout());
  WriteAds(Ad(R"("level")", "promo/ads/one") + "," + Ad(R"("level_1", "x")", "promo/ads/two"));
  const struct {
    const char* id;
    const char* background;
  } cases[] = {{"level_10", "two"}, {"level_2", "one"}, {"level_1", "two"}, {"level", "one"}};
  for (const auto& c : cases) {
    // The sources are not run here, so each request would hold back the next one if the clock
    // stood still.
    Later();
    const std::string source = Ask(c.id);
    ASSERT_FALSE(source.empty()) << c.id;
    EXPECT_NE(source.find(std::string("image = 'promo/ads/") + c.background + "'"),
              std::string::npos)
        << c.id;
  }
  Later();
  EXPECT_EQ(Ask("other"), "") << "no ad lists it";
  // Asked right after a request that found nothing, so this also shows that the interval holds
  // back the dialog but not its texts.
  EXPECT_STREQ(TAdvertisement::GetAdvertisementString("level_10", "headline").c_str(),
               "Play promo/ads/two");
}

TEST_F(AdvertisementTest, AnAdWithoutIdsAnswersEveryIdButAListedIdWins) {
  WriteLayout(Layout());
  // The ad without ids comes first in the file, so the listed ads can win only by their match and
  // not by their place. The third ad gives "conditions" twice, and the later one, with the dates,
  // counts.
  WriteAds(R"({"template": "promo/ads/layout.json", "bkgnd": "any", "type": "t",
               "subtype": "s", "campaign": "c"},)" +
           Ad(R"("pregame")", "pre") + "," +
           Ad(R"("returntogame")", "past", R"(, "conditions": {"ids": ["returntogame"],
              "date": {"startdate": "202401010000", "enddate": "202405100000"}})"));
  // No clock step is needed before the first request, because the set-up has cleared the time of
  // the last one.
  EXPECT_NE(Ask("pregame").find("image = 'pre'"), std::string::npos);
  Later();
  EXPECT_NE(Ask("anything").find("image = 'any'"), std::string::npos);
  // The listed ad's end has passed: the one without ids answers.
  Later();
  EXPECT_NE(Ask("returntogame").find("image = 'any'"), std::string::npos);
}

TEST_F(AdvertisementTest, ARequestSoonAfterOneThatFoundNothingIsHeldBack) {
  WriteLayout(Layout());
  WriteAds(Ad(R"("level")", "one"));
  EXPECT_EQ(Ask("nothing"), "");
  EXPECT_EQ(TAdvertisement::GetLastRequestTime(), static_cast<int>(now));
  Later(59);
  EXPECT_EQ(Ask("level_1"), "") << "within adtimedelta";
  // The clock is now 119 seconds past the first request and 60 past the one held back. Neither is
  // less than the interval of 60, so the request goes through whichever of them is counted from.
  Later(60);
  const std::string source = Ask("level_1");
  ASSERT_FALSE(source.empty());
  // The dialog it builds resets the time: the next request is not held back.
  Run(source);
  EXPECT_EQ(TAdvertisement::GetLastRequestTime(), 0);
  EXPECT_FALSE(Ask("level_1").empty());
}

// The order of the cases matters, since the network keeps its interval from one file to the next.
// A numeric string counts, "45s" by its leading digits, and true counts as 1. A real number, a
// missing member and an array change nothing, so those three cases expect the value of the case
// before them: 45, 1 and 120.
TEST_F(AdvertisementTest, TheIntervalComesFromTheFilesConfig) {
  WriteLayout(Layout());
  const struct {
    const char* config;
    int interval;
  } cases[] = {{R"({"adtimedelta": "30"})", 30}, {R"({"adtimedelta": "45s"})", 45},
               {R"({"adtimedelta": 2.5})", 45},  {R"({"adtimedelta": true})", 1},
               {R"({"rgasleeptime": 9})", 1},    {R"({"adtimedelta": 120})", 120},
               {R"({"adtimedelta": [1]})", 120}};
  for (const auto& c : cases) {
    WriteAds(Ad(R"("level")", "one"), c.config);
    // Far more than the longest interval in the table, 120, so no case is held back by the one
    // before.
    Later(1000);
    // The answer is not needed: the request itself reads the file's config and passes the interval
    // to the network.
    Ask("level");
    EXPECT_EQ(network->GetAdTimeDelta(), c.interval) << c.config;
  }
}

TEST_F(AdvertisementTest, AValueThatDoesNotFitItsPlaceMakesNoPopUp) {
  WriteAds(Ad(R"("level")", "one"));
  WriteLayout(Layout(R"({"w": 320, "h": 480})", "red"));
  EXPECT_EQ(Ask("level"), "") << "a colour of letters";
  Later();
  // Pasted into the source, this colour would close the call it stands in and add a statement of
  // its own. The whole pop-up is refused rather than the one value dropped.
  WriteLayout(Layout(R"({"w": 320, "h": 480})", "{1, 1, 1, 1}); HACKED = 1 --"));
  EXPECT_EQ(Ask("level"), "");
  // A real number is never inserted.
  Later();
  WriteLayout(
      Layout(R"({"w": 320, "h": 480})").replace(Layout().find("\"x\": 10"), 8, "\"x\": 1.5"));
  EXPECT_EQ(Ask("level"), "");
}

// The screen is 640 x 960, so a 320 x 480 layout gives 640/320 = 960/480 = 2. A side that is a
// string or zero gives no usable size and the scale falls back to 1, but the pop-up is still made.
TEST_F(AdvertisementTest, TheScaleComesFromTheLayoutsIntegralSize) {
  WriteAds(Ad(R"("level")", "one"));
  WriteLayout(Layout());
  EXPECT_NE(Ask("level").find("return 2.000000 * value"), std::string::npos);
  Later();
  WriteLayout(Layout(R"({"w": "320", "h": 480})"));
  EXPECT_NE(Ask("level").find("return 1.000000 * value"), std::string::npos);
  Later();
  WriteLayout(Layout(R"({"w": 0, "h": 480})"));
  EXPECT_NE(Ask("level").find("return 1.000000 * value"), std::string::npos);
  // Of an array, the element of the screen's aspect ratio (640 x 960 is 2:3).
  Later();
  // The first element is 3:2 and is passed over; the second is 400 x 600, which is 2:3 like the
  // screen, and gives 640/400 = 1.6.
  WriteLayout("[" + Layout(R"({"w": 480, "h": 320})") + "," + Layout(R"({"w": 400, "h": 600})") +
              "]");
  EXPECT_NE(Ask("level").find("return 1.600000 * value"), std::string::npos);
  Later();
  WriteLayout("[" + Layout(R"({"w": 480, "h": 320})") + "]");
  EXPECT_EQ(Ask("level"), "") << "no layout for this screen";
  // The label "Close it" is in the file, but the texts use the same choice of layout as the
  // dialog, so an element of the wrong shape gives none.
  EXPECT_STREQ(TAdvertisement::GetAdvertisementString("level", "closebox.label").c_str(), " ");
}

// Quotes, line breaks, backslashes and Lua comment marks in an ad's values must reach the dialog
// as plain text, and a "template" that leads out of the game's data must give no pop-up.
TEST_F(AdvertisementTest, HostileValuesStayValues) {
  WriteLayout(Layout());
  WriteAds(Ad(R"("quote")", R"(promo/ads/it's \"here\")") + "," +
           R"({"conditions": {"ids": ["type"]}, "template": "promo/ads/layout.json",
               "bkgnd": "b", "type": "\"'); HACKED=1 --", "subtype": "s\nHACKED=2",
               "campaign": "]] HACKED=3 --[[", "closebox": {}})" +
           "," +
           R"({"conditions": {"ids": ["escape"]}, "template": "promo/ads/layout.json",
               "bkgnd": "b", "type": "a\\", "subtype": "s", "campaign": "c"})" +
           "," +
           R"({"conditions": {"ids": ["path"]}, "template": "../x.json", "bkgnd": "b"},
              {"conditions": {"ids": ["root"]}, "template": "user:layout.json", "bkgnd": "b"},
              {"conditions": {"ids": ["up"]}, "template": "promo/../../x.json", "bkgnd": "b"},
              {"conditions": {"ids": ["assets"]}, "template": "assets/promo/ads/layout.json",
               "bkgnd": "b", "type": "t", "subtype": "s", "campaign": "c"})");
  ASSERT_TRUE(kxtest::WriteFile(User("layout.json"), Layout()));
  ASSERT_TRUE(kxtest::WriteFile(Asset("x.json"), Layout()));
  Rescan();

  std::string source = Ask("quote");
  ASSERT_FALSE(source.empty());
  // A source that failed to parse would not build the windows, so finding the background shows
  // that the apostrophe and the quotes in its name were escaped for the Lua string.
  EXPECT_EQ(Run(source), "nil");
  FW51::TWindow* background = Find("bkgnd");
  ASSERT_NE(background, nullptr) << "the pop-up was built";

  Later();
  source = Ask("type");
  ASSERT_FALSE(source.empty());
  Run(source);
  EXPECT_EQ(Lua("return HACKED"), "nil");
  // One view is reported by each of the two dialogs run so far. The fields are type, subtype,
  // category, campaign and level, and the odd values arrive unchanged, line break included.
  ASSERT_EQ(Metrics("View_Upsell").size(), 2u);
  EXPECT_EQ(Metrics("View_Upsell").back(), "\"'); HACKED=1 --|s\nHACKED=2|IGA|]] HACKED=3 --[[|3");

  Later();
  // The type ends in a backslash, which without escaping would take the closing quote of its Lua
  // string with it.
  EXPECT_FALSE(Ask("escape").empty());
  Later();
  EXPECT_FALSE(Ask("assets").empty()) << "the asset folder may be named";
  for (const char* id : {"path", "root", "up"}) {
    Later();
    EXPECT_EQ(Ask(id), "") << id;
  }
}

// Picture and font names from the files are checked as the more-games list checks its
// pictures: one that leaves the game's data is left out, so the layout's own name stands or,
// without one, no pop-up is made.
TEST_F(AdvertisementTest, PictureNamesOutsideTheGamesDataAreLeftOut) {
  WriteLayout(Layout());
  std::vector<std::string> lines;
  // Declared after the vector it writes to, so the hook is gone before the vector is destroyed.
  FW51::TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
  const char* bad[] = {"../../prefs", "/etc/passwd", "user:prefs", "::/tmp/x", R"(a\\b)",
                       "promo/../../x"};
  for (const char* name : bad) {
    Later();
    lines.clear();
    // The layout names no background to fall back on, so leaving out this one empties the answer.
    // The headline holds the same name, but texts are not checked as paths, so exactly one line is
    // reported.
    WriteAds(Ad(R"("bad")", name));
    EXPECT_EQ(Ask("bad"), "") << name;
    EXPECT_EQ(lines, std::vector<std::string>{"Promo pop-up: a picture or font name outside "
                                              "the game's data is left out"})
        << name;

    // A bad close-box picture in the ad: the layout's own picture stands.
    Later();
    WriteAds(Ad(R"("close")", "promo/ads/bkgnd",
                std::string(R"(, "closebox": {"up": ")") + name + R"("})"));
    const std::string source = Ask("close");
    ASSERT_FALSE(source.empty()) << name;
    EXPECT_EQ(source.find(name), std::string::npos) << name;
    EXPECT_NE(source.find("'promo/ads/close_up'"), std::string::npos) << name;
  }
  // The layout's font names are checked the same way.
  WriteLayout(Layout().replace(Layout().find("fonts/none.mvec"), 15, "../fonts/none.mvec"));
  Later();
  WriteAds(Ad(R"("font")", "promo/ads/bkgnd"));
  // Only the first font in the layout, the headline's, was changed; one font left out is enough to
  // refuse the pop-up.
  EXPECT_EQ(Ask("font"), "");
}

// Downloaded texts show as written: a text window draws their markup characters, and the
// e-mail field holds its hint without escapes.
TEST_F(AdvertisementTest, DownloadedTextsAreEscapedForTheTextWindow) {
  std::string layout = Layout();
  layout.replace(layout.find("your address"), 12, R"(<you>@mail\\)");
  WriteLayout(layout);
  WriteAds(R"({"conditions": {"ids": ["mark"]}, "template": "promo/ads/layout.json",
                "bkgnd": "promo/ads/bkgnd", "headline": "<outline color='ff0000'>Red</outline>",
                "subline": "Now", "type": "t", "subtype": "s", "campaign": "c", "closebox": {},
                "email": true, "email.igaemail_id": "news"})");
  // A backslash goes before each angle bracket, while the slash and the apostrophes stay as they
  // are.
  const std::string marked = R"(\<outline color='ff0000'\>Red\</outline\>)";
  EXPECT_STREQ(TAdvertisement::GetAdvertisementString("mark", "headline").c_str(),
               marked.c_str());
  // In the JSON the hint ends in a doubled backslash, which is one character once parsed; the
  // escaping doubles it again and marks the two brackets.
  EXPECT_STREQ(TAdvertisement::GetAdvertisementString("mark", "email.textfield").c_str(),
               R"(\<you\>@mail\\)");
  WriteAsset("promo/ads/popuptemplate.json", R"({"message": {"emptyemail": "a <b> c"}})");
  Rescan();
  EXPECT_STREQ(TAdvertisement::GetAdvertisementOKString("message.emptyemail").c_str(),
               R"(a \<b\> c)");

  CreateCoreServices("");
  TEmailCaptureService::Create(5);
  WritePng("promo/ads/field", 460, 80, {255, 255, 255, 255});
  Rescan();
  const std::string source = Ask("mark");
  ASSERT_FALSE(source.empty());
  Run(source);
  auto* headline = Find<FW51::TText>("headline");
  ASSERT_NE(headline, nullptr);
  // The text window keeps the escaped form as its label and resolves it when drawing, whereas the
  // edit field below must hold the plain characters, since they are what the player edits.
  EXPECT_STREQ(headline->GetLabel().c_str(), marked.c_str());
  EXPECT_EQ(Lua("return GetLabel('emailedit')"), R"(<you>@mail\)");
}

// The layout describes both close buttons and the store button; the ad's own members decide which
// of them are built. The first ad has "closebox" and "appstore", the second only "close", whose
// value 1 shows that being present is enough.
TEST_F(AdvertisementTest, SectionsStayOnlyForTheMembersTheAdHas) {
  WriteLayout(Layout());
  WriteAds(Ad(R"("level")", "one") + "," +
           R"({"conditions": {"ids": ["bare"]}, "template": "promo/ads/layout.json",
               "bkgnd": "b", "type": "t", "subtype": "s", "campaign": "c", "close": 1})");
  const std::string full = Ask("level", "7");
  ASSERT_FALSE(full.empty());
  EXPECT_NE(full.find("_promo_AdCloseButton(280, 0, 'closebox.label'"), std::string::npos);
  EXPECT_EQ(full.find("_promo_AdCloseButton(10, 400, 'close.label'"), std::string::npos);
  EXPECT_NE(full.find("AdvertisementButton_appstore('http://example.com/store')"),
            std::string::npos);
  EXPECT_NE(full.find("MoreGamesWidgetIGA{}"), std::string::npos) << "kept with a store";
  Later();
  const std::string bare = Ask("bare");
  ASSERT_FALSE(bare.empty());
  EXPECT_EQ(bare.find("_promo_AdCloseButton(280, 0, 'closebox.label'"), std::string::npos);
  EXPECT_NE(bare.find("_promo_AdCloseButton(10, 400, 'close.label'"), std::string::npos);
  EXPECT_EQ(bare.find("'appstore'"), std::string::npos);
  // The marker comments that enclose a section must go along with it.
  EXPECT_EQ(bare.find("-- {closebox"), std::string::npos);
  EXPECT_EQ(bare.find("-- {appstore"), std::string::npos);

  // The built pop-up: its texts from the ad and the layout, its buttons' commands.
  Run(full);
  auto* headline = Find<FW51::TText>("headline");
  ASSERT_NE(headline, nullptr);
  EXPECT_STREQ(headline->GetLabel().c_str(), "Play one");
  auto* store = Find<FW51::TButton>("appstore");
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(Metrics("View_Upsell"), (std::vector<std::string>{"upsell|full|IGA|spring|7"}));

  // Without a preferences store the in-game button's section goes too.
  TPromotionalNetwork::Destroy();
  // The network is created again with no preferences store; the ad still has its "appstore"
  // member, so only the missing store can take the in-game button away.
  TPromotionalNetwork::Create(nullptr, false);
  Later();
  const std::string withoutStore = Ask("level");
  ASSERT_FALSE(withoutStore.empty());
  EXPECT_EQ(withoutStore.find("MoreGamesWidgetIGA"), std::string::npos);
}

TEST_F(AdvertisementTest, TheCategoryFollowsTheId) {
  WriteLayout(Layout());
  WriteAds(R"({"template": "promo/ads/layout.json", "bkgnd": "b", "type": "t",
               "subtype": "s", "campaign": "c"})");
  // One ad without ids answers all three requests, so the category can differ only through the id:
  // "pregame" and "returntogame" have their own, and another id gets IGA.
  for (const auto& [id, category] :
       {std::pair{"pregame", "PGA"}, {"returntogame", "RGA"}, {"level_3", "IGA"}}) {
    Later();
    EXPECT_NE(Ask(id).find(std::string("SetMetricStr('") + category + "')"), std::string::npos)
        << id;
  }
}

// A dotted key walks down the nested members. The ad's "closebox" is empty, so "closebox.label"
// goes on to the layout and gives "Close it"; an unknown or empty key gives a single space, not an
// empty string.
TEST_F(AdvertisementTest, TextsComeFromTheAdThenTheLayoutElseASpace) {
  WriteLayout(Layout());
  WriteAds(Ad(R"("level")", "one"));
  const struct {
    const char* key;
    const char* text;
  } cases[] = {{"headline", "Play one"},       {"closebox.label", "Close it"},
               {"email.submit.label", "Send"}, {"email.textfield", "your address"},
               {"nothing.here", " "},          {"", " "}};
  for (const auto& c : cases) {
    EXPECT_STREQ(TAdvertisement::GetAdvertisementString("level", c.key).c_str(), c.text) << c.key;
  }
  EXPECT_EQ(Lua("return GetAdvertisementString('level', 'subline')"), "Now");
  EXPECT_EQ(Lua("return GetAdvertisementString('none', 'subline')"), " ");
}

TEST_F(AdvertisementTest, StoreLinksOpenOnlyAsWebPages) {
  Run("");  // an Advertisement window binds the pop-up's functions
  Lua("MakeDialog{ Advertisement{} }");
  Lua("AdvertisementButton_appstore('https://example.com/app')");
  EXPECT_TRUE(Traced("OpenURL: https://example.com/app"));
  Lua("AdvertisementButton_appstore('file:///etc/passwd')");
  // The refused link must leave no trace of being opened, only the line that reports the refusal.
  EXPECT_FALSE(Traced("OpenURL: file:///etc/passwd"));
  EXPECT_TRUE(Traced("Promo: link refused (only http and https open): \"file:///etc/passwd\""));
  EXPECT_EQ(Lua("return RGACloseKeyboard()"), "nil");
}

TEST_F(AdvertisementTest, TheFocusGoesToTheNamedWindowOrToNone) {
  Run("");
  Lua("MakeDialog{ Advertisement{}, Window{ name = 'one' }, Window{ name = 'two' } }");
  Lua("AdvertisementSetFocus('one')");
  ASSERT_NE(windows->GetFocus(), nullptr);
  EXPECT_STREQ(windows->GetFocus()->GetName().c_str(), "one");
  // A name that matches no window takes the focus away from 'one' instead of leaving it there.
  Lua("AdvertisementSetFocus('missing')");
  EXPECT_EQ(windows->GetFocus(), nullptr);
  // Gives the focus to a window first, so that the empty name has something to clear.
  Lua("AdvertisementSetFocus('two')");
  Lua("AdvertisementSetFocus('')");
  EXPECT_EQ(windows->GetFocus(), nullptr);
}

// Asked before the file exists, the box is an empty source and its text a single space. With the
// file written, its 320 x 480 size gives the same scale of 2 as the ads.
TEST_F(AdvertisementTest, TheOkBoxIsFilledFromThePopUpFile) {
  EXPECT_STREQ(TAdvertisement::AdvertisementPPNOK("emptyemail").c_str(), "");
  EXPECT_STREQ(TAdvertisement::GetAdvertisementOKString("message.emptyemail").c_str(), " ");
  WriteAsset("promo/ads/popuptemplate.json", R"({"size": {"w": 320, "h": 480},
    "popup": {"font": "f", "size": 20, "color": "{0, 0, 0, 1}", "background": "promo/ads/box",
              "x": 10, "y": 20, "w": 300, "h": 100},
    "popupok": {"x": 100, "y": 200, "up": "promo/ads/ok_up", "down": "promo/ads/ok_down"},
    "message": {"emptyemail": "Please enter an address", "invalidemail": "That's no address"},
    "message.other": "Direct"})");
  Rescan();
  const std::string box = TAdvertisement::AdvertisementPPNOK("invalidemail").c_str();
  ASSERT_FALSE(box.empty());
  EXPECT_NE(box.find("GetAdvertisementOKString('message.invalidemail')"), std::string::npos);
  EXPECT_NE(box.find("return 2.000000 * value"), std::string::npos);
  const std::string hostile = TAdvertisement::AdvertisementPPNOK("x'); HACKED=1 --").c_str();
  // The key is put into the source behind "message." with its apostrophe escaped, so it stays
  // inside the string; it need not name a message in the file for the box to be made.
  EXPECT_NE(hostile.find("GetAdvertisementOKString('message.x\\'); HACKED=1 --')"),
            std::string::npos);
  EXPECT_STREQ(TAdvertisement::GetAdvertisementOKString("message.invalidemail").c_str(),
               "That's no address");
  // This member has the dot in its own name and is found directly, while "message.invalidemail" is
  // found inside the "message" object.
  EXPECT_STREQ(TAdvertisement::GetAdvertisementOKString("message.other").c_str(), "Direct");
  EXPECT_STREQ(TAdvertisement::GetAdvertisementOKString("message.nothing").c_str(), " ");
  EXPECT_EQ(Lua("return GetAdvertisementOKString('message.emptyemail')"),
            "Please enter an address");
}

// Letters, digits, dots and hyphens pass in a campaign name, as in "news.letter-2"; a semicolon or
// a length of 65 makes no pop-up. The source adds "_y" or "_n" to the name when the form is sent,
// depending on the agreement.
TEST_F(AdvertisementTest, AnEmailAdNeedsAPreferencesStoreAndAPlainCampaign) {
  WriteLayout(Layout());
  WriteAds(Ad(R"("mail")", "m", R"(, "email": true, "email.igaemail_id": "news.letter-2")") + "," +
           Ad(R"("odd")", "m", R"(, "email": 1, "email.igaemail_id": "a;b")") + "," +
           Ad(R"("long")", "m",
              R"(, "email": 1, "email.igaemail_id": ")" + std::string(65, 'a') + "\"") +
           "," + Ad(R"("none")", "m", R"(, "email": null)"));
  const std::string source = Ask("mail");
  ASSERT_FALSE(source.empty());
  EXPECT_NE(source.find("local campaign = 'news.letter-2' .. (agree and '_y' or '_n')"),
            std::string::npos);
  EXPECT_EQ(source.find("'appstore'"), std::string::npos) << "the form has no store button";
  for (const char* id : {"odd", "long"}) {
    Later();
    EXPECT_EQ(Ask(id), "") << id;
  }
  Later();
  EXPECT_NE(Ask("none").find("AdvertisementButton_appstore('http://example.com/store')"),
            std::string::npos)
      << "a null e-mail member makes a plain ad";
  TPromotionalNetwork::Destroy();
  TPromotionalNetwork::Create(nullptr, false);
  Later();
  // The same ad that made a form above gives nothing once there is no preferences store.
  EXPECT_EQ(Ask("mail"), "");
}

// The e-mail form in the screen coroutine, as the game's scripts run it.
TEST_F(AdvertisementTest, TheEmailFormSubscribesAValidAddressForItsCampaign) {
  CreateCoreServices("");
  TEmailCaptureService::Create(5);
  WriteLayout(Layout());
  WriteAds(Ad(R"("mail")", "m", R"(, "email": true, "email.igaemail_id": "news")"));
  // The form shows its error messages through this file; without it the OK box would have an empty
  // source.
  WriteAsset("promo/ads/popuptemplate.json", R"({
    "popup": {"font": "f", "size": 20, "color": "{0, 0, 0, 1}", "background": "b",
              "x": 10, "y": 20, "w": 300, "h": 100},
    "popupok": {"x": 100, "y": 200, "up": "u", "down": "d"},
    "message": {"emptyemail": "Empty", "invalidemail": "Invalid"}})");
  Rescan();
  // The script waits in DoModalString while the form is open, so control returns to the test here
  // and formClosed is set only after the form has closed.
  script->DoLuaString(
      "return function() DoModalString(GetAdvertisement('mail', '2'), 'advertisement') "
      "formClosed = true end");
  ASSERT_STREQ(windows->GetTopModal()->GetName().c_str(), "advertisement");
  EXPECT_EQ(Lua("return GetButtonToggleState('agreement')"), "true");

  // An empty address: the "emptyemail" box, then the focus back in the field.
  Press("enterok");
  ASSERT_STREQ(windows->GetTopModal()->GetName().c_str(), "popupok");
  EXPECT_EQ(Lua("return GetLabel('popuptext')"), "Empty");
  Press("popupok");
  ASSERT_STREQ(windows->GetTopModal()->GetName().c_str(), "advertisement");
  ASSERT_NE(windows->GetFocus(), nullptr);
  EXPECT_STREQ(windows->GetFocus()->GetName().c_str(), "emailedit");

  // The agreement toggled off, then a valid address: subscribed for "news_n".
  Press("agreement");
  Lua("SetLabel('emailedit', 'a@b.com')");
  // The agreement was on at first and has been pressed once, so the campaign "news" becomes
  // "news_n" and the address is stored under "email_news_n". The click metric carries the level
  // '2' that the script passed.
  Press("enterok");
  EXPECT_STREQ(prefs->GetString("email_news_n", "", -1).c_str(), "a@b.com");
  EXPECT_EQ(Metrics("Click_Upsell"), (std::vector<std::string>{"upsell|full|IGA|spring|2"}));
  // A valid address closes the form without another press: the menu is the top modal window again
  // and the waiting script has run to its end.
  EXPECT_EQ(windows->GetTopModal(), menu);
  EXPECT_EQ(Lua("return formClosed"), "true");
}

}  // namespace
