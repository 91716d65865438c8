// The bundle's restaurants, as the build assembled them: every story level resets headless on a
// floor of its own with its tables and a schedule, and every file the level, the scene, the
// heroine, the tables and the floor's signs ask for is there. Its groups are of known types, no
// bigger than a table for six, and order dishes that cook by time alone; its tables keep clear
// of the front rows, every place a walker stands is free, and goals and groups never fall from a
// level to the next within a restaurant (a members' day's goal may stand above the next day's).
// Where tables stand close, a tap on what is drawn of a table (its cloth, chairs, guests, their
// hearts and bubbles) finds the one drawn in front there, as every room's pixels show. The room of
// each restaurant's level 6 with its tables and the heroine is left in
// build/test/artifacts/bundle_<restaurant>_floor.png for a person to look at, Karma's last level in
// bundle_karmas_last_floor.png; the story runs from the diner through Toshiro's and Karma's to the
// museum, where it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/format.h"
#include "core/string_table.h"
#include "core/xml_document.h"
#include "game/sim/customer.h"
#include "game/sim/game_floor.h"
#include "game/sim/game_post_ui_layer.h"
#include "game/sim/granny.h"
#include "game/sim/level_layout.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/path_finder.h"
#include "game/sim/restaurant_list.h"
#include "game/sim/restaurant_scene.h"
#include "game/sim/score_manager.h"
#include "game/stations/bar.h"
#include "game/stations/chair.h"
#include "game/stations/cooking_step.h"
#include "game/stations/dessert_station.h"
#include "game/stations/dish.h"
#include "game/stations/drink_station.h"
#include "game/stations/eating_station.h"
#include "game/stations/entertainer.h"
#include "game/stations/flying_object.h"
#include "game/stations/food_station.h"
#include "game/stations/globals_file.h"
#include "game/stations/high_chair_station.h"
#include "game/stations/mop_station.h"
#include "game/stations/nelo.h"
#include "game/stations/phone_station.h"
#include "game/stations/rose_station.h"
#include "game/stations/snack_station.h"
#include "game/stations/station.h"
#include "game/stations/table.h"
#include "game/stations/tutorial_interface.h"
#include "game/testing/service_test_support.h"
#include "game/testing/session_test_support.h"
#include "game/testing/sim_test_support.h"
#include "game/testing/walk_test_support.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "script/clock.h"
#include "sound/sound.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "sprites/text_graphic.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/null_art.h"
#include "testing/test_support.h"

namespace {

using FW51::str;

constexpr int kLevels = 10;
// The restaurants whose story levels are checked, in the catalogue's order; the first runs the
// tutorial on its first two levels.
const char* const kRestaurants[] = {"diner", "toshiros", "karmas", "museum"};
// A story day's groups all come within this many seconds: a long day paced for a first-time
// player (the diner's last, a group every 23 s) runs some four minutes, Karma's and the
// museum's calm days about five.
constexpr int kScheduleSeconds = 6 * 60;

// A drawn pixel within a little of the colour.
template <class TPixel>
bool Near(const TPixel& pixel, int r, int g, int b) {
  return std::abs(pixel[0] - r) < 30 && std::abs(pixel[1] - g) < 30 && std::abs(pixel[2] - b) < 30;
}

class BundleLevelsTest : public session_test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(session_test::UseBuiltBundle("restaurants/diner/levels/level_001.xml"));
    platform->GetStringTable()->Load("strings.xml");
    TProfilesModule::Create();
    TGameSession::Create();
    Session().SetCurrentRestaurant(restaurant.c_str());
    ASSERT_TRUE(TDish::LoadDishTables());
    globals.LoadFileByName(kGlobalsFile);
    ITutorial::SetMaker(&sim_test::TTestTutorial::Make);
    lines.clear();
  }
  void TearDown() override {
    ITutorial::SetMaker(nullptr);
    floor.reset();
    TRestaurantLayout::GetInstance()->Clear();
    TRestaurantList::DestroyInstance();
    TGameSession::Destroy();
    TProfilesModule::Destroy();
    SessionTest::TearDown();
  }

  static TGameSession& Session() { return *TGameSession::GetInstance(); }

  // A floor for the level index, as the game window makes one, reset for the level.
  void Open(int level) {
    Session().SetCurrentGameMode(TGameSession::kStoryMode);
    Session().SetCurrentLevel(level);
    floor.reset();
    IStation::ResetIdCounter();
    floor = std::make_unique<TGameFloor>(&globals);
    floor->ResetForLevel(&globals);
    floor->LayoutWaitingLine();
    floor->RebuildStationLists();
  }

  // Runs the level's schedule alone; the arrival times of its groups in seconds.
  std::vector<float> Arrivals() {
    TLevelManager& manager = *floor->GetLevelManager();
    manager.StartSchedule();
    std::vector<float> times;
    for (int step = 1; step <= kScheduleSeconds * 50 && !manager.IsScheduleDone(); ++step) {
      if (manager.UpdateSchedule(0.02f, floor->GetWaitingLine(), floor->GetParties(), false))
        times.push_back(static_cast<float>(step) * 0.02f);
    }
    return times;
  }

  // The level file's groups: type, colour letters and dish, in order.
  struct TGroupEntry {
    std::string type;
    std::string definition;
    std::string dish;
  };
  std::vector<TGroupEntry> Groups(int level) const {
    FW51::TXmlDocument document;
    const std::string path = "restaurants/" + restaurant + "/levels/level_" +
                             std::string(level + 1 < 10 ? "00" : "0") + std::to_string(level + 1) +
                             ".xml";
    std::vector<TGroupEntry> groups;
    if (!document.LoadFileByName(path.c_str())) {
      ADD_FAILURE() << path;
      return groups;
    }
    const TiXmlElement* career =
        document.RootElement() ? document.RootElement()->FirstChildElement("career") : nullptr;
    if (!career) return groups;
    const auto text = [career](const std::string& key) {
      const TiXmlElement* element = career->FirstChildElement(key.c_str());
      return std::string(element && element->GetText() ? element->GetText() : "");
    };
    for (int n = 1; !text("groupType" + std::to_string(n)).empty(); ++n) {
      const std::string k = std::to_string(n);
      groups.push_back({text("groupType" + k), text("groupDef" + k), text("dishType" + k)});
    }
    return groups;
  }

  // The room of the level with its tables and the heroine, as the floor draws it, left in the
  // artifacts under the name for a person to look at.
  kxtest::TImage DrawRoom(int level, const std::string& name,
                          const std::function<void()>& prepare = nullptr) {
    Open(level);
    if (prepare) prepare();
    floor->GetHeroine(0)->Tick();
    const kxtest::TImage image = service_test::ServiceTest::Frame(1024, 768, [&] {
      floor->GetScene().Draw();
      std::vector<TSortedObject*> objects;
      floor->AddSeating(objects);
      objects.push_back(floor->GetHeroine(0));
      TSortedObject::SortForDrawing(objects);
      for (TSortedObject* object : objects) object->Draw();
    });
    kxtest::SavePng(kxtest::ArtifactDir() + "/" + name, image);
    return image;
  }

  // Every table seated with a party of the level's first group as big as the table.
  void SeatEveryTable(int level) {
    const std::vector<TGroupEntry> groups = Groups(level);
    ASSERT_FALSE(groups.empty());
    sim_test::SeatEveryTable(*floor, groups.front().type.c_str(), groups.front().dish.c_str());
  }

  // The floor's tables and bar with the guests on their chairs, and the guests' hearts and
  // order bubbles over them, as the floor draws them, over the colour; only one table's or the
  // bar's (with their guests) when given. The pixels of the area.
  kxtest::TImage DrawSeating(const FW51::TRect& area, const TSortedObject* only,
                             const FW51::TColor& background) {
    const TBar* bar = floor->GetBar();
    const auto mine = [&](const TEatingStation* station) {
      return !only || station == only || (only == bar && bar->OwnsSeatGroup(station));
    };
    const auto shown = [&](TSortedObject* object) {
      if (const auto* seat = dynamic_cast<TSeatView*>(object)) return mine(&seat->GetStation());
      return !only || object == only;
    };
    service_test::ServiceTest::DrawFrame(1024, 768, [&] {
      if (FW51::TRenderer* renderer = FW51::TRenderer::GetInstance())
        renderer->FillRect(FW51::TRect(0, 0, 1023, 767), background, nullptr);
      std::vector<TSortedObject*> objects;
      floor->AddSeating(objects);
      TSortedObject::SortForDrawing(objects);
      for (TSortedObject* object : objects) {
        if (shown(object)) object->Draw();
      }
      for (TEatingStation* station : floor->GetEatingStations()) {
        if (mine(station)) station->DrawPartySigns();
      }
    });
    return kxtest::ReadPixels(area.left, 768 - area.bottom, area.right - area.left,
                              area.bottom - area.top, true);
  }

  // The restaurant whose levels are opened; set before SetUp.
  std::string restaurant = kRestaurants[0];
  FW51::TXmlDocument globals;
  std::unique_ptr<TGameFloor> floor;
};

