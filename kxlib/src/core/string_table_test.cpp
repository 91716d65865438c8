/*
 * Exercises the string table from files on disk to finished texts, including the messages traced
 * on the way. The fixture writes small sheets under the test user folder, loads them, and collects
 * traced lines through a hook, so tests can compare wording and order exactly. Settings and the
 * remembered test switch belong to the process, so they are reset on both sides of each test.
 */
#include "core/string_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file.h"
#include "core/platform.h"
#include "core/system.h"
#include "core/zxml.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

std::string Text(const str& s) { return s.c_str(); }

// A string file as office software saves it: one row per string.
std::string Sheet(const std::vector<std::pair<std::string, std::string>>& rows) {
  // Label and text go in unescaped, so a row holding '&' or '<' must already be written as XML.
  std::string out =
      "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
      " <Worksheet ss:Name=\"Strings\">\n  <Table>\n";
  for (const auto& [label, text] : rows) {
    out += "   <Row>\n    <Cell><Data ss:Type=\"String\">" + label +
           "</Data></Cell>\n    <Cell><Data ss:Type=\"String\">" + text +
           "</Data></Cell>\n   </Row>\n";
  }
  return out + "  </Table>\n </Worksheet>\n</Workbook>\n";
}

class StringTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearFileMap();
    const TFolderRoots roots = GetDefaultFolderRoots();
    SetFolderRoots(roots.user, roots.common, roots.desktop, roots.cache);
    TPlatform::ClearSettings();
    // The remembered value outlives a table, so without this a test that turned masking on would
    // change the texts of the next one.
    TStringTable::ForgetStringTestSetting();
  }
  void TearDown() override {
    ClearFileMap();
    TPlatform::ClearSettings();
    TStringTable::ForgetStringTestSetting();
  }

  // Writes the bytes to the user folder and returns the "user:" path that the table opens, so each
  // load goes through the file layer.
  static str UserFile(const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(kxtest::WriteFile(kxtest::UserDir() + "/" + name, bytes));
    return str(("user:" + name).c_str());
  }

  // The table loaded from one sheet.
  TStringTable& Loaded(const std::vector<std::pair<std::string, std::string>>& rows) {
    EXPECT_TRUE(mTable.ClearAndLoad(UserFile("strings.xml", Sheet(rows))));
    return mTable;
  }

  TStringTable mTable;
  std::vector<std::string> mLines;
  // Declared after the lines it fills, so it is destroyed first and the earlier hook is back
  // before the vector goes away.
  TSystem::TDebugOutHook mHook{[this](std::string_view line) { mLines.emplace_back(line); }};
};

TEST_F(StringTableTest, LooksUpLabelsWithArguments) {
  TStringTable& table = Loaded({{"GREETING", "Hello, %1%! You have %2% coins."},
                                {"SALE", "50%% off"},
                                {"SHOP", "the %NAME% shop"},
                                {"NAME", "Nelo's %1%"}});
  // "%1%" takes "Ana" and "%2%" takes "12"; the text around them is copied as it stands.
  EXPECT_EQ(Text(table.GetString("GREETING", "Ana", "12")), "Hello, Ana! You have 12 coins.");
  EXPECT_EQ(Text(table.GetString("SALE")), "50% off");
  // A referenced label is inserted as stored, not expanded again.
  EXPECT_EQ(Text(table.GetString("SHOP", "x")), "the Nelo's %1% shop");
  // Arguments: "%%" is a percent sign, "%LABEL%" the label's stored text, others as they are.
  EXPECT_EQ(Text(table.GetString("GREETING", "%%", "%NAME%")),
            "Hello, %! You have Nelo's %1% coins.");
  // Through GetString an argument not given is empty.
  EXPECT_EQ(Text(table.GetString("GREETING", "Ana")), "Hello, Ana! You have  coins.");
  // Not one of these lookups failed or met an unmatched percent sign, so nothing was traced.
  EXPECT_TRUE(mLines.empty());
}

TEST_F(StringTableTest, MissingLabelGivesHashesAndTraces) {
  TStringTable& table = Loaded({{"A", "a"}});
  EXPECT_EQ(Text(table.GetString("NOPE")), "#####");
  EXPECT_EQ(mLines, (std::vector<std::string>{" ##### : Missing string for label 'NOPE'"}));
  mLines.clear();
  table.SetQuiet(true);
  // Quiet silences the trace but leaves the answer unchanged.
  EXPECT_EQ(Text(table.GetString("NOPE")), "#####");
  EXPECT_TRUE(mLines.empty());
}

