// The bundle's day texts say only what the day is and what happened in it. Each story day's end
// card lines are in the end cards, with their texts and readable conditions, and each line is
// shown exactly for the statistics that make it true (one case per line, and the days players
// met where a line said what did not happen). Each intro and card line that speaks of the day
// (its tables, the night, a critic, the stations it opens, the shake, the dirty start, the
// members, tourists and couples) speaks of what the day's level has; the first day a station or
// such a guest appears in a restaurant, its intro names it. The day that first speaks of colours
// says that a chair takes the colour of each guest who sits on it, as the floor does.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/string_table.h"
#include "core/xml_document.h"
#include "game/sim/day_stats.h"
#include "game/sim/end_cards.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_layout.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/restaurant_layout.h"
#include "game/sim/restaurant_list.h"
#include "game/sim/score_manager.h"
#include "game/stations/dish.h"
#include "game/stations/eating_station.h"
#include "game/stations/globals_file.h"
#include "game/stations/tutorial_interface.h"
#include "game/testing/session_test_support.h"
#include "game/testing/sim_test_support.h"
#include "testing/null_art.h"
#include "testing/test_support.h"

namespace {

using FW51::str;

constexpr int kDays = 10;
const char* const kRestaurants[] = {"diner", "toshiros", "karmas", "museum"};
constexpr const char* kBonusFile = "assets/config/levels/bonuslevel_01.xml";
constexpr const char* kBonusIntro = "bonuslevel_01_intro";

class BundleTextsTest : public session_test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(session_test::UseBuiltBundle("restaurants/diner/levels/level_001.xml"));
    platform->GetStringTable()->Load("strings.xml");
    TProfilesModule::Create();
    TGameSession::Create();
    ASSERT_TRUE(TDish::LoadDishTables());
    globals.LoadFileByName(kGlobalsFile);
    ITutorial::SetMaker(&sim_test::TTestTutorial::Make);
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
  FW51::TStringTable& Strings() { return *platform->GetStringTable(); }

  // A floor for the restaurant's day (from 0), as the game window makes one.
  void Open(const char* restaurant, int day) {
    Session().SetCurrentRestaurant(restaurant);
    Session().SetCurrentGameMode(TGameSession::kStoryMode);
    Session().SetCurrentLevel(day);
    floor.reset();
    IStation::ResetIdCounter();
    floor = std::make_unique<TGameFloor>(&globals);
    floor->ResetForLevel(&globals);
  }

  FW51::TXmlDocument globals;
  std::unique_ptr<TGameFloor> floor;
};

// The statistics written as "name=value ...", each name a count of TDayStats.
TDayStats Stats(const std::string& text) {
  TDayStats day;
  const std::regex pair(R"((\w+)=(-?\d+))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pair); it != std::sregex_iterator();
       ++it) {
    std::int32_t* count = day.Count((*it)[1].str().c_str());
    EXPECT_NE(count, nullptr) << (*it)[1].str();
    if (count) *count = std::stoi((*it)[2].str());
  }
  return day;
}

TEST_F(BundleTextsTest, EveryStoryDayHasItsCardLinesWithTextsAndReadableConditions) {
  const TEndCards cards(TEndCards::kFile);
  for (const char* restaurant : kRestaurants) {
    for (int day = 1; day <= kDays; ++day) {
      SCOPED_TRACE(std::string(restaurant) + " day " + std::to_string(day));
      const std::vector<TEndCards::TLine> lines = cards.GetLines(restaurant, day);
      EXPECT_FALSE(lines.empty());
      for (const TEndCards::TLine& line : lines) {
        EXPECT_TRUE(Strings().HasString(line.label)) << line.label.c_str();
        bool readable = false;
        TDayStats().Holds(line.condition, &readable);
        EXPECT_TRUE(readable) << line.condition.c_str();
      }
    }
  }
  for (const char* plain : {TEndCards::kPlainWon, TEndCards::kPlainLost})
    EXPECT_TRUE(Strings().HasString(plain)) << plain;
}