class BundleRestaurantLevelsTest : public BundleLevelsTest,
                                   public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    restaurant = GetParam();
    BundleLevelsTest::SetUp();
  }
};

TEST_P(BundleRestaurantLevelsTest, LevelsBringKnownGroupsCookableDishesAndNeverGetEasier) {
  kxtest::TNullArt nullArt;
  int lastGoal = 0;
  size_t lastGroups = 0;
  std::set<std::string> dishes;
  for (int level = 0; level < kLevels; ++level) {
    SCOPED_TRACE(restaurant + " level " + std::to_string(level + 1));
    Open(level);
    const TLevelManager& manager = *floor->GetLevelManager();
    const std::vector<TGroupEntry> groups = Groups(level);
    ASSERT_GE(groups.size(), 3u);
    for (const TGroupEntry& group : groups) {
      EXPECT_NE(manager.GetCustomerTypes().FindType(group.type.c_str()), nullptr) << group.type;
      EXPECT_GE(group.definition.size(), 1u);
      EXPECT_LE(group.definition.size(), 6u) << group.definition;
      EXPECT_FALSE(group.dish.empty()) << "every group names its dish";
      dishes.insert(group.dish);
    }
    EXPECT_GE(manager.GetGoal(), lastGoal);
    EXPECT_GE(groups.size(), lastGroups);
    // Every seating of a members' day earns the colour bonus: its goal may stand above the
    // days after it, which climb from the day before it.
    if (!manager.MustMatchColours()) lastGoal = manager.GetGoal();
    lastGroups = groups.size();

    // A table for four reaches one row down, a table for six two: none runs off the floor.
    const TLevelLayout& layout = manager.GetLayout();
    for (int column = 0; column < TLevelLayout::kColumns; ++column) {
      for (const int row : {TLevelLayout::kRows - 2, TLevelLayout::kRows - 1}) {
        const char glyph = layout.GetCell(row, column);
        EXPECT_EQ(std::string("6%^").find(glyph), std::string::npos) << row << "," << column;
        if (row == TLevelLayout::kRows - 1)
          EXPECT_EQ(std::string("4#$").find(glyph), std::string::npos) << row << "," << column;
      }
    }

    // Every place a walker stands to use something is a free cell of the heroine's grid: not
    // the phone's or the podium's while the level has none, nor the performer's, whom nobody
    // walks to (he takes no taps).
    TNelo& nelo = *floor->GetHeroine(0);
    std::vector<IStation*> stations = floor->GetStationList();
    for (TFoodStation* counter : floor->GetFoodCounters()) stations.push_back(counter);
    for (IStation* station : stations) {
      if (station == floor->GetEntertainer()) continue;
      if (station == &floor->GetPhoneStation() && !floor->GetPhoneStation().IsEnabled()) continue;
      if (station == &floor->GetPodium() && !floor->GetPodium().IsEnabled()) continue;
      const FW51::TPoint stand = station->GetStandPoint();
      EXPECT_FALSE(nelo.GetPathFinder().IsBlocked(TPathFinder::CellOf(
          FW51::TVec2(static_cast<float>(stand.x), static_cast<float>(stand.y)))))
          << "station " << station->GetStationId() << " stands at " << stand.x << "," << stand.y;
    }
  }

  // Each dish a group orders is a dish table whose steps all finish by their time alone.
  ASSERT_FALSE(dishes.empty());
  for (const std::string& name : dishes) {
    SCOPED_TRACE(name);
    TDish dish;
    dish.Load(name.c_str());
    EXPECT_EQ(dish.GetName(), FW51::str(name.c_str())) << "a dish table of that name";
    ASSERT_GE(dish.GetStepCount(), 1);
    for (int index = 0; index < dish.GetStepCount(); ++index) {
      ASSERT_NE(dish.GetStep(index), nullptr);
      EXPECT_TRUE(dish.GetStep(index)->CanComplete()) << "step " << index + 1;
    }
    int ticks = 0;
    while (!dish.IsFinished() && ticks < 50 * 60) {
      dish.Update(0.02f);
      ++ticks;
    }
    EXPECT_TRUE(dish.IsFinished());
    EXPECT_LE(static_cast<float>(ticks) * 0.02f, dish.GetTotalTime() + 0.2f);
  }
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("no dish"), std::string::npos) << line;
    EXPECT_EQ(line.find("no Lua table"), std::string::npos) << line;
  }
}

