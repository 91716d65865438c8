#pragma once
// The game session: the one game-wide object that knows what is being played (game mode,
// restaurant, level, level mode), owns the clocks the game and its screens measure time with,
// the game's random generator and the local high-score store, and answers every question about
// the player's saved progress. Progress lives as named values of the profiles module's
// preferences store: per user (the current user's section, the shared one without a current
// user) or shared. Every write saves the store at once. Scripts reach the session through 39
// Lua globals (game_session_lua.cpp). Main thread only.
//
// Restaurants are names of the restaurant catalogue (restaurant_catalog.h); levels are 0 to 9.
#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/random.h"
#include "core/rect.h"
#include "core/str.h"
#include "game/session/level_stats.h"
#include "script/lua_owned_binding.h"

namespace FW51 {
class TClock;
class TKxHiscores;
class TPrefsBase;
}  // namespace FW51

class TGameSession {
 public:
  static constexpr int kStoryMode = 0;
  static constexpr int kEndlessMode = 1;
  // High-score modes.
  static constexpr int kHiscoreOnline = 0;
  static constexpr int kHiscoreAnonymous = 1;
  static constexpr int kHiscoreLocal = 2;
  static constexpr int kLevelsPerRestaurant = 10;
  // The restaurants the high-score window walks (the catalogue may hold another number).
  static constexpr int kHiscoreRestaurants = 3;
  static constexpr int kLevelStatsSize = kLevelsPerRestaurant * TLevelStats::kStoredSize;
  static constexpr int kDecorUpgradeCount = 10;
  static constexpr int kDecorUpgradesSize = kDecorUpgradeCount * 4;

  // Keys of the store.
  static constexpr const char* kLevelStatsPrefix = "levelstats_";
  static constexpr const char* kDecorUpgradesPrefix = "decorupgrades_";
  static constexpr const char* kBackgroundStatePrefix = "bgstate_";
  static constexpr const char* kBeatGameKey = "beatgame";
  static constexpr const char* kUpgradeTipKey = "upgradetip";
  static constexpr const char* kAppRatedKey = "app_rated";
  static constexpr const char* kAppRateFlagKey = "app_rate_flag";
  static constexpr const char* kLastLevelPlayedKey = "lastlevelplayed";
  static constexpr const char* kTotalPlayKey = "totalplay";
  static constexpr const char* kTotalStoryKey = "totalstory";
  static constexpr const char* kTotalEndlessKey = "totalendless";
  static constexpr const char* kNotificationsKey = "notifications";
  static constexpr const char* kNotificationAlertKey = "notification_alert";
  static constexpr const char* kProfileIdKey = "profileid";
  // Per user: the best score of an extra level, by its level file's name.
  static constexpr const char* kLevelFileScorePrefix = "extrascore_";
  // The labels of an extra level's name and intro line follow its file's name.
  static constexpr const char* kLevelNameSuffix = "_name";
  static constexpr const char* kLevelIntroSuffix = "_intro";
  // Where a story level shows its number, an extra level shows this mark.
  static constexpr const char* kExtraLevelMark = "extralevel.mark";
  // Per user: the outfit the heroine wears, "" for her own dress.
  static constexpr const char* kOutfitKey = "outfit";
  static constexpr const char* kConvertedKey = "BistrovaDataJX_To_v1_2";
  // Shared: the device's memory was reported for this store.
  static constexpr const char* kMemoryReportedKey = "MemoryAlreadyReported";
  // The restaurants whose values older releases kept as base64 text.
  static constexpr const char* kConvertedRestaurants[] = {"diner", "toshiros", "karmas"};
  // High-score tables by index: story; endless at other levels, level 1, level 2.
  static constexpr const char* kHiscoreTables[] = {"bistrova_career", "bistrova_easy",
                                                   "bistrova_medium", "bistrova_hard"};

  // Play time of this run and in total, in seconds.
  struct TPlayTime {
    float story = 0;
    float endless = 0;
    float storyTotal = 0;
    float endlessTotal = 0;
  };

