// Text markup: texts come from string tables and data files, so the input is read as a text
// whose tags are applied one by one, as a layout pass does, and stripped. Beyond "no crash": a
// tag never runs past the text, the stacks' depths stay inside them, and stripping never
// makes a text longer.
#include <cstddef>
#include <cstdint>

#include "core/color.h"
#include "core/str.h"
#include "sprites/text_style_stack.h"

using namespace FW51;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const str text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  TTextStyleStack state;
  state.Reset("sans", 16, TColor());
  const int length = text.Length();
  for (int index = 0; index < length; ++index) {
    TMarkupResult result;
    if (!ParseMarkup(state, text, index, result)) continue;
    if (result.length < 2 || index + result.length > length) __builtin_trap();
    if (state.fontDepth < 0 || state.fontDepth >= TTextStyleStack::kDepth) __builtin_trap();
    if (state.alignDepth < 0 || state.alignDepth >= TTextStyleStack::kDepth) __builtin_trap();
    (void)state.GetFont();
    (void)state.GetAlignment();
    index += result.length - 1;
  }
  // In bytes: a malformed UTF-8 lead byte may swallow a "<" into its character, so a stripped
  // text can count more characters than it did.
  if (StripMarkup(text).ByteLength() > text.ByteLength()) __builtin_trap();
  return 0;
}
