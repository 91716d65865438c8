/*
 * Pins down the text formatter by exact output, mostly through tables whose rows pair a formatting
 * lambda with the text it must give. The lambdas call the named wrappers or Format itself, so a
 * row exercises item parsing, argument choice and per-type conversion together. The last test
 * steps the parser state by hand instead and checks its positions between items. Two tests also
 * capture stderr, because a dropped or cut conversion must leave a trace there besides giving the
 * right text.
 */
#include "core/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace FW51 {
namespace {

// A class the formatter has no overload for, so a pointer to it has to reach the const void* one
// by implicit conversion.
struct TFakeWindow {
  int unused = 0;
};

// The value 3 makes "%d" give "3" and "%c" give the control character \x03, which tells the two
// kinds apart.
enum class EKind { eFirst = 3 };

// An object address that is never dereferenced, with bits above 32 set.
const void* HighAddress() { return reinterpret_cast<const void*>(uintptr_t{0x7f0012345678}); }

// Copies into std::string so that EXPECT_EQ compares contents and prints them. The copy ends at
// the first zero byte, so length checks use ByteLength instead.
std::string S(const str& s) { return s.c_str(); }

TEST(FormatTest, NumberedAndPrintfItems) {
  struct Case {
    std::function<str()> format;
    const char* want;
  };
  // Numbered items do not advance the running argument number: "%2% %d %d" with 10, 20 gives 20,
  // then arguments 1 and 2. In "%d %d %d" with two arguments the third item gets number 3, which
  // is out of range and falls back to argument 1. The search resumes after an item's closing
  // percent, so "%7%%6%" is two items and holds no literal "%%". In "50%off" the "%o" is an octal
  // item, and 8 prints as 10.
  const std::vector<Case> cases = {
      {[] { return FormatInt("Level %d of 9", 3); }, "Level 3 of 9"},
      {[] { return FormatInt("%1%", 3); }, "3"},
      {[] { return FormatInt("%03d%%", 7); }, "007%"},
      {[] { return FormatIntInt("%2% before %1%", 1, 2); }, "2 before 1"},
      {[] { return FormatIntInt("%2% %d %d", 10, 20); }, "20 10 20"},
      {[] { return FormatIntInt("%d %d %d", 1, 2); }, "1 2 1"},
      {[] { return FormatIntInt("%0%/%9%", 1, 2); }, "1/1"},
      {[] { return FormatIntInt("%12%", 1, 2); }, "%12%"},  // one digit only, and no letter follows
      {[] { return FormatUInt("%1% items", 5); }, "5 items"},
      {[] { return FormatUInt("%x", 255); }, "ff"},
      {[] { return FormatFloat("%5.2f", 3.14159f); }, " 3.14"},
      {[] { return FormatFloat("%d", 2.9f); }, "2"},
      {[] { return FormatFloat("%1%", 0.5f); }, "0.500000"},
      {[] { return FormatStr("[%s]", "abc"); }, "[abc]"},
      {[] { return FormatStr("[%-5s]", "abc"); }, "[abc  ]"},
      {[] { return FormatStr("%c", "abc"); }, "a"},
      {[] { return FormatStr("%d", "42x"); }, "42"},
      {[] { return FormatStr("%ws", "abc"); }, "abc"},
      {[] { return FormatInt("%1% at 50%", 7); }, "7 at 50%"},
      {[] { return FormatInt("50%off", 8); }, "5010ff"},
      {[] { return FormatInt("no items %%", 8); }, "no items %"},
      {[] { return FormatInt("", 8); }, ""},
      {[] { return FormatInt("%%%d%%", 8); }, "%8%"},
      {[] { return FormatIntIntIntIntIntIntInt("%7%%6%%5%%4%%3%%2%%1%", 1, 2, 3, 4, 5, 6, 7); },
       "7654321"},
      {[] { return FormatCStrInt("%s=%d", "k", 4); }, "k=4"},
      {[] { return FormatStrStrCStrStr("%4%%3%%2%%1%", "a", "b", "c", "d"); }, "dcba"},
      {[] { return FormatIntIntIntIntCStr("%d.%d.%d.%d %s", 1, 2, 3, 4, "x"); }, "1.2.3.4 x"},
      {[] { return FormatDouble("%.1f %1%", 2.25); }, "2.2 2.250000"},
      {[] { return FormatCStr("h\xC3\xA9%sllo", "-"); }, "h\xC3\xA9-llo"},
  };
  // The streamed index identifies the failing row, as these rows carry no name.
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(S(cases[i].format()), cases[i].want) << i;
}

// Pairs are consumed from left to right and the output is not scanned again, so four percent signs
// become two, not one.
TEST(FormatTest, NoArgsOnlyTurnsDoublePercentIntoOne) {
  EXPECT_EQ(S(FormatNoArgs("100%% sure %1%")), "100% sure %1%");
  EXPECT_EQ(S(FormatNoArgs("%d %s %n %%%%")), "%d %s %n %%");
  EXPECT_EQ(S(FormatNoArgs("")), "");
  EXPECT_EQ(S(FormatNoArgs(str())), "");
  EXPECT_EQ(S(Format(str("a%%b"))), "a%b");
}

TEST(FormatTest, EachArgumentTypeFillsEachKind) {
  // One row per argument type: the text for "%c", "%d", "%.1f" and "%1%".
  struct Row {
    const char* name;
    // Takes the format as a parameter so that one stored argument can be run through all four
    // formats below.
    std::function<str(const char*)> format;
    const char* ch;
    const char* integer;
    const char* floating;
    const char* text;
  };
  // FormatCharPtr takes a plain char*, which a string literal does not convert to, hence a
  // writable array.
  static char writable[] = "B2";
  // A value that is no valid character, such as -1, gives empty text for "%c". "%d" reads unsigned
  // 0xFFFFFFFF as signed -1, while "%1%" keeps 4294967295. Fractions are cut toward zero, so -2.5
  // becomes -2, and text is read as its leading number, so "7.5x" gives 7 or 7.5.
  const std::vector<Row> rows = {
      {"int", [](const char* f) { return Format(f, 65); }, "A", "65", "65.0", "65"},
      {"negative int", [](const char* f) { return Format(f, -1); }, "", "-1", "-1.0", "-1"},
      {"long", [](const char* f) { return Format(f, 0x1F600L); }, "\xF0\x9F\x98\x80", "128512",
       "128512.0", "128512"},
      {"unsigned", [](const char* f) { return Format(f, 0xFFFFFFFFu); }, "", "-1", "4294967295.0",
       "4294967295"},
      {"unsigned long", [](const char* f) { return Format(f, 66ul); }, "B", "66", "66.0", "66"},
      {"float", [](const char* f) { return Format(f, 66.75f); }, "B", "66", "66.8", "66.750000"},
      {"double", [](const char* f) { return Format(f, -2.5); }, "", "-2", "-2.5", "-2.500000"},
      {"str", [](const char* f) { return Format(f, str("7.5x")); }, "7", "7", "7.5", "7.5x"},
      {"enum", [](const char* f) { return Format(f, EKind::eFirst); }, "\x03", "3", "3.0", "3"},
      {"null object", [](const char* f) { return Format(f, static_cast<TFakeWindow*>(nullptr)); },
       "#", "0", "0.0", "[null]"},
      {"nullptr", [](const char* f) { return Format(f, nullptr); }, "#", "0", "0.0", "[null]"},
      {"null text", [](const char* f) { return Format(f, static_cast<const char*>(nullptr)); }, "",
       "0", "0.0", ""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(S(r.format("%c")), r.ch) << r.name;
    EXPECT_EQ(S(r.format("%d")), r.integer) << r.name;
    EXPECT_EQ(S(r.format("%.1f")), r.floating) << r.name;
    EXPECT_EQ(S(r.format("%1%")), r.text) << r.name;
  }
  // "%c" takes the whole first character of a text, here both bytes of a two-byte UTF-8 sequence.
  EXPECT_EQ(S(Format("%c|%s|%Lf", "\xC3\xA9t\xC3\xA9", "abc", "2.5")), "\xC3\xA9|abc|2.500000");
  EXPECT_EQ(S(FormatCharPtr("%c %s", writable)), "B B2");
}

TEST(FormatTest, ObjectAddressesArePrintedWhole) {
  TFakeWindow window;
  EXPECT_EQ(S(Format("%1%", HighAddress())), "[7f0012345678]");
  EXPECT_EQ(S(FormatWindowPtrStr("%1% %2%", HighAddress(), "w")), "[7f0012345678] w");
  // The width 8 is a minimum, so all twelve digits of the address remain; the shorter 0xbeef below
  // is padded with zeros to eight.
  EXPECT_EQ(S(FormatMutexDataPtr("FernWickMutex.%08x", HighAddress())),
            "FernWickMutex.7f0012345678");
  EXPECT_EQ(S(FormatTexturePtr("%08x", reinterpret_cast<const void*>(uintptr_t{0xbeef}))),
            "0000beef");
  EXPECT_EQ(S(FormatTexturePtr("%p", HighAddress())), "0x7f0012345678");
  const str own = Format("%1%", &window);
  // A local's address varies between runs, so the expected text is built from the same pointer at
  // run time.
  EXPECT_EQ(
      S(own),
      S(str::Format("[%lx]", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&window)))));
  EXPECT_EQ(S(FormatCStrStrWindowPtr("%s %s %c", "a", "b", nullptr)), "a b #");
}

