/*
 * Reads a level's XML, builds its floor and sends in its customer groups over time. The
 * constructor loads the data, LoadLevel places the tables, StartSchedule reads the first group,
 * and UpdateSchedule then spawns a group whenever its waiting time has passed. LoadLevel has to
 * come before StartSchedule in endless mode, because group sizes are drawn from the table counts.
 * levelElement and dataRoot point into document, so they have to be looked up again after it is
 * cleared or loaded. In story mode groupIndex counts groups; in endless mode it is the stage,
 * which moves on when goals are reached.
 */
#include "game/sim/level_manager.h"

#include <algorithm>

#include "core/format.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/session/xml_util.h"
#include "game/sim/end_cards.h"
#include "game/sim/party.h"
#include "game/sim/restaurant_list.h"
#include "game/sim/sim_time.h"
#include "game/stations/bar.h"
#include "game/stations/eating_station.h"
#include "script/lua_table.h"
#include "script/script.h"
#include "sound/sound.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;

namespace {

constexpr const char* kDataRoot = "dataroot";
constexpr const char* kCareer = "career";
constexpr const char* kEndless = "endless";
constexpr const char* kLevel = "level";
constexpr const char* kTime = "time";
constexpr const char* kNumberedTime = "time%d";
constexpr const char* kGroupType = "groupType%d";
constexpr const char* kGroupDef = "groupDef%d";
constexpr const char* kDishType = "dishType%d";
// The number is the stage and the letter one of kGroupKinds, as in frequency1_a; the group's type
// is then under group1_a.
constexpr const char* kFrequency = "frequency%d_%c";
constexpr const char* kEndlessGroup = "group%d_%c";
constexpr const char* kGoalN = "goal%d";
constexpr const char* kLayoutN = "layout%d";
constexpr const char* kDishKey = "dish%d";
constexpr const char* kIntro = "restaurant.%s.%.2d.intro";
constexpr const char* kSucceed = "restaurant.%s.%.2d.succeed";
constexpr const char* kFail = "restaurant.%s.%.2d.fail";
constexpr const char* kLevelNumber = "%d";
constexpr char kGroupKinds[] = {'a', 'b', 'c', 'd'};
constexpr char kColourLetters[] = {'r', 'b', 'g', 'y', 'p'};
// Stands for a letter outside kColourLetters, such as the x that ReadEndlessGroup gives a critic.
constexpr int kOtherColour = eColorGrey;
// Endless waiting times shrink by this for every goal reached past the stage, per difficulty.
constexpr float kGroupTimeCut = 0.2f;

TGameSession* Session() { return TGameSession::GetInstance(); }

// Levels count from 0 in the session, while file names, labels and the level entries of the
// endless file count from 1; hence the + 1 where this is used.
int SessionLevel() { return Session() ? Session()->GetCurrentLevel() : 0; }
int SessionLevelMode() { return Session() ? Session()->GetLevelMode() : 0; }
str SessionFolder() { return Session() ? Session()->GetCurrentRestaurantFolder() : str(); }
str SessionRestaurant() { return Session() ? Session()->GetCurrentRestaurant() : str(); }
// Without a session the roll is 0, which picks the first possible choice each time.
std::uint32_t SessionRandom() { return Session() ? Session()->GetRandom().GenRand() : 0; }

bool Contains(const str& text, const char* part) { return text.Find(part) >= 0; }

int ColourOfLetter(int letter) {
  for (size_t i = 0; i < std::size(kColourLetters); ++i) {
    if (letter == kColourLetters[i]) return static_cast<int>(i);
  }
  return kOtherColour;
}

str LabelText(const str& label) {
  FW51::TStringTable* table = FW51::TPlatform::GetStrings();
  return table ? table->GetString(label) : str();
}

}  // namespace

// The window manager, its script and the Lua state may each be missing; the functions are then not
// registered, but the level still loads.
TLevelManager::TLevelManager(int levelMode) : mode(levelMode) {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  if (lua_State* state = script ? script->GetLuaState() : nullptr) RegisterLuaFunctions(state);
  LoadLevelData();
  arrivalSound = FW51::TSound::Get(kArrivalSound, false);
}