// One case for each line of the end cards (the last cases of a day show where none holds and
// the card says only the outcome), with the days players met where a card said what did not
// happen: both critics walked out, the critic paid with storm clouds, the podium never used,
// members lost or off their colour, dishes left on the tables, a spill gone unmopped, busts left
// on the floor, a guest who never got tea, one match or a small tip taken for a chain or a full
// jar, groups that ate and left waiting for the check taken for hungry ones.
TEST_F(BundleTextsTest, EachCardLineIsShownForTheStatisticsThatMakeItTrue) {
  constexpr bool kWon = true;
  constexpr bool kLost = false;
  const struct {
    const char* restaurant;
    int day;
    bool won;
    const char* stats;
    const char* label;  // "" for the plain line of the outcome
  } cases[] = {
      {"diner", 1, kWon, "", "restaurant.diner.01.succeed"},
      {"diner", 1, kLost, "", "restaurant.diner.01.fail"},
      {"diner", 2, kWon, "lost=0", "restaurant.diner.02.succeed"},
      {"diner", 2, kWon, "lost=1", ""},
      {"diner", 2, kLost, "lost=3", "restaurant.diner.02.fail"},
      {"diner", 3, kWon, "lost=0 colourMatches=2", "restaurant.diner.03.succeed"},
      {"diner", 3, kWon, "lost=2 colourMatches=3", "restaurant.diner.03.succeed.colours"},
      {"diner", 3, kWon, "lost=2", ""},
      {"diner", 3, kLost, "lost=1 lostHungry=1", "restaurant.diner.03.fail"},
      // They ate, and left waiting for the check.
      {"diner", 3, kLost, "lost=1", ""},
      {"diner", 3, kLost, "lost=0", ""},
      {"diner", 4, kWon, "drinksGiven=6", "restaurant.diner.04.succeed"},
      {"diner", 4, kWon, "drinksGiven=3 groupsWithoutDrinks=2", "restaurant.diner.04.succeed.dry"},
      {"diner", 4, kWon, "", ""},
      {"diner", 4, kLost, "groupsWithoutDrinks=1", "restaurant.diner.04.fail"},
      {"diner", 4, kLost, "drinksGiven=5", ""},
      {"diner", 5, kWon, "criticsServed=1 criticsHappy=1", "restaurant.diner.05.succeed"},
      // He paid, down to one heart with storm clouds.
      {"diner", 5, kWon, "criticsServed=1", ""},
      {"diner", 5, kWon, "criticsLost=2", "restaurant.diner.05.succeed.criticlost"},
      {"diner", 5, kWon, "criticsServed=1 criticsLost=1", "restaurant.diner.05.succeed.criticlost"},
      {"diner", 5, kLost, "criticsLost=1", "restaurant.diner.05.fail"},
      {"diner", 5, kLost, "criticsServed=1", "restaurant.diner.05.fail.criticserved"},
      {"diner", 5, kLost, "", ""},
      {"diner", 6, kWon, "bigGroupsServed=1 bigGroupsHappy=1 tips=84",
       "restaurant.diner.06.succeed"},
      {"diner", 6, kWon, "bigGroupsServed=1 tips=60", ""},
      {"diner", 6, kWon, "bigGroupsServed=1 bigGroupsHappy=1 bigGroupsLost=1 tips=84", ""},
      {"diner", 6, kWon, "bigGroupsLost=1 tips=40", ""},
      {"diner", 6, kLost, "bigGroupsLost=1", "restaurant.diner.06.fail"},
      {"diner", 6, kLost, "lost=2", ""},
      {"diner", 7, kWon, "", "restaurant.diner.07.succeed"},
      {"diner", 7, kLost, "", "restaurant.diner.07.fail"},
      {"diner", 8, kWon, "podiumUses=2", "restaurant.diner.08.succeed"},
      {"diner", 8, kWon, "podiumUses=0", "restaurant.diner.08.succeed.nopodium"},
      {"diner", 8, kWon, "podiumUses=1 lostInLine=1", ""},
      {"diner", 8, kLost, "lostInLine=2", "restaurant.diner.08.fail"},
      {"diner", 8, kLost, "lost=2", ""},
      {"diner", 9, kWon, "", "restaurant.diner.09.succeed"},
      {"diner", 9, kWon, "helpersCalled=1", "restaurant.diner.09.succeed.helped"},
      {"diner", 9, kLost, "", "restaurant.diner.09.fail"},
      {"diner", 9, kLost, "helpersCalled=1", "restaurant.diner.09.fail.helped"},
      {"diner", 10, kWon, "", "restaurant.diner.10.succeed"},
      {"diner", 10, kLost, "", "restaurant.diner.10.fail"},
      {"toshiros", 1, kWon, "", "restaurant.toshiros.01.succeed"},
      {"toshiros", 1, kLost, "", "restaurant.toshiros.01.fail"},
      {"toshiros", 2, kWon, "drinksGiven=9", "restaurant.toshiros.02.succeed"},
      {"toshiros", 2, kWon, "drinksGiven=8 groupsWithoutDrinks=1", ""},
      {"toshiros", 2, kLost, "groupsWithoutDrinks=3", "restaurant.toshiros.02.fail"},
      {"toshiros", 2, kLost, "drinksGiven=2", ""},
      {"toshiros", 3, kWon, "", "restaurant.toshiros.03.succeed"},
      {"toshiros", 3, kWon, "lost=1", ""},
      {"toshiros", 3, kLost, "lost=2", "restaurant.toshiros.03.fail"},
      {"toshiros", 3, kLost, "", ""},
      {"toshiros", 4, kWon, "", "restaurant.toshiros.04.succeed"},
      {"toshiros", 4, kLost, "bigGroupsLost=1", "restaurant.toshiros.04.fail"},
      {"toshiros", 4, kLost, "lost=1", ""},
      {"toshiros", 5, kWon, "colourMatches=4 colourChains=1", "restaurant.toshiros.05.succeed"},
      {"toshiros", 5, kWon, "colourMatches=1", ""},
      {"toshiros", 5, kWon, "", ""},
      {"toshiros", 5, kLost, "", "restaurant.toshiros.05.fail"},
      {"toshiros", 6, kWon, "tips=400 jarFull=1", "restaurant.toshiros.06.succeed"},
      {"toshiros", 6, kWon, "tips=100", ""},
      {"toshiros", 6, kLost, "", "restaurant.toshiros.06.fail"},
      {"toshiros", 7, kWon, "spills=2 spillsMopped=2", "restaurant.toshiros.07.succeed"},
      {"toshiros", 7, kWon, "spills=2 spillsLeft=1", ""},
      // A spill at the bar gone with its seat group, unmopped.
      {"toshiros", 7, kWon, "spills=2 spillsMopped=1 spillsVanished=1", ""},
      {"toshiros", 7, kLost, "spills=1", "restaurant.toshiros.07.fail"},
      {"toshiros", 7, kLost, "", ""},
      {"toshiros", 8, kWon, "shakes=3", "restaurant.toshiros.08.succeed"},
      {"toshiros", 8, kWon, "", ""},
      {"toshiros", 8, kLost, "", "restaurant.toshiros.08.fail"},
      {"toshiros", 9, kWon, "", "restaurant.toshiros.09.succeed"},
      {"toshiros", 9, kLost, "", "restaurant.toshiros.09.fail"},
      {"toshiros", 10, kWon, "", "restaurant.toshiros.10.succeed"},
      {"toshiros", 10, kWon, "lost=1 lostInLine=1", ""},
      {"toshiros", 10, kLost, "", "restaurant.toshiros.10.fail"},
      {"karmas", 1, kWon, "", "restaurant.karmas.01.succeed"},
      {"karmas", 1, kLost, "", "restaurant.karmas.01.fail"},
      {"karmas", 2, kWon, "", "restaurant.karmas.02.succeed"},
      {"karmas", 2, kWon, "lost=1", ""},
      {"karmas", 2, kLost, "", "restaurant.karmas.02.fail"},
      {"karmas", 3, kWon, "", "restaurant.karmas.03.succeed"},
      {"karmas", 3, kLost, "lost=1", "restaurant.karmas.03.fail"},
      {"karmas", 3, kLost, "", ""},
      {"karmas", 4, kWon, "", "restaurant.karmas.04.succeed"},
      {"karmas", 4, kWon, "lost=2", ""},
      {"karmas", 4, kLost, "", "restaurant.karmas.04.fail"},
      {"karmas", 5, kWon, "bigGroupsServed=2", "restaurant.karmas.05.succeed"},
      {"karmas", 5, kWon, "bigGroupsServed=2 bigGroupsLost=1", ""},
      {"karmas", 5, kLost, "bigGroupsLost=1", "restaurant.karmas.05.fail"},
      {"karmas", 5, kLost, "", ""},
      {"karmas", 6, kWon, "colourMatches=6 colourChains=2", "restaurant.karmas.06.succeed"},
      {"karmas", 6, kWon, "colourMatches=1", ""},
      {"karmas", 6, kWon, "colourMatches=3 colourChains=1", ""},
      {"karmas", 6, kLost, "", "restaurant.karmas.06.fail"},
      {"karmas", 7, kWon, "tips=300 jarFull=1", "restaurant.karmas.07.succeed"},
      {"karmas", 7, kWon, "tips=30", ""},
      {"karmas", 7, kWon, "tips=300 jarFull=1 lost=1", ""},
      {"karmas", 7, kLost, "lost=1", "restaurant.karmas.07.fail"},
      {"karmas", 7, kLost, "", ""},
      {"karmas", 8, kWon, "", "restaurant.karmas.08.succeed"},
      {"karmas", 8, kLost, "", "restaurant.karmas.08.fail"},
      {"karmas", 9, kWon, "", "restaurant.karmas.09.succeed"},
      {"karmas", 9, kLost, "", "restaurant.karmas.09.fail"},
      {"karmas", 10, kWon, "", "restaurant.karmas.10.succeed"},
      {"karmas", 10, kLost, "", "restaurant.karmas.10.fail"},
      {"museum", 1, kWon, "", "restaurant.museum.01.succeed"},
      {"museum", 1, kWon, "bustsLeft=2", "restaurant.museum.01.succeed.bustsleft"},
      {"museum", 1, kLost, "bustsLeft=2", "restaurant.museum.01.fail"},
      {"museum", 2, kWon, "", "restaurant.museum.02.succeed"},
      {"museum", 2, kLost, "", "restaurant.museum.02.fail"},
      {"museum", 3, kWon, "lost=1", "restaurant.museum.03.succeed"},
      {"museum", 3, kWon, "lost=1 lostHungry=1", ""},
      {"museum", 3, kLost, "lost=1 lostHungry=1", "restaurant.museum.03.fail"},
      {"museum", 3, kLost, "lost=1", ""},
      {"museum", 3, kLost, "", ""},
      {"museum", 4, kWon, "", "restaurant.museum.04.succeed"},
      {"museum", 4, kWon, "spillsLeft=1", ""},
      {"museum", 4, kWon, "lost=1", ""},
      // Five tables still holding their dishes when the day ended.
      {"museum", 4, kWon, "dirtyLeft=5", ""},
      {"museum", 4, kLost, "", "restaurant.museum.04.fail"},
      {"museum", 5, kWon, "", "restaurant.museum.05.succeed"},
      {"museum", 5, kWon, "lost=3", ""},
      {"museum", 5, kWon, "seatedOffColour=2", ""},
      {"museum", 5, kLost, "", "restaurant.museum.05.fail"},
      {"museum", 6, kWon, "shakes=2", "restaurant.museum.06.succeed"},
      {"museum", 6, kWon, "", ""},
      {"museum", 6, kLost, "spills=3", "restaurant.museum.06.fail"},
      {"museum", 6, kLost, "", ""},
      {"museum", 7, kWon, "", "restaurant.museum.07.succeed"},
      {"museum", 7, kLost, "", "restaurant.museum.07.fail"},
      {"museum", 8, kWon, "", "restaurant.museum.08.succeed"},
      {"museum", 8, kLost, "", "restaurant.museum.08.fail"},
      {"museum", 9, kWon, "", "restaurant.museum.09.succeed"},
      {"museum", 9, kWon, "seatedOffColour=1", ""},
      {"museum", 9, kWon, "spillsLeft=1", ""},
      // A member group walked out of the line; dishes left on the tables.
      {"museum", 9, kWon, "lost=1 lostInLine=1 lostHungry=1", ""},
      {"museum", 9, kWon, "dirtyLeft=2", ""},
      {"museum", 9, kLost, "", "restaurant.museum.09.fail"},
      {"museum", 10, kWon, "", "restaurant.museum.10.succeed"},
      {"museum", 10, kLost, "", "restaurant.museum.10.fail"},
  };
  const TEndCards cards(TEndCards::kFile);
  std::set<std::string> shown;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.restaurant) + " day " + std::to_string(c.day) +
                 (c.won ? " won " : " lost ") + c.stats);
    str label;
    ASSERT_TRUE(cards.Choose(c.restaurant, c.day, c.won, Stats(c.stats), &label));
    const std::string expected =
        *c.label ? c.label : (c.won ? TEndCards::kPlainWon : TEndCards::kPlainLost);
    EXPECT_EQ(std::string(label.c_str()), expected);
    shown.insert(label.c_str());
  }
  // Every line of the end cards has its case.
  for (const auto& [restaurant, day] : cards.GetDays()) {
    for (const TEndCards::TLine& line : cards.GetLines(restaurant, day))
      EXPECT_EQ(shown.count(line.label.c_str()), 1u) << "no case shows " << line.label.c_str();
  }
}

