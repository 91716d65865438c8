/*
 * Turns sessions, events and errors into JSON objects and appends each to the log as a line of its
 * own. The three logging methods fill in only their own fields and hand the object to AppendLine,
 * which stamps the time and session key and does the file work. The key is kept in the client, so
 * lines logged before StartSession carry an empty one. The terminate handler takes the same road
 * to record an uncaught exception before the process ends.
 */
#include "platform/analytics_client.h"

#include <json/json.h>

#include <atomic>
#include <ctime>
#include <exception>
#include <memory>
#include <string>

#include "core/file.h"

namespace FW51 {
namespace {

constexpr const char kUncaughtName[] = "Uncaught";
constexpr const char kUncaughtMessage[] = "Crash!";
constexpr const char kUnknownException[] = "unknown exception";

std::string ToStd(const str& text) {
  return std::string(text.c_str(), static_cast<size_t>(text.ByteLength()));
}

std::terminate_handler gPreviousTerminate = nullptr;

void OnTerminate() {
  // Null when terminate was reached with no exception in flight; then nothing is logged.
  if (const std::exception_ptr exception = std::current_exception()) {
    std::string what = kUnknownException;
    try {
      // Rethrowing is how the text is reached: a std::exception gives its what(), while a thrown
      // int, say, keeps the "unknown exception" default.
      std::rethrow_exception(exception);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    TAnalyticsClient::GetInstance().LogError(kUncaughtName, kUncaughtMessage, what.c_str());
  }
  if (gPreviousTerminate) gPreviousTerminate();
  std::abort();
}

}  // namespace

TAnalyticsClient& TAnalyticsClient::GetInstance() {
  static TAnalyticsClient* client = new TAnalyticsClient;  // used by the terminate handler
  return *client;
}

namespace {

// Appends one line: the time, the session key and the given fields.
void AppendLine(const str& key, Json::Value line) {
  line["time"] = static_cast<Json::Int64>(std::time(nullptr));
  line["session"] = ToStd(key);
  Json::StreamWriterBuilder builder;
  // Empty indentation makes jsoncpp write the object without line breaks, which the
  // one-object-per-line format rests on.
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  const std::string text = Json::writeString(builder, line) + "\n";
  TFile file;
  if (file.Open(TAnalyticsClient::kLogFile, kFileModeAppend)) {
    file.Write(text.data(), static_cast<unsigned>(text.size()));
  }
}

}  // namespace

void TAnalyticsClient::StartSession(const str& key) {
  mKey = key;
  Json::Value line;
  line["type"] = "session";
  AppendLine(mKey, line);
}

void TAnalyticsClient::LogEvent(const str& name, const std::map<str, str>& parameters) {
  Json::Value line;
  line["type"] = "event";
  line["name"] = ToStd(name);
  // Made an object explicitly, so that an event without parameters is written as {} and not null.
  Json::Value& fields = line["parameters"] = Json::Value(Json::objectValue);
  for (const auto& [parameter, value] : parameters) fields[ToStd(parameter)] = ToStd(value);
  AppendLine(mKey, line);
}

void TAnalyticsClient::LogError(const str& name, const str& message, const str& exception) {
  Json::Value line;
  line["type"] = "error";
  line["name"] = ToStd(name);
  line["message"] = ToStd(message);
  line["exception"] = ToStd(exception);
  AppendLine(mKey, line);
}

void TAnalyticsClient::InstallUncaughtExceptionHandler() {
  static std::atomic<bool> installed{false};
  // Only the first caller gets past this. A second set_terminate would hand back OnTerminate
  // itself as the previous handler, and it would then call itself without end.
  if (installed.exchange(true)) return;
  gPreviousTerminate = std::set_terminate(&OnTerminate);
}

}  // namespace FW51
