/*
 * Judges the entries of an XML unlock table against the player's progress and remembers, as an
 * attribute on each parsed entry, which were already met. UpdateUnlockStates sets that baseline,
 * FindNewUnlock looks for an entry whose condition has since become true, and GetNextNewUnlock
 * marks the one it finds so that the next call moves on. IsUnlocked ignores the baseline and
 * judges the condition afresh. Without an "unlocks" element nothing is locked and nothing is new.
 */
#include "game/session/unlock_manager.h"

#include <cstring>

#include "core/file.h"
#include "core/system.h"
#include "game/session/game_session.h"
#include "game/session/xml_util.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;

namespace {

constexpr const char kUnlocksElement[] = "unlocks";
constexpr const char kEntryElement[] = "unlock";
constexpr const char kNameAttribute[] = "name";
constexpr const char kTypeAttribute[] = "type";
constexpr const char kColorAttribute[] = "color";
constexpr const char kLevelAttribute[] = "level";
constexpr const char kLevelScoreAttribute[] = "levelscore";
constexpr const char kRestaurantAttribute[] = "restaurant";
constexpr const char kExpertAttribute[] = "restaurantexpert";
constexpr const char kLevelType[] = "level";
constexpr const char kOutfitType[] = "outfit";
constexpr const char kTrue[] = "true";
constexpr const char kFalse[] = "false";
constexpr const char kUnreadable[] = "Unlocks: \"%s\" could not be read (%s); nothing is locked";

TUnlockManager* gInstance = nullptr;

const char* KindText(int kind) {
  if (kind == eUnlockLevel) return kLevelType;
  if (kind == eUnlockOutfit) return kOutfitType;
  return "";
}

bool IsStateUnlocked(const TiXmlElement* entry) {
  const char* state = entry->Attribute(TUnlockManager::kStateAttribute);
  return state && std::strcmp(state, kTrue) == 0;
}

}  // namespace

TUnlockManager* TUnlockManager::GetInstance() {
  if (!gInstance) gInstance = new TUnlockManager();
  return gInstance;
}

void TUnlockManager::Destroy() {
  TUnlockManager* manager = gInstance;
  // Cleared before the delete, so no caller can reach the half-destroyed object through it; the
  // next GetInstance builds a manager that has read the file again.
  gInstance = nullptr;
  delete manager;
}

TUnlockManager::TUnlockManager() {
  if (FW51::FileExists(kFile) && !document.LoadFileByName(kFile)) {
    FW51::TSystem::DebugOut(str::Format(kUnreadable, kFile, document.ErrorDesc()));
  }
  // A failed parse can leave the elements read before the error; clearing them makes Entries
  // return null, so half a table locks nothing.
  if (document.Error()) document.Clear();
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  if (lua_State* state = script ? script->GetLuaState() : nullptr) RegisterLuaFunctions(state);
}

TUnlockManager::~TUnlockManager() {
  if (gInstance == this) gInstance = nullptr;
}

TiXmlElement* TUnlockManager::Entries() { return document.FirstChildElement(kUnlocksElement); }

// Missing attributes impose no condition: a level below 1 skips the playable-level and the score
// test, an empty expert name skips the expert test. Given both, both must hold.
bool TUnlockManager::IsConditionMet(const TiXmlElement* entry) const {
  const TGameSession* session = TGameSession::GetInstance();
  const str restaurant = TXmlUtil::GetStringAttribute(entry, kRestaurantAttribute);
  const int level = TXmlUtil::GetIntAttribute(entry, kLevelAttribute);
  const int score = TXmlUtil::GetIntAttribute(entry, kLevelScoreAttribute);
  const str expert = TXmlUtil::GetStringAttribute(entry, kExpertAttribute);

  bool met = true;
  if (level >= 1) {
    // The same number is the count of playable levels needed and the level whose score counts.
    if (!session) {
      met = false;
    } else if (!session->HasBeatGame() && session->GetTotalUnlockedLevels() < level + 1) {
      // With level 3, four levels must be unlocked; a beaten game skips this count but still goes
      // on to the score test.
      met = false;
    } else if (score >= 1) {
      met = session->GetLevelScore(restaurant, level) >= score;
    }
  }
  if (!expert.IsEmpty()) met = met && session && session->IsRestaurantExpertComplete(expert);
  return met;
}

bool TUnlockManager::IsUnlocked(int kind, const str& name, int color) {
  TiXmlElement* unlocks = Entries();
  if (!unlocks) return true;
  // eUnlockOther gives an empty text here, so it matches entries without a type, not those with an
  // unfamiliar one.
  const str kindText = KindText(kind);
  for (TiXmlElement* entry = unlocks->FirstChildElement(kEntryElement); entry;
       entry = entry->NextSiblingElement(kEntryElement)) {
    const bool named = TXmlUtil::GetStringAttribute(entry, kNameAttribute) == name &&
                       TXmlUtil::GetStringAttribute(entry, kTypeAttribute) == kindText;
    if (!named) continue;
    if (kind != eUnlockOutfit) return IsConditionMet(entry);
    // An outfit entry of another colour is passed over and the search goes on; one without a
    // colour fits any, so it must stand after the coloured entries it should not override.
    if (TXmlUtil::GetStringAttribute(entry, kColorAttribute).IsEmpty() ||
        TXmlUtil::GetIntAttribute(entry, kColorAttribute) == color) {
      return IsConditionMet(entry);
    }
  }
  return true;
}

void TUnlockManager::UpdateUnlockStates() {
  TiXmlElement* unlocks = Entries();
  if (!unlocks) return;
  for (TiXmlElement* entry = unlocks->FirstChildElement(kEntryElement); entry;
       entry = entry->NextSiblingElement(kEntryElement)) {
    entry->SetAttribute(kStateAttribute, IsConditionMet(entry) ? kTrue : kFalse);
  }
}

TiXmlElement* TUnlockManager::FindNewUnlock() {
  TiXmlElement* unlocks = Entries();
  if (!unlocks) return nullptr;
  for (TiXmlElement* entry = unlocks->FirstChildElement(kEntryElement); entry;
       entry = entry->NextSiblingElement(kEntryElement)) {
    // A missing state counts as not unlocked, so before the first refresh each met entry is new.
    if (!IsStateUnlocked(entry) && IsConditionMet(entry)) return entry;
  }
  return nullptr;
}

bool TUnlockManager::IsSomethingNewUnlocked() { return FindNewUnlock() != nullptr; }

bool TUnlockManager::GetNextNewUnlock(int* kind, str* name) {
  TiXmlElement* entry = FindNewUnlock();
  if (!entry) return false;
  if (name) *name = TXmlUtil::GetStringAttribute(entry, kNameAttribute);
  if (kind) {
    const str type = TXmlUtil::GetStringAttribute(entry, kTypeAttribute);
    *kind = type == str(kLevelType)    ? eUnlockLevel
            : type == str(kOutfitType) ? eUnlockOutfit
                                       : eUnlockOther;
  }
  // Without this mark FindNewUnlock would return the same entry again and a caller's loop would
  // not end.
  entry->SetAttribute(kStateAttribute, kTrue);
  return true;
}