// What a level has, as a day's texts may speak of it.
struct TDayFacts {
  int tables = 0;
  std::set<int> seats;
  bool night = false;
  bool critic = false;
  bool shakes = false;
  bool dirty = false;
  bool members = false;
  bool busts = false;
  bool tourists = false;
  bool couples = false;
  const TLevelLayout* layout = nullptr;
};

// A text's word on the day and whether the day's facts bear it out.
struct TClaim {
  const char* pattern;
  bool (*holds)(const TDayFacts&, const std::smatch&);
};

int NumberWord(std::string word) {
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const char* const words[] = {"one", "two", "three", "four", "five", "six", "seven", "eight"};
  for (int i = 0; i < 8; ++i) {
    if (word == words[i]) return i + 1;
  }
  return -1;
}

const TClaim kClaims[] = {
    {R"(\b(two|three|four|five|six|seven|eight) tables\b)",
     [](const TDayFacts& f, const std::smatch& m) { return f.tables == NumberWord(m[1]); }},
    {R"(\ba third table\b)", [](const TDayFacts& f, const std::smatch&) { return f.tables == 3; }},
    {R"(\btable for (two|four|six)\b)",
     [](const TDayFacts& f, const std::smatch& m) { return f.seats.count(NumberWord(m[1])) > 0; }},
    // "Last night's" speaks of the night before.
    {R"(\b(night|midnight|moon|starry)\b(?!'s)|\bafter dark\b)",
     [](const TDayFacts& f, const std::smatch&) { return f.night; }},
    {R"(\bevening\b)", [](const TDayFacts& f, const std::smatch&) { return f.night; }},
    {R"(\bcritic\b)", [](const TDayFacts& f, const std::smatch&) { return f.critic; }},
    {R"(\b(drinks?|tea)\b)",
     [](const TDayFacts& f, const std::smatch&) { return f.layout->HasDrinks(); }},
    {R"(\b(desserts?|cakes?)\b)",
     [](const TDayFacts& f, const std::smatch&) { return f.layout->HasDessert(); }},
    {R"(\b(snacks?|onigiri)\b)",
     [](const TDayFacts& f, const std::smatch&) { return f.layout->HasSnack(); }},
    {R"(\bsecond snack\b)",
     [](const TDayFacts& f, const std::smatch&) { return f.layout->HasSecondSnack(); }},
    {R"(\broses?\b)", [](const TDayFacts& f, const std::smatch&) { return f.layout->HasRoses(); }},
    {R"(\bpodium\b)", [](const TDayFacts& f, const std::smatch&) { return f.layout->HasPodium(); }},
    {R"(\bphone\b)", [](const TDayFacts& f, const std::smatch&) { return f.layout->HasPhone(); }},
    {R"(\bmop\b)", [](const TDayFacts& f, const std::smatch&) { return f.layout->HasMop(); }},
    {R"(\bhigh chairs?\b)",
     [](const TDayFacts& f, const std::smatch&) { return f.layout->HasHighChair(); }},
    {R"(\bbusts?\b)", [](const TDayFacts& f, const std::smatch&) { return f.busts; }},
    {R"(\b(shakes|trembles|on the move|is moving)\b)",
     [](const TDayFacts& f, const std::smatch&) { return f.shakes; }},
    {R"(\bevery table dirty\b)", [](const TDayFacts& f, const std::smatch&) { return f.dirty; }},
    {R"(\bmembers?\b)", [](const TDayFacts& f, const std::smatch&) { return f.members; }},
    {R"(\b(photos?|camera|tourists?)\b)",
     [](const TDayFacts& f, const std::smatch&) { return f.tourists; }},
    {R"(\bcouples?\b)", [](const TDayFacts& f, const std::smatch&) { return f.couples; }},
};

