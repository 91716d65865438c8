/*
 * Keeps the upgrades that can be bought in endless mode: Load reads them with their levels from
 * XML, BuyUpgrade counts a purchase and hands the level's numbers to the running game through
 * IUpgradeHooks, and GetInventoryText describes what is owned. The link between an upgrade and its
 * effect is the id, matched against kEffects. The owned count is the shared state; it is
 * one-based, while the levels are stored from index 0.
 */
#include "game/session/upgrade_catalog.h"

#include <algorithm>

#include "core/file.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "core/system.h"
#include "core/xml_document.h"
#include "game/session/game_session.h"
#include "game/session/xml_util.h"

using FW51::str;

namespace {

constexpr const char kUpgradesElement[] = "upgrades";
constexpr const char kLevelElement[] = "level";
constexpr const char kPropsElement[] = "props";
constexpr const char kIdAttribute[] = "id";
constexpr const char kNameAttribute[] = "name";
constexpr const char kIconAttribute[] = "icon";
constexpr const char kPriceAttribute[] = "price";
constexpr const char kDescriptionAttribute[] = "description";
constexpr const char kUnlockAttribute[] = "unlock";
constexpr const char kFolderMark[] = "$";
constexpr const char kNameMark[] = "#";
constexpr const char kInventorySuffix[] = ".inventory";
constexpr float kMillisecondsPerSecond = 1000.0f;
constexpr const char kUnreadable[] = "Upgrades: \"%s\" could not be read (%s); nothing to buy";

TUpgradeLevel ReadLevel(const TiXmlElement* element, const str& folder, const str& restaurant) {
  TUpgradeLevel level;
  level.name = TXmlUtil::GetStringAttribute(element, kNameAttribute);
  level.icon = TXmlUtil::GetStringAttribute(element, kIconAttribute);
  level.description = TXmlUtil::GetStringAttribute(element, kDescriptionAttribute);
  level.price = TXmlUtil::GetIntAttribute(element, kPriceAttribute);
  level.unlock = TXmlUtil::GetIntAttribute(element, kUnlockAttribute);
  // The marks are filled in at load time: with restaurant "diner", a name "oven#" becomes
  // "ovendiner". A later change of restaurant shows only after another Load.
  level.icon.Replace(kFolderMark, folder);
  level.name.Replace(kNameMark, restaurant);
  level.description.Replace(kNameMark, restaurant);
  if (const TiXmlElement* props = element->FirstChildElement(kPropsElement)) {
    for (const TiXmlAttribute* prop = props->FirstAttribute(); prop; prop = prop->Next()) {
      double value = 0;
      // A value that is not a number becomes 0 and keeps its key, so one bad prop does not stop
      // the rest.
      if (prop->QueryDoubleValue(&value) != TIXML_SUCCESS) value = 0;
      level.props[str(prop->Name())] = static_cast<float>(value);
    }
  }
  return level;
}

// A prop of the level; one it does not define is added as 0.
float Prop(TUpgradeLevel& level, const char* name) { return level.props[str(name)]; }

// The table gives milliseconds and the hooks take seconds: 2500 becomes 2.5.
float Seconds(TUpgradeLevel& level, const char* name) {
  return Prop(level, name) / kMillisecondsPerSecond;
}

int Count(TUpgradeLevel& level, const char* name) { return static_cast<int>(Prop(level, name)); }

// What buying a level of each upgrade does; other ids (for example "heatlamp") only count.
struct TEffect {
  const char* id;
  // Receives the level by non-const reference because reading an undefined prop adds it to the
  // map.
  void (*apply)(TUpgradeLevel& level, IUpgradeHooks& game, int ownedLevel);
};
const TEffect kEffects[] = {
    {"shoes", [](TUpgradeLevel& level, IUpgradeHooks& game,
                 int) { game.SetHeroineSpeedMultiplier(Prop(level, "Speed")); }},
    {"stereo", [](TUpgradeLevel& level, IUpgradeHooks& game,
                  int) { game.SetPatienceMultiplier(Prop(level, "patienceMultiplier")); }},
    {"maitred", [](TUpgradeLevel& level, IUpgradeHooks& game,
                   int) { game.SetLinePatienceMultiplier(Prop(level, "patienceMultiplier")); }},
    {"bench",
     [](TUpgradeLevel& level, IUpgradeHooks& game, int ownedLevel) {
       // The second argument is false for the first bench bought and true from the second on.
       game.EnableBench(Prop(level, "patienceMultiplier"), ownedLevel > 1);
     }},
    {"oven", [](TUpgradeLevel& level, IUpgradeHooks& game,
                int) { game.SetFoodReadyTime(Seconds(level, "foodReadyMS")); }},
    {"drinks",
     [](TUpgradeLevel& level, IUpgradeHooks& game, int) {
       const float refresh = Seconds(level, "drinkRefreshMS");
       game.EnableDrinkStation(refresh, Count(level, "moodPoints"));
     }},
    {"podium",
     [](TUpgradeLevel& level, IUpgradeHooks& game, int) {
       const float charge = Seconds(level, "chargeMS");
       const float active = Seconds(level, "activeMS");
       const float delay = Seconds(level, "delayMS");
       const int mood = Count(level, "moodPoints");
       game.EnablePodium(charge, active, delay, mood, Count(level, "parties"));
     }},
};

}  // namespace

