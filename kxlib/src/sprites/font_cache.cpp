/*
 * Turns font names into loaded vector fonts and answers whether a text can use them. A lookup that
 * misses the map reads the font's bytes through a chain of fallbacks and stores the result under
 * the name asked for, so the chain and its trace lines run once per name until the cache is
 * cleared. The check for vector fonts only opens the file, while the check for a character goes
 * through the cache and may load fonts.
 */
#include "sprites/font_cache.h"

#include "core/file.h"
#include "core/file_data.h"
#include "core/format.h"
#include "core/system.h"

namespace FW51 {

namespace {

constexpr const char* kFontNotFound = "Font %s not found.  Using default.mvec.";
constexpr const char* kDefaultNotFound =
    "Font default.mvec not found.  Using Fernwick internal font.";

// Languages whose texts the vector fonts cannot show.
constexpr const char* kSystemFontLanguages[] = {"zh", "ko", "ja"};

// The whole file, or nothing when it cannot be opened.
bool ReadWholeFile(const str& path, std::vector<uint8_t>& bytes) {
  TFile file;
  if (!file.Open(path, kFileModeRead)) return false;
  file.Seek(0, kSeekFromEnd);
  int size = file.Tell();
  file.Seek(0, kSeekFromStart);
  // An empty file still counts as read, so it yields an empty font and no fallback.
  bytes.assign(size > 0 ? static_cast<size_t>(size) : 0, 0);
  int read = bytes.empty() ? 0 : file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  // A short read keeps just the bytes that arrived, and a failed one keeps none.
  bytes.resize(read > 0 ? static_cast<size_t>(read) : 0);
  return true;
}

std::vector<uint8_t> LoadFontBytes(const str& name) {
  std::vector<uint8_t> bytes;
  if (name != str(kBuiltinFontName)) {
    if (ReadWholeFile(name, bytes)) return bytes;
    TSystem::DebugOut(Format(kFontNotFound, name));
    if (ReadWholeFile(kDefaultFontFile, bytes)) return bytes;
    TSystem::DebugOut(kDefaultNotFound);
  }
  std::span<const uint8_t> builtin = GetBuiltinFontData();
  return {builtin.begin(), builtin.end()};
}

}  // namespace

TFontCache& TFontCache::GetInstance() {
  static TFontCache cache;
  return cache;
}

TVecFont& TFontCache::GetFont(const str& name) {
  auto found = mFonts.find(name);
  if (found != mFonts.end()) return *found->second;
  auto font = std::make_unique<TVecFont>(LoadFontBytes(name));
  return *mFonts.emplace(name, std::move(font)).first->second;
}

TVecFont& GetFont(const str& name) { return TFontCache::GetInstance().GetFont(name); }

bool UsesVectorFont(const str& fontName) {
  // The language is tested before the name, so it rules out the built-in font too.
  str language = TSystem::GetLanguage();
  for (const char* prefix : kSystemFontLanguages) {
    if (language.Find(prefix, str::kIgnoreCase | str::kAtStart, 0) == 0) return false;
  }
  if (fontName.IsEmpty() || fontName == str(kBuiltinFontName)) return true;
  TFile file;
  return file.Open(fontName, kFileModeRead);
}

bool CanDisplayChar(const str& fontName, int code, bool allowFallback) {
  // Must come before the cast, which would turn -1 into a huge code point.
  if (code < 0) return false;
  auto glyph = static_cast<uint32_t>(code);
  if (GetFont(fontName).FindGlyph(glyph) >= 0) return true;
  return allowFallback && GetFont(kDefaultFontFile).FindGlyph(glyph) >= 0;
}

}  // namespace FW51