// The facts of the level open on the floor; critics from its schedule's groups.
TDayFacts FactsOf(TGameFloor& floor, const char* restaurant, int day) {
  TDayFacts facts;
  TLevelManager& manager = *floor.GetLevelManager();
  facts.tables = static_cast<int>(floor.GetTables().size());
  for (const auto& table : floor.GetTables()) facts.seats.insert(table->GetSeatCount());
  facts.night = manager.HasFlashlight();
  float frequency = 0, length = 0, spill = 0;
  manager.GetShakeSettings(frequency, length, spill);
  facts.shakes = frequency > 0;
  facts.dirty = manager.StartsDirty();
  facts.members = manager.MustMatchColours();
  facts.busts = std::string(restaurant) == "museum" && day == 0;
  facts.layout = &manager.GetLayout();
  manager.StartSchedule();
  for (int step = 0; step < 20 * 60 * 50 && !manager.IsScheduleDone(); ++step)
    manager.UpdateSchedule(0.02f, floor.GetWaitingLine(), floor.GetParties(), false);
  for (const auto& party : floor.GetParties()) {
    facts.critic = facts.critic || party->GetType().AnyGraphicIs("critic");
    facts.tourists = facts.tourists || party->GetType().AnyGraphicIs(TParty::kTourist);
    facts.couples = facts.couples || party->IsCouple();
  }
  return facts;
}

