/*
 * Holds the state of the running game and answers questions about the player's progress, for game
 * code and Lua scripts. The progress queries read the profiles module's store when asked, and take
 * the restaurants and their order from the current catalogue. Which levels are open is worked out
 * from the beaten ones, not stored. Changing the mode or level also picks the high score table.
 * The constructor loads the stored play times and registers the Lua functions, so the store and
 * the window manager's script must exist before Create for that to happen.
 */
#include "game/session/game_session.h"

#include <algorithm>
#include <string>

#include "core/platform.h"
#include "core/prefs.h"
#include "core/string_table.h"
#include "core/system.h"
#include "core/xml_document.h"
#include "game/session/lua_helpers.h"
#include "game/session/options_module.h"
#include "game/session/profiles_module.h"
#include "game/session/restaurant_catalog.h"
#include "platform/kx_hiscores.h"
#include "platform/platform_services.h"
#include "script/clock.h"
#include "sound/sound_manager.h"
#include "windows/button.h"
#include "windows/window.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;

namespace {

constexpr const char kRestaurantsFolder[] = "restaurants/";
constexpr const char kDisplayNameLabel[] = "restaurant.%s.name";
constexpr const char kLastLevelPattern[] = "%s_%d";
constexpr const char kHiscoreLocalSetting[] = "hiscorelocal";
constexpr const char kHiscoreAnonSetting[] = "hiscoreanon";
constexpr const char kCheatModeSetting[] = "cheatmode";
constexpr const char kCheatsEnabledSetting[] = "cheatsenabled";
constexpr const char kNotificationButton[] = "notificationOptions";
constexpr const char kNotificationsOn[] = "Notifications Enabled";
constexpr const char kNotificationsOff[] = "Notifications Disabled";
constexpr const char kBadLevel[] =
    "SaveLevelStats: level %d of \"%s\" is outside 0 to 9; not saved";
constexpr int kMusicType = TOptionsModule::kMusicType;
// A level file: the career level under the data root, and the restaurant it is played in.
constexpr const char kLevelRoot[] = "dataroot";
constexpr const char kLevelElement[] = "career";
constexpr const char kLevelRestaurant[] = "restaurant";
constexpr const char kNoLevelInFile[] = "SetLevelFile: no level in \"%s\"";

TGameSession* gInstance = nullptr;

// The profiles module's store; null without the module.
FW51::TPrefsBase* Store() {
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  return profiles ? profiles->GetPrefs() : nullptr;
}

// Without a store the fallback is returned, so a caller's default is also its answer when there is
// no profiles module.
int ReadInt(const str& key, int fallback, int user) {
  FW51::TPrefsBase* prefs = Store();
  return prefs ? prefs->GetInt(key, fallback, user) : fallback;
}

// Without a store the value is dropped silently.
void WriteInt(const str& key, int value, int user) {
  if (FW51::TPrefsBase* prefs = Store()) prefs->SetInt(key, value, user, true);
}

// The level file's name without its folder and extension.
str LevelFileStem(const str& file) {
  std::string name(file.c_str());
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
  // The next line cuts at the first dot: "levels/pie.v2.xml" becomes "pie", and a name without a
  // dot stays whole.
  name = name.substr(name.find_last_of('/') + 1);
  return str(name.substr(0, name.find('.')).c_str());
}

// "extrascore_" and the level file's name without its folder and extension.
str LevelFileScoreKey(const str& file) {
  // Files with the same stem share one score, whatever their folders.
  return str(TGameSession::kLevelFileScorePrefix) + LevelFileStem(file);
}

bool ValidLevel(int level) { return level >= 0 && level < TGameSession::kLevelsPerRestaurant; }

IRestaurantCatalog* Catalog() { return IRestaurantCatalog::GetCurrent(); }

int CatalogCount() { return Catalog() ? Catalog()->GetCount() : 0; }

str CatalogName(int index) { return Catalog() ? Catalog()->GetNameAt(index) : str(); }

}  // namespace

// Lifetime.

