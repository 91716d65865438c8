/*
 * Checks the colour table through its public functions: each test writes a colour file, loads it
 * and compares entries by index. The table is global and a load only replaces what the file names,
 * so the fixture blacks it out after each test, and the second test can build on its own earlier
 * loads.
 */
#include "game/sim/customer_colors.h"

#include <gtest/gtest.h>

#include <string>

#include "game/session/session_test_support.h"

namespace {

using session_test::SessionTest;

class CustomerColorsTest : public SessionTest {
 protected:
  void TearDown() override {
    ResetCustomerColors();
    SessionTest::TearDown();
  }
  static void ExpectColor(int index, float r, float g, float b) {
    const FW51::TColor color = GetCustomerColor(index);
    // 1e-5 covers the five-digit expectations: 128 / 255 = 0.501961 against 0.50196.
    EXPECT_NEAR(color.r, r, 1e-5f) << index;
    EXPECT_NEAR(color.g, g, 1e-5f) << index;
    EXPECT_NEAR(color.b, b, 1e-5f) << index;
    EXPECT_EQ(color.a, 1.0f) << index;
  }
};

TEST_F(CustomerColorsTest, EachElementFillsItsIndexFromItsChannelsOf255) {
  Write(kCustomerColorsFile,
        "<?xml version=\"1.0\"?>\n<colors>\n"
        "  <red r='255' g='128' b='0'/>\n  <blue b='255'/>\n  <green g='51'/>\n"
        "  <yellow r='255' g='255'/>\n  <purple r='102' b='153'/>\n"
        "  <grey r='128' g='128' b='128'/>\n  <black/>\n</colors>\n");
  LoadCustomerColors();
  ExpectColor(0, 1.0f, 0.50196f, 0.0f);
  ExpectColor(1, 0, 0, 1);
  ExpectColor(2, 0, 0.2f, 0);
  ExpectColor(3, 1, 1, 0);
  ExpectColor(4, 0.4f, 0, 0.6f);
  ExpectColor(5, 0.50196f, 0.50196f, 0.50196f);
  ExpectColor(6, 0, 0, 0);
  // Outside the table: opaque black.
  ExpectColor(7, 0, 0, 0);
  ExpectColor(-1, 0, 0, 0);
}

TEST_F(CustomerColorsTest, AMissingElementKeepsItsEntryAndAMissingFileKeepsThemAllWithATrace) {
  Write(kCustomerColorsFile, "<colors><red r='255'/><blue b='255'/></colors>");
  LoadCustomerColors();
  // No red here, so entry 0 stays; blue is there without b, so its 1 falls to 0 while g becomes 1.
  Write(kCustomerColorsFile, "<colors><blue g='255'/></colors>");
  LoadCustomerColors();
  ExpectColor(0, 1, 0, 0);
  ExpectColor(1, 0, 1, 0);

  // No text, a wrong root and broken XML must each take the same failure path.
  for (const std::string& text : {std::string(), std::string("<colours/>"), std::string("<co")}) {
    Write(kCustomerColorsFile, text);
    lines.clear();
    LoadCustomerColors();
    ExpectColor(0, 1, 0, 0);
    ExpectColor(1, 0, 1, 0);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "LoadCustomerColors: customers/colors.xml could not be read; the "
                         "colours stay"}))
        << text;
  }
}

}  // namespace
