/*
 * Renders printf-like format strings one argument at a time. NextItem copies the literal text up
 * to the next item into the result and records the item's spec, kind and argument number in
 * TFormatState; the FormatItem overload for the argument's C++ type then makes the text. Each
 * overload goes through ByKind, so an argument that does not fit its letter is converted instead
 * of having its bits misread. The C library gets a conversion rebuilt from parsed parts, never the
 * caller's own spec.
 */
#include "core/format.h"

#include "core/system.h"

#include <cfloat>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace FW51 {
namespace {

// 'n' is listed so that it is recognised as an item and can be dropped.
constexpr const char* kConversionLetters = "cdieEfgGosuxXpn";
constexpr const char* kTraceDroppedWrite = "Format: item %s would write to memory; dropped";
constexpr const char* kTraceCutWidth = "Format: item %s asks for more than %d characters; cut";

// Both messages get both arguments; the one about dropped writes uses just the first, and printf
// ignores the surplus.
void Trace(const char* format, const str& spec) {
  TSystem::DebugOut(str::Format(format, spec.c_str(), kFormatMaxWidth));
}

// An item's printf conversion as written: flags, width and precision are kept; length letters,
// '*' and anything else between them and the conversion letter are dropped.
struct TConversion {
  std::string flags;
  // -1 means not given, which differs from a written 0: "%.0f" has a precision of 0.
  int width = -1;
  int precision = -1;
  char letter = 0;
};

// Moves p past the digits. Capping in every round keeps v * 10 from overflowing however many
// digits follow. Without digits the result is 0, so "%.f" means precision 0, as in C.
int ParseCount(const char*& p, bool& cut) {
  int v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    if (v > kFormatMaxWidth) {
      v = kFormatMaxWidth;
      cut = true;
    }
  }
  return v;
}

// "%-8.3lld" gives the flag "-", width 8, precision 3 and the letter d; the "ll" is passed over
// because the letter is taken from the end.
TConversion ParseConversion(const str& spec) {
  TConversion c;
  const char* p = spec.c_str();
  const size_t len = strlen(p);
  if (len > 0) c.letter = p[len - 1];
  if (*p == '%') ++p;
  // The test for 0 is needed because strchr also finds the terminating zero. Repeated flags are
  // kept once.
  for (; *p != 0 && strchr("-+ #0", *p) != nullptr; ++p)
    if (c.flags.find(*p) == std::string::npos) c.flags += *p;
  bool cut = false;
  if (*p >= '0' && *p <= '9') c.width = ParseCount(p, cut);
  if (*p == '.') {
    ++p;
    c.precision = ParseCount(p, cut);
  }
  if (cut) Trace(kTraceCutWidth, spec);
  return c;
}

// Flags the C library defines for each conversion letter; others would be undefined.
struct TLetterFlags {
  const char* letters;
  const char* flags;
};
constexpr TLetterFlags kFlagsByLetter[] = {
    {"diu", "-+ 0"},
    {"oxXefgEG", "-+ #0"},
};

// The first matching row wins; a letter of 0 must not reach strchr, which would find it in each
// row.
const char* AllowedFlags(char letter) {
  for (const TLetterFlags& row : kFlagsByLetter)
    if (letter != 0 && strchr(row.letters, letter) != nullptr) return row.flags;
  return "-";  // s, p
}

// "%" flags width .precision modifier letter, rebuilt from what the C library allows.
std::string Rebuild(const TConversion& c, const char* modifier, char letter, bool precision) {
  std::string out = "%";
  const char* allowed = AllowedFlags(letter);
  // "%+#5d" becomes "%+5d", because '#' is not defined for d.
  for (char f : c.flags)
    if (strchr(allowed, f) != nullptr) out += f;
  if (c.width >= 0) out += std::to_string(c.width);
  if (precision && c.precision >= 0) out += "." + std::to_string(c.precision);
  out += modifier;
  out += letter;
  return out;
}

