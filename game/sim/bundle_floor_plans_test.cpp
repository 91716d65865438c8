// The story's floors as each day's layout places them, restaurant by restaurant: every restaurant
// has floors of its own (no day of one seats its tables where a day of another does, nor with one
// table or all of them a column or a row away), a restaurant's floor never seats fewer guests than
// the day before, and each later restaurant's last three days seat more guests than the diner's
// last night and than the restaurant's before on the same day, at five tables or with a counter;
// and each later restaurant's last three days bring
// their guests at least a twentieth quicker than the restaurant's before, with a higher mean goal.
// The check of two floors that look alike is shown failing on the cases a player would take for
// the same floor.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/xml_document.h"
#include "game/sim/level_layout.h"
#include "game/sim/restaurant_layout.h"
#include "game/stations/bar.h"
#include "game/stations/eating_station.h"
#include "game/testing/session_test_support.h"
#include "testing/null_art.h"

namespace {

constexpr const char* kRestaurants[] = {"diner", "toshiros", "karmas", "museum"};
constexpr int kDays = 10;
// The later restaurants' last days, which must seat more than the diner's last night and than the
// same days of the restaurant before.
constexpr int kLastDays = 3;
// Five tables at once where no counter stands.
constexpr int kTablesOfALastDay = 5;

// A table or the counter as placed: its seats and where it stands.
struct TPiece {
  int seats = 0;
  int x = 0;
  int y = 0;
};
// A day's guests, the time over which they arrive and its goal.
struct TDayAsk {
  int guests = 0;
  int milliseconds = 0;
  int goal = 0;
};
// The later restaurants' last three days together: their guests a minute and their mean goal.
struct TLastDays {
  double guestsAMinute = 0.0;
  double meanGoal = 0.0;
};
// Each later restaurant's last days bring at least this many times the guests a minute of the
// restaurant before.
constexpr double kMorePace = 1.05;

struct TFloorPlan {
  std::vector<TPiece> pieces;
  bool counter = false;
  int Seats() const {
    int seats = 0;
    for (const TPiece& piece : pieces) seats += piece.seats;
    return seats;
  }
};

// Within one column and one row of the layout grid: the grid's widest column and tallest row.
bool Near(const TPiece& a, const TPiece& b) {
  const int column = TLevelLayout::CellX(1) - TLevelLayout::CellX(0) + 1;
  const int row = TLevelLayout::CellY(4, 0.0f) - TLevelLayout::CellY(3, 0.0f) + 1;
  return a.seats == b.seats && std::abs(a.x - b.x) <= column && std::abs(a.y - b.y) <= row;
}

// Two floors look alike when each piece of one has a piece of the same size of the other within a
// column and a row, one to one: the same floor, or one with a piece or all of them moved a cell.
bool Match(const std::vector<TPiece>& a, const std::vector<TPiece>& b, size_t next,
           std::vector<bool>& taken) {
  if (next == a.size()) return true;
  for (size_t j = 0; j < b.size(); ++j) {
    if (taken[j] || !Near(a[next], b[j])) continue;
    taken[j] = true;
    if (Match(a, b, next + 1, taken)) return true;
    taken[j] = false;
  }
  return false;
}
bool LookAlike(const TFloorPlan& a, const TFloorPlan& b) {
  if (a.pieces.size() != b.pieces.size()) return false;
  std::vector<bool> taken(b.pieces.size(), false);
  return Match(a.pieces, b.pieces, 0, taken);
}

std::string Describe(const TFloorPlan& plan) {
  std::string text;
  for (const TPiece& piece : plan.pieces)
    text += std::to_string(piece.seats) + "@" + std::to_string(piece.x) + "," +
            std::to_string(piece.y) + " ";
  return text;
}

class BundleFloorPlansTest : public session_test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(session_test::UseBuiltBundle("restaurants/diner/levels/level_001.xml"));
    TProfilesModule::Create();
    TGameSession::Create();
    Session().SetCurrentGameMode(TGameSession::kStoryMode);
  }
  void TearDown() override {
    TRestaurantLayout::GetInstance()->Clear();
    TGameSession::Destroy();
    TProfilesModule::Destroy();
    SessionTest::TearDown();
  }
  static TGameSession& Session() { return *TGameSession::GetInstance(); }

  // The day's level file, its "career" element; null (with a failure) when it does not load.
  const TiXmlElement* Career(const std::string& restaurant, int day) {
    char file[64];
    std::snprintf(file, sizeof file, "restaurants/%s/levels/level_%03d.xml", restaurant.c_str(),
                  day);
    if (!document.LoadFileByName(file)) {
      ADD_FAILURE() << file;
      return nullptr;
    }
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* career = root ? root->FirstChildElement("career") : nullptr;
    if (!career) ADD_FAILURE() << file << " has no career";
    return career;
  }

  // The tables and the counter the day's layout places, as the level manager places them.
  TFloorPlan Plan(const std::string& restaurant, int day) {
    Session().SetCurrentRestaurant(restaurant.c_str());
    const std::string folder = "restaurants/" + restaurant + "/";
    TRestaurantLayout::Load(TRestaurantLayout::GetInstance(), (folder + "setup.xml").c_str());
    TFloorPlan plan;
    const TiXmlElement* career = Career(restaurant, day);
    const TiXmlElement* text = career ? career->FirstChildElement("layout") : nullptr;
    TLevelLayout layout;
    layout.Load(text && text->GetText() ? text->GetText() : "");
    TTableList tables;
    std::unique_ptr<TBar> bar;
    layout.PlaceTables(tables, bar, folder.c_str(), nullptr);
    for (const auto& table : tables)
      plan.pieces.push_back(
          {table->GetSeatCount(), table->GetPosition().x, table->GetPosition().y});
    if (bar) {
      plan.pieces.push_back({TBar::kStools, bar->GetPosition().x, bar->GetPosition().y});
      plan.counter = true;
    }
    return plan;
  }

  // What the day asks: its guests (the members of its groups), the sum of its groups' arrival
  // times and its goal.
  TDayAsk Ask(const std::string& restaurant, int day) {
    TDayAsk ask;
    const TiXmlElement* career = Career(restaurant, day);
    if (!career) return ask;
    const auto number = [career](const std::string& name) {
      const TiXmlElement* element = career->FirstChildElement(name.c_str());
      return element && element->GetText() ? std::atoi(element->GetText()) : -1;
    };
    ask.goal = number("goal");
    for (int group = 1;; ++group) {
      const int time = number("time" + std::to_string(group));
      const TiXmlElement* members =
          career->FirstChildElement(("groupDef" + std::to_string(group)).c_str());
      if (time < 0 || !members || !members->GetText()) break;
      ask.guests += static_cast<int>(std::string(members->GetText()).size());
      ask.milliseconds += time;
    }
    return ask;
  }

  FW51::TXmlDocument document;
  kxtest::TNullArt nullArt;
};

