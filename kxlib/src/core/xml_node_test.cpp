/*
 * Checks the XML tree, its parser and the character source below it. Most tests parse a short text
 * and compare child names, text and attributes with what a tolerant reader should keep; others go
 * through files in the user area, plain and packed. Debug output is captured where a message is
 * expected. The last test swaps in a subclass that logs each parsing step, which pins down their
 * order.
 */
#include "core/xml_node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file.h"
#include "core/system.h"
#include "core/xml_document.h"
#include "core/zxml.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

std::string Text(const str& s) { return s.c_str(); }

class XmlNodeTest : public ::testing::Test {
 protected:
  // The file map and folder roots are shared by the whole process, so each test starts from the
  // defaults and leaves no mapping behind.
  void SetUp() override {
    ClearFileMap();
    const TFolderRoots roots = GetDefaultFolderRoots();
    SetFolderRoots(roots.user, roots.common, roots.desktop, roots.cache);
  }
  void TearDown() override { ClearFileMap(); }

  static str UserFile(const std::string& name, const std::string& bytes) {
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_TRUE(kxtest::WriteFile(kxtest::UserDir() + "/" + name, bytes));
    return str(("user:" + name).c_str());
  }
};

// The names of a node's children in order.
std::vector<std::string> ChildNames(TXmlNode& node) {
  std::vector<std::string> names;
  str name;
  TXmlNode* child = nullptr;
  // The cursor belongs to the node, so without the reset a second call on the same node would
  // return nothing.
  node.ResetChildIterator();
  while (node.NextChild(name, child)) names.push_back(Text(name));
  return names;
}

struct TAttr {
  std::string name, value;
  bool quoted;
  bool operator==(const TAttr&) const = default;
};

// Looks up just the names a to d; an attribute with any other name does not show in the result.
std::vector<TAttr> Attributes(const TXmlNode& node) {
  std::vector<TAttr> out;
  for (std::string name : {"a", "b", "c", "d"}) {
    str value;
    // Starts as true so that a lookup which fails to reset it for a missing attribute would add a
    // wrong entry.
    bool quoted = true;
    node.GetAttribute(value, name.c_str(), &quoted);
    if (!value.IsEmpty() || quoted) out.push_back({name, Text(value), quoted});
  }
  return out;
}

TEST_F(XmlNodeTest, ReadsElementsTextAndAttributes) {
  TXmlNode root;
  root.ParseText(
      "<?xml version=\"1.0\"?>\n<!-- several words of comment -->\n"
      "<prefs a=1 b=\"two words\" c='single'>\n"
      "  <item>  some\n\t  words   here &amp; there </item>\n"
      "  <empty/><also></also>\n"
      "</prefs>");
  // The declaration and the comment become children too, named by their first token.
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"?xml", "!--", "prefs"}));
  TXmlNode* comment = root.FindChild("!--");
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(comment->GetChildCount(), 0u);
  str name, value;
  comment->ResetAttributeIterator();
  // The words of the comment are read like attribute names, but with no '=' among them none is
  // stored.
  EXPECT_FALSE(comment->NextAttribute(name, value));

  TXmlNode* prefs = root.FindChild("prefs");
  ASSERT_NE(prefs, nullptr);
  // Only double quotes delimit a value, so the single quotes around c stay in its text and it
  // counts as unquoted.
  EXPECT_EQ(
      Attributes(*prefs),
      (std::vector<TAttr>{{"a", "1", false}, {"b", "two words", true}, {"c", "'single'", false}}));
  EXPECT_EQ(ChildNames(*prefs), (std::vector<std::string>{"item", "empty", "also"}));
  EXPECT_EQ(Text(prefs->FindChild("item")->GetText()), "some words here & there");
  EXPECT_EQ(prefs->FindChild("empty")->GetChildCount(), 0u);
  EXPECT_EQ(prefs->FindChild("also")->GetChildCount(), 0u);
  EXPECT_EQ(prefs->FindChild("missing"), nullptr);

  std::vector<std::string> seen;
  prefs->ResetAttributeIterator();
  while (prefs->NextAttribute(name, value)) seen.push_back(Text(name) + "=" + Text(value));
  EXPECT_EQ(seen, (std::vector<std::string>{"a=1", "b=two words", "c='single'"}));
}

