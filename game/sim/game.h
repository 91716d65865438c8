#pragma once
// The game window (window type "GameWindow"), where one level after another of a restaurant is
// played. It owns the restaurant floor, the command queue, the globals document, the endless
// mode's upgrade catalogue, the notification banners and sounds, two touch handlers and a pause
// listener, and registers the Lua functions through which the game's scripts steer a level.
// Animate runs every 16 ms: it leads the level through its phases (fades, decor reveal, intro,
// play, level over) and, while the level is played, moves the simulation on in fixed steps of
// 20 ms of the game clock (Update), as many as the frame's time allows, keeping the rest; so a
// headless run, a windowed run and runs of other frame lengths come out alike. Draw draws the
// floor and changes nothing; the pointer slots and the touch handlers turn taps into queued
// commands and drag parties over the tables. Main thread only.
#include <array>
#include <cstdint>
#include <memory>

#include "core/rect.h"
#include "core/str.h"
#include "core/xml_document.h"
#include "game/session/upgrade_catalog.h"
#include "game/sim/command_queue.h"
#include "game/sim/day_stats.h"
#include "script/lua_owned_binding.h"
#include "windows/message.h"
#include "windows/touch_dispatcher.h"
#include "windows/window.h"

namespace FW51 {
class TSound;
class TTextGraphic;
class TTexture;
}  // namespace FW51

class IStation;
class ITutorial;
class TEatingStation;
class TFloorDrawList;
class TGameFloor;
class TNelo;
class TParty;
struct TLevelStats;

// The level phases the game window leads a level through.
enum ELevelPhase : int {
  ePhasePlaying = 0,      // fixed steps
  ePhaseLevelDone = 1,    // fade to black over 1 s
  ePhaseFadeIn = 2,       // fade back from black
  ePhaseLeaveDecor = 4,   // the decor window fades out over 0.5 s
  ePhaseDecorReveal = 6,  // old and new decor blink every 0.2 s for 2 s
  ePhaseFadeToIntro = 8,  // fade to half black over 0.5 s
  ePhaseIntro = 9,        // the intro is open; the next frame moves on
  ePhaseIntroFade = 10,   // fade from half black to clear over 0.5 s
  ePhaseLevelOver = 11,   // nothing; the level-over screen is up
};

class TGame : public FW51::TWindow, public IUpgradeHooks {
 public:
  static constexpr const char* kTypeName = "GameWindow";
  static constexpr const char* kGoalSound = "audio/sfx/sfx_diner?group=0";
  static constexpr const char* kExpertSound = "audio/sfx/sfx_chez?group=0";
  static constexpr const char* kNoiseRingArt = "ui/noisering";
  static constexpr const char* kFlashlightFillArt = "ui/levelspecific/flashlight_fill";
  static constexpr const char* kPauseScript = "scripts/pause.lua";
  static constexpr const char* kOpenPause = "DoModal('scripts/pause.lua');";
  static constexpr const char* kClosePause = "PopModal('scripts/pause.lua');";
  static constexpr const char* kMainMenuScript = "scripts/mainmenu.lua";
  static constexpr const char* kChooseRestaurantScript = "scripts/chooserestaurant.lua";
  static constexpr const char* kEndComicScript = "scripts/comic_end_01.lua";
  static constexpr const char* kOpenLabel = "open";
  static constexpr const char* kOpenClosed = "openclosed";
  static constexpr const char* kBannerFont = "assets/fonts/vagrounded.mvec";
  static constexpr const char* kBannerOutline = "<outline color='3A1E4C' size='3'>";
  // A banner's letters and box: one line, within TGamePostUILayer::kLandscapeBannerArea.
  static constexpr int kBannerSize = 44;
  static constexpr int kBannerWidth = 444;
  static constexpr int kBannerHeight = 76;
  static constexpr const char* kReplayStatus = "Replay_Level";

  // The notification banners, in order.
  enum EBanner : int { eBannerGoal, eBannerExpert, eBannerWelcome, eBannerClosingTime };
  static constexpr int kBannerCount = 4;
  static constexpr const char* kBannerLabels[kBannerCount] = {
      "game.notification.goal_completed", "game.notification.expert_score",
      "game.notification.welcome", "game.notification.closing_time"};

  // Messages the window answers.
  static constexpr int kMessageSuspended = 1000;
  static constexpr int kMessageResumed = 1001;
  static constexpr int kMessageIgnored = 1002;
  static constexpr int kMessageRestartMusic = 1004;

