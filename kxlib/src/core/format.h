#pragma once
// Positional formatting: a format text with numbered items "%1%".."%9%" (the argument of that
// number, as text) and printf-style items ("%d", "%08x", "%-8s": the next argument in turn).
// "%%" is a literal percent sign. Each argument is formatted by its own type, so one format
// works with arguments of any supported type and may use them in any order and more than once.
//
// Formats often come from data (string tables), so a conversion is never handed to printf as
// written: it is rebuilt from its flags, width and precision with the length modifier of the
// argument's real type, "%n" writes nothing, and width and precision are capped.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/str.h"

namespace FW51 {

// Kinds of item, from the conversion letter.
enum TFormatKind : uint8_t {
  kFormatText = 0,       // s, and every numbered item
  kFormatChar = 1,       // c
  kFormatInteger = 2,    // d i o u x X p n
  kFormatFloat = 3,      // e f g E G
  kFormatLongFloat = 4,  // e f g E G directly after L
};

// Width and precision above this are cut to it, so a data format cannot ask for huge texts.
inline constexpr int kFormatMaxWidth = 4096;

// The stack record of one formatting call. Positions are character indexes in the format.
struct TFormatState {
  int32_t pos = 0;        // where the search for the next item starts
  int32_t specEnd = -1;   // last character of the current item
  int32_t argIndex = -1;  // number (from 1) of the argument for the current item
  int32_t nextArg = 1;    // number the next unnumbered item receives
  str spec;               // the current item's conversion ("%s" for numbered items)
  str result;             // the text built so far
  uint8_t kind = kFormatText;

  // Moves to the next item and answers true, or appends the remaining literal text and answers
  // false at the end.
  bool NextItem(const str& format);
  // Finds the next item at or after character index from; false (state unchanged) when none.
  bool ParseSpec(const str& format, int from);
};

// The text of the state's current item from one argument, one overload per argument type.
str FormatItem(const TFormatState& state, int value);
str FormatItem(const TFormatState& state, long value);
str FormatItem(const TFormatState& state, long long value);
str FormatItem(const TFormatState& state, unsigned value);
str FormatItem(const TFormatState& state, unsigned long value);
str FormatItem(const TFormatState& state, unsigned long long value);
str FormatItem(const TFormatState& state, float value);
str FormatItem(const TFormatState& state, double value);
str FormatItem(const TFormatState& state, long double value);
str FormatItem(const TFormatState& state, const str& value);
// A null text pointer reads as "".
str FormatItem(const TFormatState& state, const char* value);
str FormatItem(const TFormatState& state, char* value);
// Any object pointer: "[address]" in full, "[null]" for null, "#" as a character.
str FormatItem(const TFormatState& state, const void* object);
str FormatItem(const TFormatState& state, std::nullptr_t);

// Enumerations format exactly like int.
template <class E>
requires std::is_enum_v<E> str FormatItem(const TFormatState& state, E value) {
  return FormatItem(state, static_cast<int>(value));
}

// The format with every "%%" turned into "%"; items are not looked for, so "%1%" and "%d" stay.
str FormatNoArgs(const str& format);

// The one formatting operation: items filled from the arguments in their number; a number
// outside 2..count (0, 1, too large) takes argument 1. With no arguments it is FormatNoArgs.
template <class... Args>
str Format(const str& format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return FormatNoArgs(format);
  } else {
    TFormatState state;
    while (state.NextItem(format)) {
      int n = state.argIndex;
      if (n < 2 || n > static_cast<int>(sizeof...(Args))) n = 1;
      int i = 0;
      str item;
      ((++i == n ? (void)(item = FormatItem(state, args)) : (void)0), ...);
      state.result.Append(item);
    }
    return state.result;
  }
}

template <class... Args>
void AssignFormat(str& target, const str& format, const Args&... args) {
  target = Format(format, args...);
}

