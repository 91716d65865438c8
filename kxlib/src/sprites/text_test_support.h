#pragma once
// Test-only support of the text tests: the device language set for a test, and a fixture with
// a small vector font of known metrics ("fonts/test.mvec") beside a "fonts/default.mvec" that
// holds the built-in font.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "sprites/font_cache.h"
#include "sprites/kx_mini_vec_draw.h"
#include "sprites/sprites_test_support.h"
#include "sprites/test_vec_font.h"

namespace FW51::testing {

// Sets LC_ALL for the test, restoring it afterwards.
class TScopedLanguage {
 public:
  explicit TScopedLanguage(const char* locale) {
    if (const char* old = std::getenv("LC_ALL")) mOld = old;
    setenv("LC_ALL", locale, 1);
  }
  ~TScopedLanguage() {
    if (mOld) {
      setenv("LC_ALL", mOld->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }
  TScopedLanguage(const TScopedLanguage&) = delete;
  TScopedLanguage& operator=(const TScopedLanguage&) = delete;

 private:
  std::optional<std::string> mOld;
};

// The test font: ascent 3 ('W'), descent 1 ('g'), so that at size 10 a font unit is 8 quarter
// pixels (2 pixels). Every glyph advances 1 unit with its ink from 0 to 1: a character is 2
// pixels wide, and a line's first glyph starts 1 pixel in. Letters are filled boxes from the
// baseline up 2 units; the space and the soft hyphen have no ink. 'Q' is missing, so that it
// comes from the default font.
inline constexpr const char* kTestFont = "fonts/test.mvec";

inline std::vector<uint8_t> TestFontFile() {
  TGlyphProgram box;
  box.Fill(1).Rect(0, -2, 1, 0).End();
  std::vector<TTestGlyph> glyphs;
  auto add = [&](uint32_t code, float top, float bottom, bool ink) {
    glyphs.push_back({.code = code, .inkLeft = 0, .inkRight = 1, .inkTop = top,
                      .inkBottom = bottom, .advance = 1,
                      .program = ink ? box.bytes : std::vector<uint8_t>{kVecOpEnd}});
  };
  add(' ', 0, 0, false);
  add('-', -1, 0, true);
  for (uint32_t c = 'A'; c <= 'Z'; ++c) {
    if (c != 'Q') add(c, c == 'W' ? -3 : -2, 0, true);
  }
  for (uint32_t c = 'a'; c <= 'z'; ++c) add(c, -2, c == 'g' ? 1 : 0, true);
  add(173, -1, 0, true);
  return BuildFontFile(glyphs);
}

class TextTest : public SpritesTest {
 protected:
  void SetUp() override {
    SpritesTest::SetUp();
    TFontCache::GetInstance().Clear();
    std::vector<uint8_t> font = TestFontFile();
    Write(kTestFont, std::string(font.begin(), font.end()));
    std::span<const uint8_t> builtin = GetBuiltinFontData();
    Write(kDefaultFontFile, std::string(builtin.begin(), builtin.end()));
  }
  void TearDown() override {
    // Glyphs are cached by the address of their program inside a font's bytes.
    TKxMiniVecDraw::ReleaseInstance();
    TFontCache::GetInstance().Clear();
    SpritesTest::TearDown();
  }
};

}  // namespace FW51::testing
