/*
 * Runs the one controller of the cross-promotion. Its constructor fixes the manifest URL, clears
 * the old user folder and registers the promotional screens, so settings, core services and the
 * window manager with its script have to be ready before Create. After that the owner drives it:
 * Update steps the updater, ApplyStagedContent makes a finished download live, and an activation
 * event restarts an idle updater and retries a waiting button. The more-games text is kept here
 * between load and free, checked rule by rule, and its entries are chosen by local date.
 */
#include "services/promotional_network.h"

#include <algorithm>
#include <span>

#include "core/file.h"
#include "core/format.h"
#include "core/platform.h"
#include "core/wall_clock.h"
#include "script/lua_table.h"
#include "script/window_style.h"
#include "services/advertisement.h"
#include "services/core_services.h"
#include "services/core_services_settings.h"
#include "services/enter_email_generic.h"
#include "services/json_reader.h"
#include "services/more_games.h"
#include "services/more_games_list.h"
#include "services/more_games_widget.h"
#include "services/promo_content_updater.h"
#include "services/promo_support.h"
#include "windows/event.h"
#include "windows/swipe_window.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

using FW51::str;

// Has no trailing slash: the constructor adds one for the existence check and deletes by the bare
// name.
constexpr const char kOldUserFolder[] = "user:promo";
// These two are read only as defaults, when the promo_ settings are not set.
constexpr const char kLegacyHandleSetting[] = "kxgamehandle";
constexpr const char kLegacyVersionSetting[] = "version";
// RebuildPendingWidget finds the factories by these two names, so they must equal the names the
// types are registered under.
constexpr const char kFreemiumWidgetType[] = "MoreGamesWidgetFreemium";
constexpr const char kInGameAdWidgetType[] = "MoreGamesWidgetIGA";
constexpr const char kFreemiumHolder[] = "MoreGamesWidgetFreemiumHolder";
// Joined with kCommonFolder this gives "assets/promo/common/", which PromoContentExists also tries
// as "cache:promo/assets/promo/common/".
constexpr const char kAssetsPrefix[] = "assets/";

// The promotional screens' window types and Lua globals, registered in this order.
const TPromotionalNetwork::TRegistration kRegistrations[] = {
    {"ScrollingWindow", &FW51::TSwipeWindow::Create, nullptr, nullptr},
    {TAdvertisement::kTypeName, &TAdvertisement::Create, nullptr, nullptr},
    {TMoreGames::kTypeName, &TMoreGames::Create, nullptr, nullptr},
    {TMoreGamesList::kTypeName, &TMoreGamesList::Create, nullptr, nullptr},
    {TMoreGamesWidget::kTypeName, &TMoreGamesWidget::Create, nullptr, nullptr},
    {TMoreGamesWidgetFreemium::kTypeName, &TMoreGamesWidgetFreemium::Create, nullptr, nullptr},
    {nullptr, nullptr, "GetAdvertisement", &TAdvertisement::LuaGetAdvertisement},
    {nullptr, nullptr, "GetAdvertisementString", &TAdvertisement::LuaGetAdvertisementString},
    {nullptr, nullptr, "GetAdvertisementOKString", &TAdvertisement::LuaGetAdvertisementOKString},
    {TEnterEmailGeneric::kTypeName, &TEnterEmailGeneric::Create, nullptr, nullptr},
    {nullptr, nullptr, "GetEnterEmail", &TEnterEmailGeneric::LuaGetEnterEmail},
    {nullptr, nullptr, "GetEnterEmailString", &TEnterEmailGeneric::LuaGetEnterEmailString},
    {nullptr, nullptr, "GetEnterEmailOKString", &TEnterEmailGeneric::LuaGetEnterEmailOKString},
    {TMoreGamesWidgetIGA::kTypeName, &TMoreGamesWidgetIGA::Create, nullptr, nullptr},
    {nullptr, nullptr, "RGACloseKeyboard", &TAdvertisement::LuaCloseKeyboard},
};

