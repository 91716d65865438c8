/*
 * Checks loading, printing and saving of XML documents through engine files, and the depth scan
 * that runs before TinyXML's parser. The fixture resets the file map and folder roots; most tests
 * then write bytes into the user folder, load them by their "user:" path and compare the printed
 * text or the error number. Plain and packed input must give the same document. The scan has its
 * own test, which needs no files and holds its answers against the tree TinyXML itself builds.
 */
#include "core/xml_document.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/file.h"
#include "core/zxml.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

std::string Text(const str& s) { return s.c_str(); }

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Nest(2) is "<e><e></e></e>": the elements lie inside one another, so the depth equals the number
// asked for.
std::string Nest(int depth) { return Repeat("<e>", depth) + Repeat("</e>", depth); }

class XmlDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearFileMap();
    const TFolderRoots roots = GetDefaultFolderRoots();
    SetFolderRoots(roots.user, roots.common, roots.desktop, roots.cache);
  }
  void TearDown() override { ClearFileMap(); }

  // Writes the bytes into the test's user folder; answers the virtual path.
  static str UserFile(const std::string& name, const std::string& bytes) {
    // googletest's ASSERT macros return without a value and cannot stand in a function that
    // answers one, so a failed write is reported here and the test goes on.
    EXPECT_TRUE(kxtest::WriteFile(kxtest::UserDir() + "/" + name, bytes));
    return str(("user:" + name).c_str());
  }
  static std::string ReadUserFile(const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(kxtest::ReadFile(kxtest::UserDir() + "/" + name, bytes));
    return bytes;
  }
};

const std::string kSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<settings>\n"
    "    <setting name=\"fps\" value=\"60\" />\n"
    "    <setting name=\"title\" value=\"Nelo &amp; co\" />\n"
    "    <note>some text</note>\n"
    "</settings>\n";

TEST_F(XmlDocumentTest, ZxmlContainerLoadsToTheSameDocumentAsItsXml) {
  TXmlDocument plain, packed;
  ASSERT_TRUE(plain.LoadFileByName(UserFile("settings.xml", kSettings)));
  ASSERT_TRUE(packed.LoadFileByName(UserFile("settings.zxml", PackZxml(kSettings))));
  EXPECT_EQ(Text(TXmlDocument::PrintToString(packed)), Text(TXmlDocument::PrintToString(plain)));
  // TinyXML's printer puts a space before "?>".
  std::string printed = kSettings;
  printed.replace(printed.find("?>"), 2, " ?>");
  EXPECT_EQ(Text(TXmlDocument::PrintToString(plain)), printed);
  const TiXmlElement* second = packed.RootElement()->FirstChildElement()->NextSiblingElement();
  ASSERT_NE(second, nullptr);
  // The entity is decoded in the tree and escaped again by the printer, which is why the printed
  // text above still holds "&amp;".
  EXPECT_STREQ(second->Attribute("value"), "Nelo & co");
  EXPECT_EQ(Text(str(packed.Value())), "user:settings.zxml");
}

TEST_F(XmlDocumentTest, ByteOrderMarkIsKeptOnSave) {
  const std::string bom = "\xEF\xBB\xBF";
  TXmlDocument with, without;
  ASSERT_TRUE(with.LoadFileByName(UserFile("bom.xml", bom + "<a>x</a>\n")));
  ASSERT_TRUE(without.LoadFileByName(UserFile("plain.xml", "<a>x</a>\n")));
  EXPECT_TRUE(with.HasByteOrderMark());
  EXPECT_FALSE(without.HasByteOrderMark());

  // The mark is no part of the tree: saving writes it from the flag that the load set, so both
  // documents print the same text after it.
  for (auto [document, name] : {std::pair{&with, "out-bom.xml"}, std::pair{&without, "out.xml"}}) {
    TFile out;
    ASSERT_TRUE(out.Open(str((std::string("user:") + name).c_str()), kFileModeWrite));
    EXPECT_TRUE(document->SaveFileByHandle(&out));
  }
  EXPECT_EQ(ReadUserFile("out-bom.xml"), bom + "<a>x</a>\n");
  EXPECT_EQ(ReadUserFile("out.xml"), "<a>x</a>\n");
  // A packed document with the mark keeps it as well.
  TXmlDocument packed;
  // The packed text has no final line break; the one expected below comes from the printer, which
  // ends the root element's line.
  ASSERT_TRUE(packed.LoadFileByName(UserFile("bom.zxml", PackZxml(bom + "<a>x</a>"))));
  EXPECT_EQ(Text(TXmlDocument::PrintToString(packed)), bom + "<a>x</a>\n");
}

