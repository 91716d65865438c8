/*
 * Asks the game's site whether metrics may be posted, and posts the metrics log to it.
 * PostSettings saves the site's answer as an XML file in the user folder, and
 * IsPostMetricsDisabled reads the date in that file, so an answer also counts in later runs.
 * PostExitStats looks only for a site and a log, not at that date, so the decision to call it
 * rests with the caller. Both requests block, pumping the transfer until it ends or the shared
 * time limit is reached.
 */
#include "platform/post_settings.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/file.h"
#include "core/format.h"
#include "core/platform.h"
#include "core/system.h"
#include "core/xml_document.h"
#include "platform/simple_http.h"
#include "platform/url_connection.h"

namespace FW51 {
namespace {

constexpr const char kPostMetricsSetting[] = "postmetrics";
constexpr const char kSiteSetting[] = "site";
constexpr const char kParamSetting[] = "postsettingsparam";
constexpr const char kGameNameSetting[] = "gamename";
constexpr const char kGameHandleSetting[] = "kxgamehandle";
constexpr const char kVersionSetting[] = "version";
constexpr const char kPortalSetting[] = "portalname";
constexpr const char kPostMetricsIdSetting[] = "postmetricsid";
constexpr const char kComputerIdSetting[] = "computerid";

constexpr const char kDefaultParam[] = "?game=%s";
constexpr const char kPostSettingsUrl[] = "http://%s/servlet/postSettings%s";
constexpr const char kExitStatsUrl[] = "http://%s/servlet/exitStats";
constexpr const char kPostSettingsFile[] = "user:postsettings.xml";
constexpr const char kMetricsLog[] = "user:metrics.txt";
constexpr const char kDisableElement[] = "disablepostmetrics";
constexpr const char kUntilAttribute[] = "until";
constexpr const char kGameVariant[] = "macintosh";
// A longer log is cut: only its first 65536 bytes are posted.
constexpr int kMaxGameDataBytes = 65536;
constexpr int kPollMs = 50;
// Both run while the program quits: a small reply, and a wait that ends however the site
// behaves. The setting shortens (or lengthens) the wait.
constexpr int64_t kMaxReplyBytes = 64 * 1024;
constexpr const char kWaitSetting[] = "postmetricswait";
constexpr int64_t kDefaultWaitMs = 15000;

constexpr const char kNoSiteTrace[] = "PostSettings: no \"site\" setting, nothing is posted";
constexpr const char kGaveUpTrace[] = "PostSettings: no answer from %s within %lld ms, given up";
constexpr const char kExitStatsTrace[] =
    "PostMetrics{ game = '%s', game_version = '%s', game_variant = '%s', portalname = '%s', "
    "guid = '%s' }";

str Setting(const char* name) { return TPlatform::GetSetting(name, str()); }

// Packs the local date into one number that compares in date order: 5 March 2024 has tm_year 124
// and tm_mon 2 and gives 20240305.
int Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// A missing setting or one that isn't a number reads as 0, so it gets the default just as zero and
// negative values do; "2500" gives 2500 ms.
int64_t WaitLimitMs() {
  const long long value = std::strtoll(Setting(kWaitSetting).c_str(), nullptr, 10);
  return value > 0 ? value : kDefaultWaitMs;
}

// Requests the URL with the quit-time limits.
void Start(TSimpleHttp& client, int64_t limitMs) {
  client.SetMaxReplyLength(kMaxReplyBytes);
  client.SetTimeLimit(limitMs);
  client.Send();
}

// Moves the transfer on until it is done or failed, at most limitMs; the status (2 when the
// time ran out: the client's end then cancels the transfer).
int WaitForReply(TSimpleHttp& client, const str& url, int64_t limitMs) {
  const uint32_t start = TSystem::GetMilliseconds();
  int status = client.GetStatus();
  while (status == 0) {
    // The unsigned difference stays right when the 32-bit counter wraps: from 4294967280 to 16 it
    // gives 32 ms. The time is checked between pumps, so the wait can overrun by one pump.
    if (static_cast<int64_t>(TSystem::GetMilliseconds() - start) >= limitMs) {
      // The address without its query.
      const std::string address(url.c_str(), strcspn(url.c_str(), "?#"));
      TSystem::DebugOut(
          str::Format(kGaveUpTrace, address.c_str(), static_cast<long long>(limitMs)));
      return 2;
    }
    TUrlConnection::Pump(kPollMs);
    status = client.GetStatus();
  }
  return status;
}

}  // namespace

// The date has Today's form and is the first day on which posting is allowed again: with
// until="20250101" it is disabled on 20241231 and enabled on 20250101. A negative value disables
// it for good; zero, text without a leading number, or a missing element or attribute doesn't
// disable it.
bool IsPostMetricsDisabled(const TiXmlDocument& document, int today) {
  const TiXmlElement* element = document.FirstChildElement(kDisableElement);
  const char* until = element ? element->Attribute(kUntilAttribute) : nullptr;
  if (!until) return false;
  const long long date = std::strtoll(until, nullptr, 10);
  return date < 0 || (date > 0 && today < date);
}

// No saved file, or one without the element, means not disabled.
bool IsPostMetricsDisabled() {
  if (!FileExists(kPostSettingsFile)) return false;
  TXmlDocument document;
  document.LoadFileByName(kPostSettingsFile);
  return IsPostMetricsDisabled(document, Today());
}

bool PostSettings(bool fetch) {
  // A saved answer that still disables posting ends the call before any request, so the site isn't
  // asked again until that date has passed.
  if (!TPlatform::GetSettingBool(kPostMetricsSetting) || IsPostMetricsDisabled()) return false;
  const str site = Setting(kSiteSetting);
  if (site.IsEmpty()) {
    TSystem::DebugOut(kNoSiteTrace);
    return false;
  }
  // Without a fetch the answer rests on the settings and the saved file alone.
  if (!fetch) return true;
  // The setting replaces the whole query, question mark included; the default carries the
  // URL-encoded game name.
  const str param = TPlatform::GetSetting(
      kParamSetting, Format(kDefaultParam, UrlEncode(Setting(kGameNameSetting))));
  const str url = Format(kPostSettingsUrl, site, param);
  const int64_t limitMs = WaitLimitMs();
  {
    // The inner scope ends the client, and with it a transfer that ran out of time, before the
    // file is read again.
    TSimpleHttp client;
    client.Request(url, false, kPostSettingsFile);
    Start(client, limitMs);
    // The status isn't needed: the answer comes from whatever file is there afterwards.
    WaitForReply(client, url, limitMs);
  }
  return !IsPostMetricsDisabled();
}

void PostExitStats() {
  const str site = Setting(kSiteSetting);
  if (site.IsEmpty()) return;
  std::string data(kMaxGameDataBytes, '\0');
  {
    TFile log;
    if (!log.Open(kMetricsLog, kFileModeRead)) return;
    const int read = log.Read(data.data(), kMaxGameDataBytes);
    // A failed read counts as an empty log, and then nothing is posted.
    data.resize(read > 0 ? static_cast<size_t>(read) : 0);
  }
  if (data.empty()) return;

  // The trace below picks the first five values by index, so their order must stay; the log itself
  // comes last and isn't traced. The guid falls back to "computerid" when "postmetricsid" isn't
  // set.
  const str fields[][2] = {
      {"game", Setting(kGameHandleSetting)},
      {"game_version", Setting(kVersionSetting)},
      {"game_variant", kGameVariant},
      {"portalname", Setting(kPortalSetting)},
      {"guid", TPlatform::GetSetting(kPostMetricsIdSetting, Setting(kComputerIdSetting))},
      {"game_data", str(data.c_str(), static_cast<int>(data.size()))},
  };
  const str url = Format(kExitStatsUrl, site);
  const int64_t limitMs = WaitLimitMs();
  TSimpleHttp client;
  client.Request(url, true, str());
  for (const auto& [name, value] : fields) client.AddField(name, value);
  TSystem::DebugOut(Format(kExitStatsTrace, fields[0][1], fields[1][1], fields[2][1], fields[3][1],
                           fields[4][1]));
  Start(client, limitMs);
  // The outcome is ignored and the log is left in place, so another call would post the same data
  // again.
  WaitForReply(client, url, limitMs);
}

}  // namespace FW51
