/*
 * Checks how key codes turn into names, through both overloads of GetKeyName. The platform tests
 * use the one-argument form and the kKey constants, so they pin the real table. The others pass
 * their own TKeyCodes to reach cases that table does not contain: positive function key codes, two
 * keys on one code, and a function key block that ends at the top of the int range.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "core/key_names.h"

namespace FW51 {
namespace {

// Copies the text into a std::string so that EXPECT_EQ compares characters; two const char
// pointers would be compared by address.
std::string Text(const str& s) { return s.c_str(); }

// Covers each way out of the lookup. Code 65 matches no named key and lies 125 above F1 (-60),
// outside the 0 to 11 window, so it becomes the character "A". F1 + 12 is -48, one past F12, and
// ends as empty text because it is negative.
TEST(KeyNamesTest, PlatformCodes) {
  const struct {
    int code;
    const char* name;
  } cases[] = {
      {13, "Enter"},
      {14, "Escape"},
      {127, "Backspace"},
      {9, "Tab"},
      {65, "A"},
      {'z', "z"},
      {0xE9, "\xC3\xA9"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {kKeyF1 + 1, "F2"},
      {kKeyF1 + 11, "F12"},
      {kKeyF1 + 12, ""},  // a negative code that is no key
      {kKeyNone, ""},
      {-5, ""},
      {0, ""},
      {0x110000, ""},  // no such code point
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(GetKeyName(c.code)), c.name) << "code " << c.code;
  }
}

TEST(KeyNamesTest, EveryKeyOfThisPlatformHasItsOwnNameAndFitsASignedByte) {
  const struct {
    int code;
    const char* name;
  } keys[] = {
      {kKeyEnter, "Enter"},
      {kKeyEscape, "Escape"},
      {kKeyBackspace, "Backspace"},
      {kKeyTab, "Tab"},
      {kKeyUp, "Up"},
      {kKeyDown, "Down"},
      {kKeyLeft, "Left"},
      {kKeyRight, "Right"},
      {kKeyPageUp, "PageUp"},
      {kKeyPageDown, "PageDown"},
      {kKeyDelete, "Delete"},
      {kKeyPaste, "Paste"},
      {kKeyShiftKey, "ShiftKey"},
      {kKeyControlKey, "ControlKey"},
      {kKeyAltKey, "AltKey"},
      {kKeyF1, "F1"},
      {kKeyF1 + 11, "F12"},
  };
  for (const auto& key : keys) {
    // The code is streamed because a failure inside the loop would otherwise not tell which row
    // broke.
    EXPECT_EQ(Text(GetKeyName(key.code)), key.name) << "code " << key.code;
    // Windows receive a key as the low byte of its code, read as a signed byte.
    EXPECT_EQ(static_cast<int8_t>(key.code & 0xFF), key.code) << key.name;
  }
  // The special keys are negative: no character has their codes.
  for (int code : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyPageUp, kKeyPageDown, kKeyDelete,
                   kKeyPaste, kKeyShiftKey, kKeyControlKey, kKeyAltKey, kKeyF1, kKeyF1 + 11}) {
    EXPECT_LT(code, 0);
  }
}

// The key codes here are all different, so each row can only match its own key. F1 is 100, which
// makes 104 the offset 4 and so "F5". Code 13 is a plain carriage return here, since Enter has
// moved to 201.
TEST(KeyNamesTest, EveryNamedKeyAndFunctionKeys) {
  const TKeyCodes codes{.enter = 201,
                        .escape = 202,
                        .backspace = 203,
                        .tab = 204,
                        .up = 205,
                        .down = 206,
                        .left = 207,
                        .right = 208,
                        .pageUp = 209,
                        .pageDown = 210,
                        .del = 211,
                        .paste = 212,
                        .shiftKey = 213,
                        .controlKey = 214,
                        .altKey = 215,
                        .f1 = 100};
  const struct {
    int code;
    const char* name;
  } cases[] = {
      {201, "Enter"},    {202, "Escape"},     {203, "Backspace"},
      {204, "Tab"},      {205, "Up"},         {206, "Down"},
      {207, "Left"},     {208, "Right"},      {209, "PageUp"},
      {210, "PageDown"}, {211, "Delete"},     {212, "Paste"},
      {213, "ShiftKey"}, {214, "ControlKey"}, {215, "AltKey"},
      {100, "F1"},       {104, "F5"},         {111, "F12"},
      {99, "c"},         {112, "p"},  // just outside F1..F12: plain characters
      {13, "\r"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(GetKeyName(c.code, codes)), c.name) << "code " << c.code;
  }
}

// The winner follows the order of the lookup table, not of the struct's fields: pageUp is declared
// before paste, yet "Paste" is the answer for 50.
TEST(KeyNamesTest, FirstMatchInOrderWins) {
  TKeyCodes codes = kKeyCodes;
  codes.paste = 50;
  codes.pageUp = 50;
  codes.del = 50;
  EXPECT_EQ(Text(GetKeyName(50, codes)), "Paste");
  codes.tab = 13;
  EXPECT_EQ(Text(GetKeyName(13, codes)), "Enter");
}

TEST(KeyNamesTest, FunctionKeysAtTheTopOfTheRangeDoNotOverflow) {
  TKeyCodes codes = kKeyCodes;
  codes.f1 = INT_MAX - 2;
  // The offset is INT_MAX - (INT_MAX - 2) = 2, hence "F3". F4 and later would lie beyond int, so
  // an end bound such as f1 + 12 cannot be computed in int.
  EXPECT_EQ(Text(GetKeyName(INT_MAX, codes)), "F3");
  // One below F1 gives offset -1 and falls through to the character conversion. The expected text
  // comes from the same str constructor, so the test does not depend on what it makes of such a
  // code.
  EXPECT_EQ(Text(GetKeyName(INT_MAX - 3, codes)), Text(str(INT_MAX - 3)));
}

}  // namespace
}  // namespace FW51