TEST_F(XmlDocumentTest, CharacterReferencesAndEntities) {
  TXmlDocument document;
  ASSERT_TRUE(document.LoadFileByName(
      UserFile("refs.xml", "<r a=\"&#65;&lt;&#x42;\">&#65;&amp;&#x42;</r>")));
  // Decimal 65 is 'A' and hexadecimal 42 is 66, 'B'; the decoded '<' stays inside the value and
  // opens no element.
  EXPECT_STREQ(document.RootElement()->Attribute("a"), "A<B");
  EXPECT_STREQ(document.RootElement()->GetText(), "A&B");
}

TEST_F(XmlDocumentTest, LineEndsFoldToLineFeeds) {
  const std::string lf = "<a>\n<b>1</b>\n<c>2</c>\n</a>\n";
  std::string cr = lf, crlf;
  for (char& c : cr) c = c == '\n' ? '\r' : c;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  TXmlDocument a, b, c;
  ASSERT_TRUE(a.LoadFileByName(UserFile("lf.xml", lf)));
  ASSERT_TRUE(b.LoadFileByName(UserFile("cr.xml", cr)));
  ASSERT_TRUE(c.LoadFileByName(UserFile("crlf.xml", crlf)));
  EXPECT_EQ(Text(TXmlDocument::PrintToString(b)), Text(TXmlDocument::PrintToString(a)));
  EXPECT_EQ(Text(TXmlDocument::PrintToString(c)), Text(TXmlDocument::PrintToString(a)));
  // Text keeps one line feed per line end.
  TXmlDocument text;
  ASSERT_TRUE(text.LoadFileByName(UserFile("text.xml", "<t>one\r\ntwo\r\rthree</t>")));
  // This setting is shared by all TinyXML documents. The load's result is kept and asserted only
  // after the setting is back, since a failing ASSERT leaves the test at once and would leave it
  // off for later ones.
  TiXmlBase::SetCondenseWhiteSpace(false);
  TXmlDocument kept;
  bool loaded = kept.LoadFileByName(UserFile("kept.xml", "<t>one\r\ntwo\r\rthree</t>"));
  TiXmlBase::SetCondenseWhiteSpace(true);
  ASSERT_TRUE(loaded);
  // The pair \r\n gives one line feed, while \r\r is two line ends and gives two.
  EXPECT_STREQ(kept.RootElement()->GetText(), "one\ntwo\n\nthree");
}

TEST_F(XmlDocumentTest, PrintToStringLayout) {
  TXmlDocument empty;
  // The document takes ownership of the linked element and deletes it.
  empty.LinkEndChild(new TiXmlElement("a"));
  EXPECT_EQ(Text(TXmlDocument::PrintToString(empty)), "<a />\n");

  TXmlDocument nested;
  ASSERT_TRUE(nested.LoadFileByName(UserFile("n.xml", "<a><b><c x='1'/></b></a>")));
  EXPECT_EQ(Text(TXmlDocument::PrintToString(nested)),
            "<a>\n    <b>\n        <c x=\"1\" />\n    </b>\n</a>\n");
}

TEST_F(XmlDocumentTest, LoadFileByValueUsesTheDocumentsName) {
  UserFile("named.xml", "<named/>");
  TXmlDocument document(str("user:named.xml"));
  ASSERT_TRUE(document.LoadFileByValue());
  EXPECT_STREQ(document.RootElement()->Value(), "named");
}