void TGameSession::Create() {
  // An earlier session is deleted first. The global is set only after the constructor returns, so
  // GetInstance gives null while the new session is being built.
  Destroy();
  gInstance = new TGameSession();
}

TGameSession* TGameSession::GetInstance() { return gInstance; }

void TGameSession::Destroy() {
  TGameSession* session = gInstance;
  // Cleared before the delete, so code run by the destructor finds no session instead of a half
  // destroyed one.
  gInstance = nullptr;
  delete session;
}

TGameSession::TGameSession() {
  sessionClock = FW51::TClock::Create();
  gameClock = FW51::TClock::Create();
  helpClock = FW51::TClock::Create();
  pauseClock = FW51::TClock::Create();
  upgradeClock = FW51::TClock::Create();
  startClock = FW51::TClock::Create();
  totalPlayClock = FW51::TClock::Create();

  ConvertSaveDataIfNeeded();

  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  if (lua_State* state = script ? script->GetLuaState() : nullptr) RegisterLuaFunctions(state);

  hiscores = std::make_unique<FW51::TKxHiscores>(true);
  gameMode = kStoryMode;
  UpdateHiscoreTable();

  // The local setting is tested first and wins when both are on; online is what remains when
  // neither is.
  if (FW51::TPlatform::GetSettingBool(kHiscoreLocalSetting)) {
    hiscoreMode = kHiscoreLocal;
  } else if (FW51::TPlatform::GetSettingBool(kHiscoreAnonSetting)) {
    hiscoreMode = kHiscoreAnonymous;
  } else {
    hiscoreMode = kHiscoreOnline;
  }

  FW51::TPrefsBase* prefs = Prefs();
  const int shared = TProfilesModule::kSharedSection;
  // The totals lie in the shared section, so they run across all users. Without a store they start
  // at 0.
  const int totalPlay = prefs ? prefs->GetInt(kTotalPlayKey, 0, shared) : 0;
  playTime.storyTotal = static_cast<float>(prefs ? prefs->GetInt(kTotalStoryKey, 0, shared) : 0);
  playTime.endlessTotal =
      static_cast<float>(prefs ? prefs->GetInt(kTotalEndlessKey, 0, shared) : 0);

  startClock->Reset();
  startClock->Start();
  // A clock's first start begins at 0, so the stored total is set once it runs.
  totalPlayClock->Reset();
  totalPlayClock->Start();
  totalPlayClock->SetTime(static_cast<uint32_t>(totalPlay));
  sessionClock->Start();

  if (FW51::TPlatform* platform = FW51::TPlatform::GetInstance()) random.Seed(platform->Random());
}

TGameSession::~TGameSession() {
  // Destroy has already cleared the pointer. This covers a session deleted in another way, and
  // leaves the pointer alone if it belongs to a different session.
  if (gInstance == this) gInstance = nullptr;
}

// The store.

FW51::TPrefsBase* TGameSession::Prefs() { return Store(); }

int TGameSession::CurrentUser() {
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  return profiles ? profiles->GetCurrentUser() : TProfilesModule::kSharedSection;
}

// Modes and position.

void TGameSession::SetCurrentGameMode(int mode) {
  // The casts turn a negative mode into a huge unsigned number (-1 becomes 4294967295), so this
  // one comparison rejects both ends. A rejected mode leaves the current one in force.
  if (static_cast<unsigned>(mode) > static_cast<unsigned>(kEndlessMode)) return;
  gameMode = mode;
  UpdateHiscoreTable();
}

void TGameSession::SetCurrentLevel(int level) {
  currentLevel = level;
  UpdateHiscoreTable();
}

// Story mode uses table 0. In endless mode level 1 takes table 2, level 2 takes table 3, and any
// other level, 0 included, takes table 1. Both setters call this because either value can change
// the choice; the constructor calls it once the mode is set and the scores object exists.
void TGameSession::UpdateHiscoreTable() {
  int index = 0;
  if (gameMode == kEndlessMode) {
    index = currentLevel == 1 ? 2 : currentLevel == 2 ? 3 : 1;
  }
  if (hiscores) hiscores->SetString(FW51::TKxHiscores::kStringTableName, kHiscoreTables[index]);
}

