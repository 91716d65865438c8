#include "platform/post_settings.h"

#include <tinyxml.h>

#include <cstdlib>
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
constexpr int kMaxGameDataBytes = 65536;
constexpr int kPollMs = 50;

constexpr const char kNoSiteTrace[] = "PostSettings: no \"site\" setting, nothing is posted";
constexpr const char kExitStatsTrace[] =
    "PostMetrics{ game = '%s', game_version = '%s', game_variant = '%s', portalname = '%s', "
    "guid = '%s' }";

str Setting(const char* name) { return TPlatform::GetSetting(name, str()); }

int Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// Moves the transfer on until it is done or failed (the client fails it after 15 s of silence).
int WaitForReply(TSimpleHttp& client) {
  int status = client.GetStatus();
  while (status == 0) {
    TUrlConnection::Pump(kPollMs);
    status = client.GetStatus();
  }
  return status;
}

}  // namespace

bool IsPostMetricsDisabled(const TiXmlDocument& document, int today) {
  const TiXmlElement* element = document.FirstChildElement(kDisableElement);
  const char* until = element ? element->Attribute(kUntilAttribute) : nullptr;
  if (!until) return false;
  const long long date = std::strtoll(until, nullptr, 10);
  return date < 0 || (date > 0 && today < date);
}

bool IsPostMetricsDisabled() {
  if (!FileExists(kPostSettingsFile)) return false;
  TXmlDocument document;
  document.LoadFileByName(kPostSettingsFile);
  return IsPostMetricsDisabled(document, Today());
}

bool PostSettings(bool fetch) {
  if (!TPlatform::GetSettingBool(kPostMetricsSetting) || IsPostMetricsDisabled()) return false;
  const str site = Setting(kSiteSetting);
  if (site.IsEmpty()) {
    TSystem::DebugOut(kNoSiteTrace);
    return false;
  }
  if (!fetch) return true;
  const str param = TPlatform::GetSetting(
      kParamSetting, Format(kDefaultParam, UrlEncode(Setting(kGameNameSetting))));
  TSimpleHttp client;
  client.Request(Format(kPostSettingsUrl, site, param), false, kPostSettingsFile);
  client.Send();
  WaitForReply(client);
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
    data.resize(read > 0 ? static_cast<size_t>(read) : 0);
  }
  if (data.empty()) return;

  const str fields[][2] = {
      {"game", Setting(kGameHandleSetting)},
      {"game_version", Setting(kVersionSetting)},
      {"game_variant", kGameVariant},
      {"portalname", Setting(kPortalSetting)},
      {"guid", TPlatform::GetSetting(kPostMetricsIdSetting, Setting(kComputerIdSetting))},
      {"game_data", str(data.c_str(), static_cast<int>(data.size()))},
  };
  TSimpleHttp client;
  client.Request(Format(kExitStatsUrl, site), true, str());
  for (const auto& [name, value] : fields) client.AddField(name, value);
  TSystem::DebugOut(Format(kExitStatsTrace, fields[0][1], fields[1][1], fields[2][1], fields[3][1],
                           fields[4][1]));
  client.Send();
  WaitForReply(client);
}

}  // namespace FW51
