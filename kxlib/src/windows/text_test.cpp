/*
 * Checks the text window by building it from Lua table constructors and reading back its label,
 * its graphic, the traced error lines or the pixels drawn. A shared fixture supplies the platform,
 * window manager, script and dialog; one derived fixture adds a logging panel with link targets,
 * the other a small offscreen context. Labels, fonts and flags are read right after the window is
 * made, while the link tests go on to feed it mouse calls and deliver the queued messages before
 * reading the panel's log. The drawing tests need the renderer ready before the shared setup and
 * release it after the windows are gone.
 */
#include "windows/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "render/renderer.h"
#include "script/clock.h"
#include "sprites/text_graphic.h"
#include "testing/display_frames.h"
#include "testing/gl_context.h"
#include "windows/button.h"
#include "windows/event.h"
#include "windows/text_window_test_support.h"
#include "windows/window_test_support.h"

namespace FW51 {
namespace {

using testing::TextWindowTest;
using testing::TLogWindow;

// The test font at size 10: characters 2 pixels wide from x 1, lines 10 pixels high.
constexpr const char* kTestFontSpec = "{'fonts/test.mvec', 10, {1, 0, 0, 1}}";

// Copies the label into a std::string, so that comparing it with a literal compares characters and
// a failure prints the text.
std::string Label(const TText* text) { return text->GetLabel().c_str(); }

// With translation on, a leading '#' is dropped and the rest shown as it stands ("#word" gives
// "word", "#" alone an empty label), a number passes unchanged and a known key is replaced from
// strings.xml. With it off, the label stays as written, '#' included.
TEST_F(TextWindowTest, LabelsAreLookedUpWhileTranslationIsOn) {
  const struct {
    const char* label;
    bool translate;
    const char* shown;
  } cases[] = {
      {"#word", true, "word"},   {"3.5", true, "3.5"},      {"HELLO", true, "Hello"},
      {"#word", false, "#word"}, {"HELLO", false, "HELLO"}, {"#", true, ""},
  };
  for (const auto& c : cases) {
    windows->SetTranslateLabels(c.translate);
    TText* text = Make<TText>(std::string("{w = 100, h = 20, label = '") + c.label + "'}");
    EXPECT_EQ(Label(text), c.shown) << c.label << " " << c.translate;
  }
  // The loop leaves the switch as its last row set it, so it is set again to keep this part
  // independent of the table's order.
  windows->SetTranslateLabels(true);
  TText* missing = Make<TText>("{w = 100, h = 20, label = 'NOPE'}");
  // An unknown key shows whatever the string table returns for it, so the expected text is asked
  // from the table; the next check makes sure that this is not simply the key.
  EXPECT_EQ(missing->GetLabel(), platform->GetStringTable()->GetString("NOPE"));
  EXPECT_NE(Label(missing), "NOPE");
}

TEST_F(TextWindowTest, FontTableGivesNameSizeAndColour) {
  TText* plain = Make<TText>("{w = 100, h = 20, label = 'a'}");
  ASSERT_NE(plain->GetGraphic(), nullptr);
  EXPECT_EQ(plain->GetGraphic()->GetFontName(), str("__DEFAULT"));
  EXPECT_EQ(plain->GetGraphic()->GetRequestedSize(), 16);
  EXPECT_EQ(plain->GetGraphic()->GetColor(), TColor(0, 1, 0, 1));

  // A size of 0 in the font table gives 12, not the 16 of a window with no font table: the two
  // cases have separate fallbacks.
  TText* zero = Make<TText>(
      "{w = 100, h = 20, label = 'a', font = {'fonts/test.mvec', 0, "
      "{1, 0, 0, 0.5}}}");
  EXPECT_EQ(zero->GetGraphic()->GetFontName(), str("fonts/test.mvec"));
  EXPECT_EQ(zero->GetGraphic()->GetRequestedSize(), 12);
  EXPECT_EQ(zero->GetGraphic()->GetColor(), TColor(1, 0, 0, 0.5f));
  EXPECT_EQ(zero->GetWidth(), 100);
  EXPECT_EQ(zero->GetHeight(), 20);
}

// A text window with no width gets no graphic, and the calls that would work on the graphic must
// then do nothing and report failure instead of reaching through a null pointer.
TEST_F(TextWindowTest, ZeroSizeIsTracedAndLeavesNoGraphic) {
  windows->SetTranslateLabels(true);
  TText* text = Make<TText>("{name = 'title', w = 0, h = 20, label = '#Hi'}");
  // The whole list is compared, so exactly one line may be traced. It gives the size as (0,0)
  // although h is 20, and the label already without its '#'.
  EXPECT_EQ(lines, std::vector<std::string>{"ERROR: Attempting to create text window of "
                                            "size(0,0): named 'title', label 'Hi'"});
  EXPECT_EQ(text->GetGraphic(), nullptr);
  text->SetLabel("later");
  EXPECT_EQ(Label(text), "");
  text->SetScroll(1.0f);
  text->SetColor(TColor(1, 1, 1, 1));
  EXPECT_FALSE(text->OnMouseDown(TPoint(1, 1)));
  EXPECT_FALSE(text->OnMouseMove(TPoint(1, 1)));
  // Starts from a non-empty rectangle, so that the comparison proves GetTextBounds clears it even
  // without a graphic.
  TRect bounds(1, 2, 3, 4);
  text->GetTextBounds(bounds);
  EXPECT_EQ(bounds, TRect());
  EXPECT_FALSE(text->Setup("x", 10, 0, 0, "__DEFAULT", 10, TColor()));
  EXPECT_EQ(text->GetGraphic(), nullptr);
}

// An explicit flags value replaces defflags rather than joining it: 8 and 2 give 2, not 10.
// Setting autoshrink to true adds bit 32, so 1 becomes 33, while false does not take away a bit 32
// that flags already holds.
TEST_F(TextWindowTest, FlagsPaddingAndRotationComeFromTheSpecification) {
  const struct {
    const char* keys;
    int flags;
  } cases[] = {
      {"", 0},
      {"defflags = 8", 8},
      {"defflags = 8, flags = 2", 2},
      {"flags = 1, autoshrink = true", 33},
      {"flags = 33, autoshrink = false", 1 | 32},
      {"flags = 32", 32},
  };
  for (const auto& c : cases) {
    // The row with no keys leaves a comma before the closing brace, which Lua accepts in a table
    // constructor.
    TText* text = Make<TText>(std::string("{w = 100, h = 20, label = 'a', ") + c.keys + "}");
    EXPECT_EQ(text->GetGraphic()->GetFlags(), c.flags) << c.keys;
  }
  TText* turned =
      Make<TText>("{w = 100, h = 20, label = 'a', padding = 3, rotation = 90, rotationAlign = 5}");
  // The padding key ends up as the graphic's line spacing. The rotation key is in degrees but the
  // graphic keeps radians, so 90 reads back as half of pi.
  EXPECT_EQ(turned->GetGraphic()->GetLineSpacing(), 3);
  EXPECT_NEAR(turned->GetGraphic()->GetRotation(), std::numbers::pi / 2, 1e-6);
}

TEST_F(TextWindowTest, SameLabelLaysOutOnce) {
  TText* text =
      Make<TText>(std::string("{w = 100, h = 40, label = 'ab', font = ") + kTestFontSpec + "}");
  // Takes a copy of the list, not a reference, so laidOut[0] still stands for the old first line
  // after the label changes.
  const auto laidOut = text->GetGraphic()->GetLines();
  ASSERT_FALSE(laidOut.empty());
  text->SetLabel("ab");
  // Finding the same first line shows that setting an equal label did not lay the text out again;
  // the longer label below must give a new one.
  EXPECT_EQ(text->GetGraphic()->GetLines()[0], laidOut[0]);
  text->SetLabel("abc");
  EXPECT_NE(text->GetGraphic()->GetLines()[0], laidOut[0]);
  EXPECT_EQ(Label(text), "abc");
}

TEST_F(TextWindowTest, ScrollRangeEndsAtTheLastScreenfulPlusSlack) {
  // Four lines of 10 pixels in a box 25 high: lines 2 and 3 fit, so the range is 2.
  TText* text = Make<TText>(std::string("{w = 100, h = 25, label = 'a\\nb\\nc\\nd', font = ") +
                            kTestFontSpec + "}");
  TTextGraphic* graphic = text->GetGraphic();
  ASSERT_EQ(graphic->GetLineCount(), 4);
  // Pins the line height that the expected scroll values rest on.
  ASSERT_EQ(graphic->GetLines()[3]->height, 10);
  text->SetScroll(1.0f);
  // SetScroll takes a fraction of the range and the graphic counts in lines. Half a line of slack
  // is added to the range first: 1.0 * (2 + 0.5) = 2.5, and 0.5 * 2.5 = 1.25 below.
  EXPECT_FLOAT_EQ(graphic->GetScroll(), 2.5f);
  text->SetScroll(0.5f);
  EXPECT_FLOAT_EQ(graphic->GetScroll(), 1.25f);
  text->SetScroll(0.0f);
  EXPECT_FLOAT_EQ(graphic->GetScroll(), 0.0f);

  graphic->SetLineSpacing(10);  // lines of 20: only line 3 fits
  // The range is now 3 lines, so the same fraction gives 3 + 0.5 = 3.5.
  text->SetScroll(1.0f);
  EXPECT_FLOAT_EQ(graphic->GetScroll(), 3.5f);

  TText* fits =
      Make<TText>(std::string("{w = 100, h = 40, label = 'a\\nb', font = ") + kTestFontSpec + "}");
  // Two lines of 10 fit in 40 pixels, so the range is 0, yet the half line of slack can still be
  // scrolled.
  fits->SetScroll(1.0f);
  EXPECT_FLOAT_EQ(fits->GetGraphic()->GetScroll(), 0.5f);
}

// A panel that keeps the messages reaching it, a button "ok" and a plain window "plain" in it,
// and a text whose whole label is a link.
class TextLinkTest : public TextWindowTest {
 protected:
  void SetUp() override {
    // The shared setup comes first because it creates the dialog that the panel is added to.
    TextWindowTest::SetUp();
    panel = new TLogWindow(&log, "panel", 0, 0, 400, 300);
    panel->consumeMessages = true;
    dialog->AddChild(panel, true);
    auto* button = new TButton();
    button->SetName("ok");
    panel->AddChild(button, true);
    auto* plain = new TWindow();
    plain->SetName("plain");
    panel->AddChild(plain, true);
  }

