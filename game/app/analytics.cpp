/*
 * Turns each report into one metric: the log methods open it, add a timestamp first and their own
 * values in a fixed order, then close it under the same event name. The current location is the
 * only value carried between calls; it is stored by one call and sent with a later rating.
 */
#include "game/app/analytics.h"

#include "core/format.h"
#include "core/system.h"
#include "game/session/lua_helpers.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;

namespace {

constexpr const char kLevelFormat[] = "%d.%d";
constexpr const char kCeremonyKind[] = "ceremony";
constexpr const char kCeremonyFormat[] = "%s.ceremony";
constexpr const char kCongaKind[] = "conga";
constexpr const char kCongaFormat[] = "%s.congadance";
constexpr const char kStartLevelLine[] = "Log start level";
constexpr const char kCompleteLevelLine[] = "Log complete level";
constexpr const char kAppRatingLine[] = "Log app rating";

TAnalytics* gInstance = nullptr;

}  // namespace

void TAnalytics::Create() {
  // The destructor clears the pointer, so the new instance must be assigned after this delete.
  delete gInstance;
  gInstance = new TAnalytics();
}

TAnalytics* TAnalytics::GetInstance() { return gInstance; }

void TAnalytics::Destroy() {
  delete gInstance;
  gInstance = nullptr;
}

TAnalytics::TAnalytics() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  // Without a manager or script the instance still exists but has no Lua globals; nothing here
  // retries the binding later.
  if (manager && manager->GetScript()) RegisterLuaFunctions(manager->GetScript()->GetLuaState());
}

TAnalytics::~TAnalytics() {
  if (gInstance == this) gInstance = nullptr;
}

str TAnalytics::LevelText(int first, int second, const str& kind) {
  // The arguments are swapped on purpose of the format: first 3, second 12 and kind "conga" give
  // "12.3.congadance".
  const str level = FW51::Format(kLevelFormat, second, first);
  if (kind == str(kCeremonyKind)) return FW51::Format(kCeremonyFormat, level);
  if (kind == str(kCongaKind)) return FW51::Format(kCongaFormat, level);
  return level;
}

void TAnalytics::LogCurrentLocation(str location) { currentLocation = location; }

void TAnalytics::LogAppRatingEvent(str text) {
  StartMetric(kAppRatingEvent);
  SetMetricStr(GetCurrentTimeStamp());
  // The last location logged, or the initial string if none was.
  SetMetricStr(currentLocation);
  SetMetricStr(text);
  EndMetric(kAppRatingEvent);
  FW51::TSystem::DebugOut(kAppRatingLine);
}

void TAnalytics::LogStartLevelEvent(int first, int second, str kind) {
  StartMetric(kStartLevelEvent);
  SetMetricStr(GetCurrentTimeStamp());
  SetMetricStr(LevelText(first, second, kind));
  EndMetric(kStartLevelEvent);
  FW51::TSystem::DebugOut(kStartLevelLine);
}

void TAnalytics::LogCompleteLevelEvent(int first, int second, str kind, int fourth, int fifth) {
  StartMetric(kCompleteLevelEvent);
  SetMetricStr(GetCurrentTimeStamp());
  SetMetricStr(LevelText(first, second, kind));
  SetMetricInt(fourth);
  SetMetricInt(fifth);
  EndMetric(kCompleteLevelEvent);
  FW51::TSystem::DebugOut(kCompleteLevelLine);
}
