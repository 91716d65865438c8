/*
 * Checks the session's saved progress, unlocking, high score tables, clocks and user flags, mostly
 * against a catalogue of three restaurants: diner, toshiros and karmas. The fixture prepares the
 * stores and a first user; a test then drives the session through Session() and often looks at the
 * stored value as well. Prefs() gives the preferences in use, while a new TPrefs(false) shows what
 * has reached the saved file, so a test can tell a changed value from a saved one. User 0 is the
 * first user made, and -1 holds the values that all users share.
 */
#include "game/session/game_session.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "core/prefs.h"
#include "game/session/options_module.h"
#include "game/session/profiles_module.h"
#include "game/testing/session_test_support.h"
#include "platform/kx_hiscores.h"
#include "script/clock.h"
#include "script/script_test_support.h"
#include "sound/sound_manager.h"

namespace {

using FW51::str;
using FW51::TClock;
using FW51::testing::TTraceLines;
using session_test::TTestCatalog;

// The fields differ from one another, so a reader that returns the wrong one is caught. The points
// add up to 390 and are not tied to `score`, which a test may choose freely.
TLevelStats Stats(int score, bool goal = false, bool expert = false) {
  TLevelStats stats;
  stats.served = 11;
  stats.lost = 2;
  stats.longestChain = 5;
  stats.orderPoints = 300;
  stats.tipPoints = 40;
  stats.colorMatchPoints = 60;
  stats.penaltyPoints = -10;
  stats.score = score;
  stats.goalReached = goal ? 1 : 0;
  stats.expertReached = expert ? 1 : 0;
  return stats;
}

// Adds a user to the base fixture, because progress is kept per user. Ann is the first one made,
// so her values are the ones found under user 0.
class GameSessionTest : public session_test::ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    TProfilesModule::GetInstance()->CreateNewUser("Ann");
  }

  // The binary value as the saved file holds it; its length, -1 when absent.
  static int SavedLength(const std::string& key, int user) {
    // A null buffer of size 0 asks for the length alone. The TPrefs is built anew on each call, so
    // the answer comes from what was saved and not from the object the test wrote through.
    return FW51::TPrefs(false).GetBinary(key.c_str(), nullptr, 0, user);
  }
};

TEST_F(GameSessionTest, AFreshStoreReadsZeroAndOpensOnlyUnlockedRestaurants) {
  for (int level = 0; level < 10; ++level) {
    EXPECT_EQ(Session().GetLevelStats("diner", level), TLevelStats()) << level;
  }
  EXPECT_EQ(Session().GetNumBeatLevels("diner"), 0);
  // An open restaurant offers one level more than have been beaten, so 0 beaten gives 1. The two
  // locked ones stay at 0 instead of getting that extra level.
  EXPECT_EQ(Session().GetNumUnlockedLevels("diner"), 1);
  EXPECT_EQ(Session().GetNumUnlockedLevels("toshiros"), 0);
  EXPECT_EQ(Session().GetNumUnlockedLevels("karmas"), 0);
  // A name the catalogue lacks counts its beaten levels only.
  EXPECT_EQ(Session().GetNumUnlockedLevels("nowhere"), 0);
  EXPECT_EQ(Session().GetTotalUnlockedLevels(), 1);
  EXPECT_TRUE(Session().LevelUnlocked("diner", 0));
  EXPECT_FALSE(Session().LevelUnlocked("diner", 1));
  EXPECT_FALSE(Session().HasBeatGame());
  EXPECT_EQ(Session().GetLastUnlockedRestaurant(), str("diner"));
}