TLevelManager::~TLevelManager() = default;

// The readers below go through here, so a level without data looks the same to them as one whose
// elements are missing.
const TiXmlElement* TLevelManager::Child(const str& name) const {
  return levelElement ? levelElement->FirstChildElement(name.c_str()) : nullptr;
}

str TLevelManager::ChildText(const str& name) const {
  const TiXmlElement* child = Child(name);
  return child && child->GetText() ? str(child->GetText()) : str();
}

int TLevelManager::ChildInt(const str& name) const { return TXmlUtil::GetIntText(Child(name)); }

// The fallback covers a missing element; an element that is present is parsed whatever its text.
float TLevelManager::ChildFloat(const str& name, float missing) const {
  const TiXmlElement* child = Child(name);
  return child ? TXmlUtil::GetFloatText(child) : missing;
}

// Compares the text itself, so "true" or "01" does not count as set.
bool TLevelManager::ChildIsOne(const char* name) const { return ChildText(name) == str("1"); }

void TLevelManager::LoadLevelData() {
  groupIndex = 0;
  goalsReached = 0;
  snackChance = 0;
  partyCounter = 0;
  // Cleared first because loading may empty the document it points into, and the endless path can
  // end without setting it again.
  levelElement = nullptr;
  if (mode == kStoryMode) {
    LoadCareerLevel();
    return;
  }
  // Emptied before reading, or each reload would add the same dishes again.
  endlessDishes.clear();
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  if (std::unique_ptr<FW51::TLuaTable> dishes{script ? script->GetGlobalTable(kDishTable)
                                                     : nullptr}) {
    // Keys are dish1, dish2 and so on, and the first gap ends the list: with dish1, dish2 and
    // dish4 just two are taken.
    for (int i = 1;; ++i) {
      const str dish = dishes->GetString(FW51::Format(kDishKey, i).c_str(), str());
      if (dish.IsEmpty()) break;
      endlessDishes.push_back(dish);
    }
  }
  LoadEndlessLevel();
}

void TLevelManager::LoadCareerLevel() {
  // A normal level reads its file again on each call, since the session's level may have changed.
  if (SessionLevelMode() == 0) {
    document.Clear();
    document.LoadFileByName(FW51::Format(kCareerFile, SessionFolder(), SessionLevel() + 1));
    dataRoot = document.FirstChildElement(kDataRoot);
  } else if (!dataRoot && Session()) {
    // An extra level: the session's level file, read once; a restart reads the same again.
    document.Clear();
    document.LoadFileByName(Session()->GetLevelFile());
    dataRoot = document.FirstChildElement(kDataRoot);
  }
  snackChance = 0;
  levelElement = dataRoot ? dataRoot->FirstChildElement(kCareer) : nullptr;
  levelLength = 0;
  goal = expertGoal = 0;
  if (levelElement) {
    for (const TiXmlElement* child = levelElement->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
      // An element counts if its name contains "time" anywhere. With time1 at 30000 and time2 at
      // 20000, the level lasts 50 seconds.
      if (str(child->Value()).Find(kTime) >= 0) levelLength += TXmlUtil::GetFloatText(child);
    }
    levelLength /= 1000.0f;
    goal = ChildInt("goal");
    expertGoal = ChildInt("expert");
    // A missing or zero expert goal becomes twice the goal: 500 gives 1000.
    if (expertGoal == 0) expertGoal = 2 * goal;
    layout.Load(ChildText("layout"));
    snackChance = ChildInt("snackChance");
    if (SessionLevelMode() != 0 && Session() && Child("restaurant")) {
      // The name becomes a folder path: only a restaurant of the catalogue is taken.
      const str restaurant = ChildText("restaurant");
      const IRestaurantCatalog* catalog = TRestaurantList::GetCatalog();
      if (catalog && catalog->GetNumber(restaurant) <= catalog->GetCount())
        Session()->SetCurrentRestaurant(restaurant);
    }
  }
  // Has to follow layout.Load, because the layout just read decides whether the level has snacks.
  if (!layout.HasSnack()) snackChance = 0;
  // A story manager can run inside an endless session; the goal from the file then gives way to a
  // fixed one.
  if (Session() && Session()->GetCurrentGameMode() == TGameSession::kEndlessMode)
    goal = kStoryGoalInEndless;
}

