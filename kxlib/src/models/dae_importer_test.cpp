/*
 * Checks how the importer reads sources, accessors, matrices, type names and document settings,
 * apart from any whole model. Most tests hand source elements directly to an importer of an empty
 * document and then look into its source store or ask for an accessor. Arrays are stored under
 * their own ids and accessors are found through the id of their source, so the tests name both.
 * The remaining tests call the static helpers or import short documents to see the unit, the
 * texture folder and the limit on array sizes.
 */
#include "models/dae_importer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/dae_test_fixtures.h"

namespace FW51 {
namespace {

using daetest::DaeTest;
using daetest::Document;

// An importer of an empty document, and sources parsed apart to hand to it.
class DaeSourceTest : public DaeTest {
 protected:
  // The empty document leaves the store without sources, so what a test finds there came from its
  // own Read calls.
  void SetUp() override {
    DaeTest::SetUp();
    Import(Document(""));
  }

  // Reads each "source" of the text, in order; their answers.
  std::vector<bool> Read(const std::string& sources) {
    // Each call replaces the parsed text, but the importer and its store carry on. Several calls
    // within one test therefore add up and need ids of their own.
    sourceDocument = std::make_unique<TXmlDocument>();
    // XML allows a single root element, so the sources are wrapped in one.
    sourceDocument->Parse(("<sources>" + sources + "</sources>").c_str(), nullptr,
                          TIXML_ENCODING_UTF8);
    EXPECT_FALSE(sourceDocument->Error());
    std::vector<bool> answers;
    for (const TiXmlElement* source = sourceDocument->RootElement()->FirstChildElement("source");
         source; source = source->NextSiblingElement("source")) {
      answers.push_back(importer->ReadSource(source));
    }
    return answers;
  }

  // The float accessor of a source id, through an input naming it.
  const TDaeFloatAccessor* FloatAccessor(const std::string& sourceId) {
    TiXmlElement input("input");
    input.SetAttribute("source", ("#" + sourceId).c_str());
    return importer->GetFloatAccessor(&input);
  }

