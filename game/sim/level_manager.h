#pragma once
// What the level being played asks for: its goal and expert scores, its table layout, its
// options and texts, and its customer schedule, the groups that walk in and when. Story levels
// are one file each ("<restaurant folder>levels/level_%03d.xml"); endless mode reads one
// definition per difficulty from "levels/endless.xml", whose group mix changes with each goal
// reached and whose waiting times shrink as the level goes on. Gameplay rolls draw from the
// session's generator. The floor owns one for as long as the game window lives; its mode never
// changes. Main thread only.
#include <lua.hpp>

#include <memory>
#include <vector>

#include "core/str.h"
#include "core/xml_document.h"
#include "game/sim/customer_type.h"
#include "game/sim/level_layout.h"
#include "script/lua_owned_binding.h"

namespace FW51 {
class TSound;
}  // namespace FW51

class TParty;
struct TDayStats;

using TPartyList = std::vector<std::unique_ptr<TParty>>;
using TWaitingLine = std::vector<TParty*>;

class TLevelManager {
 public:
  static constexpr int kStoryMode = 0;
  static constexpr int kEndlessMode = 1;
  static constexpr const char* kCareerFile = "%slevels/level_%03d.xml";
  static constexpr const char* kEndlessFile = "%slevels/endless.xml";
  static constexpr const char* kDishTable = "AllDish";
  static constexpr const char* kDefaultDish = "MinestroneSoupDish";
  static constexpr const char* kPowerUp = "powerup";
  static constexpr const char* kCritic = "critic";
  static constexpr const char* kArrivalSound = "audio/sfx/sfx_party_arrive_1_snd?group=0";
  static constexpr const char* kLevelStrFunction = "GetCurrentLevelStr";
  static constexpr int kMaxGroupMembers = 8;
  // Endless goal when there is no endless definition.
  static constexpr int kEndlessDefaultGoal = 2500;
  // A story level's goal when it is played in endless mode.
  static constexpr int kStoryGoalInEndless = 100;
  // Endless groups come at most this often (seconds), however many goals were reached.
  static constexpr float kShortestGroupTime = 1.0f;

  explicit TLevelManager(int mode);
  ~TLevelManager();
  TLevelManager(const TLevelManager&) = delete;
  TLevelManager& operator=(const TLevelManager&) = delete;

  // Places the level's tables and bar into a new list, marks those that were not on the floor
  // before as new (none when a table of before is gone), and makes it the floor's list (the old
  // tables are deleted). The level's schedule waits for StartSchedule.
  void LoadLevel(TTableList& tables, std::unique_ptr<TBar>& bar, const FW51::str& folder,
                 TFloorDrawList* drawList);
  void StartSchedule();
  // One step of dt seconds: the endless ramp and the next group. True when a group came; its
  // parties are appended to the line and the list.
  bool UpdateSchedule(float dt, TWaitingLine& waitingLine, TPartyList& parties, bool tutorialOn);
  bool IsScheduleDone() const;
  // Every group of the level placed last has come: its schedule began and is done. Between a
  // level's placing and its play (the intro), the last level's done schedule does not count.
  bool HaveAllGroupsCome() const { return scheduleStarted && IsScheduleDone(); }
  void StopSchedule() { stopped = true; }

  int GetGoal() const { return goal; }
  int GetExpertGoal() const { return expertGoal; }
  // Replaces the level's goal and expert score until its next load (the layout check shows the
  // widest values with them).
  void SetGoals(int newGoal, int newExpertGoal) {
    goal = newGoal;
    expertGoal = newExpertGoal;
  }
  void AdvanceEndlessGoal();
  // Endless table upgrade: the next "layout%d" of the definition adds its tables.
  bool HasNextLayout() const;
  void LoadNextLayout(TTableList& tables, std::unique_ptr<TBar>& bar, const FW51::str& folder,
                      TFloorDrawList* drawList);
  // The session's next level of the restaurant; false (nothing changes) after the last one.
  bool AdvanceLevel();
  void ReloadLevel();

  FW51::str GetIntroText() const;
  // The end card's line for the outcome: a story day's the first of its lines in the end cards
  // (TEndCards) that the day's statistics earn.
  FW51::str GetResultText(bool succeeded, const TDayStats& day) const;
  FW51::str GetDoodle() const;
  bool HasFlashlight() const;
  bool StartsDirty() const;
  bool MustMatchColours() const;
  // Seconds, seconds, percent; 0 when missing.
  void GetShakeSettings(float& frequency, float& length, float& spill) const;
  int GetBackgroundState() const;
  // Story: the level number from 1 (an extra level's mark); endless: the goals reached plus 1.
  FW51::str GetCurrentLevelStr();