void TLevelManager::LoadEndlessLevel() {
  if (SessionLevelMode() == 0) {
    document.Clear();
    document.LoadFileByName(FW51::Format(kEndlessFile, SessionFolder()));
    dataRoot = document.FirstChildElement(kDataRoot);
    const int wanted = SessionLevel() + 1;
    levelElement = nullptr;
    for (TiXmlElement* child = dataRoot ? dataRoot->FirstChildElement() : nullptr; child;
         child = child->NextSiblingElement()) {
      // The second test leaves out entries that have no level element at all.
      if (TXmlUtil::GetIntText(child->FirstChildElement(kLevel)) == wanted &&
          child->FirstChildElement(kLevel)) {
        levelElement = child;
        break;
      }
    }
  } else if (dataRoot) {
    levelElement = dataRoot->FirstChildElement(kEndless);
    // An extra level without endless settings gets an empty element, so the code below runs on the
    // fallback values. The document owns the new element.
    if (!levelElement)
      levelElement = dataRoot->LinkEndChild(new TiXmlElement(kEndless))->ToElement();
  }
  groupIndex = 0;
  goalsReached = 0;
  layoutIndex = 0;
  snackChance = 0;
  // Without an entry for the level, these settings keep their previous values.
  if (levelElement) {
    difficultyStepInterval = ChildFloat("difficultyIncreaseMS", 0) / 1000.0f;
    timeMultiplier = ChildFloat("startingTimeMultiplier", 1.0f);
    multiplierDecrease = ChildFloat("timeMultiplierDecrease", 0);
    multiplierMinimum = ChildFloat("timeMultiplierMinimum", 1.0f);
    doubleUp = ChildInt("doubleUpGroups") == 1;
  }
  goal = expertGoal = 0;
  if (levelElement) {
    goal = ChildInt(FW51::Format(kGoalN, 1));
    layout.Load(ChildText("layout"));
  }
}

void TLevelManager::CountTables(const TTableList& tables) {
  std::fill(std::begin(tableCounts), std::end(tableCounts), 0);
  for (const auto& table : tables) {
    const int seats = table->GetSeatCount();
    // Maps 2, 4 and 6 seats to slots 0, 1 and 2; other sizes are not counted.
    if (seats == 2 || seats == 4 || seats == 6) ++tableCounts[seats / 2 - 1];
  }
}

int TLevelManager::GetTableCount(int seats) const {
  return seats == 2 || seats == 4 || seats == 6 ? tableCounts[seats / 2 - 1] : 0;
}

void TLevelManager::LoadLevel(TTableList& tables, std::unique_ptr<TBar>& bar, const str& folder,
                              TFloorDrawList* drawList) {
  scheduleStarted = false;
  // Placing into an empty list makes table ids start at 0 again and leaves the old floor in place
  // for the comparison below. A bar that already exists is kept.
  TTableList placed;
  layout.PlaceTables(placed, bar, folder, drawList);
  CountTables(placed);
  // Ids are left out of the comparison, since they depend on the order of the glyphs and may
  // differ between two floors.
  const auto standsIn = [](const TTableList& list, const auto& table) {
    return std::any_of(list.begin(), list.end(), [&table](const auto& other) {
      return other->GetSeatCount() == table->GetSeatCount() &&
             other->GetLayoutPosition() == table->GetLayoutPosition();
    });
  };
  // The reveal hides the new tables to show the floor before, which it only does when every
  // table of before still stands: a floor whose tables moved shows as it is now throughout.
  const bool onlyAdds = std::all_of(tables.begin(), tables.end(), [&](const auto& before) {
    return standsIn(placed, before);
  });
  // Runs before the move, while tables still holds the old floor. From A, B to A, B, C only C is
  // new; from A, B to A, C nothing is. With no tables before, all of them are new.
  for (const auto& table : placed) table->SetNew(onlyAdds && !standsIn(tables, table));
  tables = std::move(placed);
}

