// The session's side of the application's life: the usage sessions declared at start, the
// reminders of a move to the background, the memory report of a return.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/prefs.h"
#include "core/string_table.h"
#include "core/system.h"
#include "game/session/game_session.h"
#include "game/session/options_module.h"
#include "game/session/profiles_module.h"
#include "game/testing/session_test_support.h"
#include "platform/local_notifications.h"
#include "sound/sound_manager.h"

namespace {

using FW51::TLocalNotifications;

// The products in the MemoryReport table are worked out in 32 bits before they widen to uint64_t.
// The largest, 2049 * kMiB = 2148532224, still fits.
constexpr uint32_t kMiB = 1u << 20;

class SessionActivationTest : public session_test::ProgressTest {
 protected:
  void SetUp() override {
    // The base goes first: the platform and the recorded states used below come from it.
    ProgressTest::SetUp();
    Write("reminders.xml",
          R"(<?xml version="1.0"?><Workbook><Table>
<Row><Cell><Data>notifications.remind_body</Data></Cell><Cell><Data>One day</Data></Cell></Row>
<Row><Cell><Data>notifications.remind_body2</Data></Cell><Cell><Data>Three days</Data></Cell></Row>
<Row><Cell><Data>notifications.remind_body3</Data></Cell><Cell><Data>A week</Data></Cell></Row>
</Table></Workbook>)");
    platform->GetStringTable()->Load("reminders.xml");
    // What the set-up itself recorded must go, since the tests compare the whole list or expect it
    // to be empty.
    states->clear();
  }

  // Picks the status blocks of one name out of the recorded states, each as its lines from
  // begin-status to end-status.
  std::vector<std::vector<std::string>> Blocks(const std::string& name) const {
    return session_test::StatusBlocks(*states, name);
  }
};

TEST_F(SessionActivationTest, TheUsageSessionsAreDeclaredInOrderAfterTheMuteSettings) {
  // Only the music is muted, so the effects volume of 1 below shows that the two settings are
  // applied separately.
  Prefs().SetInt(TOptionsModule::kMusicMuteKey, 1, TProfilesModule::kSharedSection, true);
  FW51::TSoundManager sound;
  Session().BeginUsageSession();
  EXPECT_EQ(sound.GetTypeVolume(TOptionsModule::kMusicType), 0.0f);
  EXPECT_EQ(sound.GetTypeVolume(TOptionsModule::kEffectsType), 1.0f);
  // One begin line, one add-state line for each counter that is not null, one end line. Help and
  // High Scores have a single counter and Cross Sell has two, so 3 + 3 + 4 = 10 lines.
  const std::vector<std::string> expected = {
      "begin-session=Help",           "add-state=HelpPressedCount",
      "end-session=Help",             "begin-session=High Scores",
      "add-state=HighScorePressedCount", "end-session=High Scores",
      "begin-session=Cross Sell",     "add-state=XSellPressedCount",
      "add-state=XSellClickThruCount", "end-session=Cross Sell"};
  EXPECT_EQ(*states, expected);
}

TEST_F(SessionActivationTest, MovingToTheBackgroundSchedulesTheThreeRemindersInOrder) {
  // The count of three below is exact, so the list has to start empty.
  TLocalNotifications::CancelAllLocalNotifications();
  // The fire time is counted from the clock during the call, so only a range can be checked. With
  // before = 1000 and after = 1001, "A week" must fire between 605800 and 605801.
  const std::time_t before = std::time(nullptr);
  Session().OnAppActivation(false);
  const std::time_t after = std::time(nullptr);
  const std::vector<TLocalNotifications::TNotification> kept =
      TLocalNotifications::GetScheduledNotifications();
  ASSERT_EQ(kept.size(), 3u);
  // The longest delay comes first, as in kReminders: 7, 3 and 1 times 86400 seconds.
  const struct {
    const char* text;
    int seconds;
  } expected[] = {{"A week", 604800}, {"Three days", 259200}, {"One day", 86400}};
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(std::string(kept[i].body.c_str()), expected[i].text) << i;
    EXPECT_GE(kept[i].fireTime, before + expected[i].seconds) << i;
    EXPECT_LE(kept[i].fireTime, after + expected[i].seconds) << i;
    EXPECT_TRUE(kept[i].userInfo.empty()) << i;
  }
  // Nothing is cancelled on the way out: a second move keeps the first reminders too.
  Session().OnAppActivation(false);
  EXPECT_EQ(TLocalNotifications::GetScheduledNotifications().size(), 6u);
  // Nothing else happens there.
  EXPECT_TRUE(states->empty());
}

