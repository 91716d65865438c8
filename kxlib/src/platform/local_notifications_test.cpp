/*
 * Exercises alerts and scheduled notifications through their public calls. Without a platform
 * object an alert is answered inside ShowAlert, so the record can be checked right after it; tests
 * that make a TEnginePlatform must first call Update on its task list. The notification tests work
 * on a real notifications.xml, filled by the calls or planted as text, and reach due times with
 * zero or negative delays or a clock hook. Both fixtures gather the trace lines, so silence can be
 * checked as well.
 */
#include "platform/local_notifications.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "core/system.h"
#include "core/wall_clock.h"
#include "platform/engine_platform.h"
#include "platform/platform_data.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

std::string Text(const str& text) { return std::string(text.c_str()); }

std::string FilePath() { return kxtest::UserDir() + "/notifications.xml"; }

class RecordingCallback : public TLocalNotifications::TNotificationAlertCallback {
 public:
  // The record belongs to the test, not to the callback, so it can still be read after the
  // callback is gone.
  explicit RecordingCallback(std::vector<int>* answers) : mAnswers(answers) {}
  void OnAlertButton(int button) override { mAnswers->push_back(button); }

 private:
  std::vector<int>* mAnswers;
};

class AlertTest : public ::testing::Test {
 protected:
  void TearDown() override { TPlatform::ClearSettings(); }

  std::vector<int> answers;
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
};

