/*
 * Checks how a chair scores customers, places its flag, label, seat and bonus text, and draws when
 * mirrored. The fixture writes the score settings and builds chairs at (300, 200) by default, so
 * the expected positions follow from that point and the sit and flag offsets. The scoring tests
 * call ScoreColorMatch and read both sides of the result: the chair's colour and count, and the
 * score manager's points and popups. The last test renders a frame and samples its pixels, so its
 * pictures and font are written before the chair is built.
 */
#include "game/stations/chair.h"

#include <gtest/gtest.h>

#include <string>

#include "game/sim/customer_type.h"
#include "game/sim/score_manager.h"
#include "game/testing/service_test_support.h"
#include "render/renderer.h"
#include "sprites/font_cache.h"
#include "sprites/text_graphic.h"
#include "sprites/vec_font.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"

namespace {

using FW51::str;
using FW51::TPoint;
using FW51::TRect;

constexpr const char* kFolder = "restaurants/diner/chairs/";

class ChairTest : public service_test::ServiceTest {
 protected:
  // Writes the action points file first and builds the manager after it, so the manager starts
  // with these settings. Without an argument the multiplier key is left out of the file.
  std::unique_ptr<TScoreManager> Score(const char* maxMultiplier = nullptr) {
    std::string keys;
    if (maxMultiplier)
      keys =
          std::string("<maxChairBonusMultiplier>") + maxMultiplier + "</maxChairBonusMultiplier>";
    Write(TScoreManager::kActionPointsFile,
          "<dataroot><actionpoints>" + keys + "</actionpoints></dataroot>");
    return std::make_unique<TScoreManager>();
  }
  static TChair Make(int colour, bool mirrored = false, int x = 300, int y = 200) {
    return TChair(kFolder, x, y, colour, mirrored, 1, FW51::TVec2(6, -12), FW51::TVec2(8, -20));
  }
};

TEST_F(ChairTest, MatchesInARowPayARunCappedBelowTheMaximumMultiplier) {
  auto score = Score("3");
  TChair chair = Make(eColorRed);
  std::vector<int> bonuses;
  for (int i = 0; i < 4; ++i) {
    // The points are a running total, so each bonus is the difference around one call, in units of
    // 100.
    const int before = score->GetState().colorPoints[0];
    EXPECT_TRUE(chair.ScoreColorMatch(0, eColorRed, score.get(), false, 0));
    bonuses.push_back((score->GetState().colorPoints[0] - before) / 100);
  }
  // With a maximum of 3 the four customers pay 100, 200, 300 and 300. The count stops at 2, one
  // below the maximum, and the label shows the count plus one, hence "x3".
  EXPECT_EQ(bonuses, (std::vector<int>{1, 2, 3, 3}));
  EXPECT_EQ(chair.GetMatchCount(), 2);
  EXPECT_EQ(chair.GetLabelText(), str("x3"));
  EXPECT_TRUE(chair.IsFlagVisible());
  chair.SetFlagShown(false);
  EXPECT_FALSE(chair.IsFlagVisible()) << "not while a party sits";
}

TEST_F(ChairTest, TheBonusTextStandsBesideAndAboveTheChair) {
  auto score = Score();
  TChair chair = Make(eColorGreen);
  chair.ScoreColorMatch(1, eColorGreen, score.get(), true, 2);
  const TScorePopup& popup = *score->GetPopups().back();
  // Left puts the text at 300 - 30 = 270, and a lift of 2 puts it at 200 - 2 x 30 = 140.
  EXPECT_EQ(popup.x, 270);
  EXPECT_EQ(popup.y, 140);
  EXPECT_EQ(score->GetState().colorPoints[1], 100);
  EXPECT_EQ(chair.GetMatchCount(), 1);
  EXPECT_EQ(chair.GetLabelText(), str("x2"));
}

TEST_F(ChairTest, OtherColoursRecolourOrLeaveTheChair) {
  auto score = Score();
  // Each row gives the chair's colour and count, the customer's colour, then the colour and count
  // expected afterwards. A red chair turned blue loses its run of 2, while grey and black
  // customers leave both as they were. A black chair keeps its colour; a grey one takes the
  // customer's.
  const struct {
    int chair;
    int count;
    int customer;
    int colourAfter;
    int countAfter;
  } cases[] = {
      {eColorRed, 2, eColorBlue, eColorBlue, 0},    {eColorRed, 2, eColorGrey, eColorRed, 2},
      {eColorRed, 2, eColorBlack, eColorRed, 2},    {eColorBlack, 0, eColorGreen, eColorBlack, 0},
      {eColorGrey, 0, eColorGreen, eColorGreen, 0}, {eColorGrey, 0, eColorGrey, eColorGrey, 0},
  };
  for (const auto& c : cases) {
    TChair chair = Make(c.chair);
    chair.SetMatchCount(c.count);
    EXPECT_FALSE(chair.ScoreColorMatch(0, c.customer, score.get(), false, 0)) << c.chair;
    EXPECT_EQ(chair.GetColor(), c.colourAfter) << c.chair << " " << c.customer;
    EXPECT_EQ(chair.GetMatchCount(), c.countAfter) << c.chair << " " << c.customer;
  }
  // One manager serves all the rows, so a single check here shows that none of them paid or raised
  // a popup.
  EXPECT_EQ(score->GetScore(0), 0);
  EXPECT_TRUE(score->GetPopups().empty());

  // No flag for a run of one, nor ever for colours 5 and 6.
  TChair fresh = Make(eColorRed);
  EXPECT_FALSE(fresh.IsFlagVisible());
  TChair grey = Make(eColorGrey);
  grey.SetMatchCount(3);
  EXPECT_FALSE(grey.IsFlagVisible());
}

TEST_F(ChairTest, FlagLabelSeatAndBoundsFollowTheMirror) {
  TChair mirrored =
      TChair(kFolder, 300, 200, eColorRed, true, 2, FW51::TVec2(6, -12), FW51::TVec2(8, -20));
  // Mirroring negates the x offsets only: the flag goes to 300 - 8 = 292 and the seat to 300 - 6 =
  // 294. The label's box also has a width to allow for: 292 + 7 - 17 = 282.
  EXPECT_EQ(mirrored.GetFlagPoint(), TPoint(292, 180));
  EXPECT_EQ(mirrored.GetLabelPoint(), TPoint(282, 168));
  EXPECT_EQ(mirrored.GetSeatedPoint(), TPoint(294, 188));
  TChair plain = Make(eColorRed);
  EXPECT_EQ(plain.GetFlagPoint(), TPoint(308, 180));
  EXPECT_EQ(plain.GetLabelPoint(), TPoint(301, 168));
  EXPECT_EQ(plain.GetSeatedPoint(), TPoint(306, 188));
  bool flipped = true;
  EXPECT_EQ(plain.GetPosition(&flipped), TPoint(300, 200));
  EXPECT_FALSE(flipped);
  // The red chair's 40 x 50 at 0.7, whatever the colour.
  TChair blue = Make(eColorBlue);
  // 40 x 0.7 is 28, so 14 to each side of 300; 50 x 0.7 is 35, whose half is cut to 17 above and
  // below 200.
  EXPECT_EQ(blue.GetBounds(), TRect(286, 183, 314, 217));
  EXPECT_NE(blue.GetChairArt(eColorGrey), nullptr);
  EXPECT_NE(blue.GetFlagArt(eColorPurple), nullptr);
  EXPECT_EQ(blue.GetFlagArt(eColorGrey), nullptr);
}

TEST_F(ChairTest, AMirroredChairDrawsFlippedWithItsFlagToTheLeft) {
  kxtest::TScopedGLContext context{400, 260};
  ASSERT_TRUE(context.IsValid());
  // The chair: left half green, right half white; the flag red. Sizes of powers of two, which
  // the test pictures draw whole.
  std::vector<FW51::TColor32> pixels;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 32; ++x)
      pixels.push_back(x < 16 ? FW51::TColor32FromRGBA(0, 255, 0, 255)
                              : FW51::TColor32FromRGBA(255, 255, 255, 255));
  }
  Picture(std::string(kFolder) + "chair_red", 32, 64, pixels);
  Picture("ui/flag_red", 16, 16, FW51::TColor32FromRGBA(255, 0, 0, 255));
  // The label's font: the engine's own, under the name the chair asks for.
  const std::span<const uint8_t> font = FW51::GetBuiltinFontData();
  Write("fonts/vagrounded.mvec", std::string(font.begin(), font.end()));
  // The font cache is shared by the whole process, so it is emptied once the font file is written
  // and before the chair asks for the font.
  FW51::TFontCache::GetInstance().Clear();
  // The flag offset of -60 lifts the flag to y 140, clear of the chair's art, which spans y 168 to
  // 232.
  TChair chair =
      TChair(kFolder, 300, 200, eColorRed, true, 1, FW51::TVec2(6, -12), FW51::TVec2(8, -60));
  chair.SetMatchCount(1);
  const kxtest::TImage image = Frame(400, 260, [&] { chair.Draw(); });

  const auto at = [&](int x, int y) {
    const auto p = image.At(x, y);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(290, 200), (std::array<int, 3>{255, 255, 255})) << "flipped: white on the left";
  EXPECT_EQ(at(310, 200), (std::array<int, 3>{0, 255, 0}));
  // The flag (16 x 16 around (292, 140)) below the label's box (17 x 19 from (282, 128)).
  EXPECT_EQ(at(292, 147), (std::array<int, 3>{255, 0, 0})) << "the flag at x 292";
  EXPECT_EQ(at(299, 140), (std::array<int, 3>{255, 0, 0}));
  // x 308 is where the flag of an unmirrored chair would be centred.
  EXPECT_EQ(at(308, 147), (std::array<int, 3>{0, 0, 0})) << "not on the right";
  int ink = 0;
  for (int x = 282; x < 299; ++x) ink += at(x, 138)[0] < 128;
  EXPECT_GT(ink, 0) << "the black run label over the flag";
  // "x2" is wider than the label's box: it stays whole on one line, not broken in two.
  ASSERT_NE(chair.GetLabelGraphic(), nullptr);
  EXPECT_EQ(chair.GetLabelGraphic()->GetText(), str("x2"));
  EXPECT_EQ(chair.GetLabelGraphic()->GetLineCount(), 1);
}

}  // namespace
