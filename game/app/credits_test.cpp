/*
 * Tests the credits window through real window descriptions run in Lua, with a platform clock the
 * tests move by hand. The base fixture opens a window and steps its scroll, which covers markup,
 * speed, wrapping, the schedule and file reading without comparing pixels. A derived fixture adds
 * an offscreen GL surface and a renderer, draws one frame and checks where the header and body
 * colours land. Expected offsets follow from the clock: at speed 100, each 10 ms moves the text by
 * one unit.
 */
#include "game/app/credits.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/testing/app_test_support.h"
#include "render/renderer.h"
#include "script/clock.h"
#include "sprites/text_graphic.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"

namespace {

using app_test::GameTest;
using FW51::str;

// The fractional line height is deliberate input: the markup test expects it cut to 20. From 600
// down to the wrap at -2000 is 2600 units, or 26000 ms at this speed.
constexpr const char kCreditsWindow[] =
    "MakeDialog{ Credits{ name = 'credits', w = 256, h = 256, font = 'fonts/test.mvec',"
    " lineheight = 20.7, fontcolor = '000000', headerlineheight = 30, headerfontcolor = 'ff0000',"
    " creditsfile = 'credits.txt', startscrolloffset = 600, scrolloffsetwrap = -2000,"
    " scrollspeed = 100 } }";

class CreditsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The credits module registers the window type and keeps nothing.
    TCreditsModule();
    main = FW51::GetMainLuaState(script->GetLuaState());
  }
  void TearDown() override {
    now.reset();
    GameTest::TearDown();
  }

  // Opens the credits window the Lua window description makes; null when it was not made.
  TCredits* Open(const std::string& description = kCreditsWindow) {
    // The window is looked up by name in the top modal window, so a description passed in has to
    // call it 'credits'.
    Eval(description);
    return FW51::window_cast<TCredits>(windows->GetTopModal()->FindChild("credits", -1));
  }
  // Moves the platform clock on and runs one scroll step.
  float Step(TCredits* credits, uint32_t milliseconds) {
    // Animate is called directly, past the scheduler, so the elapsed time is exactly the given
    // milliseconds, even when these are fewer than the step's period.
    now->Advance(milliseconds);
    credits->Animate();
    return credits->GetScrollOffset();
  }

  // Made with the fixture, before SetUp, so windows opened by a test already read this clock. The
  // start is not zero, so a last step time left at 0 would show up as a jump.
  std::unique_ptr<FW51::TClock::TPlatformTimeHook> now =
      std::make_unique<FW51::TClock::TPlatformTimeHook>(50000);
};

TEST_F(CreditsTest, HeadersBetweenBracketsGetTheirOwnFontInsideTheBodyFont) {
  Write("credits.txt", "[Art]\nAnna\n");
  TCredits* credits = Open();
  ASSERT_NE(credits, nullptr);
  ASSERT_NE(credits->GetTextGraphic(), nullptr);
  // The file's last line break is gone before the body's closing tag, while the one after the
  // header stays.
  EXPECT_EQ(credits->GetTextGraphic()->GetText(),
            str("<font color='000000' size='20'><font color='ff0000' size='30'>Art</font>\n"
                "Anna</font>"));
}

TEST_F(CreditsTest, TheTextScrollsUpAtItsSpeedAndStartsAgainBelowTheWrap) {
  Write("credits.txt", "Anna\n");
  TCredits* credits = Open();
  ASSERT_NE(credits, nullptr);
  EXPECT_EQ(credits->GetScrollOffset(), 600.0f);
  // 1.5 seconds at 100 units a second is 150 units: 600 - 150 = 450.
  EXPECT_FLOAT_EQ(Step(credits, 1500), 450.0f);
  // 450 - 2600 is below -2000.
  EXPECT_FLOAT_EQ(Step(credits, 26000), 600.0f);
}

TEST_F(CreditsTest, TheOffsetJumpsBackOnlyWhenBelowTheWrap) {
  // No credits file is written here; the scroll does not depend on the text.
  TCredits* credits = Open();
  ASSERT_NE(credits, nullptr);
  EXPECT_FLOAT_EQ(Step(credits, 26000), -2000.0f);  // at the wrap, not below it
  // One more unit gives -2001, which is below the wrap, so the offset returns to the start.
  EXPECT_FLOAT_EQ(Step(credits, 10), 600.0f);
  // The next step counts from 600 again: 30 ms is 3 units.
  EXPECT_FLOAT_EQ(Step(credits, 30), 597.0f);
}

