/*
 * Reads one markup tag at a time out of a text and applies it to a TTextStyleStack; tags can also
 * be stripped without reading them. ParseMarkup finds the brackets, normalises what lies between
 * them, and hands a TTag to the first rule whose name begins the tag. Effects that last go to the
 * state, while those that concern only this spot in the text go to the result. Fonts and
 * alignments nest on stacks with overflow counters; bold, links and outline are plain values that
 * the next such tag overwrites. StripMarkup uses the same bracket rule but touches no state.
 */
#include "sprites/text_style_stack.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace FW51 {

namespace {

// Leaves out the "<" itself: Normalise goes on while chars is at most 127, so the "<" and 127
// characters after it fit.
constexpr int kMaxTagChars = 127;
constexpr float kDefaultOutlineSize = 2.0f;
constexpr std::string_view kQuotes = "\"'";
constexpr std::string_view kTrackWide = "wide";
constexpr std::string_view kTrackNarrow = "narrow";

str ToStr(std::string_view text) { return str(text.data(), static_cast<int>(text.size())); }

// The tag from "<" through ">" as it is read: see the header.
std::string Normalise(const char* begin, const char* end) {
  std::string tag;
  int chars = 0;
  bool quoted = false;
  bool verbatim = false;  // after "=", until the next space
  for (const char* p = begin; p < end && chars <= kMaxTagChars;) {
    int length = Utf8SequenceLength(static_cast<unsigned char>(*p));
    // Stops at a byte that starts no sequence or at one reaching past the end, keeping what was
    // read so far. With a length of 0 the pointer would not advance and the loop would not end.
    if (length == 0 || p + length > end) break;
    int c = Utf8Decode(p);
    std::string_view bytes(p, static_cast<size_t>(length));
    p += length;
    if (c == 0) continue;  // a broken sequence
    if (c == '"' || c == '\'') quoted = !quoted;
    // A space ends the verbatim stretch even inside quotes, where the space itself is kept:
    // face='My Font' comes out as 'My font'.
    if (c == ' ') {
      verbatim = false;
      if (!quoted) continue;
    } else if (!verbatim) {
      if (c > 127) continue;
      if (c == '=') verbatim = true;
      c = ToLowerChar(c);
      // Emptied to mark that the lower-cased c is to be appended, not the bytes as written.
      bytes = {};
    }
    if (bytes.empty()) {
      tag.push_back(static_cast<char>(c));
    } else {
      tag.append(bytes);
    }
    // Counts kept characters, not bytes, so a multi-byte character uses up one place and a dropped
    // one none.
    ++chars;
  }
  return tag;
}

// The tag being applied and what it reports.
struct TTag {
  // Views the string local to ParseMarkup, which outlives the rule's call.
  std::string_view text;  // normalised, from "<"
  TTextStyleStack& state;
  TMarkupResult& result;

