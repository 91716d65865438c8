/*
 * Runs the font cache against font files written to the asset folder and watches the trace lines
 * it prints. The cache and the file map outlive a single test, so the fixture empties both before
 * and after each one. Comparing the addresses of returned fonts shows whether a lookup reused a
 * cached font or loaded another, and the number of trace lines shows whether a fallback ran again.
 */
#include "sprites/font_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file.h"
#include "core/system.h"
#include "sprites/test_vec_font.h"
#include "sprites/text_test_support.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

using testing::BuildFontFile;

using testing::TScopedLanguage;

class FontCacheTest : public ::testing::Test {
 protected:
  // A font left by an earlier test would be found in the cache and hide the load under test.
  void SetUp() override {
    ClearFileMap();
    TFontCache::GetInstance().Clear();
  }
  void TearDown() override {
    TFontCache::GetInstance().Clear();
    ClearFileMap();
  }

  // A font file in the asset folder, found under its relative name.
  void AddFont(const std::string& name, const std::vector<uint8_t>& bytes) {
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + name,
                                  std::string(bytes.begin(), bytes.end())));
    ScanAssetFolder(kxtest::AssetDir().c_str(), ".");
  }

  std::vector<std::string> mLines;
  // Declared after mLines, so the hook is destroyed first and cannot write to a list that is gone.
  TSystem::TDebugOutHook mHook{[this](std::string_view line) { mLines.emplace_back(line); }};
};

// Counted on a font built straight from the data, so the expected value does not come from the
// cache under test.
const int kBuiltinGlyphs =
    TVecFont({GetBuiltinFontData().begin(), GetBuiltinFontData().end()}).GetGlyphCount();

TEST_F(FontCacheTest, TheBuiltinFontNeedsNoFile) {
  TVecFont& font = GetFont(kBuiltinFontName);
  EXPECT_EQ(font.GetGlyphCount(), kBuiltinGlyphs);
  EXPECT_EQ(&GetFont(kBuiltinFontName), &font);
  EXPECT_TRUE(mLines.empty());
}

TEST_F(FontCacheTest, AFontFileIsLoadedOnceByItsName) {
  AddFont("fonts/title.mvec", BuildFontFile({{.code = 'A'}, {.code = 'B'}}));
  TVecFont& font = GetFont("fonts/title.mvec");
  EXPECT_EQ(font.GetGlyphCount(), 2);
  EXPECT_EQ(&GetFont("fonts/title.mvec"), &font);
  EXPECT_EQ(TFontCache::GetInstance().GetCount(), 1);
  EXPECT_TRUE(mLines.empty());
}

TEST_F(FontCacheTest, AFileWithoutTheMagicGivesAnEmptyFont) {
  AddFont("fonts/text.mvec", {'M', 'V', 'C', '3', 0, 0, 0, 0, 0, 0, 0, 0});
  // The file opens, so no fallback is tried even though its content gives no glyphs.
  EXPECT_EQ(GetFont("fonts/text.mvec").GetGlyphCount(), 0);
  EXPECT_EQ(GetFont("fonts/text.mvec").GetAdvance(-1), 0.0f);
  EXPECT_TRUE(mLines.empty());
}

TEST_F(FontCacheTest, AMissingFontFallsBackToTheDefaultFileOnce) {
  AddFont(kDefaultFontFile, BuildFontFile({{.code = 'Z'}}));
  // The fallback font is stored under "x.mvec", which is why the second lookup traces nothing.
  TVecFont& font = GetFont("x.mvec");
  EXPECT_EQ(font.GetGlyphCount(), 1);
  EXPECT_EQ(font.FindGlyph('Z'), 0);
  EXPECT_EQ(&GetFont("x.mvec"), &font);
  EXPECT_EQ(mLines, std::vector<std::string>{"Font x.mvec not found.  Using default.mvec."});
  // The default file itself is a font of its own in the cache.
  EXPECT_NE(&GetFont(kDefaultFontFile), &font);
  EXPECT_EQ(mLines.size(), 1u);
}

TEST_F(FontCacheTest, WithoutTheDefaultFileTheBuiltinFontServes) {
  TVecFont& font = GetFont("fonts/gone.mvec");
  EXPECT_EQ(font.GetGlyphCount(), kBuiltinGlyphs);
  // Served from the cache, so the list below still holds just the two lines of the first lookup.
  GetFont("fonts/gone.mvec");
  EXPECT_EQ(mLines, (std::vector<std::string>{
                        "Font fonts/gone.mvec not found.  Using default.mvec.",
                        "Font default.mvec not found.  Using Fernwick internal font."}));
}

TEST_F(FontCacheTest, ClearDeletesEveryFont) {
  GetFont(kBuiltinFontName);
  GetFont("a.mvec");
  // The missing font counts separately although its data is the built-in font's.
  EXPECT_EQ(TFontCache::GetInstance().GetCount(), 2);
  TFontCache::GetInstance().Clear();
  EXPECT_EQ(TFontCache::GetInstance().GetCount(), 0);
  // The first load of "a.mvec" already left two lines here.
  mLines.clear();
  GetFont("a.mvec");  // loaded again, so traced again
  EXPECT_EQ(mLines.size(), 2u);
}

TEST_F(FontCacheTest, UsesVectorFontUnlessTheFileIsMissingOrTheLanguageNeedsSystemFonts) {
  AddFont("fonts/title.mvec", BuildFontFile({{.code = 'A'}}));
  {
    TScopedLanguage language("fr_FR.UTF-8");
    EXPECT_TRUE(UsesVectorFont(""));
    EXPECT_TRUE(UsesVectorFont(kBuiltinFontName));
    EXPECT_TRUE(UsesVectorFont("fonts/title.mvec"));
    EXPECT_FALSE(UsesVectorFont("fonts/missing.mvec"));
  }
  // The upper-case "ZH_tw" shows that the prefix is compared without regard to case.
  for (const char* locale : {"zh_CN.UTF-8", "ko_KR", "ZH_tw", "ja_JP.UTF-8"}) {
    TScopedLanguage language(locale);
    EXPECT_FALSE(UsesVectorFont(kBuiltinFontName)) << locale;
    EXPECT_FALSE(UsesVectorFont("fonts/title.mvec")) << locale;
  }
  EXPECT_EQ(TFontCache::GetInstance().GetCount(), 0);  // asking loads nothing
  EXPECT_TRUE(mLines.empty());
}

TEST_F(FontCacheTest, CanDisplayCharAsksTheFontThenTheDefaultFile) {
  AddFont("fonts/title.mvec", BuildFontFile({{.code = 'A'}, {.code = 0xE9}}));
  AddFont(kDefaultFontFile, BuildFontFile({{.code = 'B'}}));
  // 'B' exists only in the default file, so its answer follows the flag; 'C' and 0 are in neither
  // font, and -1 is refused before any lookup.
  const struct {
    int code;
    bool fallback;
    bool expected;
  } cases[] = {{'A', false, true}, {0xE9, false, true}, {'B', false, false}, {'B', true, true},
               {'C', true, false}, {-1, true, false},   {0, true, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(CanDisplayChar("fonts/title.mvec", c.code, c.fallback), c.expected)
        << c.code << " " << c.fallback;
  }
  // Both files exist, so loading them prints no fallback line.
  EXPECT_TRUE(mLines.empty());
}

}  // namespace
}  // namespace FW51
