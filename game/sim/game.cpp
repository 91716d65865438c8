/*
 * Runs the game window: it owns the floor, its draw list, the banners and the touch handlers, and
 * ties them to the session and the screen's child windows. The constructor builds what needs no
 * child window; PostChildrenInit then starts the level and binds children found by name. Upgrade
 * setters write to tuning first and then to the live floor, which lets ReapplyUpgrades apply
 * several of them again in endless mode. The two-player status is shared by the whole process, and
 * the pause listener turns window manager messages into PauseGame calls and scripts.
 */
#include "game/sim/game.h"

#include "core/platform.h"
#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/sim/coin_jar.h"
#include "game/sim/game_floor.h"
#include "game/sim/game_screens.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/restaurant_layout.h"
#include "game/sim/score_manager.h"
#include "game/stations/cooking_gesture_window.h"
#include "game/stations/globals_file.h"
#include "game/stations/drink_station.h"
#include "game/stations/eating_station.h"
#include "game/stations/nelo.h"
#include "game/stations/podium.h"
#include "game/stations/station.h"
#include "render/texture.h"
#include "script/anim_task.h"
#include "script/clock.h"
#include "sound/sound.h"
#include "sprites/text_graphic.h"
#include "windows/image.h"
#include "windows/modal_window.h"
#include "windows/text.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;

namespace {

constexpr const char* kOutlineEnd = "</outline>";
// Indexed by banner number, in step with kBannerColours and TGame::kBannerLabels; a banner added
// to one needs its entry at the same place in the others.
constexpr int kBannerWidths[TGame::kBannerCount] = {600, 473, 473, 473};
constexpr float kBannerColours[TGame::kBannerCount][4] = {{0.466f, 1.0f, 0.325f, 1.0f},
                                                          {0.996f, 0.956f, 0.0f, 1.0f},
                                                          {0.631f, 0.952f, 1.0f, 1.0f},
                                                          {0.717f, 0.89f, 0.858f, 1.0f}};
constexpr float kIntroFade = 0.5f;

// Children the window looks up in its screen.
constexpr const char* kUpgradeWindow = "upgradewindow";
constexpr const char* kGameTimer = "gametimer";
constexpr const char* kUpgrade = "upgrade";
constexpr const char* kScreenFade = "screenfade";
constexpr const char* kMultiplayerInfo = "multiplayerinfo";
constexpr const char* kGestureWindow = "gesturewindow";
constexpr const char* kHud = "hud";
constexpr const char* kLanguageSelectors = "language_selectors";

// The process-wide two-player status: cleared by a window made, or a level started, on one of
// the first two levels.
bool gTwoPlayerStatus = false;

// May be null, so callers test the result before they use it; the same goes for Windows below.
TGameSession* Session() { return TGameSession::GetInstance(); }

FW51::TWindowManager* Windows() { return FW51::TWindowManager::GetInstance(); }

// Gives a text its alpha, a picture its alpha; the walk goes on.
class TWindowFader : public FW51::TWindowSpider {
 public:
  explicit TWindowFader(float alpha) : alpha(alpha) {}
  bool Visit(FW51::TWindow* window) override {
    if (auto* text = FW51::window_cast<FW51::TText>(window)) text->SetAlpha(alpha);
    if (auto* image = FW51::window_cast<FW51::TImage>(window)) image->SetAlpha(alpha);
    return true;
  }

 private:
  float alpha;
};

// The banner number indexes three tables unchecked and must lie in 0 to kBannerCount - 1. Without
// a string table the label is empty, but the outline tags still enclose it, so the markup stays
// balanced.
std::unique_ptr<FW51::TTextGraphic> MakeBanner(int banner) {
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  const str label = strings ? strings->GetString(TGame::kBannerLabels[banner]) : str();
  const float* rgba = kBannerColours[banner];
  return FW51::TTextGraphic::Create(
      str::Concat(str::Concat(TGame::kBannerOutline, label), kOutlineEnd), kBannerWidths[banner],
      TGame::kBannerHeight, 0, TGame::kBannerFont, TGame::kBannerSize,
      FW51::TColor(rgba[0], rgba[1], rgba[2], rgba[3]), true);
}

}  // namespace