TEST_F(StringTableTest, FailedExpansionGivesHashes) {
  TStringTable& table = Loaded({{"TWO", "%1% and %2%"},
                                {"REF", "see %GONE%"},
                                {"ARG", "[%1%]"},
                                {"OPEN", "100% sure"},
                                {"TAIL", "ends in %"}});
  const str one[] = {"first"};
  // The count is 1, so "%2%" is out of range and spoils the whole text, although "%1%" could be
  // filled.
  EXPECT_EQ(Text(table.GetStringN("TWO", 1, one)), "#####");
  EXPECT_EQ(Text(table.GetString("REF")), "#####");
  EXPECT_EQ(Text(table.GetString("ARG", "%GONE%")), "#####");
  // An argument that starts with '%' must be "%%" or a closed label reference; "%x" and the single
  // "%" below are neither.
  EXPECT_EQ(Text(table.GetString("ARG", "%x")), "#####");
  EXPECT_EQ(Text(table.GetString("ARG", "%")), "#####");
  // With no closing sign, " sure" is taken as a label name; no such label exists, so the lookup
  // fails.
  EXPECT_EQ(Text(table.GetString("OPEN")), "#####");
  // A lone '%' at the very end is kept.
  EXPECT_EQ(Text(table.GetString("TAIL")), "ends in %");
  // Unmatched signs are traced during expansion, so for OPEN that line comes before the
  // missing-string line. TAIL has the first kind alone because its lookup succeeds. The message's
  // "%%" comes out of Format as one '%'.
  EXPECT_EQ(mLines, (std::vector<std::string>{
                        " ##### : Missing string for label 'TWO'",
                        " ##### : Missing string for label 'REF'",
                        " ##### : Missing string for label 'ARG'",
                        " ##### : Missing string for label 'ARG'",
                        " ##### : Missing string for label 'ARG'",
                        "Non-matched percent (%) escape found in '100% sure'",
                        " ##### : Missing string for label 'OPEN'",
                        "Non-matched percent (%) escape found in 'ends in %'",
                    }));
}

TEST_F(StringTableTest, ExpandNeverReadsPastTheArguments) {
  TStringTable& table = Loaded({{"L", "label text"}});
  // One argument in an array of one: items beyond it insert nothing (the sanitizer would see a
  // read past the array).
  const str one[] = {"A"};
  // Without an ok flag, out-of-range items insert nothing: "A" and the four dashes remain. The
  // last number has eleven digits and is rejected before any conversion.
  EXPECT_EQ(Text(table.Expand("%1%-%2%-%9%-%0%-%99999999999%", 1, one)), "A----");
  // With no arguments "%1%" vanishes, and the sign after it opens "%L%" instead of forming a "%%"
  // pair.
  EXPECT_EQ(Text(table.Expand("%1%%L%", 0, nullptr)), "label text");
  bool ok = true;
  EXPECT_EQ(Text(table.Expand("%1%-%2%", 1, one, &ok)), "A-");
  // The same out-of-range item counts as a failure once an ok flag is passed, though the text is
  // still returned.
  EXPECT_FALSE(ok);
  ok = true;
  // Read from the left as "%%", "%1%", "%%", which gives a percent sign, "A" and a percent sign.
  EXPECT_EQ(Text(table.Expand("%%%1%%%", 1, one, &ok)), "%A%");
  EXPECT_TRUE(ok);
}

