/*
 * Draws text through a small hand-made atlas and checks which pixels light up. The fixture
 * registers the atlas under the test font at size 10, the same key that Make asks the factory for.
 * Drawing happens at (20, 20), so an expected edge is 20 plus the offset in the box plus the
 * extent of the cells.
 */
#include "sprites/atlas_text_graphic.h"

#include <gtest/gtest.h>

#include <memory>

#include "render/surface_texture.h"
#include "sprites/cached_text_graphic.h"
#include "sprites/character_atlas.h"
#include "sprites/text_test_support.h"

namespace FW51 {
namespace {

constexpr TColor kRed{1, 0, 0, 1};

// An atlas of white cells: 'a' and 'b' 5 x 8 pixels sharing one column.
class AtlasTextGraphicTest : public testing::TextGLTest {
 protected:
  void SetUp() override {
    testing::TextGLTest::SetUp();
    // White cells take on the text colour unchanged, which lets a test check the tint.
    auto texture = TSurfaceTexture::CreateBlank(16, 8, true, TSurfaceTexture::kBlankPlain, true,
                                                true, str());
    ASSERT_NE(texture, nullptr);
    TColor32* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(texture->Lock(&pixels, &pitch, TTexture::kLockWrite));
    // The pitch counts pixels, not bytes, because it indexes a TColor32 pointer.
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) pixels[y * pitch + x] = TColor32(0xFFFFFFFFu);
    }
    texture->Unlock();
    atlas = std::make_shared<TCharacterAtlas>(texture, testing::kTestFont, 10);
    atlas->SetCharacter('a', TRect(0, 0, 5, 8));
    // 'a' covers columns 0 to 4 and 'b' columns 4 to 8, so column 4 belongs to both.
    atlas->SetCharacter('b', TRect(4, 0, 9, 8));
    TCharacterAtlas::Register(atlas);
  }
  void TearDown() override {
    // The fixture's reference has to go first, or the atlas would still be alive when the lookup
    // clears out dead entries.
    atlas.reset();
    TCharacterAtlas::FindAtlas("", 0, "");  // forgets the dead entries
    testing::TextGLTest::TearDown();
  }

  std::unique_ptr<TTextGraphic> Make(const str& text, int width, int height, int flags = 0) {
    return TTextGraphic::Create(text, width, height, flags, testing::kTestFont, 10, kRed, true);
  }
  TRect Ink(TTextGraphic& graphic) {
    return LitBounds(Frame([&] { graphic.Draw(TVec2(20, 20), -1, 1.0f, 1.0f, nullptr); }));
  }

  std::shared_ptr<TCharacterAtlas> atlas;
};

TEST_F(AtlasTextGraphicTest, TheFactoryUsesARegisteredAtlasWhenAsked) {
  auto graphic = Make("ab", 40, 20);
  // Checks the type before the static_cast in the next line relies on it.
  ASSERT_NE(dynamic_cast<TAtlasTextGraphic*>(graphic.get()), nullptr);
  EXPECT_EQ(static_cast<TAtlasTextGraphic*>(graphic.get())->GetAtlas(), atlas);
  // The base lays the text out in the built-in font for its own queries.
  EXPECT_EQ(graphic->GetFontName(), str(kBuiltinFontName));
  EXPECT_EQ(graphic->GetLineCount(), 1);
  EXPECT_EQ(graphic->GetColor(), kRed);
  // The same font and size without asking for an atlas gives the cached vector text; so does size
  // 11 below, for which no atlas is registered.
  auto vector = TTextGraphic::Create("ab", 40, 20, 0, testing::kTestFont, 10, kRed, false);
  EXPECT_NE(dynamic_cast<TCachedTextGraphic*>(vector.get()), nullptr);
  auto otherSize = TTextGraphic::Create("ab", 40, 20, 0, testing::kTestFont, 11, kRed, true);
  EXPECT_NE(dynamic_cast<TCachedTextGraphic*>(otherSize.get()), nullptr);
}

TEST_F(AtlasTextGraphicTest, DrawsCellsSideBySideFromOnePixelOutside) {
  auto graphic = Make("ab", 40, 20);
  kxtest::TImage image = Frame([&] { graphic->Draw(TVec2(20, 20), -1, 1.0f, 1.0f, nullptr); });
  // Without alignment the text starts at (-1, -1) in the box; the cells overlap by a column.
  EXPECT_EQ(LitBounds(image), TRect(19, 19, 28, 27));
  // Column 4 of the text, the one both cells cover: it must be plain red.
  auto p = image.At(23, 22);
  EXPECT_GT(p[0], 240);
  EXPECT_LT(p[1], 16);
}

TEST_F(AtlasTextGraphicTest, AlignmentIsMeasuredOnceAndKept) {
  auto graphic = Make("ab", 40, 20, kTextCenter | kTextBottom);
  // Width 10, height 8: x 40 / 2 - 5, y 20 - 8.
  EXPECT_EQ(Ink(*graphic), TRect(35, 32, 44, 40));
  EXPECT_EQ(static_cast<TAtlasTextGraphic*>(graphic.get())->GetOffset(), TPoint(15, 12));
  // The longer text would be centred further left if measured again; the kept offset of 15 leaves
  // its left edge at 35.
  graphic->SetText("abab");
  EXPECT_EQ(Ink(*graphic).left, 35);
}

TEST_F(AtlasTextGraphicTest, WrapsToNewRowsAndStopsBelowTheBox) {
  // Box 8 wide: "ab" fits from -1, the next 'a' starts a row at x 0, 8 lower.
  auto wrapped = Make("<b>aba</b>", 8, 20);
  EXPECT_EQ(Ink(*wrapped), TRect(19, 19, 28, 35));
  // The second row would start at -1 + 8 = 7, below the box height of 5, so only the first is
  // drawn, and in full.
  auto cut = Make("aba", 8, 5);
  EXPECT_EQ(Ink(*cut), TRect(19, 19, 28, 27));
}

TEST_F(AtlasTextGraphicTest, ATargetThatCannotBeRenderedIntoIsReported) {
  auto graphic = Make("ab", 40, 20);
  // This texture can be locked but not used as a render target, so the atlas gives up with a
  // message. Comparing the whole list also shows that nothing else was reported.
  auto target = std::make_shared<testing::TLockableTexture>(8, 8);
  graphic->Draw(TVec2(0, 0), -1, 1.0f, 1.0f, target);
  EXPECT_EQ(lines, std::vector<std::string>{
                       "Failed to set offscreen RenderTarget in TCharacterAtlas::DrawText"});
}

}  // namespace
}  // namespace FW51
