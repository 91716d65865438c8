/*
 * Brings the game up on a running platform, takes it down again, and holds the small functions
 * behind the main file's Lua globals. InitGame is the spine: it resets state, brings over old
 * preferences, creates the services, registers window types and hooks, and last of all starts the
 * main loop script, which may use everything set up before it. ShutdownGame does its work once for
 * each InitGame, guarded by gGameRunning. The Lua functions share four file-level flags and
 * otherwise look up the window manager, session or profiles at call time, allowing for their
 * absence.
 */
#include "game/app/game_init.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "core/atomic_file.h"
#include "core/file.h"
#include "core/format.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "core/system.h"
#include "game/app/analytics.h"
#include "game/app/app_events.h"
#include "game/app/credits.h"
#include "game/app/upgrade_picker.h"
#include "game/screens/activity_indicator.h"
#include "game/screens/ambient_animations.h"
#include "game/screens/anim_window.h"
#include "game/screens/buttons_slide.h"
#include "game/screens/choose_player.h"
#include "game/screens/choose_restaurant.h"
#include "game/screens/comic.h"
#include "game/screens/connecting.h"
#include "game/screens/cross_sell.h"
#include "game/screens/enter_name.h"
#include "game/screens/game_loader.h"
#include "game/screens/game_screen_hooks.h"
#include "game/screens/hiscore.h"
#include "game/screens/level_intro.h"
#include "game/screens/level_over.h"
#include "game/screens/locked_levels.h"
#include "game/screens/main_menu.h"
#include "game/screens/map_nelo.h"
#include "game/screens/mouse_cursor.h"
#include "game/screens/pre_loader.h"
#include "game/screens/results_summary.h"
#include "game/screens/screen_fade.h"
#include "game/screens/sprite_window.h"
#include "game/screens/text_drop_button.h"
#include "game/screens/text_edit_extra.h"
#include "game/screens/two_player_welcome.h"
#include "game/session/event_manager.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/session/options_module.h"
#include "game/session/profiles_module.h"
#include "game/session/unlock_manager.h"
#include "game/session/unlock_window.h"
#include "game/screens/tutorial.h"
#include "game/sim/coin_jar.h"
#include "game/sim/customer_type.h"
#include "game/sim/game.h"
#include "game/sim/game_post_ui_layer.h"
#include "game/sim/game_timer.h"
#include "game/sim/game_ui_layer.h"
#include "game/sim/restaurant_list.h"
#include "game/sim/upgrade_flash.h"
#include "game/stations/cooking_gesture_window.h"
#include "game/stations/dish.h"
#include "game/stations/nelo_window.h"
#include "platform/platform_data.h"
#include "platform/platform_services.h"
#include "render/display.h"
#include "script/clock.h"
#include "services/core_services.h"
#include "services/core_services_settings.h"
#include "services/email_capture_service.h"
#include "services/promotional_network.h"
#include "windows/text.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;

