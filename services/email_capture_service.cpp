/*
 * Keeps sign-up addresses in the preferences and sends them through a state machine that Update
 * advances. ServerSubscribeEmail stores an address under a campaign, an old profile name or a
 * profile section and may request a pass. BuildPass turns stored entries into submissions, and
 * CollectReplies hands the accepted ones to Accept, which takes them off their list or marks them
 * as sent. What Accept has not settled stays stored, so a retry can pick it up. The core services
 * registry supplies the preferences, the server address and a lower bound for the schedule.
 */
#include "services/email_capture_service.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/format.h"
#include "core/prefs.h"
#include "core/system.h"
#include "core/wall_clock.h"
#include "services/core_services_settings.h"
#include "services/email_capture_resource.h"
#include "windows/game_state.h"
#include "script/lua_call_dispatcher.h"
#include "script/lua_table.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

using FW51::str;

constexpr const char kInitializing[] = "Core Services: Initializing email submission request";
constexpr const char kSendCampaign[] = "Core Services: I'm going to send email %s for campaign %s.";
constexpr const char kAlreadySent[] =
    "Core Services: We already send email for profile %d, aborting submission for profile %d";
constexpr const char kNoEmail[] =
    "Core Services: No email recorded for profile %d, aborting submission for profile %d";
constexpr const char kSendProfile[] = "Core Services: Sending email for profile %d to server";
constexpr const char kSendOldProfile[] =
    "Core Services: I'm going to send email %s for old profile id %s.";
constexpr const char kCampaignDone[] =
    "Core Services: Email submitted successfully for campaign %s";
constexpr const char kOldProfileDone[] =
    "Core Services: Email submitted successfully for old profile %s";
constexpr const char kProfileDone[] = "Core Services: Email submitted successfully for profile %d";
constexpr const char kSubmitFailed[] = "Core Services: Failed to submit email to server.";
constexpr const char kNoServer[] =
    "Core Services: No email server configured; recorded addresses wait";
constexpr const char kBadName[] =
    "Core Services: Email not recorded: the name \"%s\" holds the list separator \";\"";
constexpr const char kNoRegistry[] = "Core Services: Email not recorded: no core services";
constexpr const char kCollectEmail[] = "Collect_Email";
constexpr const char kBeginStatus[] = "begin-status";
constexpr const char kAddValue[] = "add-value";
constexpr const char kEndStatus[] = "end-status";

constexpr char kListSeparator = ';';
constexpr const char kEmailField[] = "email";
constexpr const char kProfileIdField[] = "profileid";
constexpr const char kProfileField[] = "profile";
constexpr const char kCampaignField[] = "campaign";

// The single instance, owned here: Create makes it, and Destroy deletes it and resets the pointer
// so that Create can make another.
TEmailCaptureService* gService = nullptr;

std::string ToStd(const str& text) {
  return std::string(text.c_str(), static_cast<size_t>(text.ByteLength()));
}

str ToStr(const std::string& text) { return str(text.c_str(), static_cast<int>(text.size())); }

// A ";"-list's entries in order; empty entries are none.
std::vector<std::string> SplitList(const str& list) {
  std::vector<std::string> entries;
  const std::string text = ToStd(list);
  size_t start = 0;
  // For "a;;b" the ranges are 0-1, 2-2 and 3-4: the empty one is dropped, and start ends at 5,
  // past the size of 4. An empty list takes one round and yields nothing.
  while (start <= text.size()) {
    size_t end = text.find(kListSeparator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) entries.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

str JoinList(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) {
    if (!text.empty()) text.push_back(kListSeparator);
    text += entry;
  }
  return ToStr(text);
}

// Entries compare whole: "c1" is not in "c10".
bool ListHas(const str& list, const str& entry) {
  const std::vector<std::string> entries = SplitList(list);
  return std::find(entries.begin(), entries.end(), ToStd(entry)) != entries.end();
}

// Erasing the first match is enough because AddToList does not add a name that is already listed.
// An absent entry leaves the names as they were.
str ListWithout(const str& list, const str& entry) {
  std::vector<std::string> entries = SplitList(list);
  const auto it = std::find(entries.begin(), entries.end(), ToStd(entry));
  if (it != entries.end()) entries.erase(it);
  return JoinList(entries);
}

// Appends the entry to the shared list unless it is listed already.
void AddToList(FW51::TPrefsBase& prefs, const char* key, const str& entry) {
  const str list = prefs.GetString(key, str(), -1);
  if (ListHas(list, entry)) return;
  std::vector<std::string> entries = SplitList(list);
  entries.push_back(ToStd(entry));
  prefs.SetString(key, JoinList(entries), -1, true);
}

void RemoveFromList(FW51::TPrefsBase& prefs, const char* key, const str& entry) {
  const str list = prefs.GetString(key, str(), -1);
  prefs.SetString(key, ListWithout(list, entry), -1, true);
}

// Campaigns and old profiles both store their address under this key, in section -1: "spring"
// gives "email_spring".
str NamedAddressKey(const str& name) {
  return str::Concat(TEmailCaptureService::kNamedAddressPrefix, name);
}

// Letters and digits: ASCII by the C locale, the rest by Unicode's classes.
bool IsAlnum(int c) {
  if (c < 0) return false;
  if (c < 128) return std::isalnum(c) != 0;
  // Made on first use and kept for the rest of the process. If the locale cannot be created, the
  // function answers false for characters from 128 up.
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return unicode && iswalnum_l(static_cast<wint_t>(c), unicode) != 0;
}

bool IsAlpha(int c) {
  if (c < 0) return false;
  if (c < 128) return std::isalpha(c) != 0;
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return unicode && iswalpha_l(static_cast<wint_t>(c), unicode) != 0;
}

}  // namespace