str TGameSession::GetCurrentRestaurantFolder() const {
  return str(kRestaurantsFolder) + currentRestaurant + "/";
}

int TGameSession::GetCurrentVenue() const {
  // Without a catalogue the venue is 1, which makes GetCurrentLevelTag equal to the level itself.
  return Catalog() ? Catalog()->GetNumber(currentRestaurant) : 1;
}

int TGameSession::GetCurrentLevelTag() const {
  // Numbers the levels through all venues, starting at 0: with ten levels each, level 3 of venue 1
  // is 3, and level 3 of venue 2 is (2 - 1) * 10 + 3 = 13.
  return (GetCurrentVenue() - 1) * kLevelsPerRestaurant + currentLevel;
}

str TGameSession::GetRestaurantDisplayName(const str& name) const {
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  const str label = str::Format(kDisplayNameLabel, name.c_str());
  return strings ? strings->GetString(label) : str(FW51::TStringTable::kMissingText);
}

str TGameSession::GetCurrentRestaurantDisplayName() const {
  return GetRestaurantDisplayName(currentRestaurant);
}

// Empty text means that the level file has no text of its own: levelMode is 0, there is no string
// table, or the label is not in it. GetPlayedLevelTitle relies on that to fall back to the
// restaurant's name.
str TGameSession::GetLevelFileText(const char* suffix) const {
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  const str label = LevelFileStem(levelFile) + suffix;
  if (levelMode == 0 || !strings || !strings->HasString(label)) return str();
  return strings->GetString(label);
}

str TGameSession::GetPlayedLevelTitle() const {
  const str name = GetLevelFileText(kLevelNameSuffix);
  return name.IsEmpty() ? GetCurrentRestaurantDisplayName() : name;
}

// An extra level shows its mark in place of a number, provided the string table has one. Otherwise
// the number counts from 1, so currentLevel 0 is shown as "1".
str TGameSession::GetPlayedLevelNumber() const {
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  if (levelMode != 0 && strings && strings->HasString(kExtraLevelMark))
    return strings->GetString(kExtraLevelMark);
  return str::Format("%d", currentLevel + 1);
}

str TGameSession::GetRestaurantName(int n) const {
  return n >= 0 && n < CatalogCount() ? CatalogName(n) : str();
}

// Clocks.

void TGameSession::ActivateUpgradeClock(bool on) {
  if (on) {
    upgradeClock->Start();
  } else {
    upgradeClock->Pause();
  }
}

void TGameSession::ActivateHelpClock(bool on) {
  if (on) {
    helpClock->Start();
  } else {
    helpClock->Pause();
  }
}

void TGameSession::ActivatePauseClock(bool on) {
  if (on) {
    pauseClock->Start();
  } else {
    pauseClock->Pause();
  }
}

uint32_t TGameSession::GetHelpClockTime() const { return helpClock->GetTime(); }

// The integer division drops the remainder: 1999 on the clock gives 1.
unsigned TGameSession::GetElapsedTimeInSec() const { return sessionClock->GetTime() / 1000u; }

// Story time counts only while levelMode is 0; story mode with another levelMode adds nothing.
// Endless time counts whatever levelMode is. Only the fields change here, nothing is written to
// the store.
void TGameSession::AddPlayTime(float seconds) {
  if (gameMode == kStoryMode && levelMode == 0) {
    playTime.story += seconds;
    playTime.storyTotal += seconds;
  } else if (gameMode == kEndlessMode) {
    playTime.endless += seconds;
    playTime.endlessTotal += seconds;
  }
}

// Level statistics and progress.