TEST_P(BundleRestaurantLevelsTest, EveryLevelResetsHeadlessWithTablesAScheduleAndItsFiles) {
  const bool tutorial = restaurant == kRestaurants[0];
  kxtest::TNullArt nullArt;
  ASSERT_NE(FindGlobalSetting(&globals, kWaiterSpeedSetting), nullptr);
  for (const char* font : {"fonts/caliban.mvec", "fonts/vagrounded.mvec"})
    EXPECT_TRUE(FW51::FileExists(font)) << font;
  for (const char* label : {TGameFloor::kClosedSignLabel, TRestaurantScene::kBannerLabel})
    EXPECT_TRUE(platform->GetStringTable()->HasString(label)) << label;
  for (const char* sound : {TGameFloor::kSeatSound, TLevelManager::kArrivalSound})
    EXPECT_NE(FW51::TSound::Get(sound, false), nullptr) << sound;

  for (int level = 0; level < kLevels; ++level) {
    SCOPED_TRACE(restaurant + " level " + std::to_string(level + 1));
    Open(level);
    const TLevelManager& manager = *floor->GetLevelManager();
    ASSERT_TRUE(manager.HasLevelElement());
    EXPECT_GT(manager.GetGoal(), 0);
    EXPECT_GT(manager.GetExpertGoal(), manager.GetGoal());
    ASSERT_GE(floor->GetTables().size(), 2u);
    EXPECT_TRUE(floor->GetTutorial()->IsEnabled() == (tutorial && level < 2));

    // Each table stands on the floor, reachable, with its art and chairs.
    TNelo& nelo = *floor->GetHeroine(0);
    for (const auto& table : floor->GetTables()) {
      EXPECT_NE(static_cast<TTable*>(table.get())->GetTableArt(), nullptr);
      EXPECT_EQ(table->GetChairCount(), table->GetSeatCount());
      const FW51::TPoint stand = table->GetStandPoint();
      EXPECT_FALSE(nelo.GetPathFinder().IsBlocked(TPathFinder::CellOf(
          FW51::TVec2(static_cast<float>(stand.x), static_cast<float>(stand.y)))))
          << "table " << table->GetTableId() << " stand point " << stand.x << "," << stand.y;
    }

    // The schedule brings every group, each to a table it fits.
    const std::vector<float> arrivals = Arrivals();
    ASSERT_GE(arrivals.size(), 3u);
    EXPECT_TRUE(manager.IsScheduleDone());
    // The counter seats a party on as many of its stools as it needs.
    int biggest = floor->GetBar() ? TBar::kStools : 0;
    for (const auto& table : floor->GetTables()) biggest = std::max(biggest, table->GetSeatCount());
    for (const auto& party : floor->GetParties()) EXPECT_LE(party->GetMemberCount(), biggest);
    if (tutorial && level < 2) {
      // The tutorial levels. The first seats one party, then two together: its last two groups
      // come a few seconds apart once the player has pressed OK. The second brings one party at
      // a time. Both have the table the tutorial seats them at.
      for (size_t i = 1; i < arrivals.size(); ++i) {
        if (level == 0 && i > 1) {
          EXPECT_LE(arrivals[i] - arrivals[i - 1], 6.0f);
        } else {
          EXPECT_GE(arrivals[i] - arrivals[i - 1], level == 0 ? 4.0f : 15.0f);
        }
      }
      EXPECT_NE(floor->FindEatingStation(floor->GetTables()[1]->GetStationId()), nullptr);
      EXPECT_EQ(floor->GetTables()[1]->GetTableId(), 1);
    }

    // The scene, the heroine and the floor's signs have their files.
    TRestaurantScene& scene = floor->GetScene();
    EXPECT_NE(scene.GetBackground(), nullptr);
    for (int slot = 0; slot < scene.GetSlotCount(); ++slot) {
      if (scene.IsSlotShown(slot)) EXPECT_NE(scene.GetLayerArt(slot), nullptr) << "slot " << slot;
    }
    // Only the diner hangs its banner, with its layer 7.
    const bool banner = restaurant == TRestaurantScene::kBannerRestaurant;
    EXPECT_EQ(scene.GetBanner() != nullptr, banner);
    if (banner) EXPECT_TRUE(scene.IsSlotShown(TRestaurantScene::kBannerSlot));
    EXPECT_EQ(scene.GetTableArtMap().GetCount(), 3u);
    EXPECT_NE(nelo.GetBody()->GetAnimatedTexture(), nullptr);
    EXPECT_NE(nelo.GetPodiumSprite()->GetAnimatedTexture(), nullptr);
    // Whatever the level can put in her hands is drawn there.
    const struct {
      bool handed;
      int kind;
    } items[] = {{true, eOrderTicket},
                 {true, eDirtyDishes},
                 {true, eCamera},
                 {floor->GetDrinkStation()->IsEnabled(), eDrinks},
                 {floor->GetRoseStation()->IsEnabled(), eRose},
                 {floor->GetDessertStation()->IsEnabled(), eDessert},
                 {floor->GetSnackStation(0)->IsEnabled(), eSnack},
                 {floor->GetSnackStation(1)->IsEnabled(), eSnack2},
                 {floor->GetMopStation().IsEnabled(), eMop},
                 {floor->GetHighChairStation().IsEnabled(), eHighChair},
                 {restaurant == "museum" && level == 0, eFlyingObject}};
    for (const auto& item : items) {
      if (item.handed) EXPECT_NE(nelo.GetProp(item.kind), nullptr) << "item kind " << item.kind;
    }
    EXPECT_NE(floor->GetClosedSignArt(), nullptr);
    EXPECT_NE(floor->GetClosedSignText(), nullptr);
  }
  // The heroine's poses are all in her art.
  const auto body = FW51::TAnimatedTexture::Get(TNelo::kBodyArt, true);
  for (const char* pose :
       {"IdleForward", "WalkForward", "WalkSideways", "WalkBackward", "OneHandForward",
        "TwoHandForward", "OneHandWalkForward", "OneHandWalkSideways", "OneHandWalkBackward",
        "TwoHandWalkForward", "TwoHandWalkSideways", "TwoHandWalkBackward",
        "TransToIdleForwardUpper", "Idle1", "Idle2", "Idle3", "Phone"})
    EXPECT_NE(body->GetAnimation(pose), nullptr) << pose;
  for (int frame = 0; frame < body->GetFrameCount(); ++frame) {
    for (const char* hand : {"hand1", "hand2"})
      EXPECT_TRUE(body->GetFramePointAt(frame, hand)) << frame << " " << hand;
  }
  const auto podium = FW51::TAnimatedTexture::Get(TNelo::kPodiumArt, true);
  for (const char* pose : {"Podium", "PodiumDone"}) EXPECT_NE(podium->GetAnimation(pose), nullptr);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("no dish"), std::string::npos) << line;
    EXPECT_EQ(line.find("Using default"), std::string::npos) << line;
  }
}

TEST_F(BundleLevelsTest, TheDinersEndlessDefinitionsPlaceTablesBringGroupsAndCookListedDishes) {
  kxtest::TNullArt nullArt;
  Session().SetCurrentGameMode(TGameSession::kEndlessMode);
  for (int level = 0; level < 3; ++level) {
    SCOPED_TRACE("endless difficulty " + std::to_string(level + 1));
    Session().SetCurrentLevel(level);
    floor.reset();
    IStation::ResetIdCounter();
    floor = std::make_unique<TGameFloor>(&globals);
    floor->ResetForLevel(&globals);
    TLevelManager& manager = *floor->GetLevelManager();
    EXPECT_GT(manager.GetGoal(), 0);
    // The kitchen's endless list, as the start-up's dish tables give it: at least two dishes,
    // each one a dish of its own (not the fallback a missing table gets).
    EXPECT_GE(manager.GetEndlessDishes().size(), 2u);
    for (const str& name : manager.GetEndlessDishes()) {
      TDish dish;
      dish.Load(name);
      EXPECT_EQ(dish.GetName(), name);
      EXPECT_GT(dish.GetStepCount(), 0) << name.c_str();
    }
    const size_t tables = floor->GetTables().size();
    EXPECT_GE(tables, 2u);
    manager.StartSchedule();
    int groups = 0;
    for (int step = 0; step < 50 * 30; ++step)
      groups += manager.UpdateSchedule(0.02f, floor->GetWaitingLine(), floor->GetParties(), false);
    EXPECT_GE(groups, 3);
    // Each further layout adds one table, as the shop's table offer says.
    ASSERT_TRUE(manager.HasNextLayout());
    for (size_t added = 1; manager.HasNextLayout(); ++added) {
      manager.LoadNextLayout(floor->GetTables(), floor->GetOwnedBar(),
                             Session().GetCurrentRestaurantFolder(), nullptr);
      EXPECT_EQ(floor->GetTables().size(), tables + added) << "layout " << added;
    }
  }
}