TEST_F(XmlDocumentTest, FailuresGiveTheEnginesErrorNumbers) {
  const std::string good = PackZxml("<a>text</a>");
  std::string stream = good.substr(kZxmlHeaderSize);
  // Builds a container header by hand: the magic, then both sizes in four bytes, lowest byte
  // first. 0x7FFFFFFF becomes FF FF FF 7F.
  auto header = [](uint32_t packed, uint32_t unpacked) {
    std::string out(kZxmlMagic);
    for (uint32_t v : {packed, unpacked}) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    return out;
  };
  const uint32_t packedSize = static_cast<uint32_t>(stream.size());
  // The packed text "<a>text</a>" has 11 characters, so an unpacked size of 11 is right and 10 is
  // one short. The header cut short needs an explicit length because its literal holds a NUL.
  // White space only passes the file length check, and TinyXML then reports its error 12, which is
  // the engine's 13. The 300 open elements are refused by the scan before TinyXML can miss their
  // end tags.
  const struct {
    const char* what;
    std::string bytes;
    int error;
  } cases[] = {
      {"empty file", "", kXmlErrorDocumentEmpty},
      {"white space only", "  \n ", kXmlErrorDocumentEmpty},
      {"unpacked size wrong", header(packedSize, 10) + stream, kXmlErrorBadContainer},
      {"unpacked size implausible", header(packedSize, 0x7FFFFFFF) + stream, kXmlErrorBadContainer},
      {"header cut short", std::string("ZXML\x05\x00", 6), kXmlErrorBadContainer},
      {"packed size beyond the file", header(packedSize + 100, 11) + stream, kXmlErrorOpeningFile},
      {"corrupt stream", header(packedSize, 11) + std::string(packedSize, '\x11'),
       kXmlErrorBadContainer},
      {"mismatched end tag", "<a></b>", kXmlErrorReadingEndTag},
      {"unclosed element", "<a><b></b>", kXmlErrorReadingElementValue},
      {"bad attribute", "<a b=\"1\"c/>", kXmlErrorReadingAttributes},
      {"text at the top", "just text", kXmlErrorDocumentEmpty},
      {"nested too deep", Repeat("<e>", 300), kXmlErrorTooDeep},
  };
  for (const auto& c : cases) {
    TXmlDocument document;
    EXPECT_FALSE(document.LoadFileByName(UserFile("bad.xml", c.bytes))) << c.what;
    EXPECT_TRUE(document.Error()) << c.what;
    EXPECT_EQ(document.GetErrorId(), c.error) << c.what;
  }

  TXmlDocument missing;
  EXPECT_FALSE(missing.LoadFileByName("user:nothing-here.xml"));
  EXPECT_EQ(missing.GetErrorId(), kXmlErrorOpeningFile);
  TXmlDocument noHandle;
  EXPECT_FALSE(noHandle.LoadFileByHandle(nullptr));
  EXPECT_EQ(noHandle.GetErrorId(), kXmlErrorOpeningFile);

  // A good load after a bad one clears the error.
  TXmlDocument reused;
  EXPECT_FALSE(reused.LoadFileByName(UserFile("bad2.xml", "<a>")));
  EXPECT_TRUE(reused.LoadFileByName(UserFile("good.xml", "<a/>")));
  EXPECT_EQ(reused.GetErrorId(), kXmlNoError);
  // Loading clears the tree first; without that the new root would be linked beside whatever the
  // failed load left.
  EXPECT_EQ(reused.RootElement()->NextSiblingElement(), nullptr);
}

TEST_F(XmlDocumentTest, NestingUpToTheLimitLoadsAndBeyondItIsRefusedWithoutRecursing) {
  TXmlDocument atLimit;
  EXPECT_TRUE(atLimit.LoadFileByName(UserFile("limit.xml", Nest(kXmlMaxDepth))));
  // Far deeper than any stack could take if TinyXML were let loose on it.
  for (const std::string& deep : {Nest(kXmlMaxDepth + 1), Repeat("<a b='1'>", 100000)}) {
    TXmlDocument document;
    EXPECT_FALSE(document.LoadFileByName(UserFile("deep.xml", deep)));
    EXPECT_EQ(document.GetErrorId(), kXmlErrorTooDeep);
  }
  TXmlDocument parsed;
  // Calls Parse directly, as the depth check sits there and must hold for text that comes from no
  // file.
  parsed.Parse(Nest(100000).c_str());
  EXPECT_EQ(parsed.GetErrorId(), kXmlErrorTooDeep);
}

