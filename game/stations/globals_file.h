#pragma once
// The globals file "config/global.xml": a "dataroot" element holding one "globals" element,
// whose child elements are the settings, each with its value as text.
#include <tinyxml.h>

inline constexpr const char* kGlobalsFile = "config/global.xml";
// The walking speed (px/s) of the heroine and the helpers who walk by themselves.
inline constexpr const char* kWaiterSpeedSetting = "waiterSpeed";

// The setting's element, or null when the document (may be null), its root or the setting is
// missing.
inline const TiXmlElement* FindGlobalSetting(const TiXmlDocument* globals, const char* key) {
  const TiXmlElement* root = globals ? globals->FirstChildElement("dataroot") : nullptr;
  const TiXmlElement* values = root ? root->FirstChildElement("globals") : nullptr;
  return values ? values->FirstChildElement(key) : nullptr;
}