TEST(BundleFloorPlansLookAlike, TheFloorsAPlayerTakesForTheSameAreCaught) {
  const TFloorPlan floor{{{2, 599, 401}, {4, 378, 470}, {6, 709, 664}, {2, 452, 722}}};
  const auto moved = [&](int index, int dx, int dy, int seats) {
    TFloorPlan other = floor;
    other.pieces[static_cast<size_t>(index)].x += dx;
    other.pieces[static_cast<size_t>(index)].y += dy;
    if (seats) other.pieces[static_cast<size_t>(index)].seats = seats;
    return other;
  };
  TFloorPlan shifted = floor;
  for (TPiece& piece : shifted.pieces) piece.y += 46;
  TFloorPlan bigger = floor;
  bigger.pieces.push_back({2, 819, 401});
  const struct {
    const char* what;
    TFloorPlan other;
    bool alike;
  } cases[] = {
      {"the same floor", floor, true},
      {"the last table a column to the left", moved(3, -37, 0, 0), true},
      {"the table for four a row down", moved(1, 0, 46, 0), true},
      {"every table a row down", shifted, true},
      {"the last table two columns to the left", moved(3, -73, 0, 0), false},
      {"a table for four where the last table for two stood", moved(3, 0, 23, 4), false},
      {"a fifth table", bigger, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LookAlike(floor, c.other), c.alike) << c.what;
    EXPECT_EQ(LookAlike(c.other, floor), c.alike) << c.what;
  }
}

