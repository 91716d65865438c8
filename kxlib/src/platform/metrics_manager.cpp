/*
 * Collects metric records as formatted text in a queue, keeps a copy in a file and posts the
 * oldest ones to a server. Recording appends and marks the queue dirty, and a flush or the
 * destructor brings the file up to date. A post request just sets a flag; Idle has to be called
 * repeatedly to start the post and to see its result. New records join at the back while a post
 * runs, so the posted ones are still at the front when success removes them.
 */
#include "platform/metrics_manager.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/file.h"
#include "core/format.h"
#include "core/platform.h"
#include "core/system.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;
using FW51::TPlatform;

namespace {

constexpr const char kRecordFormat[] = "{ id:\"%s\", time=%lld, name=\"%s\", %s}";
constexpr const char kRecordId[] = "click";
// The device's name stays on the device.
constexpr const char kBodyFormat[] =
    "{ header:{model:\"%s\", systemName:\"%s\", systemVersion:\"%s\", gameVersion:\"%s\", "
    "sdkVersion:\"%s\", metricsId:\"%s\", user_id:\"%s\" },events:[%s]}";
constexpr const char kEventSeparator[] = ", ";
constexpr const char kSdkVersion[] = "5, 1, 45, 0";
constexpr const char kUnknown[] = "unknown";

constexpr const char kModelSetting[] = "device.model";
constexpr const char kSystemNameSetting[] = "device.systemName";
constexpr const char kSystemVersionSetting[] = "device.systemVersion";
constexpr const char kVersionSetting[] = "version";
constexpr const char kMetricsIdSetting[] = "metricsid";
constexpr const char kComputerIdSetting[] = "computerid";
constexpr const char kUserIdSetting[] = "user_id";
constexpr const char kLimitSetting[] = "metricslimit";
constexpr const char kDefaultLimit[] = "1024";
constexpr const char kUrlSetting[] = "metricsurl";

constexpr const char kPostTrace[] = "TMetricsManager::Idle(url=\"%s\", records=%d)";
constexpr const char kReplyTrace[] = "TMetricsManager::Idle(reply=\"%s\")";
constexpr const char kNoUrlTrace[] =
    "TMetricsManager::Idle: no \"metricsurl\" setting, records kept";
constexpr const char kWriteFailedTrace[] = "TMetricsManager::FlushMetrics: cannot write %s";
void Trace(const str& line) { FW51::TSystem::DebugOut(line); }

str Setting(const char* name, const str& fallback) { return TPlatform::GetSetting(name, fallback); }

}  // namespace

TMetricsManager::TMetricsManager(const str& metricsFile) : metricsFile(metricsFile) {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  // The Lua functions are bound only here, so the script and its state must exist before the
  // manager is constructed for scripts to reach it.
  if (script && script->GetLuaState()) RegisterLuaFunctions(script->GetLuaState());
  FW51::TFile file;
  // Loading leaves dirty unset, so a run that changes nothing does not rewrite the file.
  if (file.Open(metricsFile, FW51::kFileModeRead)) LoadRecords(file, records);
}

TMetricsManager::~TMetricsManager() { FlushMetrics(); }

TMetricsManager* TMetricsManager::GetInstance() {
  const TPlatform* platform = TPlatform::GetInstance();
  return platform ? platform->GetMetricsManager() : nullptr;
}

void TMetricsManager::LoadRecords(FW51::TFile& file, std::deque<str>& out) {
  const int64_t length = file.GetLength();
  std::vector<char> buffer;
  for (;;) {
    uint32_t size = 0;
    // A clean end of file and a cut-off length field both give a short read here, and both end the
    // loading with the records read so far.
    if (file.Read(&size, sizeof size) != sizeof size) return;
    // Checked before the buffer grows, so a damaged length such as 2147483647 ends the loading
    // instead of allocating that much. The 64-bit sum cannot overflow.
    if (length < static_cast<int64_t>(size) + file.Tell()) return;
    buffer.resize(size);
    // An empty record has no bytes to read but is still kept as a record.
    if (size > 0 && file.Read(buffer.data(), size) != static_cast<int>(size)) return;
    out.emplace_back(buffer.data(), static_cast<int>(size));
  }
}