TEST(FormatTest, DataConversionsAreRebuiltForTheRealType) {
  struct Case {
    std::function<str()> format;
    const char* want;
  };
  // A star is dropped and takes no argument: had "%*d" used 5 as its width, the result would be
  // padded to "    5". The argument's type sets the digits of -1 in "%x", eight for int and
  // sixteen for long. Precision on text counts bytes, so "%.2s" would split the two-byte second
  // character and stops after "h". Floats too large for "%d" stop at the int limits, and NaN gives
  // 0. 0x110000 is one past the last Unicode code point, so "%c" writes nothing.
  const std::vector<Case> cases = {
      {[] { return FormatInt("%ld|%lld|%hhd|%jd|%zd|%I64d", 300); }, "300|300|300|300|300|300"},
      {[] { return FormatInt("%ls|%S", 5); }, "5|%S"},  // no conversion letter follows the last %
      {[] { return FormatStr("%ls", "wide"); }, "wide"},
      {[] { return FormatInt("%*d|%.*d", 5); }, "5|5"},
      {[] { return FormatInt("%+d|% d|%-4d|%04d|%#d", 5); }, "+5| 5|5   |0005|5"},
      {[] { return FormatInt("%#x|%#o|%X|%u", 255); }, "0xff|0377|FF|255"},
      {[] { return FormatInt("%x|%u", -1); }, "ffffffff|4294967295"},
      {[] { return FormatLongLongLongLong("%x|%u|%d|%o", -1, -1, -1, 8); },
       "ffffffffffffffff|18446744073709551615|-1|10"},
      {[] { return FormatUInt("%p|%p", 255); }, "0xff|0xff"},
      {[] { return FormatInt("%p", 0); }, "(nil)"},
      {[] { return FormatInt("%e|%G|%Lf", 2); }, "2.000000e+00|2|2.000000"},
      {[] { return FormatDouble("%#.0f|%+.1e", 2.0); }, "2.|+2.0e+00"},
      {[] { return FormatStr("%#s|%0s|%+5s", "ab"); }, "ab|ab|   ab"},
      {[] { return FormatStr("[%.3s|%.2s|%5.1s]", "h\xC3\xA9llo"); },
       "[h\xC3\xA9|h|    h]"},  // a precision never cuts a character in two
      {[] { return FormatFloat("%d|%c", 1e20f); }, "2147483647|"},
      {[] { return FormatDouble("%d|%c", -1e300); }, "-2147483648|"},
      {[] { return FormatDouble("%d", std::numeric_limits<double>::quiet_NaN()); }, "0"},
      {[] { return FormatUInt("%c", 0x20AC); }, "\xE2\x82\xAC"},
      {[] { return FormatInt("%c|%c", 0x110000); }, "|"},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(S(cases[i].format()), cases[i].want) << i;
}

TEST(FormatTest, PercentNWritesNothing) {
  // Capturing must begin before the calls under test and be ended by GetCapturedStderr, since
  // gtest allows one stderr capture at a time.
  testing::internal::CaptureStderr();
  EXPECT_EQ(S(FormatInt("a%nb", 5)), "ab");
  EXPECT_EQ(S(FormatStr("a%hhn%lnb%s", "x")), "abx");
  EXPECT_EQ(S(FormatTexturePtr("[%n]", HighAddress())), "[]");
  EXPECT_EQ(S(FormatFloat("%n%1%", 1.5f)), "1.500000");
  const std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_NE(trace.find("%n would write to memory"), std::string::npos) << trace;
}

TEST(FormatTest, HugeWidthsAreCut) {
  testing::internal::CaptureStderr();
  // Twenty nines exceed even a 64-bit integer, so the cap has to hold while the digits are being
  // read, not after.
  const str s = FormatInt("%99999999999999999999d", 1);
  EXPECT_EQ(s.ByteLength(), kFormatMaxWidth);
  // The cap applies to the digits after the point; "1." in front adds the other two bytes.
  EXPECT_EQ(FormatDouble("%.5000f", 1.0).ByteLength(), kFormatMaxWidth + 2);
  // 2147483648 is one more than a 32-bit int can hold.
  EXPECT_EQ(FormatStr("%2147483648s", "x").ByteLength(), kFormatMaxWidth);
  const std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_NE(trace.find("asks for more than 4096 characters"), std::string::npos) << trace;
}

TEST(FormatTest, LongResultsAreComplete) {
  const std::string big(3000, 'x');
  const str s = FormatCStrInt("<%s>%d", big.c_str(), 9);
  // 3000 letters plus "<", ">" and "9" make 3003 bytes.
  EXPECT_EQ(s.ByteLength(), 3003);
  EXPECT_EQ(S(s.Mid(-2, 2)), ">9");
}

TEST(FormatTest, AssignFormsStoreTheResult) {
  str t("old");
  AssignFormatInt(t, "n=%d", 3);
  EXPECT_EQ(S(t), "n=3");
  AssignFormatIntIntIntIntCStr(t, "%d%d%d%d%s", 1, 2, 3, 4, "!");
  EXPECT_EQ(S(t), "1234!");
  AssignFormatStrStrCStrStr(t, "%1%%2%%3%%4%", "a", "b", "c", "d");
  EXPECT_EQ(S(t), "abcd");
  AssignFormatCStr(t, "%s", "self");
  // Works because Format returns a finished text of its own before the target is assigned.
  AssignFormat(t, t, 1);  // the target may also be the format
  EXPECT_EQ(S(t), "self");
}

TEST(FormatStateTest, ParseSpecAndNextItemTrackPositions) {
  const str format("ab%2%c%-5.1Lfz%%");
  TFormatState state;
  ASSERT_TRUE(state.NextItem(format));
  // The item "%2%" covers indexes 2 to 4, so the search goes on at 5, and nextArg stays 1 because
  // the item was numbered.
  EXPECT_EQ(state.pos, 5);
  EXPECT_EQ(state.specEnd, 4);
  EXPECT_EQ(state.argIndex, 2);
  EXPECT_EQ(state.nextArg, 1);
  EXPECT_EQ(S(state.spec), "%s");
  EXPECT_EQ(state.kind, kFormatText);
  EXPECT_EQ(S(state.result), "ab");
  ASSERT_TRUE(state.NextItem(format));
  EXPECT_EQ(state.argIndex, 1);
  EXPECT_EQ(state.nextArg, 2);
  EXPECT_EQ(S(state.spec), "%-5.1Lf");
  EXPECT_EQ(state.kind, kFormatLongFloat);
  // NextItem adds just the literal text between items. Appending the formatted item is the
  // caller's part, which this test leaves out, so no item text appears here.
  EXPECT_EQ(S(state.result), "abc");
  EXPECT_FALSE(state.NextItem(format));
  EXPECT_EQ(S(state.result), "abcz%");
  // The first false already moved past the end, so another call must not append "z%" again.
  EXPECT_FALSE(state.NextItem(format));
  EXPECT_EQ(S(state.result), "abcz%");

  TFormatState none;
  EXPECT_FALSE(none.ParseSpec("100%", 0));
  EXPECT_FALSE(none.ParseSpec("%%", 0));
  EXPECT_EQ(none.pos, 0);
  TFormatState lone;
  // The space counts as a flag and "o" as the octal conversion, so the item ends inside the word
  // "off".
  ASSERT_TRUE(lone.ParseSpec("100% off", 0));  // a lone % takes the next conversion letter
  EXPECT_EQ(S(lone.spec), "% o");
  EXPECT_EQ(lone.kind, kFormatInteger);
}

}  // namespace
}  // namespace FW51