  TLevelLayout& GetLayout() { return layout; }
  const TLevelLayout& GetLayout() const { return layout; }
  int GetMode() const { return mode; }
  int GetSnackChance() const { return snackChance; }
  int GetPartyCounter() const { return partyCounter; }
  int GetGroupIndex() const { return groupIndex; }
  int GetGoalsReached() const { return goalsReached; }
  int GetLayoutIndex() const { return layoutIndex; }
  float GetGroupTimer() const { return groupTimer; }
  float GetGroupTime() const { return groupTime; }
  float GetLevelLength() const { return levelLength; }
  void SetLevelLength(float seconds) { levelLength = seconds; }
  float GetTimeMultiplier() const { return timeMultiplier; }
  float GetPatienceMultiplier() const { return patienceMultiplier; }
  void SetPatienceMultiplier(float value) { patienceMultiplier = value; }
  float GetLinePatienceMultiplier() const { return linePatienceMultiplier; }
  void SetLinePatienceMultiplier(float value) { linePatienceMultiplier = value; }
  float GetDifficultyStepInterval() const { return difficultyStepInterval; }
  float GetMultiplierDecrease() const { return multiplierDecrease; }
  float GetMultiplierMinimum() const { return multiplierMinimum; }
  bool IsDoubleUp() const { return doubleUp; }
  // Tables of 2, 4 and 6 seats on the floor.
  int GetTableCount(int seats) const;
  const FW51::str& GetGroupType() const { return groupType; }
  const FW51::str& GetGroupDefinition() const { return groupDefinition; }
  const FW51::str& GetDishType() const { return dishType; }
  const std::vector<FW51::str>& GetEndlessDishes() const { return endlessDishes; }
  const TCustomerTypeTable& GetCustomerTypes() const { return customerTypes; }
  bool HasLevelElement() const { return levelElement != nullptr; }

 private:
  void LoadLevelData();
  void LoadCareerLevel();
  void LoadEndlessLevel();
  void ReadNextGroup();
  void ReadStoryGroup();
  void ReadEndlessGroup();
  // Reads the next groups past power-up groups.
  void SkipPowerUps();
  bool SpawnGroup(TWaitingLine& waitingLine, TPartyList& parties, bool tutorialOn);
  void CountTables(const TTableList& tables);
  // The level element's child of that name, or null.
  const TiXmlElement* Child(const FW51::str& name) const;
  FW51::str ChildText(const FW51::str& name) const;
  int ChildInt(const FW51::str& name) const;
  float ChildFloat(const FW51::str& name, float missing) const;
  bool ChildIsOne(const char* name) const;
  void RegisterLuaFunctions(lua_State* state);

  int goal = 0;
  int expertGoal = 0;
  int snackChance = 0;
  int partyCounter = 0;
  int groupIndex = 0;
  int goalsReached = 0;
  int layoutIndex = 0;
  float groupTimer = 0;
  float groupTime = 0;
  float levelLength = 0;
  float patienceMultiplier = 1.0f;
  float linePatienceMultiplier = 1.0f;
  float difficultyTimer = 0;
  float difficultyInterval = 0;
  float difficultyStepInterval = 0;
  float timeMultiplier = 1.0f;
  float multiplierDecrease = 0;
  float multiplierMinimum = 1.0f;
  bool doubleUp = false;
  int tableCounts[3] = {};
  FW51::str groupType;
  FW51::str groupDefinition;
  FW51::str dishType;
  int mode = kStoryMode;
  FW51::TXmlDocument document;
  TiXmlElement* dataRoot = nullptr;
  TiXmlElement* levelElement = nullptr;
  TCustomerTypeTable customerTypes;
  std::shared_ptr<FW51::TSound> arrivalSound;
  TLevelLayout layout;
  bool stopped = false;
  bool scheduleStarted = false;
  std::vector<FW51::str> endlessDishes;
  // The dish of the last endless group, which the next one orders while the tutorial runs.
  FW51::str tutorialDish;
  // The Lua global is bound to this manager while it lives.
  FW51::TLuaBindingOwner luaOwner;
};