// The day whose intro first speaks of colours says how guests take their chairs, so that a
// player who reads it can match them: done as it says, with the pointer on the chair of the
// guest who stands on the right in the line, every group of that day sits on its colours and
// earns the bonus.
TEST_F(BundleLevelsTest, TheDayThatFirstSpeaksOfColoursSaysHowToMatchThemAndItsRuleEarnsTheBonus) {
  kxtest::TNullArt nullArt;
  FW51::TStringTable& strings = *platform->GetStringTable();
  int day = -1;
  std::string intro;
  for (int level = 0; level < kLevels && day < 0; ++level) {
    intro = strings.GetString(FW51::Format("restaurant.diner.%02d.intro", level + 1)).c_str();
    if (intro.find("colour") != std::string::npos) day = level;
  }
  ASSERT_GE(day, 0) << "a diner day that speaks of colours";
  // The rule may open its own sentence.
  std::string lowered = intro;
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  EXPECT_NE(lowered.find("the guest on the right takes the chair nearest the pointer"),
            std::string::npos)
      << intro;

  Open(day);
  ASSERT_EQ(Arrivals().size(), Groups(day).size());
  // The groups stand in the line, each guest where the player sees her.
  floor->LayoutWaitingLine();
  TScoreManager& score = *floor->GetScoreManager();
  int seated = 0;
  for (TParty* party : floor->GetWaitingLine()) {
    const auto& members = party->GetMembers();
    const TCustomer* right = members.front().get();
    std::multiset<int> colours;
    for (const auto& member : members) {
      colours.insert(member->GetColor());
      if (member->GetPosition().x > right->GetPosition().x) right = member.get();
    }
    // A free table with the group's colours, and on it the chair of the guest on the right.
    TEatingStation* table = nullptr;
    int chair = -1;
    for (TEatingStation* station : floor->GetEatingStations()) {
      std::multiset<int> chairs;
      for (int seat = station->GetFirstSeat(); seat < station->GetEndSeat(); ++seat)
        chairs.insert(station->GetSeatColor(seat));
      if (chairs != colours || station->GetSeatedParty()) continue;
      table = station;
      for (int seat = station->GetFirstSeat(); seat < station->GetEndSeat(); ++seat) {
        if (station->GetSeatColor(seat) == right->GetColor()) chair = seat;
      }
    }
    SCOPED_TRACE("group " + std::to_string(party->GetPartyId() + 1));
    ASSERT_NE(table, nullptr) << "a table in the group's colours";
    const FW51::TRect bounds = party->GetBounds();
    ASSERT_TRUE(party->PickUp(FW51::TPoint((bounds.left + bounds.right) / 2,
                                           (bounds.top + bounds.bottom) / 2)));
    party->PlaceAtTable(table->GetSeatPoint(chair, nullptr), table);
    EXPECT_TRUE(party->AllSeatsMatchColor(table));
    const int before = score.GetState().colorPoints[0];
    table->SeatParty(0, party, &score);
    EXPECT_GT(score.GetState().colorPoints[0], before) << "the colour bonus";
    // The group leaves the table to the next.
    table->SeatParty(0, nullptr, &score);
    ++seated;
  }
  EXPECT_EQ(seated, static_cast<int>(Groups(day).size()));
}

// The bonus day, "Midnight Rush", is a night: its level asks for the night, and the diner's
// window and the glass of its door show it, where a story day shows the day's sky.
TEST_F(BundleLevelsTest, TheBonusDayIsANightSeenThroughTheDinersWindowAndDoor) {
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  // A pane of the window clear of its sheen, the moon and the stars; the door's glass right of
  // the street lamp; the wall beside the window.
  const FW51::TPoint pane(970, 125), door(119, 745), wall(870, 100);
  const kxtest::TImage day = DrawRoom(0, "bundle_diner_day_floor.png");
  EXPECT_FALSE(floor->GetLevelManager()->HasFlashlight());
  for (const FW51::TPoint& glass : {pane, door})
    EXPECT_TRUE(Near(day.At(glass.x, glass.y), 0xa9, 0xd8, 0xee)) << "the day's sky";

  ASSERT_TRUE(Session().SetLevelFile("assets/config/levels/bonuslevel_01.xml"));
  Session().SetLevelMode(1);
  Open(0);
  ASSERT_TRUE(floor->GetLevelManager()->HasFlashlight()) << "the bonus day is a night";
  const kxtest::TImage night = DrawRoom(0, "bundle_diner_night_floor.png",
                                        [this] { floor->GetScene().ShowFlashlightCover(true); });
  for (const FW51::TPoint& glass : {pane, door})
    EXPECT_TRUE(Near(night.At(glass.x, glass.y), 0x1d, 0x2a, 0x4d)) << "the night";
  EXPECT_TRUE(Near(night.At(wall.x, wall.y), 0xf4, 0xdf, 0xb4)) << "the room itself unchanged";
  Session().SetLevelMode(0);
}

