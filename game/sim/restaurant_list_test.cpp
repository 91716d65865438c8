#include "game/sim/restaurant_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/session/game_session.h"
#include "game/session/profiles_module.h"
#include "game/session/session_test_support.h"

namespace {

using FW51::str;
using session_test::SessionTest;

std::string Restaurant(const std::string& inner) {
  return "<?xml version=\"1.0\"?>\n<restaurant>" + inner + "</restaurant>\n";
}

class RestaurantListTest : public SessionTest {
 protected:
  void TearDown() override {
    TRestaurantList::DestroyInstance();
    SessionTest::TearDown();
  }

  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    const TRestaurantList& list = *TRestaurantList::GetInstance();
    TRestaurantList::TIterator it = list.Begin();
    const TRestaurantInfo* record = nullptr;
    while (list.GetNext(&it, &record)) names.push_back(record->name.c_str());
    return names;
  }
};

TEST_F(RestaurantListTest, RecordsComeInIdOrder) {
  Write("restaurants/a.xml", Restaurant("<id>2</id>"));
  Write("restaurants/b.xml", Restaurant("<id>1</id><lock default='1' restaurant='a'/>"));
  Write("restaurants/c.xml", Restaurant("<id>3</id><lock default='2' restaurant='b'/>"));
  Write("restaurants/a.xml.bak", Restaurant("<id>0</id>"));
  Write("restaurants/b/setup.xml", Restaurant("<id>0</id>"));
  Write("restaurants/notes.txt", "");
  TRestaurantList& list = *TRestaurantList::GetInstance();
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(list.GetFirstName(), str("b"));
  EXPECT_EQ(list.GetNumber("a"), 2);
  EXPECT_EQ(list.GetNumber("zzz"), 4);
  EXPECT_EQ(list.GetNameAt(2), str("c"));
  EXPECT_EQ(list.GetNameAt(3), str());
  ASSERT_NE(list.Find("b"), nullptr);
  EXPECT_TRUE(list.Find("b")->lockedByDefault);
  EXPECT_EQ(list.Find("b")->prerequisite, str("a"));
  EXPECT_FALSE(list.Find("c")->lockedByDefault);
  EXPECT_EQ(list.Find("c")->prerequisite, str("b"));
  EXPECT_EQ(list.Find("B"), nullptr);
  bool locked = false;
  str prerequisite;
  EXPECT_TRUE(list.GetLock("b", locked, prerequisite));
  EXPECT_TRUE(locked);
  EXPECT_FALSE(list.GetLock("zzz", locked, prerequisite));
}

TEST_F(RestaurantListTest, AnUnreadableFileStillGivesItsRecordAndAnEmptyFolderNone) {
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(TRestaurantList::GetInstance()->GetNumber("any"), 1);
  EXPECT_EQ(TRestaurantList::GetInstance()->GetFirstName(), str());
  TRestaurantList::DestroyInstance();

  Write("restaurants/broken.xml", "<restaurant><id>5</id>");
  Write("restaurants/other.xml", "<place><id>9</id></place>");
  Write("restaurants/last.xml", Restaurant("<id>7</id>"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"broken", "other", "last"}));
  EXPECT_EQ(TRestaurantList::GetInstance()->Find("broken")->id, 0);
}

TEST_F(RestaurantListTest, TheCatalogueIsTheSessionsWhileItLives) {
  Write("restaurants/diner.xml", Restaurant("<id>1</id>"));
  Write("restaurants/toshiros.xml", Restaurant("<id>2</id><lock default='1' restaurant='diner'/>"));
  EXPECT_EQ(IRestaurantCatalog::GetCurrent(), nullptr);
  TRestaurantList* list = TRestaurantList::GetInstance();
  EXPECT_EQ(IRestaurantCatalog::GetCurrent(), list);

  TProfilesModule::Create();
  TGameSession::Create();
  TGameSession& session = *TGameSession::GetInstance();
  session.SetCurrentRestaurant("toshiros");
  session.SetCurrentLevel(3);
  EXPECT_EQ(session.GetCurrentLevelTag(), 13);
  EXPECT_EQ(session.GetNumUnlockedLevels("diner"), 1);
  EXPECT_EQ(session.GetNumUnlockedLevels("toshiros"), 0);

  TRestaurantList::DestroyInstance();
  EXPECT_EQ(IRestaurantCatalog::GetCurrent(), nullptr);
  EXPECT_EQ(session.GetCurrentVenue(), 1);
  TGameSession::Destroy();
  TProfilesModule::Destroy();
}

}  // namespace