  // The text goes into the panel beside "ok" and "plain", the windows its link may name. The Lua
  // string is in double quotes because the link's attribute uses single ones.
  TText* LinkText(const char* id) {
    return Make<TText>(std::string("{w = 100, h = 20, label = \"<a id='") + id +
                           "'>abc</a> def\", font = " + kTestFontSpec + "}",
                       panel);
  }

  std::vector<std::string> log;
  TLogWindow* panel = nullptr;
  // With characters 2 pixels wide from x 1, "abc" covers x 1 to 7, so 3 is on the link, while 14
  // falls in "def" after the space. Both points lie in the first line, which is 10 pixels high.
  const TPoint onLink{3, 5};
  const TPoint offLink{14, 5};
};

TEST_F(TextLinkTest, PressAndReleaseOnALinkPressesItsButton) {
  TText* text = LinkText("ok");
  // Both points are checked against the layout first, so that a failure further down concerns the
  // press handling and not the hit test.
  ASSERT_EQ(text->GetGraphic()->GetLinkAt(onLink), str("ok"));
  ASSERT_EQ(text->GetGraphic()->GetLinkAt(offLink), str(""));
  EXPECT_TRUE(text->OnMouseDown(onLink));
  EXPECT_EQ(text->GetPressedLink(), str("ok"));
  EXPECT_TRUE(text->OnMouseUp(onLink));
  EXPECT_EQ(text->GetPressedLink(), str(""));
  // The release only queues the button's message; it has to be dispatched before the panel can log
  // it.
  windows->DispatchMessages();
  EXPECT_EQ(log, std::vector<std::string>{"panel:message 3 ok"});
  EXPECT_TRUE(lines.empty());
}

TEST_F(TextLinkTest, ReleaseAwayFromThePressedLinkPressesNothing) {
  TText* text = LinkText("ok");
  EXPECT_FALSE(text->OnMouseDown(offLink));
  EXPECT_FALSE(text->OnMouseUp(onLink)) << "no link was pressed";
  EXPECT_TRUE(text->OnMouseDown(onLink));
  // The release is still handled, because a link was pressed, and it clears the pressed link, but
  // no button is pressed.
  EXPECT_TRUE(text->OnMouseUp(offLink));
  EXPECT_EQ(text->GetPressedLink(), str(""));
  // Dispatching first makes the empty log meaningful: a message wrongly queued would show up here.
  windows->DispatchMessages();
  EXPECT_TRUE(log.empty());
}

TEST_F(TextLinkTest, LinksToMissingWindowsOrNonButtonsAreTraced) {
  // The order of the ids is the order of the expected error lines. The release counts as handled
  // even when the link's target cannot be pressed.
  for (const char* id : {"plain", "nowhere"}) {
    TText* text = LinkText(id);
    ASSERT_TRUE(text->OnMouseDown(onLink));
    EXPECT_TRUE(text->OnMouseUp(onLink));
  }
  EXPECT_EQ(lines,
            (std::vector<std::string>{"ERROR: Command window plain not a derived class of TButton",
                                      "ERROR: Command window nowhere not found"}));
  windows->DispatchMessages();
  EXPECT_TRUE(log.empty());
}

// OnMouseMove returns whether the hovered link changed, so entering and leaving the link both give
// true. A repeated move on the same link gives false, and the text is then no longer a mouse
// tracker.
TEST_F(TextLinkTest, HoverTracksThePointerWhileOverALink) {
  TText* text = LinkText("ok");
  EXPECT_TRUE(text->OnMouseMove(onLink));
  EXPECT_EQ(text->GetGraphic()->GetHoverLink(), str("ok"));
  EXPECT_TRUE(dialog->IsMouseTracker(text));
  EXPECT_FALSE(text->OnMouseMove(onLink)) << "unchanged";
  EXPECT_FALSE(dialog->IsMouseTracker(text));
  EXPECT_TRUE(text->OnMouseMove(offLink));
  // Goes back onto the link so that OnMouseLeave has a hovered link to clear.
  EXPECT_TRUE(text->OnMouseMove(onLink));
  EXPECT_TRUE(text->OnMouseLeave());
  EXPECT_EQ(text->GetGraphic()->GetHoverLink(), str(""));
  EXPECT_FALSE(dialog->IsMouseTracker(text));
}

// On a desktop's window the mouse moving with no button held only asks what lies under it (the
// cursor is the system's): over links, buttons and plain windows it asks for no frame, nor does
// leaving the window. A text whose hovered link changes (a move routed to it while dragging)
// asks for a frame at each change and for none while the link stays.
TEST_F(TextLinkTest, TheMouseMovingAsksForAFrameOnlyWhenTheHoverChangesWhatIsDrawn) {
  kxtest::TScopedRenderer screen{1024, 768};
  ASSERT_TRUE(screen.IsValid());
  TClock::TPlatformTimeHook now(1000);
  TText* text = LinkText("ok");
  ASSERT_NE(text, nullptr);
  TWindow* button = panel->FindChild("ok", 1);
  ASSERT_NE(button, nullptr);
  // Puts the button at x 300 to 340 and y 200 to 220 of the panel, so that the points (310, 210)
  // and (330, 215) used below lie on it.
  button->SetPosition(300, 200);
  button->SetSize(40, 20);
  kxtest::TDisplayFrames frames(now);
  // The first frame takes up the initial drawing and its result is ignored. The second must draw
  // nothing, or the checks below could not tell a requested frame from a leftover one.
  frames.Frame(17);
  ASSERT_FALSE(frames.Frame(17)) << "a still screen";
  const struct {
    const char* move;
    int type;
    TPoint at;
  } moves[] = {
      {"over the panel", TEvent::kPointerQuery, {200, 100}},
      {"onto the text's plain words", TEvent::kPointerQuery, offLink},
      {"onto the link", TEvent::kPointerQuery, onLink},
      {"along the link", TEvent::kPointerQuery, {onLink.x + 1, onLink.y + 1}},
      {"onto the button", TEvent::kPointerQuery, {310, 210}},
      {"across the button", TEvent::kPointerQuery, {330, 215}},
      {"out of the window", TEvent::kPointerGone, {330, 215}},
  };
  for (const auto& m : moves) {
    kxtest::TDisplayFrames::Send(m.type, m.at.x, m.at.y);
    EXPECT_FALSE(frames.Frame(17)) << m.move;
  }

  const struct {
    const char* move;
    // No point means that the pointer leaves the text, which calls OnMouseLeave instead of
    // OnMouseMove.
    std::optional<TPoint> at;
    bool drawn;
  } hovers[] = {
      {"onto the link", onLink, true},
      {"along the link", TPoint(onLink.x + 1, onLink.y + 1), false},
      {"onto its plain words", offLink, true},
      {"along them", TPoint(offLink.x + 1, offLink.y), false},
      {"onto the link again", onLink, true},
      {"out of the text", std::nullopt, true},
  };
  for (const auto& h : hovers) {
    if (h.at) {
      // Calls the text directly, as a routed move would, because the pointer queries sent above
      // leave the hover alone.
      text->OnMouseMove(*h.at);
    } else {
      text->OnMouseLeave();
    }
    EXPECT_EQ(frames.Frame(17), h.drawn) << h.move;
    // A second frame shows that the change asked for one drawing only, and leaves the screen still
    // for the next row.
    EXPECT_FALSE(frames.Frame(17)) << "once: " << h.move;
  }
}

TEST_F(TextWindowTest, ColourRotationAlphaAndBounds) {
  TText* text =
      Make<TText>(std::string("{w = 100, h = 20, label = 'ab', font = ") + kTestFontSpec + "}");
  text->SetColor(TColor(0, 0, 1, 1));
  EXPECT_EQ(text->GetGraphic()->GetColor(), TColor(0, 0, 1, 1));
  text->SetRotation(180, 5, 5);
  // Half a turn may be held as plus or minus pi, so the sign is dropped.
  EXPECT_NEAR(std::abs(text->GetGraphic()->GetRotation()), std::numbers::pi, 1e-6);
  text->SetAlpha(0.25f);
  EXPECT_EQ(text->GetAlpha(), 0.25f);
  TRect bounds;
  text->GetTextBounds(bounds);
  EXPECT_EQ(bounds, text->GetGraphic()->GetTextBounds(1.0f));
  // Without this, two empty rectangles would satisfy the comparison above.
  EXPECT_GT(bounds.right - bounds.left, 0);
}

TEST_F(TextWindowTest, WindowClassesAreRegisteredAndMadeFromLua) {
  EXPECT_EQ(windows->FindWindowClass("Text"), &TText::Create);
  EXPECT_EQ(script->FindWindowType("Text"), &TText::Create);
  // This window is given no parent to own it, so the test deletes it itself.
  TText* made = window_cast<TText>(TText::Create());
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->ClassName(), "TText");
  EXPECT_TRUE(made->IsKindOf(TWindow::ClassId()));
  delete made;