// Covers both sides of two limits: the level after the last beaten one opens, and the next
// restaurant opens at ten beaten levels, not at nine.
TEST_F(GameSessionTest, UnlockedLevelsFollowTheBeatenOnesAndALockWaitsForTenBeatenLevels) {
  Beat("diner", 3);
  EXPECT_EQ(Session().GetNumBeatLevels("diner"), 3);
  EXPECT_EQ(Session().GetNumUnlockedLevels("diner"), 4);
  Beat("diner", 9);
  // Nine beaten plus one makes 10, yet toshiros stays locked: the tenth level is open but not
  // beaten.
  EXPECT_EQ(Session().GetNumUnlockedLevels("diner"), 10);
  EXPECT_EQ(Session().GetNumUnlockedLevels("toshiros"), 0);
  EXPECT_EQ(Session().GetLastUnlockedRestaurant(), str("diner"));
  Beat("diner", 10);
  EXPECT_EQ(Session().GetNumUnlockedLevels("toshiros"), 1);
  EXPECT_EQ(Session().GetNumUnlockedLevels("karmas"), 0);
  // 10 for diner, 1 for toshiros and 0 for karmas. With all ten beaten, diner stays at 10 and does
  // not count an eleventh level.
  EXPECT_EQ(Session().GetTotalUnlockedLevels(), 11);
  EXPECT_EQ(Session().GetLastUnlockedRestaurant(), str("toshiros"));
}

// The score alone decides whether a new record is taken, and a record is kept or replaced as a
// whole; fields of two results are never mixed.
TEST_F(GameSessionTest, SavingKeepsAHigherScoreAndReplacesAnEqualOrLowerOne) {
  ASSERT_TRUE(Session().SaveLevelStats("diner", 2, Stats(600, true)));
  TLevelStats lower = Stats(500);
  // 99 differs from the 11 in Stats(), so the comparison below would show it if a refused save
  // still changed part of the record.
  lower.served = 99;
  EXPECT_FALSE(Session().SaveLevelStats("diner", 2, lower));
  EXPECT_EQ(Session().GetLevelStats("diner", 2), Stats(600, true));

  // An equal score is enough to replace the record, which is how the expert flag and the new count
  // get in here.
  TLevelStats equal = Stats(600, true, true);
  equal.served = 77;
  EXPECT_TRUE(Session().SaveLevelStats("diner", 2, equal));
  EXPECT_EQ(Session().GetLevelStats("diner", 2), equal);
  // This better score comes without the goal and replaces the record that had it, so GotGoal() is
  // false for level 2 further down.
  EXPECT_TRUE(Session().SaveLevelStats("diner", 2, Stats(700)));
  EXPECT_EQ(Session().GetLevelScore("diner", 2), 700);

  // The readers of single fields.
  EXPECT_EQ(Session().GetLevelCustomersServed("diner", 2), 11);
  EXPECT_EQ(Session().GetLevelCustomersLost("diner", 2), 2);
  EXPECT_EQ(Session().GetLevelMaxChain("diner", 2), 5);
  EXPECT_EQ(Session().GetLevelColorMatches("diner", 2), 60);
  EXPECT_EQ(Session().GetLevelOrders("diner", 2), 300);
  EXPECT_FALSE(Session().GotGoal("diner", 2));
  EXPECT_TRUE(Session().SaveLevelStats("diner", 3, Stats(800, true, true)));
  EXPECT_TRUE(Session().GotGoal("diner", 3));
  EXPECT_TRUE(Session().GotExpert("diner", 3));

  // Saved at once: ten 36-byte records in the user's section.
  EXPECT_EQ(SavedLength("levelstats_diner", 0), 360);
  uint8_t bytes[360];
  // Given a buffer that holds the whole value, GetBinary() returns 0 and not the length.
  ASSERT_EQ(FW51::TPrefs(false).GetBinary("levelstats_diner", bytes, 360, 0), 0);
  EXPECT_EQ(TLevelStats::FromBytes(bytes + 3 * 36), Stats(800, true, true));
  // Level 3 starts at byte 3 * 36 = 108, and its score follows seven 4-byte integers, at offset
  // 28. 800 is 3 * 256 + 32, so the low byte is 32 and the next one 3.
  EXPECT_EQ(bytes[3 * 36 + 28], 800 % 256);
  EXPECT_EQ(bytes[3 * 36 + 29], 800 / 256);
  EXPECT_EQ(bytes[3 * 36 + 34], 0);
  EXPECT_EQ(bytes[3 * 36 + 35], 0);
  // Level 0 was never saved; its record is written as zeros along with the others.
  EXPECT_EQ(TLevelStats::FromBytes(bytes), TLevelStats());
}

