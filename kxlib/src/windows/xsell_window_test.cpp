/*
 * Checks the cross-sell page against page files written by each test, from parsing to labels,
 * visibility, positions and link opening. The fixture builds a page with a full set of named
 * children at known places, and a test then writes a file, runs Setup directly or through Lua, and
 * reads the children back. Since Setup moves the buttons and logos from wherever they are,
 * expected positions depend on how often it has run. Refused links are observed through the
 * captured trace lines.
 */
#include "windows/xsell_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/xml_document.h"
#include "windows/button.h"
#include "windows/text.h"
#include "windows/text_window_test_support.h"

namespace FW51 {
namespace {

using testing::TextWindowTest;

// Covers the awkward inputs: a tag written as entities, a colour that is too short and a backslash
// in a centre text.
constexpr const char* kTwoGames = R"(<?xml version="1.0"?>
<xsell>
  <gameinfo description="Serve &lt;b&gt;fast" linktext="Get it" color="00FF00"
            link="https://example.org/one"/>
  <gameinfo description="Cook" linktext="Here" color="abc" link="https://example.org/two"/>
  <sitelink link="https://example.org/"/>
  <centertext text1="More games" text2="a\b"/>
</xsell>
)";

// A missing window or one of another class yields a marker text, so the comparison fails with a
// readable message instead of dereferencing null.
std::string Label(TWindow* window) {
  auto* text = window_cast<TText>(window);
  return text ? text->GetLabel().c_str() : "<no text>";
}

// A cross-sell page: its seven description texts and link buttons, the site text, the two
// centred texts and the logos.
class XSellWindowTest : public TextWindowTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because the page is made as a child of its dialog.
    TextWindowTest::SetUp();
    page = MakePage("{name = 'page', x = 0, y = 0, w = 1024, h = 768}", dialog);
  }

  TXSellWindow* MakePage(const std::string& spec, TWindow* parent) {
    auto* window = Make<TXSellWindow>(spec, parent);
    for (int n = 1; n <= TXSellWindow::kMaxGames; ++n) {
      // The label "old" lets a test tell an untouched text from one that Setup filled.
      AddText(window, "descrip" + std::to_string(n), "old");
      auto* button = new TButton();
      button->SetName(("xsellbutton" + std::to_string(n)).c_str());
      window->AddChild(button, true);
      // Button n starts at (100, 50n) with size 40 x 20, the base of the expected rectangles
      // below.
      button->SetPosition(100, 50 * n);
      button->SetSize(40, 20);
    }
    AddText(window, "gamesite", "site");
    AddText(window, "centertext1", "one");
    AddText(window, "centertext2", "two");
    for (const char* logo : {"sitelogo", "kelvanelogo"}) {
      auto* w = new TWindow();
      w->SetName(logo);
      window->AddChild(w, true);
      w->SetPosition(300, 300);
      w->SetSize(60, 30);
    }
    return window;
  }

  void AddText(TWindow* parent, const std::string& name, const std::string& label) {
    Make<TText>("{name = '" + name + "', w = 300, h = 40, label = '" + label +
                    "', font = {'fonts/test.mvec', 10}}",
                parent);
  }

  // Searches the fixture's first page, even after a test has made further ones.
  TWindow* Part(const std::string& name) { return page->FindChild(name.c_str(), -1); }
  // The part must exist, since the result of the search is dereferenced unchecked.
  bool Visible(const std::string& name) { return Part(name)->HasFlags(TWindow::kFlagVisible); }

  TXSellWindow* page = nullptr;
};

