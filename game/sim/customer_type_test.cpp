/*
 * Checks how customer types and customer colours are read from XML that each test supplies itself.
 * A type test puts its file in place, builds a TCustomerTypeTable, which reads the file once in
 * its constructor, and then fills a record through LoadCustomerType. The order matters: a table
 * built before the file is written does not see it. The colours sit in one shared table that
 * outlives a load, so the steps of the colour test build on each other.
 */
#include "game/sim/customer_type.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/system.h"
#include "game/testing/service_test_support.h"

namespace {

using FW51::str;

class CustomerTypeTest : public service_test::ServiceTest {};

TEST_F(CustomerTypeTest, ATypeIsItsDefaultsOverwrittenByItsElementsInOrder) {
  // The wanted type stands between another id and a second "default", so reading the wrong element
  // shows up as timeMood 9 or 7 instead of 3.
  TypeFile(R"(
    <type><id>other</id><graphicType>nobody</graphicType><timeMood>9</timeMood></type>
    <type>
      <id>default</id>
      <graphicType>dad</graphicType>
      <graphicOverride2>mom</graphicOverride2>
      <graphicOverride3></graphicOverride3>
      <graphicOverride7>ghost</graphicOverride7>
      <timeMood>1.5</timeMood><colorMood>2</colorMood><baseTip>10</baseTip><moodTip>2.5</moodTip>
      <spillChance>0.25</spillChance><spillTimer>4</spillTimer><dessertMood>5</dessertMood>
      <loveEffect>2</loveEffect><specialChance>0.5</specialChance><noiseRate>3</noiseRate>
      <noiseRangeX>120</noiseRangeX><noiseRangeY>60</noiseRangeY><noiseMood>3</noiseMood>
      <noiseEffect>1</noiseEffect>
      <waiting_MadMS>8000</waiting_MadMS><deciding_DurationMS>3000</deciding_DurationMS>
      <ready_HappyMS>2000</ready_HappyMS><ready_MadMS>5000</ready_MadMS>
      <eating_DurationMS>4000</eating_DurationMS><check_MadMS>-6000</check_MadMS>
      <snack_HappyMS>1000</snack_HappyMS><snack_MadMS>7000</snack_MadMS>
      <special_MadMS>9000</special_MadMS>
      <timeMood>3</timeMood>
      <unknownKey>4</unknownKey>
    </type>
    <type><id>default</id><timeMood>7</timeMood></type>)");
  const TCustomerTypeTable table;
  TCustomerType type;
  LoadCustomerType(type, &table, "default");
  EXPECT_EQ(type.graphicType, str("dad"));
  // graphicType fills all six overrides, and graphicOverride2 then replaces index 1 alone. There
  // is no slot for graphicOverride7, so "ghost" must not turn up in the last one.
  EXPECT_EQ(type.graphicOverride[0], str("dad"));
  EXPECT_EQ(type.graphicOverride[1], str("mom"));
  EXPECT_EQ(type.graphicOverride[2], str("dad")) << "an empty override keeps the graphic";
  EXPECT_EQ(type.graphicOverride[5], str("dad"));
  // Within the type 1.5 is overwritten by 3; the 7 of the second "default" is not reached, because
  // the first type with the id is taken.
  EXPECT_EQ(type.timeMood, 3.0f) << "the later element wins";
  EXPECT_EQ(type.colorMood, 2.0f);
  EXPECT_EQ(type.baseTip, 10.0f);
  EXPECT_EQ(type.moodTip, 2.5f);
  EXPECT_EQ(type.spillChance, 0.25f);
  EXPECT_EQ(type.spillTimer, 4.0f);
  EXPECT_EQ(type.dessertMood, 5);
  EXPECT_EQ(type.loveEffect, 2);
  EXPECT_EQ(type.specialChance, 0.5f);
  EXPECT_EQ(type.noiseRate, 3.0f);
  EXPECT_EQ(type.noiseRangeX, 120.0f);
  EXPECT_EQ(type.noiseRangeY, 60.0f);
  EXPECT_EQ(type.noiseMood, 3);
  EXPECT_EQ(type.noiseEffect, 1);
  EXPECT_EQ(type.leavePenalty, 500) << "absent: the default";
  EXPECT_EQ(type.minimumStateTime, 1000.0f);
  // The prefix of an element picks the entry: waiting 0, deciding 1, ready 2, eating 4, check 7,
  // snack 11 and special 12.
  EXPECT_EQ(type.timing[0].mad, 8000.0f);
  EXPECT_EQ(type.timing[0].happy, 0.0f);
  EXPECT_EQ(type.timing[1].duration, 3000.0f);
  EXPECT_EQ(type.timing[2].happy, 2000.0f);
  EXPECT_EQ(type.timing[2].mad, 5000.0f);
  EXPECT_EQ(type.timing[4].duration, 4000.0f);
  // A negative time is kept as read, neither clamped to 0 nor made positive.
  EXPECT_EQ(type.timing[7].mad, -6000.0f);
  EXPECT_EQ(type.timing[11].happy, 1000.0f);
  EXPECT_EQ(type.timing[11].mad, 7000.0f);
  EXPECT_EQ(type.timing[12].mad, 9000.0f);
  // The flag follows the entry number and not the elements: 3 and 5 have no element here and still
  // count patience, while 1 and 4 have a duration and do not.
  for (int entry = 0; entry < TCustomerType::kTimingEntries; ++entry) {
    const bool timed = entry == 0 || entry == 2 || entry == 3 || entry == 5 || entry == 7 ||
                       entry == 11 || entry == 12;
    EXPECT_EQ(type.timing[static_cast<size_t>(entry)].timedPatience, timed) << entry;
  }
  // Only text in overrides 1 to 6 counts: number 3 is empty and 7 is out of range, which leaves 1.
  EXPECT_EQ(CountGraphicOverrides(&table, "default"), 1) << "override 2 only has text";
  EXPECT_EQ(CountGraphicOverrides(&table, "other"), 0);
  EXPECT_EQ(CountGraphicOverrides(&table, "missing"), 0);
}

// Both types hold the same two elements in opposite order. In a, graphicOverride2 sets index 1 to
// "kid_boy" and the later graphicType writes "dad" over all six; in b the override comes last and
// stays.
TEST_F(CustomerTypeTest, AGraphicTypeAfterAnOverrideUndoesIt) {
  TypeFile(R"(<t><id>a</id><graphicOverride2>kid_boy</graphicOverride2>
                  <graphicType>dad</graphicType></t>
              <t><id>b</id><graphicType>dad</graphicType>
                  <graphicOverride2>kid_boy</graphicOverride2></t>)");
  const TCustomerTypeTable table;
  TCustomerType a;
  TCustomerType b;
  LoadCustomerType(a, &table, "a");
  LoadCustomerType(b, &table, "b");
  EXPECT_EQ(a.graphicOverride[1], str("dad"));
  EXPECT_EQ(b.graphicOverride[1], str("kid_boy"));
  EXPECT_EQ(b.graphicOverride[0], str("dad"));
  // "kid_" is part of "kid_boy" but not equal to it, which tells the two lookups apart.
  EXPECT_TRUE(b.AnyGraphicContains("kid_"));
  EXPECT_TRUE(b.AnyGraphicIs("kid_boy"));
  EXPECT_FALSE(b.AnyGraphicIs("kid_"));
}

TEST_F(CustomerTypeTest, AGraphicNameKeepsAtMost127Characters) {
  const std::string longName(200, 'g');
  TypeFile("<t><id>long</id><graphicType>" + longName + "</graphicType></t>");
  const TCustomerTypeTable table;
  TCustomerType type;
  LoadCustomerType(type, &table, "long");
  EXPECT_EQ(type.graphicType, str(longName.substr(0, 127).c_str()));
}

// The zero record differs from a type that is found but has no elements: that one would still get
// the defaults, 500 for leavePenalty and 1000 for minimumStateTime.
TEST_F(CustomerTypeTest, AnUnknownTypeOrAMissingFileIsTheZeroRecord) {
  const auto expectZero = [](const TCustomerType& type, const char* what) {
    EXPECT_TRUE(type.graphicType.IsEmpty()) << what;
    EXPECT_EQ(type.leavePenalty, 0) << what;
    EXPECT_EQ(type.minimumStateTime, 0.0f) << what;
    // The timed flags must be off as well, although the defaults turn seven of them on.
    for (const TCustomerTiming& timing : type.timing) {
      EXPECT_FALSE(timing.timedPatience) << what;
      EXPECT_EQ(timing.mad, 0.0f) << what;
    }
  };
  TCustomerType type;
  // A value left over from earlier use, so that a load that returns without touching the record is
  // caught.
  type.leavePenalty = 9;
  LoadCustomerType(type, nullptr, "default");
  expectZero(type, "no table");
  // Built before this test writes a file, so its document stays empty.
  const TCustomerTypeTable missing;
  LoadCustomerType(type, &missing, "default");
  expectZero(type, "no file");
  TypeFile("<t><id>Default</id></t>");
  const TCustomerTypeTable table;
  LoadCustomerType(type, &table, "default");
  expectZero(type, "ids are compared case by case");
  // The type itself is well formed and has the right id; only the root element has another name.
  Write(TCustomerTypeTable::kFile, "<other><t><id>default</id></t></other>");
  const TCustomerTypeTable noRoot;
  LoadCustomerType(type, &noRoot, "default");
  expectZero(type, "no dataroot");
}

TEST_F(CustomerTypeTest, ColoursAreReadAsBytesAndMissingOnesStayAsTheyWere) {
  // Green lacks b, blue has an r that is no number and lacks the rest, and yellow is left out for
  // the second load below.
  Write("customers/colors.xml", R"(<colors>
      <red r="255" g="128" b="0"/><green r="0" g="255"/><black r="10" g="20" b="30"/>
      <blue r="x"/></colors>)");
  LoadCustomerColors();
  const FW51::TColor red = GetCustomerColor(eColorRed);
  EXPECT_FLOAT_EQ(red.r, 1.0f);
  // Bytes are divided by 255: 128 / 255 is about 0.50196.
  EXPECT_NEAR(red.g, 0.50196f, 1e-5f);
  EXPECT_FLOAT_EQ(red.b, 0.0f);
  EXPECT_FLOAT_EQ(red.a, 1.0f);
  EXPECT_EQ(GetCustomerColor(eColorGreen), (FW51::TColor{0, 1, 0, 1})) << "a missing b is 0";
  EXPECT_EQ(GetCustomerColor(eColorBlue), (FW51::TColor{0, 0, 0, 1})) << "unreadable: 0";
  EXPECT_NEAR(GetCustomerColor(eColorBlack).b, 30.0f / 255, 1e-6f);
  // 7 is eColorCount, one past the last index; with -1 below, both ends of the range are covered.
  EXPECT_EQ(GetCustomerColor(7), (FW51::TColor{0, 0, 0, 1})) << "outside the table";
  EXPECT_EQ(GetCustomerColor(-1), (FW51::TColor{0, 0, 0, 1}));

  // A later file without red leaves red as it was; no file changes nothing.
  Write("customers/colors.xml", R"(<colors><yellow r="255" g="255"/></colors>)");
  // Yellow has no b, so it reads as 1, 1, 0. The loop below uses that value to see that a failed
  // load changes nothing.
  LoadCustomerColors();
  EXPECT_FLOAT_EQ(GetCustomerColor(eColorRed).r, 1.0f);
  EXPECT_EQ(GetCustomerColor(eColorYellow), (FW51::TColor{1, 1, 0, 1}));
  // An empty, broken or foreign file keeps them all and says so.
  std::vector<std::string> lines;
  // The hook writes into lines by reference, so lines is declared first and outlives it.
  FW51::TSystem::TDebugOutHook hook{[&lines](std::string_view line) { lines.emplace_back(line); }};
  // In turn: no text at all, a tag cut short, and well-formed XML whose root is "colours" instead
  // of "colors".
  for (const std::string text : {"", "<co", "<colours/>"}) {
    Write("customers/colors.xml", text);
    // Cleared on each pass, so the comparison below demands exactly one message per failed load.
    lines.clear();
    LoadCustomerColors();
    EXPECT_EQ(GetCustomerColor(eColorYellow), (FW51::TColor{1, 1, 0, 1})) << text;
    EXPECT_EQ(lines, (std::vector<std::string>{"LoadCustomerColors: customers/colors.xml could "
                                               "not be read; the colours stay"}))
        << text;
  }
}

}  // namespace