void ExpectTrueOf(const std::string& text, const TDayFacts& facts) {
  for (const TClaim& claim : kClaims) {
    const std::regex pattern(claim.pattern, std::regex::icase);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
      const std::smatch& match = *it;
      EXPECT_TRUE(claim.holds(facts, match)) << "\"" << match.str() << "\" in: " << text;
    }
  }
}

TEST_F(BundleTextsTest, EachDaysIntroAndCardLinesSpeakOnlyOfWhatItsLevelHas) {
  kxtest::TNullArt nullArt;
  const TEndCards cards(TEndCards::kFile);
  for (const char* restaurant : kRestaurants) {
    for (int day = 0; day < kDays; ++day) {
      SCOPED_TRACE(std::string(restaurant) + " day " + std::to_string(day + 1));
      Open(restaurant, day);
      const TDayFacts facts = FactsOf(*floor, restaurant, day);
      ExpectTrueOf(floor->GetLevelManager()->GetIntroText().c_str(), facts);
      for (const TEndCards::TLine& line : cards.GetLines(restaurant, day + 1))
        ExpectTrueOf(Strings().GetString(line.label).c_str(), facts);
    }
  }
  // The bonus day, and its night.
  ASSERT_TRUE(Session().SetLevelFile(kBonusFile));
  Session().SetLevelMode(1);
  Open("diner", 0);
  const TDayFacts facts = FactsOf(*floor, "diner", -1);
  EXPECT_TRUE(facts.night);
  const std::string intro = Strings().GetString(kBonusIntro).c_str();
  EXPECT_EQ(floor->GetLevelManager()->GetIntroText(), str(intro.c_str()));
  ExpectTrueOf(intro, facts);
  ExpectTrueOf(Strings().GetString(TEndCards::kPlainWon).c_str(), facts);
  Session().SetLevelMode(0);
}