// The weakest restaurant decides: ten levels in diner do not make up for eight in karmas.
TEST_F(GameSessionTest, NineBeatenLevelsInEveryRestaurantBeatTheGame) {
  Beat("diner", 10);
  Beat("toshiros", 9);
  Beat("karmas", 8);
  EXPECT_FALSE(Session().HasBeatGame());
  // The default of -1 comes back, so the key is absent and not merely 0.
  EXPECT_EQ(Prefs().GetInt("beatgame", -1, 0), -1);
  // Levels count from 0, so level 8 is the ninth of karmas. Its score is an ordinary 100 without
  // the goal, which is enough for a beaten level.
  ASSERT_TRUE(Session().SaveLevelStats("karmas", 8, Stats(100)));
  EXPECT_TRUE(Session().HasBeatGame());
  EXPECT_EQ(FW51::TPrefs(false).GetInt("beatgame", 0, 0), 1);
}

// The rule follows the catalogue and not a fixed number of restaurants or levels: here 9 + 9
// beaten levels are enough, and 9 + 8 are not.
TEST_F(GameSessionTest, TwoRestaurantsWithNineBeatenLevelsEachBeatTheGameButEightDoNot) {
  catalog->records = {{"diner", false, ""}, {"toshiros", false, ""}};
  Beat("diner", 9);
  Beat("toshiros", 8);
  EXPECT_FALSE(Session().HasBeatGame());
  Beat("toshiros", 9);
  EXPECT_TRUE(Session().HasBeatGame());
}

TEST_F(GameSessionTest, LevelsAndDecorationsOutsideZeroToNineReadEmptyAndAreNotSaved) {
  // All ten levels of diner get a score and the expert flag, so a level number that was clamped or
  // wrapped into range would read something other than zero.
  Beat("diner", 10, 100, true);
  TTraceLines trace;
  for (int level : {-1, 10, 360}) {
    EXPECT_EQ(Session().GetLevelStats("diner", level), TLevelStats()) << level;
    EXPECT_FALSE(Session().GotExpert("diner", level)) << level;
    EXPECT_FALSE(Session().SaveLevelStats("toshiros", level, Stats(900))) << level;
  }
  // One line for each of the three refused saves; the reads out of range add none. Index 1 is
  // therefore the save for level 10.
  EXPECT_EQ(trace.lines.size(), 3u);
  EXPECT_EQ(trace.lines[1],
            "SaveLevelStats: level 10 of \"toshiros\" is outside 0 to 9; not saved");
  // The refused saves did not create an empty value either: the length is -1, as for an absent
  // key.
  EXPECT_EQ(Prefs().GetBinary("levelstats_toshiros", nullptr, 0, 0), -1);

  // Ten 32-bit integers, one per decoration. Any value other than 0 counts as owned, which the 5
  // at index 9 shows.
  int32_t decor[10] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 5};
  Prefs().SetBinary("decorupgrades_diner", decor, sizeof(decor), 0, true);
  Session().SetCurrentRestaurant("diner");
  const struct {
    int index;
    bool owned;
  } kCases[] = {{-1, false}, {0, false}, {1, true}, {9, true}, {10, false}};
  for (const auto& c : kCases) EXPECT_EQ(Session().HasDecorUpgrade(c.index), c.owned) << c.index;
  // The index is looked up in the current restaurant's value. Nothing is stored for toshiros, so
  // decoration 1 is not owned there although diner has it.
  Session().SetCurrentRestaurant("toshiros");
  EXPECT_FALSE(Session().HasDecorUpgrade(1));
}

// A stored value may differ from the expected 360 bytes. One that is too long is dropped as a
// whole, while a short one is read as far as it goes and the rest counts as zero.
TEST_F(GameSessionTest, AValueOfAnotherSizeReadsZeroWhenLongerAndFillsTheFrontWhenShorter) {
  std::vector<uint8_t> longer(361, 0);
  // Byte 28 is the low byte of level 0's score, so 50 would be read if the value were accepted.
  longer[28] = 50;
  Prefs().SetBinary("levelstats_diner", longer.data(), 361, 0, true);
  EXPECT_EQ(Session().GetLevelScore("diner", 0), 0);
  // 40 bytes hold all 36 of level 0 and the first four of level 1, whose score lies beyond the end
  // and reads 0.
  std::vector<uint8_t> shorter(40, 0);
  shorter[28] = 50;
  Prefs().SetBinary("levelstats_diner", shorter.data(), 40, 0, true);
  EXPECT_EQ(Session().GetLevelScore("diner", 0), 50);
  EXPECT_EQ(Session().GetLevelScore("diner", 1), 0);
}