  // Deletes a session there is, then makes a new one the instance: it converts old saves once,
  // registers its Lua globals and opens the high-score store. Needs the profiles module.
  static void Create();
  // The instance; null before Create and after Destroy.
  static TGameSession* GetInstance();
  // Deletes the instance. Nothing is saved; its Lua globals only trace from then on.
  static void Destroy();

  ~TGameSession();
  TGameSession(const TGameSession&) = delete;
  TGameSession& operator=(const TGameSession&) = delete;

  // Modes and position.
  // Only 0 and 1 are taken; then the high-score table follows.
  void SetCurrentGameMode(int mode);
  int GetCurrentGameMode() const { return gameMode; }
  int GetHiscoreMode() const { return hiscoreMode; }
  int GetLevelMode() const { return levelMode; }
  void SetLevelMode(int mode) { levelMode = mode; }
  // The level file an extra level (level mode other than 0) is played from, as the extra
  // levels' screen names it ("assets/config/levels/<name>.xml"). False, nothing changed, when
  // the file holds no level; otherwise it is kept and the catalogue restaurant the level names
  // becomes current.
  bool SetLevelFile(const FW51::str& file);
  const FW51::str& GetLevelFile() const { return levelFile; }
  // An extra level's text: the string-table text labelled with the level file's name (no
  // folder, no extension) followed by the suffix; empty in a story or endless level, or when
  // the table has no such text.
  FW51::str GetLevelFileText(const char* suffix) const;
  // What the intro and the end card name the level by: an extra level's name, else the current
  // restaurant's display name.
  FW51::str GetPlayedLevelTitle() const;
  // What stands for the level where a story level shows its number from 1: an extra level's
  // mark.
  FW51::str GetPlayedLevelNumber() const;
  // The current user's best score of the extra level of that file; 0 when none is kept.
  int GetLevelFileScore(const FW51::str& file) const;
  // Keeps the score when it beats the one kept; false otherwise.
  bool SaveLevelFileScore(const FW51::str& file, int score);
  // Stored without a range test; then the high-score table follows.
  void SetCurrentLevel(int level);
  int GetCurrentLevel() const { return currentLevel; }
  // Stored as given; the high-score table is not chosen again.
  void SetCurrentRestaurant(const FW51::str& name) { currentRestaurant = name; }
  FW51::str GetCurrentRestaurant() const { return currentRestaurant; }
  // "restaurants/" + the current restaurant + "/".
  FW51::str GetCurrentRestaurantFolder() const;
  // The 1-based catalogue position of the current restaurant (the count + 1 when absent).
  int GetCurrentVenue() const;
  // (venue - 1) * 10 + level: the running level number across the catalogue.
  int GetCurrentLevelTag() const;
  // The string table's text of "restaurant.<name>.name".
  FW51::str GetRestaurantDisplayName(const FW51::str& name) const;
  FW51::str GetCurrentRestaurantDisplayName() const;
  int GetNumLevelsPerRestaurant() const { return kLevelsPerRestaurant; }
  int GetNumRestaurants() const { return kHiscoreRestaurants; }
  // The n-th catalogue name from 0; "" outside the catalogue.
  FW51::str GetRestaurantName(int n) const;
  bool UseEndlessLevelSet() const { return true; }
  // Picks the high-score table of the game mode and level.
  void UpdateHiscoreTable();

  // Clocks: on starts the clock, off pauses it.
  void ActivateUpgradeClock(bool on);
  void ActivateHelpClock(bool on);
  void ActivatePauseClock(bool on);
  uint32_t GetHelpClockTime() const;
  // Whole seconds of the session clock.
  unsigned GetElapsedTimeInSec() const;
  // The session clock runs from construction; the game clock stays paused: the simulation moves
  // it. The others run while their owners start them.
  const std::shared_ptr<FW51::TClock>& GetSessionClock() const { return sessionClock; }
  const std::shared_ptr<FW51::TClock>& GetGameClock() const { return gameClock; }
  const std::shared_ptr<FW51::TClock>& GetHelpClock() const { return helpClock; }
  const std::shared_ptr<FW51::TClock>& GetPauseClock() const { return pauseClock; }
  const std::shared_ptr<FW51::TClock>& GetUpgradeClock() const { return upgradeClock; }
  const std::shared_ptr<FW51::TClock>& GetStartClock() const { return startClock; }
  const std::shared_ptr<FW51::TClock>& GetTotalPlayClock() const { return totalPlayClock; }

