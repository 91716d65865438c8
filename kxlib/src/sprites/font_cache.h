#pragma once
// The font cache: font name (the path of a ".mvec" file, or "__DEFAULT" for the font carried in
// the program) to a loaded vector font. Fonts are never unloaded before the cache is cleared,
// and a name whose file is missing keeps the font loaded in its place. Main thread only.
#include <map>
#include <memory>

#include "core/str.h"
#include "sprites/vec_font.h"

namespace FW51 {

// The built-in font's name, and the font every missing one falls back to.
inline constexpr const char* kBuiltinFontName = "__DEFAULT";
inline constexpr const char* kDefaultFontFile = "fonts/default.mvec";

class TFontCache {
 public:
  // The process-wide cache (the platform data empties it at shutdown).
  static TFontCache& GetInstance();

  // The cached font of the name, loaded on first use: the file of that name, else
  // "fonts/default.mvec", else the built-in font, each fallback with its trace line. Never
  // fails; the reference stays valid until Clear.
  TVecFont& GetFont(const str& name);
  // Deletes every font.
  void Clear() { mFonts.clear(); }
  int GetCount() const { return static_cast<int>(mFonts.size()); }

 private:
  std::map<str, std::unique_ptr<TVecFont>> mFonts;
};

// TFontCache::GetInstance().GetFont(name).
TVecFont& GetFont(const str& name);

// False when the device's language is Chinese, Japanese or Korean; else true for "__DEFAULT",
// an empty name, or a name whose file can be opened. Where it is false, texts use the
// system's fonts.
bool UsesVectorFont(const str& fontName);

// Whether the font of that name has a glyph for the code point, or (with allowFallback)
// "fonts/default.mvec" has one.
bool CanDisplayChar(const str& fontName, int code, bool allowFallback);

}  // namespace FW51