bool TLevelManager::HasNextLayout() const {
  return mode == kEndlessMode && Child(FW51::Format(kLayoutN, layoutIndex + 1));
}

// Unlike LoadLevel, this adds to the tables that stand, so they keep their ids and new ones
// continue the numbering. A missing layout changes nothing.
void TLevelManager::LoadNextLayout(TTableList& tables, std::unique_ptr<TBar>& bar,
                                   const str& folder, TFloorDrawList* drawList) {
  const str name = FW51::Format(kLayoutN, layoutIndex + 1);
  if (!Child(name)) return;
  layout.Load(ChildText(name));
  layout.PlaceTables(tables, bar, folder, drawList);
  // Counts old and new tables together, so later endless groups are sized for the whole floor.
  CountTables(tables);
  ++layoutIndex;
}

void TLevelManager::StartSchedule() {
  stopped = false;
  scheduleStarted = true;
  groupTimer = 0;
  groupIndex = 0;
  goalsReached = 0;
  ReadNextGroup();
  SkipPowerUps();
  // Overwrites the time just read, so the first endless group does not wait; a story level's first
  // group keeps its own time.
  if (mode == kEndlessMode) groupTime = 0;
  difficultyTimer = 0;
  difficultyInterval = difficultyStepInterval;
}

// Moves past power-up entries so that the group held ready is one of customers. In a story level
// it stops at the latest at the first number without a type, because ReadNextGroup clears the type
// before reading.
void TLevelManager::SkipPowerUps() {
  while (Contains(groupType, kPowerUp)) {
    ++groupIndex;
    ReadNextGroup();
  }
}

void TLevelManager::ReadNextGroup() {
  // Cleared first so that nothing of the previous group remains. An empty type or definition is
  // what tells IsScheduleDone that a story level has run out of groups.
  groupTime = 0;
  groupType = str();
  groupDefinition = str();
  if (!levelElement) return;
  if (mode == kStoryMode) {
    ReadStoryGroup();
  } else {
    ReadEndlessGroup();
  }
}

// Collects one group's numbered elements in a single pass: groupIndex 0 reads time1, groupType1,
// groupDef1 and dishType1. If a name occurs twice, the later element wins.
void TLevelManager::ReadStoryGroup() {
  const int key = groupIndex + 1;
  const str timeKey = FW51::Format(kNumberedTime, key);
  const str typeKey = FW51::Format(kGroupType, key);
  const str defKey = FW51::Format(kGroupDef, key);
  const str dishKey = FW51::Format(kDishType, key);
  dishType = str();
  for (const TiXmlElement* child = levelElement->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    const str name = child->Value();
    const str text = child->GetText() ? str(child->GetText()) : str();
    if (name == timeKey) groupTime = TXmlUtil::GetFloatText(child) / 1000.0f;
    if (name == typeKey) groupType = text;
    if (name == defKey) groupDefinition = text;
    if (name == dishKey) dishType = text;
  }
  if (dishType.IsEmpty()) dishType = kDefaultDish;
  const int overrides = CountGraphicOverrides(&customerTypes, groupType);
  // A type with its own set of customers limits the group: with 2 overrides, "rbgy" becomes "rb".
  // A shorter definition is not filled up.
  if (overrides > 0 && groupDefinition.Length() > overrides)
    groupDefinition = groupDefinition.Mid(0, overrides);
}