  std::unique_ptr<TXmlDocument> sourceDocument;
};

TEST_F(DaeSourceTest, AFloatArrayWrappedOverLinesReadsAsIfSingleSpaced) {
  ASSERT_EQ(Read("<source id='a'><float_array id='a-array' count='6'>1 2 3\n\t4  5\r\n6"
                 "</float_array></source>"
                 "<source id='b'><float_array id='b-array' count='6'>1 2 3 4 5 6</float_array>"
                 "</source>"),
            (std::vector<bool>{true, true}));
  const TDaeSourceStore& store = importer->GetSourceStore();
  // The key is the id of the float_array, not that of the source around it.
  EXPECT_EQ(store.floatArrays.at("a-array"), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(store.floatArrays.at("a-array"), store.floatArrays.at("b-array"));
}

TEST_F(DaeSourceTest, ArraysKeepTheirCount) {
  // In each pair one text is shorter than its count and the other longer. Both kinds are cut at
  // the count, but only the int array is filled up with zeros.
  Read(
      "<source id='i'><int_array id='ints' count='4'>7 8\n9</int_array></source>"
      "<source id='j'><int_array id='cut' count='2'>1 2 3</int_array></source>"
      "<source id='f'><float_array id='short' count='5'>1 2</float_array></source>"
      "<source id='g'><float_array id='long' count='2'>1 2 3</float_array></source>");
  const TDaeSourceStore& store = importer->GetSourceStore();
  EXPECT_EQ(store.intArrays.at("ints"), (std::vector<int>{7, 8, 9, 0}));
  EXPECT_EQ(store.intArrays.at("cut"), (std::vector<int>{1, 2}));
  // A float array keeps only the numbers it holds: accessors needing more refuse it.
  EXPECT_EQ(store.floatArrays.at("short"), (std::vector<float>{1, 2}));
  EXPECT_EQ(store.floatArrays.at("long"), (std::vector<float>{1, 2}));
  // The store remembers the array read last, which an accessor can fall back on when it names its
  // own source. Reading a float array leaves the int pointer null, so only one kind is current.
  EXPECT_EQ(store.currentFloats, &store.floatArrays.at("long"));
  EXPECT_EQ(store.currentInts, nullptr);
  EXPECT_EQ(store.currentArrayId, str("long"));
}

TEST_F(DaeSourceTest, NameArraysAnswerFalseWhenShort) {
  // Too few names answer false, yet the names found are kept. Too many answer true and the surplus
  // is dropped. IDREF arrays land in the same map as Name arrays.
  EXPECT_EQ(Read("<source id='n'><Name_array id='names' count='3'>Root\nArm  Hand</Name_array>"
                 "</source>"
                 "<source id='s'><Name_array id='short' count='3'>Root Arm</Name_array></source>"
                 "<source id='r'><IDREF_array id='refs' count='1'>a b</IDREF_array></source>"),
            (std::vector<bool>{true, false, true}));
  const TDaeSourceStore& store = importer->GetSourceStore();
  EXPECT_EQ(store.nameArrays.at("names"), (std::vector<str>{"Root", "Arm", "Hand"}));
  EXPECT_EQ(store.nameArrays.at("short"), (std::vector<str>{"Root", "Arm"}));
  EXPECT_EQ(store.nameArrays.at("refs"), (std::vector<str>{"a"}));
}

TEST_F(DaeSourceTest, AnArrayReadBeforeIsNotReadAgain) {
  // Both sources carry an array with the id "shared". The second text is ignored, but its accessor
  // still counts, with its own stride over the first array.
  Read(
      "<source id='first'><float_array id='shared' count='3'>1 2 3</float_array>"
      "<technique_common><accessor source='#shared' count='1' stride='3'><param name='X'/>"
      "</accessor></technique_common></source>"
      "<source id='second'><float_array id='shared' count='3'>7 8 9</float_array>"
      "<technique_common><accessor source='#shared' count='3' stride='1'><param name='V'/>"
      "</accessor></technique_common></source>");
  const TDaeFloatAccessor* second = FloatAccessor("second");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->array, FloatAccessor("first")->array);
  // Element 2 at stride 1 is the third value: 3 from the first text, where a second reading would
  // have given 9.
  EXPECT_EQ(second->Get(2, 0), 3.0f);
}

TEST_F(DaeSourceTest, AccessorComponentsFollowTheNamedParams) {
  Read(
      "<source id='p'><float_array id='p-array' count='6'>1 2 3 4 5 6</float_array>"
      "<technique_common><accessor source='#p-array' count='2' stride='3'>"
      "<param name='X' type='float'/><param type='float'/><param name='Z' type='float'/>"
      "</accessor></technique_common></source>"
      "<source id='m'><float_array id='m-array' count='16'>0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"
      "</float_array><technique_common><accessor source='#m-array' count='1' stride='16'>"
      "<param name='T' type='FLOAT4X4'/></accessor></technique_common></source>");
  const TDaeFloatAccessor* p = FloatAccessor("p");
  ASSERT_NE(p, nullptr);
  // The unnamed param takes up a place in the stride without becoming a component, so offsets 0
  // and 2 remain.
  EXPECT_EQ(p->components, (std::vector<int>{0, 2}));
  EXPECT_EQ(p->Get(1, 0), 4.0f);
  // Component 1 is the param at offset 2, so element 1 reads index 1 * 3 + 2 = 5, which holds 6.
  EXPECT_EQ(p->Get(1, 1), 6.0f);
  EXPECT_EQ(p->Get(1, 2), 0.0f);  // a component the accessor lacks
  // One param of a matrix type stands for 16 components, and the type name may be in capitals.
  EXPECT_EQ(FloatAccessor("m")->components.size(), 16u);
}

TEST_F(DaeSourceTest, AccessorsNamingNoArray) {
  // Only the first answers false, as its accessor finds no array at all. The last has no accessor,
  // which is no failure in itself but leaves nothing to look up.
  EXPECT_EQ(Read("<source id='lost'><technique_common><accessor source='#nowhere' count='1'/>"
                 "</technique_common></source>"
                 // Named after its own source: the array read last.
                 "<source id='self'><float_array id='other' count='2'>5 6</float_array>"
                 "<technique_common><accessor source='#self' count='2'><param name='V'/>"
                 "</accessor></technique_common></source>"
                 "<source id='bare'><float_array id='bare-array' count='1'>1</float_array>"
                 "</source>"),
            (std::vector<bool>{false, true, true}));
  ASSERT_NE(FloatAccessor("self"), nullptr);
  // No stride is given, so the values are read one by one and element 1 is the second of them.
  EXPECT_EQ(FloatAccessor("self")->Get(1, 0), 6.0f);
  EXPECT_EQ(FloatAccessor("bare"), nullptr);
  EXPECT_EQ(FloatAccessor("lost"), nullptr);
}

TEST_F(DaeSourceTest, AccessorsOutsideTheirArrayAreNotSound) {
  // Six values throughout, with one component at offset 0. An accessor is sound when its last
  // element still lies inside: two elements of stride 3 start at 0 and 3, while a third would
  // start at 6.
  const struct {
    const char* accessor;
    bool sound;
  } kCases[] = {
      {"count='2' stride='3'", true},
      {"count='3' stride='3'", false},             // a third element past the six values
      {"count='2' stride='3' offset='3'", false},  // shifted past the end
      {"count='1' stride='3' offset='3'", true},
      {"count='6' stride='1'", true},
      {"count='0' stride='3'", false},  // unusable
      {"count='-1' stride='3'", false},
      {"count='1' stride='-3'", false},
      {"count='1' stride='3' offset='-1'", false},
  };
  int i = 0;
  for (const auto& row : kCases) {
    // A new id for each row, because an array whose id is already stored would not be read again.
    const std::string id = "s" + std::to_string(i++);
    Read("<source id='" + id + "'><float_array id='" + id +
         "-a' count='6'>1 2 3 4 5 6</float_array><technique_common><accessor source='#" + id +
         "-a' " + row.accessor + "><param name='X'/></accessor></technique_common></source>");
    const TDaeFloatAccessor* accessor = FloatAccessor(id);
    // An accessor exists even when it is not sound; whoever reads through it has to ask IsSound
    // first, as the skin code does.
    ASSERT_NE(accessor, nullptr) << row.accessor;
    EXPECT_EQ(accessor->IsSound(), row.sound) << row.accessor;
  }
  // With a component past the stride the last element reaches further.
  Read(
      "<source id='wide'><float_array id='wide-a' count='6'>1 2 3 4 5 6</float_array>"
      "<technique_common><accessor source='#wide-a' count='3' stride='2'>"
      "<param name='A' type='float4'/></accessor></technique_common></source>");
  // The last element starts at 4 and its fourth component lies at index 7, past the six values,
  // though the stride alone would have fitted.
  EXPECT_FALSE(FloatAccessor("wide")->IsSound());
}

TEST(DaeTypeSizeTest, TypeNamesIgnoreCase) {
  EXPECT_EQ(TDaeImporter::GetTypeSize("float4x4"), 16);
  EXPECT_EQ(TDaeImporter::GetTypeSize("FLOAT4X4"), 16);
  EXPECT_EQ(TDaeImporter::GetTypeSize("float3"), 3);
  // The size is not worked out from the digit: float7 gives 7, but float5 gives 1 like any unknown
  // name.
  EXPECT_EQ(TDaeImporter::GetTypeSize("float7"), 7);
  EXPECT_EQ(TDaeImporter::GetTypeSize("Int3x3"), 9);
  EXPECT_EQ(TDaeImporter::GetTypeSize("name"), 1);
  EXPECT_EQ(TDaeImporter::GetTypeSize("fx_sampler_wrap_common"), 1);
  EXPECT_EQ(TDaeImporter::GetTypeSize("float5"), 1);
  EXPECT_EQ(TDaeImporter::GetTypeSize(""), 1);
}

TEST(DaeMatrixTest, MatrixTextIsReadRowByRowWithTheTranslationScaled) {
  // Four numbers make a row, whatever the white space between them, and the translation is the
  // last number of the first three rows. Scaled by 0.01, 100, 200 and 300 become 1, 2 and 3, while
  // the 1 in the last row is not scaled.
  const TMat4 m = TDaeImporter::ReadMatrixText("1 0 0 100\n0 1 0 200\n\t0 0 1 300 0 0 0 1", 0.01f);
  EXPECT_EQ(m[0].x, 1.0f);
  EXPECT_FLOAT_EQ(m[0].w, 1.0f);
  EXPECT_FLOAT_EQ(m[1].w, 2.0f);
  EXPECT_FLOAT_EQ(m[2].w, 3.0f);
  EXPECT_EQ(m[3].w, 1.0f);
  // Numbers the text lacks keep the identity's values.
  const TMat4 shortText = TDaeImporter::ReadMatrixText("2 0 0 5", 1.0f);
  EXPECT_EQ(shortText[0].x, 2.0f);
  EXPECT_EQ(shortText[0].w, 5.0f);
  EXPECT_EQ(shortText[1].y, 1.0f);
  EXPECT_EQ(shortText[3].w, 1.0f);
  EXPECT_EQ(TDaeImporter::ReadMatrixText("", 1.0f), TMat4::Identity);
}

TEST_F(DaeSourceTest, AccessorMatrices) {
  // Four sources: two whole matrices, a matrix param without a name, a param of 4 components where
  // 16 are needed, and 20 values where two matrices take 32.
  Read(
      "<source id='two'><float_array id='two-a' count='32'>"
      "1 0 0 10 0 1 0 20 0 0 1 30 0 0 0 1  2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1</float_array>"
      "<technique_common><accessor source='#two-a' count='2' stride='16'>"
      "<param name='T' type='float4x4'/></accessor></technique_common></source>"
      "<source id='unnamed'><float_array id='un-a' count='16'>"
      "5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5</float_array>"
      "<technique_common><accessor source='#un-a' count='1' stride='16'>"
      "<param type='float4x4'/></accessor></technique_common></source>"
      "<source id='few'><float_array id='few-a' count='16'>"
      "5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5</float_array>"
      "<technique_common><accessor source='#few-a' count='1' stride='16'>"
      "<param name='A' type='float4'/></accessor></technique_common></source>"
      "<source id='short'><float_array id='short-a' count='20'>"
      "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 1 0 0 0</float_array>"
      "<technique_common><accessor source='#short-a' count='2' stride='16'>"
      "<param name='T' type='float4x4'/></accessor></technique_common></source>");
  std::vector<TMat4> matrices;
  ASSERT_TRUE(importer->ReadAccessorMatrices(*FloatAccessor("two"), 0.1f, matrices));
  ASSERT_EQ(matrices.size(), 2u);
  // The scale of 0.1 reaches the translation alone, turning 10 into 1. The second matrix shows it:
  // its 2 on the diagonal stays 2.
  EXPECT_FLOAT_EQ(matrices[0][0].w, 1.0f);
  EXPECT_FLOAT_EQ(matrices[0][2].w, 3.0f);
  EXPECT_EQ(matrices[1][1].y, 2.0f);
  // A stride of 16 without named components gives identities.
  ASSERT_TRUE(importer->ReadAccessorMatrices(*FloatAccessor("unnamed"), 1.0f, matrices));
  EXPECT_EQ(matrices, std::vector<TMat4>{TMat4::Identity});
  // Too few components, or too few values, give none.
  EXPECT_FALSE(importer->ReadAccessorMatrices(*FloatAccessor("few"), 1.0f, matrices));
  // The vector still held the identity from the call before, so a failed read must empty it and
  // not merely leave it alone.
  EXPECT_TRUE(matrices.empty());
  EXPECT_FALSE(importer->ReadAccessorMatrices(*FloatAccessor("short"), 1.0f, matrices));
}

TEST_F(DaeTest, UnitAndTextureFolder) {
  // The unit falls back to 1 when the meter is empty, not a number, zero, negative or infinite,
  // since such a factor would collapse, mirror or blow up every position.
  const struct {
    const char* meter;
    float unit;
  } kUnits[] = {{"0.01", 0.01f}, {"", 1.0f},    {"centimeter", 1.0f}, {"0", 1.0f},
                {"-2", 1.0f},    {"inf", 1.0f}, {"2.54e-2", 0.0254f}};
  for (const auto& row : kUnits) {
    EXPECT_FLOAT_EQ(Import(Document("", row.meter)).GetUnit(), row.unit) << row.meter;
  }
  // A unit element without a meter attribute counts as 1 as well.
  EXPECT_FLOAT_EQ(Import("<COLLADA><asset><unit/></asset></COLLADA>").GetUnit(), 1.0f);

  // The folder is "textures" beside the model: the last part of the model's name is replaced, and
  // a name without a folder gives "textures" alone.
  EXPECT_EQ(Import(Document(""), "models/chef").GetTextureFolder(), str("models/textures"));
  EXPECT_EQ(Import(Document(""), "chef").GetTextureFolder(), str("textures"));
  // This importer is built by hand to pass a folder of its own, so the document it reads is parsed
  // here. The given folder replaces the derived one and loses its closing slash.
  document = std::make_unique<TXmlDocument>();
  document->Parse(Document("").c_str());
  EXPECT_EQ(TDaeImporter("chef", document->RootElement(), "art/").GetTextureFolder(), str("art"));
  EXPECT_TRUE(importer->GetSuccess());
  EXPECT_TRUE(lines.empty());
}

TEST_F(DaeTest, ArraysBeyondTheValueCapAreRefused) {
  // One more than the cap, the smallest count that must be refused.
  const std::string over = std::to_string(TDaeImporter::kMaxValues + 1);
  // The text holds just three numbers, so it is the declared count that leads to the refusal, not
  // the length of the text.
  TDaeImporter& read = Import(Document(
      "<library_geometries><geometry id='g'><mesh><source id='s'><int_array id='huge' count='" +
      over + "'>1 2 3</int_array></source></mesh></geometry></library_geometries>"));
  EXPECT_FALSE(read.GetSuccess());
  // The array has an entry under its id all the same, but an empty one, so looking it up with at()
  // does not throw.
  EXPECT_TRUE(read.GetSourceStore().intArrays.at("huge").empty());
  EXPECT_TRUE(Traced("Collada models/x: int_array huge is not read"));
}

}  // namespace
}  // namespace FW51
