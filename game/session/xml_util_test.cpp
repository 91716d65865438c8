/*
 * Checks the XML readers on one parsed line that holds good, malformed and missing values, and on
 * null elements.
 */
#include "game/session/xml_util.h"

#include <gtest/gtest.h>

namespace {

TEST(XmlUtilTest, MissingOrUnreadableValuesReadAsZero) {
  TiXmlDocument document;
  document.Parse(R"(<e n="42" f="2.5" bad="abc" s="text"><t>17 apples</t><x>0.75</x><z/></e>)");
  const TiXmlElement* e = document.FirstChildElement("e");
  // The lines below call through e, so a failed parse has to stop the test here.
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(TXmlUtil::GetIntAttribute(e, "n"), 42);
  EXPECT_EQ(TXmlUtil::GetIntAttribute(e, "bad"), 0);
  EXPECT_EQ(TXmlUtil::GetIntAttribute(e, "missing"), 0);
  EXPECT_EQ(TXmlUtil::GetIntAttribute(nullptr, "n"), 0);
  // 2.5 and 0.75 are exact in binary, so narrowing from double loses nothing and plain equality
  // holds.
  EXPECT_EQ(TXmlUtil::GetFloatAttribute(e, "f"), 2.5f);
  EXPECT_EQ(TXmlUtil::GetFloatAttribute(e, "bad"), 0.0f);
  EXPECT_EQ(TXmlUtil::GetFloatAttribute(e, "missing"), 0.0f);
  EXPECT_EQ(TXmlUtil::GetStringAttribute(e, "s"), FW51::str("text"));
  EXPECT_EQ(TXmlUtil::GetStringAttribute(e, "missing"), FW51::str(""));
  // Element text gives its leading number, so "17 apples" reads as 17.
  EXPECT_EQ(TXmlUtil::GetIntText(e->FirstChildElement("t")), 17);
  EXPECT_EQ(TXmlUtil::GetFloatText(e->FirstChildElement("x")), 0.75f);
  EXPECT_EQ(TXmlUtil::GetIntText(e->FirstChildElement("z")), 0);
  EXPECT_EQ(TXmlUtil::GetFloatText(nullptr), 0.0f);
}

}  // namespace
