#pragma once
// What every core service shares: the preferences store their state lives in, the server
// environments (SAPI: the REST server; PPN: the promotional content server) with one active
// environment of each kind, the global back-off time and a few helpers.
#include <map>
#include <memory>

#include "core/str.h"

namespace FW51 {
class TPrefsBase;
}

// One server: its base URL has no trailing "/". Key and secret are never written to a trace.
struct TCoreServicesEnvironment {
  FW51::str name;
  FW51::str url;
  FW51::str key;
  FW51::str secret;
};

class TCoreServicesSettings {
 public:
  // Preference (shared section): no core-service call before this time, seconds since 1970.
  static constexpr const char kGlobalExpiryKey[] = "core_services.global_expiry_timestamp";
  // Settings naming the base URLs of the environments the game creates, "<kind>.<name>.url"
  // below this prefix; empty (no server) unless set.
  static constexpr const char kRestUrlSetting[] = "coreservices.rest.%s.url";
  static constexpr const char kContentUrlSetting[] = "coreservices.content.%s.url";
  // The environment names the game creates, in order, and the one it activates.
  static constexpr const char* kEnvironmentNames[] = {"dev", "stage", "prod"};
  static constexpr const char kActiveEnvironment[] = "prod";
  // Seconds every core service waits after a failed transfer.
  static constexpr int kGameRetryDelay = 3600;

  // Keeps the store (not owned).
  explicit TCoreServicesSettings(FW51::TPrefsBase* prefs);
  virtual ~TCoreServicesSettings();
  TCoreServicesSettings(const TCoreServicesSettings&) = delete;
  TCoreServicesSettings& operator=(const TCoreServicesSettings&) = delete;

  // A second environment of one name keeps the first (with a trace line).
  void CreateSapiEnvironment(const FW51::str& name, const FW51::str& url, const FW51::str& key,
                             const FW51::str& secret);
  void CreatePpnEnvironment(const FW51::str& name, const FW51::str& url, const FW51::str& key,
                            const FW51::str& secret);
  // False (with a trace line, the active one unchanged) for a name that is not there; names
  // are case-sensitive.
  bool SetActiveSapiEnvironment(const FW51::str& name);
  bool SetActivePpnEnvironment(const FW51::str& name);
  // Null when none is active.
  const TCoreServicesEnvironment* GetActiveSapiEnvironment() const { return activeSapi; }
  const TCoreServicesEnvironment* GetActivePpnEnvironment() const { return activePpn; }
  // The active environment's base URL; empty (no server to talk to) when none is active.
  FW51::str GetSapiUrl() const;
  FW51::str GetPpnUrl() const;

  // The game's configuration: the retry delay, the SAPI and PPN environments "dev", "stage"
  // and "prod" with the URLs of their settings (empty key and secret), "prod" active in both.
  void ApplyGameConfiguration();

  FW51::TPrefsBase* GetPrefs() const { return prefs; }

  // The back-off every core service waits after a failed transfer, in seconds.
  static void SetRetryDelay(int seconds);
  // The engine setting "application.identifier" (empty when unset).
  static FW51::str GetApplicationIdentifier();
  // Seconds since 1970: the C library's time, or the innermost TNowHook's.
  static unsigned Now();

  // Stores the back-off end in the shared section and saves the store at once.
  void SetGlobalExpiry(unsigned seconds);
  // The stored back-off end; 0 when absent or not a number.
  unsigned GetGlobalExpiry() const;

  // One metrics status block named by the event, with the value 0, through the game state.
  static void SendMetricsEvent(const FW51::str& eventName);

  // While it lives, Now answers its time, so tests set the services' clock exactly. Main
  // thread only; hooks nest.
  class TNowHook {
   public:
    explicit TNowHook(unsigned now);
    ~TNowHook();
    TNowHook(const TNowHook&) = delete;
    TNowHook& operator=(const TNowHook&) = delete;

    void Set(unsigned now) { mNow = now; }
    void Advance(unsigned seconds) { mNow += seconds; }
    unsigned Get() const { return mNow; }

   private:
    unsigned mNow;
    TNowHook* mPrevious;
  };

 private:
  using TEnvironments = std::map<FW51::str, std::unique_ptr<TCoreServicesEnvironment>>;

  FW51::TPrefsBase* prefs;
  TEnvironments sapiEnvironments;
  const TCoreServicesEnvironment* activeSapi = nullptr;
  TEnvironments ppnEnvironments;
  const TCoreServicesEnvironment* activePpn = nullptr;
};
