/*
 * Lists the installed system fonts, opens them by name, and measures and draws text with them into
 * a bitmap of one coverage byte per pixel. Fontconfig finds the font files and FreeType opens and
 * renders them; the opened faces stay in one table for the whole process. Creating a font resolves
 * its name and can measure a text, and the measured size is then passed to the drawing call to
 * place the block. Measuring and drawing share the same line breaking, which looks up a fallback
 * face for each character the font lacks. A face's pixel size is shared state, so it is set again
 * before each use.
 */
#include "sprites/ios_text_data.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "core/system.h"

namespace FW51 {

// One opened font file face, kept for the life of the process.
struct TSystemFont::TFace {
  FT_Face face = nullptr;
  std::string family;
};

namespace {

constexpr const char* kSansSerif = "sans-serif";
constexpr int kLineFeed = 10;
constexpr int kSpace = ' ';

// Fontconfig, initialised on first use and finished when the process ends (finishing also
// frees what it keeps from parsing its configuration).
class TFontconfig {
 public:
  static void Use() { static TFontconfig instance; }
  ~TFontconfig() { FcFini(); }

 private:
  TFontconfig() { FcInit(); }
};

// FreeType's library and every face opened, closed when the process ends.
class TFaceTable {
 public:
  static TFaceTable& Get() {
    static TFaceTable table;
    return table;
  }
  ~TFaceTable() {
    // Faces go before the library, because closing the library destroys the faces still open in
    // it.
    for (auto& [key, face] : mFaces) {
      if (face->face) FT_Done_Face(face->face);
    }
    mFaces.clear();
    if (mLibrary) FT_Done_FreeType(mLibrary);
  }

  // The face of a file and index, opened on first use; null when FreeType cannot open it.
  TSystemFont::TFace* Open(const std::string& file, int index, const std::string& family) {
    // One file can hold several faces, so the index belongs to the key.
    auto key = std::make_pair(file, index);
    auto found = mFaces.find(key);
    if (found != mFaces.end()) return found->second.get();
    auto face = std::make_unique<TSystemFont::TFace>();
    face->family = family;
    if (!mLibrary || FT_New_Face(mLibrary, file.c_str(), index, &face->face) != 0) {
      face->face = nullptr;
    }
    TSystemFont::TFace* result = face->face ? face.get() : nullptr;
    mFaces.emplace(key, std::move(face));
    return result;
  }

  // The face that draws a character the primary face lacks; null when no font has it.
  TSystemFont::TFace* FallbackFor(const TSystemFont::TFace& primary, int code);

 private:
  TFaceTable() {
    if (FT_Init_FreeType(&mLibrary) != 0) mLibrary = nullptr;
  }