TEST_F(StringTableTest, SpreadsheetCells) {
  std::string sheet =
      "<Row><Cell><Data>A&amp;B</Data></Cell><Cell><Data>x &lt;&#65;&#x42;&gt; &quot;q&quot;</Data>"
      "</Cell></Row>"
      "<Row><Cell><Data>SPACE </Data></Cell><Cell><Data>with space</Data></Cell></Row>"
      "<Row><Cell><Data>SPACE</Data></Cell><Cell><Data>without</Data></Cell></Row>"
      "<Row><Cell><Data>RICH</Data></Cell><Cell><Data ss:Type=\"String\">Hello <B>bold</B> end"
      "</Data></Cell></Row>"
      "<Row><Cell><Data>ONLYLABEL</Data></Cell><Cell></Cell></Row>"
      "<Row><Cell><Data>EXTRA</Data></Cell><Cell><Data>two</Data></Cell><Cell><Data>three</Data>"
      "</Cell></Row>"
      "<Row><Cell>no cell</Cell></Row><Row>";
  TStringTable table;
  ASSERT_TRUE(table.Load(UserFile("cells.xml", sheet)));
  // The label is decoded as well, so it is found under "A&B" and not under its escaped spelling.
  // In the text, decimal 65 is 'A' and hexadecimal 42 is 'B'.
  EXPECT_EQ(Text(table.GetString("A&B")), "x <AB> \"q\"");
  // Spaces in a label are kept, so this and the next are two separate entries.
  EXPECT_EQ(Text(table.GetString("SPACE ")), "with space");
  EXPECT_EQ(Text(table.GetString("SPACE")), "without");
  // The cell's text stops at the inline bold tag, with the space before it kept.
  EXPECT_EQ(Text(table.GetString("RICH")), "Hello ");
  EXPECT_TRUE(table.HasString("ONLYLABEL"));
  EXPECT_EQ(Text(table.GetString("ONLYLABEL")), "");
  EXPECT_EQ(Text(table.GetString("EXTRA")), "two");
  // The last two rows have no data cell and add nothing, which leaves six labels.
  EXPECT_EQ(table.GetCount(), 6u);
}

TEST_F(StringTableTest, LaterFileWinsAndClearAndLoadEmpties) {
  TStringTable table;
  ASSERT_TRUE(table.Load(UserFile("one.xml", Sheet({{"A", "one"}, {"B", "bee"}}))));
  ASSERT_TRUE(table.Load(UserFile("two.xml", Sheet({{"A", "two"}}))));
  // The second file replaces A alone; B keeps the text from the first.
  EXPECT_EQ(Text(table.GetString("A")), "two");
  EXPECT_EQ(Text(table.GetString("B")), "bee");
  ASSERT_TRUE(table.ClearAndLoad("user:two.xml"));
  EXPECT_FALSE(table.HasString("B"));
  EXPECT_FALSE(table.Load("user:missing.xml"));
  // The table is emptied before the file is looked for, hence the count of 0 after this failure.
  EXPECT_FALSE(table.ClearAndLoad("user:missing.xml"));
  EXPECT_EQ(table.GetCount(), 0u);
}

TEST_F(StringTableTest, PackedStringFileLoadsLikeThePlainOne) {
  std::string sheet = Sheet({{"A", "caf\xC3\xA9 %1%"}, {"B", "b"}});
  TStringTable plain, packed;
  ASSERT_TRUE(plain.Load(UserFile("s.xml", sheet)));
  ASSERT_TRUE(packed.Load(UserFile("s.zxml", PackZxml(sheet))));
  EXPECT_EQ(packed.GetCount(), plain.GetCount());
  // The accented letter and the argument show that unpacking gives the same bytes as the plain
  // file.
  EXPECT_EQ(Text(packed.GetString("A", "1")), Text(plain.GetString("A", "1")));

  std::string broken = PackZxml(sheet);
  broken[8] ^= 0x40;  // the unpacked size no longer matches
  EXPECT_FALSE(packed.Load(UserFile("broken.zxml", broken)));
  EXPECT_EQ(mLines, (std::vector<std::string>{"Unreadable ZXML string file 'user:broken.zxml'"}));
}

TEST_F(StringTableTest, StringTestMasksTexts) {
  // Set before the first lookup, since the value read then is the one that is kept.
  TPlatform::SetSetting("stringtest", "1");
  TStringTable& table = Loaded({{"TWO", "Hello world"}, {"ACCENT", "caf\xC3\xA9 \xE2\x82\xAC%1%"}});
  EXPECT_EQ(Text(table.GetString("TWO")), "xxxxx xxxxx");
  // Four characters, a space, then the euro sign and the two digits of the argument: "xxxx xxx",
  // whatever the byte lengths.
  EXPECT_EQ(Text(table.GetString("ACCENT", "12")), "xxxx xxx");
  // The switch is kept once read.
  TPlatform::SetSetting("stringtest", "0");
  EXPECT_EQ(Text(table.GetString("TWO")), "xxxxx xxxxx");
  TStringTable::ForgetStringTestSetting();
  EXPECT_EQ(Text(table.GetString("TWO")), "Hello world");
  EXPECT_EQ(Text(table.GetString("MISSING")), "#####");
}

}  // namespace
}  // namespace FW51