// Draws a random group for the current stage. It leaves groupIndex alone, so groups keep coming
// from the same stage until AdvanceEndlessGoal moves it. A stage without frequencies leaves the
// type empty, and SpawnGroup then makes nothing.
void TLevelManager::ReadEndlessGroup() {
  const int stage = groupIndex + 1;
  // Each group draws its own dish when it comes.
  dishType = str();
  int weights[std::size(kGroupKinds)] = {};
  int total = 0;
  for (size_t i = 0; i < std::size(kGroupKinds); ++i) {
    weights[i] = ChildInt(FW51::Format(kFrequency, stage, kGroupKinds[i]));
    total += weights[i];
  }
  if (total >= 1) {
    // The weights share out the range 0 to total - 1. With 50, 30, 20 and 0, a roll of 60 passes
    // the first sum, 50, and stops at the second, 80, so kind b is taken. A weight of 0 is never
    // picked.
    const int roll = static_cast<int>(SessionRandom() % static_cast<std::uint32_t>(total));
    int running = 0;
    for (size_t i = 0; i < std::size(kGroupKinds); ++i) {
      running += weights[i];
      if (running <= roll) continue;
      const str typeKey = FW51::Format(kEndlessGroup, stage, kGroupKinds[i]);
      if (Child(typeKey)) groupType = ChildText(typeKey);
      break;
    }
    const str timeKey = FW51::Format(kNumberedTime, stage);
    if (Child(timeKey)) groupTime = ChildFloat(timeKey, 0) / 1000.0f;
    // goalsReached runs ahead once there is no further stage. Two goals ahead on the session's
    // level 1, the wait shrinks by 0.2 * 2 * 2 = 0.8 seconds, down to kShortestGroupTime at the
    // lowest.
    if (groupIndex < goalsReached) {
      groupTime -= kGroupTimeCut * static_cast<float>(goalsReached - groupIndex) *
                   static_cast<float>(SessionLevel() + 1);
      groupTime = std::max(groupTime, kShortestGroupTime);
    }
  }
  if (groupType == str(kCritic)) {
    // One letter makes a party of one, and x is no colour letter, so the critic is grey.
    groupDefinition = "x";
    return;
  }
  int size = CountGraphicOverrides(&customerTypes, groupType);
  // Without a fixed set of customers, the size follows the tables on the floor, so that common
  // table sizes bring more groups of their size.
  if (size <= 0) {
    const int t2 = tableCounts[0];
    const int t4 = tableCounts[1];
    const int t6 = tableCounts[2];
    const int all = t2 + t4 + t6;
    size = 2;
    if (all >= 1) {
      // With three tables for 2, two for 4 and one for 6, q runs from 0 to 5: 0 to 2 gives 2
      // guests, 3 and 4 give 3 or 4, and 5 gives 5 or 6. Without tables the size stays 2.
      const int q = static_cast<int>(SessionRandom() % static_cast<std::uint32_t>(all));
      if (t2 >= 1 && q < t2) {
        size = 2;
      } else if (t4 >= 1 && q < t2 + t4) {
        size = 3 + static_cast<int>(SessionRandom() & 1);
      } else if (t6 >= 1) {
        size = 5 + static_cast<int>(SessionRandom() & 1);
      }
    }
  }
  std::string letters;
  for (int i = 0; i < size; ++i)
    letters += kColourLetters[SessionRandom() % std::size(kColourLetters)];
  groupDefinition = letters.c_str();
}