namespace {

// Serves both as the key in the string table and as the name of the platform setting that receives
// the text.
constexpr const char kWindowTitle[] = "windowtitle";
constexpr const char kVersionSetting[] = "version";
constexpr const char kDefaultVersion[] = "0.0.0";
constexpr const char kOldPrefsTooLarge[] =
    "InitGame: the older preferences file %1% is larger than %2% bytes; not carried over";
constexpr const char kOldPrefsNotCopied[] = "InitGame: could not copy %1% to %2%";
// A preferences store is a small file; anything larger is not one.
constexpr std::streamoff kMaxOldPrefsBytes = 16 << 20;
// Seconds between e-mail capture passes.
constexpr unsigned kEmailCaptureInterval = 5;

// Set by InitGame once the services exist and cleared first thing in ShutdownGame, so a second
// shutdown, or one without a start, does nothing.
bool gGameRunning = false;
// Owned here: allocated in TModuleBootstrap::Create and deleted in Destroy.
TModuleBootstrap* gBootstrap = nullptr;

// Builds a table entry whose two names come from the caller; Window below reads both from
// constants of the class instead.
template <class C>
constexpr TGameWindowType Type(const char* typeName, const char* className) {
  return {typeName, &C::Create, className};
}

template <class C>
constexpr TGameWindowType Window() {
  return {C::kTypeName, &C::Create, C::kClassName};
}

// RegisterGameWindowTypes walks this table, so a window type missing from it is not registered
// with the manager by that function.
constexpr TGameWindowType kWindowTypes[] = {
    Type<TGame>(TGame::kTypeName, "TGame"),
    Window<TGameUILayer>(),
    Window<TGameLoader>(),
    Window<TUpgradeFlash>(),
    Window<TGamePostUILayer>(),
    Window<TGameTimer>(),
    Window<TLockedLevels>(),
    Window<TCoinJar>(),
    Window<TPreLoader>(),
    Window<TScreenFade>(),
    Window<TComic>(),
    Window<TLevelIntroDoodle>(),
    Window<TAnimWindow>(),
    Window<TNeloWindow>(),
    Window<TSpriteWindow>(),
    Type<TUnlockWindow>(TUnlockWindow::kTypeName, "TUnlockWindow"),
    Window<THiscore>(),
    Window<TChoosePlayer>(),
    Window<TEnterName>(),
    Window<TLevelIntro>(),
    Window<TLevelOver>(),
    Window<TLevelOverExpert>(),
    Window<TLevelOverDoodle>(),
    Window<TChooseRestaurant>(),
    Window<TChooseRestaurantGoddess>(),
    Window<TUpgradePicker>(),
    Window<TMainMenu>(),
    Window<TCrossSell>(),
    Window<TConnecting>(),
    Window<TConnectionFailed>(),
    Type<TCookingGestureWindow>(TCookingGestureWindow::kTypeName, "TCookingGestureWindow"),
    Window<TButtonsSlide>(),
    Window<TActivityIndicator>(),
    Window<TResultsSummary>(),
    Window<TMapNelo>(),
    Window<TMainMenuForegroundAnimations>(),
    Window<TMainMenuMiddlegroundAnimations>(),
    Window<TMainMenuBackgroundAnimations>(),
    Window<TMainMenuTitleAnimations>(),
    Window<TTwoPlayerWelcome>(),
    Window<TMainMenuVidadUzivezAnimations>(),
    Window<TTextEditExtra>(),
    Window<TTextDropButton>(),
};

// Handed to TGame as a callback by InitGame. The result says whether the window really was a
// picker; for any other window type nothing is set up and the answer is false.
bool SetupUpgradePicker(FW51::TWindow* window, TGame* game, bool tutorialOn) {
  auto* picker = FW51::window_cast<TUpgradePicker>(window);
  if (picker) picker->Setup(game, tutorialOn);
  return picker != nullptr;
}

void SetLogicalDisplay() {
  TScaledDisplayMode mode;
  mode.mode.width = kScreenWidth;
  mode.mode.height = kScreenHeight;
  mode.mode.depth = 0;
  mode.mode.flag1 = true;
  mode.mode.flag2 = false;
  mode.scaling = TScaledDisplayMode::kScaleFixed;
  mode.orientation = 1;
  FW51::TPlatformServices::SetDisplayMode(mode);
}

void LoadNonLocalizedStrings(FW51::TPlatform* platform) {
  FW51::TStringTable* strings = platform ? platform->GetStringTable() : nullptr;
  if (!strings) return;
  // The load must come first, because the title on the next line is read from the strings it
  // brings in.
  strings->Load(kNonLocalizedStrings);
  FW51::TPlatform::SetSetting(kWindowTitle, strings->GetString(kWindowTitle));
}

// Must run before CreateOnlineServices, which uses the profiles module without a null check; that
// module is made here, inside TModuleBootstrap::Create.
void CreateGameServices(FW51::TWindowManager* manager) {
  TRestaurantList::GetInstance();
  TEventManager::Create();
  TModuleBootstrap::Create();
  TAnalytics::Create();
  TGameSession::Create();
  // Needs the session created on the line above, as the instance is used unchecked.
  TGameSession::GetInstance()->BeginUsageSession();
  TUnlockManager::GetInstance();
  if (manager && manager->GetScript()) RegisterLuaHelpers(manager->GetScript()->GetLuaState());
}

void CreateOnlineServices() {
  // Both settings are written before TPromotionalNetwork::Create at the end, so they are in place
  // when the network object is built.
  FW51::TPlatform::SetSetting(TPromotionalNetwork::kGameHandleSetting, KX_GAME_NAME);
  FW51::TPlatform::SetSetting(TPromotionalNetwork::kGameVersionSetting, PromoGameVersion());
  // The core services and the promotional network are given this same preferences object, so both
  // work on one store.
  FW51::TPrefsBase* prefs = TProfilesModule::GetInstance()->GetPrefs();
  TCoreServices::Create(prefs);
  if (TCoreServices* services = TCoreServices::GetInstance()) {
    services->GetSettings()->ApplyGameConfiguration();
  }
  TEmailCaptureService::Create(kEmailCaptureInterval);
  TPromotionalNetwork::Create(prefs, true);
}

}  // namespace