  FT_Library mLibrary = nullptr;
  std::map<std::pair<std::string, int>, std::unique_ptr<TSystemFont::TFace>> mFaces;
  // Keyed by the primary face's address, which stays valid because entries of mFaces are not
  // removed before the table is destroyed.
  std::map<std::pair<const TSystemFont::TFace*, int>, TSystemFont::TFace*> mFallbacks;
};

std::string ToString(const FcChar8* text) {
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// The result points into the string, so it is good only while that string lives. A temporary lasts
// until the end of the call it is passed to, and fontconfig copies the text it adds to a pattern.
const FcChar8* ToFc(const std::string& text) {
  return reinterpret_cast<const FcChar8*>(text.c_str());
}

// Every string value of an object of a pattern.
std::vector<std::string> Strings(FcPattern* pattern, const char* object) {
  std::vector<std::string> values;
  FcChar8* value = nullptr;
  // The strings belong to the pattern, so they are copied out before it can be destroyed.
  for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i) {
    values.push_back(ToString(value));
  }
  return values;
}

// The fonts fontconfig lists for a pattern, each reduced to the objects named.
template <typename F>
void ForEachListed(FcPattern* pattern, std::initializer_list<const char*> objects, F each) {
  TFontconfig::Use();
  FcObjectSet* set = FcObjectSetCreate();
  for (const char* object : objects) FcObjectSetAdd(set, object);
  if (FcFontSet* fonts = FcFontList(nullptr, pattern, set)) {
    // The patterns belong to the font set and die with it; a callback must copy whatever it keeps.
    // An empty pattern lists every font.
    for (int i = 0; i < fonts->nfont; ++i) each(fonts->fonts[i]);
    FcFontSetDestroy(fonts);
  }
  FcObjectSetDestroy(set);
}

// Coming from a set, the names are sorted and free of duplicates.
std::vector<str> ToStrs(const std::set<std::string>& values) {
  std::vector<str> out;
  for (const std::string& value : values) out.emplace_back(value.c_str());
  return out;
}

// The best match of a pattern after the configuration's substitutions, or null.
FcPattern* Match(FcPattern* pattern) {
  TFontconfig::Use();
  // Fontconfig reads the language once, at its first use: the device's language now decides.
  FcValue language;
  // This has to precede the substitutions, which may depend on the language and would otherwise
  // fill in fontconfig's own. A language already in the pattern is kept.
  if (FcPatternGet(pattern, FC_LANG, 0, &language) != FcResultMatch) {
    FcPatternAddString(pattern, FC_LANG, ToFc(TSystem::GetLanguage().c_str()));
  }
  // Fontconfig requires both substitutions before a match. They change the caller's pattern, and
  // the caller must destroy the one returned.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  return FcFontMatch(nullptr, pattern, &result);
}

TSystemFont::TFace* OpenMatched(FcPattern* match) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
  // The index stays 0 when the pattern names none.
  int index = 0;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  std::vector<std::string> families = Strings(match, FC_FAMILY);
  return TFaceTable::Get().Open(ToString(file), index, families.empty() ? "" : families[0]);
}

TSystemFont::TFace* TFaceTable::FallbackFor(const TSystemFont::TFace& primary, int code) {
  auto key = std::make_pair(&primary, code);
  auto found = mFallbacks.find(key);
  if (found != mFallbacks.end()) return found->second;
  TSystemFont::TFace* face = nullptr;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, ToFc(primary.family));
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, static_cast<FcChar32>(code));
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  if (FcPattern* match = Match(pattern)) {
    FcCharSet* has = nullptr;
    // A match is merely the closest font and may still lack the character, so its character set is
    // checked. That set belongs to the match and is not freed here.
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
        FcCharSetHasChar(has, static_cast<FcChar32>(code))) {
      face = OpenMatched(match);
    }
    FcPatternDestroy(match);
  }
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  // A null result is stored too, so a character no font has is searched for once per primary face.
  mFallbacks.emplace(key, face);
  return face;
}

// One character placed on a line.
struct TPlaced {
  FT_Face face;
  FT_UInt glyph;
  int code;
  float advance;  // pixels
};

struct TLine {
  std::vector<TPlaced> glyphs;
  float width = 0.0f;
};

// The character's face and glyph at the font's size: the font's own, else a fallback's, else
// the font's missing-glyph box.
TPlaced Place(const TSystemFont& font, int code) {
  FT_Face face = font.GetFace()->face;
  FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
  // FreeType returns glyph 0 for a character the face does not map; drawn as it is, it shows the
  // missing-glyph box.
  if (glyph == 0) {
    if (TSystemFont::TFace* other = TFaceTable::Get().FallbackFor(*font.GetFace(), code)) {
      FT_UInt otherGlyph = FT_Get_Char_Index(other->face, static_cast<FT_ULong>(code));
      if (otherGlyph != 0) {
        face = other->face;
        glyph = otherGlyph;
      }
    }
  }
  // Fonts of different sizes can share a face, so the size left by the last user cannot be relied
  // on. A width of 0 means the same as the height.
  FT_Set_Pixel_Sizes(face, 0, font.GetPixelSize());
  float advance = 0.0f;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0) {
    // Advances come in 64ths of a pixel: 640 is 10 pixels. A glyph that fails to load keeps an
    // advance of 0.
    advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
  }
  return {face, glyph, code, advance};
}