TEST_F(CreditsTest, ASpeedOfZeroKeepsTheTextAtTheStart) {
  TCredits* credits = Open(
      "MakeDialog{ Credits{ name = 'credits', w = 100, h = 100, startscrolloffset = 12.5 } }");
  ASSERT_NE(credits, nullptr);
  // The missing speed reads as 0, so five seconds move nothing, and 12.5 lies above the missing
  // wrap, also 0, so no jump happens.
  EXPECT_FLOAT_EQ(Step(credits, 5000), 12.5f);
  // Missing attributes and a missing file give an empty text; the window still scrolls.
  EXPECT_EQ(credits->GetTextGraphic()->GetText(),
            str("<font color='' size='0'></font>"));
}

TEST_F(CreditsTest, AWrapAboveTheStartSendsTheTextBackAtEveryStep) {
  TCredits* credits = Open(
      "MakeDialog{ Credits{ name = 'credits', w = 100, h = 100, startscrolloffset = 100,"
      " scrolloffsetwrap = 200, scrollspeed = 10 } }");
  ASSERT_NE(credits, nullptr);
  // The step reaches 99.7, which is below 200, and goes back to 100; the longer step below reaches
  // 90 and does the same.
  EXPECT_FLOAT_EQ(Step(credits, 30), 100.0f);
  EXPECT_FLOAT_EQ(Step(credits, 1000), 100.0f);
}

TEST_F(CreditsTest, TheScrollStepIsScheduledEveryThirtyMilliseconds) {
  TCredits* credits = Open();
  ASSERT_NE(credits, nullptr);
  // The window's task runs on its modal window's list.
  now->Advance(29);
  // One millisecond short of the period, so the update must not run the step.
  windows->Update();
  EXPECT_FLOAT_EQ(credits->GetScrollOffset(), 600.0f);
  now->Advance(1);
  windows->Update();
  // The step covers all 30 ms since the window opened, not just the last one: 3 units.
  EXPECT_FLOAT_EQ(credits->GetScrollOffset(), 597.0f);
}

TEST_F(CreditsTest, FileOnlyAFinalLineBreakIsDropped) {
  // Each file's content beside the text expected from it; a second line break at the end has to
  // survive.
  const struct {
    const char* file;
    const char* text;
  } cases[] = {{"[Art]\nAnna\n", "[Art]\nAnna"},
               {"Anna", "Anna"},
               {"Anna\r\n", "Anna"},
               {"Anna\n\n", "Anna\n"},
               {"\n", ""},
               {"", ""}};
  for (const auto& c : cases) {
    ASSERT_TRUE(kxtest::WriteFile(kxtest::UserDir() + "/credits.txt", c.file));
    EXPECT_EQ(TCredits::ReadCreditsFile("user:credits.txt"), str(c.text)) << c.file;
  }
  EXPECT_EQ(TCredits::ReadCreditsFile("user:none.txt"), str());
  EXPECT_EQ(TCredits::ReadCreditsFile(""), str());
}

TEST_F(CreditsTest, FileALongerFileIsCutAtACharacterWithATraceLine) {
  // Drops what was traced before, so the checks below see only what these reads trace.
  lines.clear();
  // Exactly at the limit: nothing is cut and nothing traced.
  const std::string full(TCredits::kMaxFileBytes, 'a');
  ASSERT_TRUE(kxtest::WriteFile(kxtest::UserDir() + "/exact.txt", full));
  EXPECT_EQ(std::string(TCredits::ReadCreditsFile("user:exact.txt").c_str()), full);
  EXPECT_TRUE(lines.empty());

  // A two-byte character across the limit goes whole.
  const std::string cut(TCredits::kMaxFileBytes - 1, 'a');
  // The character's first byte is number 2048 and its second lies beyond the limit, so the cut
  // would split it. The text ends at 2047 bytes.
  ASSERT_TRUE(kxtest::WriteFile(kxtest::UserDir() + "/long.txt", cut + "\xC3\xA9" + "bbb\n"));
  EXPECT_EQ(std::string(TCredits::ReadCreditsFile("user:long.txt").c_str()), cut);
  EXPECT_EQ(lines, std::vector<std::string>{
                       "TCredits: user:long.txt is longer than 2048 bytes; the rest is not shown"});
  // A line break at the limit is the text's last.
  ASSERT_TRUE(kxtest::WriteFile(kxtest::UserDir() + "/break.txt", cut + "\nmore"));
  // The break is byte 2048, so it survives the cut and is then removed as the final line break,
  // leaving the 2047 letters.
  EXPECT_EQ(std::string(TCredits::ReadCreditsFile("user:break.txt").c_str()), cut);
}