TEST_F(BundleLevelsTest, TheDinersLastNightHasTheBarWithItsStoolsFreeToUse) {
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  for (int level = 0; level < kLevels - 1; ++level) {
    Open(level);
    EXPECT_EQ(floor->GetBar(), nullptr) << "level " << level + 1;
  }
  const kxtest::TImage image = DrawRoom(kLevels - 1, "bundle_diner_bar_floor.png");
  TBar* bar = floor->GetBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetSeatGroups().size(), 1u);
  TEatingStation& stools = *bar->GetSeatGroups().front();
  EXPECT_EQ(stools.GetEndSeat() - stools.GetFirstSeat(), TBar::kStools);
  int colours[TEatingStation::kMaxSeats];
  stools.GetChairColors(colours);
  EXPECT_EQ(std::set<int>(colours, colours + TBar::kStools).size(), 4u)
      << "the stools carry the layout's four colours";
  // The heroine can walk up to the stools, and the counter is drawn where it blocks her.
  const FW51::TPoint stand = stools.GetStandPoint();
  EXPECT_FALSE(floor->GetHeroine(0)->GetPathFinder().IsBlocked(
      TPathFinder::CellOf(FW51::TVec2(static_cast<float>(stand.x), static_cast<float>(stand.y)))));
  const FW51::TRect bounds = bar->GetBounds();
  const auto middle = image.At((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
  const auto floorBeside = image.At(bounds.right + 40, (bounds.top + bounds.bottom) / 2);
  EXPECT_NE(middle, floorBeside);
}

// The wall's colour at the top left of each restaurant's room.
struct TWallColour {
  const char* restaurant;
  int r, g, b;
};
constexpr TWallColour kWallColours[] = {{"diner", 0xf4, 0xdf, 0xb4},
                                        {"toshiros", 0xf7, 0xf0, 0xdc}};

// The baby's high chair is drawn where nothing else is: at each kind of table of the days with
// high chairs, for every family with a baby the table has a spare seat for, sitting every way
// round the table, the high chair stands on a seat no guest sits on, its picture clear of every
// guest's figure (no guest drawn over the baby, the baby over no guest). Where the family left
// only seats behind one of its guests, that guest glides over to one of them on its own side of
// the table, with its chair.
TEST_P(BundleRestaurantLevelsTest, TheBabysHighChairStandsWhereNothingElseIsDrawn) {
  kxtest::TNullArt nullArt;
  std::set<std::string> kinds;
  int moves = 0;
  for (int level = 0; level < kLevels; ++level) {
    Open(level);
    if (!floor->GetLevelManager()->GetLayout().HasHighChair()) continue;
    TScoreManager& score = *floor->GetScoreManager();
    TNelo& nelo = *floor->GetHeroine(0);
    for (const auto& table : floor->GetTables()) {
      const int seats = table->GetSeatCount();
      const auto* art = static_cast<TTable*>(table.get())->GetTableArt().get();
      const std::string kind = std::to_string(seats) + " seats, " +
                               (art ? std::string(art->GetName().c_str()) : std::string("no art"));
      if (!kinds.insert(kind).second) continue;
      for (int members = 1; members < seats; ++members) {
        for (int first = table->GetFirstSeat(); first < table->GetEndSeat(); ++first) {
          SCOPED_TRACE(restaurant + " level " + std::to_string(level + 1) + ", " + kind + ", " +
                       std::to_string(members) + " from seat " + std::to_string(first));
          TParty family(900, std::vector<int>(static_cast<size_t>(members), eColorRed), 0, true,
                        "mom", &floor->GetLevelManager()->GetCustomerTypes(), "SaladDish");
          ASSERT_EQ(family.CountBabies(), 1);
          family.SeatAtTable(first, table.get(), false);
          table->SeatParty(0, &family, &score);
          family.SetState(eDeciding);
          // The guests settle into their seated poses, as they have by the time she comes.
          for (int step = 0; step < 10; ++step) {
            table->Update(0.02f, {nullptr, nullptr}, {}, &score, nullptr, nullptr, false, false, 1);
          }
          std::vector<int> seatsBefore;
          for (const auto& member : family.GetMembers()) seatsBefore.push_back(member->GetSeat());
          nelo.TakeItem(eHighChair, -1, 1000);
          ASSERT_TRUE(table->Use(&nelo, &score, nullptr, 0));
          // A guest moving over is on its way, not there at once.
          bool glided = false;
          for (const auto& member : family.GetMembers())
            glided = glided || !(member->GetPosition() == member->GetTarget());
          for (int step = 0; step < 100; ++step) {
            table->Update(0.02f, {nullptr, nullptr}, {}, &score, nullptr, nullptr, false, false, 1);
          }
          int highChairs = 0;
          for (int seat = table->GetFirstSeat(); seat < table->GetEndSeat(); ++seat) {
            const TChair& chair = *table->GetChair(seat);
            if (!chair.IsHighChair()) continue;
            ++highChairs;
            EXPECT_FALSE(chair.IsOccupied()) << "seat " << seat;
            for (const auto& member : family.GetMembers()) {
              EXPECT_NE(member->GetSeat(), seat);
              EXPECT_FALSE(FW51::TRect::Overlap(chair.GetDrawnBounds(), member->GetBounds()))
                  << "the high chair on seat " << seat << " at "
                  << walk_test::RectText(chair.GetDrawnBounds()) << " meets the guest on seat "
                  << member->GetSeat() << " at " << walk_test::RectText(member->GetBounds());
            }
          }
          EXPECT_EQ(highChairs, 1);
          std::set<int> taken;
          bool moved = false;
          for (size_t k = 0; k < family.GetMembers().size(); ++k) {
            const TCustomer& member = *family.GetMembers()[k];
            EXPECT_TRUE(taken.insert(member.GetSeat()).second) << "two guests on one seat";
            EXPECT_TRUE(table->GetChair(member.GetSeat())->IsOccupied());
            EXPECT_EQ(member.GetPosition(), member.GetTarget()) << "settled";
            if (member.GetSeat() == seatsBefore[k]) continue;
            moved = true;
            EXPECT_EQ(table->GetChair(member.GetSeat())->IsMirrored(),
                      table->GetChair(seatsBefore[k])->IsMirrored())
                << "a guest moves over on its own side of the table";
          }
          EXPECT_EQ(moved, glided) << "a guest who moves over glides there";
          moves += moved ? 1 : 0;
          // The table as it was for the next family.
          table->SeatParty(0, nullptr, &score);
          for (int seat = table->GetFirstSeat(); seat < table->GetEndSeat(); ++seat) {
            table->GetChair(seat)->SetHighChair(false);
            table->GetChair(seat)->SetOccupied(false);
          }
        }
      }
    }
  }
  if (restaurant == "diner" || restaurant == "museum") {
    EXPECT_FALSE(kinds.empty()) << "its later days have high chairs";
  }
  std::printf("[high chairs] %s: %zu kinds of table, %d families moved a guest over\n",
              restaurant.c_str(), kinds.size(), moves);
}

// At the bar a party's bubbles leave its own hearts in sight: on every day with a bar, each of
// its groups sitting on every run of stools it fits, neither its order bubble (one guest alone
// on a stool too) nor any guest's request bubble (a snack, a dessert) meets its row of hearts.
TEST_P(BundleRestaurantLevelsTest, ABarPartysBubblesLeaveItsOwnHeartsInSight) {
  kxtest::TNullArt nullArt;
  int tried = 0;
  for (int level = 0; level < kLevels; ++level) {
    Open(level);
    TBar* bar = floor->GetBar();
    if (!bar || bar->GetSeatGroups().empty()) continue;
    TEatingStation& stools = *bar->GetSeatGroups().front();
    std::set<std::string> kinds;
    for (const TGroupEntry& group : Groups(level)) {
      const int size = static_cast<int>(group.definition.size());
      if (!kinds.insert(group.type + "/" + std::to_string(size)).second) continue;
      for (int first = stools.GetFirstSeat(); first + size <= stools.GetEndSeat(); ++first) {
        SCOPED_TRACE(restaurant + " level " + std::to_string(level + 1) + ", " + group.type +
                     " of " + std::to_string(size) + " from stool " + std::to_string(first));
        TParty party(901, std::vector<int>(static_cast<size_t>(size), eColorRed), 0, true,
                     group.type.c_str(), &floor->GetLevelManager()->GetCustomerTypes(),
                     group.dish.c_str());
        party.SeatAtTable(first, &stools, false);
        party.SetState(eReady);
        // The guests settle into their seated poses.
        for (int step = 0; step < 10; ++step) party.Tick(false);
        const FW51::TRect hearts = party.GetHeartsBounds();
        const FW51::TRect order = party.GetOrderBubbleBounds();
        ASSERT_LT(order.left, order.right) << "its order bubble shows";
        EXPECT_FALSE(FW51::TRect::Overlap(order, hearts))
            << "the order bubble at " << walk_test::RectText(order) << " meets the hearts at "
            << walk_test::RectText(hearts);
        for (const auto& member : party.GetMembers()) {
          EXPECT_FALSE(FW51::TRect::Overlap(member->GetRequestBubbleRect(), hearts))
              << "the bubble of the guest on stool " << member->GetSeat() + 1 << " at "
              << walk_test::RectText(member->GetRequestBubbleRect()) << " meets the hearts at "
              << walk_test::RectText(hearts);
        }
        ++tried;
        for (int seat = stools.GetFirstSeat(); seat < stools.GetEndSeat(); ++seat)
          stools.SetSeatOccupied(seat, false);
      }
    }
  }
  if (restaurant == "diner") EXPECT_GT(tried, 0) << "its last night has the bar";
}

// The shift's banners (the goal, the expert score, closing time) start over the kitchen's back
// wall and rise from there as they fade: on every day's floor, every table seated, where a banner
// starts hides no table, chair, guest, their hearts or order bubble, the bar, a station or a
// counter slot.
TEST_P(BundleRestaurantLevelsTest, TheShiftsBannersHideNoTableBarOrStation) {
  kxtest::TNullArt nullArt;
  const FW51::TRect& banner = TGamePostUILayer::kLandscapeBannerArea;
  for (int level = 0; level < kLevels; ++level) {
    SCOPED_TRACE(restaurant + " level " + std::to_string(level + 1));
    Open(level);
    SeatEveryTable(level);
    for (const walk_test::TDrawn& drawn : walk_test::DrawnOn(*floor))
      EXPECT_FALSE(FW51::TRect::Overlap(banner, drawn.rect)) << drawn.what;
    for (TEatingStation* station : floor->GetEatingStations())
      EXPECT_FALSE(FW51::TRect::Overlap(banner, station->GetPartySignsBounds()))
          << "the signs of " << walk_test::NameOf(*floor, station);
    std::vector<IStation*> stations = floor->GetStationList();
    for (TFoodStation* counter : floor->GetFoodCounters()) stations.push_back(counter);
    for (IStation* station : stations) {
      auto* drawn = dynamic_cast<TSortedObject*>(station);
      if (drawn)
        EXPECT_FALSE(FW51::TRect::Overlap(banner, drawn->GetBounds()))
            << walk_test::NameOf(*floor, station);
    }
  }
}

TEST_P(BundleRestaurantLevelsTest, TheRoomOfLevelSixIsDrawnForAPersonToLookAt) {
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  const kxtest::TImage image = DrawRoom(5, "bundle_" + restaurant + "_floor.png");
  // The wall at the top left, the heroine's red dress.
  for (const TWallColour& wall : kWallColours) {
    if (restaurant == wall.restaurant) EXPECT_TRUE(Near(image.At(10, 24), wall.r, wall.g, wall.b));
  }
  const FW51::TVec2 nelo = floor->GetHeroine(0)->GetPosition();
  EXPECT_TRUE(Near(image.At(static_cast<int>(nelo.x), static_cast<int>(nelo.y) - 20 - 57), 0xd8,
                   0x43, 0x3a));
}

// Where tables stand close, one's guests (their heads, hearts, order bubbles) are drawn over the
// next table's cloth or chairs. A tap goes to what is drawn in front where it lands: at every
// other pixel of the tables' area, each table is drawn alone (over black and over white, so
// that only its opaque pixels count) and all together; where one table's pixel shows in the
// whole picture, the floor finds that table there, and where no table is drawn, none. Levels
// whose tables' drawings meet are counted.
TEST_P(BundleRestaurantLevelsTest, ATapOnTheTablesFindsTheOneDrawnInFrontThere) {
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  int meeting = 0;
  // The tables of the levels checked, by place and size: a level that repeats a room is seen.
  std::set<std::vector<int>> rooms;
  for (int level = 0; level < kLevels; ++level) {
    SCOPED_TRACE(restaurant + " level " + std::to_string(level + 1));
    Open(level);
    std::vector<int> room;
    for (const auto& table : floor->GetTables()) {
      const FW51::TPoint at = table->GetPosition();
      room.insert(room.end(), {at.x, at.y, table->GetSeatCount()});
    }
    if (floor->GetBar()) room.insert(room.end(), {floor->GetBar()->GetPosition().x, -1});
    if (!rooms.insert(room).second) continue;
    SeatEveryTable(level);
    FW51::TRect area = floor->GetTables().front()->GetBounds();
    for (const auto& table : floor->GetTables()) {
      area = FW51::TRect::Union(area, table->GetBounds());
      area = FW51::TRect::Union(area, table->GetSeatedParty()->GetBounds());
    }
    // Room for the hearts and order bubbles above the tables.
    area = FW51::TRect(std::max(area.left - 20, 0), std::max(area.top - 120, 0),
                       std::min(area.right + 20, 1024), std::min(area.bottom + 20, 768));
    const kxtest::TImage whole = DrawSeating(area, nullptr, FW51::TColor(0, 0, 0, 1));
    struct TAlone {
      TEatingStation* table;
      kxtest::TImage black;
      kxtest::TImage white;
    };
    std::vector<TAlone> alone;
    for (const auto& table : floor->GetTables()) {
      alone.push_back({table.get(), DrawSeating(area, table.get(), FW51::TColor(0, 0, 0, 1)),
                       DrawSeating(area, table.get(), FW51::TColor(1, 1, 1, 1))});
    }
    // The bar is no table: where it is drawn is left out.
    const kxtest::TImage bar = floor->GetBar()
                                   ? DrawSeating(area, floor->GetBar(), FW51::TColor(0, 0, 0, 1))
                                   : kxtest::TImage();
    int shared = 0;
    int checked = 0;
    for (int y = 0; y < whole.height; y += 2) {
      for (int x = 0; x < whole.width; x += 2) {
        const bool sparse = x % 16 == 0 && y % 16 == 0;
        // Each table's pixel: opaque (the same over black and white), not drawn (the
        // background), or in between (an edge, left out).
        std::vector<TEatingStation*> opaque;
        bool edge = false;
        // The table whose pixel the whole picture shows there.
        TEatingStation* shown = nullptr;
        int showing = 0;
        for (const TAlone& one : alone) {
          const auto b = one.black.At(x, y);
          const auto w = one.white.At(x, y);
          const bool clear = b[0] + b[1] + b[2] == 0 && w[0] + w[1] + w[2] == 3 * 255;
          if (clear) continue;
          if (b != w) {
            edge = true;
            continue;
          }
          opaque.push_back(one.table);
          if (whole.At(x, y) == b) {
            shown = one.table;
            ++showing;
          }
        }
        if (edge || (!opaque.empty() && showing != 1) || (opaque.size() < 2 && !sparse)) continue;
        if (!bar.rgba.empty()) {
          const auto b = bar.At(x, y);
          if (b[0] + b[1] + b[2] > 0) continue;
        }
        const FW51::TPoint point(area.left + x, area.top + y);
        if (shown) {
          EXPECT_EQ(floor->StationAt(point, nullptr, nullptr), shown)
              << "at " << point.x << ", " << point.y;
        } else {
          EXPECT_EQ(sim_test::FrontSeatingAt(*floor, point), nullptr)
              << "at " << point.x << ", " << point.y;
        }
        ++checked;
        if (opaque.size() >= 2) ++shared;
      }
    }
    EXPECT_GT(checked, 0);
    if (shared > 0) ++meeting;
  }
  std::printf("%s: %d rooms whose tables' drawings meet\n", restaurant.c_str(), meeting);
}

// The heroine is drawn by the line her feet stand on, and so is each seated guest with its chair,
// by the line of the chair's feet: standing beside the table's lower right chair, she is drawn
// behind the chair and its guest while her drawn feet are above the chair's and over them once
// they are below. Where the two are drawn over each other, the picture shows the one in front.
TEST_F(BundleLevelsTest, TheHeroineBesideASeatedGuestIsDrawnByTheLineTheirFeetStandOn) {
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  Open(4);
  SeatEveryTable(4);
  TEatingStation* table = nullptr;
  for (const auto& each : floor->GetTables()) {
    if (each->GetSeatCount() == 4) table = each.get();
  }
  ASSERT_NE(table, nullptr) << "a table for four";
  // Chairs 3 and 4 stand on the right, 3 the lower.
  const TChair* chair = table->GetChair(2);
  ASSERT_NE(chair, nullptr);
  ASSERT_GT(chair->GetPosition().y, table->GetChair(3)->GetPosition().y);
  TNelo& nelo = *floor->GetHeroine(0);
  nelo.Tick();
  // The table with its guests, or only the chair and its guest.
  const auto draw = [&](bool guests, bool heroine, const FW51::TColor& background,
                        bool onlyTheChair = false) {
    return service_test::ServiceTest::Frame(1024, 768, [&] {
      FW51::TRenderer::GetInstance()->FillRect(FW51::TRect(0, 0, 1023, 767), background, nullptr);
      std::vector<TSortedObject*> objects;
      if (guests) {
        objects.push_back(table);
        table->AddSeatViews(objects);
      }
      if (onlyTheChair) {
        std::erase_if(objects, [](TSortedObject* object) {
          const auto* seat = dynamic_cast<TSeatView*>(object);
          return !seat || seat->GetSeat() != 2;
        });
      }
      if (heroine) objects.push_back(&nelo);
      TSortedObject::SortForDrawing(objects);
      for (TSortedObject* object : objects) object->Draw();
    });
  };
  const FW51::TColor black(0, 0, 0, 1);
  const FW51::TColor white(1, 1, 1, 1);
  // A pixel drawn opaque: the same over black and over white.
  const auto opaque = [](const kxtest::TImage& over, const kxtest::TImage& under, int x, int y) {
    const auto a = over.At(x, y);
    return a == under.At(x, y) && a[0] + a[1] + a[2] > 0;
  };
  // The lowest row with an opaque pixel: where the drawing's feet are.
  const auto feet = [&](const kxtest::TImage& over, const kxtest::TImage& under) {
    for (int y = over.height - 1; y >= 0; --y) {
      for (int x = 0; x < over.width; ++x) {
        if (opaque(over, under, x, y)) return y;
      }
    }
    return -1;
  };
  const kxtest::TImage guests = draw(true, false, black, true);
  const kxtest::TImage guestsOverWhite = draw(true, false, white, true);
  const int chairFeet = feet(guests, guestsOverWhite);
  ASSERT_GT(chairFeet, 0);
  // Where her feet are drawn from her position.
  const FW51::TPoint seated = chair->GetSeatedPoint();
  nelo.SetPosition(FW51::TVec2(static_cast<float>(seated.x + 24), 400.0f));
  const int lift = 400 - feet(draw(false, true, black), draw(false, true, white));
  for (const bool behind : {true, false}) {
    SCOPED_TRACE(behind ? "feet above the chair's" : "feet below the chair's");
    const int position = (behind ? chairFeet - 4 : chairFeet + 4) + lift;
    nelo.SetPosition(FW51::TVec2(static_cast<float>(seated.x + 24), static_cast<float>(position)));
    const kxtest::TImage her = draw(false, true, black);
    const kxtest::TImage herOverWhite = draw(false, true, white);
    const kxtest::TImage both = draw(true, true, black);
    int overlapping = 0;
    for (int y = 0; y < both.height; ++y) {
      for (int x = 0; x < both.width; ++x) {
        if (!opaque(guests, guestsOverWhite, x, y) || !opaque(her, herOverWhite, x, y) ||
            guests.At(x, y) == her.At(x, y))
          continue;
        ++overlapping;
        EXPECT_EQ(both.At(x, y), behind ? guests.At(x, y) : her.At(x, y)) << x << ", " << y;
      }
    }
    EXPECT_GT(overlapping, 20) << "she stands over the guest";
  }
}

// The story's restaurants after the diner and Toshiro's, each with a room of its own.
const char* const kOwnRoomRestaurants[] = {"karmas", "museum"};

class BundleOwnRoomTest : public BundleLevelsTest,
                          public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    restaurant = GetParam();
    BundleLevelsTest::SetUp();
  }
};