// The tag numbers the levels through the whole catalogue: ten for each venue before the current
// one, plus the level.
TEST_F(GameSessionTest, LevelTagsCountAcrossTheCatalogue) {
  Session().SetCurrentRestaurant("toshiros");
  Session().SetCurrentLevel(3);
  // Venues count from 1, so toshiros is 2 and the tag is (2 - 1) * 10 + 3 = 13.
  EXPECT_EQ(Session().GetCurrentVenue(), 2);
  EXPECT_EQ(Session().GetCurrentLevelTag(), 13);
  EXPECT_EQ(Session().GetCurrentRestaurantFolder(), str("restaurants/toshiros/"));
  Session().SetCurrentRestaurant("elsewhere");
  // An unknown restaurant gets the venue after the last one, 3 + 1 = 4, and with level 3 the tag
  // 33. It therefore shares no tag with a listed restaurant.
  EXPECT_EQ(Session().GetCurrentVenue(), 4);
  EXPECT_EQ(Session().GetCurrentLevelTag(), 33);
  EXPECT_EQ(Session().GetRestaurantName(0), str("diner"));
  EXPECT_EQ(Session().GetRestaurantName(2), str("karmas"));
  EXPECT_EQ(Session().GetRestaurantName(3), str());
  EXPECT_EQ(Session().GetRestaurantName(-1), str());
  EXPECT_EQ(Session().GetNumRestaurants(), 3);
  EXPECT_EQ(Session().GetNumLevelsPerRestaurant(), 10);
  EXPECT_TRUE(Session().UseEndlessLevelSet());
}

TEST_F(GameSessionTest, TheHighScoreTableFollowsTheGameModeAndLevel) {
  // The pointer is taken once and kept: the session renames the table on this same object when the
  // mode or level changes.
  FW51::TKxHiscores* hiscores = Session().GetHiscores();
  ASSERT_NE(hiscores, nullptr);
  EXPECT_EQ(hiscores->GetTableName(), str("bistrova_career"));
  Session().SetCurrentGameMode(1);
  const struct {
    int level;
    // Levels 0 to 2 choose a table in mode 1; another level, such as 5, falls back to the easy
    // one.
    const char* table;
  } kCases[] = {
      {0, "bistrova_easy"}, {1, "bistrova_medium"}, {2, "bistrova_hard"}, {5, "bistrova_easy"}};
  for (const auto& c : kCases) {
    Session().SetCurrentLevel(c.level);
    EXPECT_EQ(hiscores->GetTableName(), str(c.table)) << c.level;
  }
  // A mode other than 0 or 1 is refused and leaves both mode and table as they were. Level 1 is
  // set first because its table differs from the fallback, so a reset would show.
  Session().SetCurrentLevel(1);
  for (int mode : {2, -1}) {
    Session().SetCurrentGameMode(mode);
    EXPECT_EQ(Session().GetCurrentGameMode(), 1) << mode;
    EXPECT_EQ(hiscores->GetTableName(), str("bistrova_medium")) << mode;
  }
  // Mode 0 uses the career table whatever the level, which is still 1 here.
  Session().SetCurrentGameMode(0);
  EXPECT_EQ(hiscores->GetTableName(), str("bistrova_career"));
}