// Validation messages, recorded as the one value of the metric More_Games_Validation_Error.
constexpr const char kMissingFile[] = "Missing moregames.json";
constexpr const char kBadJson[] = "Error moregames json formatting error";
constexpr const char kMissingAnnouncements[] = "Missing annoucement array";
constexpr const char kBadAnnouncement[] = "Error moregames.json wrong announcement data";
constexpr const char kMissingCampaigns[] = "Missing moregames array";
constexpr const char kBadCampaign[] = "Error moregames.json wrong moregames data";
// Every string named in these lists is required; one that is absent or of another type makes the
// whole file invalid.
constexpr const char* kAnnouncementStrings[] = {"headline", "subline", "campaign", "gamename",
                                                "image",    "link",    "type"};
constexpr const char* kRowStrings[] = {"headline", "gamename", "subline"};
constexpr const char* kButtonStrings[] = {"up", "down", "link", "type"};

constexpr const char* kDateStrings[] = {"startdate", "enddate"};
constexpr const char* kCampaignStrings[] = {"campaign"};

// Tests the type only, so an empty string passes. A value that is no object fails before any
// member is looked up.
bool HasStrings(const Json::Value& object, std::span<const char* const> names) {
  return object.isObject() && std::all_of(names.begin(), names.end(), [&](const char* name) {
           return JsonMember(object, name).isString();
         });
}

// Only the first condition is checked: a non-empty array whose first element has a "date"
// object with the strings "startdate" and "enddate".
bool IsValidConditions(const Json::Value& conditions) {
  if (!conditions.isArray() || conditions.empty()) return false;
  return HasStrings(JsonMember(conditions[Json::ArrayIndex{0}], "date"), kDateStrings);
}

// An absent "conditions" and an explicit null both pass; an empty array or an object does not.
bool ConditionsValidWhenPresent(const Json::Value& entry) {
  const Json::Value& conditions = JsonMember(entry, "conditions");
  return conditions.isNull() || IsValidConditions(conditions);
}

bool IsValidAnnouncement(const Json::Value& entry) {
  return HasStrings(entry, kAnnouncementStrings) && ConditionsValidWhenPresent(entry);
}

bool IsValidRow(const Json::Value& row) {
  if (!HasStrings(row, kRowStrings) || !HasStrings(JsonMember(row, "icon"), kButtonStrings)) {
    return false;
  }
  const Json::Value& buttons = JsonMember(row, "buttons");
  // An empty array passes, as all_of holds for an empty range, but a row without "buttons" fails.
  return buttons.isArray() &&
         std::all_of(buttons.begin(), buttons.end(),
                     [](const Json::Value& button) { return HasStrings(button, kButtonStrings); });
}

bool IsValidCampaign(const Json::Value& entry) {
  if (!HasStrings(entry, kCampaignStrings) || !ConditionsValidWhenPresent(entry)) return false;
  const Json::Value& rows = JsonMember(entry, "row");
  // A campaign may leave out its rows; when "row" is there it must be an array of valid rows.
  if (rows.isNull()) return true;
  return rows.isArray() && std::all_of(rows.begin(), rows.end(), IsValidRow);
}

bool AllValid(const Json::Value& array, bool (*valid)(const Json::Value&)) {
  return std::all_of(array.begin(), array.end(), valid);
}

// Answers false so that each check can record its reason and leave in one return statement.
bool Invalid(const char* message) {
  promo::RecordMetric(promo::kValidationError, {str(message)});
  return false;
}

// One condition: its "date" holds and both ends are texts.
bool ConditionHolds(const Json::Value& condition) {
  const Json::Value& date = JsonMember(condition, "date");
  if (!date.isObject()) return false;
  if (!HasStrings(date, kDateStrings)) return false;
  // Each end is compared over its own length: on 24 December 2024 an end of "202412" is compared
  // with 202412, so the whole month is inside.
  return FW51::TWallClock::IsLocalTimeBetween(JsonText(date, "startdate"),
                                              JsonText(date, "enddate"));
}

// Owned through Create and Destroy. It is still null while the constructor runs, so GetInstance
// gives nothing to code called from there.
TPromotionalNetwork* gNetwork = nullptr;

}  // namespace