// Trailing spaces take no room at the end of a line.
void TrimTrailingSpaces(TLine& line) {
  while (!line.glyphs.empty() && line.glyphs.back().code == kSpace) {
    line.width -= line.glyphs.back().advance;
    line.glyphs.pop_back();
  }
  // Repeated float subtraction can leave a tiny negative width.
  line.width = std::max(line.width, 0.0f);
}

// The text broken into lines at line feeds and, within maxWidth, after spaces (a word wider
// than the width is broken between characters).
std::vector<TLine> BreakLines(const TSystemFont& font, const str& text, float maxWidth) {
  // Starting with one line keeps back() valid and gives at least one line even for empty text.
  std::vector<TLine> lines(1);
  int lastSpace = -1;  // index in the current line's glyphs
  for (int i = 0; i < text.Length(); ++i) {
    int code = text.GetChar(i);
    TLine* line = &lines.back();
    if (code == kLineFeed) {
      TrimTrailingSpaces(*line);
      lines.emplace_back();
      lastSpace = -1;
      continue;
    }
    TPlaced placed = Place(font, code);
    // A space never starts a new line; it may hang past the edge and is trimmed later. The first
    // glyph of a line is placed even when it is wider than maxWidth, so every line makes progress.
    if (code != kSpace && line->width + placed.advance > maxWidth && !line->glyphs.empty()) {
      TLine next;
      // With characters 10 wide and maxWidth 50, "ab cdef" overflows at 'e': "cd" moves to the
      // next line with width 20, the old line is trimmed to "ab", and the next line ends as
      // "cdef". Without a space nothing moves, and the word breaks before the current character.
      if (lastSpace >= 0) {
        next.glyphs.assign(line->glyphs.begin() + lastSpace + 1, line->glyphs.end());
        line->glyphs.resize(static_cast<size_t>(lastSpace) + 1);
        for (const TPlaced& moved : next.glyphs) {
          line->width -= moved.advance;
          next.width += moved.advance;
        }
      }
      TrimTrailingSpaces(*line);
      lines.push_back(std::move(next));
      // The push may have moved the lines in memory, so the old pointer is no longer usable.
      line = &lines.back();
      // The index counted glyphs of the line just closed.
      lastSpace = -1;
    }
    if (code == kSpace) lastSpace = static_cast<int>(line->glyphs.size());
    line->glyphs.push_back(placed);
    line->width += placed.advance;
  }
  TrimTrailingSpaces(lines.back());
  return lines;
}

// Line height and ascent of the font, pixels.
std::pair<float, float> LineMetrics(const TSystemFont& font) {
  FT_Face face = font.GetFace()->face;
  // The metrics describe the size set last, so it is set before they are read. They too are in
  // 64ths of a pixel.
  FT_Set_Pixel_Sizes(face, 0, font.GetPixelSize());
  return {static_cast<float>(face->size->metrics.height) / 64.0f,
          static_cast<float>(face->size->metrics.ascender) / 64.0f};
}

TVec2 Measure(const TSystemFont& font, const str& text, float rectWidth, float rectHeight) {
  if (text.IsEmpty()) return TVec2(0.0f, 0.0f);
  std::vector<TLine> lines = BreakLines(font, text, rectWidth);
  float width = 0.0f;
  for (const TLine& line : lines) width = std::max(width, line.width);
  float lineHeight = LineMetrics(font).first;
  // Only whole lines that fit count, as the system's measurement does; at least one.
  int fitting = lineHeight > 0.0f ? static_cast<int>(rectHeight / lineHeight) : 0;
  int count = std::clamp(fitting, 1, static_cast<int>(lines.size()));
  return TVec2(std::ceil(std::min(width, rectWidth)), std::ceil(count * lineHeight));
}