TEST_F(GameSessionTest, TheLastLevelPlayedReadsBackAsRestaurantAndLevel) {
  // Neither starting value is a possible answer, so the checks prove that both outputs are written
  // even when nothing has been stored.
  str restaurant = "unset";
  int level = -5;
  Session().GetLastLevelPlayed(&restaurant, &level);
  EXPECT_EQ(restaurant, str("diner"));
  EXPECT_EQ(level, 0);
  Session().SetLastLevelPlayed("karmas", 7);
  // Name and level are stored as one text, joined by "_".
  EXPECT_EQ(FW51::TPrefs(false).GetString("lastlevelplayed", "", 0), str("karmas_7"));
  Session().GetLastLevelPlayed(&restaurant, &level);
  EXPECT_EQ(restaurant, str("karmas"));
  EXPECT_EQ(level, 7);
  // A stored text without "_" falls back to the first restaurant.
  Prefs().SetString("lastlevelplayed", "karmas", 0, false);
  Session().GetLastLevelPlayed(&restaurant, &level);
  EXPECT_EQ(restaurant, str("diner"));
  EXPECT_EQ(level, 0);
  // Both outputs may be null; the call just has to return.
  Session().GetLastLevelPlayed(nullptr, nullptr);
}

// Expert completion needs the expert flag on all ten levels, unlike beating the game, for which
// nine beaten levels per restaurant are enough.
TEST_F(GameSessionTest, CareerCompletionAndTheLastUnlockedRestaurantWithEverythingBeaten) {
  for (const char* name : {"diner", "toshiros", "karmas"}) Beat(name, 9, 100, true);
  EXPECT_FALSE(Session().IsRestaurantExpertComplete("diner"));
  EXPECT_FALSE(Session().IsCareerExpertComplete());
  // Level 9 is the tenth and the last one missing in each restaurant.
  for (const char* name : {"diner", "toshiros", "karmas"}) {
    ASSERT_TRUE(Session().SaveLevelStats(name, 9, Stats(100, true, true)));
  }
  EXPECT_TRUE(Session().IsRestaurantExpertComplete("diner"));
  EXPECT_TRUE(Session().IsCareerExpertComplete());
  EXPECT_EQ(Session().GetLastUnlockedRestaurant(), str("karmas"));

  // With no restaurants there is none left to complete, so the career counts as complete, while
  // the name is empty and the total 0.
  catalog->records.clear();
  EXPECT_TRUE(Session().IsCareerExpertComplete());
  EXPECT_EQ(Session().GetLastUnlockedRestaurant(), str());
  EXPECT_EQ(Session().GetTotalUnlockedLevels(), 0);
}

TEST_F(GameSessionTest, WithoutACatalogueNothingIsListedAndTheFirstVenueIsOne) {
  // Takes the catalogue itself away, not just its records. The venue is then 0 restaurants + 1 =
  // 1, and the last level played has no first restaurant to fall back to.
  catalog.reset();
  EXPECT_EQ(Session().GetCurrentVenue(), 1);
  EXPECT_EQ(Session().GetRestaurantName(0), str());
  str restaurant = "unset";
  int level = -5;
  Session().GetLastLevelPlayed(&restaurant, &level);
  EXPECT_EQ(restaurant, str());
  EXPECT_EQ(level, 0);
  // Saving still works without a catalogue, since the record is stored under the name it is given.
  ASSERT_TRUE(Session().SaveLevelStats("diner", 0, Stats(5)));
  // An empty catalogue stops no walk: the game counts as beaten.
  EXPECT_TRUE(Session().HasBeatGame());
}

