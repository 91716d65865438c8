#include "game/sim/customer_type.h"

#include <array>

#include "core/xml_document.h"
#include "game/session/xml_util.h"

namespace {

constexpr const char* kColorsFile = "customers/colors.xml";
constexpr const char* kColorsRoot = "colors";

// Element names of the colours in reading order, with their index.
constexpr struct {
  const char* name;
  int index;
} kColorElements[] = {{"red", eColorRed},       {"green", eColorGreen},   {"blue", eColorBlue},
                      {"purple", eColorPurple}, {"yellow", eColorYellow}, {"grey", eColorGrey},
                      {"black", eColorBlack}};

std::array<FW51::TColor, eColorCount> gColors = [] {
  std::array<FW51::TColor, eColorCount> colors;
  colors.fill(FW51::TColor(0, 0, 0, 1));
  return colors;
}();

}  // namespace

void LoadCustomerColors() {
  FW51::TXmlDocument document;
  document.LoadFileByName(kColorsFile);
  const TiXmlElement* root = document.FirstChildElement(kColorsRoot);
  if (!root) return;
  for (const auto& entry : kColorElements) {
    const TiXmlElement* element = root->FirstChildElement(entry.name);
    if (!element) continue;
    gColors[static_cast<size_t>(entry.index)] =
        FW51::TColor(TXmlUtil::GetFloatAttribute(element, "r") / 255.0f,
                     TXmlUtil::GetFloatAttribute(element, "g") / 255.0f,
                     TXmlUtil::GetFloatAttribute(element, "b") / 255.0f, 1.0f);
  }
}

FW51::TColor GetCustomerColor(int index) {
  if (index < 0 || index >= eColorCount) return FW51::TColor(0, 0, 0, 1);
  return gColors[static_cast<size_t>(index)];
}