TEST_F(XmlNodeTest, EntitiesAndCharacterReferences) {
  // The hexadecimal reference has no digit right after "&#", so it reads as 0 and vanishes:
  // "x&#x41;y" gives "xy". In "&#65 no end" the token stops at the space without a ';', so it
  // stays as written. The zero child counts show that a decoded '<' never opens a tag.
  const struct {
    const char* xml;
    const char* text;
    size_t children;
  } cases[] = {
      {"<t>&lt;b&gt;</t>", "<b>", 0},
      {"<t>&#65;</t>", "A", 0},
      {"<t>x&#x41;y</t>", "xy", 0},
      {"<t>&#0;z</t>", "z", 0},
      {"<t>&#65 no end</t>", "&#65 no end", 0},
      {"<t>&quot;&apos;&unknown;</t>", "\"'&unknown;", 0},
      {"<t>&lt; b &gt;</t>", "< b >", 0},
  };
  for (const auto& c : cases) {
    TXmlNode root;
    root.ParseText(c.xml);
    TXmlNode* t = root.FindChild("t");
    ASSERT_NE(t, nullptr) << c.xml;
    EXPECT_EQ(Text(t->GetText()), c.text) << c.xml;
    EXPECT_EQ(t->GetChildCount(), c.children) << c.xml;
  }
}

TEST_F(XmlNodeTest, FourByteCharacterInPlainAndPackedFiles) {
  const std::string xml = "<t>\xF0\x9F\x8D\xB2</t>";
  for (const str& path : {UserFile("plain.xml", xml), UserFile("packed.xml", PackZxml(xml))}) {
    TXmlNode root;
    root.ParseFile(path);
    TXmlNode* t = root.FindChild("t");
    ASSERT_NE(t, nullptr) << Text(path);
    // F0 9F 8D B2 must come out as one code point: 0, then 0x1F, 0x7CD and 0x1F372 as each byte
    // adds six bits.
    EXPECT_EQ(t->GetText().GetChar(0), 0x1F372) << Text(path);
    EXPECT_EQ(t->GetText().Length(), 1) << Text(path);
  }
}

TEST_F(XmlNodeTest, MissingFileOrBrokenContainerLeavesTheNodeEmpty) {
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
  TXmlNode missing;
  missing.ParseFile("user:none.xml");
  EXPECT_EQ(missing.GetChildCount(), 0u);
  // The change below leaves the leading magic alone, so the file still counts as a container and
  // fails while unpacking instead of being parsed as text.
  std::string container = PackZxml("<a/>");
  container[8] = 9;  // a wrong unpacked size
  TXmlNode broken;
  broken.ParseFile(UserFile("broken.zxml", container));
  EXPECT_EQ(broken.GetChildCount(), 0u);
  // A single line is expected: the broken container reports itself, the missing file stays silent.
  EXPECT_EQ(lines, (std::vector<std::string>{"Unreadable ZXML container"}));
}

TEST_F(XmlNodeTest, ToleratesMalformedMarkup) {
  TXmlNode root;
  // "</wrong>" closes b although the names differ, so "after" lands in the text of a. The '<'
  // inside the quoted string does not start a tag.
  root.ParseText("<a x y=1 >stray = > \"quoted <text>\" <b></wrong> after </a> <c/>");
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "c"}));
  TXmlNode* a = root.FindChild("a");
  // A name without '=' is dropped; stray '=' and '>' in content are text.
  EXPECT_EQ(Attributes(*a), (std::vector<TAttr>{}));
  // The helper above does not look for y, so it is fetched by name.
  str y;
  a->GetAttribute(y, "y");
  EXPECT_EQ(Text(y), "1");
  EXPECT_EQ(Text(a->GetText()), "stray = > quoted <text> after");
  EXPECT_EQ(ChildNames(*a), (std::vector<std::string>{"b"}));

  TXmlNode cut;
  // The open quote swallows the rest of the input, yet the elements created before the end remain.
  cut.ParseText("<a><b attr=\"never closed");
  EXPECT_EQ(ChildNames(cut), (std::vector<std::string>{"a"}));
}