std::vector<uint8_t> TGameSession::ReadLevelStats(int user, const str& restaurant) const {
  std::vector<uint8_t> bytes(kLevelStatsSize, 0);
  if (FW51::TPrefsBase* prefs = Prefs()) {
    // A longer value copies nothing (all zero); a shorter one fills the front.
    prefs->GetBinary(str(kLevelStatsPrefix) + restaurant, bytes.data(), kLevelStatsSize, user);
  }
  return bytes;
}

TLevelStats TGameSession::GetUserLevelStats(int user, const str& restaurant, int level) const {
  // Checked before the offset is formed, since a level outside 0 to 9 would point outside the ten
  // records. Such a level gives a default record, not an error.
  if (!ValidLevel(level)) return TLevelStats();
  const std::vector<uint8_t> bytes = ReadLevelStats(user, restaurant);
  return TLevelStats::FromBytes(bytes.data() + level * TLevelStats::kStoredSize);
}

TLevelStats TGameSession::GetLevelStats(const str& restaurant, int level) const {
  return GetUserLevelStats(CurrentUser(), restaurant, level);
}

int TGameSession::GetLevelScore(const str& restaurant, int level) const {
  return GetLevelStats(restaurant, level).score;
}

int TGameSession::GetLevelCustomersServed(const str& restaurant, int level) const {
  return GetLevelStats(restaurant, level).served;
}

int TGameSession::GetLevelCustomersLost(const str& restaurant, int level) const {
  return GetLevelStats(restaurant, level).lost;
}

int TGameSession::GetLevelMaxChain(const str& restaurant, int level) const {
  return GetLevelStats(restaurant, level).longestChain;
}

int TGameSession::GetLevelColorMatches(const str& restaurant, int level) const {
  return GetLevelStats(restaurant, level).colorMatchPoints;
}

int TGameSession::GetLevelOrders(const str& restaurant, int level) const {
  return GetLevelStats(restaurant, level).orderPoints;
}

bool TGameSession::GotGoal(const str& restaurant, int level) const {
  return GetLevelStats(restaurant, level).goalReached != 0;
}

bool TGameSession::GotExpert(const str& restaurant, int level) const {
  return GetLevelStats(restaurant, level).expertReached != 0;
}

// A level counts as beaten from a score of 1. All ten records come from a single read of the
// store, and beaten levels are counted wherever they stand.
int TGameSession::GetNumBeatLevels(const str& restaurant) const {
  const std::vector<uint8_t> bytes = ReadLevelStats(CurrentUser(), restaurant);
  int beaten = 0;
  for (int level = 0; level < kLevelsPerRestaurant; ++level) {
    if (TLevelStats::FromBytes(bytes.data() + level * TLevelStats::kStoredSize).score >= 1) {
      ++beaten;
    }
  }
  return beaten;
}

// Works out how many levels can be played. If there is no catalogue or GetLock returns false, that
// is just the beaten count. Otherwise 3 beaten levels open 4, and 10 stay at 10 because of the
// cap. With none beaten, an unlocked restaurant opens its first level, and a locked one does so
// only once all ten levels of its prerequisite are beaten; nine still give 0.
int TGameSession::GetNumUnlockedLevels(const str& restaurant) const {
  const int beaten = GetNumBeatLevels(restaurant);
  bool lockedByDefault = false;
  str prerequisite;
  if (!Catalog() || !Catalog()->GetLock(restaurant, lockedByDefault, prerequisite)) return beaten;
  // Levels are beaten in order, so the one after the last beaten is playable.
  if (beaten > 0) return std::min(beaten + 1, kLevelsPerRestaurant);
  if (!lockedByDefault) return 1;
  return GetNumBeatLevels(prerequisite) >= kLevelsPerRestaurant ? 1 : 0;
}

bool TGameSession::LevelUnlocked(const str& restaurant, int level) const {
  // Levels count from 0 while the unlocked ones are a number: with 4 unlocked, level 3 is open and
  // level 4 is not.
  return level < GetNumUnlockedLevels(restaurant);
}

int TGameSession::GetTotalUnlockedLevels() const {
  int total = 0;
  for (int i = 0; i < CatalogCount(); ++i) total += GetNumUnlockedLevels(CatalogName(i));
  return total;
}

