/*
 * Holds the tint colours in one global table that starts black, fills it from the XML file and
 * hands out entries by index. A load scales each channel from 0..255 to 0..1 and replaces only the
 * entries named in the file, so loads add up until a reset. Lookups before the first load give
 * black.
 */
#include "game/sim/customer_colors.h"

#include <array>

#include "core/format.h"
#include "core/system.h"
#include "core/xml_document.h"
#include "game/session/xml_util.h"

namespace {

constexpr const char kRootElement[] = "colors";
constexpr const char kNotRead[] = "LoadCustomerColors: %1% could not be read; the colours stay";
constexpr float kChannelMax = 255.0f;

// The elements in the order they are read, with their colour index.
constexpr struct {
  const char* element;
  // Used unchecked to write gColors, so it must stay below kCustomerColorCount.
  int index;
} kColorElements[] = {{"red", 0},    {"green", 2}, {"blue", 1},  {"purple", 4},
                      {"yellow", 3}, {"grey", 5},  {"black", 6}};

struct TRgb {
  float r = 0;
  float g = 0;
  float b = 0;
};
std::array<TRgb, kCustomerColorCount> gColors{};

}  // namespace

void LoadCustomerColors() {
  FW51::TXmlDocument document;
  const TiXmlElement* root =
      document.LoadFileByName(kCustomerColorsFile) ? document.FirstChildElement(kRootElement)
                                                   : nullptr;
  // A failed load and a wrong root both end here, before any entry changes.
  if (!root) {
    FW51::TSystem::DebugOut(FW51::Format(kNotRead, kCustomerColorsFile));
    return;
  }
  for (const auto& entry : kColorElements) {
    const TiXmlElement* element = root->FirstChildElement(entry.element);
    if (!element) continue;
    gColors[entry.index] = {TXmlUtil::GetFloatAttribute(element, "r") / kChannelMax,
                            TXmlUtil::GetFloatAttribute(element, "g") / kChannelMax,
                            TXmlUtil::GetFloatAttribute(element, "b") / kChannelMax};
  }
}

FW51::TColor GetCustomerColor(int index) {
  if (index < 0 || index >= kCustomerColorCount) return {0, 0, 0, 1};
  const TRgb& rgb = gColors[index];
  return {rgb.r, rgb.g, rgb.b, 1};
}

void ResetCustomerColors() { gColors = {}; }
