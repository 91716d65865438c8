#pragma once
// Test-only support of the text tests: the device language set for a test, and a fixture with
// a small vector font of known metrics ("fonts/test.mvec") beside a "fonts/default.mvec" that
// holds the built-in font.
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "render/renderer.h"
#include "sprites/font_cache.h"
#include "sprites/kx_mini_vec_draw.h"
#include "sprites/sprites_test_support.h"
#include "sprites/test_vec_font.h"
#include "sprites/text_graphic.h"
#include "testing/gl_context.h"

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

// What a laid-out text graphic shows, line by line: the characters of its runs (one byte each),
// the markup gone and each escaped character as it shows; and whether any run is bold.
inline std::vector<std::string> ShownLines(const TTextGraphic& graphic) {
  const str& text = graphic.GetText();
  std::vector<std::string> shown;
  for (const auto& line : graphic.GetLines()) {
    std::string characters;
    for (const TTextRun& run : line->runs) {
      for (int i = run.first; i <= run.last && i < text.Length(); ++i) {
        int code = text.GetChar(i);
        if (code == '\\' && i + 1 < text.Length()) code = text.GetChar(++i);
        characters += static_cast<char>(code);
      }
    }
    shown.push_back(characters);
  }
  return shown;
}
inline bool ShowsBold(const TTextGraphic& graphic) {
  for (const auto& line : graphic.GetLines()) {
    for (const TTextRun& run : line->runs) {
      if (run.bold) return true;
    }
  }
  return false;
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

// The text fixture on the offscreen GL context: frames drawn in 2D mode over a background and
// read back with row 0 at the top.
class TextGLTest : public TextTest {
 protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 160;

  void SetUp() override {
    TextTest::SetUp();
    ASSERT_TRUE(context.IsValid());
    renderer = TRenderer::GetInstance();
    renderer->OnSetting("initcache", "1");
    renderer->SetViewport(TRect(0, 0, kWidth, kHeight));
    renderer->PushClipRect(TRect(0, 0, kWidth, kHeight));
  }
  void TearDown() override {
    TRenderer::DeleteInstance();
    TextTest::TearDown();
  }

  kxtest::TImage Frame(const std::function<void()>& draw,
                       const TColor& background = TColor(0, 0, 0, 1)) {
    EXPECT_TRUE(renderer->BeginDraw());
    renderer->Clear();
    {
      TBegin2dGuard in2d(renderer->Begin2d());
      EXPECT_TRUE(in2d);
      renderer->FillRect(TRect(0, 0, kWidth - 1, kHeight - 1), background, nullptr);
      draw();
    }
    renderer->EndDraw();
    return kxtest::ReadPixels(0, 0, kWidth, kHeight, true);
  }

  // Pixels whose red, green or blue passes the threshold.
  static int Lit(const kxtest::TImage& image, int threshold = 64) {
    int lit = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        auto p = image.At(x, y);
        if (p[0] > threshold || p[1] > threshold || p[2] > threshold) ++lit;
      }
    }
    return lit;
  }
  // The smallest rectangle holding every lit pixel (right and bottom exclusive).
  static TRect LitBounds(const kxtest::TImage& image, int threshold = 64) {
    TRect bounds(image.width, image.height, 0, 0);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        auto p = image.At(x, y);
        if (p[0] > threshold || p[1] > threshold || p[2] > threshold) {
          bounds = TRect::Union(bounds, TRect(x, y, x + 1, y + 1));
        }
      }
    }
    return bounds;
  }

  kxtest::TScopedGLContext context{kWidth, kHeight};
  TRenderer* renderer = nullptr;
};

}  // namespace FW51::testing