// The check itself: each claim it knows is caught when the day lacks what it says.
TEST_F(BundleTextsTest, TheClaimsCheckCatchesADayThatLacksWhatItsTextSays) {
  TLevelLayout bare;
  bare.Load("");
  TDayFacts facts;
  facts.tables = 4;
  facts.seats = {2, 4};
  facts.layout = &bare;
  const char* const wrong[] = {"Five tables and more.",
                               "Now a third table.",
                               "The table for six is here.",
                               "The last night at the diner.",
                               "What an evening!",
                               "A critic is coming.",
                               "The drink station is open.",
                               "Desserts are on the menu.",
                               "Snacks for the waiting.",
                               "A second snack joins the menu.",
                               "Roses for the romantics.",
                               "The podium is open.",
                               "The phone is in.",
                               "Keep the mop close.",
                               "A baby needs a high chair.",
                               "Not a bust was lost.",
                               "The floor shakes now and then.",
                               "It left every table dirty.",
                               "Members' day.",
                               "Tea for every table.",
                               "Cake for the guests who ask.",
                               "Onigiri for the waiting.",
                               "Tourists ask for a photo.",
                               "Couples sit at a table for two."};
  for (const char* text : wrong) {
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      ExpectTrueOf(text, facts);
    }
    EXPECT_GE(failures.size(), 1) << text;
  }
  // What the day has passes, and "last night's" speaks of the night before.
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    ExpectTrueOf("Four tables, a table for four. Last night's gala was busy.", facts);
  }
  EXPECT_EQ(failures.size(), 0);
}