// Goes through the catalogue in order and returns the first restaurant that has an open level and
// is not fully beaten, that is, where play continues. If there is none, the last name of the
// catalogue is returned, and an empty catalogue gives an empty name.
str TGameSession::GetLastUnlockedRestaurant() const {
  const int count = CatalogCount();
  for (int i = 0; i < count; ++i) {
    const str name = CatalogName(i);
    if (GetNumUnlockedLevels(name) < 1) continue;
    if (GetNumBeatLevels(name) < kLevelsPerRestaurant) return name;
  }
  return count > 0 ? CatalogName(count - 1) : str();
}

bool TGameSession::IsRestaurantExpertComplete(const str& restaurant) const {
  for (int level = 0; level < kLevelsPerRestaurant; ++level) {
    if (!GotExpert(restaurant, level)) return false;
  }
  return true;
}

bool TGameSession::IsCareerExpertComplete() const {
  for (int i = 0; i < CatalogCount(); ++i) {
    if (!IsRestaurantExpertComplete(CatalogName(i))) return false;
  }
  return true;
}

bool TGameSession::HasBeatGame() const { return ReadInt(kBeatGameKey, 0, CurrentUser()) == 1; }

// Returns false when nothing was saved: a bad level, no store, or a score below the stored one. An
// equal score is saved. The record is replaced as a whole and not merged field by field, so the
// other values may go down.
bool TGameSession::SaveLevelStats(const str& restaurant, int level, const TLevelStats& stats) {
  if (!ValidLevel(level)) {
    FW51::TSystem::DebugOut(str::Format(kBadLevel, level, restaurant.c_str()));
    return false;
  }
  FW51::TPrefsBase* prefs = Prefs();
  if (!prefs) return false;
  const int user = CurrentUser();
  // The ten levels of a restaurant share one stored value, so the other nine records are read here
  // and written back unchanged.
  std::vector<uint8_t> bytes = ReadLevelStats(user, restaurant);
  uint8_t* record = bytes.data() + level * TLevelStats::kStoredSize;
  if (stats.score < TLevelStats::FromBytes(record).score) return false;
  stats.ToBytes(record);
  prefs->SetBinary(str(kLevelStatsPrefix) + restaurant, bytes.data(), kLevelStatsSize, user, true);

  // Ten playable levels come with nine beaten ones, so nine per restaurant beat the game.
  for (int i = 0; i < CatalogCount(); ++i) {
    // The record is already saved at this point, so the answer is true; only the mark for the
    // beaten game is left out.
    if (GetNumUnlockedLevels(CatalogName(i)) < kLevelsPerRestaurant) return true;
  }
  prefs->SetInt(kBeatGameKey, 1, user, true);
  return true;
}

void TGameSession::GetLastLevelPlayed(str* restaurant, int* level) const {
  const str first = Catalog() ? Catalog()->GetFirstName() : str();
  const str fallback = str::Format(kLastLevelPattern, first.c_str(), 0);
  FW51::TPrefsBase* prefs = Prefs();
  str text = prefs ? prefs->GetString(kLastLevelPlayedKey, fallback, CurrentUser()) : fallback;
  // "diner_3" splits into "diner" and 3. A stored text without an underscore is replaced by the
  // fallback, whose pattern puts one in even when the first name is empty ("_0"). Either result
  // pointer may be null.
  int at = text.FindChar('_');
  if (at < 0) {
    text = fallback;
    at = text.FindChar('_');
  }
  if (at < 0) return;
  if (restaurant) *restaurant = text.Mid(0, at);
  if (level) *level = text.Mid(at + 1).ToInt();
}

str TGameSession::GetOutfit() const {
  FW51::TPrefsBase* prefs = Prefs();
  return prefs ? prefs->GetString(kOutfitKey, str(), CurrentUser()) : str();
}

void TGameSession::SetOutfit(const str& name) {
  if (FW51::TPrefsBase* prefs = Prefs()) prefs->SetString(kOutfitKey, name, CurrentUser(), true);
}

