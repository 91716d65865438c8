/*
 * Turns the XML element of one customer type into a TCustomerType record, and also keeps a global
 * table of tint colours. TCustomerTypeTable owns the parsed document and FindType points into it,
 * so the table must outlive the elements it gives out. LoadCustomerType clears the record, looks
 * the type up and has ParseCustomerType go through the child elements in file order, matching
 * names against the key tables. CountGraphicOverrides uses the same lookup without filling a
 * record.
 */
#include "game/sim/customer_type.h"

#include <cstring>
#include <string_view>

#include "core/format.h"
#include "core/system.h"
#include "game/session/xml_util.h"

using FW51::str;

namespace {

constexpr const char* kRoot = "dataroot";
constexpr const char* kTypeId = "id";
constexpr const char* kGraphicType = "graphicType";
constexpr const char* kGraphicOverride = "graphicOverride";  // followed by 1 to 6
constexpr const char* kColorsFile = "customers/colors.xml";
constexpr const char* kColorsRoot = "colors";
constexpr const char* kColorsNotRead = "LoadCustomerColors: %1% could not be read; the colours stay";

// Element names of the colours in reading order, with their index.
constexpr struct {
  const char* name;
  int index;
} kColorElements[] = {{"red", eColorRed},       {"green", eColorGreen},   {"blue", eColorBlue},
                      {"purple", eColorPurple}, {"yellow", eColorYellow}, {"grey", eColorGrey},
                      {"black", eColorBlack}};

// Alpha is 1 in every entry, so an unloaded colour equals the answer for a bad index.
std::array<FW51::TColor, eColorCount> AllBlack() {
  std::array<FW51::TColor, eColorCount> colors;
  colors.fill(FW51::TColor(0, 0, 0, 1));
  return colors;
}

std::array<FW51::TColor, eColorCount> gColors = AllBlack();

// The keys of one value each: a float or integer field of the record.
struct TFloatKey {
  const char* name;
  // A pointer to member, so one loop can fill whichever field the row names; a new key needs only
  // a row.
  float TCustomerType::*field;
};
struct TIntKey {
  const char* name;
  std::int32_t TCustomerType::*field;
};

constexpr TFloatKey kFloatKeys[] = {
    {"timeMood", &TCustomerType::timeMood},
    {"colorMood", &TCustomerType::colorMood},
    {"baseTip", &TCustomerType::baseTip},
    {"moodTip", &TCustomerType::moodTip},
    {"spillChance", &TCustomerType::spillChance},
    {"spillTimer", &TCustomerType::spillTimer},
    {"specialChance", &TCustomerType::specialChance},
    {"noiseRate", &TCustomerType::noiseRate},
    {"noiseRangeX", &TCustomerType::noiseRangeX},
    {"noiseRangeY", &TCustomerType::noiseRangeY},
};

constexpr TIntKey kIntKeys[] = {
    {"dessertMood", &TCustomerType::dessertMood},   {"loveEffect", &TCustomerType::loveEffect},
    {"noiseMood", &TCustomerType::noiseMood},       {"noiseEffect", &TCustomerType::noiseEffect},
    {"leavePenalty", &TCustomerType::leavePenalty},
};

// The timing keys: entry and which of its times.
struct TTimingKey {
  const char* name;
  // Indexes timing unchecked, so it must be below kTimingEntries. Rows that share an entry fill
  // different times of it: ready_HappyMS and ready_MadMS both go to timing[2].
  int entry;
  float TCustomerTiming::*field;
};

constexpr TTimingKey kTimingKeys[] = {
    {"waiting_MadMS", 0, &TCustomerTiming::mad},
    {"deciding_DurationMS", 1, &TCustomerTiming::duration},
    {"ready_HappyMS", 2, &TCustomerTiming::happy},
    {"ready_MadMS", 2, &TCustomerTiming::mad},
    {"ordered_HappyMS", 3, &TCustomerTiming::happy},
    {"ordered_MadMS", 3, &TCustomerTiming::mad},
    {"eating_DurationMS", 4, &TCustomerTiming::duration},
    {"orderdessert_HappyMS", 5, &TCustomerTiming::happy},
    {"orderdessert_MadMS", 5, &TCustomerTiming::mad},
    {"eatingdessert_DurationMS", 6, &TCustomerTiming::duration},
    {"check_HappyMS", 7, &TCustomerTiming::happy},
    {"check_MadMS", 7, &TCustomerTiming::mad},
    {"snack_HappyMS", 11, &TCustomerTiming::happy},
    {"snack_MadMS", 11, &TCustomerTiming::mad},
    {"special_HappyMS", 12, &TCustomerTiming::happy},
    {"special_MadMS", 12, &TCustomerTiming::mad},
};

str GraphicName(const TiXmlElement* element) {
  const char* text = element->GetText();
  return str(text ? text : "").Mid(0, TCustomerType::kMaxGraphicName);
}

// 1 to 6 for "graphicOverride1" .. "graphicOverride6", else 0.
int OverrideNumber(const char* name) {
  const size_t prefix = std::strlen(kGraphicOverride);
  if (std::strncmp(name, kGraphicOverride, prefix) != 0) return 0;
  const std::string_view rest(name + prefix);
  // Exactly one digit: graphicOverride6 gives 6, graphicOverride12 and graphicOverride0 give 0.
  if (rest.size() != 1 || rest[0] < '1' || rest[0] > '6') return 0;
  return rest[0] - '0';
}

}  // namespace

// The entries 1, 4 and 6, which have only a duration key above, give false, as does any number not
// listed. ParseCustomerType stores the answer in each entry.
bool TCustomerType::IsTimedPatienceEntry(int entry) {
  switch (entry) {
    case 0:
    case 2:
    case 3:
    case 5:
    case 7:
    case kSnackRequestEntry:
    case kSpecialRequestEntry:
      return true;
    default:
      return false;
  }
}