  // The generator every gameplay roll draws from.
  FW51::TRandom& GetRandom() { return random; }
  // The local high scores; the table follows the game mode and level.
  FW51::TKxHiscores* GetHiscores() const { return hiscores.get(); }

  // Adds played seconds: to story time in story mode at level mode 0, to endless time in
  // endless mode, each with its total. The totals are kept in memory only.
  void AddPlayTime(float seconds);
  const TPlayTime& GetPlayTime() const { return playTime; }

  bool HasCheckedLoadGame() const { return checkedLoadGame; }
  void CheckedLoadGame() { checkedLoadGame = true; }
  bool GetAnimateNeloOnMap() const { return animateNeloOnMap; }
  void SetAnimateNeloOnMap(bool on) { animateNeloOnMap = on; }

  // Level statistics and progress. A level outside 0 to 9 reads as zero and false.
  TLevelStats GetUserLevelStats(int user, const FW51::str& restaurant, int level) const;
  TLevelStats GetLevelStats(const FW51::str& restaurant, int level) const;
  int GetLevelScore(const FW51::str& restaurant, int level) const;
  int GetLevelCustomersServed(const FW51::str& restaurant, int level) const;
  int GetLevelCustomersLost(const FW51::str& restaurant, int level) const;
  int GetLevelMaxChain(const FW51::str& restaurant, int level) const;
  int GetLevelColorMatches(const FW51::str& restaurant, int level) const;
  int GetLevelOrders(const FW51::str& restaurant, int level) const;
  bool GotGoal(const FW51::str& restaurant, int level) const;
  bool GotExpert(const FW51::str& restaurant, int level) const;
  // Levels with a saved score of at least 1.
  int GetNumBeatLevels(const FW51::str& restaurant) const;
  // Playable levels: one past the beaten ones (at most 10); with none beaten 1, or 0 while a
  // restaurant locked by default waits for its prerequisite's tenth beaten level.
  int GetNumUnlockedLevels(const FW51::str& restaurant) const;
  bool LevelUnlocked(const FW51::str& restaurant, int level) const;
  int GetTotalUnlockedLevels() const;
  // The first catalogue restaurant with a playable level and fewer than 10 beaten ones; else
  // the last one ("" for an empty catalogue).
  FW51::str GetLastUnlockedRestaurant() const;
  bool IsRestaurantExpertComplete(const FW51::str& restaurant) const;
  // True for an empty catalogue.
  bool IsCareerExpertComplete() const;
  bool HasBeatGame() const;
  // Stores the record unless the stored one has a higher score (false then); sets "beatgame"
  // once every catalogue restaurant has 10 playable levels. A level outside 0 to 9 is refused.
  bool SaveLevelStats(const FW51::str& restaurant, int level, const TLevelStats& stats);
  // "restaurant_level"; the first catalogue restaurant and level 0 when none was stored. The
  // outputs stay as they were for a stored text without "_".
  void GetLastLevelPlayed(FW51::str* restaurant, int* level) const;
  void SetLastLevelPlayed(const FW51::str& restaurant, int level);
  // The outfit the current user's heroine wears (an outfit of the unlock table), "" for her own
  // dress; set when an outfit is earned, kept with the player's progress.
  FW51::str GetOutfit() const;
  void SetOutfit(const FW51::str& name);
  // Whether the current user owns decoration upgrade index (0 to 9) of the current restaurant.
  bool HasDecorUpgrade(int index) const;
  int GetBackgroundState(const FW51::str& restaurant) const;
  void SetBackgroundState(const FW51::str& restaurant, int value);
  // True on the player's first visit of the upgrade screen.
  bool EnterUpgradeScreen();

  // Settings of the player and the application.
  // The music option of the user "curuser" names (the shared section without one).
  static bool IsMusicOn();
  // Music volume 0 while another application plays audio, else by the music option.
  void CheckOtherMusic();
  static bool AreNotificationsEnabled();
  void SetNotificationsEnabled(bool on);
  bool WasNotificationAlertShown() const;
  void SetNotificationAlertShown();
  bool GetAppRated() const;
  void SetAppRated(bool on);
  bool GetAppRateFlag() const;
  void SetAppRateFlag(bool on);
  // The setting "cheatmode" on, else the setting "cheatsenabled".
  bool CheatsEnabled() const;