void TGameSession::SetLastLevelPlayed(const str& restaurant, int level) {
  if (FW51::TPrefsBase* prefs = Prefs()) {
    prefs->SetString(kLastLevelPlayedKey, str::Format(kLastLevelPattern, restaurant.c_str(), level),
                     CurrentUser(), true);
  }
}

// Nothing changes unless both the root and the level element are found. From then on the file is
// accepted even if its restaurant is missing or not taken; currentRestaurant then keeps its former
// value.
bool TGameSession::SetLevelFile(const str& file) {
  FW51::TXmlDocument document;
  document.LoadFileByName(file);
  const TiXmlElement* root = document.FirstChildElement(kLevelRoot);
  const TiXmlElement* level = root ? root->FirstChildElement(kLevelElement) : nullptr;
  if (!level) {
    FW51::TSystem::DebugOut(str::Format(kNoLevelInFile, file.c_str()));
    return false;
  }
  levelFile = file;
  const TiXmlElement* named = level->FirstChildElement(kLevelRestaurant);
  const str restaurant = named && named->GetText() ? str(named->GetText()) : str();
  // The name becomes a folder path: only a restaurant of the catalogue is taken.
  if (!restaurant.IsEmpty() && Catalog() && Catalog()->GetNumber(restaurant) <= CatalogCount())
    currentRestaurant = restaurant;
  return true;
}

int TGameSession::GetLevelFileScore(const str& file) const {
  return ReadInt(LevelFileScoreKey(file), 0, CurrentUser());
}

bool TGameSession::SaveLevelFileScore(const str& file, int score) {
  // Only a higher score is written, whereas SaveLevelStats also takes an equal one. A file never
  // scored reads as 0, so a first score of 0 is not stored and returns false.
  if (score <= GetLevelFileScore(file)) return false;
  WriteInt(LevelFileScoreKey(file), score, CurrentUser());
  return true;
}

bool TGameSession::HasDecorUpgrade(int index) const {
  // Keeps the index within the stored list. The buffer below starts as zeros, so without a store
  // there is no upgrade.
  if (index < 0 || index >= kDecorUpgradeCount) return false;
  uint8_t bytes[kDecorUpgradesSize] = {};
  if (FW51::TPrefsBase* prefs = Prefs()) {
    prefs->GetBinary(str(kDecorUpgradesPrefix) + currentRestaurant, bytes, kDecorUpgradesSize,
                     CurrentUser());
  }
  // Each upgrade is a 32-bit number with its lowest byte first; index 2 takes bytes 8 to 11.
  // Joining them by shifts gives the same value whatever the processor's byte order. The bytes 01
  // 00 00 00 make 1, which counts, while FF FF FF FF make -1, which does not.
  const uint8_t* p = bytes + index * 4;
  const auto value = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 |
                                          uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
  return value > 0;
}

int TGameSession::GetBackgroundState(const str& restaurant) const {
  return ReadInt(str(kBackgroundStatePrefix) + restaurant, 0, CurrentUser());
}

void TGameSession::SetBackgroundState(const str& restaurant, int value) {
  WriteInt(str(kBackgroundStatePrefix) + restaurant, value, CurrentUser());
}

bool TGameSession::EnterUpgradeScreen() {
  const int user = CurrentUser();
  // Read before the write below, so only a user's first visit returns true. Without a store
  // nothing is remembered and each call returns true.
  const int seen = ReadInt(kUpgradeTipKey, 0, user);
  WriteInt(kUpgradeTipKey, 1, user);
  return seen == 0;
}

// Settings of the player and the application.

bool TGameSession::IsMusicOn() {
  // The user comes from the store's own entry, or -1 if none is recorded. A missing mute value
  // reads as 0, so music is on by default.
  const int user = ReadInt(TProfilesModule::kCurrentUserKey, -1, TProfilesModule::kSharedSection);
  return ReadInt(TOptionsModule::kMusicMuteKey, 0, user) == 0;
}