TEST_F(AlertTest, TheSettingAnswersWithoutABox) {
  struct Case {
    const char* setting;
    int answer;
  };
  // All three values are set, so no box opens. "no" does not read as true and answers with cancel,
  // just as "0" does.
  const Case cases[] = {{"1", 1}, {"0", 0}, {"no", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    answers.clear();
    lines.clear();
    TPlatform::SetSetting("alert.autoanswer", c.setting);
    RecordingCallback callback(&answers);
    TLocalNotifications::ShowAlert(&callback, "Reminders", "Remind you to play?", "No", "Yes");
    EXPECT_EQ(answers, std::vector<int>{c.answer});
    EXPECT_EQ(lines, std::vector<std::string>{"ALERT: Reminders: Remind you to play?"});
  }
}

TEST_F(AlertTest, WithoutAScreenTheCancelButtonAnswers) {
  // No display server to show a box on.
  const char* variables[] = {"DISPLAY", "WAYLAND_DISPLAY"};
  // Optional, so that a variable that was unset differs from one that was empty. The value is
  // copied, since the pointer from getenv may not survive unsetenv.
  std::vector<std::optional<std::string>> saved;
  for (const char* name : variables) {
    const char* value = std::getenv(name);
    saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    unsetenv(name);
  }
  RecordingCallback callback(&answers);
  TLocalNotifications::ShowAlert(&callback, "Title", "Message", "Cancel", "Other");
  // Put back before the assertions, because a failing ASSERT_EQ leaves the test and the
  // environment would stay changed.
  for (size_t i = 0; i < saved.size(); ++i) {
    if (saved[i]) setenv(variables[i], saved[i]->c_str(), 1);
  }
  EXPECT_EQ(answers, std::vector<int>{0});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("ShowAlert: no message box (", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "ALERT: Title: Message");
}

TEST_F(AlertTest, WithAPlatformTheAnswerComesAtTheNextFrameToTheLatestCallback) {
  TEnginePlatform platform(new TPlatformData(nullptr, new TAssetManager, new TStringTable));
  TPlatform::SetSetting("alert.autoanswer", "1");
  std::vector<int> firstAnswers;
  RecordingCallback first(&firstAnswers);
  RecordingCallback second(&answers);
  TLocalNotifications::ShowAlert(&first, "A", "first", "No", "Yes");
  TPlatform::SetSetting("alert.autoanswer", "0");
  // Overwrites the one pending slot: the first alert's answer 1 is lost, and 0 goes to the second
  // callback. Both tasks are queued all the same, and whichever runs first takes the answer.
  TLocalNotifications::ShowAlert(&second, "B", "second", "No", "Yes");
  EXPECT_TRUE(answers.empty());
  platform.GetTaskList()->Update(0);
  EXPECT_TRUE(firstAnswers.empty());
  EXPECT_EQ(answers, std::vector<int>{0});
  platform.GetTaskList()->Update(0);
  EXPECT_EQ(answers, std::vector<int>{0});
  EXPECT_EQ(platform.GetTaskList()->GetTaskCount(), 0u);
}

TEST_F(AlertTest, ACallbackDestroyedBeforeItsAnswerIsNeverCalled) {
  TEnginePlatform platform(new TPlatformData(nullptr, new TAssetManager, new TStringTable));
  TPlatform::SetSetting("alert.autoanswer", "1");
  {
    RecordingCallback gone(&answers);
    // Leaving the block destroys the callback while its answer waits. Its destructor takes it out
    // of the pending slot, so the task has no one to call.
    TLocalNotifications::ShowAlert(&gone, "A", "b", "No", "Yes");
  }
  platform.GetTaskList()->Update(0);
  EXPECT_TRUE(answers.empty());
}

class NotificationTest : public ::testing::Test {
 protected:
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
};

TEST_F(NotificationTest, ScheduledNotificationsAreKeptPrivatelyInOrder) {
  EXPECT_TRUE(TLocalNotifications::GetScheduledNotifications().empty());
  const int64_t before = std::time(nullptr);
  // Delays of 7, 3 and 1 days: the list must come back as scheduled, not by fire time. The times
  // before and after enclose the clock reading inside the calls, so a fire time lies between
  // before + delay and after + delay.
  TLocalNotifications::ScheduleLocalNotification("Come back in a week", 604800, {});
  // The body and the user information hold characters that XML must escape, so the round trip
  // through the file is checked too.
  TLocalNotifications::ScheduleLocalNotification("<Three> days & \"more\"", 259200,
                                                 {{"kind", "remind"}, {"a&b", "<x>"}});
  TLocalNotifications::ScheduleLocalNotification("Tomorrow", 86400, {});
  const int64_t after = std::time(nullptr);

  struct stat info {};
  ASSERT_EQ(stat(FilePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const auto list = TLocalNotifications::GetScheduledNotifications();
  ASSERT_EQ(list.size(), 3u);
  const int64_t delays[] = {604800, 259200, 86400};
  const char* bodies[] = {"Come back in a week", "<Three> days & \"more\"", "Tomorrow"};
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_GE(list[i].fireTime, before + delays[i]);
    EXPECT_LE(list[i].fireTime, after + delays[i]);
    EXPECT_EQ(Text(list[i].body), bodies[i]);
  }
  EXPECT_TRUE(list[0].userInfo.empty());
  ASSERT_EQ(list[1].userInfo.size(), 2u);
  EXPECT_EQ(Text(list[1].userInfo.at("kind")), "remind");
  EXPECT_EQ(Text(list[1].userInfo.at("a&b")), "<x>");

  TLocalNotifications::CancelAllLocalNotifications();
  EXPECT_TRUE(TLocalNotifications::GetScheduledNotifications().empty());
  EXPECT_TRUE(lines.empty());
}

TEST_F(NotificationTest, DueNotificationsAreTakenOnceOldestFirst) {
  TLocalNotifications::ScheduleLocalNotification("later", 3600, {{"n", "later"}});
  // The delays -5, -50 and 0 are all due at once and come back as -50, -5, 0; a notification whose
  // time equals the present counts as due.
  TLocalNotifications::ScheduleLocalNotification("newer", -5, {{"n", "newer"}});
  TLocalNotifications::ScheduleLocalNotification("older", -50, {{"n", "older"}});
  TLocalNotifications::ScheduleLocalNotification("now", 0, {});

  const auto due = TLocalNotifications::TakeDueNotifications();
  ASSERT_EQ(due.size(), 3u);
  EXPECT_EQ(Text(due[0].body), "older");
  EXPECT_EQ(Text(due[0].userInfo.at("n")), "older");
  EXPECT_EQ(Text(due[1].body), "newer");
  EXPECT_EQ(Text(due[2].body), "now");
  EXPECT_TRUE(due[2].userInfo.empty());
  const auto left = TLocalNotifications::GetScheduledNotifications();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(Text(left[0].body), "later");
  EXPECT_TRUE(TLocalNotifications::TakeDueNotifications().empty());
}

TEST_F(NotificationTest, ANotificationComesDueWhenTheWallClockReachesItsFireTime) {
  TWallClock::THook clock(1700000000);
  TLocalNotifications::ScheduleLocalNotification("Tomorrow", 86400, {});
  ASSERT_EQ(TLocalNotifications::GetScheduledNotifications().size(), 1u);
  EXPECT_EQ(TLocalNotifications::GetScheduledNotifications()[0].fireTime, 1700086400);
  // The fire time is 1700000000 + 86400 = 1700086400: one second earlier nothing is due, and at
  // that very second it is.
  clock.Set(1700086399);
  EXPECT_TRUE(TLocalNotifications::TakeDueNotifications().empty());
  clock.Set(1700086400);
  const auto due = TLocalNotifications::TakeDueNotifications();
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(Text(due[0].body), "Tomorrow");
  EXPECT_TRUE(TLocalNotifications::GetScheduledNotifications().empty());
}

TEST_F(NotificationTest, ADamagedFileIsTracedAndStartsAnew) {
  const struct {
    const char* text;
    size_t kept;
    const char* line;
  } cases[] = {
      {"not xml at all <", 0, "TLocalNotifications: %s is damaged; its notifications are dropped"},
      {"<other/>", 0, "TLocalNotifications: %s is damaged; its notifications are dropped"},
      {"<notifications><notification body=\"x\"/><notification fire=\"12x\"/>"
       "<notification fire=\"5\" body=\"ok\"/></notifications>",
       1, "TLocalNotifications: a notification in %s has no fire time; dropped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    lines.clear();
    ASSERT_TRUE(kxtest::WriteFile(FilePath(), c.text));
    EXPECT_EQ(TLocalNotifications::GetScheduledNotifications().size(), c.kept);
    ASSERT_FALSE(lines.empty());
    // The path takes the place of %s here. The third case traces two entries, one without a fire
    // time and one with "12x"; only the first line is compared.
    EXPECT_EQ(lines[0], std::string(str::Format(c.line, FilePath().c_str()).c_str()));
  }
  // The file still holds the last case. Its two bad entries are dropped on loading, "ok" is kept
  // and "fresh" is added, which makes 2.
  TLocalNotifications::ScheduleLocalNotification("fresh", 10, {});
  EXPECT_EQ(TLocalNotifications::GetScheduledNotifications().size(), 2u);
}

TEST_F(NotificationTest, AFileThatCannotBeWrittenIsTraced) {
  // Eight bytes are too few for the document, so the write fails. The call returns as usual, the
  // trace alone tells of it, and nothing is left to load.
  kxtest::TFileSizeLimit limit(8);
  TLocalNotifications::ScheduleLocalNotification("lost", 10, {});
  EXPECT_EQ(lines, std::vector<std::string>{"TLocalNotifications: could not write " + FilePath()});
  EXPECT_TRUE(TLocalNotifications::GetScheduledNotifications().empty());
}

}  // namespace
}  // namespace FW51