TEST_F(XSellWindowTest, TwoGamesFillSlotsOneAndTwoAndHideTheRest) {
  Write(TXSellWindow::kDefaultConfig, kTwoGames);
  page->Setup();
  // The XML parser turns the entities into a real tag, which is then escaped with backslashes,
  // while the link markup around "Get it" stays live.
  EXPECT_EQ(
      Label(Part("descrip1")),
      "Serve \\<b\\>fast <u><font color=\"00FF00\"><a id='xsellbutton1'>Get it</a></font></u>");
  // "abc" has three digits, so the default colour stands in.
  EXPECT_EQ(Label(Part("descrip2")),
            "Cook <u><font color=\"003cff\"><a id='xsellbutton2'>Here</a></font></u>");
  for (int n = 1; n <= TXSellWindow::kMaxGames; ++n) {
    const std::string slot = std::to_string(n);
    EXPECT_EQ(Visible("descrip" + slot), n <= 2) << n;
    EXPECT_EQ(Visible("xsellbutton" + slot), n <= 2) << n;
  }
  // An unused slot is only hidden; its label is not cleared.
  EXPECT_EQ(Label(Part("descrip3")), "old");
  EXPECT_TRUE(Visible("gamesite"));
  EXPECT_EQ(Label(Part("centertext1")), "More games");
  // The single backslash of the file is doubled by the escaping, and the C++ literal doubles each
  // again.
  EXPECT_EQ(Label(Part("centertext2")), "a\\\\b");
  EXPECT_EQ(page->GetLink(0), str("https://example.org/"));
  EXPECT_EQ(page->GetLink(1), str("https://example.org/one"));
  EXPECT_EQ(page->GetLink(2), str("https://example.org/two"));
  EXPECT_EQ(page->GetLink(3), str(""));
  EXPECT_EQ(page->GetLink(8), str(""));
  EXPECT_EQ(page->GetLink(-1), str(""));
}

TEST_F(XSellWindowTest, LinkColourIsSixHexDigitsOrTheDefault) {
  // The quote case is exactly six characters long, so it passes the length check and is stopped by
  // the digit check; the last case has seven valid digits and fails on length.
  const struct {
    const char* color;
    const char* used;
  } cases[] = {{"00FF00", "00FF00"}, {"a1b2c3", "a1b2c3"},  {"abc", "003cff"},
               {"zzzzzz", "003cff"}, {"\"><b>1", "003cff"}, {"", "003cff"},
               {"0011223", "003cff"}};
  for (const auto& c : cases) {
    const TXSellGame game{"d", "go", c.color, "https://x"};
    EXPECT_EQ(std::string(TXSellWindow::MakeDescription(game, "b").c_str()),
              std::string("d <u><font color=\"") + c.used + "\"><a id='b'>go</a></font></u>")
        << c.color;
  }
  // Without link text no markup is appended, and the colour and link play no part in the result.
  const TXSellGame noLink{"<i>only</i>", "", "00FF00", "https://x"};
  EXPECT_EQ(TXSellWindow::MakeDescription(noLink, "b"), str("\\<i\\>only\\</i\\>"));
  // Link text that tries to close the anchor and open another comes out escaped, leaving one
  // anchor with the id "b".
  const TXSellGame escapedLink{"d", "</a><a id='evil'>", "00FF00", "https://x"};
  EXPECT_EQ(TXSellWindow::MakeDescription(escapedLink, "b"),
            str("d <u><font color=\"00FF00\"><a id='b'>\\</a\\>\\<a id='evil'\\></a></font></u>"));
}