// The named forms the program uses: one word per argument type. Object pointers are taken as
// const void* so that this header needs none of their classes.
inline str FormatInt(const str& f, int a) { return Format(f, a); }
inline str FormatIntInt(const str& f, int a, int b) { return Format(f, a, b); }
inline str FormatIntIntUIntIntUInt(const str& f, int a, int b, unsigned c, int d, unsigned e) {
  return Format(f, a, b, c, d, e);
}
inline str FormatIntIntIntIntCStr(const str& f, int a, int b, int c, int d, const char* e) {
  return Format(f, a, b, c, d, e);
}
inline str FormatIntIntIntIntIntIntInt(const str& f, int a, int b, int c, int d, int e, int g,
                                       int h) {
  return Format(f, a, b, c, d, e, g, h);
}
inline str FormatIntStr(const str& f, int a, const str& b) { return Format(f, a, b); }
inline str FormatIntULongULong(const str& f, int a, unsigned long b, unsigned long c) {
  return Format(f, a, b, c);
}
inline str FormatUInt(const str& f, unsigned a) { return Format(f, a); }
inline str FormatUIntUInt(const str& f, unsigned a, unsigned b) { return Format(f, a, b); }
inline str FormatUIntUIntUIntUIntUInt(const str& f, unsigned a, unsigned b, unsigned c, unsigned d,
                                      unsigned e) {
  return Format(f, a, b, c, d, e);
}
inline str FormatLongLongLongLong(const str& f, long a, long b, long c, long d) {
  return Format(f, a, b, c, d);
}
inline str FormatFloat(const str& f, float a) { return Format(f, a); }
inline str FormatFloatFloatUIntInt(const str& f, float a, float b, unsigned c, int d) {
  return Format(f, a, b, c, d);
}
inline str FormatDouble(const str& f, double a) { return Format(f, a); }
inline str FormatCStr(const str& f, const char* a) { return Format(f, a); }
inline str FormatCStrInt(const str& f, const char* a, int b) { return Format(f, a, b); }
inline str FormatCStrCStr(const str& f, const char* a, const char* b) { return Format(f, a, b); }
inline str FormatCStrCStrCStrCStrCStr(const str& f, const char* a, const char* b, const char* c,
                                      const char* d, const char* e) {
  return Format(f, a, b, c, d, e);
}
inline str FormatCStrUIntUInt(const str& f, const char* a, unsigned b, unsigned c) {
  return Format(f, a, b, c);
}
inline str FormatCStrStrWindowPtr(const str& f, const char* a, const str& b, const void* window) {
  return Format(f, a, b, window);
}
inline str FormatCStrMutexDataPtr(const str& f, const char* a, const void* mutexData) {
  return Format(f, a, mutexData);
}
inline str FormatCharPtr(const str& f, char* a) { return Format(f, a); }
inline str FormatStr(const str& f, const str& a) { return Format(f, a); }
inline str FormatStrStr(const str& f, const str& a, const str& b) { return Format(f, a, b); }
inline str FormatStrStrStr(const str& f, const str& a, const str& b, const str& c) {
  return Format(f, a, b, c);
}
inline str FormatStrInt(const str& f, const str& a, int b) { return Format(f, a, b); }
inline str FormatStrUInt(const str& f, const str& a, unsigned b) { return Format(f, a, b); }
inline str FormatStrUIntUInt(const str& f, const str& a, unsigned b, unsigned c) {
  return Format(f, a, b, c);
}
inline str FormatStrStrCStrStr(const str& f, str a, str b, const char* c, str d) {
  return Format(f, a, b, c, d);
}
inline str FormatWindowPtrStr(const str& f, const void* window, const str& a) {
  return Format(f, window, a);
}
inline str FormatWindowPtrCStrStr(const str& f, const void* window, const char* a, const str& b) {
  return Format(f, window, a, b);
}
inline str FormatWindowPtrStrUInt(const str& f, const void* window, const str& a, unsigned b) {
  return Format(f, window, a, b);
}
inline str FormatMessagePtrScriptCommandPtr(const str& f, const void* message,
                                            const void* command) {
  return Format(f, message, command);
}
inline str FormatSoundInstancePtrStr(const str& f, const void* instance, const str& a) {
  return Format(f, instance, a);
}
inline str FormatAnimationInstancePtr(const str& f, const void* instance) {
  return Format(f, instance);
}
inline str FormatAnimationInstancePtrInt(const str& f, const void* instance, int a) {
  return Format(f, instance, a);
}
inline str FormatAnimationInstancePtrStrIntStr(const str& f, const void* instance, const str& a,
                                               int b, const str& c) {
  return Format(f, instance, a, b, c);
}
inline str FormatMutexDataPtr(const str& f, const void* mutexData) { return Format(f, mutexData); }
inline str FormatMemoryBlockPtrUInt(const str& f, const void* block, unsigned a) {
  return Format(f, block, a);
}
inline str FormatTexturePtr(const str& f, const void* texture) { return Format(f, texture); }
template <class E>
requires std::is_enum_v<E> str FormatRequestType(const str& f, E requestType) {
  return Format(f, requestType);
}
template <class E>
requires std::is_enum_v<E> str FormatResultCode(const str& f, E resultCode) {
  return Format(f, resultCode);
}
inline str FormatBitCount(const str& f, uint32_t bits) { return Format(f, bits); }

inline void AssignFormatInt(str& t, const str& f, int a) { t = FormatInt(f, a); }
inline void AssignFormatIntInt(str& t, const str& f, int a, int b) { t = FormatIntInt(f, a, b); }
inline void AssignFormatIntIntUIntIntUInt(str& t, const str& f, int a, int b, unsigned c, int d,
                                          unsigned e) {
  t = FormatIntIntUIntIntUInt(f, a, b, c, d, e);
}
inline void AssignFormatIntIntIntIntCStr(str& t, const str& f, int a, int b, int c, int d,
                                         const char* e) {
  t = FormatIntIntIntIntCStr(f, a, b, c, d, e);
}
inline void AssignFormatIntIntIntIntIntIntInt(str& t, const str& f, int a, int b, int c, int d,
                                              int e, int g, int h) {
  t = FormatIntIntIntIntIntIntInt(f, a, b, c, d, e, g, h);
}
inline void AssignFormatUInt(str& t, const str& f, unsigned a) { t = FormatUInt(f, a); }
inline void AssignFormatUIntUIntUIntUIntUInt(str& t, const str& f, unsigned a, unsigned b,
                                             unsigned c, unsigned d, unsigned e) {
  t = FormatUIntUIntUIntUIntUInt(f, a, b, c, d, e);
}
inline void AssignFormatCStr(str& t, const str& f, const char* a) { t = FormatCStr(f, a); }
inline void AssignFormatCStrInt(str& t, const str& f, const char* a, int b) {
  t = FormatCStrInt(f, a, b);
}
inline void AssignFormatStrStrCStrStr(str& t, const str& f, str a, str b, const char* c, str d) {
  t = FormatStrStrCStrStr(f, a, b, c, d);
}

}  // namespace FW51