TGame::TGame() {
  TGameSession* session = Session();
  if (session && (session->GetCurrentLevel() == 0 || session->GetCurrentLevel() == 1))
    gTwoPlayerStatus = false;
  // Station ids are counted per game, so the counter goes back before the floor is made.
  IStation::ResetIdCounter();
  RegisterLuaFunctions();
  // Loaded before the floor is made, because the floor is handed a pointer to globals; globals
  // must also outlive the floor.
  globals.LoadFileByName(kGlobalsFile);
  if (FW51::TWindowManager* manager = Windows()) {
    // Held as a plain pointer, since the manager keeps one too; the destructor takes it back from
    // the manager before deleting it.
    pauseListener = new TPauseListener(this);
    manager->AddMessageListener(pauseListener);
  }
  if (session) {
    session->GetSessionClock()->Reset();
    session->GetGameClock()->Reset();
  }
  floor = std::make_unique<TGameFloor>(&globals);
  if (IGameScreens* screens = IGameScreens::Get()) {
    // The game owns the draw list and the floor gets only a plain pointer, so the list has to live
    // longer than the floor.
    drawList = screens->MakeDrawList();
    floor->SetDrawList(drawList.get());
  }
  // The flashlight's picture is named by the layout, which the floor's scene has just read.
  const str flashlight = TRestaurantLayout::GetFlashlightFile(TRestaurantLayout::GetInstance());
  // A layout that names no flashlight picture leaves a null in the middle entry, so that the fill
  // art keeps its place as the third.
  heldTextures = {FW51::TTexture::Get(kNoiseRingArt),
                  flashlight.IsEmpty() ? nullptr : FW51::TTexture::Get(flashlight),
                  FW51::TTexture::Get(kFlashlightFillArt)};
  for (int banner = 0; banner < kBannerCount; ++banner) banners[banner] = MakeBanner(banner);
  goalSound = FW51::TSound::Get(kGoalSound, false);
  expertSound = FW51::TSound::Get(kExpertSound, false);
  medalsAtStart = BuildMedalList();
  stationTouch = std::make_shared<TStationTouchHandler>(this);
  // Takes a plain pointer to the floor, so it can only be made once the floor exists and is let go
  // before the floor is.
  seatingTouch = std::make_shared<TSeatingTouchHandler>(this, floor.get());
}

// Takes things down in the reverse order of their dependence: the touch handlers, which point to
// this game and its floor, go first, then the floor, and only then the draw list the floor points
// to. Changing this order could leave one of them with a dangling pointer.
TGame::~TGame() {
  if (IGameScreens* screens = IGameScreens::Get()) screens->ReleaseLevelAssets();
  stationTouch.reset();
  seatingTouch.reset();
  for (auto& banner : banners) banner.reset();
  floor.reset();
  drawList.reset();
  FW51::TWindowManager* manager = Windows();
  // Deleted only when the manager confirms that it has removed the listener; a manager still
  // holding it would otherwise deliver messages to freed memory.
  if (manager && pauseListener && manager->RemoveMessageListener(pauseListener))
    delete pauseListener;
  pauseListener = nullptr;
}

FW51::TWindow* TGame::Create() { return new TGame(); }

// The address of Create serves as the class's identity: it is unique within the program and needs
// no registration. IsKindOf compares against it and then asks TWindow, so a cast to the base class
// succeeds too.
const void* TGame::ClassId() { return reinterpret_cast<const void*>(&TGame::Create); }

const char* TGame::ClassName() const { return "TGame"; }

bool TGame::IsKindOf(const void* classId) const {
  return classId == ClassId() || TWindow::IsKindOf(classId);
}

bool TGame::IsA(const void* classId) const { return IsKindOf(classId); }