// Turns the group held ready into one or two parties. False means there was no group to make, and
// UpdateSchedule then keeps it and tries again.
bool TLevelManager::SpawnGroup(TWaitingLine& waitingLine, TPartyList& parties, bool tutorialOn) {
  if (groupType.IsEmpty()) return false;
  // Moves to the next story group before UpdateSchedule reads it. In endless mode groupIndex is
  // the stage and stays.
  if (mode == kStoryMode) ++groupIndex;
  // A power-up counts as handled without making a party, so the schedule can move on.
  if (Contains(groupType, kPowerUp)) return true;
  std::vector<int> colours;
  // Each letter is one guest; letters past kMaxGroupMembers are dropped.
  for (int i = 0; i < groupDefinition.Length() && i < kMaxGroupMembers; ++i)
    colours.push_back(ColourOfLetter(groupDefinition.GetChar(i)));
  if (colours.empty()) return false;
  str dish = dishType;
  if (dish.IsEmpty()) {
    dish = kDefaultDish;
    // The tutorial waits for two tickets of one dish put together: its groups share a dish.
    if (tutorialOn && !tutorialDish.IsEmpty()) {
      dish = tutorialDish;
    } else if (!endlessDishes.empty()) {
      dish = endlessDishes[SessionRandom() % static_cast<std::uint32_t>(endlessDishes.size())];
    }
    // Remembered outside the tutorial too. The first group without a dish of its own draws one,
    // and later tutorial groups reuse it.
    tutorialDish = dish;
  }
  // With doubled groups the two parties share colours, type and dish, but each has its own id.
  for (int copy = 0; copy < (doubleUp ? 2 : 1); ++copy) {
    auto party = std::make_unique<TParty>(partyCounter++, colours, snackChance, !tutorialOn,
                                          groupType, &customerTypes, dish);
    party->SetTimeMultiplier(timeMultiplier);
    party->SetPatienceMultiplier(patienceMultiplier);
    party->SetLineMultiplier(linePatienceMultiplier);
    // Called after the three multipliers are set, so that it runs with all of them in place.
    party->RefreshStateLimit();
    // The line holds a plain pointer and parties owns the party. The pointer has to be taken
    // before the move, which leaves the local one null.
    waitingLine.push_back(party.get());
    parties.push_back(std::move(party));
    if (arrivalSound) arrivalSound->Play(false, 0);
  }
  return true;
}

bool TLevelManager::UpdateSchedule(float dt, TWaitingLine& waitingLine, TPartyList& parties,
                                   bool tutorialOn) {
  if (IsScheduleDone()) return false;
  if (mode == kEndlessMode) {
    difficultyTimer += dt;
    // With a multiplier of 1.0, a decrease of 0.25 and a minimum of 0.6, the values run 1.0, 0.75,
    // 0.6 and then stay there.
    if (difficultyTimer > difficultyInterval) {
      timeMultiplier = std::max(timeMultiplier - multiplierDecrease, multiplierMinimum);
      difficultyTimer = 0;
      difficultyInterval = difficultyStepInterval;
      // Parties still in line get the new multiplier at once; those that have left it keep the one
      // they had.
      for (TParty* party : waitingLine) party->SetTimeMultiplier(timeMultiplier);
    }
  }
  groupTimer += dt;
  // SpawnGroup runs only once the time has passed. If it makes nothing, the timer is not reset, so
  // the next step tries again.
  if (!HasPassed(groupTimer, groupTime) || !SpawnGroup(waitingLine, parties, tutorialOn))
    return false;
  ReadNextGroup();
  SkipPowerUps();
  groupTimer = 0;
  return true;
}

// An endless schedule ends only through the stopped flag, while a story level also ends when its
// groups run out.
bool TLevelManager::IsScheduleDone() const {
  if (stopped) return true;
  return mode == kStoryMode && (groupType.IsEmpty() || groupDefinition.IsEmpty());
}

void TLevelManager::AdvanceEndlessGoal() {
  if (mode != kEndlessMode || !levelElement) {
    // Covers an endless session where this manager has no endless stages to step through.
    if (Session() && Session()->GetCurrentGameMode() == TGameSession::kEndlessMode)
      goal = kEndlessDefaultGoal;
    return;
  }
  ++goalsReached;
  // Stage 0 uses goal1, so the next goal is goal2. Amounts add up: with goal1 at 500 and goal2 at
  // 700, the goals are 500, then 1200. Without a goal3, the last amount repeats, giving 1900, and
  // the stage stays while goalsReached still grows.
  const str next = FW51::Format(kGoalN, groupIndex + 2);
  if (Child(next) && ChildInt(next) >= 1) {
    ++groupIndex;
    goal += ChildInt(next);
  } else if (const str same = FW51::Format(kGoalN, groupIndex + 1); Child(same)) {
    goal += ChildInt(same);
  }
}