  // The simulation's step and the interval of the window's animation.
  static constexpr std::uint32_t kStepMs = TCommandQueue::kStepMs;
  static constexpr float kStepSeconds = 0.02f;
  static constexpr int kAnimateMs = 16;
  // The seventh and later parties of the line neither wait nor can be picked up.
  static constexpr int kActiveLineParties = 6;
  static constexpr int kMaxBenchParty = 6;

  // The touch handlers: taps on stations, and drags of waiting parties.
  class TStationTouchHandler : public FW51::TTouchHandler {
   public:
    explicit TStationTouchHandler(TGame* game) : game(game) {}
    bool OnTouchBegan(FW51::TTrackedTouch* touch) override;
    bool OnTouchChanged(FW51::TTrackedTouch* touch) override;

   private:
    TGame* game;
  };
  class TSeatingTouchHandler : public FW51::TTouchHandler {
   public:
    TSeatingTouchHandler(TGame* game, TGameFloor* floor) : game(game), floor(floor) {}
    bool OnTouchBegan(FW51::TTrackedTouch* touch) override;
    bool OnTouchChanged(FW51::TTrackedTouch* touch) override;

   private:
    TGame* game;
    TGameFloor* floor;
  };

  // What the upgrade hooks were given in this run.
  struct TUpgradeTuning {
    int layoutsAdded = 0;
    // The tables those layouts added.
    int tablesAdded = 0;
    float speedMultiplier = 1.0f;
    float patienceMultiplier = 1.0f;
    float linePatienceMultiplier = 1.0f;
    bool maitreD = false;
    bool benchEnabled = false;
    bool benchLuxury = false;
    float benchMultiplier = 1.0f;
    bool drinkStationEnabled = false;
    float drinkRefreshSeconds = 0;
    int drinkMoodPoints = 0;
    bool podiumEnabled = false;
    float podiumChargeSeconds = 0;
    float podiumActiveSeconds = 0;
    float podiumDelaySeconds = 0;
    int podiumMoodPoints = 0;
    int podiumParties = 0;
  };

  // Station ids start again from 0; the Lua functions are bound to this window; the globals
  // file is read; both session clocks stand at 0; the floor is built for the session's
  // restaurant and mode; the touch handlers register.
  TGame();
  ~TGame() override;

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;

  // The creation function for the window type; its address is the class id.
  static FW51::TWindow* Create();
  static const void* ClassId();

  // Once the window file's children exist: the first level starts and its intro opens; the
  // animation runs every 16 ms.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // The floor, drawn in depth order; changes nothing.
  void Draw() override;
  // 1002: consumed, nothing more; 1004: the music starts again, consumed.
  bool OnMessage(FW51::TMessage* message) override;
  // One frame: the level phases, and in play the steps the frame's time allows. Always true.
  bool Animate() override;
  // Play input, in the window's coordinates. A press in play taps a station, picks a party or
  // begins a ticket drag; true when it was used.
  bool OnMouseDown(const FW51::TPoint& point) override;
  // Always false.
  bool OnMouseUp(const FW51::TPoint& point) override;
  // True only when the move picked a party up.
  bool OnMouseMove(const FW51::TPoint& point) override;
  // The mouse over the floor without a press: the click cursor over a station, the grab hand
  // over a party that a press would pick, the arrow elsewhere. Nothing is picked; true.
  bool OnPointerQuery(const FW51::TPoint& point) override;
  // The tracked mouse went away (the window lost the focus, the pointer left it with the button
  // up, a pop-up opened): its drag is cut short as a cancelled touch's is. A held pointer that
  // only left the screen drags on.
  bool OnMouseLeave() override;
  // (0, 0, 1024, 768); false (nothing written) for a null rectangle.
  virtual bool GetPlayArea(FW51::TRect* rect);
  // Lays the HUD out for the two-player status.
  virtual void UpdateHudLayout();

  // One simulation step of dt seconds (the window always passes 0.02).
  virtual void Update(float dt);
  // (Re)starts the level on the floor: its reset, an empty command queue, the line, the scores.
  void StartLevel();
  // Play begins: phase 0, the schedule starts, the game clock from 0.
  void BeginPlay();
  // Every table and bar seat group is made dirty when the level starts dirty.
  void ApplyStartDirty();
  // The first count parties of the line flash one after another.
  virtual void BoostWaitingParties(int count);
  // Pauses (true) or runs (false) the session clock and the open cooking window's sounds;
  // nothing without a floor.
  void PauseGame(bool on);
  // Stores the current level as the last one played, once per window; never in endless mode.
  void UpdateCurrentLevel();
  // The text and picture children of "upgradewindow" get the alpha.
  void FadeUpgradeWindow(float alpha);
  // The food counters, then the station list: the first hit gets a go-to command; true when a
  // station took the tap.
  bool TryStationTap(const FW51::TPoint& point);
  // A floor debug outline: four rectangles 2 px thick along the edges, in one colour.
  void DrawTouchArea(const FW51::TRect& rect);
  // Whether stations new to this level are shown in the current phase.
  bool StationsShown() const;