TEST_F(BundleFloorPlansTest, EveryRestaurantHasFloorsOfItsOwnThatGrowToMoreSeatsThanTheRestaurantsBefore) {
  std::vector<std::vector<TFloorPlan>> plans;
  for (const char* restaurant : kRestaurants) {
    plans.emplace_back();
    for (int day = 1; day <= kDays; ++day) plans.back().push_back(Plan(restaurant, day));
  }
  const int dinersLastNight = plans.front().back().Seats();
  for (size_t r = 0; r < plans.size(); ++r) {
    SCOPED_TRACE(kRestaurants[r]);
    for (int day = 2; day <= kDays; ++day) {
      EXPECT_GE(plans[r][static_cast<size_t>(day - 1)].Seats(),
                plans[r][static_cast<size_t>(day - 2)].Seats())
          << "day " << day << " seats fewer than the day before";
    }
    if (r == 0) continue;
    for (int day = kDays - kLastDays + 1; day <= kDays; ++day) {
      const TFloorPlan& plan = plans[r][static_cast<size_t>(day - 1)];
      EXPECT_GT(plan.Seats(), dinersLastNight) << "day " << day;
      EXPECT_GT(plan.Seats(), plans[r - 1][static_cast<size_t>(day - 1)].Seats())
          << "day " << day << " seats no more than " << kRestaurants[r - 1] << "'s day " << day;
      if (!plan.counter)
        EXPECT_EQ(plan.pieces.size(), static_cast<size_t>(kTablesOfALastDay)) << "day " << day;
    }
    for (size_t other = 0; other < r; ++other) {
      for (int day = 1; day <= kDays; ++day) {
        for (int otherDay = 1; otherDay <= kDays; ++otherDay) {
          const TFloorPlan& a = plans[r][static_cast<size_t>(day - 1)];
          const TFloorPlan& b = plans[other][static_cast<size_t>(otherDay - 1)];
          EXPECT_FALSE(LookAlike(a, b))
              << "day " << day << " looks like " << kRestaurants[other] << " day " << otherDay
              << ": " << Describe(a) << "/ " << Describe(b);
        }
      }
    }
  }
}

// Each later restaurant's last three days ask more than the restaurant's before: guests at least
// a twentieth quicker and a higher goal on average.
TEST_F(BundleFloorPlansTest, EachLaterRestaurantsLastDaysBringGuestsQuickerAndAskMore) {
  std::vector<TLastDays> lastDays;
  for (const char* restaurant : kRestaurants) {
    SCOPED_TRACE(restaurant);
    int guests = 0;
    int milliseconds = 0;
    int goals = 0;
    for (int day = kDays - kLastDays + 1; day <= kDays; ++day) {
      const TDayAsk ask = Ask(restaurant, day);
      EXPECT_GT(ask.guests, 0) << "day " << day;
      EXPECT_GT(ask.milliseconds, 0) << "day " << day;
      guests += ask.guests;
      milliseconds += ask.milliseconds;
      goals += ask.goal;
    }
    ASSERT_GT(milliseconds, 0);
    lastDays.push_back({guests * 60000.0 / milliseconds, goals / static_cast<double>(kLastDays)});
  }
  for (size_t r = 1; r < lastDays.size(); ++r) {
    EXPECT_GE(lastDays[r].guestsAMinute, kMorePace * lastDays[r - 1].guestsAMinute)
        << kRestaurants[r] << " against " << kRestaurants[r - 1];
    EXPECT_GT(lastDays[r].meanGoal, lastDays[r - 1].meanGoal)
        << kRestaurants[r] << " against " << kRestaurants[r - 1];
  }
}

}  // namespace