// The stations a player works, each by its layout mark and the words that name it, and the
// guests who ask for something of their own. A restaurant's stations look its own (Toshiro's tea
// and cake), so the first day of each restaurant that opens a station, or brings such a guest,
// names it in its intro.
TEST_F(BundleTextsTest, TheFirstDayAStationOrAGuestAppearsInARestaurantItsIntroNamesIt) {
  kxtest::TNullArt nullArt;
  const struct {
    char mark;
    const char* words;
  } stations[] = {{'d', R"(\b(drinks?|tea)\b)"},     {'y', R"(\b(desserts?|cakes?)\b)"},
                  {'s', R"(\b(snacks?|onigiri)\b)"}, {'S', R"(\bsecond snack\b)"},
                  {'r', R"(\broses?\b)"},            {'o', R"(\bpodium\b)"},
                  {'p', R"(\bphone\b)"},             {'h', R"(\bhigh chairs?\b)"},
                  {'m', R"(\bmop\b)"}};
  // The guests, each by its fact and the words that say what to do: the critic's walk-out and
  // its cost, the tourists' photo, the couples' table for two.
  const struct {
    const char* name;
    bool TDayFacts::*fact;
    const char* words;
  } guests[] = {{"critic", &TDayFacts::critic, R"(\bcritic\b.*\b500\b)"},
                {"tourists", &TDayFacts::tourists, R"(\bphoto\b)"},
                {"couples", &TDayFacts::couples, R"(\bcouples?\b.*\btable for two\b)"}};
  std::set<char> everywhere;
  for (const char* restaurant : kRestaurants) {
    std::set<std::string> met;
    for (int day = 0; day < kDays; ++day) {
      Open(restaurant, day);
      const std::string intro = floor->GetLevelManager()->GetIntroText().c_str();
      const auto names = [&intro](const char* words) {
        return std::regex_search(intro, std::regex(words, std::regex::icase));
      };
      for (const auto& station : stations) {
        if (!floor->GetLevelManager()->GetLayout().HasMark(station.mark) ||
            !met.insert(std::string(1, station.mark)).second)
          continue;
        everywhere.insert(station.mark);
        EXPECT_TRUE(names(station.words))
            << restaurant << " day " << day + 1 << " opens the station of mark '" << station.mark
            << "' and its intro does not name it: " << intro;
      }
      const TDayFacts facts = FactsOf(*floor, restaurant, day);
      for (const auto& guest : guests) {
        if (!(facts.*guest.fact) || !met.insert(guest.name).second) continue;
        EXPECT_TRUE(names(guest.words)) << restaurant << " day " << day + 1 << " brings the "
                                        << guest.name << " first and its intro does not say "
                                        << "what to do: " << intro;
      }
    }
  }
  EXPECT_EQ(everywhere.size(), std::size(stations)) << "every station opens on some day";
}

// The day that first speaks of colours says what a chair does, and the floor does it: a chair
// takes the colour of each coloured guest who sits on it.
TEST_F(BundleTextsTest, TheColourDaySaysAChairTakesTheColourOfEachGuestWhoSitsOnIt) {
  kxtest::TNullArt nullArt;
  int day = -1;
  std::string intro;
  for (int level = 0; level < kDays && day < 0; ++level) {
    intro = Strings().GetString(FW51::Format("restaurant.diner.%02d.intro", level + 1)).c_str();
    if (intro.find("colour") != std::string::npos) day = level;
  }
  ASSERT_GE(day, 0);
  std::string lower = intro;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(lower.find("a chair takes the colour of each guest who sits on it"), std::string::npos)
      << intro;
  Open("diner", day);
  TEatingStation& table = *floor->GetTables().front();
  const int before = table.GetSeatColor(table.GetFirstSeat());
  const int other = before == eColorRed ? eColorBlue : eColorRed;
  std::vector<int> colours(static_cast<size_t>(table.GetSeatCount()), other);
  TParty party(0, colours, 0, true, "default", &floor->GetLevelManager()->GetCustomerTypes(),
               TLevelManager::kDefaultDish);
  party.PlaceAtTable(table.GetSeatPoint(table.GetFirstSeat(), nullptr), &table);
  table.SeatParty(0, &party, floor->GetScoreManager());
  for (int seat = table.GetFirstSeat(); seat < table.GetEndSeat(); ++seat)
    EXPECT_EQ(table.GetSeatColor(seat), other) << "seat " << seat;
  table.SeatParty(0, nullptr, floor->GetScoreManager());
}

}  // namespace