TUpgradeCatalog::TUpgradeCatalog() { Load(); }

void TUpgradeCatalog::Load() {
  // Cleared before any check, so outside endless mode, or when the file cannot be used, the
  // catalogue is empty. Owned levels go with it.
  upgrades.clear();
  TGameSession* session = TGameSession::GetInstance();
  if (!session || session->GetCurrentGameMode() != TGameSession::kEndlessMode) return;
  FW51::TXmlDocument document;
  if (!FW51::FileExists(kFile)) return;
  if (!document.LoadFileByName(kFile)) {
    FW51::TSystem::DebugOut(str::Format(kUnreadable, kFile, document.ErrorDesc()));
    return;
  }
  const TiXmlElement* root = document.FirstChildElement(kUpgradesElement);
  if (!root) return;
  const str folder = session->GetCurrentRestaurantFolder();
  const str restaurant = session->GetCurrentRestaurant();
  for (const TiXmlElement* element = root->FirstChildElement(); element;
       element = element->NextSiblingElement()) {
    // The tag name is not looked at; an element counts as an upgrade when it has child elements.
    if (!element->FirstChildElement()) continue;
    TUpgrade upgrade;
    upgrade.id = TXmlUtil::GetStringAttribute(element, kIdAttribute);
    for (const TiXmlElement* level = element->FirstChildElement(kLevelElement); level;
         level = level->NextSiblingElement(kLevelElement)) {
      upgrade.levels.push_back(ReadLevel(level, folder, restaurant));
    }
    upgrades.push_back(std::move(upgrade));
  }
}

// Forgets the purchases but keeps the loaded levels, so no file is read.
void TUpgradeCatalog::Reset() {
  for (TUpgrade& upgrade : upgrades) upgrade.ownedLevel = 0;
}

bool TUpgradeCatalog::HasUpgradesLeft() const {
  return std::any_of(upgrades.begin(), upgrades.end(),
                     [](const TUpgrade& upgrade) { return upgrade.HasUpgradesLeft(); });
}

void TUpgradeCatalog::BuyUpgrade(const str& id, IUpgradeHooks* game) {
  // Tables are not part of the counted upgrades: the request goes straight to the game and no
  // owned level changes.
  if (id == str(kTableId)) {
    if (game) game->AddNextLayoutTables();
    return;
  }
  for (TUpgrade& upgrade : upgrades) {
    // The loop does not stop at a match, so each upgrade with this id is counted.
    if (!(upgrade.id == id)) continue;
    ++upgrade.ownedLevel;
    // The count has risen by now, even without a game or beyond the last level. With three levels,
    // a fourth purchase leaves 4 and has no effect.
    if (upgrade.ownedLevel > static_cast<int>(upgrade.levels.size()) || !game) continue;
    TUpgradeLevel& level = upgrade.levels[static_cast<size_t>(upgrade.ownedLevel - 1)];
    for (const TEffect& effect : kEffects) {
      if (id == str(effect.id)) effect.apply(level, *game, upgrade.ownedLevel);
    }
  }
}

str TUpgradeCatalog::GetInventoryText(const str& id) const {
  const auto found = std::find_if(upgrades.begin(), upgrades.end(),
                                  [&](const TUpgrade& upgrade) { return upgrade.id == id; });
  // The test for empty levels also protects the next line, where 0 - 1 would wrap to a huge
  // size_t.
  if (found == upgrades.end() || found->ownedLevel < 1 || found->levels.empty()) return str();
  // Purchases beyond the last level show the last one: 4 owned of 3 levels gives min(4, 3) - 1 =
  // 2.
  const size_t last = std::min(static_cast<size_t>(found->ownedLevel), found->levels.size()) - 1;
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  const str label = found->levels[last].name + kInventorySuffix;
  return strings ? strings->GetString(label) : str(FW51::TStringTable::kMissingText);
}