// Integer items from the value's bits; wide values are 64-bit, others 32-bit.
str IntegerItem(const TFormatState& s, uint64_t bits, bool wide) {
  const TConversion c = ParseConversion(s.spec);
  switch (c.letter) {
    case 'n':
      // The item gives empty text and its argument is not touched.
      Trace(kTraceDroppedWrite, s.spec);
      return str();
    case 'p': {
      // Drops the sign extension of a narrow value, so an int of -1 shows 32 bits and not 64.
      const uint64_t value = wide ? bits : static_cast<uint32_t>(bits);
      return str::Format(Rebuild(c, "", 'p', false).c_str(),
                         reinterpret_cast<void*>(static_cast<uintptr_t>(value)));
    }
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      // The modifier and the cast must agree, as a mismatch in a variadic call is undefined.
      if (wide)
        return str::Format(Rebuild(c, "ll", c.letter, true).c_str(),
                           static_cast<unsigned long long>(bits));
      return str::Format(Rebuild(c, "", c.letter, true).c_str(), static_cast<uint32_t>(bits));
    default:  // d, i
      if (wide)
        return str::Format(Rebuild(c, "ll", 'd', true).c_str(), static_cast<long long>(bits));
      return str::Format(Rebuild(c, "", 'd', true).c_str(),
                         static_cast<int>(static_cast<uint32_t>(bits)));
  }
}

str FloatItem(const TFormatState& s, double value) {
  const TConversion c = ParseConversion(s.spec);
  // Another letter becomes 'f', so the double meets a conversion that takes one.
  const char letter = strchr("efgEG", c.letter) != nullptr && c.letter != 0 ? c.letter : 'f';
  return str::Format(Rebuild(c, "", letter, true).c_str(), value);
}

// A precision never cuts a character in two.
int CutAtCharacter(const char* text, int precision) {
  // The precision counts bytes. For "aé" (1 + 2 bytes) a precision of 2 gives 1, since é would end
  // at 3; a precision of 3 keeps both.
  int cut = 0;
  while (text[cut] != 0) {
    // Starting at 1 guarantees progress, and the loop below stops at the terminator if a sequence
    // is incomplete.
    int step = 1;
    const int n = Utf8SequenceLength(static_cast<unsigned char>(text[cut]));
    while (step < n && text[cut + step] != 0) ++step;
    if (cut + step > precision) break;
    cut += step;
  }
  return cut;
}

str TextItem(const TFormatState& s, const str& text) {
  str conversion = s.spec;
  const int w = conversion.FindChar('w');
  // The parser stops reading the width at a 'w', so it is removed first: "%w8s" keeps its width of
  // 8.
  if (w >= 0) conversion.Erase(w, 1);
  TConversion c = ParseConversion(conversion);
  // Plain "%s" returns the text whole, without another pass through the C library.
  if (c.width < 0 && c.precision < 0) return text;
  if (c.precision >= 0) c.precision = CutAtCharacter(text.c_str(), c.precision);
  return str::Format(Rebuild(c, "", 's', true).c_str(), text.c_str());
}

// One character; nothing for values that are no encodable code point.
str CharItem(long long codepoint) {
  if (codepoint < 1 || codepoint > 0x10FFFF) return str();
  return str(static_cast<int>(codepoint));
}