  windows->SetTranslateLabels(true);
  // The value that Text{...} returns is called at once, and the window is then found under the
  // dialog. Its rectangle runs from (5, 6) to (5 + 80, 6 + 20) = (85, 26).
  script->DoLuaString("Text{ name = 'greeting', x = 5, y = 6, w = 80, h = 20, label = 'HELLO' }()");
  auto* text = window_cast<TText>(dialog->FindChild("greeting", 1));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Label(text), "Hello");
  EXPECT_EQ(text->GetRect(), TRect(5, 6, 85, 26));
}

// Drawing through the window manager onto the offscreen context.
class TextDrawWindowTest : public TextWindowTest {
 protected:
  // The renderer is prepared before the shared setup creates any window. The root and dialog can
  // be cut down to the image's size only afterwards, since that setup creates them at 1024 by 768.
  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->OnSetting("initcache", "1");
    renderer->SetViewport(TRect(0, 0, kSize, kSize));
    renderer->PushClipRect(TRect(0, 0, kSize, kSize));
    TextWindowTest::SetUp();
    root->SetSize(kSize, kSize);
    dialog->SetSize(kSize, kSize);
  }
  // Runs in the reverse order of SetUp: the windows go while the renderer still exists, and the
  // renderer goes while the context, a member of the fixture, is still alive.
  void TearDown() override {
    TextWindowTest::TearDown();
    TRenderer::DeleteInstance();
  }

  // Pixels of the colour (red over the black background) in the rectangle of the image.
  static int RedPixels(const kxtest::TImage& image, const TRect& r) {
    int red = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        const auto p = image.At(x, y);
        // Adds 1 for a match and 0 otherwise. The limits allow for blended edges: red above half
        // strength with little green or blue counts. The right and bottom edges of the rectangle
        // are left out.
        red += p[0] > 128 && p[1] < 64 && p[2] < 64;
      }
    }
    return red;
  }

  static constexpr int kSize = 64;
  kxtest::TScopedGLContext context{kSize, kSize};
};