// The script is optional: without a window manager or its script the service still runs, but no
// Lua function is bound. The alive flag is held by shared pointer, so it can be read after the
// script itself is gone.
TEmailCaptureService::TEmailCaptureService(unsigned intervalSeconds) : interval(intervalSeconds) {
  FW51::TWindowManager* windows = FW51::TWindowManager::GetInstance();
  script = windows ? windows->GetScript() : nullptr;
  if (!script) return;
  scriptAlive = script->GetAlive();
  RegisterLuaFunctions(script->GetLuaState());
}

TEmailCaptureService::~TEmailCaptureService() {
  // The flag has to be tested before the script pointer is used, since the script may have been
  // destroyed first.
  if (script && scriptAlive && *scriptAlive) UnregisterLuaFunctions(script->GetLuaState());
}

void TEmailCaptureService::Create(unsigned intervalSeconds) {
  if (gService) return;
  gService = new TEmailCaptureService(intervalSeconds);
  // Without a registry the service exists but is not listed for updates, and a later Create
  // returns early without adding it.
  if (TCoreServices* services = TCoreServices::GetInstance()) services->AddService(gService);
}

void TEmailCaptureService::Destroy() {
  if (!gService) return;
  // Taken off the registry before the delete, because the registry holds a plain pointer and would
  // otherwise update a deleted service.
  if (TCoreServices* services = TCoreServices::GetInstance()) services->RemoveService(gService);
  delete gService;
  gService = nullptr;
}

TEmailCaptureService* TEmailCaptureService::GetInstance() { return gService; }

// Looked up on each call instead of being stored, because the registry can be destroyed while this
// service lives. Callers must handle null.
FW51::TPrefsBase* TEmailCaptureService::Prefs() const {
  TCoreServices* services = TCoreServices::GetInstance();
  return services && services->GetSettings() ? services->GetSettings()->GetPrefs() : nullptr;
}

unsigned TEmailCaptureService::ScheduleNext() const {
  TCoreServices* services = TCoreServices::GetInstance();
  const unsigned expiry =
      services && services->GetSettings() ? services->GetSettings()->GetGlobalExpiry() : 0;
  // The later of the two times wins: with now 1000, interval 3600 and expiry 5000 the result is
  // 5000, with expiry 4000 it is 4600.
  return std::max(TCoreServicesSettings::Now() + interval, expiry);
}

// Also restarts a run that had given up, with the full number of retries again.
bool TEmailCaptureService::Start() {
  nextTime = ScheduleNext();
  retries = 0;
  state = kStartDelay;
  return true;
}

bool TEmailCaptureService::Stop() {
  // Cancelled submissions never reach Accept, so their addresses stay stored and a later pass can
  // send them.
  for (auto& submission : submissions) submission->Cancel();
  submissions.clear();
  nextTime = 0;
  retries = 0;
  state = kIdle;
  return false;
}

void TEmailCaptureService::Update() {
  // Polled before the switch, so a submission that finishes in this call can be collected in the
  // same call.
  for (auto& submission : submissions) submission->Update();
  switch (state) {
    case kStartDelay:
      // The delay ends in kIdle, not in a pass: addresses left from an earlier run wait until
      // ServerSubscribeEmail asks for one. The comparison is strict, so the second equal to
      // nextTime still waits.
      if (TCoreServicesSettings::Now() > nextTime) {
        nextTime = 0;
        state = kIdle;
      }
      break;
    case kPassRequested:
      BuildPass();
      break;
    case kWaitingForReplies:
      CollectReplies();
      break;
    case kPassFailed:
      ++retries;
      // With kMaxRetries at 2, the first and second failures schedule another pass; the third
      // raises retries to 3 and gives up. New sign-ups do not leave that state, only Start or Stop
      // does.
      if (retries > kMaxRetries) {
        state = kGivenUp;
        break;
      }
      FW51::TSystem::DebugOut(kSubmitFailed);
      // Replaces the interval passed to Create for the rest of the object's life, so a later Start
      // waits this long as well.
      interval = kFailedPassInterval;
      nextTime = ScheduleNext();
      state = kRetryDelay;
      break;
    case kRetryDelay:
      if (TCoreServicesSettings::Now() > nextTime) {
        nextTime = 0;
        state = kPassRequested;
      }
      break;
    default:
      break;
  }
}

