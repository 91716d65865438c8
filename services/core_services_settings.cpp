/*
 * Keeps two sets of named server environments, one active pointer into each, and the helpers the
 * services share. ApplyGameConfiguration fills both sets from the platform's settings and then
 * activates one name in each. The back-off end goes through the preferences store, while the clock
 * can be replaced by a chain of hooks that starts at a file-level pointer.
 */
#include "services/core_services_settings.h"

#include <ctime>

#include "core/format.h"
#include "core/platform.h"
#include "core/prefs.h"
#include "core/system.h"
#include "services/rest_resource.h"
#include "windows/game_state.h"

namespace {

using FW51::str;

constexpr const char kSapiExists[] =
    "Core Services: Failed to create environment. %s already exists.";
constexpr const char kPpnExists[] =
    "Core Services: Failed to create PPN environment. %s already exists.";
constexpr const char kSapiMissing[] =
    "Core Services: Failed to set active SAPI Environment. %s does not exist";
constexpr const char kPpnMissing[] =
    "Core Services: Failed to set active PPN Environment. %s does not exist";
constexpr const char kMetricsEvent[] = "Core Services: Metrics event %s";
constexpr const char kApplicationIdentifier[] = "application.identifier";
constexpr const char kBeginStatus[] = "begin-status";
constexpr const char kAddValue[] = "add-value";
constexpr const char kEndStatus[] = "end-status";

TCoreServicesSettings::TNowHook* gNowHook = nullptr;

// Shared by both kinds of environment; the message tells them apart in the trace. The first
// environment of a name wins, and since entries are never replaced or erased, a pointer to an
// active one stays valid as long as the settings live.
void Create(std::map<str, std::unique_ptr<TCoreServicesEnvironment>>& set, const char* message,
            const str& name, const str& url, const str& key, const str& secret) {
  if (set.count(name) != 0) {
    FW51::TSystem::DebugOut(FW51::Format(message, name));
    return;
  }
  set[name] =
      std::make_unique<TCoreServicesEnvironment>(TCoreServicesEnvironment{name, url, key, secret});
}

// Writes the active pointer only on a match, so a failed call leaves the earlier choice in force.
bool Activate(const std::map<str, std::unique_ptr<TCoreServicesEnvironment>>& set,
              const char* message, const str& name, const TCoreServicesEnvironment*& active) {
  const auto it = set.find(name);
  if (it == set.end()) {
    FW51::TSystem::DebugOut(FW51::Format(message, name));
    return false;
  }
  active = it->second.get();
  return true;
}

// The configured base URL without trailing "/".
str ConfiguredUrl(const char* settingFormat, const char* environment) {
  // The name fills the %s: "coreservices.rest.%s.url" with "prod" reads
  // "coreservices.rest.prod.url".
  str url = FW51::TPlatform::GetSetting(str::Format(settingFormat, environment), str());
  while (url.Length() > 0 && url.GetChar(-1) == '/') url = url.Mid(0, url.Length() - 1);
  return url;
}

}  // namespace

TCoreServicesSettings::TCoreServicesSettings(FW51::TPrefsBase* prefs) : prefs(prefs) {}

TCoreServicesSettings::~TCoreServicesSettings() = default;

void TCoreServicesSettings::CreateSapiEnvironment(const str& name, const str& url, const str& key,
                                                  const str& secret) {
  Create(sapiEnvironments, kSapiExists, name, url, key, secret);
}

void TCoreServicesSettings::CreatePpnEnvironment(const str& name, const str& url, const str& key,
                                                 const str& secret) {
  Create(ppnEnvironments, kPpnExists, name, url, key, secret);
}

bool TCoreServicesSettings::SetActiveSapiEnvironment(const str& name) {
  return Activate(sapiEnvironments, kSapiMissing, name, activeSapi);
}

bool TCoreServicesSettings::SetActivePpnEnvironment(const str& name) {
  return Activate(ppnEnvironments, kPpnMissing, name, activePpn);
}

str TCoreServicesSettings::GetSapiUrl() const { return activeSapi ? activeSapi->url : str(); }

str TCoreServicesSettings::GetPpnUrl() const { return activePpn ? activePpn->url : str(); }

// Environments are created before one is activated, because activation only finds names already in
// the set. A second call keeps the URLs of the first, even if the settings have changed since.
void TCoreServicesSettings::ApplyGameConfiguration() {
  SetRetryDelay(kGameRetryDelay);
  for (const char* name : kEnvironmentNames) {
    CreateSapiEnvironment(name, ConfiguredUrl(kRestUrlSetting, name), str(), str());
  }
  for (const char* name : kEnvironmentNames) {
    CreatePpnEnvironment(name, ConfiguredUrl(kContentUrlSetting, name), str(), str());
  }
  SetActiveSapiEnvironment(kActiveEnvironment);
  SetActivePpnEnvironment(kActiveEnvironment);
}

void TCoreServicesSettings::SetRetryDelay(int seconds) { TRESTResource::SetRetryDelay(seconds); }

str TCoreServicesSettings::GetApplicationIdentifier() {
  return FW51::TPlatform::GetSetting(kApplicationIdentifier, str());
}

unsigned TCoreServicesSettings::Now() {
  if (gNowHook) return gNowHook->Get();
  return static_cast<unsigned>(std::time(nullptr));
}

void TCoreServicesSettings::SetGlobalExpiry(unsigned seconds) {
  // Stored as unsigned decimal text, so times above 2147483647 survive the round trip.
  if (prefs) prefs->SetString(kGlobalExpiryKey, str::Format("%u", seconds), -1, true);
}

// Without a store there is no back-off: the answer is 0, and SetGlobalExpiry does nothing.
unsigned TCoreServicesSettings::GetGlobalExpiry() const {
  if (!prefs) return 0;
  return prefs->GetString(kGlobalExpiryKey, "0", -1).ToUInt(0, 10);
}

// The three calls form one block and must stay in this order. The trace line is written even when
// there is no game state.
void TCoreServicesSettings::SendMetricsEvent(const str& eventName) {
  if (FW51::TGameState* state = FW51::TGameState::GetInstance()) {
    state->SetState(kBeginStatus, eventName);
    state->SetStateInt(kAddValue, 0);
    state->SetState(kEndStatus, eventName);
  }
  FW51::TSystem::DebugOut(FW51::Format(kMetricsEvent, eventName));
}

// The previous hook is saved in the initializer list, before this one takes its place; saved
// afterwards, it would point to itself.
TCoreServicesSettings::TNowHook::TNowHook(unsigned now) : mNow(now), mPrevious(gNowHook) {
  gNowHook = this;
}

// Hooks must end in the reverse order of their creation, as scoped objects do; otherwise this
// would restore the wrong one.
TCoreServicesSettings::TNowHook::~TNowHook() { gNowHook = mPrevious; }