// Copies an older preferences file to the current location and returns true only if the copy was
// written. The old path is found by dropping the last two parts of the current one: for a target
// of /a/b/prefs, last is 4 and home is 2, so the old path is /a/ followed by kOldPrefsLocation. A
// target with too few folders, such as /b/prefs, puts home at 0 and gives up.
bool CarryOverOldPrefs() {
  // Current preferences win: once the file exists, nothing is copied over it.
  if (FW51::FileExists(kPrefsFile)) return false;
  const std::string target = FW51::GetNativePath(kPrefsFile, 0).c_str();
  const size_t last = target.rfind('/');
  if (last == std::string::npos || last == 0) return false;
  const size_t home = target.rfind('/', last - 1);
  if (home == std::string::npos || home == 0) return false;
  const std::string old = target.substr(0, home + 1) + kOldPrefsLocation;
  if (!FW51::FileExists(str(("::" + old).c_str()))) return false;
  // Opening at the end lets tellg give the file's size; the later seekg(0) is what makes the read
  // start from the beginning.
  std::ifstream in(old, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  // The limit is 16 * 1048576 = 16777216 bytes. A file of exactly that size is still accepted, and
  // checking before the buffer is allocated keeps a huge file out of memory.
  if (size > kMaxOldPrefsBytes) {
    FW51::TSystem::DebugOut(
        FW51::Format(kOldPrefsTooLarge, str(old.c_str()), static_cast<int>(kMaxOldPrefsBytes)));
    return false;
  }
  in.seekg(0);
  // An empty old file gives an empty buffer, the read of zero bytes succeeds, and an empty
  // preferences file is written.
  std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A short read puts the stream in a failed state, and the write is then skipped, so a partly
  // read file does not become the new preferences.
  if (!in || !FW51::WriteFileAtomically(target, bytes)) {
    FW51::TSystem::DebugOut(
        FW51::Format(kOldPrefsNotCopied, str(old.c_str()), str(target.c_str())));
    return false;
  }
  return true;
}

// Removes the first lowercase d from the version setting: 1.2d3 becomes 1.23, while 1d2d becomes
// 12d, as later ones stay. Without the setting the result is empty, unlike GetVersion, which falls
// back to 0.0.0.
str PromoGameVersion() {
  std::string version = FW51::TPlatform::GetSetting(kVersionSetting, str()).c_str();
  if (const size_t at = version.find('d'); at != std::string::npos) version.erase(at, 1);
  return str(version.c_str());
}

// The span points at the static table, so it stays valid for the whole run and callers need not
// copy it.
std::span<const TGameWindowType> GetGameWindowTypes() { return kWindowTypes; }

void RegisterGameWindowTypes(FW51::TWindowManager* manager) {
  if (!manager) return;
  for (const TGameWindowType& type : kWindowTypes) {
    manager->RegisterWindowClass(type.typeName, type.create);
  }
}

// With a null platform or window manager the services are still created and gGameRunning is still
// set, so ShutdownGame can release them; the steps that need the manager are skipped.
void InitGame(FW51::TPlatform* platform) {
  FW51::TWindowManager* manager = platform ? platform->GetWindowManager() : nullptr;
  ResetGameGlobals();
  ResetBackgroundTime();
  // Has to come before the services, which include the profiles module and its preferences: once a
  // current file exists, the copy is refused. The result is ignored because a start without old
  // preferences is normal.
  CarryOverOldPrefs();
  SetLogicalDisplay();
  LoadNonLocalizedStrings(platform);
  CreateGameServices(manager);
  CreateOnlineServices();
  RegisterGameWindowTypes(manager);
  // The floor makes its tutorial overlay through the screens' maker; the game window reaches
  // the fade, the cursor and the loader's assets through the screens' hooks.
  TTutorial::Register();
  TGameScreenHooks::Register();
  // The game window's "SetupUpgradeScreen" fills the picker, which lives above it.
  TGame::SetUpgradePickerSetup(&SetupUpgradePicker);
  if (manager && manager->GetScript()) RegisterGameGlobals(manager->GetScript()->GetLuaState());
  LoadCustomerColors();
  // Every order cooks from the kitchen's tables, in story and endless mode alike.
  TDish::LoadDishTables();
  // Set ahead of the manager check below, so that an early return still leaves a game that
  // ShutdownGame will take down.
  gGameRunning = true;
  if (!manager) return;
  // The rename comes before the script runs, while the window that was on top at start-up is still
  // the top one.
  if (FW51::TWindow* top = manager->GetTopModal()) top->SetName(kSplashScreenName);
  manager->RunScriptInWindow(manager->GetRootWindow(), kMainLoopScript);
}

void ShutdownGame(FW51::TPlatform* platform) {
  (void)platform;
  if (!gGameRunning) return;
  gGameRunning = false;
  // The session hears that the app is going inactive while it and the other services still exist;
  // after the Destroy calls below there would be nothing left to tell.
  if (TGameSession* session = TGameSession::GetInstance()) session->OnAppActivation(false);
  TRestaurantList::DestroyInstance();
  TUnlockManager::Destroy();
  TGameSession::Destroy();
  TPromotionalNetwork::Destroy();
  TEmailCaptureService::Destroy();
  TCoreServices::Destroy();
  TGameLoader::ReleaseAssets();
  TPreLoader::ReleaseAssets();
  IGameScreens::Set(nullptr);
  // Takes back the callback InitGame installed, so TGame no longer holds a pointer to the picker
  // setup.
  TGame::SetUpgradePickerSetup(nullptr);
  TMouseCursor::DestroyInstance();
  TEventManager::Destroy();
}

// The module bootstrap

void TModuleBootstrap::Create() {
  // Any earlier instance goes first, along with its modules, so calling Create twice replaces the
  // bootstrap and does not leak it.
  Destroy();
  gBootstrap = new TModuleBootstrap();
}

TModuleBootstrap* TModuleBootstrap::GetInstance() { return gBootstrap; }

// Deletes the bootstrap and then its modules, profiles before options, the reverse of the order in
// which the constructor makes them. Without a bootstrap it returns early and leaves the modules
// alone.
void TModuleBootstrap::Destroy() {
  if (!gBootstrap) return;
  delete gBootstrap;
  gBootstrap = nullptr;
  TProfilesModule::Destroy();
  TOptionsModule::Destroy();
}

// The credits module is a temporary that is destroyed at the end of its own statement, so only
// what its constructor sets up elsewhere lasts. The options and profiles modules live on until
// Destroy.
TModuleBootstrap::TModuleBootstrap() {
  TOptionsModule::Create();
  TProfilesModule::Create();
  // Only the window type stays.
  std::make_shared<TCreditsModule>();
}

// Events go to the options module alone; the profiles module gets none through here.
void TModuleBootstrap::ForwardEvent(const FW51::TEvent& event) {
  if (TOptionsModule* options = TOptionsModule::GetInstance()) options->OnEvent(event);
}

// The main file's Lua globals

namespace {

// Names a child window to look for, whereas kVersionSetting, with the same text, names a platform
// setting.
constexpr const char kVersionWindow[] = "version";
constexpr const char kMainGameWindow[] = "maingamewindow";
constexpr const char kTopLevelMainMenu[] = "toplevelmainmenu";

bool gAllowQuitConfirm = false;
bool gInQuitConfirm = false;
// Holds a real answer only while gFirstLaunchComputed is true; until then false just means not
// worked out yet.
bool gFirstLaunch = false;
bool gFirstLaunchComputed = false;

FW51::TWindow* RootWindow() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  return manager ? manager->GetRootWindow() : nullptr;
}

}  // namespace