  // The text between the first two quotes after the name; absent without them.
  std::optional<std::string_view> Attribute(std::string_view name) const {
    size_t at = text.find(name);
    if (at == std::string_view::npos) return std::nullopt;
    // Whatever stands between name and quote is skipped, and either kind of quote opens or closes
    // a value.
    size_t open = text.find_first_of(kQuotes, at + name.size());
    if (open == std::string_view::npos) return std::nullopt;
    size_t close = text.find_first_of(kQuotes, open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return text.substr(open + 1, close - open - 1);
  }

  // A decimal integer as atoi reads it, held within int.
  std::optional<int> Number(std::string_view name) const {
    std::optional<std::string_view> value = Attribute(name);
    if (!value) return std::nullopt;
    // A value without leading digits gives 0, not an absent number, so size='' sets size 0. The
    // copy supplies the terminating zero strtol needs.
    long n = std::strtol(std::string(*value).c_str(), nullptr, 10);
    return static_cast<int>(n < INT_MIN ? INT_MIN : n > INT_MAX ? INT_MAX : n);
  }

  // Hexadecimal digits after an optional "#" as RRGGBB with alpha 1; with rgbaWhenEight, a
  // value of exactly eight characters as RRGGBBAA.
  std::optional<TColor> Color(std::string_view name, bool rgbaWhenEight) const {
    std::optional<std::string_view> value = Attribute(name);
    if (!value) return std::nullopt;
    uint32_t v = 0;
    for (size_t i = value->starts_with('#') ? 1 : 0; i < value->size(); ++i) {
      int digit = HexDigit((*value)[i]);
      // The first other character ends the number: "nothex" yields 0, opaque black, and does not
      // count as absent.
      if (digit < 0) break;
      v = v << 4 | static_cast<uint32_t>(digit);
    }
    auto byte = [v](int shift) { return static_cast<float>((v >> shift) & 0xFF) / 255.0f; };
    // The length includes a "#", so "#ff000080" has nine characters and is read below from its low
    // 24 bits.
    if (rgbaWhenEight && ToStr(*value).Length() == 8) {
      return TColor(byte(24), byte(16), byte(8), byte(0));
    }
    return TColor(byte(16), byte(8), byte(0), 1.0f);
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
};

// Reports the alignment even when the stack is full, so the current line ends either way. Entry 0
// is the base, which leaves 31 entries to push.
void PushAlignment(TTag& tag, int alignment) {
  TTextStyleStack& s = tag.state;
  tag.result.alignment = true;
  if (s.alignDepth < TTextStyleStack::kDepth - 1) {
    s.alignments[++s.alignDepth] = alignment;
  } else {
    ++s.alignOverflow;
  }
}

// Tags past the stack close first, then stored ones. The kind of closing tag is not compared, and
// a surplus one leaves entry 0 in place.
void PopAlignment(TTag& tag) {
  TTextStyleStack& s = tag.state;
  tag.result.alignment = true;
  if (s.alignOverflow > 0) {
    --s.alignOverflow;
  } else if (s.alignDepth > 0) {
    --s.alignDepth;
  }
}

void PushFont(TTag& tag) {
  TTextStyleStack& s = tag.state;
  if (s.fontDepth >= TTextStyleStack::kDepth - 1) {
    ++s.fontOverflow;
    return;
  }
  // Starts from a copy of the current entry, so attributes the tag lacks are inherited from the
  // enclosing font.
  TFontStyle style = s.fonts[s.fontDepth];
  if (std::optional<int> size = tag.Number("size")) style.size = *size;
  if (std::optional<TColor> color = tag.Color("color", true)) style.color = *color;
  if (std::optional<std::string_view> face = tag.Attribute("face")) {
    style.face = ToStr(*face);
  }
  s.fonts[++s.fontDepth] = style;
}

void PopFont(TTag& tag) {
  TTextStyleStack& s = tag.state;
  if (s.fontOverflow > 0) {
    --s.fontOverflow;
  } else if (s.fontDepth > 0) {
    --s.fontDepth;
  }
}

// Missing attributes differ in effect: without color the earlier colour stays, without track it
// becomes narrow, and without size it becomes 2. An unknown track value leaves the track as it
// was.
void Outline(TTag& tag) {
  TTextStyleStack& s = tag.state;
  if (std::optional<TColor> color = tag.Color("color", false)) s.outlineColor = *color;
  std::optional<std::string_view> track = tag.Attribute("track");
  if (!track || *track == kTrackNarrow) {
    s.track = 0;
  } else if (*track == kTrackWide) {
    s.track = 1;
  }
  std::optional<int> size = tag.Number("size");
  s.outlineSize = size ? static_cast<float>(*size) : kDefaultOutlineSize;
}

struct TTagRule {
  std::string_view name;
  void (*apply)(TTag& tag);
};

// Tested in this order; the first whose name begins the tag wins ("bold" reads as "b").
constexpr TTagRule kTagRules[] = {
    {"br",
     [](TTag& t) {
       // This rule has to stand ahead of "b", which also begins "br".
       t.result.lineBreak = true;
       t.result.pad = t.Number("pad").value_or(0);
     }},
    {"/p", [](TTag& t) { t.result.lineBreak = true; }},
    {"a",
     [](TTag& t) {
       std::optional<std::string_view> id = t.Attribute("id");
       t.state.linkId = id ? ToStr(*id) : str();
       // Without a color the font's colour is taken at this moment; a font tag inside the link
       // does not alter it.
       t.state.linkColor = t.Color("color", false).value_or(t.state.GetFont().color);
     }},
    {"/a",
     [](TTag& t) {
       t.state.linkId = str();
       t.state.linkColor = t.state.GetFont().color;
     }},
    {"b", [](TTag& t) { t.state.bold = true; }},
    {"/b", [](TTag& t) { t.state.bold = false; }},
    {"i", [](TTag& t) { t.state.italic = true; }},
    {"/i", [](TTag& t) { t.state.italic = false; }},
    {"u", [](TTag& t) { t.state.underline = true; }},
    {"/u", [](TTag& t) { t.state.underline = false; }},
    {"cursor", [](TTag& t) { t.result.caret = true; }},
    {"center", [](TTag& t) { PushAlignment(t, kAlignCenter); }},
    {"/center", PopAlignment},
    {"left", [](TTag& t) { PushAlignment(t, kAlignLeft); }},
    {"/left", PopAlignment},
    {"right", [](TTag& t) { PushAlignment(t, kAlignRight); }},
    {"/right", PopAlignment},
    {"font", PushFont},
    {"/font", PopFont},
    {"outline", Outline},
    {"/outline",
     [](TTag& t) {
       t.state.outlineSize = 0.0f;
       t.state.outlineColor = TColor();
       t.state.track = 0;
     }},
    {"tab",
     [](TTag& t) {
       std::optional<int> pos = t.Number("pos");
       // Clamping before the multiplication keeps it within int: a huge pos ends as 536870911 * 4
       // = 2147483644.
       if (pos) t.result.tabPosition = std::clamp(*pos, INT_MIN / 4, INT_MAX / 4) * 4;
     }},
};

}  // namespace

TTextStyleStack::TTextStyleStack() { alignments.fill(kAlignNone); }

// Entries above 0 keep old values, which is harmless because a push writes its entry before it
// becomes current.
void TTextStyleStack::Reset(const str& face, int size, const TColor& color) {
  fontDepth = 0;
  fontOverflow = 0;
  fonts[0] = {face, size, color};
  bold = italic = underline = false;
  alignDepth = 0;
  alignOverflow = 0;
  alignments[0] = kAlignNone;
  linkId = str();
  linkColor = TColor();
  outlineSize = 0.0f;
  outlineColor = TColor();
  track = 0;
}

bool ParseMarkup(TTextStyleStack& state, const str& text, int index, TMarkupResult& result) {
  if (index < 0 || text.GetChar(index) != '<') return false;
  int close = text.FindChar('>', 0, index + 1);
  if (close < 0) return false;
  // Cleared only once a whole tag is certain, so a false answer leaves the caller's result
  // untouched.
  result = {};
  result.length = close - index + 1;
  // Index and close count characters, so they are turned into byte pointers here.
  std::string normalised = Normalise(text.GetCharPtr(index), text.GetCharPtr(close + 1));
  TTag tag{normalised, state, result};
  std::string_view name = tag.text.substr(1);
  for (const TTagRule& rule : kTagRules) {
    if (name.starts_with(rule.name)) {
      rule.apply(tag);
      break;
    }
  }
  // A tag no rule matches is still consumed, with only its length reported.
  return true;
}

str StripMarkup(const str& text) {
  // Searching bytes is sound in UTF-8, since "<" and ">" never occur inside a multi-byte sequence.
  std::string_view in(text.c_str());
  std::string out;
  out.reserve(in.size());
  size_t pos = 0;
  while (pos < in.size()) {
    size_t open = in.find('<', pos);
    size_t close = open == std::string_view::npos ? open : in.find('>', open + 1);
    if (close == std::string_view::npos) break;
    out.append(in.substr(pos, open - pos));
    pos = close + 1;
  }
  // Adds the text after the last tag, or the whole text when there was none.
  out.append(in.substr(std::min(pos, in.size())));
  return str(out.c_str());
}

}  // namespace FW51