TEST_F(XSellWindowTest, AGameWithoutLinkTextKeepsItsLinkAndNoSiteHidesTheSiteText) {
  Write(TXSellWindow::kDefaultConfig,
        R"(<xsell><gameinfo description="Plain" link="https://example.org/p"/></xsell>)");
  page->Setup();
  EXPECT_EQ(Label(Part("descrip1")), "Plain");
  // The link is kept apart from the description's markup, so the button's number still finds it.
  EXPECT_EQ(page->GetLink(1), str("https://example.org/p"));
  // The page was found but has no sitelink element, which is the one case that hides this text.
  EXPECT_FALSE(Visible("gamesite"));
  EXPECT_EQ(page->GetLink(0), str(""));
  EXPECT_EQ(Label(Part("centertext1")), "one");
}

TEST_F(XSellWindowTest, WithoutThePageEverySlotHidesAndTheButtonsStillMove) {
  // In turn: no file written, a different root element and an unclosed tag. All three leave the
  // page not found.
  for (const char* file : {"", "<other/>", "<xsell"}) {
    if (*file) Write(TXSellWindow::kDefaultConfig, file);
    page->Setup();
    for (int n = 1; n <= TXSellWindow::kMaxGames; ++n) {
      EXPECT_FALSE(Visible("descrip" + std::to_string(n))) << file << n;
      EXPECT_FALSE(Visible("xsellbutton" + std::to_string(n))) << file << n;
      EXPECT_EQ(Label(Part("descrip" + std::to_string(n))), "old");
    }
    // With no page found, the site text keeps its visibility and the centre texts their labels.
    EXPECT_TRUE(Visible("gamesite")) << file;
    EXPECT_EQ(Label(Part("centertext1")), "one");
  }
  // Three runs: each moves the corner to the centre again.
  EXPECT_EQ(Part("xsellbutton1")->GetRect(), TRect(40, 20, 80, 40));
  // Each run subtracts half of 60 x 30, so 300 - 3 * 30 = 210 and 300 - 3 * 15 = 255.
  EXPECT_EQ(Part("sitelogo")->GetRect(), TRect(210, 255, 270, 285));
}

TEST_F(XSellWindowTest, ButtonsAndLogosMoveTheirCornerToTheirCentre) {
  // No page file is written here, since the moves do not depend on one.
  page->Setup();
  EXPECT_EQ(Part("xsellbutton1")->GetRect(), TRect(80, 40, 120, 60));
  // Button 7 starts at y = 350, and half its height of 20 brings it to 340.
  EXPECT_EQ(Part("xsellbutton7")->GetRect(), TRect(80, 340, 120, 360));
  EXPECT_EQ(Part("sitelogo")->GetRect(), TRect(270, 285, 330, 315));
  EXPECT_EQ(Part("kelvanelogo")->GetRect(), TRect(270, 285, 330, 315));
  // The site text is moved along with the logos: 300 x 40 at the origin goes to (-150, -20).
  EXPECT_EQ(Part("gamesite")->GetRect(), TRect(-150, -20, 150, 20));
  page->Setup();
  // The second run starts from (80, 40) and subtracts (20, 10) again.
  EXPECT_EQ(Part("xsellbutton1")->GetRect(), TRect(60, 30, 100, 50));
}

TEST_F(XSellWindowTest, AutoexpandPlacesInTheParentsCoordinates) {
  // The frame's offset makes screen and page coordinates differ; without it both modes would give
  // the same result.
  auto* frame = new TWindow();
  dialog->AddChild(frame, true);
  frame->SetPosition(10, 20);
  frame->SetSize(500, 500);
  TXSellWindow* plain = MakePage("{name = 'plain', w = 400, h = 400}", frame);
  TXSellWindow* expanded = MakePage(
      "{name = 'expanded', w = 400, h = 400, autoexpand = true, "
      "config = 'xsell/other.xml'}",
      frame);
  EXPECT_TRUE(expanded->IsAutoExpand());
  EXPECT_EQ(expanded->GetConfig(), str("xsell/other.xml"));
  EXPECT_FALSE(plain->IsAutoExpand());
  EXPECT_EQ(plain->GetConfig(), str(TXSellWindow::kDefaultConfig));
  plain->Setup();
  expanded->Setup();
  // The button lies at (100, 50) in the page, (110, 70) on the screen.
  EXPECT_EQ(plain->FindChild("xsellbutton1", -1)->GetRect(), TRect(90, 60, 130, 80));
  // The corner (110, 70) maps back to (100, 50) before half the size is taken off; the plain page
  // takes it off (110, 70) directly and gets (90, 60).
  EXPECT_EQ(expanded->FindChild("xsellbutton1", -1)->GetRect(), TRect(80, 40, 120, 60));
}

TEST_F(XSellWindowTest, OnlyWebLinksOpen) {
  // The delimiter is needed because the script link contains a closing parenthesis followed by a
  // quote, which would end a plain raw string.
  Write(TXSellWindow::kDefaultConfig, R"xml(<xsell>
    <gameinfo description="a" link="javascript:alert(1)"/>
    <gameinfo description="b" link="file:///etc/passwd"/>
    <sitelink link="mailto:a@b.c"/>
  </xsell>)xml");
  page->Setup();
  // Drops what was traced up to here, so that the comparison sees the refusals alone, in call
  // order.
  lines.clear();
  EXPECT_FALSE(page->OpenLink(1));
  EXPECT_FALSE(page->OpenLink(2));
  EXPECT_FALSE(page->OpenLink(0));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "OpenURL: refused link \"javascript:alert(1)\": only http and https pages open",
                       "OpenURL: refused link \"file:///etc/passwd\": only http and https pages open",
                       "OpenURL: refused link \"mailto:a@b.c\": only http and https pages open"}));
  lines.clear();
  // One past the last slot and one before the site link: both return before the shell is asked, so
  // no refusal is traced.
  EXPECT_FALSE(page->OpenLink(8));
  EXPECT_FALSE(page->OpenLink(-1));
  EXPECT_TRUE(lines.empty()) << "no slot, nothing tried";
}