// Looks for the label under the top modal window, so a screen must already be on top when this is
// called. A missing label, or a child of another type, is passed over.
void SetVersion() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindow* top = manager ? manager->GetTopModal() : nullptr;
  if (!top) return;
  if (auto* text = FW51::window_cast<FW51::TText>(top->FindChild(kVersionWindow, -1))) {
    text->SetLabel(GetVersion());
  }
}

void AllowQuitCofirm(bool on) { gAllowQuitConfirm = on; }

void InQuitCofirm(bool on) { gInQuitConfirm = on; }

bool IsQuitConfirmAllowed() { return gAllowQuitConfirm; }

bool IsInQuitConfirm() { return gInQuitConfirm; }

// For a pause, true means this call stopped a running clock and false means it was already
// stopped: two pauses in a row give true, then false. A caller can use that to decide whether
// resuming is its job. Resuming returns true in every case.
bool QuitConfirmPause(bool pause) {
  TGameSession* session = TGameSession::GetInstance();
  FW51::TClock* clock = session ? session->GetSessionClock().get() : nullptr;
  // With no session or no clock, a pause reports false, as nothing was stopped, and a resume
  // reports true.
  if (!clock) return pause ? false : true;
  if (!pause) {
    clock->Start();
    return true;
  }
  // Pause answers whether the clock was paused already.
  return !clock->Pause();
}