TEST_F(XmlNodeTest, NestingBeyondTheLimitEndsTheParse) {
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
  std::string deep;
  // No tag is ever closed, so each one would add a level of recursion if the limit did not stop
  // it.
  for (int i = 0; i < 100000; ++i) deep += "<n>";
  TXmlNode root;
  root.ParseText(deep.c_str());
  int depth = 0;
  // Each node has at most one child here, so following the first "n" counts the levels below the
  // root.
  for (TXmlNode* node = &root; node->GetChildCount() > 0; node = node->FindChild("n")) ++depth;
  EXPECT_EQ(depth, kXmlMaxDepth);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"XML nested deeper than 256 levels; the rest is not read"}));
}

TEST(GetCharTest, DecodesUtf8WithPushback) {
  const std::string bytes = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x85Z";
  TGetCharString source(bytes.data(), bytes.size());
  EXPECT_EQ(source.GetChar(), 'A');
  EXPECT_EQ(source.GetChar(), 0xE9);
  // Pushed back between two multi-byte characters, to show that decoding carries on correctly at
  // the next byte.
  source.PushBack('/');
  source.PushBack('>');
  EXPECT_EQ(source.GetChar(), '/');
  EXPECT_EQ(source.GetChar(), '>');
  EXPECT_EQ(source.GetChar(), 0x20AC);
  EXPECT_EQ(source.GetChar(), 0x1F600);
  EXPECT_EQ(source.GetChar(), 0x05);  // a stray continuation byte loses its top bit
  EXPECT_EQ(source.GetChar(), 'Z');
  EXPECT_EQ(source.GetChar(), -1);
  source.Rewind();
  EXPECT_EQ(source.GetChar(), 'A');

  // The lead byte E2 calls for two more bytes and only one is there, so the partial character
  // reads as the end.
  const std::string cut = "\xE2\x82";
  TGetCharString shortSource(cut.data(), cut.size());
  EXPECT_EQ(shortSource.GetChar(), -1);
}

// A subclass sees every parsing step.
class TRecorder : public TXmlNode {
 public:
  std::vector<std::string>* log;
  explicit TRecorder(std::vector<std::string>* l) : log(l) {}
  // Children must be recorders as well, or the steps inside nested elements would not reach the
  // log. They all write to the one vector, which has to outlive the tree.
  TXmlNode* CreateChild(const str& name) override {
    log->push_back("create " + Text(name));
    return AppendChild(std::make_unique<TRecorder>(log), name);
  }
  void OnEndTag(const str& token) override { log->push_back("end " + Text(token)); }
  // Logs without calling the base class, so the text is not stored in the node.
  void AppendText(const str& text) override { log->push_back("text " + Text(text)); }
  void AddAttribute(const str& name, const str& value, bool quoted) override {
    log->push_back("attr " + Text(name) + "=" + Text(value) + (quoted ? " quoted" : ""));
  }
};

TEST(XmlNodeSubclassTest, SeesEveryParsingStep) {
  std::vector<std::string> log;
  TRecorder root(&log);
  root.ParseText("<a k=\"v\">hi<b/></a>");
  // "end /" is the empty element b, reported on b itself; "end /a" is the closing tag, reported on
  // a with its slash kept.
  EXPECT_EQ(log, (std::vector<std::string>{"create a", "attr k=v quoted", "text hi", "create b",
                                           "end /", "end /a"}));
}

}  // namespace
}  // namespace FW51