TEST_F(BundleLevelsTest, TheStoryRunsFromTheDinerToTheMuseumWhereItEnds) {
  const TRestaurantList& list = *TRestaurantList::GetInstance();
  std::vector<std::string> names;
  TRestaurantList::TIterator at = list.Begin();
  const TRestaurantInfo* record = nullptr;
  while (list.GetNext(&at, &record)) names.emplace_back(record->name.c_str());
  const std::vector<std::string> story{"diner", "toshiros", "karmas", "museum"};
  ASSERT_EQ(names, story);
  for (size_t i = 1; i < story.size(); ++i) {
    SCOPED_TRACE(story[i]);
    const TRestaurantInfo* info = list.Find(story[i].c_str());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->id, static_cast<int>(i) + 1);
    EXPECT_EQ(info->prerequisite, str(story[i - 1].c_str())) << "locked by the one before";
    EXPECT_EQ(list.GetNextName(story[i - 1].c_str(), false), str(story[i].c_str()));
  }
  EXPECT_EQ(list.GetNextName("museum", false), str()) << "the story ends after it";
  EXPECT_EQ(list.GetNextName("museum", true), str("diner"));
}

TEST_P(BundleOwnRoomTest, EveryPictureItAsksForIsInItsFolder) {
  kxtest::TNullArt nullArt;
  ASSERT_TRUE(script->RunScript("scripts/game_helpers.lua"));
  for (int level = 0; level < kLevels; ++level) Open(level);
  // Each decor upgrade shows its own picture and has its labels; the highest decor number is
  // the tables'.
  TRestaurantScene& scene = floor->GetScene();
  const int highest = scene.GetHighestDecorNumber();
  ASSERT_GE(highest, 1);
  const std::string decor = "decor_" + restaurant + "_%d";
  for (int slot = 0; slot <= highest; ++slot) {
    for (const std::string& label : {decor, decor + "_descrip"}) {
      const str name = FW51::Format(label.c_str(), slot + 1);
      EXPECT_TRUE(platform->GetStringTable()->HasString(name)) << name.c_str();
    }
    if (slot == highest) break;
    const auto plain = scene.GetLayerArt(slot);
    scene.SetDecorState(slot, 0);
    EXPECT_NE(scene.GetLayerArt(slot), nullptr) << "decor " << slot + 1;
    EXPECT_NE(scene.GetLayerArt(slot), plain) << "decor " << slot + 1;
  }
  scene.SetDecorState(highest, 0);
  EXPECT_EQ(scene.GetTableUpgradeLevel(), 1);
  // The cook's gestures, and the players the phone calls, on their prop, with their button.
  for (const char* gesture : {"idle", "chop", "stir", "toss"}) {
    const TGrannyAnim* anim = floor->GetGranny().Find(gesture);
    ASSERT_NE(anim, nullptr) << gesture;
    EXPECT_NE(anim->sprite->GetAnimatedTexture(), nullptr) << gesture;
  }
  EXPECT_TRUE(floor->GetEntertainer()->HasArt());
  EXPECT_TRUE(floor->GetEntertainer()->HasProp());
  const std::string folder = "restaurants/" + restaurant + "/";
  for (const char* button : {"ui/phone_entertainer_a", "ui/phone_entertainer_b"})
    EXPECT_NE(FW51::TTexture::Get((folder + button).c_str()), nullptr) << button;
  // A flying prop for the game to throw, and the scene's sky and night where it has them.
  EXPECT_NE(FW51::TTexture::Get((folder + TFlyingObject::kArt).c_str()), nullptr);
  for (const auto& layer : scene.GetScrollingBackgrounds()) EXPECT_NE(layer->texture, nullptr);
  scene.ShowFlashlightCover(true);
  if (scene.GetFlashlightCover()) EXPECT_NE(scene.GetFlashlightCover()->texture, nullptr);
  for (const std::string& name : nullArt.GetMissing())
    EXPECT_NE(name.rfind(folder, 0), 0u) << name;
}