// Sets each flag to something other than its default as Ann, then looks at them as a second user:
// her own flags are back at their defaults, the shared ones are not.
TEST_F(GameSessionTest, PlayerFlagsAreKeptPerUserAndSharedFlagsForAll) {
  // The first call returns true and marks the screen as seen, so the second returns false. The
  // mark is the "upgradetip" value read below.
  EXPECT_TRUE(Session().EnterUpgradeScreen());
  EXPECT_FALSE(Session().EnterUpgradeScreen());
  EXPECT_FALSE(Session().GetAppRated());
  EXPECT_TRUE(Session().GetAppRateFlag());
  Session().SetAppRated(true);
  Session().SetAppRateFlag(false);
  Session().SetBackgroundState("diner", 3);
  EXPECT_TRUE(TGameSession::AreNotificationsEnabled());
  EXPECT_FALSE(Session().WasNotificationAlertShown());
  Session().SetNotificationsEnabled(false);
  Session().SetNotificationAlertShown();

  FW51::TPrefs saved(false);
  // Flags and numbers are stored as text. The first four belong to user 0, the two about
  // notifications to -1.
  EXPECT_EQ(saved.GetString("upgradetip", "", 0), str("1"));
  EXPECT_EQ(saved.GetString("app_rated", "", 0), str("1"));
  EXPECT_EQ(saved.GetString("app_rate_flag", "", 0), str("0"));
  EXPECT_EQ(saved.GetString("bgstate_diner", "", 0), str("3"));
  EXPECT_EQ(saved.GetString("notifications", "", -1), str("0"));
  EXPECT_EQ(saved.GetString("notification_alert", "", -1), str("1"));

  // Creating a user also makes that user the current one, so the calls below read Bo's values.
  TProfilesModule::GetInstance()->CreateNewUser("Bo");
  EXPECT_TRUE(Session().EnterUpgradeScreen());
  EXPECT_FALSE(Session().GetAppRated());
  EXPECT_TRUE(Session().GetAppRateFlag());
  EXPECT_EQ(Session().GetBackgroundState("diner"), 0);
  EXPECT_FALSE(TGameSession::AreNotificationsEnabled());
  EXPECT_TRUE(Session().WasNotificationAlertShown());
}

// Creates a session for each pair of settings, because the settings and totals are read when it is
// constructed.
TEST_F(GameSessionTest, ConstructionReadsTheSettingsAndTotalsAndStartsTheClocks) {
  const struct {
    const char* local;
    const char* anon;
    // The local setting wins when both are on, giving 2; the anonymous one alone gives 1, and
    // neither gives 0.
    int mode;
  } kCases[] = {{"1", "1", 2}, {"0", "1", 1}, {"0", "0", 0}};
  // The totals belong to user -1 and must be in place before Create(), which reads them.
  Prefs().SetInt("totalplay", 5000, -1, false);
  Prefs().SetInt("totalstory", 30, -1, false);
  Prefs().SetInt("totalendless", 12, -1, false);
  for (const auto& c : kCases) {
    FW51::TPlatform::SetSetting("hiscorelocal", c.local);
    FW51::TPlatform::SetSetting("hiscoreanon", c.anon);
    // Fixes the platform time before the session is made, so its clocks start at 1000 and move on
    // only through Advance().
    TClock::TPlatformTimeHook now(1000);
    TGameSession::Create();
    EXPECT_EQ(Session().GetHiscoreMode(), c.mode);
    EXPECT_EQ(Session().GetPlayTime().storyTotal, 30.0f);
    EXPECT_EQ(Session().GetPlayTime().endlessTotal, 12.0f);
    EXPECT_EQ(Session().GetPlayTime().story, 0.0f);
    EXPECT_EQ(Session().GetCurrentGameMode(), 0);
    EXPECT_EQ(Session().GetCurrentLevel(), 0);
    EXPECT_EQ(Session().GetCurrentRestaurant(), str());
    now.Advance(2500);
    // The total clock goes on from the stored 5000: 5000 + 2500 = 7500. The start clock begins at
    // zero, and its 2500 ms become 2 whole seconds, not rounded up.
    EXPECT_EQ(Session().GetTotalPlayClock()->GetTime(), 7500u);
    EXPECT_EQ(Session().GetStartClock()->GetTime(), 2500u);
    EXPECT_EQ(Session().GetElapsedTimeInSec(), 2u);
    EXPECT_TRUE(Session().GetGameClock()->IsPaused());
    EXPECT_TRUE(Session().GetHelpClock()->IsPaused());
    EXPECT_TRUE(Session().GetPauseClock()->IsPaused());
    EXPECT_TRUE(Session().GetUpgradeClock()->IsPaused());
  }
  // Nothing writes the totals back.
  Session().AddPlayTime(4.0f);
  TGameSession::Destroy();
  // The default of -1 comes back, so neither the 30 set above nor the time added since has reached
  // the saved file.
  EXPECT_EQ(FW51::TPrefs(false).GetInt("totalstory", -1, -1), -1);
}

