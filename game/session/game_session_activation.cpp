// The session's side of the application's life: the usage sessions declared at start, and what
// a move to the background or back does (reminders, the memory report).
#include <cstdint>

#include "core/format.h"
#include "core/platform.h"
#include "core/prefs.h"
#include "core/string_table.h"
#include "core/system.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/session/options_module.h"
#include "game/session/profiles_module.h"
#include "platform/local_notifications.h"
#include "windows/game_state.h"

using FW51::str;

namespace {

// The usage sessions, each with its counters, in order.
struct TUsageSession {
  const char* name;
  const char* counters[2];
};
constexpr TUsageSession kUsageSessions[] = {
    {"Help", {"HelpPressedCount", nullptr}},
    {"High Scores", {"HighScorePressedCount", nullptr}},
    {"Cross Sell", {"XSellPressedCount", "XSellClickThruCount"}},
};
constexpr const char kBeginSession[] = "begin-session";
constexpr const char kAddState[] = "add-state";
constexpr const char kEndSession[] = "end-session";

// The reminders scheduled on a move to the background, in order: the text's label and the
// delay in seconds.
struct TReminder {
  const char* label;
  int seconds;
};
constexpr TReminder kReminders[] = {
    {"notifications.remind_body3", 604800},
    {"notifications.remind_body2", 259200},
    {"notifications.remind_body", 86400},
};

// The memory report: not made yet while the stored value reads as this default.
constexpr int kNotReported = -1800;
constexpr const char kMemoryBlock[] = "NelosInsanityLevel";
constexpr const char kMemoryLine[] = "Physical memory: %dMB";
constexpr uint32_t kMiB = 1u << 20;
constexpr int kLargestReport = 4096;

void SetState(const char* name, const char* value) {
  if (FW51::TGameState* state = FW51::TGameState::GetInstance()) state->SetState(name, value);
}

str Text(const char* label) {
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  return strings ? strings->GetString(label) : str(FW51::TStringTable::kMissingText);
}

}  // namespace

void TGameSession::BeginUsageSession() {
  TOptionsModule::ApplyMuteSettings();
  for (const TUsageSession& session : kUsageSessions) {
    SetState(kBeginSession, session.name);
    for (const char* counter : session.counters) {
      if (counter) SetState(kAddState, counter);
    }
    SetState(kEndSession, session.name);
  }
}

void TGameSession::OnAppActivation(bool active) {
  if (!active) {
    if (!AreNotificationsEnabled()) return;
    for (const TReminder& reminder : kReminders) {
      FW51::TLocalNotifications::ScheduleLocalNotification(Text(reminder.label), reminder.seconds,
                                                           {});
    }
    return;
  }
  FW51::TLocalNotifications::CancelAllLocalNotifications();
  FW51::TPrefsBase* prefs = Prefs();
  if (!prefs) return;
  const int shared = TProfilesModule::kSharedSection;
  if (prefs->GetInt(kMemoryReportedKey, kNotReported, shared) != kNotReported) return;
  prefs->SetInt(kMemoryReportedKey, 1, shared, true);
  const int megabytes = MemoryReportMegabytes(FW51::GetPhysicalMemory());
  FW51::TSystem::DebugOut(FW51::Format(kMemoryLine, megabytes));
  StartMetric(kMemoryBlock);
  SetMetricInt(megabytes);
  EndMetric(kMemoryBlock);
}

int TGameSession::MemoryReportMegabytes(uint32_t bytes) {
  for (int megabytes = 64; megabytes < kLargestReport; megabytes *= 2) {
    if (bytes < static_cast<uint32_t>(megabytes + 1) * kMiB) return megabytes;
  }
  return kLargestReport;
}