// Truncation toward zero, clamped to int (NaN gives 0).
int TruncateToInt(double v) {
  // The range is checked before the cast, because converting NaN or a value outside int is
  // undefined.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

long long FloatCodepoint(double v) {
  // 65.9 gives 65, 'A'. NaN fails both comparisons and gives 0, for which CharItem returns
  // nothing.
  return v >= 1.0 && v <= 0x10FFFF ? static_cast<long long>(v) : 0;
}

uint64_t PointerBits(const void* p) { return reinterpret_cast<uintptr_t>(p); }

double PointerAsDouble(const void* p) {
  return static_cast<double>(reinterpret_cast<uintptr_t>(p));
}

// The item's kind picks one of the four behaviours of an argument type.
template <class Char, class Integer, class Floating, class Text>
str ByKind(const TFormatState& s, Char ch, Integer integer, Floating floating, Text text) {
  // Only the chosen function is called, so the other conversions of the argument do not run.
  switch (s.kind) {
    case kFormatChar:
      return ch();
    case kFormatInteger:
      return integer();
    case kFormatFloat:
    case kFormatLongFloat:
      return FloatItem(s, floating());
    default:
      return TextItem(s, text());
  }
}

template <class T>
str SignedItem(const TFormatState& s, T v, const char* textFormat) {
  // A long takes the 64-bit path where it has 8 bytes and the 32-bit path elsewhere.
  constexpr bool wide = sizeof(T) > 4;
  return ByKind(
      s, [&] { return CharItem(v); },
      [&] { return IntegerItem(s, static_cast<uint64_t>(static_cast<long long>(v)), wide); },
      [&] { return static_cast<double>(v); }, [&] { return str::Format(textFormat, v); });
}

template <class T>
str UnsignedItem(const TFormatState& s, T v, const char* textFormat) {
  constexpr bool wide = sizeof(T) > 4;
  // Values too large are sorted out while still unsigned, before the cast to a signed type.
  return ByKind(
      s, [&] { return v > 0x10FFFF ? str() : CharItem(static_cast<long long>(v)); },
      [&] { return IntegerItem(s, static_cast<uint64_t>(v), wide); },
      [&] { return static_cast<double>(v); }, [&] { return str::Format(textFormat, v); });
}

str FloatingItem(const TFormatState& s, double v) {
  // With "%d" 3.9 gives 3, and with "%s" the fixed form "%f" is used.
  return ByKind(
      s, [&] { return CharItem(FloatCodepoint(v)); },
      [&] { return IntegerItem(s, static_cast<uint32_t>(TruncateToInt(v)), false); },
      [&] { return v; }, [&] { return str::Format("%f", v); });
}

str TextPointerItem(const TFormatState& s, const char* p) {
  return ByKind(
      s, [&] { return CharItem(Utf8Decode(p)); },
      [&] { return IntegerItem(s, PointerBits(p), true); },
      [&] {
        // With 'L' the text is parsed as a number; a plain float letter shows the address.
        if (s.kind == kFormatLongFloat) return static_cast<double>(str(p).ToFloat(0));
        return PointerAsDouble(p);
      },
      [&] { return str(p); });
}

// Text of an object pointer: the whole address, whatever the width of a pointer.
str ObjectText(const void* object) {
  if (object == nullptr) return str("[null]");
  return str::Format("[%" PRIxPTR "]", reinterpret_cast<uintptr_t>(object));
}

// "%%" becomes "%".
str Unescape(str text) {
  text.Replace("%%", "%", str::kAll);
  return text;
}

}  // namespace

// ---- finding items ----

bool TFormatState::ParseSpec(const str& format, int from) {
  int at = from;
  for (;;) {
    if (at >= format.Length()) return false;
    const int p = format.FindChar('%', 0, at);
    if (p < 0) return false;
    const int next = format.GetChar(p + 1);
    // An escaped percent is no item; the search goes on behind both characters.
    if (next == '%') {
      at = p + 2;
      continue;
    }
    // The form "%1%" names its argument by one digit and is rendered as text.
    if (IsDigitChar(next) && format.GetChar(p + 2) == '%') {
      pos = p;
      specEnd = p + 2;
      argIndex = next - '0';
      spec = "%s";
      kind = kFormatText;
      return true;
    }
    const int end = format.FindFirstOf(kConversionLetters, p);
    // Without a conversion letter the rest is literal text, and the state stays unchanged.
    if (end < 0) return false;
    const int letter = format.GetChar(end);
    uint8_t k = kFormatText;
    if (letter == 'c')
      k = kFormatChar;
    else if (strchr("dioupxXn", letter) != nullptr)
      k = kFormatInteger;
    else if (strchr("efgEG", letter) != nullptr)
      k = format.GetChar(end - 1) == 'L' ? kFormatLongFloat : kFormatFloat;
    pos = p;
    specEnd = end;
    // -1 asks NextItem to assign the next argument in order.
    argIndex = -1;
    spec = format.Mid(p, end - p + 1);
    kind = k;
    return true;
  }
}