bool TCustomerType::AnyGraphicContains(const char* text) const {
  for (const str& name : graphicOverride) {
    if (name.Find(text) >= 0) return true;
  }
  return false;
}

bool TCustomerType::AnyGraphicIs(const char* text) const {
  for (const str& name : graphicOverride) {
    if (std::strcmp(name.c_str(), text) == 0) return true;
  }
  return false;
}

TCustomerTypeTable::TCustomerTypeTable() : TCustomerTypeTable(kFile) {}

// The result of the load is not kept: without the root element, FindType answers null for every
// id.
TCustomerTypeTable::TCustomerTypeTable(const str& path) { document.LoadFileByName(path); }

const TiXmlElement* TCustomerTypeTable::FindType(const str& id) const {
  const TiXmlElement* root = document.FirstChildElement(kRoot);
  if (!root) return nullptr;
  for (const TiXmlElement* type = root->FirstChildElement(); type;
       type = type->NextSiblingElement()) {
    const TiXmlElement* idElement = type->FirstChildElement(kTypeId);
    const char* text = idElement ? idElement->GetText() : nullptr;
    if (str(text ? text : "") == id) return type;
  }
  return nullptr;
}

// The type must not be null. Only the defaults set here and the keys found in the element are
// written; other fields keep what the record held, which is why LoadCustomerType clears it first.
void ParseCustomerType(TCustomerType& out, const TiXmlElement* type) {
  out.minimumStateTime = TCustomerType::kDefaultMinimumStateTime;
  out.leavePenalty = TCustomerType::kDefaultLeavePenalty;
  for (int entry = 0; entry < TCustomerType::kTimingEntries; ++entry) {
    out.timing[static_cast<size_t>(entry)] =
        TCustomerTiming{TCustomerType::IsTimedPatienceEntry(entry), 0, 0, 0};
  }
  for (const TiXmlElement* element = type->FirstChildElement(); element;
       element = element->NextSiblingElement()) {
    const char* name = element->Value();
    if (std::strcmp(name, kGraphicType) == 0) {
      out.graphicType = GraphicName(element);
      // Fills all overrides, so graphicType has to come before them in the file: with dad and then
      // graphicOverride3 as mom, slot 2 is mom and the rest dad, while the other order leaves only
      // dad.
      out.graphicOverride.fill(out.graphicType);
      continue;
    }
    if (const int number = OverrideNumber(name)) {
      const str graphic = GraphicName(element);
      // An empty override keeps the shared graphic.
      if (!graphic.IsEmpty()) out.graphicOverride[static_cast<size_t>(number - 1)] = graphic;
      continue;
    }
    // The names in the three tables differ, so at most one row matches and the loops need no
    // break; an unknown element matches none and is skipped.
    for (const TFloatKey& key : kFloatKeys) {
      if (std::strcmp(name, key.name) == 0) out.*key.field = TXmlUtil::GetFloatText(element);
    }
    for (const TIntKey& key : kIntKeys) {
      if (std::strcmp(name, key.name) == 0) out.*key.field = TXmlUtil::GetIntText(element);
    }
    for (const TTimingKey& key : kTimingKeys) {
      if (std::strcmp(name, key.name) == 0)
        out.timing[static_cast<size_t>(key.entry)].*key.field = TXmlUtil::GetFloatText(element);
    }
  }
}

void LoadCustomerType(TCustomerType& out, const TCustomerTypeTable* table, const str& id) {
  // Done before the lookup, so a null table or an unknown id leaves a default record and no values
  // of an earlier type.
  out = TCustomerType();
  const TiXmlElement* type = table ? table->FindType(id) : nullptr;
  if (type) ParseCustomerType(out, type);
}

int CountGraphicOverrides(const TCustomerTypeTable* table, const str& id) {
  const TiXmlElement* type = table ? table->FindType(id) : nullptr;
  if (!type) return 0;
  int count = 0;
  for (const TiXmlElement* element = type->FirstChildElement(); element;
       element = element->NextSiblingElement()) {
    const char* text = element->GetText();
    // Counts elements, not different numbers: graphicOverride2 given twice counts as two. One
    // without text is left out, as parsing ignores it too.
    if (OverrideNumber(element->Value()) && text && *text) ++count;
  }
  return count;
}

void LoadCustomerColors() {
  FW51::TXmlDocument document;
  const TiXmlElement* root =
      document.LoadFileByName(kColorsFile) ? document.FirstChildElement(kColorsRoot) : nullptr;
  if (!root) {
    FW51::TSystem::DebugOut(FW51::Format(kColorsNotRead, kColorsFile));
    return;
  }
  for (const auto& entry : kColorElements) {
    const TiXmlElement* element = root->FirstChildElement(entry.name);
    // A colour missing from the file keeps its entry from before, be it black or an earlier
    // load's.
    if (!element) continue;
    gColors[static_cast<size_t>(entry.index)] =
        FW51::TColor(TXmlUtil::GetFloatAttribute(element, "r") / 255.0f,
                     TXmlUtil::GetFloatAttribute(element, "g") / 255.0f,
                     TXmlUtil::GetFloatAttribute(element, "b") / 255.0f, 1.0f);
  }
}

void ResetCustomerColors() { gColors = AllBlack(); }

FW51::TColor GetCustomerColor(int index) {
  // The check also keeps a negative index from becoming a huge size_t below.
  if (index < 0 || index >= eColorCount) return FW51::TColor(0, 0, 0, 1);
  return gColors[static_cast<size_t>(index)];
}
