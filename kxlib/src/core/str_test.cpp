/*
 * Exercises the reference-counted UTF-8 string and its free helpers through their public
 * interface. Queries and edits run over small tables of inputs and wanted results, mostly with
 * text whose character and byte positions differ, so code that confuses the two gives a wrong
 * answer. After edits the cached lengths are compared with those of a freshly built string or with
 * literal counts, which exposes a stale cache. Buffer identity and the reference count are read
 * through GetData to tell sharing from copying. The tests keep no state between them beyond three
 * constant texts and can run in any order.
 */
#include "core/str.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace FW51 {
namespace {

// Five characters in six bytes: é takes two, so from character 2 onwards the byte offset is the
// character index plus one.
const char* const kHello = "h\xC3\xA9llo";  // "héllo"
const char* const kHelDone = "h\xC3\xA9l";  // "hél"
const char* const kEl = "\xC3\xA9l";        // "él"

TEST(StrTest, NullEmptyAndAllocatedEmptyAreAlike) {
  const str fromNull(static_cast<const char*>(nullptr));
  const str byDefault;
  const str fromEmpty("");
  for (const str* s : {&fromNull, &byDefault, &fromEmpty}) {
    EXPECT_EQ(s->Length(), 0);
    EXPECT_EQ(s->ByteLength(), 0);
    EXPECT_TRUE(s->IsEmpty());
    EXPECT_TRUE(s->IsAscii());
    EXPECT_STREQ(s->c_str(), "");
    for (const str* t : {&fromNull, &byDefault, &fromEmpty}) {
      EXPECT_TRUE(s->Equals(*t));
      EXPECT_EQ(s->Compare(*t), 0);
    }
  }
  // A default string has no buffer at all, while constructing from a null pointer allocates one
  // holding "". A null GetData is therefore not a test for emptiness; IsEmpty is.
  EXPECT_EQ(byDefault.GetData(), nullptr);
  EXPECT_NE(fromNull.GetData(), nullptr);
}

TEST(StrTest, LengthsCountCharacters) {
  const str s(kHello);
  EXPECT_EQ(s.Length(), 5);
  EXPECT_EQ(s.ByteLength(), 6);
  const str emoji(0x1F600);
  EXPECT_EQ(emoji.Length(), 1);
  EXPECT_EQ(emoji.ByteLength(), 4);
  EXPECT_TRUE(str("abc").IsAscii());
  EXPECT_FALSE(str("ab\xC3\xA9").IsAscii());
}

TEST(StrTest, CodePointConstructorRejectsWhatCannotBeEncoded) {
  for (int cp : {0xFFFE, 0x110000, 0, -5, 0xFEFF, 0xFFFF}) {
    EXPECT_EQ(str(cp).GetData(), nullptr) << cp;
  }
  EXPECT_STREQ(str(0xE9).c_str(), "\xC3\xA9");
}

TEST(StrTest, ByteBlockConstructorStopsAtEmbeddedNul) {
  // The literal supplies five bytes, but the text ends at the NUL in the third, so both lengths
  // must be 2 and not the length passed in.
  const str s("ab\0cd", 5);
  EXPECT_EQ(s.ByteLength(), 2);
  EXPECT_EQ(s.Length(), 2);
  EXPECT_EQ(s, str("ab"));
  EXPECT_EQ(str("abcdef", 3), str("abc"));
  EXPECT_TRUE(str(nullptr, 4).IsEmpty());
  EXPECT_TRUE(str("abc", -1).IsEmpty());
}

TEST(StrTest, GetCharIndexesCharactersFromEitherEnd) {
  const str s(kHello);
  // With five characters, -1 resolves to 4 and -4 to 1. The two ends differ when overshot: -99 is
  // clamped to 0 and gives 'h', while 99 is past the end and gives 0.
  const std::vector<std::pair<int, int>> cases = {{0, 'h'},   {1, 0xE9}, {4, 'o'}, {-1, 'o'},
                                                  {-4, 0xE9}, {5, 0},    {99, 0},  {-99, 'h'}};
  for (auto [index, want] : cases) EXPECT_EQ(s.GetChar(index), want) << index;
  EXPECT_EQ(str().GetChar(0), 0);
}

TEST(StrTest, CursorWalksAgreeInAnyOrder) {
  // Forward, backward and jumping lookups through the cached cursor give the same characters.
  const str s(
      "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
      "bc\xC3\xA9"
      "d");
  const std::vector<int> want = {'a', 0xE9, 0x20AC, 0x1F600, 'b', 'c', 0xE9, 'd'};
  ASSERT_EQ(s.Length(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(s.GetChar(i), want[i]);
  for (int i = 7; i >= 0; --i) EXPECT_EQ(s.GetChar(i), want[i]);
  // Jumps in both directions make the lookup start from a cursor left before or after the wanted
  // character. The characters take 1, 2, 3, 4, 1, 1, 2 and 1 bytes, so a wrong step lands on
  // another character or inside a sequence.
  for (int i : {6, 2, 5, 1, 7, 4, 3, 0}) EXPECT_EQ(s.GetChar(i), want[i]);
  EXPECT_EQ(s.GetCharPtr(8), s.c_str() + s.ByteLength());
}

TEST(StrTest, MalformedUtf8IndexesTheSameBothWays) {
  // Stray continuation bytes count as characters walking forwards; walking back must agree.
  const str s(
      "\x80\x80\x80\x80"
      "ab\xC3"
      "A"
      "cd");
  // The count is taken from the string and not fixed here; what matters is that both directions
  // give the same offsets. Counting non-continuation bytes backwards would skip the four 0x80
  // bytes, which the forward walk counts one by one.
  const int n = s.Length();
  std::vector<int> forward;
  for (int i = 0; i < n; ++i) forward.push_back(static_cast<int>(s.GetCharPtr(i) - s.c_str()));
  for (int i = n - 1; i >= 0; --i) EXPECT_EQ(s.GetCharPtr(i) - s.c_str(), forward[i]) << i;
  EXPECT_EQ(s.GetChar(n - 1), 'd');
  EXPECT_EQ(str("\xC3").Length(), 1);  // a sequence cut short by the end is one character
}

TEST(StrTest, MidTakesCharacters) {
  const str s(kHello);
  EXPECT_EQ(s.Mid(1, 2), str(kEl));
  EXPECT_EQ(s.Mid(3, -1), str("lo"));
  EXPECT_EQ(s.Mid(4, 10), str("o"));
  EXPECT_EQ(s.Mid(-2, 1), str("l"));
  EXPECT_EQ(s.Mid(1, 2).Length(), 2);
  // Nothing left must mean a null string, not an allocated empty one. A count of -1 means to the
  // end, but -2 gives nothing, unlike Erase, where a negative count runs to the end.
  for (auto [start, count] : std::vector<std::pair<int, int>>{{5, 1}, {0, 0}, {0, -2}, {99, 1}})
    EXPECT_EQ(s.Mid(start, count).GetData(), nullptr) << start << "," << count;
  EXPECT_EQ(str().Mid(0, 1).GetData(), nullptr);
}

TEST(StrTest, EraseRemovesCharacters) {
  struct Case {
    int start, count;
    const char* want;
  };
  // Start -2 resolves to 3, and with count -1 the last two characters go. Start 7 is past the end
  // and changes nothing, count 99 is cut to what is there, and -9 is clamped to 0 and removes the
  // 'h'.
  const std::vector<Case> cases = {{1, 2, "hlo"}, {-2, -1, kHelDone}, {7, 1, kHello},
                                   {0, -1, ""},   {3, 99, kHelDone},  {-9, 1, "\xC3\xA9llo"},
                                   {1, 0, kHello}};
  for (const Case& c : cases) {
    str s(kHello);
    s.Erase(c.start, c.count);
    EXPECT_STREQ(s.c_str(), c.want) << c.start << "," << c.count;
    // Both lengths are checked because an edit has to update or forget the cached counts; correct
    // text alone would not show a stale one.
    EXPECT_EQ(s.Length(), static_cast<int>(str(c.want).Length()));
    EXPECT_EQ(s.ByteLength(), static_cast<int>(strlen(c.want)));
  }
  str empty;
  empty.Erase(0, 1);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(StrTest, InsertPlacesTheFirstCharacterAtTheIndex) {
  // Index 9 is past the end and appends. Index -1 resolves to 1, the position of 'y', so the new
  // text goes before the last character and not after it.
  const std::vector<std::pair<int, const char*>> cases = {
      {0, "abxy"}, {1, "xaby"}, {2, "xyab"}, {9, "xyab"}, {-1, "xaby"}};
  for (auto [index, want] : cases) {
    str s("xy");
    s.Insert(index, "ab");
    EXPECT_STREQ(s.c_str(), want) << index;
    EXPECT_EQ(s.Length(), 4);
  }
  str u(kHello);
  // Character 2 starts at byte 3. The inserted character takes three bytes but one index, so the
  // first 'l' moves from index 2 to 3.
  u.Insert(2, str(0x20AC));
  EXPECT_STREQ(u.c_str(), "h\xC3\xA9\xE2\x82\xACllo");
  EXPECT_EQ(u.GetChar(3), 'l');
  str e;
  e.Insert(0, "");
  EXPECT_TRUE(e.IsEmpty());
}

TEST(StrTest, FindAndFindCharHonourTheFlags) {
  const str s(kHello);
  // The two 'l' characters stand at 2 and 3. Backwards finds the one at 3, and the index just
  // after the first match is also 3.
  EXPECT_EQ(s.Find("l"), 2);
  EXPECT_EQ(s.Find("l", str::kBackward), 3);
  EXPECT_EQ(s.Find("l", str::kAfterMatch), 3);
  EXPECT_EQ(s.Find("L", str::kIgnoreCase), 2);
  EXPECT_EQ(s.Find("L"), -1);
  EXPECT_EQ(s.Find("lo", str::kAtStart, 3), 3);
  EXPECT_EQ(s.Find("lo", str::kAtStart, 2), -1);
  EXPECT_EQ(s.Find(kEl), 1);
  EXPECT_EQ(s.Find("l", 0, 3), 3);
  EXPECT_EQ(s.Find("l", 0, 4), -1);
  EXPECT_EQ(s.Find("l", str::kBackward, 2), 2);
  EXPECT_EQ(s.Find("lox"), -1);
  EXPECT_EQ(s.Find(""), 0);
  EXPECT_EQ(str().Find("a"), -1);
  EXPECT_EQ(str("HELLO").Find("lLo", str::kIgnoreCase), 2);

  const str hello("HellO");
  EXPECT_EQ(hello.FindChar('O', str::kIgnoreCase), 4);
  EXPECT_EQ(hello.FindChar('o', str::kIgnoreCase), 4);
  EXPECT_EQ(hello.FindChar('o'), -1);
  EXPECT_EQ(hello.FindChar('l', str::kBackward), 3);
  EXPECT_EQ(hello.FindChar('l', str::kAfterMatch), 3);
  EXPECT_EQ(hello.FindChar('e', str::kAtStart, 0), -1);
  EXPECT_EQ(s.FindChar(0xE9), 1);
  // A start past the end leaves nothing to search forwards, but backwards the search still covers
  // the text and reaches the 'h' at 0.
  EXPECT_EQ(s.FindChar('h', 0, 99), -1);
  EXPECT_EQ(s.FindChar('h', str::kBackward, 99), 0);
}

TEST(StrTest, FindFirstOfUsesTheWholeSet) {
  const str s(kHello);
  // The position in the text decides, not the order within the set: 'l' at 2 wins although 'o' is
  // listed first.
  EXPECT_EQ(s.FindFirstOf("ol"), 2);
  EXPECT_EQ(s.FindFirstOf(str(0xE9) + "o"), 1);
  EXPECT_EQ(s.FindFirstOf("ol", 4), 4);
  EXPECT_EQ(s.FindFirstOf("xyz"), -1);
  // An empty set matches no character, whereas Find with an empty text answers 0.
  EXPECT_EQ(s.FindFirstOf(""), -1);
  EXPECT_EQ(str().FindFirstOf("a"), -1);
}

TEST(StrTest, ReplaceDoesNotSearchItsReplacementsAgain) {
  struct Case {
    const char* text;
    const char* find;
    const char* with;
    str::TSearchFlags flags;
    const char* want;
  };
  // Replacing "a" by "aa" would never finish if the replacements were searched again. The last row
  // shows that kAfterMatch must not shift the replaced range: the match itself is replaced, not
  // what follows it.
  const std::vector<Case> cases = {
      {"aXa", "a", "bb", str::kAll, "bbXbb"},
      {"aXa", "a", "bb", 0, "bbXa"},
      {"aa", "a", "aa", str::kAll, "aaaa"},
      {"aa", "a", "aa", str::kAll | str::kBackward, "aaaa"},
      {"aXa", "a", "", str::kAll, "X"},
      {"aXa", "a", "b", str::kBackward, "aXb"},
      {"AxA", "a", "b", str::kAll | str::kIgnoreCase, "bxb"},
      {"h\xC3\xA9llo", "\xC3\xA9", "e", str::kAll, "hello"},
      {"ab", "", "-", str::kAll, "-ab"},  // an empty searched text is replaced once
      {"ab", "", "", str::kAll | str::kBackward, "ab"},
      {"aXa", "a", "bb", str::kAll | str::kAfterMatch, "bbXbb"},
  };
  for (const Case& c : cases) {
    str s(c.text);
    s.Replace(c.find, c.with, c.flags);
    EXPECT_STREQ(s.c_str(), c.want) << c.text << " " << c.find << " " << c.flags;
    EXPECT_EQ(s.Length(), str(c.want).Length());
  }
  str self("abc");
  // The searched text shares the buffer being edited, so it has to stay intact until the
  // replacement is done.
  self.Replace(self, "x");
  EXPECT_STREQ(self.c_str(), "x");
}

TEST(StrTest, SplitDropsTheCharacterAtTheIndex) {
  str left, right;
  EXPECT_TRUE(str("a;b;c").SplitAt(";", left, right));
  EXPECT_EQ(left, str("a"));
  EXPECT_EQ(right, str("b;c"));
  EXPECT_FALSE(str("abc").SplitAt(";", left, right));
  EXPECT_EQ(left, str("abc"));
  EXPECT_EQ(right, str("abc"));
  str whole("k=v");
  // Both parts must come from the original text: if left were stored first and right then cut from
  // the result, right would be taken from "k" and lose the "v".
  whole.Split(1, whole, right);  // the output may be the string itself
  EXPECT_EQ(whole, str("k"));
  EXPECT_EQ(right, str("v"));
}

TEST(StrTest, CompareIsByteOrderAndNullEqualsEmpty) {
  // Bytes must compare as unsigned. The lead byte of é is 0xC3, which is negative as a signed char
  // and would then sort before 'A' (0x41).
  EXPECT_LT(str("A").Compare(str(0xE9)), 0);
  EXPECT_GT(str(0xE9).Compare(str("A")), 0);
  EXPECT_TRUE(str("Z").Less("a"));
  EXPECT_TRUE(str("a").Less(str(0xE0)));
  EXPECT_TRUE(str("b").Greater("a"));
  EXPECT_EQ(str("ABC").Compare("abc", str::kIgnoreCase), 0);
  EXPECT_LT(str().Compare("a"), 0);
  EXPECT_GT(str("a").Compare(str()), 0);
  EXPECT_TRUE(str() == str(""));
  // The class declares only a member ==. The literal on the left here and the != below rely on
  // C++20 deriving both from it.
  EXPECT_TRUE("abc" == str("abc"));
  EXPECT_TRUE(str("abc") != "abd");
  std::map<str, int> ordered = {{"b", 2}, {"a", 1}, {"", 0}};
  EXPECT_EQ(ordered.begin()->second, 0);
  // Null and "" compare equal, so they must hash alike or an unordered container could hold both
  // as separate keys.
  EXPECT_EQ(std::hash<str>{}(str()), std::hash<str>{}(str("")));
}

TEST(StrTest, NumberConversions) {
  EXPECT_EQ(str("42abc").ToInt(0), 42);
  EXPECT_EQ(str("1234").ToInt(2), 34);
  EXPECT_EQ(str("1234").ToInt(9), 0);
  EXPECT_EQ(str("1234").ToInt(-2), 34);
  // Values outside the int range stop at its limits instead of wrapping around.
  EXPECT_EQ(str("99999999999").ToInt(), INT32_MAX);
  EXPECT_EQ(str("-99999999999").ToInt(), INT32_MIN);
  EXPECT_EQ(str("ff").ToUInt(0, 16), 255u);
  EXPECT_EQ(str("12").ToUInt(0, 99), 0u);
  EXPECT_FLOAT_EQ(str("").ToFloat(0), 0.0f);
  EXPECT_FLOAT_EQ(str("2.5x").ToFloat(), 2.5f);
  // 1e300 is too large for a float and becomes infinity, while the double below holds it.
  EXPECT_TRUE(std::isinf(str("1e300").ToFloat()));
  EXPECT_DOUBLE_EQ(str("x=1e300").ToDouble(2), 1e300);
  EXPECT_EQ(str().ToInt(), 0);
  EXPECT_EQ(str(kHello).ToInt(1), 0);
}

TEST(StrTest, AppendAndConcat) {
  str s(kHello);
  s.AppendChar(0xFEFF);
  EXPECT_STREQ(s.c_str(), kHello);
  s.AppendChar(0);
  s.AppendChar(0x110000);
  EXPECT_EQ(s.ByteLength(), 6);
  s.AppendChar(0x1F600);
  EXPECT_EQ(s.Length(), 6);
  EXPECT_EQ(s.GetChar(-1), 0x1F600);
  s += "!";
  EXPECT_EQ(s.Length(), 7);
  // Six bytes at first, four for the emoji and one for "!" make 11; the three rejected code points
  // added none.
  EXPECT_EQ(s.ByteLength(), 11);

  str self("ab");
  // The source is the buffer being grown, so its text has to survive any reallocation until it is
  // copied.
  self.Append(self);
  EXPECT_STREQ(self.c_str(), "abab");
  str n;
  n.Append(str());
  EXPECT_EQ(n.GetData(), nullptr);
  n += "x";
  n.AppendBuffer("yz!", 2);
  EXPECT_STREQ(n.c_str(), "xyz");
  str c;
  c.AppendChar('q');
  EXPECT_STREQ(c.c_str(), "q");

  EXPECT_STREQ((str("ab") + "cd").c_str(), "abcd");
  EXPECT_STREQ(("ab" + str("cd")).c_str(), "abcd");
  EXPECT_STREQ((str("ab") + 0xE9).c_str(), "ab\xC3\xA9");
  const str a("x");
  // With one side null, the result shares the other side's buffer instead of copying it.
  EXPECT_EQ(str::Concat(a, str()).GetData(), a.GetData());
  EXPECT_EQ(str::Concat(str(), a).GetData(), a.GetData());
  EXPECT_EQ((str(kHello) + str(kHello)).Length(), 10);
}

TEST(StrTest, ToLowerOnlyTouchesAscii) {
  str s("AB\xC3\x89z");  // "ABÉz"
  s.ToLower();
  EXPECT_STREQ(s.c_str(), "ab\xC3\x89z");
}

TEST(StrTest, CopiesShareUntilWritten) {
  str a("base");
  str b;
  b = a;
  EXPECT_EQ(a.GetData(), b.GetData());
  EXPECT_EQ(a.GetData()->refCount.load(), 2);
  // The edit moves a to a private copy and gives up its share, which leaves b as the sole owner
  // with a count of 1.
  a += "x";
  EXPECT_NE(a.GetData(), b.GetData());
  EXPECT_STREQ(a.c_str(), "basex");
  EXPECT_STREQ(b.c_str(), "base");
  EXPECT_EQ(b.Length(), 4);
  EXPECT_EQ(b.GetData()->refCount.load(), 1);
  const str& alias = b;
  b = alias;  // self-assignment keeps the buffer
  EXPECT_STREQ(b.c_str(), "base");
  // The pointer leads into b's own buffer, so the text must be copied before the old buffer is
  // released.
  b = b.c_str();  // assigning the string's own text
  EXPECT_STREQ(b.c_str(), "base");
  str moved(std::move(b));
  EXPECT_STREQ(moved.c_str(), "base");
  moved.Release();
  EXPECT_EQ(moved.GetData(), nullptr);
}

TEST(StrTest, ReserveAndReallocateKeepTheText) {
  str s(kHello);
  s.Reserve(64);
  EXPECT_GE(s.GetData()->capacity, 64);
  EXPECT_STREQ(s.c_str(), kHello);
  EXPECT_EQ(s.Length(), 5);
  str n;
  n.Reserve(1);
  // One byte was asked for, but a new buffer has at least four.
  EXPECT_EQ(n.GetData()->capacity, 4);
  EXPECT_TRUE(n.IsEmpty());
}

TEST(StrTest, CopiesMayBeReleasedOnManyThreads) {
  const str shared("shared text");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&shared] {
      // The threads only copy and drop handles, because queries would fill the unsynchronised
      // caches of the shared buffer. A count that was not atomic could lose updates and end at
      // something other than 1 after the joins.
      for (int i = 0; i < 10000; ++i) {
        str copy(shared);
        str again = copy;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(shared.GetData()->refCount.load(), 1);
}

TEST(StrTest, FormatUsesTheStackBufferThenTheHeap) {
  EXPECT_EQ(str::Format("%d-%s", 7, "x"), str("7-x"));
  for (int size : {1023, 1024, 5000}) {
    // The width comes from the argument, so 1 is padded with zeros to exactly size characters.
    // With the terminator, 1023 needs 1024 bytes and 1024 needs 1025.
    const str s = str::Format("%0*d", size, 1);
    EXPECT_EQ(s.ByteLength(), size);
    EXPECT_EQ(s.Length(), size);
    EXPECT_EQ(s.GetChar(-1), '1');
    EXPECT_EQ(s.GetChar(0), '0');
  }
  EXPECT_TRUE(str::Format("%s", "").IsEmpty());
}

TEST(Utf8Test, DecodeEncodeAndSequenceLength) {
  EXPECT_EQ(Utf8Decode("\xC3\xA9"), 0xE9);
  EXPECT_EQ(Utf8Decode("\x80"), 0);
  // The literal is split because A is a hex digit and would otherwise be read as part of the
  // escape.
  EXPECT_EQ(Utf8Decode("\xC3"
                       "A"),
            0);
  EXPECT_EQ(Utf8Decode("\xF0\x9F\x98\x80"), 0x1F600);
  EXPECT_EQ(Utf8Decode("\xE2\x82\xAC"), 0x20AC);
  EXPECT_EQ(Utf8Decode(""), 0);
  EXPECT_EQ(Utf8Decode(nullptr), 0);
  char out[4];
  // Surrogates are not among the rejected code points; 0xD800 is encoded as an ordinary three-byte
  // value.
  ASSERT_EQ(Utf8Encode(0xD800, out), 3);
  EXPECT_EQ(std::string(out, 3), "\xED\xA0\x80");
  for (int cp : {0xFEFF, 0xFFFE, 0xFFFF, 0x110000, -1}) EXPECT_EQ(Utf8Encode(cp, out), 0) << cp;
  // These sit at the edges of the encoded lengths: 0x7FF is the last value in two bytes, 0x800 the
  // first in three and 0x10000 the first in four.
  for (int cp : {0x41, 0x7FF, 0x800, 0xFFFD, 0x10000, 0x10FFFF}) {
    const int n = Utf8Encode(cp, out);
    // Utf8Encode writes no terminator, so the bytes go through a std::string to give Utf8Decode
    // the NUL it stops at.
    const std::string bytes(out, static_cast<size_t>(n));
    EXPECT_EQ(Utf8Decode(bytes.c_str()), cp);
    EXPECT_EQ(Utf8SequenceLength(static_cast<unsigned char>(out[0])), n);
  }
  EXPECT_EQ(Utf8SequenceLength(0), 0);
  EXPECT_EQ(Utf8SequenceLength(0x80), 1);
  EXPECT_EQ(Utf8SequenceLength(0xFF), 4);
}

TEST(Utf8Test, CharacterTests) {
  EXPECT_TRUE(IsSpaceChar(0xFEFF));
  EXPECT_FALSE(IsSpaceChar(0xA0));
  for (int c : {' ', '\t', '\n', '\v', '\f', '\r'}) EXPECT_TRUE(IsSpaceChar(c));
  EXPECT_FALSE(IsSpaceChar('x'));
  EXPECT_TRUE(IsDigitChar('7'));
  EXPECT_FALSE(IsDigitChar(0x661));  // Arabic-Indic digit one
  EXPECT_EQ(ToLowerChar('Q'), 'q');
  EXPECT_EQ(ToLowerChar('q'), 'q');
  // Above 127 the answer is 0, not the unchanged character, so a caller must not store the result
  // unchecked.
  EXPECT_EQ(ToLowerChar(0xC9), 0);
}

}  // namespace
}  // namespace FW51