// On the offscreen surface: the header in its colour above the body, the window's own place
// ignored, the text drawn from the scroll offset down.
class CreditsDrawTest : public CreditsTest {
 protected:
  static constexpr int kSize = 256;

  void SetUp() override {
    // A fatal failure in SetUp makes the test body be skipped, so nothing is drawn without a
    // context.
    ASSERT_TRUE(context.IsValid());
    CreditsTest::SetUp();
    // The window's Draw only looks for an existing renderer and returns without one, so it has to
    // be there before the frame.
    renderer = FW51::TRenderer::GetInstance();
    renderer->OnSetting("initcache", "1");
    renderer->SetViewport(FW51::TRect(0, 0, kSize, kSize));
    renderer->PushClipRect(FW51::TRect(0, 0, kSize, kSize));
    root->SetSize(kSize, kSize);
    // A blue ground can be told from both the red header and the black names.
    root->color = FW51::TColor(0, 0, 1, 1);
  }
  void TearDown() override {
    CreditsTest::TearDown();
    // The context is a member and outlives TearDown, so it still exists while the renderer is
    // deleted.
    FW51::TRenderer::DeleteInstance();
  }

  kxtest::TScopedGLContext context{kSize, kSize};
  FW51::TRenderer* renderer = nullptr;
};

TEST_F(CreditsDrawTest, TheHeaderAndTheNamesDrawFromTheScrollOffset) {
  Write("credits.txt", "[ART]\nANNA\n");
  // The window's top at 50 and the offset of 60 differ on purpose: text placed relative to the
  // window would start at 110 instead of 60.
  TCredits* credits = Open(
      "MakeDialog{ Credits{ name = 'credits', x = 0, y = 50, w = 256, h = 206,"
      " font = 'fonts/test.mvec', lineheight = 24, fontcolor = '000000', headerlineheight = 32,"
      " headerfontcolor = 'ff0000', creditsfile = 'credits.txt', startscrolloffset = 60,"
      " scrolloffsetwrap = -200, scrollspeed = 100 } }");
  ASSERT_NE(credits, nullptr);
  windows->Draw();
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, kSize, kSize, true);
  kxtest::SavePng(kxtest::ArtifactDir() + "/credits.png", image);
  int redRows = 0, blackRows = 0, above = 0;
  // Starting values no row can have: if no red is found, firstRed stays 256 and the check against
  // 100 fails.
  int firstRed = kSize, lastRed = -1, firstBlack = kSize;
  for (int y = 0; y < kSize; ++y) {
    bool red = false, black = false;
    for (int x = 0; x < kSize; ++x) {
      const std::array<uint8_t, 4> p = image.At(x, y);
      // The blue ground passes neither test: it has too little red for the header and too much
      // blue for the names.
      if (p[0] > 150 && p[1] < 80 && p[2] < 80) red = true;
      if (p[0] < 60 && p[1] < 60 && p[2] < 60) black = true;
      // Counts pixels above row 60 that are not the ground's blue, which includes the window's own
      // first ten rows.
      if (y < 60 && (p[0] > 30 || p[2] < 200)) ++above;
    }
    if (red) {
      ++redRows;
      firstRed = std::min(firstRed, y);
      lastRed = y;
    }
    if (black) {
      ++blackRows;
      firstBlack = std::min(firstBlack, y);
    }
  }
  EXPECT_EQ(above, 0) << "nothing above the scroll offset";
  EXPECT_GT(redRows, 5);
  EXPECT_GT(blackRows, 5);
  // From the scroll offset on the screen, not from the window's top (50) plus the offset.
  EXPECT_GE(firstRed, 60);
  // A start at 110, the window's top plus the offset, would fail here.
  EXPECT_LT(firstRed, 100);
  EXPECT_GT(firstBlack, lastRed) << "the names stand below the header";

  // Frames are drawn only when the screen is marked: the drawn frame cleared it, the scroll
  // marks it again.
  EXPECT_FALSE(windows->IsDirty());
  // 30 ms moves the text by 3 units, and a changed offset is what makes Animate mark the screen.
  Step(credits, 30);
  EXPECT_TRUE(windows->IsDirty()) << "the scrolled text asks for a frame";
}

}  // namespace