// The test is whether the root window has a child with the game window's name, so the answer
// follows the window tree and no flag has to be kept in step.
bool CurrentlyInGame() {
  FW51::TWindow* root = RootWindow();
  return root && root->FindChild(kMainGameWindow, -1);
}

void SetTopModalOnly(bool on) {
  if (FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance()) {
    manager->SetTopModalOnly(on);
  }
}

void ShowAnyCursor(bool on) { FW51::TPlatformData::ShowCursor(on ? 1 : 0); }

// The argument means visible, the opposite of what the function's name suggests: true enables the
// menu window and false disables it.
void HideMainMenu(bool visible) {
  FW51::TWindow* root = RootWindow();
  if (root) EnableWindow(root->FindChild(kTopLevelMainMenu, -1), visible ? 1 : 0);
}

str GetLocalization() { return FW51::TPlatformServices::GetLanguage(); }

str GetVersion() { return FW51::TPlatform::GetSetting(kVersionSetting, kDefaultVersion); }

// The user count is looked at on the first call and the answer is then kept, so a profile created
// later in the same run does not turn a first launch into an ordinary one. That lasts until
// EndFirstLaunch or ResetGameGlobals. No users, or no profiles module, counts as a first launch.
bool IsFirstLaunch() {
  if (!gFirstLaunchComputed) {
    gFirstLaunch = true;
    if (TProfilesModule* profiles = TProfilesModule::GetInstance()) {
      if (profiles->GetNumUsers() > 0) gFirstLaunch = false;
    }
    gFirstLaunchComputed = true;
  }
  return gFirstLaunch;
}

void EndFirstLaunch() { gFirstLaunch = false; }

// Called early in InitGame so that a second start in the same process works out the first launch
// anew and does not inherit quit-confirm flags.
void ResetGameGlobals() {
  gAllowQuitConfirm = false;
  gInQuitConfirm = false;
  gFirstLaunch = false;
  gFirstLaunchComputed = false;
}
