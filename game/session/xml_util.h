#pragma once
// Readers of numbers in the game's XML data: a missing or unreadable value reads as 0.
#include <tinyxml.h>

#include "core/str.h"

class TXmlUtil {
 public:
  // The attribute as an integer; 0 when the element or attribute is missing or not a number.
  static int GetIntAttribute(const TiXmlElement* element, const char* name);
  // The attribute read as a double, answered as a float; 0 when the query fails.
  static float GetFloatAttribute(const TiXmlElement* element, const char* name);
  // The attribute's text; "" when the element or attribute is missing.
  static FW51::str GetStringAttribute(const TiXmlElement* element, const char* name);
  // The element's text as a number (its leading number); 0 for a missing text.
  static int GetIntText(const TiXmlElement* element);
  static float GetFloatText(const TiXmlElement* element);
};