TEST_F(SessionActivationTest, WithNotificationsOffNothingIsScheduledAndAReturnStillCancels) {
  Session().OnAppActivation(false);
  ASSERT_EQ(TLocalNotifications::GetScheduledNotifications().size(), 3u);
  // The switch is asked only when reminders are about to be scheduled. Turning it off neither
  // removes the three that wait nor lets the next move add to them.
  Session().SetNotificationsEnabled(false);
  Session().OnAppActivation(false);
  EXPECT_EQ(TLocalNotifications::GetScheduledNotifications().size(), 3u);
  // The way back cancels before it looks at anything else and does not ask the switch, so
  // reminders from before it was turned off do not fire later.
  Session().OnAppActivation(true);
  EXPECT_TRUE(TLocalNotifications::GetScheduledNotifications().empty());
}

TEST_F(SessionActivationTest, AMissingReminderTextIsTheMissingLabelText) {
  // This drops the texts that SetUp loaded. The reminders are still scheduled, with the table's
  // answer for an unknown label as their body.
  platform->GetStringTable()->ClearAndLoad("strings.xml");
  Session().OnAppActivation(false);
  const std::vector<TLocalNotifications::TNotification> kept =
      TLocalNotifications::GetScheduledNotifications();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].body, platform->GetStringTable()->GetString("notifications.remind_body3"));
}

TEST_F(SessionActivationTest, TheMemoryIsReportedOncePerStore) {
  Session().OnAppActivation(true);
  // The first return stored 1 under the key, which differs from the default of -1800, so this one
  // leaves before the metric starts.
  Session().OnAppActivation(true);
  const int megabytes = TGameSession::MemoryReportMegabytes(FW51::GetPhysicalMemory());
  const std::vector<std::vector<std::string>> blocks = Blocks("NelosInsanityLevel");
  ASSERT_EQ(blocks.size(), 1u);
  const std::vector<std::string> expected = {"begin-status=NelosInsanityLevel",
                                             "add-value=" + std::to_string(megabytes),
                                             "end-status=NelosInsanityLevel"};
  EXPECT_EQ(blocks[0], expected);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Physical memory: " + std::to_string(megabytes) + "MB"),
            lines.end());
  EXPECT_EQ(Prefs().GetInt(TGameSession::kMemoryReportedKey, 0, TProfilesModule::kSharedSection),
            1);
  // The mark is saved with the store: a new session over the same file reports nothing.
  TGameSession::Create();
  // The store belongs to the profiles module. Making the module anew reads the mark from the file
  // and not from memory.
  TProfilesModule::Destroy();
  TProfilesModule::Create();
  states->clear();
  Session().OnAppActivation(true);
  EXPECT_TRUE(Blocks("NelosInsanityLevel").empty());
}

TEST_F(SessionActivationTest, AStoreThatHoldsAnyOtherMarkIsNotReportedAgain) {
  // The check is for a difference from the default of -1800, not for the value 1, so even a stored
  // 0 counts as reported.
  Prefs().SetInt(TGameSession::kMemoryReportedKey, 0, TProfilesModule::kSharedSection, true);
  Session().OnAppActivation(true);
  EXPECT_TRUE(Blocks("NelosInsanityLevel").empty());
}

// The sizes are tried upwards from 64, and the first one with bytes < (size + 1) MiB wins: 65 MiB
// - 1 gives 64, while 65 MiB gives 128. 4096 is the fallback after the loop and is never tried,
// because 4097 MiB would wrap to 1 MiB in 32 bits.
TEST(MemoryReport, EachPowerOfTwoHoldsUpToOneMiBMore) {
  const struct {
    uint64_t bytes;
    int megabytes;
  } cases[] = {
      {0, 64},                          // unknown
      {64 * kMiB, 64},                  //
      {65 * kMiB - 1, 64},              //
      {65 * kMiB, 128},                 //
      {257 * kMiB - 1, 256},            //
      {512 * kMiB, 512},                //
      {1024 * kMiB, 1024},              // 1 GiB
      {1025 * kMiB - 1, 1024},          //
      {1025 * kMiB, 2048},              // 1 GiB and 1 MiB
      {2049 * kMiB - 1, 2048},          //
      {2049 * kMiB, 4096},              //
      {0xffffffffull, 4096},            // the largest figure the platform gives
  };
  for (const auto& c : cases) {
    // The table's figures all fit in 32 bits, so the cast loses nothing.
    EXPECT_EQ(TGameSession::MemoryReportMegabytes(static_cast<uint32_t>(c.bytes)), c.megabytes)
        << c.bytes;
  }
}

}  // namespace