bool TFormatState::NextItem(const str& format) {
  // Saved because ParseSpec moves pos to the item it finds.
  const int p = pos;
  if (ParseSpec(format, p)) {
    if (pos > p) result.Append(Unescape(format.Mid(p, pos - p)));
    // Numbered items do not advance the count: "%s %0% %s" uses the arguments 0, 0 and 1.
    if (argIndex == -1) argIndex = nextArg++;
    pos = specEnd + 1;
    return true;
  }
  const int len = format.Length();
  if (p < len) {
    result.Append(Unescape(format.Mid(p, -1)));
    pos = len;  // a further call appends nothing again
  }
  return false;
}

str FormatNoArgs(const str& format) { return Unescape(format); }

// ---- one item per argument type ----

str FormatItem(const TFormatState& s, int v) { return SignedItem(s, v, "%d"); }
// The text format has to match the argument type exactly, so each integer overload brings its own.
str FormatItem(const TFormatState& s, long v) { return SignedItem(s, v, "%ld"); }
str FormatItem(const TFormatState& s, long long v) { return SignedItem(s, v, "%lld"); }
str FormatItem(const TFormatState& s, unsigned v) { return UnsignedItem(s, v, "%u"); }
str FormatItem(const TFormatState& s, unsigned long v) { return UnsignedItem(s, v, "%lu"); }
str FormatItem(const TFormatState& s, unsigned long long v) { return UnsignedItem(s, v, "%llu"); }
str FormatItem(const TFormatState& s, float v) { return FloatingItem(s, v); }
str FormatItem(const TFormatState& s, double v) { return FloatingItem(s, v); }

str FormatItem(const TFormatState& s, long double v) {
  if (std::isnan(v)) return FloatingItem(s, static_cast<double>(v));
  // Values beyond the range of double become infinite here, before the narrowing cast.
  if (v > DBL_MAX) return FloatingItem(s, HUGE_VAL);
  if (v < -DBL_MAX) return FloatingItem(s, -HUGE_VAL);
  return FloatingItem(s, static_cast<double>(v));
}

// The content counts here: number items parse the text, where the pointer overloads give the
// address.
str FormatItem(const TFormatState& s, const str& v) {
  return ByKind(
      s, [&] { return CharItem(v.GetChar(0)); },
      [&] { return IntegerItem(s, static_cast<uint32_t>(v.ToInt(0)), false); },
      [&] { return static_cast<double>(v.ToFloat(0)); }, [&] { return v; });
}

str FormatItem(const TFormatState& s, const char* v) { return TextPointerItem(s, v); }

// Unlike the const char* overload, this one gives the address for 'L' items too.
str FormatItem(const TFormatState& s, char* v) {
  return ByKind(
      s, [&] { return CharItem(Utf8Decode(v)); },
      [&] { return IntegerItem(s, PointerBits(v), true); }, [&] { return PointerAsDouble(v); },
      [&] { return str(v); });
}

str FormatItem(const TFormatState& s, const void* object) {
  // An object has no character of its own, so "%c" gives "#".
  return ByKind(
      s, [] { return str("#"); }, [&] { return IntegerItem(s, PointerBits(object), true); },
      [&] { return PointerAsDouble(object); }, [&] { return ObjectText(object); });
}

// Settles the choice between the pointer overloads; "%s" gives "[null]".
str FormatItem(const TFormatState& s, std::nullptr_t) {
  return FormatItem(s, static_cast<const void*>(nullptr));
}

}  // namespace FW51