void TGameSession::CheckOtherMusic() {
  FW51::TSoundManager* sound = FW51::TSoundManager::GetInstance();
  if (!sound) return;
  // Music is heard only if no other audio plays and the player has not muted it. Otherwise its
  // volume is set to 0, and a later call can bring it back to 1.
  const bool audible = !FW51::TPlatformServices::IsOtherAudioPlaying() && IsMusicOn();
  sound->SetTypeVolume(kMusicType, audible ? 1.0f : 0.0f);
}

bool TGameSession::AreNotificationsEnabled() {
  // On until switched off, and shared by all users.
  return ReadInt(kNotificationsKey, 1, TProfilesModule::kSharedSection) == 1;
}

void TGameSession::SetNotificationsEnabled(bool on) {
  WriteInt(kNotificationsKey, on ? 1 : 0, TProfilesModule::kSharedSection);
}

bool TGameSession::WasNotificationAlertShown() const {
  return ReadInt(kNotificationAlertKey, 0, TProfilesModule::kSharedSection) == 1;
}

void TGameSession::SetNotificationAlertShown() {
  WriteInt(kNotificationAlertKey, 1, TProfilesModule::kSharedSection);
}

bool TGameSession::GetAppRated() const { return ReadInt(kAppRatedKey, 0, CurrentUser()) == 1; }

void TGameSession::SetAppRated(bool on) { WriteInt(kAppRatedKey, on ? 1 : 0, CurrentUser()); }

bool TGameSession::GetAppRateFlag() const {
  // Defaults to 1, unlike the rated mark, so the flag is on for each user until it is switched
  // off.
  return ReadInt(kAppRateFlagKey, 1, CurrentUser()) == 1;
}

void TGameSession::SetAppRateFlag(bool on) { WriteInt(kAppRateFlagKey, on ? 1 : 0, CurrentUser()); }

bool TGameSession::CheatsEnabled() const {
  if (FW51::TPlatform::GetSettingBool(kCheatModeSetting)) return true;
  return FW51::TPlatform::GetSettingBool(kCheatsEnabledSetting);
}

// For the scripts.

void TGameSession::CustomSetFocus(const str& name) {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  if (!manager) return;
  // Stays null for an empty name or when there is no top modal window, and MoveFocus is then
  // called with null.
  FW51::TWindow* next = nullptr;
  if (!name.IsEmpty()) {
    if (FW51::TWindow* top = manager->GetTopModal()) next = top->FindChild(name, -1);
  }
  MoveFocus(next);
}

void TGameSession::ToggleNotifications() {
  const bool was = AreNotificationsEnabled();
  SetNotificationsEnabled(!was);
  // The text names the new state: if notifications were on before the switch, it is the "Disabled"
  // one. The same text starts and ends the metric.
  const str text = was ? kNotificationsOff : kNotificationsOn;
  StartMetric(text);
  SetMetricStr(GetCurrentTimeStamp());
  EndMetric(text);
}

void TGameSession::SetNotificationButtonState() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindow* top = manager ? manager->GetTopModal() : nullptr;
  if (!top) return;
  // The cast yields null for a window of another kind under that name, and the state is then left
  // alone.
  if (auto* button = FW51::window_cast<FW51::TButton>(top->FindChild(kNotificationButton, -1))) {
    button->SetToggleState(AreNotificationsEnabled());
  }
}

void TGameSession::OpenBrowser(const str& url) { OpenUrl(url); }

str TGameSession::GetBVJXProfileId() {
  FW51::TPrefsBase* prefs = Prefs();
  const int shared = TProfilesModule::kSharedSection;
  // The id is made once and kept in the shared section, so all users of the store have the same
  // one. Without a store it cannot be kept, and each call generates a new one.
  str id = prefs ? prefs->GetString(kProfileIdKey, str(), shared) : str();
  if (!id.IsEmpty()) return id;
  id = GenerateUuid();
  if (prefs) prefs->SetString(kProfileIdKey, id, shared, true);
  return id;
}