TEST_F(XSellWindowTest, LuaGlobalsReachTheLastPageWhileItLives) {
  // The registered window type must lead to the same function whose address serves as the class
  // id.
  EXPECT_EQ(windows->FindWindowClass("XSellWindow"), &TXSellWindow::Create);
  EXPECT_EQ(TXSellWindow::GetBoundWindow(), page);
  Write(TXSellWindow::kDefaultConfig, kTwoGames);
  script->DoLuaString("SetupXSell()");
  EXPECT_EQ(Label(Part("centertext1")), "More games");
  // Replaces the page file, so the next SetupXSell stores a refusable link in slot 1 whose trace
  // proves the call arrived.
  Write(TXSellWindow::kDefaultConfig, R"(<xsell><gameinfo link="ftp://x"/></xsell>)");
  script->DoLuaString("SetupXSell()");
  lines.clear();
  script->DoLuaString("LaunchGameLink(1)");
  EXPECT_EQ(lines, std::vector<std::string>{"OpenURL: refused link \"ftp://x\": only http and https pages open"});

  // Constructing a second page is enough to take over the binding.
  TXSellWindow* later = MakePage("{name = 'later', w = 10, h = 10}", dialog);
  EXPECT_EQ(TXSellWindow::GetBoundWindow(), later);
  // Taken out of the dialog first, so that the parent no longer lists it when it is deleted.
  dialog->RemoveChild(later);
  delete later;
  // The binding does not fall back to the first page, although that one is still alive.
  EXPECT_EQ(TXSellWindow::GetBoundWindow(), nullptr);
  lines.clear();
  script->DoLuaString("SetupXSell() LaunchGameLink(1)");
  EXPECT_TRUE(lines.empty()) << "the globals reach nothing";
}

TEST_F(XSellWindowTest, PagesHoldAtMostSevenGames) {
  std::string text = "<xsell>";
  // The foreign element between the games checks that the walk goes by element name and not simply
  // to the next sibling.
  for (int i = 1; i <= 9; ++i) text += "<gameinfo link=\"" + std::to_string(i) + "\"/><x/>";
  text += "<sitelink/></xsell><xsell><sitelink link='second'/></xsell>";
  TXmlDocument document;
  document.Parse(text.c_str());
  const TXSellPage read = TXSellWindow::ReadPage(document);
  EXPECT_TRUE(read.found);
  // Has to stop the test on failure, because index 6 is read next.
  ASSERT_EQ(read.games.size(), 7u);
  EXPECT_EQ(read.games[6].link, str("7"));
  EXPECT_EQ(read.games[0].description, str(""));
  // A sitelink without its attribute counts as present with an empty link, unlike the absent
  // centre texts.
  ASSERT_TRUE(read.siteLink.has_value());
  EXPECT_EQ(*read.siteLink, str("")) << "the first xsell element, its first sitelink";
  EXPECT_FALSE(read.centerTexts.has_value());
}

}  // namespace
}  // namespace FW51