// A generator without a seed gives the same first number each time, so it serves as the value that
// a seeded session should not repeat.
TEST_F(GameSessionTest, TheGeneratorIsSeededFromThePlatform) {
  FW51::TRandom unseeded;
  const uint32_t fixed = unseeded.GenRand();
  std::vector<uint32_t> firsts;
  for (int i = 0; i < 3; ++i) {
    TGameSession::Create();
    firsts.push_back(Session().GetRandom().GenRand());
  }
  int differentFromFixed = 0;
  for (uint32_t value : firsts) differentFromFixed += value != fixed ? 1 : 0;
  // One of the three may match the unseeded number by chance without failing the test. The next
  // check lets two sessions agree, but not all three.
  EXPECT_GE(differentFromFixed, 2);
  EXPECT_TRUE(firsts[0] != firsts[1] || firsts[1] != firsts[2]);
}

TEST_F(GameSessionTest, ClocksStartAndPauseAsAsked) {
  // The hook comes before the clocks are started, so that they run on its time.
  TClock::TPlatformTimeHook now(0);
  Session().ActivateHelpClock(true);
  Session().ActivatePauseClock(true);
  Session().ActivateUpgradeClock(true);
  now.Advance(300);
  Session().ActivateHelpClock(false);
  Session().ActivateUpgradeClock(false);
  now.Advance(200);
  // Help and upgrade stopped after the first 300, while the pause clock ran through both steps:
  // 300 + 200 = 500. Each clock is switched without touching the others.
  EXPECT_EQ(Session().GetHelpClockTime(), 300u);
  EXPECT_EQ(Session().GetUpgradeClock()->GetTime(), 300u);
  EXPECT_EQ(Session().GetPauseClock()->GetTime(), 500u);
}

TEST_F(GameSessionTest, PlayTimeCountsAsStoryOnlyAtLevelModeZeroAndAsEndlessInEndlessMode) {
  Session().AddPlayTime(2.0f);
  Session().SetLevelMode(1);
  // Game mode 0 with level mode 1 is neither story nor endless play, so these 3.0 are counted
  // nowhere.
  Session().AddPlayTime(3.0f);
  Session().SetCurrentGameMode(1);
  // The level mode is still 1 here: it holds back story time but has no effect on endless time.
  Session().AddPlayTime(5.0f);
  const TGameSession::TPlayTime& time = Session().GetPlayTime();
  EXPECT_EQ(time.story, 2.0f);
  EXPECT_EQ(time.storyTotal, 2.0f);
  EXPECT_EQ(time.endless, 5.0f);
  EXPECT_EQ(time.endlessTotal, 5.0f);
}

// An extra level's file: kept when it holds a level, its catalogue restaurant made current; its
// best score kept per player, under the file's name.
TEST_F(GameSessionTest, AnExtraLevelsFileAndItsBestScore) {
  // Three files: one names a restaurant of the catalogue, one names a restaurant outside it, and
  // one holds no career level. They are written without the "assets/" that the session's paths
  // begin with.
  Write("config/levels/night.xml",
        "<dataroot><career><restaurant>toshiros</restaurant><goal>5</goal></career></dataroot>");
  Write("config/levels/away.xml",
        "<dataroot><career><restaurant>../etc</restaurant></career></dataroot>");
  Write("config/levels/empty.xml", "<dataroot><endless/></dataroot>");
  Session().SetCurrentRestaurant("diner");
  EXPECT_TRUE(Session().SetLevelFile("assets/config/levels/night.xml"));
  EXPECT_EQ(Session().GetLevelFile(), str("assets/config/levels/night.xml"));
  EXPECT_EQ(Session().GetCurrentRestaurant(), str("toshiros"));
  {
    TTraceLines trace;
    EXPECT_FALSE(Session().SetLevelFile("assets/config/levels/empty.xml"));
    EXPECT_FALSE(Session().SetLevelFile("assets/config/levels/missing.xml"));
    // Looks for the line anywhere in the trace, since the failed calls may log others too.
    EXPECT_NE(std::find(trace.lines.begin(), trace.lines.end(),
                        "SetLevelFile: no level in \"assets/config/levels/missing.xml\""),
              trace.lines.end());
  }
  EXPECT_EQ(Session().GetLevelFile(), str("assets/config/levels/night.xml")) << "unchanged";
  // Goes back to diner first, so that the next check can tell an unchanged restaurant from one the
  // file chose. The file itself is accepted although its restaurant is not.
  Session().SetCurrentRestaurant("diner");
  EXPECT_TRUE(Session().SetLevelFile("assets/config/levels/away.xml"));
  EXPECT_EQ(Session().GetCurrentRestaurant(), str("diner")) << "no restaurant of the catalogue";
  // The same call made from a script, whose result arrives as text.
  EXPECT_EQ(Call("SetLevelFile", {std::string("assets/config/levels/night.xml")}), "true");

  const str night = "assets/config/levels/night.xml";
  EXPECT_EQ(Session().GetLevelFileScore(night), 0);
  EXPECT_TRUE(Session().SaveLevelFileScore(night, 900));
  // A lower score is refused and the 900 stays.
  EXPECT_FALSE(Session().SaveLevelFileScore(night, 800));
  EXPECT_EQ(Session().GetLevelFileScore(night), 900);
  // The key uses the file's name without its folder and ending: "night" from
  // "assets/config/levels/night.xml".
  EXPECT_EQ(Prefs().GetInt("extrascore_night", 0, 0), 900) << "the player's, by the file's name";
  EXPECT_EQ(Session().GetLevelFileScore("assets/config/levels/away.xml"), 0);
  TProfilesModule::GetInstance()->CreateNewUser("Bob");
  EXPECT_EQ(Session().GetLevelFileScore(night), 0) << "another player's own";
}