// A later call is ignored together with its arguments: the first prefs and autoUpdate stay.
void TPromotionalNetwork::Create(FW51::TPrefsBase* prefs, bool autoUpdate) {
  if (gNetwork) return;
  gNetwork = new TPromotionalNetwork(prefs, autoUpdate);
}

// Clearing the pointer lets Create make a new controller; pointers taken from GetInstance before
// are dead.
void TPromotionalNetwork::Destroy() {
  delete gNetwork;
  gNetwork = nullptr;
}

TPromotionalNetwork* TPromotionalNetwork::GetInstance() { return gNetwork; }

// For server S, handle "nelo" and version "1.2" the result is
// S/nelo/mobile/1.2/promo/manifest.json.
str TPromotionalNetwork::BuildManifestUrl() {
  using FW51::TPlatform;
  // The fallback applies only to a setting that is not set. A handle set to empty text stays empty
  // and leaves an empty part in the URL.
  const str handle =
      TPlatform::GetSetting(kGameHandleSetting, TPlatform::GetSetting(kLegacyHandleSetting, str()));
  const str version = TPlatform::GetSetting(kGameVersionSetting,
                                            TPlatform::GetSetting(kLegacyVersionSetting, str()));
  TCoreServices* services = TCoreServices::GetInstance();
  const str server =
      services && services->GetSettings() ? services->GetSettings()->GetPpnUrl() : str();
  if (!server.IsEmpty()) return FW51::Format(kManifestPathFormat, server, handle, version);
  const str format = TPlatform::GetSetting(kManifestUrlSetting, str());
  return format.IsEmpty() ? str() : FW51::FormatStrStr(format, handle, version);
}

// The URL is built once, here. Settings or core services that change later do not reach this
// updater.
TPromotionalNetwork::TPromotionalNetwork(FW51::TPrefsBase* prefs, bool autoUpdate)
    : updater(std::make_unique<TPromoContentUpdater>(BuildManifestUrl(), kBaseFolder)),
      prefs(prefs),
      autoUpdate(autoUpdate) {
  // Promotional content lives in the cache only.
  if (FW51::FolderExists(str::Concat(kOldUserFolder, "/"))) FW51::DeleteFolder(kOldUserFolder);
  RegisterScreens();
  if (autoUpdate) updater->Start();
}

// Defined here because the header only declares TPromoContentUpdater, and unique_ptr needs the
// complete type to delete it.
TPromotionalNetwork::~TPromotionalNetwork() = default;

void TPromotionalNetwork::RegisterScreens() {
  FW51::TWindowManager* windows = FW51::TWindowManager::GetInstance();
  // Without a window manager nothing is registered, and no later call tries again.
  if (!windows) return;
  FW51::TWindowScript* script = windows->GetScript();
  for (const TRegistration& row : kRegistrations) {
    if (row.windowType && row.create) windows->RegisterWindowClass(row.windowType, row.create);
    // Without a script the window types are still registered and only the Lua globals are left
    // out.
    if (row.luaName && row.luaFunction && script) {
      lua_State* state = script->GetLuaState();
      lua_pushcfunction(state, row.luaFunction);
      // Pops the function pushed above, so the Lua stack is as high after each row as before it.
      lua_setfield(state, LUA_GLOBALSINDEX, row.luaName);
    }
  }
}

void TPromotionalNetwork::Update() {
  if (updater) updater->Update();
}

void TPromotionalNetwork::ApplyStagedContent() {
  if (updater) updater->ApplyStagedContent();
}

void TPromotionalNetwork::OnAppEvent(const FW51::TEvent& event) {
  if (event.type != FW51::TEvent::kActivation || event.code != 1) return;
  // Only an idle updater is started: a running download goes on, and staged content keeps waiting
  // for its apply.
  if (updater && updater->GetState() == TPromoContentUpdater::kIdle && autoUpdate) {
    updater->Start();
  }
  // Done without auto-update too, as the content may already lie in the assets or the cache.
  RebuildPendingWidget();
}

