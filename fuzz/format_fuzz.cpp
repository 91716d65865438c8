// Formats come from data files (string tables), so the formatter is fed data-derived formats
// and arguments. Input: one selector byte (which argument types), the format text, a newline,
// and a text from which the argument values are read.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/format.h"

using namespace FW51;

namespace {

// The text must stay well formed: NUL-terminated at its byte length, counts matching a walk.
void Check(const str& s) {
  if (static_cast<size_t>(s.ByteLength()) != strlen(s.c_str())) __builtin_trap();
  int chars = 0;
  for (int i = 0; s.GetCharPtr(i) < s.c_str() + s.ByteLength(); ++i) ++chars;
  if (chars != s.Length()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const uint8_t selector = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t cut = rest.find('\n');
  const std::string_view formatBytes = rest.substr(0, cut);
  const std::string_view argBytes =
      cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);

  const str format(formatBytes.data(), static_cast<int>(formatBytes.size()));
  const str text(argBytes.data(), static_cast<int>(argBytes.size()));
  const int i = text.ToInt();
  const unsigned u = text.ToUInt(0, 16);
  const long l = static_cast<long>(i) * 1000003L;
  const float f = text.ToFloat();
  const double d = text.ToDouble();
  char writable[64];
  snprintf(writable, sizeof writable, "%s", text.c_str());
  // Object addresses are only printed, never followed.
  const void* object = reinterpret_cast<const void*>(static_cast<uintptr_t>(u) << 12);

  str out;
  switch (selector % 16) {
    case 0:
      out = FormatNoArgs(format);
      break;
    case 1:
      out = FormatInt(format, i);
      break;
    case 2:
      out = FormatIntInt(format, i, static_cast<int>(0u - static_cast<unsigned>(i)));
      break;
    case 3:
      out = FormatUIntUIntUIntUIntUInt(format, u, u + 1, u * 3, 0, ~u);
      break;
    case 4:
      out = FormatLongLongLongLong(format, l, -l, l / 7, 0);
      break;
    case 5:
      out = FormatFloatFloatUIntInt(format, f, -f, u, i);
      break;
    case 6:
      out = FormatDouble(format, d);
      break;
    case 7:
      out = FormatCStrCStr(format, text.c_str(), nullptr);
      break;
    case 8:
      out = FormatCharPtr(format, writable);
      break;
    case 9:
      out = FormatStrStrStr(format, text, format, str());
      break;
    case 10:
      out = FormatCStrStrWindowPtr(format, text.c_str(), text, object);
      break;
    case 11:
      out = FormatIntULongULong(format, i, static_cast<unsigned long>(l), ~0ul);
      break;
    case 12:
      out = FormatAnimationInstancePtrStrIntStr(format, nullptr, text, i, format);
      break;
    case 13:
      out = FormatIntIntIntIntIntIntInt(format, i, 2, 3, 4, 5, 6, u);
      break;
    case 14:
      out = FormatStrUIntUInt(format, text, u, static_cast<unsigned>(i));
      break;
    default:
      AssignFormatIntIntIntIntCStr(out, format, i, 0x1F600, -1, 0x110000, text.c_str());
  }
  Check(out);

  // The same format through the string edits the formatter relies on.
  str edited = format;
  edited.Replace("%%", text, str::kAll);
  edited.Erase(i % 7, static_cast<int>(u % 5));
  edited.Insert(-(i % 5), text.Mid(i % 3));
  Check(edited);
  str left, right;
  format.SplitAt("%", left, right, static_cast<str::TSearchFlags>(selector >> 4));
  Check(left);
  Check(right);
  if (format.FindFirstOf(text) >= format.Length()) __builtin_trap();
  return 0;
}