// The scan must follow TinyXML wherever TinyXML's own rules hide markup: in comments, CDATA,
// quoted values, character references and UTF-8 sequences.
TEST(TinyXmlDepthScanTest, AgreesWithTinyXml) {
  // Takes itself as an argument because a lambda cannot name itself. Only elements add a level, so
  // for "<a><b/></a>" b answers 1, a answers 2, and the document node passes on 2.
  auto depthOf = [](const TiXmlNode* node, auto&& self) -> int {
    int deepest = 0;
    for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling()) {
      deepest = std::max(deepest, self(c, self));
    }
    return node->ToElement() ? deepest + 1 : deepest;
  };
  // In UTF-8 the byte E0 starts a three-byte sequence and swallows "<b", leaving a, c and d: depth
  // 3. Under latin1 it is one byte, so b counts too: 4. C3 takes one further byte, the '<', and
  // "b/>" is left as text. In "&#<b>#1;" the digits are read back from the ';' to the nearest '#',
  // so the b before it never opens. "</x>" at the top and "<1a>" read as unknown tags, which add
  // no level.
  const struct {
    const char* text;
    int depth;
  } cases[] = {
      {"<a><b><c/></b></a>", 3},
      {"<a><!-- <b><c><d> --></a>", 1},
      {"<a><![CDATA[<b><c>]]></a>", 1},
      {"<a x=\"<b><c>\"><d/></a>", 2},
      {"<a x='>'><b/></a>", 2},
      // A UTF-8 lead byte takes the next bytes with it, '<' included.
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE0<b><c><d/></c></a>", 3},
      {"<?xml version=\"1.0\" encoding=\"latin1\"?><a>\xE0<b><c><d/></c></b></a>", 4},
      {"\xEF\xBB\xBF<a>\xC3<b/></a>", 1},
      // A character reference reaches to the next ';' over anything before its digits.
      {"<a>&#<b>#1;<c/></a>", 2},
      {"<a>&#x<b>x1;<c/></a>", 2},
      // A document type ends at its first '>'; the text after it ends the document.
      {"<!DOCTYPE x [ <!ELEMENT a (b)> ]><a><b/></a>", 0},
      {"<!DOCTYPE x><a><b/></a>", 2},
      {"<a><b></b><b><c></c></b></a>", 3},
      {"</x><a><b/></a>", 2},
      {"<1a><b></b>", 1},
      {"text<a><b/></a>", 0},
  };
  for (const auto& c : cases) {
    std::string padded = std::string(c.text) + std::string(8, '\0');
    // The plain TinyXML class, since TXmlDocument would run the scan under test first; it adds no
    // padding either, hence the zeros above. Some cases are malformed, so the error is not looked
    // at: the tree built up to the stop is what counts.
    TiXmlDocument document;
    document.Parse(padded.c_str());
    EXPECT_EQ(depthOf(&document, depthOf), c.depth) << c.text;
    EXPECT_EQ(ScanTinyXmlDepth(padded.c_str(), TIXML_ENCODING_UNKNOWN, INT_MAX), c.depth) << c.text;
  }
  // Four levels against a limit of 2: the scan stops at the third start tag and answers 3, not 4.
  EXPECT_EQ(ScanTinyXmlDepth("<a><a><a><a></a></a></a></a>", TIXML_ENCODING_UNKNOWN, 2), 3);
}

TEST_F(XmlDocumentTest, SavingFailsOnAShortWriteOrAClosedHandle) {
  TXmlDocument document;
  ASSERT_TRUE(document.LoadFileByName(UserFile("doc.xml", kSettings)));
  TFile readOnly;
  ASSERT_TRUE(readOnly.Open("user:doc.xml", kFileModeRead));
  EXPECT_FALSE(document.SaveFileByHandle(&readOnly));
  TFile closed;
  EXPECT_FALSE(document.SaveFileByHandle(&closed));
  EXPECT_FALSE(document.SaveFileByHandle(nullptr));
  // The failed save through the read-only handle must leave the file's bytes as they were.
  EXPECT_EQ(ReadUserFile("doc.xml"), kSettings);
}

}  // namespace
}  // namespace FW51