  // Lua functions (game_lua.cpp).
  void SetupUpgradeScreen();
  void GoToNextLevel();
  void RestartLevel();
  void DoSkipTutorial() {}
  void ReleaseGameAssets();
  void LoadGameAssets();
  void DecorButton();
  void ShowWelcomeBanner();
  void WinLevel();
  void ActivateCheat(const FW51::str& command);
  void SetTwoPlayerStatus(bool on);
  bool FirstTwoPlayerInSession();

  // The in-game display (game_hud.cpp).
  // Player 0's scoreboard "scoreboard0" and player 1's "scoreboard1", each while enabled. The
  // step's refresh (always false) leaves a board whose values are as last filled.
  void RefreshScoreboards(bool always = true);
  // The level number, the goal or expert line, the level score and the player's name (a name
  // too long for the board at a legible size cut with an ellipsis).
  void FillScoreboard(FW51::TWindow* board, int player);
  // The profile's current user (as markup that shows the name as typed), or the computer's name.
  FW51::str GetPlayerNameText(int player, bool computer);
  // Each named window (the list ends with an empty name) is shown or hidden, and moved to its
  // position plus the offset; a missing one is skipped.
  struct THudPlacement {
    const char* name;
    int x;
    int y;
  };
  void PlaceHudWindows(const THudPlacement* list, const FW51::TPoint& offset, bool hide);
  // The first text of the name below the screen turns by the angle (degrees) about (75, 38).
  void RotateHudText(const char* name, float degrees);
  // The banner's text graphic, for the banner layer to draw.
  FW51::TTextGraphic* GetBannerGraphic(int banner) { return banners[banner].get(); }

  TGameFloor* GetFloor() const { return floor.get(); }
  TCommandQueue& GetCommandQueue() { return commandQueue; }
  const FW51::TXmlDocument& GetGlobals() const { return globals; }
  TUpgradeCatalog& GetUpgradeCatalog() { return upgradeCatalog; }
  // The heroine of the current player.
  TNelo* GetCurrentHeroine();
  std::uint32_t GetStepAccumulator() const { return stepAccumulator; }
  float GetWelcomeBannerTimer() const { return welcomeBannerTimer; }
  const FW51::TTextGraphic* GetBanner(int banner) const { return banners[banner].get(); }
  FW51::TWindow* GetScreenFade() const { return screenFade; }
  bool IsDrawingTouchAreas() const { return drawTouchAreas; }
  // No more guests will come and the session has run its first second: the closed sign hangs
  // (and the door's "open" text, the window kOpenClosed, is hidden).
  bool IsClosedSignShown() const;
  void SetDrawingTouchAreas(bool on) { drawTouchAreas = on; }
  bool IsCurrentLevelRecorded() const { return currentLevelRecorded; }
  const std::shared_ptr<FW51::TSound>& GetGoalSound() const { return goalSound; }
  const std::shared_ptr<FW51::TSound>& GetExpertSound() const { return expertSound; }
  const std::shared_ptr<TStationTouchHandler>& GetStationTouchHandler() const {
    return stationTouch;
  }
  const std::shared_ptr<TSeatingTouchHandler>& GetSeatingTouchHandler() const {
    return seatingTouch;
  }
  const TUpgradeTuning& GetUpgradeTuning() const { return tuning; }
  // The process-wide two-player status.
  static bool GetTwoPlayerStatus();
  // The two-player status and the first-call answer as at program start (for a new run in one
  // process, as the tests make).
  static void ResetTwoPlayerState();

  // Whether the current endless level defines a further table layout.
  bool HasNextLayout() const;