// Adds a glyph's coverage to the bitmap with its pen on the baseline at (x, y).
void Blit(FT_Face face, FT_UInt glyph, unsigned pixelSize, float x, float y, uint8_t* data,
          int width, int height) {
  FT_Set_Pixel_Sizes(face, 0, pixelSize);
  if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  // Only 8-bit coverage can be added below; a glyph in another format, such as a colour bitmap, is
  // left out.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
  int left = static_cast<int>(std::lround(x)) + face->glyph->bitmap_left;
  // bitmap_top counts upwards from the baseline while rows count downwards: a baseline at 20 and a
  // bitmap_top of 12 put the first row at 8.
  int top = static_cast<int>(std::lround(y)) - face->glyph->bitmap_top;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    int py = top + static_cast<int>(row);
    // Rows and columns outside the bitmap are skipped, so a glyph may hang over an edge without
    // writing past the buffer.
    if (py < 0 || py >= height) continue;
    // Rows are pitch bytes apart, which can be more than the glyph's width.
    const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      int px = left + static_cast<int>(column);
      if (px < 0 || px >= width) continue;
      uint8_t& pixel = data[static_cast<size_t>(py) * width + px];
      // Overlapping glyphs add up and stop at 255: 200 and 100 give 255 instead of wrapping to 44.
      // Whatever the buffer held before is added to as well.
      pixel = static_cast<uint8_t>(std::min(255, pixel + source[column]));
    }
  }
}

// Set once: every family and font name installed.
const std::set<std::string>& InstalledNames() {
  // The list is built at the first call, so a font installed later is not seen until the process
  // restarts.
  static const std::set<std::string> names = [] {
    std::set<std::string> all;
    FcPattern* pattern = FcPatternCreate();
    ForEachListed(pattern, {FC_FAMILY, FC_POSTSCRIPT_NAME, FC_FULLNAME}, [&](FcPattern* font) {
      for (const char* object : {FC_FAMILY, FC_POSTSCRIPT_NAME, FC_FULLNAME}) {
        for (std::string& value : Strings(font, object)) all.insert(std::move(value));
      }
    });
    FcPatternDestroy(pattern);
    return all;
  }();
  return names;
}

// The face of a family or font name, or null when nothing installed has that name.
TSystemFont::TFace* FindFace(const std::string& name) {
  if (name.empty()) return nullptr;
  TSystemFont::TFace* face = nullptr;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, ToFc(name));
  if (FcPattern* match = Match(pattern)) {
    std::vector<std::string> families = Strings(match, FC_FAMILY);
    // Fontconfig offers a substitute for an unknown family, so the match counts only if it carries
    // exactly this name, case included.
    if (std::find(families.begin(), families.end(), name) != families.end()) {
      face = OpenMatched(match);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  if (face) return face;
  // No family matched, so the name is tried as a PostScript name and then as a full name; the
  // first listed font that opens wins.
  for (const char* object : {FC_POSTSCRIPT_NAME, FC_FULLNAME}) {
    FcPattern* byName = FcPatternCreate();
    FcPatternAddString(byName, object, ToFc(name));
    ForEachListed(byName, {FC_FILE, FC_INDEX, FC_FAMILY}, [&](FcPattern* font) {
      if (!face) face = OpenMatched(font);
    });
    FcPatternDestroy(byName);
    if (face) return face;
  }
  return nullptr;
}

}  // namespace

std::vector<str> TIOSTextData::GetFamilyNames() {
  std::set<std::string> families;
  FcPattern* pattern = FcPatternCreate();
  ForEachListed(pattern, {FC_FAMILY}, [&](FcPattern* font) {
    // A font can carry several family names, and each is listed.
    for (std::string& family : Strings(font, FC_FAMILY)) families.insert(std::move(family));
  });
  FcPatternDestroy(pattern);
  return ToStrs(families);
}

