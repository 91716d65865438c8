#pragma once
// The process-wide controller of the cross-promotion: owns the promotional content updater and
// ticks it every frame, registers the promotional screens' window types and Lua functions,
// holds the state those screens share, and checks for new content whenever the application
// becomes active again. Main thread only.
#include <json/json.h>
#include <lua.hpp>

#include <memory>
#include <string>

#include "core/str.h"
#include "windows/window.h"

namespace FW51 {
class TPrefsBase;
struct TEvent;
}  // namespace FW51

class TPromoContentUpdater;

class TPromotionalNetwork {
 public:
  // Settings that name the manifest: "promo_manifest_url" is a format whose two "%s" take the
  // game handle and version. Empty (no server) unless set; the active PPN environment's URL
  // wins when there is one.
  static constexpr const char kManifestUrlSetting[] = "promo_manifest_url";
  static constexpr const char kGameHandleSetting[] = "promo_game_handle";
  static constexpr const char kGameVersionSetting[] = "promo_game_version";
  static constexpr const char kManifestPathFormat[] = "%s/%s/mobile/%s/promo/manifest.json";
  static constexpr const char kBaseFolder[] = "cache:promo/";
  static constexpr const char kMoreGamesFile[] = "promo/moregames/moregames.json";
  static constexpr const char kCommonFolder[] = "promo/common/";
  // The more-games text is a small document; a larger file is not loaded.
  static constexpr int kMaxMoreGamesBytes = 1 << 20;
  // Kinds of more-games button waiting for their content.
  static constexpr int kNoPendingWidget = -1;
  static constexpr int kPlainWidget = 0;
  static constexpr int kFreemiumWidget = 1;
  static constexpr int kInGameAdWidget = 2;

  // A window type or a Lua global the promotional screens add at creation, in table order.
  struct TRegistration {
    const char* windowType;                 // with create, or null
    FW51::TWindow::TCreateFunction create;  //
    const char* luaName;                    // with luaFunction, or null
    lua_CFunction luaFunction;              //
  };

  // Makes the controller (see the constructor) and publishes it; nothing when it exists.
  static void Create(FW51::TPrefsBase* prefs, bool autoUpdate);
  static void Destroy();
  static TPromotionalNetwork* GetInstance();

  // The manifest URL the settings and the active PPN environment give; empty when neither names
  // a server.
  static FW51::str BuildManifestUrl();

  // Each frame: the updater's step.
  void Update();
  // Makes staged content live; nothing unless content is staged.
  void ApplyStagedContent();
  // The application became active (event 12, value 1): starts an idle updater when auto-update
  // is on, and rebuilds a more-games button whose content has arrived.
  void OnAppEvent(const FW51::TEvent& event);

  // Reads the more-games file whole (a downloaded copy first); false, the text unchanged, when
  // it cannot be read.
  bool LoadMoreGamesText();
  void FreeMoreGamesText();
  // Loads the more-games text when it is not loaded, then checks it; a failure is recorded as
  // the metric More_Games_Validation_Error with the reason, and answers false.
  bool ValidateMoreGames();
  // The first entry of the array whose "conditions" is no array, or one of whose conditions
  // holds now (local time between "startdate" and "enddate", each compared over its length);
  // null when there is none.
  static const Json::Value* SelectByConditions(const Json::Value& entries);
  // The loaded more-games text, null when not loaded.
  const char* GetMoreGamesText() const;
  // The folder exists as given or below "cache:promo/".
  static bool PromoContentExists(const FW51::str& folder);

  TPromoContentUpdater* GetUpdater() const { return updater.get(); }
  FW51::TPrefsBase* GetPrefs() const { return prefs; }
  int GetHeaderHeight() const { return headerHeight; }
  void SetHeaderHeight(int height) { headerHeight = height; }
  int GetPendingWidgetKind() const { return pendingWidgetKind; }
  void SetPendingWidgetKind(int kind) { pendingWidgetKind = kind; }
  bool GetWidgetsRebuildable() const { return widgetsRebuildable; }
  void SetWidgetsRebuildable(bool rebuildable) { widgetsRebuildable = rebuildable; }
  int GetAdTimeDelta() const { return adTimeDelta; }
  void SetAdTimeDelta(int seconds) { adTimeDelta = seconds; }
  bool GetAutoUpdate() const { return autoUpdate; }

  virtual ~TPromotionalNetwork();
  TPromotionalNetwork(const TPromotionalNetwork&) = delete;
  TPromotionalNetwork& operator=(const TPromotionalNetwork&) = delete;

 private:
  TPromotionalNetwork(FW51::TPrefsBase* prefs, bool autoUpdate);
  // Registers the promotional screens' window types and Lua globals.
  void RegisterScreens();
  void RebuildPendingWidget();

  std::unique_ptr<TPromoContentUpdater> updater;
  int headerHeight = 0;
  FW51::TPrefsBase* prefs;
  std::unique_ptr<std::string> moreGamesText;
  int pendingWidgetKind = kNoPendingWidget;
  bool widgetsRebuildable = true;
  int adTimeDelta = 300;
  bool autoUpdate;
};
