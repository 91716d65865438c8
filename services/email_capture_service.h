#pragma once
// The newsletter sign-up: Lua screens hand addresses to ServerSubscribeEmail, which records
// them in the preferences at once; passes submit everything recorded and not yet accepted,
// one POST per address. A failed pass is retried at most twice per run, an hour apart at the
// earliest. Ticked by the core-services registry.
#include <lua.hpp>

#include <list>
#include <memory>

#include "core/str.h"
#include "services/core_services.h"

namespace FW51 {
class TLuaTable;
class TPrefsBase;
class TScript;
}  // namespace FW51

class TEmailCaptureResource;

class TEmailCaptureService : public TService {
 public:
  // States.
  static constexpr int kIdle = 0;
  static constexpr int kStartDelay = 1;
  static constexpr int kPassRequested = 2;
  static constexpr int kWaitingForReplies = 3;
  static constexpr int kPassFailed = 4;
  static constexpr int kRetryDelay = 5;
  static constexpr int kGivenUp = 6;
  static constexpr int kDone = 7;
  // Failed passes after which a run gives up.
  static constexpr int kMaxRetries = 2;
  // Seconds between passes after the first failure.
  static constexpr unsigned kFailedPassInterval = 3600;

  // Preference keys.
  static constexpr const char kAddressKey[] = "kx_email_address";
  static constexpr const char kAddressSentKey[] = "kx_email_address_sent";
  static constexpr const char kCampaignListKey[] = "kx_email_campaign";
  static constexpr const char kOldProfileListKey[] = "kx_backward_email";
  static constexpr const char kNamedAddressPrefix[] = "email_";

  // Makes the service (idle, not started), binds its Lua functions in the window manager's
  // script and registers it with the core services. Nothing when it exists.
  static void Create(unsigned intervalSeconds);
  // Unregisters and deletes it.
  static void Destroy();
  static TEmailCaptureService* GetInstance();

  ~TEmailCaptureService() override;

  bool Start() override;
  bool Stop() override;
  // Polls every submission, then acts on the state.
  void Update() override;

  int GetState() const { return state; }
  int GetRetries() const { return retries; }
  unsigned GetNextTime() const { return nextTime; }
  unsigned GetInterval() const { return interval; }
  size_t GetSubmissionCount() const { return submissions.size(); }

  // The Lua functions.
  // Records the address of the table's "email" for its "campaign", "profile" (an old profile
  // identifier) or "profileid" section, and asks for a pass when none is under way.
  void ServerSubscribeEmail(FW51::TLuaTable* table);
  bool ServerHasPlayerEmail(FW51::str campaign);
  FW51::str ServerGetPlayerEmail(FW51::str campaign);
  FW51::str NewServerGetPlayerEmail(int section);
  bool NewServerHasPlayerEmail(int section);
  // The form check of an address (see the rules in the source).
  static bool ServerIsValidEmail(FW51::str text);

  // Binds the functions above as globals of the state, on this service.
  void RegisterLuaFunctions(lua_State* state);
  // Clears the globals bound to this service.
  void UnregisterLuaFunctions(lua_State* state);

 private:
  explicit TEmailCaptureService(unsigned intervalSeconds);

  FW51::TPrefsBase* Prefs() const;
  unsigned ScheduleNext() const;
  void BuildPass();
  void CollectReplies();
  void Accept(const TEmailCaptureResource& submission);

  int state = kIdle;
  std::list<std::unique_ptr<TEmailCaptureResource>> submissions;
  unsigned nextTime = 0;
  unsigned interval;
  bool passFailed = false;
  int retries = 0;
  // The script whose globals are bound to this service, and whether it still lives.
  FW51::TScript* script = nullptr;
  std::shared_ptr<bool> scriptAlive;
};
