/*
 * Pins how the text helpers split words, read numbers and strip references, mostly at their edges:
 * null and empty text, signs, trailing characters and numbers out of range. Words collects what
 * TWords yields, and the other tests call the helpers directly.
 */
#include "models/dae_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace FW51::dae {
namespace {

std::vector<std::string> Words(const char* text) {
  std::vector<std::string> all;
  TWords words(text);
  std::string_view word;
  while (words.Next(word)) all.emplace_back(word);
  return all;
}

TEST(DaeTextTest, WordsAreSeparatedByAnyXmlWhitespace) {
  EXPECT_EQ(Words("1 2\t3\n4\r\n  5  "), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_TRUE(Words("").empty());
  EXPECT_TRUE(Words(" \n\t").empty());
  EXPECT_TRUE(Words(nullptr).empty());
}

TEST(DaeTextTest, NumbersReadTheSameWhateverTheirForm) {
  const struct {
    const char* word;
    float value;
  } kFloats[] = {{"1.5", 1.5f}, {"-0.25", -0.25f}, {"+2", 2.0f},    {"1e2", 100.0f}, {"3abc", 3.0f},
                 {"abc", 0.0f}, {"", 0.0f},        {"1e999", 0.0f}, {".5", 0.5f},    {"-", 0.0f}};
  for (const auto& row : kFloats) EXPECT_EQ(ParseFloat(row.word), row.value) << row.word;
  // NaN equals nothing, itself included, so it cannot be a row of the table above.
  EXPECT_TRUE(std::isnan(ParseFloat("nan")));

  // "1.9" stops at the point and gives 1; the eleven-digit number overflows int and gives 0.
  const struct {
    const char* word;
    int value;
  } kInts[] = {{"42", 42}, {"-1", -1}, {"+7", 7},         {"1.9", 1},
               {"x", 0},   {"", 0},    {"99999999999", 0}};
  for (const auto& row : kInts) EXPECT_EQ(ParseInt(row.word), row.value) << row.word;
}

TEST(DaeTextTest, AttributeNumbers) {
  EXPECT_EQ(ParseIntText(nullptr, 7), 7);
  EXPECT_EQ(ParseIntText("  12 ", 7), 12);
  EXPECT_EQ(ParseFloatText("", 2.0f), 2.0f);
  float value = 5.0f;
  EXPECT_TRUE(ReadNumberText("0.01", value));
  EXPECT_FLOAT_EQ(value, 0.01f);
  for (const char* text : {"", "centimeter", "inf", "nan", "1e999"}) {
    // Set again for each text, so that the check below shows a failed read leaves the caller's
    // value alone.
    value = 5.0f;
    EXPECT_FALSE(ReadNumberText(text, value)) << text;
    EXPECT_EQ(value, 5.0f);
  }
  // Four words but a limit of 3: the count stops there.
  EXPECT_EQ(CountWords("a b c d", 3), 3);
  EXPECT_EQ(CountWords("a\nb", 10), 2);
}

TEST(DaeTextTest, AReferenceDropsItsFirstCharacter) {
  EXPECT_EQ(Reference("#box"), str("box"));
  EXPECT_EQ(Reference("box"), str("ox"));
  EXPECT_EQ(Reference("#"), str(""));
  EXPECT_EQ(Reference(""), str(""));
  EXPECT_EQ(Reference(nullptr), str(""));
}

}  // namespace
}  // namespace FW51::dae