INSTANTIATE_TEST_SUITE_P(Bundle, BundleOwnRoomTest, ::testing::ValuesIn(kOwnRoomRestaurants),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// Karma's, the third restaurant of the catalogue.
class BundleKarmasTest : public BundleLevelsTest {
 protected:
  void SetUp() override {
    restaurant = "karmas";
    BundleLevelsTest::SetUp();
  }
};

// The museum, the fourth and last restaurant of the catalogue.
class BundleMuseumTest : public BundleLevelsTest {
 protected:
  void SetUp() override {
    restaurant = "museum";
    BundleLevelsTest::SetUp();
  }
};

TEST_F(BundleMuseumTest, ItsWindowsShowTheDaysSkyAndOnAFlashlightLevelTheNight) {
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  // A pane of the right window, clear of the clouds and the moon, and the green wall beside it.
  const int paneX = 930, paneY = 125;
  const kxtest::TImage day = DrawRoom(0, "bundle_museum_day_floor.png");
  EXPECT_FALSE(floor->GetLevelManager()->HasFlashlight());
  EXPECT_TRUE(Near(day.At(paneX, paneY), 0xc9, 0xe8, 0xf8)) << "the day's sky";
  EXPECT_TRUE(Near(day.At(250, 160), 0x2d, 0x52, 0x46)) << "the wall";
  int night = -1;
  for (int level = 0; level < kLevels && night < 0; ++level) {
    Open(level);
    if (floor->GetLevelManager()->HasFlashlight()) night = level;
  }
  ASSERT_GE(night, 0) << "a flashlight level";
  const kxtest::TImage dark = DrawRoom(night, "bundle_museum_night_floor.png",
                                       [this] { floor->GetScene().ShowFlashlightCover(true); });
  EXPECT_TRUE(Near(dark.At(paneX, paneY), 0x16, 0x20, 0x3c)) << "the night over the sky";
  EXPECT_TRUE(Near(dark.At(250, 160), 0x2d, 0x52, 0x46)) << "the room itself unchanged";
}

// The busts of the museum's first day, one thrown at each table, with every table seated before
// they come and with the groups seated after they came to rest: each rests on the open floor,
// clear of every table, chair and seated guest, where a click on it reaches it; the room with its
// busts at rest and its groups seated after them is left in bundle_museum_busts.png.
TEST_F(BundleMuseumTest, EveryBustComesToRestOnTheOpenFloorWhereAClickReachesIt) {
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  for (const bool seatedFirst : {true, false}) {
    SCOPED_TRACE(seatedFirst ? "groups seated before the busts came" : "groups seated after");
    Open(0);
    if (seatedFirst) SeatEveryTable(0);
    std::vector<TFlyingObject*> flights;
    for (const auto& table : floor->GetTables()) {
      auto owned = std::make_unique<TFlyingObject>(FW51::TVec2(20, 20), table.get());
      flights.push_back(owned.get());
      floor->AddFlyingObject(std::move(owned));
    }
    for (int step = 0; step < 50 * 30; ++step) {
      for (TFlyingObject* flight : flights) flight->Update(0.02f);
    }
    if (!seatedFirst) {
      SeatEveryTable(0);
      // What the floor does as it seats the groups.
      floor->UpdateWalkingFloor();
      floor->KeepFlyingObjectsClear();
    }
    // What stands on the floor: the tables, their chairs and every seated guest.
    std::vector<FW51::TRect> standing;
    std::vector<TSortedObject*> seating;
    floor->AddSeating(seating);
    for (TSortedObject* object : seating) standing.push_back(object->GetBounds());
    int guests = 0;
    for (TEatingStation* station : floor->GetEatingStations()) {
      if (const TParty* party = station->GetSeatedParty()) {
        for (const auto& member : party->GetMembers()) {
          standing.push_back(member->GetBounds());
          ++guests;
        }
      }
    }
    ASSERT_GT(guests, 0);
    for (TFlyingObject* flight : flights) {
      const int table = flight->GetTarget()->GetTableId();
      ASSERT_EQ(flight->GetPhase(), TFlyingObject::ePhaseResting) << "table " << table;
      const FW51::TRect bust = flight->GetBounds();
      for (const FW51::TRect& thing : standing) {
        const FW51::TRect on = FW51::TRect::Intersection(bust, thing);
        EXPECT_FALSE(on.left < on.right && on.top < on.bottom)
            << "the bust thrown at table " << table << " at " << bust.left << "," << bust.top
            << " lies on or under what stands at " << thing.left << "," << thing.top << " - "
            << thing.right << "," << thing.bottom;
      }
      const FW51::TPoint middle = flight->GetStandPoint();
      EXPECT_EQ(floor->StationAt(middle, floor->GetTutorial(), nullptr), flight)
          << "table " << table << ": a click at " << middle.x << "," << middle.y;
    }
    if (seatedFirst) continue;
    const kxtest::TImage image = service_test::ServiceTest::Frame(1024, 768, [&] {
      floor->GetScene().Draw();
      std::vector<TSortedObject*> objects;
      floor->AddSeating(objects);
      for (TFlyingObject* flight : flights) objects.push_back(flight);
      TSortedObject::SortForDrawing(objects);
      for (TSortedObject* object : objects) object->Draw();
    });
    kxtest::SavePng(kxtest::ArtifactDir() + "/bundle_museum_busts.png", image);
  }
}

// A bust at rest beside a table's cloth, its picture's box reaching over the cloth's edge where
// the picture itself draws nothing: a press on the cloth there goes to the table, a press on the
// bust to the bust. Read from the museum's own bust and table art.
TEST_F(BundleMuseumTest, APressGoesToARestingBustOnlyWhereItsPictureIsDrawn) {
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  Open(0);
  SeatEveryTable(0);
  TEatingStation& table = *floor->GetTables().front();
  const FW51::TPoint middle = sim_test::ClothMiddle(table);
  const auto cloth = [&](int x) {
    return table.GetStationDrawnAt(FW51::TVec2(static_cast<float>(x) + 0.5f,
                                               static_cast<float>(middle.y) + 0.5f),
                                   nullptr) == &table;
  };
  ASSERT_TRUE(cloth(middle.x));
  int edge = middle.x;
  while (cloth(edge + 1)) ++edge;
  auto owned = std::make_unique<TFlyingObject>(FW51::TVec2(20, 20), &table);
  TFlyingObject* bust = owned.get();
  floor->AddFlyingObject(std::move(owned));
  for (int step = 0; step < 50 * 30 && bust->IsInTheAir(); ++step) bust->Update(0.02f);
  ASSERT_FALSE(bust->IsInTheAir());
  const FW51::TRect box = bust->GetBounds();
  const int half = (box.right - box.left) / 2;
  // Its box reaches 6 px over the cloth's edge.
  bust->SetRestingPoint(FW51::TVec2(static_cast<float>(edge + 1 + half - 6),
                                    static_cast<float>(middle.y)));
  const FW51::TRect over = bust->GetBounds();
  ASSERT_TRUE(over.Contains(FW51::TPoint(edge - 2, middle.y)));
  EXPECT_EQ(floor->StationAt(FW51::TPoint(edge - 2, middle.y), nullptr, nullptr), &table)
      << "a press on the cloth at " << edge - 2 << "," << middle.y << " beside the bust's picture";
  EXPECT_EQ(floor->StationAt(bust->GetStandPoint(), nullptr, nullptr), bust)
      << "a press on the bust";
}

TEST_F(BundleKarmasTest, TheRoomOfTheLastLevelIsDrawnForAPersonToLookAt) {
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  const kxtest::TImage image = DrawRoom(kLevels - 1, "bundle_karmas_last_floor.png");
  // The terracotta wall below the frieze, the teal trim, the sandstone floor by the door.
  EXPECT_TRUE(Near(image.At(300, 40), 0xdf, 0x85, 0x50));
  EXPECT_TRUE(Near(image.At(300, 190), 0x2a, 0x8a, 0x85));
  EXPECT_TRUE(Near(image.At(200, 720), 0xea, 0xd1, 0xa0));
}

INSTANTIATE_TEST_SUITE_P(Bundle, BundleRestaurantLevelsTest, ::testing::ValuesIn(kRestaurants),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
