/*
 * Turns two XML attributes into a point; the scaled reader calls the plain one.
 */
#include "game/sim/xml_points.h"

#include "game/session/xml_util.h"

FW51::TVec2 ReadXmlPoint(const TiXmlElement* element, const char* xName, const char* yName) {
  return FW51::TVec2(TXmlUtil::GetFloatAttribute(element, xName),
                     TXmlUtil::GetFloatAttribute(element, yName));
}

FW51::TVec2 ReadWideArtPoint(const TiXmlElement* element, const char* xName, const char* yName) {
  const FW51::TVec2 point = ReadXmlPoint(element, xName, yName);
  // An offset of 30 becomes 15.999, so truncating it would give 15.
  return FW51::TVec2(point.x * kWideArtScale, point.y * kWideArtScale);
}
