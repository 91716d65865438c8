/*
 * Opens the built bundle's floors one after another and gathers the faults CheckFloor finds on
 * them. For each open floor, LevelGuests works out which dishes and guest types the level can
 * bring, CheckOpenFloor hands them to the check and keeps a small picture, and CheckRestaurant
 * repeats this over story days, endless difficulties and extra level files. The pictures and the
 * guests' art pile up in the fixture until KeepContactSheet and ReleaseArt empty them at the end
 * of a restaurant. A floor must be open before LevelGuests, CheckOpenFloor or NextLevel is called.
 */
#include "game/testing/bundle_floors_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/format.h"
#include "core/string_table.h"
#include "core/xml_document.h"
#include "game/session/game_session.h"
#include "game/sim/customer_type.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/restaurant_list.h"
#include "game/stations/dish.h"
#include "game/testing/session_test_support.h"
#include "testing/test_support.h"

namespace floor_check {
namespace {

constexpr int kStoryDays = 10;
constexpr int kEndlessDifficulties = 3;
constexpr const char* kExtraLevelFolder = "config/levels";
// More groups than a level brings, and a wait longer than any between two of them.
constexpr int kMostGroups = 200;
constexpr float kHour = 3600.0f;

}  // namespace

void BundleFloorsTest::SetUp() {
  SimTest::SetUp();
  nullArt.reset();
  catalog.reset();
  // A failed ASSERT leaves SetUp at once, so the string and dish tables are not loaded without the
  // bundle.
  ASSERT_TRUE(session_test::UseBuiltBundle("restaurants/diner/setup.xml"));
  platform->GetStringTable()->Load("strings.xml");
  ASSERT_TRUE(TDish::LoadDishTables());
  std::filesystem::create_directories(kxtest::ArtifactDir() + "/" + kFolder);
}

void BundleFloorsTest::TearDown() {
  // The game is closed before the restaurant list and the base fixture go.
  CloseGame();
  TRestaurantList::DestroyInstance();
  SimTest::TearDown();
}

// Endless levels list their groups in a file, so the types are read straight from it; story levels
// are played through on a schedule instead. The sets drop duplicates and put the names in a fixed
// order.
BundleFloorsTest::TLevelGuests BundleFloorsTest::LevelGuests() {
  TLevelGuests guests;
  std::set<std::string> types;
  if (Session().GetCurrentGameMode() == TGameSession::kEndlessMode) {
    guests.dishes = floor->GetLevelManager()->GetEndlessDishes();
    FW51::TXmlDocument document;
    document.LoadFileByName(FW51::Format(TLevelManager::kEndlessFile,
                                         Session().GetCurrentRestaurantFolder().c_str()));
    const TiXmlElement* root = document.FirstChildElement("dataroot");
    for (const TiXmlElement* level = root ? root->FirstChildElement() : nullptr; level;
         level = level->NextSiblingElement()) {
      const TiXmlElement* number = level->FirstChildElement("level");
      // The file counts levels from 1 and the session from 0: current level 2 matches the row
      // whose level is 3.
      if (!number || !number->GetText() ||
          std::atoi(number->GetText()) != Session().GetCurrentLevel() + 1)
        continue;
      for (const TiXmlElement* child = level->FirstChildElement(); child;
           child = child->NextSiblingElement()) {
        // A prefix test: rfind from position 0 can only match at the start, so "group1" counts and
        // "newgroup" does not. Empty group cells are passed over.
        if (std::string(child->Value()).rfind("group", 0) == 0 && child->GetText())
          types.insert(child->GetText());
      }
    }
  } else {
    // A manager, line and party list of its own, so that running the schedule to its end leaves
    // the open floor's guests alone.
    TLevelManager manager(TGameSession::kStoryMode);
    std::set<std::string> names;
    TWaitingLine line;
    TPartyList parties;
    manager.StartSchedule();
    // Each step long enough for the next group to come.
    for (int group = 0; group < kMostGroups && !manager.IsScheduleDone(); ++group) {
      // Read before UpdateSchedule, which may bring this group in and move on to the next.
      // Power-ups share the schedule but are not guests.
      const std::string type = manager.GetGroupType().c_str();
      if (!type.empty() && type.find("powerup") == std::string::npos) types.insert(type);
      manager.UpdateSchedule(kHour, line, parties, false);
    }
    // Dishes come from what the arrived parties ordered; a party without an order adds none.
    for (const auto& party : parties) {
      if (party->GetOrder()) names.insert(party->GetOrder()->GetName().c_str());
    }
    for (const std::string& name : names) guests.dishes.emplace_back(name.c_str());
  }
  guests.types.assign(types.begin(), types.end());
  // The art of each kind of guest stays loaded for the rest of the restaurant's floors: the
  // check seats many parties of each kind.
  const TCustomerTypeTable* table = &floor->GetLevelManager()->GetCustomerTypes();
  for (const std::string& type : guests.types) {
    // A type already kept from an earlier floor is skipped, so its art is gathered once.
    if (!keptArtTypes.insert(type).second) continue;
    // A party of the largest size is made just to reach its members' art. It ends with this turn
    // of the loop, while keptArt goes on holding the art.
    const TParty party(0, std::vector<int>(TParty::kMaxMembers, 0), 0, true, type.c_str(), table,
                       TLevelManager::kDefaultDish);
    for (const auto& member : party.GetMembers()) keptArt.push_back(member->GetArt());
  }
  return guests;
}

std::vector<TFault> BundleFloorsTest::CheckOpenFloor(const std::string& name) {
  TLevelGuests guests = LevelGuests();
  kxtest::TImage picture;
  std::vector<TFault> faults = CheckFloor(name, restaurant, *game, cache,
                                          std::move(guests.dishes), std::move(guests.types),
                                          picture);
  // The full-size picture is written only for a floor with faults; the shrunk copy is kept for
  // each floor, for the contact sheet.
  if (!faults.empty()) {
    kxtest::SavePng(kxtest::ArtifactDir() + "/" + kFolder + "/" + name + ".png", picture);
  }
  pictures.emplace_back(name, kxtest::Shrink(picture, 2));
  return faults;
}

// Moves the open floor to another level instead of starting a new game. The level is set first
// because the reload depends on the session's current one.
void BundleFloorsTest::NextLevel(int level) {
  Session().SetCurrentLevel(level);
  floor->GetLevelManager()->ReloadLevel();
  Reset();
}

std::vector<TFault> BundleFloorsTest::CheckRestaurant(const std::string& name) {
  std::vector<TFault> faults;
  const auto add = [&faults](const std::vector<TFault>& more) {
    faults.insert(faults.end(), more.begin(), more.end());
  };
  restaurant = name;
  Session().SetLevelMode(0);
  for (int day = 1; day <= kStoryDays; ++day) {
    // Only the first day starts a game; days 2 to 10 reuse it as levels 1 to 9.
    if (day == 1) {
      StartLevel(0, TGameSession::kStoryMode);
    } else {
      NextLevel(day - 1);
    }
    add(CheckOpenFloor(name + "_day" + std::to_string(day)));
  }
  for (int difficulty = 1; difficulty <= kEndlessDifficulties; ++difficulty) {
    if (difficulty == 1) {
      StartLevel(0, TGameSession::kEndlessMode);
    } else {
      NextLevel(difficulty - 1);
    }
    while (game->HasNextLayout()) game->AddNextLayoutTables();
    game->EnableBench(1.0f, false);
    game->EnableDrinkStation(10.0f, 1);
    game->EnablePodium(10.0f, 10.0f, 1.0f, 1, 1);
    add(CheckOpenFloor(name + "_endless" + std::to_string(difficulty)));
  }
  for (const auto& entry : std::filesystem::directory_iterator(
           std::filesystem::path(kxtest::AssetDir()) / kExtraLevelFolder)) {
    if (entry.path().extension() != ".xml") continue;
    const std::string path =
        std::string("assets/") + kExtraLevelFolder + "/" + entry.path().filename().string();
    // The file has to be set before the question below, as the session's restaurant is compared
    // only once it is chosen. Files for other restaurants are left out.
    EXPECT_TRUE(Session().SetLevelFile(path.c_str())) << path;
    if (Session().GetCurrentRestaurant() != FW51::str(name.c_str())) continue;
    Session().SetLevelMode(1);
    StartLevel(0, TGameSession::kStoryMode);
    add(CheckOpenFloor(entry.path().stem().string()));
    // Back to the mode used for the ordinary levels, so the next file or restaurant does not start
    // in this one.
    Session().SetLevelMode(0);
  }
  KeepContactSheet(name);
  ReleaseArt();
  return faults;
}

// The day is 1-based, so day 1 starts level 0. The change, if one is given, is made to the open
// floor before the check. The picture stays in the list until a contact sheet is made.
std::vector<TFault> BundleFloorsTest::CheckStoryDay(
    const std::string& name, int day, const std::string& pictureName,
    const std::function<void(TGameFloor&)>& change) {
  restaurant = name;
  Session().SetLevelMode(0);
  StartLevel(day - 1, TGameSession::kStoryMode);
  if (change) change(*floor);
  return CheckOpenFloor(pictureName);
}

// Lays the pictures out four to a row, left to right and then down. Cells take the first picture's
// size, so the others must be at least as large.
void BundleFloorsTest::KeepContactSheet(const std::string& name) {
  if (pictures.empty()) return;
  constexpr int kColumns = 4;
  const int w = pictures.front().second.width;
  const int h = pictures.front().second.height;
  // Rounded up so that a part-filled row still gets its space: 13 pictures give (13 + 3) / 4 = 4
  // rows.
  const int rows = (static_cast<int>(pictures.size()) + kColumns - 1) / kColumns;
  kxtest::TImage sheet(w * kColumns, h * rows);
  for (size_t k = 0; k < pictures.size(); ++k) {
    const kxtest::TImage& picture = pictures[k].second;
    // Picture 5, counted from 0, lands in column 5 % 4 = 1 and row 5 / 4 = 1.
    const int left = static_cast<int>(k % kColumns) * w;
    const int top = static_cast<int>(k / kColumns) * h;
    for (int y = 0; y < h; ++y) {
      // Copies one picture row of four-byte pixels to its place in the wider sheet row.
      std::copy_n(picture.rgba.begin() + static_cast<std::ptrdiff_t>(y) * w * 4, w * 4,
                  sheet.rgba.begin() +
                      (static_cast<std::ptrdiff_t>(top + y) * sheet.width + left) * 4);
    }
  }
  kxtest::SavePng(kxtest::ArtifactDir() + "/" + kFolder + "/" + name + ".png", sheet);
  pictures.clear();
}

// Both are cleared together: a type still marked as kept would make LevelGuests skip it, and its
// art would no longer be held.
void BundleFloorsTest::ReleaseArt() {
  keptArt.clear();
  keptArtTypes.clear();
}

}  // namespace floor_check
