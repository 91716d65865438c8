#include "services/promotional_network.h"

#include "core/file.h"
#include "core/format.h"
#include "core/platform.h"
#include "services/core_services.h"
#include "services/core_services_settings.h"
#include "services/promo_content_updater.h"
#include "windows/event.h"
#include "script/lua_table.h"
#include "windows/swipe_window.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"
#include "script/window_style.h"

namespace {

using FW51::str;

constexpr const char kOldUserFolder[] = "user:promo";
constexpr const char kLegacyHandleSetting[] = "kxgamehandle";
constexpr const char kLegacyVersionSetting[] = "version";
constexpr const char kFreemiumWidgetType[] = "MoreGamesWidgetFreemium";
constexpr const char kInGameAdWidgetType[] = "MoreGamesWidgetIGA";
constexpr const char kFreemiumHolder[] = "MoreGamesWidgetFreemiumHolder";
constexpr const char kAssetsPrefix[] = "assets/";

// The promotional screens' window types and Lua globals, registered in this order. here once:
// the cross-promotion windows add their rows after "ScrollingWindow", in this order:
// "Advertisement", "MoreGames", "MoreGamesList", "MoreGamesWidget", "MoreGamesWidgetFreemium",
// GetAdvertisement, GetAdvertisementString, GetAdvertisementOKString, "EnterEmail",
// GetEnterEmail, GetEnterEmailString, GetEnterEmailOKString, "MoreGamesWidgetIGA",
// RGACloseKeyboard.
const TPromotionalNetwork::TRegistration kRegistrations[] = {
    {"ScrollingWindow", &FW51::TSwipeWindow::Create, nullptr, nullptr},
};

TPromotionalNetwork* gNetwork = nullptr;

}  // namespace

void TPromotionalNetwork::Create(FW51::TPrefsBase* prefs, bool autoUpdate) {
  if (gNetwork) return;
  gNetwork = new TPromotionalNetwork(prefs, autoUpdate);
}

void TPromotionalNetwork::Destroy() {
  delete gNetwork;
  gNetwork = nullptr;
}

TPromotionalNetwork* TPromotionalNetwork::GetInstance() { return gNetwork; }

str TPromotionalNetwork::BuildManifestUrl() {
  using FW51::TPlatform;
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

TPromotionalNetwork::TPromotionalNetwork(FW51::TPrefsBase* prefs, bool autoUpdate)
    : updater(std::make_unique<TPromoContentUpdater>(BuildManifestUrl(), kBaseFolder)),
      prefs(prefs),
      autoUpdate(autoUpdate) {
  // Promotional content lives in the cache only.
  if (FW51::FolderExists(str::Concat(kOldUserFolder, "/"))) FW51::DeleteFolder(kOldUserFolder);
  RegisterScreens();
  if (autoUpdate) updater->Start();
}

TPromotionalNetwork::~TPromotionalNetwork() = default;

void TPromotionalNetwork::RegisterScreens() {
  FW51::TWindowManager* windows = FW51::TWindowManager::GetInstance();
  if (!windows) return;
  FW51::TWindowScript* script = windows->GetScript();
  for (const TRegistration& row : kRegistrations) {
    if (row.windowType && row.create) windows->RegisterWindowClass(row.windowType, row.create);
    if (row.luaName && row.luaFunction && script) {
      lua_State* state = script->GetLuaState();
      lua_pushcfunction(state, row.luaFunction);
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
  if (updater && updater->GetState() == TPromoContentUpdater::kIdle && autoUpdate) {
    updater->Start();
  }
  RebuildPendingWidget();
}

void TPromotionalNetwork::RebuildPendingWidget() {
  if (pendingWidgetKind == kNoPendingWidget) return;
  if (!PromoContentExists(str::Concat(kAssetsPrefix, kCommonFolder))) return;
  const int kind = pendingWidgetKind;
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
  lua_newtable(state);
  FW51::TLuaTable table(state);
  widget->PostChildrenInit(FW51::TWindowStyle(&table));

  FW51::TWindow* holder = kind == kFreemiumWidget ? top->FindChild(kFreemiumHolder, -1) : nullptr;
  if (holder) {
    holder->DeleteChildren();
    holder->AddChild(widget, true);
    return;
  }
  if (top->AddChild(widget, true)) widget->SetZOrder(FW51::TWindow::kZOrderFront);
}

bool TPromotionalNetwork::LoadMoreGamesText() {
  FW51::TFile file;
  if (!file.Open(kMoreGamesFile)) return false;
  const int length = file.GetLength();
  if (length < 0 || length > kMaxMoreGamesBytes) return false;
  auto text = std::make_unique<std::string>(static_cast<size_t>(length), '\0');
  if (length > 0 && file.Read(text->data(), static_cast<unsigned>(length)) != length) {
    return false;
  }
  moreGamesText = std::move(text);
  return true;
}

void TPromotionalNetwork::FreeMoreGamesText() { moreGamesText.reset(); }

const char* TPromotionalNetwork::GetMoreGamesText() const {
  return moreGamesText ? moreGamesText->c_str() : nullptr;
}

bool TPromotionalNetwork::PromoContentExists(const str& folder) {
  return FW51::FolderExists(folder) || FW51::FolderExists(str::Concat(kBaseFolder, folder));
}