// Runs once the window's own children are made. The order matters: the level starts before the
// coin jar is bound, and the oven is given its cooking window before UpdateHudLayout, which
// reaches that window through the oven.
void TGame::PostChildrenInit(const FW51::TWindowStyle& style) {
  TWindow::PostChildrenInit(style);
  FW51::TWindow* screen = Screen();
  // The screen's file makes what lies over the floor (the fade, the cooking toggle, the phone's
  // panels) before this window, so that the first level start below finds them: the floor goes
  // beneath them.
  if (parent && parent == GetModalParent()) SetZOrder(kZOrderBack);
  if (FW51::TModalWindow* modal = GetModalParent()) modal->SetDefaultFocus(this);
  HideUpgradeWindow();
  TGameSession* session = Session();
  const bool endless = session && session->GetCurrentGameMode() == TGameSession::kEndlessMode;
  if (endless) EnableChildWindow(screen, kGameTimer, 0);
  StartLevel();
  RemoveOtherLevelBackground();
  BindCoinJar();
  EnableChildWindow(Screen(), kUpgrade, 0);
  FW51::TWindow* fade = screen->FindChild(kScreenFade, -1);
  IGameScreens* screens = IGameScreens::Get();
  // Kept only if the screens recognise it as a fade; otherwise screenFade stays as it was and
  // SetFade looks again on its next call.
  if (fade && screens && screens->IsScreenFade(fade)) screenFade = fade;
  EnableChildWindow(Screen(), kMultiplayerInfo, 0);
  floor->SetLevelPhase(ePhaseIntro);
  SetFade(kIntroFade);
  OpenLevelIntro();
  FW51::TWindow* gestures = screen->FindChild(kGestureWindow, -1);
  if (gestures) gestures->SetZOrder(kZOrderFront);
  // Without a cooking window orders still cook; the toggle stays hidden.
  TCookingGestureWindow* cookingWindow = FW51::window_cast<TCookingGestureWindow>(gestures);
  floor->GetOven().Init(cookingWindow, floor->GetTutorial(), this);
  if (cookingWindow) cookingWindow->SetTwoPlayerLayout(gTwoPlayerStatus);
  UpdateHudLayout();
  if (FW51::TWindow* hud = screen->FindChild(kHud, -1)) hud->SetZOrder(kZOrderFront);
  if (screens) screens->ReleaseLevelAssets();
  EnableChildWindow(Screen(), kLanguageSelectors, 0);
  ScheduleAnimation(kAnimateMs, FW51::TAnimTask::kPeriodic);
}

// True means the message was dealt with here. A request to restart the music counts as handled
// even when there is no floor to play it.
bool TGame::OnMessage(FW51::TMessage* message) {
  if (!message) return false;
  if (message->type == kMessageIgnored) return true;
  if (message->type == kMessageRestartMusic) {
    if (floor) floor->GetScene().StartMusic();
    return true;
  }
  return false;
}

// The play area is a fixed 1024 by 768, whatever size this window has; only a null rect gives
// false.
bool TGame::GetPlayArea(FW51::TRect* rect) {
  if (!rect) return false;
  *rect = FW51::TRect(0, 0, 1024, 768);
  return true;
}

// Applies the stored status again without changing it, which brings windows that were made since
// the last call into the right layout.
void TGame::UpdateHudLayout() { SetTwoPlayerStatus(gTwoPlayerStatus); }

bool TGame::GetTwoPlayerStatus() { return gTwoPlayerStatus; }

void TGame::ResetTwoPlayerStatus() { gTwoPlayerStatus = false; }

// Can be called before there is a floor or a cooking window: the status is stored and the HUD laid
// out all the same, and PostChildrenInit passes the status to the cooking window later.
void TGame::SetTwoPlayerStatus(bool on) {
  gTwoPlayerStatus = on;
  if (TCookingGestureWindow* window = floor ? floor->GetOven().GetWindow() : nullptr)
    window->SetTwoPlayerLayout(on);
  LayOutHud(on);
  // A scoreboard that has just appeared shows this level's figures at once, also while the
  // game is paused under the two players' welcome.
  RefreshScoreboards(false);
}

// Stops or starts the session clock alone; the game clock is not touched here. Without a floor or
// a session the call does nothing, the sounds included.
void TGame::PauseGame(bool on) {
  TGameSession* session = Session();
  if (!floor || !session) return;
  if (on) {
    session->GetSessionClock()->Pause();
  } else {
    session->GetSessionClock()->Start();
  }
  // The open cooking window's loops stop with the game (a pause, the window losing the focus, a
  // screen over the game) and come back with it.
  if (TCookingGestureWindow* window = floor->GetOven().GetWindow()) window->PauseSfx(on);
}

// Records the level at most once while currentLevelRecorded stays set, and not at all in endless
// mode or in a level mode other than 0. The session counts levels from 0 and the record from 1, so
// current level 0 is stored as 1.
void TGame::UpdateCurrentLevel() {
  TGameSession* session = Session();
  if (!session || session->GetCurrentGameMode() == TGameSession::kEndlessMode ||
      session->GetLevelMode() != 0 || currentLevelRecorded)
    return;
  currentLevelRecorded = true;
  session->SetLastLevelPlayed(session->GetCurrentRestaurant(), session->GetCurrentLevel() + 1);
}