bool TLevelManager::AdvanceLevel() {
  TGameSession* session = Session();
  // Levels count from 0, so with 10 levels per restaurant, level 9 is the last and the call
  // returns false.
  if (!session || session->GetCurrentLevel() >= session->GetNumLevelsPerRestaurant() - 1)
    return false;
  session->SetCurrentLevel(session->GetCurrentLevel() + 1);
  // An endless manager moves the session's level but does not load the new data here.
  if (mode == kStoryMode) {
    partyCounter = 0;
    LoadCareerLevel();
  }
  return true;
}

// Resets the multipliers before loading, because an endless level's file then sets its own
// starting values over them.
void TLevelManager::ReloadLevel() {
  partyCounter = 0;
  patienceMultiplier = linePatienceMultiplier = 1.0f;
  difficultyTimer = difficultyInterval = difficultyStepInterval = 0;
  timeMultiplier = 1.0f;
  multiplierDecrease = 0;
  multiplierMinimum = 1.0f;
  LoadLevelData();
}

// The text has three sources: the endless level's own XML, the session's level file for an extra
// level, and the string table for a normal story level.
str TLevelManager::GetIntroText() const {
  if (mode == kEndlessMode) {
    const TiXmlElement* text = Child("text");
    const TiXmlElement* intro = text ? text->FirstChildElement("intro") : nullptr;
    return intro && intro->GetText() ? str(intro->GetText()) : str();
  }
  if (SessionLevelMode() != 0)
    return Session() ? Session()->GetLevelFileText(TGameSession::kLevelIntroSuffix) : str();
  // The level number is padded to two digits, so the session's level 2 looks up a label containing
  // 03.
  return LabelText(FW51::Format(kIntro, SessionRestaurant(), SessionLevel() + 1));
}

str TLevelManager::GetResultText(bool succeeded, const TDayStats& day) const {
  if (mode == kEndlessMode) {
    const TiXmlElement* text = Child("text");
    const TiXmlElement* result =
        text ? text->FirstChildElement(succeeded ? "succeed" : "fail") : nullptr;
    return result && result->GetText() ? str(result->GetText()) : str();
  }
  if (SessionLevelMode() != 0) return LabelText(succeeded ? TEndCards::kPlainWon : TEndCards::kPlainLost);
  str label;
  // A card chosen from the day's statistics comes first; the restaurant's general succeed or fail
  // label is used when none is chosen.
  if (!TEndCards().Choose(SessionRestaurant(), SessionLevel() + 1, succeeded, day, &label))
    label = FW51::Format(succeeded ? kSucceed : kFail, SessionRestaurant(), SessionLevel() + 1);
  return LabelText(label);
}

str TLevelManager::GetDoodle() const { return ChildText("doodle"); }

bool TLevelManager::HasFlashlight() const { return ChildIsOne("flashlight"); }

bool TLevelManager::StartsDirty() const { return ChildIsOne("startdirty"); }

bool TLevelManager::MustMatchColours() const { return ChildIsOne("mustcolor"); }

// A missing element gives 0 for its setting.
void TLevelManager::GetShakeSettings(float& frequency, float& length, float& spill) const {
  frequency = ChildFloat("shakefreq", 0);
  length = ChildFloat("shakelength", 0);
  spill = ChildFloat("shakespill", 0);
}

int TLevelManager::GetBackgroundState() const { return ChildInt("bgState"); }

// In endless mode the number shown is the goal being played for: after three goals reached it is
// 4.
str TLevelManager::GetCurrentLevelStr() {
  if (mode == kStoryMode && Session()) return Session()->GetPlayedLevelNumber();
  return FW51::Format(kLevelNumber, mode == kStoryMode ? SessionLevel() + 1 : goalsReached + 1);
}
