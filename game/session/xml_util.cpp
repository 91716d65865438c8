/*
 * Wraps TinyXML's attribute and text access so that callers can chain lookups without checks: a
 * null element, a missing attribute or a failed conversion ends as 0 or an empty string.
 */
#include "game/session/xml_util.h"

#include "core/str.h"

namespace {

FW51::str TextOf(const TiXmlElement* element) {
  // GetText gives null for an element without text, such as <z/>, which becomes an empty string
  // here.
  const char* text = element ? element->GetText() : nullptr;
  return FW51::str(text ? text : "");
}

}  // namespace

int TXmlUtil::GetIntAttribute(const TiXmlElement* element, const char* name) {
  int value = 0;
  if (!element || element->QueryIntAttribute(name, &value) != TIXML_SUCCESS) return 0;
  return value;
}

float TXmlUtil::GetFloatAttribute(const TiXmlElement* element, const char* name) {
  double value = 0;
  if (!element || element->QueryDoubleAttribute(name, &value) != TIXML_SUCCESS) return 0;
  return static_cast<float>(value);
}

FW51::str TXmlUtil::GetStringAttribute(const TiXmlElement* element, const char* name) {
  const char* text = element ? element->Attribute(name) : nullptr;
  return FW51::str(text ? text : "");
}

int TXmlUtil::GetIntText(const TiXmlElement* element) { return TextOf(element).ToInt(); }

float TXmlUtil::GetFloatText(const TiXmlElement* element) { return TextOf(element).ToFloat(); }