void TEmailCaptureService::BuildPass() {
  FW51::TSystem::DebugOut(kInitializing);
  passFailed = false;
  // Set before the early returns: a pass that submits nothing then finds an empty list in
  // CollectReplies on the next Update and ends as kDone.
  state = kWaitingForReplies;
  FW51::TPrefsBase* prefs = Prefs();
  if (!prefs) return;
  TCoreServices* services = TCoreServices::GetInstance();
  // Non-null preferences imply that the registry and its settings exist, so neither is checked
  // again. Without this test, resources that sent nothing would stay idle, and CollectReplies
  // would wait for them on every tick.
  if (services->GetSettings()->GetSapiUrl().IsEmpty()) {
    // Nothing is sent; every address stays recorded for a pass with a server.
    FW51::TSystem::DebugOut(kNoServer);
    return;
  }
  auto submit = [this](const str& address, int profile, const str& campaign,
                       const str& oldProfile) {
    auto submission = std::make_unique<TEmailCaptureResource>();
    submission->Submit(address, profile, campaign, oldProfile);
    submissions.push_back(std::move(submission));
  };

  for (const std::string& entry : SplitList(prefs->GetString(kCampaignListKey, str(), -1))) {
    const str campaign = ToStr(entry);
    const str address = prefs->GetString(NamedAddressKey(campaign), str(), -1);
    if (address.IsEmpty()) continue;
    FW51::TSystem::DebugOut(
        FW51::Format(kSendCampaign, TEmailCaptureResource::MaskAddress(address), campaign));
    submit(address, -1, campaign, str());
  }
  const int users = prefs->GetUserCount();
  // Starts at -1, the section used for sign-ups without a profile: with two users the sections are
  // -1, 0 and 1.
  for (int section = -1; section < users; ++section) {
    if (prefs->GetInt(kAddressSentKey, 0, section) == 1) {
      FW51::TSystem::DebugOut(FW51::Format(kAlreadySent, section, section));
      continue;
    }
    const str address = prefs->GetString(kAddressKey, str(), section);
    if (address.IsEmpty()) {
      FW51::TSystem::DebugOut(FW51::Format(kNoEmail, section, section));
      continue;
    }
    FW51::TSystem::DebugOut(FW51::Format(kSendProfile, section));
    submit(address, section, str(), str());
  }
  for (const std::string& entry : SplitList(prefs->GetString(kOldProfileListKey, str(), -1))) {
    const str oldProfile = ToStr(entry);
    const str address = prefs->GetString(NamedAddressKey(oldProfile), str(), -1);
    // A listed name without an address is skipped but stays on its list.
    if (address.IsEmpty()) continue;
    FW51::TSystem::DebugOut(
        FW51::Format(kSendOldProfile, TEmailCaptureResource::MaskAddress(address), oldProfile));
    submit(address, -1, str(), oldProfile);
  }
}

void TEmailCaptureService::CollectReplies() {
  // Submissions are taken in the order they were made: the first one still idle or outstanding
  // ends the call, and those behind it wait even if they have finished.
  for (auto it = submissions.begin(); it != submissions.end();) {
    const int submissionState = (*it)->GetState();
    if (submissionState == TRESTResource::kIdle || submissionState == TRESTResource::kOutstanding) {
      return;
    }
    if (submissionState == TRESTResource::kFailed) {
      passFailed = true;
      state = kPassFailed;
    } else {
      Accept(**it);
    }
    // Erased only after Accept, which reads the campaign and profile from the submission. The
    // returned iterator keeps the loop valid.
    it = submissions.erase(it);
  }
  state = passFailed ? kPassFailed : kDone;
}