TEST_F(GameSessionTest, CheatsFollowCheatModeElseCheatsEnabled) {
  const struct {
    const char* mode;
    const char* enabled;
    // Either setting is enough on its own. The last case shows that "yes" does not count as on.
    bool on;
  } kCases[] = {{"1", "0", true}, {"0", "1", true}, {"0", "0", false}, {"0", "yes", false}};
  for (const auto& c : kCases) {
    FW51::TPlatform::SetSetting("cheatmode", c.mode);
    FW51::TPlatform::SetSetting("cheatsenabled", c.enabled);
    EXPECT_EQ(Session().CheatsEnabled(), c.on) << c.mode << c.enabled;
  }
}

TEST_F(GameSessionTest, TheMusicVolumeFollowsTheCurrentUsersOption) {
  // The session is never handed this object but finds it by itself, so it must exist before
  // CheckOtherMusic() is called.
  FW51::TSoundManager sound;
  // The stored option is a mute switch, so 1 means music off and volume 0, and 0 means full
  // volume. The volume is checked after CheckOtherMusic(), which applies the option.
  Prefs().SetInt("musicmute", 1, 0, false);
  EXPECT_FALSE(TGameSession::IsMusicOn());
  Session().CheckOtherMusic();
  EXPECT_EQ(sound.GetTypeVolume(TOptionsModule::kMusicType), 0.0f);
  Prefs().SetInt("musicmute", 0, 0, false);
  EXPECT_TRUE(TGameSession::IsMusicOn());
  Session().CheckOtherMusic();
  EXPECT_EQ(sound.GetTypeVolume(TOptionsModule::kMusicType), 1.0f);
}

// Create() may be called while a session exists. The level set on the first one is gone
// afterwards, so a pointer to it must not be used again.
TEST_F(GameSessionTest, DestroyEndsTheSessionAndCreateReplacesIt) {
  TGameSession* first = TGameSession::GetInstance();
  ASSERT_NE(first, nullptr);
  first->SetCurrentLevel(4);
  TGameSession::Create();
  EXPECT_EQ(Session().GetCurrentLevel(), 0);
  TGameSession::Destroy();
  EXPECT_EQ(TGameSession::GetInstance(), nullptr);
  // With no session left, a second Destroy() must do nothing.
  TGameSession::Destroy();
}

TEST(PointLengthSquaredTest, SquaresBothCoordinates) {
  // 9 + 16 = 25: the sign drops out, and no root is taken.
  EXPECT_EQ(PointLengthSquared(FW51::TPoint(3, -4)), 25);
  EXPECT_EQ(PointLengthSquared(FW51::TPoint(0, 0)), 0);
}

}  // namespace