void TGame::FadeUpgradeWindow(float alpha) {
  FW51::TWindow* window = Screen()->FindChild(kUpgradeWindow, -1);
  if (!window) return;
  TWindowFader fader(alpha);
  window->ForEachChild(fader, false);
}

TNelo* TGame::GetCurrentHeroine() {
  return floor ? floor->GetHeroine(floor->GetCurrentPlayer()) : nullptr;
}

// Does nothing without the game screens. The first fade found is kept in screenFade, so later
// calls skip the search.
void TGame::SetFade(float alpha) {
  IGameScreens* screens = IGameScreens::Get();
  if (!screens) return;
  // A window file may name the fade after the game window, to lay it over everything: it is
  // looked for again until it is found.
  if (!screenFade) {
    FW51::TWindow* fade = Screen()->FindChild(kScreenFade, -1);
    if (fade && screens->IsScreenFade(fade)) screenFade = fade;
  }
  if (screenFade) screens->SetFade(screenFade, alpha);
}

// A screen without a coin jar passes null to both the floor and the score manager, which replaces
// any jar they held before. Both must be told, as each keeps its own link.
void TGame::BindCoinJar() {
  FW51::TWindow* screen = Screen();
  TCoinJar* jar = FW51::window_cast<TCoinJar>(screen->FindChild("coinjar", -1));
  if (!floor) return;
  floor->SetCoinJar(jar);
  floor->GetScoreManager()->SetCoinJar(jar);
}

// Returns true only when the listener has taken the message; false leaves it to others, even where
// the game has been paused on the way.
bool TGame::TPauseListener::OnMessage(FW51::TMessage* message) {
  FW51::TWindowManager* manager = Windows();
  if (!message || !manager) return false;
  if (message->type == kMessageResumed) {
    FW51::TWindow* modal = game->GetModalWindow();
    if (!modal) modal = manager->GetRootWindow();
    // Opens the pause screen only when the game's own modal window, or the root when it has none,
    // is on top. If another screen already lies over the game, a second one is not stacked on it.
    if (modal != manager->GetTopModal()) return false;
    game->PauseGame(true);
    if (FW51::TWindowScript* script = manager->GetScript()) script->DoLuaString(kOpenPause, -1, 0);
    return true;
  }
  if (message->type == kMessageSuspended) {
    // Pauses on every suspend, whatever is on top. The message is claimed, and the closing script
    // run, only if the top window is the pause screen itself, recognised by its name.
    game->PauseGame(true);
    FW51::TWindow* top = manager->GetTopModal();
    if (!top || !(top->GetName() == str(kPauseScript))) return false;
    game->PauseGame(true);
    if (FW51::TWindowScript* script = manager->GetScript()) script->DoLuaString(kClosePause, -1, 0);
    return true;
  }
  return false;
}

// Upgrades

bool TGame::HasNextLayout() const { return floor && floor->GetLevelManager()->HasNextLayout(); }

// Adds the next layout's tables to the running floor. The path grids and station lists are derived
// from what stands on the floor, so both are rebuilt afterwards; otherwise walkers could be routed
// through the new tables.
void TGame::AddNextLayoutTables() {
  ++tuning.layoutsAdded;
  TGameSession* session = Session();
  if (!floor || !session) return;
  // Taken before loading, as the number added is the difference: 4 tables before and 6 after add 2
  // to tablesAdded. The subtraction is unsigned, so it relies on the load not removing tables.
  const size_t before = floor->GetTables().size();
  floor->GetLevelManager()->LoadNextLayout(floor->GetTables(), floor->GetOwnedBar(),
                                           session->GetCurrentRestaurantFolder(), drawList.get());
  tuning.tablesAdded += static_cast<int>(floor->GetTables().size() - before);
  floor->RebuildPathGrids();
  floor->RebuildStationLists();
}

// Reaches the current player's heroine only. Without a floor the value is still kept in tuning.
void TGame::SetHeroineSpeedMultiplier(float multiplier) {
  tuning.speedMultiplier = multiplier;
  if (TNelo* nelo = GetCurrentHeroine()) nelo->SetSpeedMultiplier(multiplier);
}