void TMetricsManager::RecordMetric(const str& name, const str& tableJson) {
  // The width of time_t depends on the platform; the cast makes it match %lld.
  records.push_back(str::Format(kRecordFormat, kRecordId,
                                static_cast<long long>(std::time(nullptr)), name.c_str(),
                                tableJson.c_str()));
  dirty = true;
}

void TMetricsManager::FlushMetrics() {
  if (!dirty) return;
  if (records.empty()) {
    FW51::DeleteFile(metricsFile);
    dirty = false;
    return;
  }
  std::string bytes;
  for (const str& record : records) {
    const uint32_t size = static_cast<uint32_t>(record.ByteLength());
    bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
    bytes.append(record.c_str(), size);
  }
  // After a failed write dirty stays set, so the next flush or the destructor tries again.
  if (FW51::WriteFileAtomically(metricsFile, bytes)) {
    dirty = false;
    return;
  }
  Trace(FW51::Format(kWriteFailedTrace, metricsFile));
}

void TMetricsManager::PostMetrics() { postRequested = true; }

str TMetricsManager::BuildBody(int& count) const {
  const unsigned limit = Setting(kLimitSetting, kDefaultLimit).ToUInt(0, 10);
  // With 3 records and a limit of 2 the first 2 are taken; a limit of 0 gives an empty event list.
  const size_t taken = std::min<size_t>(limit, records.size());
  std::string events;
  for (size_t i = 0; i < taken; ++i) {
    if (i > 0) events += kEventSeparator;
    events += records[i].c_str();
  }
  count = static_cast<int>(taken);
  // The metrics id falls back to the computer id, and to an empty string when neither is set.
  return str::Format(kBodyFormat, Setting(kModelSetting, kUnknown).c_str(),
                     Setting(kSystemNameSetting, kUnknown).c_str(),
                     Setting(kSystemVersionSetting, kUnknown).c_str(),
                     Setting(kVersionSetting, str()).c_str(), kSdkVersion,
                     Setting(kMetricsIdSetting, Setting(kComputerIdSetting, str())).c_str(),
                     Setting(kUserIdSetting, str()).c_str(), events.c_str());
}

void TMetricsManager::Idle() {
  if (posting) {
    switch (client.GetStatus()) {
      case 0:
        // A post is still running. Returning here leaves postRequested untouched, so a request
        // made meanwhile is kept for a later frame.
        return;
      case 1: {
        const auto* reply = reinterpret_cast<const char*>(client.GetReplyData());
        Trace(FW51::Format(kReplyTrace, reply ? str(reply, client.GetReplyLength()) : str()));
        const size_t removed = std::min<size_t>(static_cast<size_t>(postedCount), records.size());
        records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(removed));
        // The file still holds the posted records until the next flush, which this mark makes
        // happen.
        dirty = true;
        break;
      }
      default:
        break;  // the records wait for a later post
    }
    // Control goes on below, so a waiting request can start its post in the same call.
    posting = false;
    postedCount = 0;
  }
  if (!postRequested) return;
  // Cleared before the checks: a request that finds no records or no address is used up, and
  // posting needs a new PostMetrics.
  postRequested = false;
  if (records.empty()) return;
  const str url = Setting(kUrlSetting, str());
  if (url.IsEmpty()) {
    Trace(kNoUrlTrace);
    return;
  }
  posting = true;
  // BuildBody also sets postedCount, the number of records to remove on success, however many are
  // added before then.
  const str body = BuildBody(postedCount);
  Trace(FW51::Format(kPostTrace, url, postedCount));
  client.PostData(url.c_str(), nullptr, reinterpret_cast<const uint8_t*>(body.c_str()),
                  body.ByteLength());
}