  // The level's intro and end (game_level_end.cpp).
  // The background child that does not fit the game mode goes.
  void RemoveOtherLevelBackground();
  // The intro screen opens in a new modal window over the paused game.
  void ShowLevelIntro();
  // After every step: closing time of a story level, the upgrade offer of an endless one.
  void CheckLevelEnd(float dt);
  // The level-over screen opens with the outcome; the statistics or the high score are kept.
  void EndLevel();
  // Fills the level-over screen of the modal window (its child "leveloverwin").
  void CompleteLevel(FW51::TWindow* window, bool passed, bool failed, bool showHighScore);
  // Fills the level-over screen of the modal window from the level's statistics; false when it
  // has no such screen. Its lines add up to the score: every action's points count as service,
  // and the penalties show what they took, since the score never falls below the level's start.
  bool FillLevelOver(FW51::TWindow* window, const TLevelStats& stats, bool passed, bool failed,
                     bool showHighScore);
  // Submits player 0's score to the local high scores; true when the high-score button should
  // show (the score is at least the player's best and scores are not local only).
  bool SubmitHighScore();
  // The medals earned, as elements <medal name="..." per="game"/> one after another.
  FW51::str BuildMedalList() const;
  // Keeps the medals built now when they differ from the kept ones.
  void UpdateMedalList();
  const FW51::str& GetMedalList() const { return medalsAtStart; }
  // The label of the level in the play metrics, "Level_%02d".
  FW51::str GetLevelMetricLabel() const;
  // What happened in the day so far, for its end card: the score keeper's counts with what the
  // floor shows now (spills and busts left, the phone's helper).
  TDayStats GetDayStats() const;
  // Player 0's score above the level's score floor; setting it replaces the score.
  int GetLevelScore() const;
  void SetLevelScore(int amount);

  // Upgrades during play.
  // The upgrade window goes and the upgrade clock pauses.
  void HideUpgradeWindow();
  // The decor texts of item index (from 0) of the current restaurant; cleared for index < 0.
  void ShowDecorInfo(int index);
  // Sets up the upgrade picker window: registered by the game's start-up, which knows the
  // picker (true when the window was a picker).
  using TUpgradePickerSetup = bool (*)(FW51::TWindow* picker, TGame* game, bool tutorialOn);
  static void SetUpgradePickerSetup(TUpgradePickerSetup setup);

  // Upgrade hooks.
  void AddNextLayoutTables() override;
  void SetHeroineSpeedMultiplier(float multiplier) override;
  void SetPatienceMultiplier(float multiplier) override;
  // Also sets the maitre d' flag.
  void SetLinePatienceMultiplier(float multiplier) override;
  void EnableBench(float patienceMultiplier, bool luxury) override;
  // Changes nothing.
  void SetFoodReadyTime(float seconds) override;
  void EnableDrinkStation(float refreshSeconds, int moodPoints) override;
  void EnablePodium(float chargeSeconds, float activeSeconds, float delaySeconds, int moodPoints,
                    int parties) override;

 private:
  // Pauses the game when the application leaves and opens the pause screen when it returns.
  class TPauseListener : public FW51::TMessageListener {
   public:
    explicit TPauseListener(TGame* game) : game(game) {}
    bool OnMessage(FW51::TMessage* message) override;

   private:
    TGame* game;
  };

  // The game's screen, whose windows (the fade, the HUD, the coin jar, the window file's own
  // children) the window looks up by name: the parent, or the window itself without one.
  FW51::TWindow* Screen() { return parent ? parent : this; }

  // game_lua.cpp
  void RegisterLuaFunctions();

  // In endless mode a bought upgrade stays for the rest of the run: after a level reset has
  // switched the floor's stations back, the hooks are given again what they were given.
  void ReapplyUpgrades();

  // game_step.cpp: the phases' handlers, and parts of the step.
  void UpdateLevelDone(float dt);
  void UpdateFadeIn(float dt);
  void UpdateLeaveDecor(float dt);
  void UpdateDecorReveal(float dt);
  void UpdateFadeToIntro(float dt);
  void UpdateIntroFade(float dt);
  // The restaurant's last level was won: the main menu, then the next restaurant's choice or
  // the story's end.
  void LeaveRestaurant();
  void UpdateMuseumFlights(float dt);
  // Every flying object moves; one the heroine has taken is deleted.
  void UpdateFlyingObjects(float dt);
  // Step 15: the service stations, the ticket station and the dish cart.
  void UpdateStations(float dt);
  void UpdateShake(float dt);
  // Steps 12 and 13: the eating stations; true when a party walked out angry.
  bool UpdateEatingStations(float dt);
  // The bar's free seat groups merge; a spill that goes with a merged group is counted.
  void MergeBarSeatGroups();
  // Step 18: the first six parties of the line; true when one left.
  bool UpdateWaitingLine(float dt);
  void UpdateGoalTimers(float dt);
  // Every table takes the upgrade level, the scene the background state.
  void ShowDecor(int tableUpgradeLevel, int backgroundState);
  // The intro opens over the half-black game.
  void OpenLevelIntro();
  void SetFade(float alpha);
  void BindCoinJar();
  // The HUD's windows for one or two players, for the display's orientation (game_hud.cpp).
  void LayOutHud(bool twoPlayers);
  static void ResetTwoPlayerStatus();

