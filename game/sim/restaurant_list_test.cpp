/*
 * Checks the restaurant catalogue against small files written for each test. The list reads its
 * files when it is first asked for, so a test writes them before it calls Names or GetInstance,
 * and destroys the list when files added later have to be seen. The tests cover the order and
 * numbering, the parsed fields, unreadable input, and the list's role as the session's current
 * catalogue.
 */
#include "game/sim/restaurant_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/session/game_session.h"
#include "game/session/profiles_module.h"
#include "game/testing/session_test_support.h"

namespace {

using FW51::str;
using session_test::SessionTest;

// Wraps the elements in the root that the list looks for. The tests for broken files write their
// text without it.
std::string Restaurant(const std::string& inner) {
  return "<?xml version=\"1.0\"?>\n<restaurant>" + inner + "</restaurant>\n";
}

class RestaurantListTest : public SessionTest {
 protected:
  void TearDown() override {
    // The list is shared by the whole program. Dropping it here makes the next test read its own
    // files.
    TRestaurantList::DestroyInstance();
    SessionTest::TearDown();
  }

  // Walks the list with its iterator, which also loads it if this is the first use in the test.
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
  // The file names run a, b, c while the ids put b first, so an order by name would fail.
  Write("restaurants/a.xml", Restaurant("<id>2</id>"));
  Write("restaurants/b.xml", Restaurant("<id>1</id><lock default='1' restaurant='a'/>"));
  Write("restaurants/c.xml", Restaurant("<id>3</id><lock default='2' restaurant='b'/>"));
  // This file and the setup file below carry id 0. If either got in, it would sort to the front
  // and shift every number checked here.
  Write("restaurants/a.xml.bak", Restaurant("<id>0</id>"));
  Write("restaurants/b/setup.xml", Restaurant("<id>0</id>"));
  Write("restaurants/notes.txt", "");
  TRestaurantList& list = *TRestaurantList::GetInstance();
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(list.GetFirstName(), str("b"));
  EXPECT_EQ(list.GetNumber("a"), 2);
  // An unknown name gets the number after the last: 3 + 1.
  EXPECT_EQ(list.GetNumber("zzz"), 4);
  EXPECT_EQ(list.GetNameAt(2), str("c"));
  EXPECT_EQ(list.GetNameAt(3), str());
  ASSERT_NE(list.Find("b"), nullptr);
  EXPECT_TRUE(list.Find("b")->lockedByDefault);
  EXPECT_EQ(list.Find("b")->prerequisite, str("a"));
  // A default of 2 does not lock, yet the prerequisite beside it is read.
  EXPECT_FALSE(list.Find("c")->lockedByDefault);
  EXPECT_EQ(list.Find("c")->prerequisite, str("b"));
  EXPECT_EQ(list.Find("B"), nullptr);
  bool locked = false;
  str prerequisite;
  EXPECT_TRUE(list.GetLock("b", locked, prerequisite));
  EXPECT_TRUE(locked);
  EXPECT_FALSE(list.GetLock("zzz", locked, prerequisite));
}

TEST_F(RestaurantListTest, NumbersAndNextNamesFollowTheIdOrder) {
  // The file map keeps its keys in lower case.
  Write("restaurants/a.xml", Restaurant("<id>2</id>"));
  Write("restaurants/b.xml", Restaurant("<id>1</id>"));
  const TRestaurantList& list = *TRestaurantList::GetInstance();
  EXPECT_EQ(list.GetFirstName(), str("b"));
  EXPECT_EQ(list.GetNumber("a"), 2);
  // Two records, so an unknown name gets 3. That is also how GetNextName tells an unknown name
  // from the last one.
  EXPECT_EQ(list.GetNumber("zzz"), 3);
  EXPECT_EQ(list.GetNextName("a", false), str()) << "a is the last";
  EXPECT_EQ(list.GetNextName("a", true), str("b"));
  // Wrapping matters only after the last record: from b the answer is a, with or without it.
  EXPECT_EQ(list.GetNextName("b", false), str("a"));
  EXPECT_EQ(list.GetNextName("b", true), str("a"));
  EXPECT_EQ(list.GetNextName("zzz", true), str());
  EXPECT_EQ(list.GetNextName("A", true), str()) << "names match case-sensitively";
}

TEST_F(RestaurantListTest, AFileKeptBesideTheCatalogueShiftsNoNumber) {
  // The one real file has id 3 but number 1, because the number is the place in the order and not
  // the id.
  Write("restaurants/b.xml", Restaurant("<id>3</id>"));
  Write("restaurants/b.xml.bak", Restaurant("<id>0</id>"));
  Write("restaurants/a.xml~", Restaurant("<id>0</id>"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
  EXPECT_EQ(TRestaurantList::GetInstance()->GetNumber("b"), 1);
}

TEST_F(RestaurantListTest, MapPointsAreScaledFromWideArtAndPlacesTakenAsWritten) {
  Write("restaurants/diner.xml",
        Restaurant("<location x='100' y='200'/><restaurantsize width='320.5' height='240'/>"
                   "<mapblocker x='100' y='200'/><maptrail x='1920' y='-30'/>"
                   "<sparkles x='3'/><construction x='x' y='10'/>"
                   "<mapbutton x='10' y='20'/><id>4</id><mapbutton x='30' y='40'/>"
                   "<note/><mapbutton x='50'/><lock default='2' restaurant='toshiros'/>"));
  const TRestaurantInfo* diner = TRestaurantList::GetInstance()->Find("diner");
  ASSERT_NE(diner, nullptr);
  EXPECT_EQ(diner->id, 4);
  EXPECT_EQ(diner->location, FW51::TVec2(100, 200));
  // Location and size keep the numbers of the file, unlike the map points below.
  EXPECT_EQ(diner->size, FW51::TVec2(320.5f, 240));
  // Single-precision products with 0.5333, each coordinate on its own.
  EXPECT_EQ(diner->mapBlocker, FW51::TVec2(100 * 0.5333f, 200 * 0.5333f));
  EXPECT_NEAR(diner->mapBlocker.x, 53.33f, 1e-4);
  EXPECT_NEAR(diner->mapBlocker.y, 106.66f, 1e-4);
  EXPECT_EQ(diner->mapTrail, FW51::TVec2(1920 * 0.5333f, -30 * 0.5333f));
  EXPECT_EQ(diner->sparkles, FW51::TVec2(3 * 0.5333f, 0));
  EXPECT_EQ(diner->construction, FW51::TVec2(0, 10 * 0.5333f)) << "an unreadable value is 0";
  ASSERT_EQ(diner->mapButtons.size(), 3u);
  EXPECT_EQ(diner->mapButtons[0], FW51::TVec2(10 * 0.5333f, 20 * 0.5333f));
  EXPECT_EQ(diner->mapButtons[1], FW51::TVec2(30 * 0.5333f, 40 * 0.5333f));
  EXPECT_EQ(diner->mapButtons[2], FW51::TVec2(50 * 0.5333f, 0));
  EXPECT_FALSE(diner->lockedByDefault) << "only a default of 1 locks";
  EXPECT_EQ(diner->prerequisite, str("toshiros"));

  // A record without those elements keeps every point at (0, 0).
  Write("restaurants/plain.xml", Restaurant("<id>5</id>"));
  // The loaded list does not notice a new file, so it is dropped and read again. The diner pointer
  // above is dead from here on.
  TRestaurantList::DestroyInstance();
  const TRestaurantInfo* plain = TRestaurantList::GetInstance()->Find("plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->location, FW51::TVec2());
  EXPECT_EQ(plain->mapBlocker, FW51::TVec2());
  EXPECT_TRUE(plain->mapButtons.empty());
}

TEST_F(RestaurantListTest, AnUnreadableFileStillGivesItsRecordAndAnEmptyFolderNone) {
  EXPECT_TRUE(Names().empty());
  // With no records, an unknown name still gets the count plus one, which is 1.
  EXPECT_EQ(TRestaurantList::GetInstance()->GetNumber("any"), 1);
  EXPECT_EQ(TRestaurantList::GetInstance()->GetFirstName(), str());
  // The empty list counts as loaded. Without this call the files written below would stay unseen.
  TRestaurantList::DestroyInstance();

  // The root is never closed, so the id of 5 is not taken. The next file is well formed but has
  // another root, so its 9 is not taken either. Both keep id 0 and come before the 7, in the order
  // of the walk.
  Write("restaurants/broken.xml", "<restaurant><id>5</id>");
  Write("restaurants/other.xml", "<place><id>9</id></place>");
  Write("restaurants/last.xml", Restaurant("<id>7</id>"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"broken", "other", "last"}));
  EXPECT_EQ(TRestaurantList::GetInstance()->Find("broken")->id, 0);
}

TEST_F(RestaurantListTest, TheCatalogueIsTheSessionsWhileItLives) {
  Write("restaurants/diner.xml", Restaurant("<id>1</id>"));
  Write("restaurants/toshiros.xml", Restaurant("<id>2</id><lock default='1' restaurant='diner'/>"));
  // No catalogue is current until the list is constructed, which the next lines show.
  EXPECT_EQ(IRestaurantCatalog::GetCurrent(), nullptr);
  TRestaurantList* list = TRestaurantList::GetInstance();
  EXPECT_EQ(IRestaurantCatalog::GetCurrent(), list);

  // The profiles module is created before the session and destroyed after it.
  TProfilesModule::Create();
  TGameSession::Create();
  TGameSession& session = *TGameSession::GetInstance();
  session.SetCurrentRestaurant("toshiros");
  session.SetCurrentLevel(3);
  // Level 3 of the second restaurant has the tag 13, so the tag depends on the catalogue's order.
  EXPECT_EQ(session.GetCurrentLevelTag(), 13);
  EXPECT_EQ(session.GetNumUnlockedLevels("diner"), 1);
  // Toshiros is locked by default and its prerequisite, diner, has not been beaten, so no level is
  // open.
  EXPECT_EQ(session.GetNumUnlockedLevels("toshiros"), 0);

  TRestaurantList::DestroyInstance();
  EXPECT_EQ(IRestaurantCatalog::GetCurrent(), nullptr);
  // The session outlives the catalogue here and must still answer without one.
  EXPECT_EQ(session.GetCurrentVenue(), 1);
  TGameSession::Destroy();
  TProfilesModule::Destroy();
}

}  // namespace