// Settles one record, testing campaign, then old profile, then section. Only the name leaves its
// list: the address itself stays under its key, so ServerGetPlayerEmail still returns it
// afterwards.
void TEmailCaptureService::Accept(const TEmailCaptureResource& submission) {
  FW51::TPrefsBase* prefs = Prefs();
  if (prefs) {
    if (!submission.GetCampaign().IsEmpty()) {
      RemoveFromList(*prefs, kCampaignListKey, submission.GetCampaign());
      FW51::TSystem::DebugOut(FW51::Format(kCampaignDone, submission.GetCampaign()));
    } else if (!submission.GetOldProfile().IsEmpty()) {
      RemoveFromList(*prefs, kOldProfileListKey, submission.GetOldProfile());
      FW51::TSystem::DebugOut(FW51::Format(kOldProfileDone, submission.GetOldProfile()));
    } else {
      prefs->SetInt(kAddressSentKey, 1, submission.GetProfile(), true);
      FW51::TSystem::DebugOut(FW51::Format(kProfileDone, submission.GetProfile()));
    }
  }
  // Reported even when the preferences are gone. The last value is empty unless the submission was
  // for a campaign.
  if (FW51::TGameState* gameState = FW51::TGameState::GetInstance()) {
    gameState->SetState(kBeginStatus, kCollectEmail);
    gameState->SetState(kAddValue, FW51::TWallClock::GetTimeStamp());
    gameState->SetState(kAddValue, str());
    gameState->SetState(kAddValue, submission.GetCampaign());
    gameState->SetState(kEndStatus, kCollectEmail);
  }
}

void TEmailCaptureService::ServerSubscribeEmail(FW51::TLuaTable* table) {
  if (!table) return;
  FW51::TPrefsBase* prefs = Prefs();
  if (!prefs) {
    FW51::TSystem::DebugOut(kNoRegistry);
    return;
  }
  const str address = table->GetString(kEmailField, str());
  const int profileId = FW51::LPCD::ToInteger<int>(table->GetNumber(kProfileIdField, -1));
  const str profile = table->GetString(kProfileField, str());
  const str campaign = table->GetString(kCampaignField, str());
  // The profile id counts only when no old profile name is given. With neither, it defaults to -1.
  const int section = profile.IsEmpty() ? profileId : -1;

  // A name holding the separator would split into other entries of the lists.
  for (const str* name : {&campaign, &profile}) {
    if (name->FindChar(kListSeparator) >= 0) {
      FW51::TSystem::DebugOut(FW51::Format(kBadName, *name));
      return;
    }
  }
  // A campaign wins when the table names both a campaign and an old profile; the profile is then
  // not stored.
  if (!campaign.IsEmpty()) {
    AddToList(*prefs, kCampaignListKey, campaign);
    prefs->SetString(NamedAddressKey(campaign), address, -1, true);
  } else if (profile.IsEmpty()) {
    prefs->SetString(kAddressKey, address, section, true);
  } else {
    AddToList(*prefs, kOldProfileListKey, profile);
    prefs->SetString(NamedAddressKey(profile), address, -1, true);
  }
  // Other states keep their course. During kRetryDelay the address needs no request of its own,
  // because the coming pass reads the stored entries afresh.
  if (state == kIdle || state == kDone) state = kPassRequested;
}

bool TEmailCaptureService::ServerHasPlayerEmail(str campaign) {
  return !ServerGetPlayerEmail(campaign).IsEmpty();
}

str TEmailCaptureService::ServerGetPlayerEmail(str campaign) {
  FW51::TPrefsBase* prefs = Prefs();
  return prefs ? prefs->GetString(NamedAddressKey(campaign), str(), -1) : str();
}

str TEmailCaptureService::NewServerGetPlayerEmail(int section) {
  FW51::TPrefsBase* prefs = Prefs();
  return prefs ? prefs->GetString(kAddressKey, str(), section) : str();
}

bool TEmailCaptureService::NewServerHasPlayerEmail(int section) {
  return !NewServerGetPlayerEmail(section).IsEmpty();
}

bool TEmailCaptureService::ServerIsValidEmail(str text) {
  const int length = text.Length();
  const int at = text.FindChar('@');
  if (at < 0) return false;
  const int dot = text.FindChar('.', str::kBackward);
  // At most three characters may follow the last dot: with the dot at 3, a length of 7 passes, as
  // 3 + 4 is not below 7, and a length of 8 fails. A last dot before the "@" means the domain has
  // none.
  if (dot < 0 || dot + 4 < length || dot < at) return false;
  constexpr std::string_view kLocalMarks = "!#$&*-./=?^_|~";
  for (int i = 0; i < at; ++i) {
    const int c = text.GetChar(i);
    // The range test must come before the cast, which would cut a large code to its low byte:
    // 0x2021, a double dagger, would become 0x21 and pass as "!".
    if (!IsAlnum(c) &&
        (c >= 128 || kLocalMarks.find(static_cast<char>(c)) == std::string_view::npos)) {
      return false;
    }
  }
  // Since at is the first "@", a second one is refused by this loop or the next.
  for (int i = at + 1; i < dot; ++i) {
    const int c = text.GetChar(i);
    if (!IsAlnum(c) && c != '-' && c != '.') return false;
  }
  for (int i = dot + 1; i < length; ++i) {
    if (!IsAlpha(text.GetChar(i))) return false;
  }
  return true;
}