  // game_input.cpp
  // Picks the first of the line's first six parties under the point (standing ones first, then
  // the bench); true when one was picked.
  bool PickParty(const FW51::TPoint& point);
  // The party that PickParty would pick at the point, without picking it; null when none.
  // onBench tells which pass found it.
  TParty* PartyAt(const FW51::TPoint& point, bool* onBench) const;
  // The dragged party follows the point over the tables and the bench.
  void DragTo(const FW51::TPoint& point);
  // The drag ends at the point: a seat command, the bench, or back to the line.
  void DropAt(const FW51::TPoint& point);
  // The point lies on a table the tutorial's current step does not allow.
  bool IsRefusedByTutorial(const FW51::TPoint& point) const;
  // Whether a food counter or a station of the list answers the point (nothing queued), as
  // the floor's tutorial lets it, or as it would without one (null).
  bool IsOverStation(const FW51::TPoint& point);
  bool IsOverStation(const FW51::TPoint& point, ITutorial* tutorial);
  // The floor's hover table while it is still one of its eating stations; else none.
  TEatingStation* HoverTable() const;
  // Ends the drag of a party that left the line.
  void EndDragOf(const TParty* party);
  // A party's drag cut short: the party goes back to its place, never to a table.
  void CancelPartyDrag();
  // The touch's point in this window's coordinates.
  FW51::TPoint TouchPoint(const FW51::TTrackedTouch& touch) const;
  // This window's modal window is the top one.
  bool IsOnTop() const;
  // The touch is this window's: its modal window is the top one and no window made over the
  // floor (the phone's call panel, the cooking toggle) lies at the touch's point, and it is not
  // meant for the cooking window that has just closed.
  bool TakesTouch(const FW51::TTrackedTouch& touch) const;
  // A press (in this window's coordinates) where the cooking window was a moment before its
  // finished dish closed it.
  bool IsPressForClosedCookingWindow(const FW51::TPoint& point) const;
  void SetCursor(int index);
  void SetMouseTrack(bool on);

  // game_draw.cpp
  void DrawStationLayer();
  void DrawClosedSign();
  void DrawWaitingLine();
  // Whether the station is shown: StationsShown, or the level before had it.
  bool Shows(int previousStation) const;

  FW51::str medalsAtStart;
  std::unique_ptr<TGameFloor> floor;
  TCommandQueue commandQueue;
  FW51::TXmlDocument globals;
  TUpgradeCatalog upgradeCatalog;
  std::shared_ptr<FW51::TSound> goalSound;
  std::shared_ptr<FW51::TSound> expertSound;
  // The full-screen fade of the game screen; not owned.
  FW51::TWindow* screenFade = nullptr;
  // Owned by the window manager's listener list while it is there.
  TPauseListener* pauseListener = nullptr;
  std::array<std::shared_ptr<FW51::TTexture>, 3> heldTextures;
  float welcomeBannerTimer = 0;
  std::uint32_t stepAccumulator = 0;
  // What a scoreboard was last filled with: formatting its texts every step is most of the
  // HUD's cost, and the values change a few times a minute. The player's name is not among
  // them: it changes only between levels, whose start fills the boards anew.
  struct TScoreboardValues {
    bool filled = false;
    bool endless = false;
    int sessionLevel = 0;
    int goalsReached = 0;
    int levelScore = 0;
    int goal = 0;
    int expertGoal = 0;
    bool computer = false;
    bool operator==(const TScoreboardValues&) const = default;
  };
  TScoreboardValues ScoreboardValues(int player) const;
  std::array<TScoreboardValues, 2> scoreboardsFilled{};
  std::array<std::unique_ptr<FW51::TTextGraphic>, kBannerCount> banners;
  bool drawTouchAreas = false;
  bool currentLevelRecorded = false;
  // The door's "open" text is hidden while the closed sign hangs.
  bool openTextHidden = false;
  // The floor's per-frame draw list, from the screens.
  std::shared_ptr<TFloorDrawList> drawList;
  std::shared_ptr<TStationTouchHandler> stationTouch;
  std::shared_ptr<TSeatingTouchHandler> seatingTouch;
  TUpgradeTuning tuning;
  // The Lua functions are bound to this window while it lives.
  FW51::TLuaBindingOwner luaOwner;
};