std::vector<str> TIOSTextData::GetFontNames(const str& family) {
  std::set<std::string> names;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, ToFc(family.c_str()));
  ForEachListed(pattern, {FC_POSTSCRIPT_NAME, FC_FULLNAME}, [&](FcPattern* font) {
    for (const char* object : {FC_POSTSCRIPT_NAME, FC_FULLNAME}) {
      for (std::string& name : Strings(font, object)) names.insert(std::move(name));
    }
  });
  FcPatternDestroy(pattern);
  return ToStrs(names);
}

bool TIOSTextData::IsInstalledFont(const str& name) {
  return !name.IsEmpty() && InstalledNames().count(name.c_str()) > 0;
}

str TIOSTextData::GetDefaultFamily() {
  TFontconfig::Use();
  std::string family;
  FcPattern* pattern = FcNameParse(ToFc(kSansSerif));
  if (!pattern) return str();
  // The generic name is resolved by fontconfig's configuration, so the result is the family of a
  // real font, or empty when nothing matches.
  if (FcPattern* match = Match(pattern)) {
    std::vector<std::string> families = Strings(match, FC_FAMILY);
    if (!families.empty()) family = families[0];
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return family.c_str();
}

std::shared_ptr<TSystemFont> TIOSTextData::createFontWithName(const str& name, unsigned fontSize,
                                                              const str& text, float rectWidth,
                                                              float rectHeight, TVec2* dimension) {
  TSystemFont::TFace* face = FindFace(name.c_str());
  // On failure dimension is left untouched.
  if (!face || fontSize == 0) return nullptr;
  auto font = std::make_shared<TSystemFont>(face, fontSize);
  if (dimension) *dimension = Measure(*font, text, rectWidth, rectHeight);
  return font;
}

bool TIOSTextData::createCGBitmapWithString(const str& text, const TSystemFont& font,
                                            const TColor& /*color*/, int alignment, float rectWidth,
                                            float rectHeight, const TVec2& dimension,
                                            uint8_t* data) {
  // Written as negated comparisons so that NaN is refused too, before the casts below.
  if (!data || !font.GetFace() || !(rectWidth >= 1.0f) || !(rectHeight >= 1.0f)) return false;
  const int width = static_cast<int>(rectWidth);
  const int height = static_cast<int>(rectHeight);
  // The block's place in the rect, as the flags say.
  struct TAxis {
    int centre, end;
    float room;
  };
  // With 100 pixels of width and a block of 60, centring gives 20 and end alignment 40; neither
  // flag gives 0. The centre flag wins when both are set.
  auto offset = [alignment](TAxis axis) {
    if (alignment & axis.centre) return axis.room / 2.0f;
    if (alignment & axis.end) return axis.room;
    return 0.0f;
  };
  float f = offset({1, 2, rectWidth - dimension.x});
  float g = offset({4, 8, rectHeight - dimension.y});
  auto [lineHeight, ascent] = LineMetrics(font);
  std::vector<TLine> lines = BreakLines(font, text, dimension.x + f);
  // The pen sits on the baseline, so the first one lies an ascent below the block's top.
  float baseline = g + ascent;
  for (const TLine& line : lines) {
    // Every line starts at the same x: the alignment places the block as a whole, not each line in
    // it.
    float pen = f;
    for (const TPlaced& placed : line.glyphs) {
      Blit(placed.face, placed.glyph, font.GetPixelSize(), pen, baseline, data, width, height);
      pen += placed.advance;
    }
    baseline += lineHeight;
    // Baseline minus ascent is the next line's top. Once that reaches the bottom of the rect
    // nothing more can show, while a line that begins above it is drawn and clipped.
    if (baseline - ascent >= rectHeight) break;
  }
  return true;
}

}  // namespace FW51