void TGame::SetPatienceMultiplier(float multiplier) {
  tuning.patienceMultiplier = multiplier;
  if (!floor) return;
  for (TParty* party : floor->GetWaitingLine()) party->SetPatienceMultiplier(multiplier);
  // Bar seat groups seat parties as tables do.
  for (const TEatingStation* station : floor->GetEatingStations()) {
    if (TParty* party = station->GetSeatedParty()) party->SetPatienceMultiplier(multiplier);
  }
  floor->GetLevelManager()->SetPatienceMultiplier(multiplier);
}

// Unlike SetPatienceMultiplier, this leaves seated parties alone. It also sets the maitreD flag,
// whatever the multiplier is.
void TGame::SetLinePatienceMultiplier(float multiplier) {
  tuning.linePatienceMultiplier = multiplier;
  tuning.maitreD = true;
  if (!floor) return;
  for (TParty* party : floor->GetWaitingLine()) party->SetLineMultiplier(multiplier);
  floor->GetLevelManager()->SetLinePatienceMultiplier(multiplier);
}

// The luxury choice goes to the bench, while the multiplier goes into the level state, so the two
// have to be set together.
void TGame::EnableBench(float patienceMultiplier, bool luxury) {
  tuning.benchEnabled = true;
  tuning.benchMultiplier = patienceMultiplier;
  tuning.benchLuxury = luxury;
  if (!floor) return;
  floor->GetLevelState().benchUpgradeMultiplier = patienceMultiplier;
  floor->GetBench().SetEnabled(true, luxury);
}

void TGame::SetFoodReadyTime(float) {}

// The settings are remembered even if this floor has no drink station. Where there is one, the
// walking floor is updated after the station is configured, so that it reflects the station's new
// state.
void TGame::EnableDrinkStation(float refreshSeconds, int moodPoints) {
  tuning.drinkStationEnabled = true;
  tuning.drinkRefreshSeconds = refreshSeconds;
  tuning.drinkMoodPoints = moodPoints;
  if (!floor || !floor->GetDrinkStation()) return;
  floor->GetDrinkStation()->Configure(true, refreshSeconds, moodPoints);
  floor->UpdateWalkingFloor();
}

// Applies bought upgrades again in endless mode; other modes return early. Only speed, bench,
// drink station and podium are handled here, not the patience multipliers or added layouts. A
// speed of exactly 1.0 means unchanged and is skipped.
void TGame::ReapplyUpgrades() {
  const TGameSession* session = Session();
  if (!session || session->GetCurrentGameMode() != TGameSession::kEndlessMode) return;
  // A copy, because the setters called below write to tuning themselves; the values read here stay
  // those that were bought.
  const TUpgradeTuning bought = tuning;
  if (bought.speedMultiplier != 1.0f) SetHeroineSpeedMultiplier(bought.speedMultiplier);
  if (bought.benchEnabled) EnableBench(bought.benchMultiplier, bought.benchLuxury);
  if (bought.drinkStationEnabled)
    EnableDrinkStation(bought.drinkRefreshSeconds, bought.drinkMoodPoints);
  if (bought.podiumEnabled) {
    EnablePodium(bought.podiumChargeSeconds, bought.podiumActiveSeconds,
                 bought.podiumDelaySeconds, bought.podiumMoodPoints, bought.podiumParties);
  }
}

// The three times come in the order charge, active, delay, all as floats, so a swapped pair would
// compile unnoticed; SetTuning takes them in the same order.
void TGame::EnablePodium(float chargeSeconds, float activeSeconds, float delaySeconds,
                         int moodPoints, int parties) {
  tuning.podiumEnabled = true;
  tuning.podiumChargeSeconds = chargeSeconds;
  tuning.podiumActiveSeconds = activeSeconds;
  tuning.podiumDelaySeconds = delaySeconds;
  tuning.podiumMoodPoints = moodPoints;
  tuning.podiumParties = parties;
  // With no floor yet, the values stay in tuning, from which ReapplyUpgrades can apply them later.
  if (!floor) return;
  floor->GetPodium().SetTuning(chargeSeconds, activeSeconds, delaySeconds, moodPoints, parties);
  floor->UpdateWalkingFloor();
}