  // For the scripts only.
  // Moves the input focus to the named window under the top modal window ("" or an unknown
  // name clears it); the previous focus is told first.
  void CustomSetFocus(const FW51::str& name);
  void PrintLRUTextureCache() {}
  // Flips the reminder notifications and reports "Notifications Enabled" or "... Disabled" as
  // a status block.
  void ToggleNotifications();
  // The toggle of the button "notificationOptions" under the top modal window shows the switch.
  void SetNotificationButtonState();
  void OpenBrowser(const FW51::str& url);
  // The game-wide profile id (shared "profileid"): a UUID made and saved on first use.
  FW51::str GetBVJXProfileId();

  // Application life.
  // Applies the current user's mute settings, then declares the usage sessions "Help", "High
  // Scores" and "Cross Sell" with their press counters to the game-state handlers.
  void BeginUsageSession();
  // Active: cancels every reminder, then, once per store, reports the device's memory size.
  // Not active: schedules the three reminders when notifications are on.
  void OnAppActivation(bool active);
  // The memory size reported for a physical memory of that many bytes (0 when unknown), in
  // megabytes: the power of two from 64 to 4096 whose next MiB holds it.
  static int MemoryReportMegabytes(uint32_t bytes);

  // Save-data conversion.
  // Runs the conversion once per store (the shared flag "BistrovaDataJX_To_v1_2").
  void ConvertSaveDataIfNeeded();
  // Rewrites every user's base64 text values of the converted restaurants as binary values,
  // in memory, sets the flag, then saves the store once. A failed save leaves the file with the
  // old values, which the next start converts.
  void ConvertSaveDataToV12();
  // One old value of the user: -1 when absent (buffer untouched); 0 when its decoded bytes fit
  // in size and were copied to the front of the buffer; else the decoded length, nothing
  // copied.
  int ReadLegacyBinaryPref(const FW51::str& key, void* buffer, int size, int user) const;

  // Binds the 39 Lua globals to this session (game_session_lua.cpp).
  void RegisterLuaFunctions(lua_State* state);

 private:
  TGameSession();

  // The profiles module's store; null without the module.
  static FW51::TPrefsBase* Prefs();
  // The current user's section (the shared one without a current user).
  static int CurrentUser();
  // The user's 360-byte statistics of the restaurant, zero where nothing is stored.
  std::vector<uint8_t> ReadLevelStats(int user, const FW51::str& restaurant) const;
  // The decoded bytes of an old text value; false when it is absent.
  bool DecodeLegacyValue(const FW51::str& key, int user, std::vector<uint8_t>& bytes) const;
  // Converts one value of the user into a binary value of size bytes (not saved).
  void ConvertLegacyValue(const FW51::str& key, int size, int user);

  std::shared_ptr<FW51::TClock> sessionClock;
  std::shared_ptr<FW51::TClock> gameClock;
  int gameMode = kStoryMode;
  int hiscoreMode = kHiscoreOnline;
  int levelMode = 0;
  FW51::str levelFile;
  FW51::str currentRestaurant;
  int currentLevel = 0;
  std::shared_ptr<FW51::TClock> helpClock;
  std::shared_ptr<FW51::TClock> pauseClock;
  std::shared_ptr<FW51::TClock> upgradeClock;
  std::shared_ptr<FW51::TClock> startClock;
  std::shared_ptr<FW51::TClock> totalPlayClock;
  TPlayTime playTime;
  bool checkedLoadGame = false;
  FW51::TRandom random;
  bool animateNeloOnMap = false;
  std::unique_ptr<FW51::TKxHiscores> hiscores;
  // The Lua globals are bound to this session while it lives.
  FW51::TLuaBindingOwner luaOwner;
};

// x * x + y * y: distances compared without a square root.
inline int PointLengthSquared(const FW51::TPoint& point) {
  return point.x * point.x + point.y * point.y;
}
