#pragma once
// The analytics client: a session key and named events with text parameters, appended as JSON
// lines to a file in the user's data folder. Nothing is sent anywhere.
#include <map>

#include "core/str.h"

namespace FW51 {

class TAnalyticsClient {
 public:
  // The file the lines go to, one JSON object per line.
  static constexpr const char kLogFile[] = "user:analytics.jsonl";

  static TAnalyticsClient& GetInstance();

  // Starts a session under the application key; later lines carry it.
  void StartSession(const str& key);
  // {"type":"event","name":...,"parameters":{...}}
  void LogEvent(const str& name, const std::map<str, str>& parameters);
  // {"type":"error","name":...,"message":...,"exception":...}
  void LogError(const str& name, const str& message, const str& exception);

  // Once per process: a terminate handler that logs an exception nothing caught as the error
  // "Uncaught" with the message "Crash!", then ends the process as before.
  static void InstallUncaughtExceptionHandler();

  const str& GetSessionKey() const { return mKey; }

 private:
  TAnalyticsClient() = default;

  str mKey;
};

}  // namespace FW51
