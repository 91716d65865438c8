/*
 * Checks an atlas's matching, measuring and registry without a renderer, since the atlases are
 * made with a null texture and nothing is drawn. The registry is shared by the whole process, so
 * its test compares counts with the one it started from.
 */
#include "sprites/character_atlas.h"

#include <gtest/gtest.h>

#include <memory>

namespace FW51 {
namespace {

// The rectangles are 5 by 8 and 5 by 10 and share the pixel column at x 4.
std::shared_ptr<TCharacterAtlas> MakeAtlas(const char* font, int size) {
  auto atlas = std::make_shared<TCharacterAtlas>(nullptr, font, size);
  atlas->SetCharacter('a', TRect(0, 0, 5, 8));
  atlas->SetCharacter('b', TRect(4, 0, 9, 10));
  return atlas;
}

TEST(CharacterAtlasTest, CoversTextOfItsFontAndSize) {
  auto atlas = MakeAtlas("fonts/x.mvec", 12);
  EXPECT_TRUE(atlas->Covers("fonts/x.mvec", 12, "abba"));
  EXPECT_TRUE(atlas->Covers("fonts/x.mvec", 12, ""));
  EXPECT_FALSE(atlas->Covers("fonts/x.mvec", 12, "abc"));
  EXPECT_FALSE(atlas->Covers("fonts/x.mvec", 13, "ab"));
  EXPECT_FALSE(atlas->Covers("fonts/y.mvec", 12, "ab"));
}

TEST(CharacterAtlasTest, MeasuresAndAddsMissingCharactersEmpty) {
  auto atlas = MakeAtlas("f", 12);
  // Widths add up to 5 + 5 and the height is the larger of 8 and 10.
  EXPECT_EQ(atlas->MeasureText("ab"), (std::pair<int, int>{10, 10}));
  EXPECT_EQ(atlas->MeasureText("aza"), (std::pair<int, int>{10, 8}));
  // 'z' is now a character of the atlas, of no size.
  EXPECT_TRUE(atlas->Covers("f", 12, "z"));
  EXPECT_EQ(atlas->MeasureText(""), (std::pair<int, int>{0, 0}));
}

TEST(CharacterAtlasTest, TheRegistryHoldsAtlasesWeakly) {
  // These two pointers are the only owners, so resetting one destroys its atlas.
  auto small = MakeAtlas("fonts/r.mvec", 10);
  auto large = MakeAtlas("fonts/r.mvec", 20);
  const int before = TCharacterAtlas::GetRegisteredCount();
  TCharacterAtlas::Register(small);
  TCharacterAtlas::Register(large);
  TCharacterAtlas::Register(nullptr);
  EXPECT_EQ(TCharacterAtlas::GetRegisteredCount(), before + 2);
  // The search passes the live small atlas, whose size differs, and keeps its entry.
  EXPECT_EQ(TCharacterAtlas::FindAtlas("fonts/r.mvec", 20, "ab"), large);
  EXPECT_EQ(TCharacterAtlas::FindAtlas("fonts/r.mvec", 10, ""), small);
  EXPECT_EQ(TCharacterAtlas::FindAtlas("fonts/r.mvec", 10, "c"), nullptr);
  small.reset();
  // The walk forgets the atlas that is gone.
  EXPECT_EQ(TCharacterAtlas::FindAtlas("fonts/r.mvec", 10, ""), nullptr);
  EXPECT_EQ(TCharacterAtlas::GetRegisteredCount(), before + 1);
  large.reset();
  // The last search is what removes the large atlas's entry; the reset alone leaves the count
  // unchanged.
  EXPECT_EQ(TCharacterAtlas::FindAtlas("fonts/r.mvec", 20, ""), nullptr);
  EXPECT_EQ(TCharacterAtlas::GetRegisteredCount(), before);
}

}  // namespace
}  // namespace FW51