void TPromotionalNetwork::RebuildPendingWidget() {
  if (pendingWidgetKind == kNoPendingWidget) return;
  // The kind is kept while the art is missing, so the next activation tries again.
  if (!PromoContentExists(str::Concat(kAssetsPrefix, kCommonFolder))) return;
  const int kind = pendingWidgetKind;
  // Cleared before the checks below: when one of them fails, such as no modal window on top, the
  // request is dropped and not repeated.
  pendingWidgetKind = kNoPendingWidget;
  if (!widgetsRebuildable || (kind != kFreemiumWidget && kind != kInGameAdWidget)) return;

  FW51::TWindowManager* windows = FW51::TWindowManager::GetInstance();
  FW51::TWindow* top = windows ? windows->GetTopModal() : nullptr;
  FW51::TWindowScript* script = windows ? windows->GetScript() : nullptr;
  if (!top || !script) return;
  const FW51::TWindow::TCreateFunction create =
      windows->FindWindowClass(kind == kFreemiumWidget ? kFreemiumWidgetType : kInGameAdWidgetType);
  if (!create) return;
  FW51::TWindow* widget = create();
  if (!widget) return;
  lua_State* state = script->GetLuaState();
  // No script describes this widget, so it is initialised from an empty table.
  lua_newtable(state);
  FW51::TLuaTable table(state);
  widget->PostChildrenInit(FW51::TWindowStyle(&table));

  // Only the freemium button has a holder; without one it goes on the top modal window like the
  // in-game-ad button.
  FW51::TWindow* holder = kind == kFreemiumWidget ? top->FindChild(kFreemiumHolder, -1) : nullptr;
  if (holder) {
    // The old children go first, so the new button replaces them.
    holder->DeleteChildren();
    holder->AddChild(widget, true);
    return;
  }
  if (top->AddChild(widget, true)) widget->SetZOrder(FW51::TWindow::kZOrderFront);
}

bool TPromotionalNetwork::LoadMoreGamesText() {
  std::string text;
  // Read into a local string, so that a failure leaves the text already loaded as it was.
  if (!ReadFileText(kMoreGamesFile, text, kMaxMoreGamesBytes)) return false;
  moreGamesText = std::make_unique<std::string>(std::move(text));
  return true;
}

void TPromotionalNetwork::FreeMoreGamesText() { moreGamesText.reset(); }

// The pointer is good until the next successful load or FreeMoreGamesText.
const char* TPromotionalNetwork::GetMoreGamesText() const {
  return moreGamesText ? moreGamesText->c_str() : nullptr;
}

bool TPromotionalNetwork::ValidateMoreGames() {
  // Text already loaded is checked as it is; free it first to have the file read again.
  if (!moreGamesText && !LoadMoreGamesText()) return Invalid(kMissingFile);
  Json::Value file;
  if (!ParseJsonText(*moreGamesText, file)) return Invalid(kBadJson);
  const Json::Value& announcements = JsonMember(file, "annoucement");
  // A root that is valid JSON but no object, such as [1, 2], ends here as well.
  if (!announcements.isArray()) return Invalid(kMissingAnnouncements);
  if (!AllValid(announcements, IsValidAnnouncement)) return Invalid(kBadAnnouncement);
  const Json::Value& campaigns = JsonMember(file, "moregames");
  if (!campaigns.isArray()) return Invalid(kMissingCampaigns);
  if (!AllValid(campaigns, IsValidCampaign)) return Invalid(kBadCampaign);
  return true;
}

// The result points into the given array and lives no longer than it. Order matters: an
// unconditional entry hides all that follow it.
const Json::Value* TPromotionalNetwork::SelectByConditions(const Json::Value& entries) {
  if (!entries.isArray()) return nullptr;
  for (const Json::Value& entry : entries) {
    const Json::Value& conditions = JsonMember(entry, "conditions");
    if (!conditions.isArray()) return &entry;
    // One condition that holds is enough, and all are tried, unlike in validation. An empty array
    // never holds, so its entry is passed over.
    if (std::any_of(conditions.begin(), conditions.end(), ConditionHolds)) return &entry;
  }
  return nullptr;
}

bool TPromotionalNetwork::PromoContentExists(const str& folder) {
  return FW51::FolderExists(folder) || FW51::FolderExists(str::Concat(kBaseFolder, folder));
}