TEST_F(TextDrawWindowTest, ATextWindowDrawsItsTextWhereItLies) {
  TText* text = Make<TText>(std::string("{x = 20, y = 30, w = 40, h = 20, label = 'ab', font = ") +
                            kTestFontSpec + "}");
  ASSERT_NE(text->GetGraphic(), nullptr);
  windows->Draw();
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, kSize, kSize, true);
  // "ab": two 2 x 4 boxes above the baseline 7.5 pixels down, from x 1.5 of the window.
  const int inside = RedPixels(image, TRect(20, 30, 30, 40));
  // The two boxes make 16 pixels of ink, but their edges fall on half pixels, where blending may
  // keep a pixel from counting, so half that number is enough.
  EXPECT_GE(inside, 8);
  EXPECT_EQ(RedPixels(image, TRect(0, 0, kSize, kSize)), inside) << "no ink outside the text";
  // The ink starts at x 20 + 1.5, so column 20 stays empty. The baseline is at 30 + 7.5 = 37.5 and
  // the letters are 4 high, so they start at 33.5 and rows 30 to 32 stay empty.
  EXPECT_EQ(RedPixels(image, TRect(20, 30, 21, 40)), 0) << "left margin";
  EXPECT_EQ(RedPixels(image, TRect(20, 30, 30, 33)), 0) << "above the letters";
}

TEST_F(TextDrawWindowTest, ZeroAlphaOrNoGraphicDrawsNothing) {
  TText* faded =
      Make<TText>(std::string("{w = 40, h = 20, label = 'ab', font = ") + kTestFontSpec + "}");
  faded->SetAlpha(0.0f);
  // The second window has no graphic at all, so the single draw below covers both cases and also
  // shows that drawing copes with the missing graphic.
  Make<TText>("{w = 0, h = 20, label = 'ab'}");
  windows->Draw();
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, kSize, kSize, true);
  EXPECT_EQ(RedPixels(image, TRect(0, 0, kSize, kSize)), 0);
}

}  // namespace
}  // namespace FW51
