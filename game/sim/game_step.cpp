// The level phases and the simulation step of the game window: Animate measures each frame on
// the session clock, leads the level through its fades, decor reveal and intro, and in play runs
// one step for every whole 20 ms of the frame's time, keeping the rest; the step moves the game
// clock by exactly 20 ms and updates the floor in one fixed order, ending with the floor's
// animation tick.
#include <algorithm>

#include "core/platform.h"
#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/session/unlock_manager.h"
#include "game/sim/coin_jar.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/game_screens.h"
#include "game/sim/granny.h"
#include "game/sim/level_manager.h"
#include "game/sim/noise_ring.h"
#include "game/sim/party.h"
#include "game/sim/restaurant_list.h"
#include "game/sim/score_manager.h"
#include "game/sim/sim_time.h"
#include "game/stations/bar.h"
#include "game/stations/bus_boy.h"
#include "game/stations/dessert_station.h"
#include "game/stations/dish_cart.h"
#include "game/stations/drink_station.h"
#include "game/stations/drink_server.h"
#include "game/stations/eating_station.h"
#include "game/stations/entertainer.h"
#include "game/stations/flying_object.h"
#include "game/stations/food_station.h"
#include "game/stations/hostess.h"
#include "game/stations/nelo.h"
#include "game/stations/podium.h"
#include "game/stations/rose_station.h"
#include "game/stations/snack_station.h"
#include "game/stations/ticket_station.h"
#include "game/stations/tutorial_interface.h"
#include "script/clock.h"
#include "sound/sound.h"
#include "windows/modal_window.h"
#include "windows/text.h"
#include "windows/window_manager.h"

using FW51::str;

namespace {

// The restaurant whose first story level sends flying objects over the tables.
constexpr const char* kMuseum = "museum";
// The first comes 5 s into play, the next at 25 s, then one every 10 s.
constexpr float kMuseumDelay = 15.0f;
// Length of one time slot in UpdateMuseumFlights; a flight is due when a step crosses from one
// slot into the next.
constexpr float kMuseumInterval = 10.0f;
// Used for both x and y of the point where a flight starts.
constexpr float kFlightStart = 20.0f;
// Fades.
constexpr float kLevelDoneTime = 1.0f;
// The fade clears by one per second, so stopping after 0.5 s leaves a restart at 0.5, which is
// already kIntroFade.
constexpr float kRestartFadeTime = 0.5f;
constexpr float kFadeInTime = 1.0f;
// Tied to the factor 2 in UpdateLeaveDecor: 1 - 2t reaches zero at 0.5 s. Change both together.
constexpr float kDecorFadeTime = 0.5f;
// With a reveal of 2 s this gives ten slots, old and new decor in turn, beginning with the old.
constexpr float kDecorBlinkTime = 0.2f;
constexpr float kDecorRevealTime = 2.0f;
// The intro fades move by one per second, so this time and kIntroFade must stay equal for them to
// end without a jump.
constexpr float kIntroFadeTime = 0.5f;
constexpr float kIntroFade = 0.5f;
constexpr float kBoostStagger = 0.25f;

constexpr const char* kUpgrade = "upgrade";
constexpr const char* kUpgradeAnim = "upgradeanim";
constexpr const char* kSkipTutorial = "skiptutorial";

TGameSession* Session() { return TGameSession::GetInstance(); }

FW51::TWindowManager* Windows() { return FW51::TWindowManager::GetInstance(); }

bool IsTutorialOn(const ITutorial* tutorial) { return tutorial && tutorial->IsEnabled(); }

}  // namespace

// Measures the time since the last frame and gives it to the current phase. Play turns it into
// fixed steps; the fading phases use it as it is.
bool TGame::Animate() {
  if (!floor) return true;
  TGameSession* session = Session();
  const std::uint32_t now = session ? session->GetSessionClock()->GetTime() : 0;
  // Unsigned subtraction, so the difference stays right when the clock's counter wraps. StartLevel
  // resets the stored time so that its own setup is not counted.
  const std::uint32_t elapsed = now - floor->GetLastClockTime();
  floor->SetLastClockTime(now);
  const float dt = static_cast<float>(elapsed) / 1000.0f;
  bool moved = elapsed > 0;
  switch (floor->GetLevelPhase()) {
    case ePhasePlaying:
      // A frame of 50 ms runs two steps and keeps 10 ms for the next frame. A frame that completes
      // no step changes nothing, so it asks for no redraw.
      stepAccumulator += elapsed;
      moved = stepAccumulator >= kStepMs;
      while (stepAccumulator >= kStepMs) {
        Update(kStepSeconds);
        stepAccumulator -= kStepMs;
        // A step may end the level, and the remaining time must not be played in another phase.
        // BeginPlay drops whatever is left over.
        if (floor->GetLevelPhase() != ePhasePlaying) break;
      }
      break;
    case ePhaseLevelDone:
      UpdateLevelDone(dt);
      break;
    case ePhaseFadeIn:
      UpdateFadeIn(dt);
      break;
    case ePhaseLeaveDecor:
      UpdateLeaveDecor(dt);
      break;
    case ePhaseDecorReveal:
      UpdateDecorReveal(dt);
      break;
    case ePhaseFadeToIntro:
      UpdateFadeToIntro(dt);
      break;
    // Lasts for one call: the intro was opened on entering this phase, and here the timer is only
    // cleared for UpdateIntroFade.
    case ePhaseIntro:
      floor->GetLevelState().perLevel.phaseTimer = 0;
      floor->SetLevelPhase(ePhaseIntroFade);
      break;
    case ePhaseIntroFade:
      UpdateIntroFade(dt);
      break;
    default:
      break;
  }
  FW51::TWindowManager* manager = Windows();
  if (moved && manager) manager->Invalidate();
  return true;
}

// The step

void TGame::Update(float dt) {
  if (!floor) return;
  TGameFloor& f = *floor;
  TGameSession* session = Session();
  ITutorial* tutorial = f.GetTutorial();
  TFloorLevelState& state = f.GetLevelState();
  TLevelManager& levelManager = *f.GetLevelManager();
  TScoreManager* score = f.GetScoreManager();

  // Runs before museumTimer moves on, because it works out the end of the step itself by adding
  // dt. Swapping the two lines would make each flight one step early.
  UpdateMuseumFlights(dt);
  state.perLevel.museumTimer += dt;
  if (session) {
    const std::shared_ptr<FW51::TClock>& clock = session->GetGameClock();
    // Moved in whole milliseconds rather than by the float dt, so no rounding builds up over a
    // long level.
    clock->SetTime(clock->GetTime() + kStepMs);
  }
  // A seating of the dragged party ends its drag, over a hover table that may have merged away.
  HoverTable();
  // Commands act after the game clock has moved and before the stations and characters update, so
  // this same step already works with their results.
  commandQueue.ApplyDue(f);
  if (session) session->AddPlayTime(dt);
  UpdateShake(dt);
  SetFade(0);

  // An active tutorial holds back the schedule of arriving parties, except while it is waiting for
  // the start.
  if (!IsTutorialOn(tutorial) || tutorial->IsWaitingForStart()) {
    if (levelManager.UpdateSchedule(dt, f.GetWaitingLine(), f.GetParties(),
                                    IsTutorialOn(tutorial))) {
      if (tutorial) tutorial->OnEvent(eTutorialGroupArrived, -1);
      f.LayoutWaitingLine();
    }
  }
  for (TNelo* heroine : f.GetHeroines()) {
    // An entry in the list of heroines can be null, so each one is checked.
    if (heroine) heroine->Update(dt, f.GetStationList(), f.GetEatingStations(), score, tutorial);
  }
  f.GetBusBoy()->Update(dt, f.GetEatingStations(), f.GetDishCart());
  f.GetEntertainer()->Update(dt);
  f.GetHostess()->Update(dt);
  f.GetDrinkServer()->Update(dt, f.GetEatingStations());
  f.GetOven().Update(dt, f.GetFoodCounters(), tutorial, &f.GetGranny());
  // True when a seated party walked out. It is kept and joined with the waiting line's own result,
  // so the line is laid out at most once for both.
  bool lineChanged = UpdateEatingStations(dt);
  f.GetScene().Update(dt);
  UpdateStations(dt);
  if (f.GetPodium().Update(dt, f.GetWaitingLine())) {
    ++score->GetDay().podiumUses;
    BoostWaitingParties(f.GetPodium().GetPartiesBoosted());
  }
  f.GetGranny().Update(dt);
  // The call stands on the left on purpose: with lineChanged first, a true value would skip the
  // whole update of the waiting line.
  lineChanged = UpdateWaitingLine(dt) || lineChanged;
  if (lineChanged) f.LayoutWaitingLine();
  // If this changes the phase, the rest of the step still runs; Animate looks at the phase only
  // after Update returns.
  CheckLevelEnd(dt);
  score->Update(dt);
  if (TCoinJar* jar = f.GetCoinJar()) jar->Update(dt, *score, levelManager);
  state.perLevel.phaseTimer += dt;
  if (levelManager.GetLevelLength() > 0) {
    // In a tutorial the level grows as fast as its timer, so the time left stands still: 30 s into
    // a level of 120 s leaves 90 s, and ten seconds later 40 s of 130 s still leaves 90 s.
    if (IsTutorialOn(tutorial)) levelManager.SetLevelLength(levelManager.GetLevelLength() + dt);
    state.perLevel.levelTimeFraction =
        std::clamp(state.perLevel.phaseTimer / levelManager.GetLevelLength(), 0.0f, 1.0f);
  }
  UpdateGoalTimers(dt);
  if (welcomeBannerTimer > 0) welcomeBannerTimer += dt;
  // A ring's Update answers false when it is finished, and erasing its unique_ptr frees it.
  std::erase_if(f.GetNoiseRings(), [&f, dt](const std::unique_ptr<TNoiseRing>& ring) {
    return !ring->Update(dt, f.GetEatingStations());
  });
  UpdateFlyingObjects(dt);
  MergeBarSeatGroups();
  if (tutorial) tutorial->Update(dt);
  RefreshScoreboards(false);
  // openTextHidden remembers what the window shows now, so the label is switched only when the
  // sign changes and not in each step.
  if (IsClosedSignShown() != openTextHidden) {
    openTextHidden = !openTextHidden;
    EnableChildWindow(Screen(), kOpenClosed, openTextHidden ? 0 : 1);
  }
  f.Tick();
}

// Steps the service stations in a fixed order. They are used without null checks, so the floor
// must have all of them, both snack stations included, even when the level's layout leaves some
// out.
void TGame::UpdateStations(float dt) {
  TGameFloor& f = *floor;
  const auto& heroines = f.GetHeroines();
  const auto& eating = f.GetEatingStations();
  f.GetDrinkStation()->Update(dt);
  f.GetRoseStation()->Update(dt);
  f.GetDessertStation()->Update(dt, eating, heroines);
  for (int variant = 0; variant < 2; ++variant) f.GetSnackStation(variant)->Update(dt, eating);
  // The high chairs get the floor's tables only; the list of eating stations also holds the bar's
  // seat groups.
  std::vector<TEatingStation*> tables;
  for (const auto& table : f.GetTables()) tables.push_back(table.get());
  f.GetHighChairStation().Update(dt, tables, heroines);
  f.GetMopStation().Update(dt, eating, heroines);
  f.GetTicketStation()->Update(dt, heroines);
  f.GetDishCart()->Update(dt, heroines);
}

void TGame::UpdateMuseumFlights(float dt) {
  TGameFloor& f = *floor;
  TGameSession* session = Session();
  if (!session || session->GetCurrentGameMode() != TGameSession::kStoryMode ||
      session->GetCurrentLevel() != 0 || !(session->GetCurrentRestaurant() == str(kMuseum)))
    return;
  const auto& flights = f.GetFlyingObjects();
  // While a flight is in the air a due one is dropped, not put off, because museumTimer keeps
  // running past the crossing.
  if (std::any_of(flights.begin(), flights.end(),
                  [](const auto& flight) { return flight->IsInTheAir(); }))
    return;
  const float a = f.GetLevelState().perLevel.museumTimer - kMuseumDelay;
  const float b = a + dt;
  // Conversion to int cuts toward zero, so the slot numbered 0 runs from -10 to 10 and is twice as
  // long. That gives crossings at 5 s and 25 s of the timer, and then one each 10 s.
  if (static_cast<int>(a / kMuseumInterval) == static_cast<int>(b / kMuseumInterval)) return;
  if (f.GetTables().empty()) return;
  // The check for an empty list above also protects this modulo from a division by zero.
  const size_t pick = session->GetRandom().GenRand() % f.GetTables().size();
  f.AddFlyingObject(std::make_unique<TFlyingObject>(FW51::TVec2(kFlightStart, kFlightStart),
                                                    f.GetTables()[pick].get()));
}

// Taken flights are removed after the loop, since removing one inside it would disturb the list
// being walked.
void TGame::UpdateFlyingObjects(float dt) {
  for (const auto& flight : floor->GetFlyingObjects()) flight->Update(dt);
  floor->RemoveTakenFlyingObjects();
}

// One countdown serves two states in turn: shakeFrequency seconds of rest, then shakeLength
// seconds of shaking. Spills are decided once, when the shaking stops.
void TGame::UpdateShake(float dt) {
  TFloorLevelState& state = floor->GetLevelState();
  if (!state.shakeOn) return;
  state.shakeCountdown -= dt;
  // Below zero, allowing for the steps' rounding: an interval of 5 s ends in the 250th step.
  if (state.shakeCountdown >= kStepTimeSlack) return;
  if (!state.perLevel.shaking) {
    state.perLevel.shaking = true;
    ++floor->GetScoreManager()->GetDay().shakes;
    state.shakeCountdown = state.shakeLength;
    return;
  }
  state.perLevel.shaking = false;
  state.shakeCountdown = state.shakeFrequency;
  TGameSession* session = Session();
  // Spills need a level with a mop to clean them and a session to supply the random numbers.
  if (!floor->GetLevelManager()->GetLayout().HasMop() || !session) return;
  for (const auto& table : floor->GetTables()) {
    // Passes over tables that are already spilled, and those that are clean with nobody seated.
    if (table->IsSpilled() || (!table->GetSeatedParty() && !table->IsDirty())) continue;
    // shakeSpill is a percentage. The draw is 0 to 99, so with 30 the draws 0 to 29 spill the
    // table; 0 spills none and 100 spills each table that gets this far.
    if (static_cast<float>(session->GetRandom().GenRand() % 100) >= state.shakeSpill) continue;
    table->Spill();
    ++floor->GetScoreManager()->GetDay().spills;
  }
}

void TGame::MergeBarSeatGroups() {
  TGameFloor& f = *floor;
  if (!f.GetBar()) return;
  const auto spilled = [&f] {
    return std::count_if(f.GetEatingStations().begin(), f.GetEatingStations().end(),
                         [](const TEatingStation* station) { return station->IsSpilled(); });
  };
  // Counted before the merge, because groups that become one may take a spill with them. Two
  // spilled groups joined into one spilled group count as one vanished spill.
  const auto before = spilled();
  if (!f.GetBar()->MergeFreeSeatGroups(f.GetHeroines())) return;
  // Must come before spilled() is called again, as the old lists may still point to groups that
  // the merge removed.
  f.RebuildStationLists();
  // The merged group's stand spot, on the lane beside the bar's island.
  f.UpdateWalkingFloor();
  f.GetScoreManager()->GetDay().spillsVanished += static_cast<std::int32_t>(before - spilled());
}

// Returns true when at least one party walked out. Other ways of leaving free the table's area but
// do not count here.
bool TGame::UpdateEatingStations(float dt) {
  TGameFloor& f = *floor;
  const TLevelLayout& layout = f.GetLevelManager()->GetLayout();
  const int snackKinds = layout.HasSecondSnack() ? 2 : 1;
  bool ditched = false;
  bool mergeBar = false;
  bool replayMove = false;
  // A copy: a station may leave the list while the list is walked.
  const std::vector<TEatingStation*> stations = f.GetEatingStations();
  for (TEatingStation* station : stations) {
    // Taken before the station forgets its party, so the party's area can be freed.
    const TParty* party = station->GetSeatedParty();
    const int result = station->Update(dt, f.GetHeroines(), f.GetFoodCounters(),
                                       f.GetScoreManager(), f.GetTutorial(), &f.GetNoiseRings(),
                                       layout.HasMop(), layout.HasDessert(), snackKinds);
    if (result == TEatingStation::kStillSeated) continue;
    f.ReleaseTableArea(party, station);
    if (result != TEatingStation::kPartyDitched) continue;
    ditched = true;
    // Takes away the first served dish waiting for this table; the orders still with the oven are
    // cancelled separately below.
    for (TFoodStation* slot : f.GetFoodCounters()) {
      if (slot->HasFood() && slot->GetTableId() == station->GetTableId()) {
        slot->Clear();
        break;
      }
    }
    f.GetOven().CancelTableOrders(station->GetTableId());
    TBar* bar = f.GetBar();
    if (!bar) continue;
    mergeBar = true;
    TEatingStation* hover = HoverTable();
    // Applies when a party is being dragged over one seat group of the bar while another group has
    // just emptied. The coming merge may remove the hovered group, so the hover is taken back
    // first.
    if (bar->OwnsSeatGroup(station) && f.GetDragState() == 1 && hover && hover != station &&
        bar->OwnsSeatGroup(hover)) {
      hover->SetHoverParty(nullptr);
      f.SetHoverTable(nullptr);
      if (TParty* dragged = f.GetDraggedParty()) {
        // The party goes back under the pointer, less the point where it was grabbed: a pointer at
        // (400, 300) and a grab offset of (12, 40) place it at (388, 260).
        const FW51::TPoint at = f.GetLastDragPoint();
        const FW51::TPoint grab = f.GetGrabOffset();
        dragged->PlaceInLine(FW51::TPoint(at.x - grab.x, at.y - grab.y), false);
      }
      replayMove = true;
    }
  }
  if (mergeBar) {
    // Left until the loop is over, because the copied list holds plain pointers and a merge could
    // remove groups still to be visited.
    MergeBarSeatGroups();
    // Repeats the last pointer position, so the hover is found again among the merged groups
    // without the player moving.
    if (replayMove) OnMouseMove(f.GetLastDragPoint());
  }
  return ditched;
}

bool TGame::UpdateWaitingLine(float dt) {
  TGameFloor& f = *floor;
  const TLevelLayout& layout = f.GetLevelManager()->GetLayout();
  const int snackKinds = layout.HasSecondSnack() ? 2 : 1;
  TWaitingLine& line = f.GetWaitingLine();
  // Only the first kActiveLineParties parties are updated; those further back do not run their
  // time down. The copy allows parties to be erased from the line inside the loop.
  const std::vector<TParty*> front(
      line.begin(), line.begin() + static_cast<std::ptrdiff_t>(
                                       std::min<size_t>(line.size(), kActiveLineParties)));
  bool left = false;
  for (TParty* party : front) {
    // True means the party stays. Otherwise it leaves here, and the steps below clear the bench,
    // the score and any drag.
    if (party->Update(dt, f.GetScoreManager(), f.GetTutorial(), &f.GetNoiseRings(), false,
                      layout.HasDessert(), snackKinds))
      continue;
    if (party->IsOnBench()) party->LeaveBench(&f.GetBench());
    // Read before the party is taken out of the line, so the penalty appears where it stood.
    const FW51::TPoint at = party->GetPosition();
    f.GetScoreManager()->AddPenalty(0, party->GetLeavePenalty(), static_cast<float>(at.x),
                                    static_cast<float>(at.y));
    f.GetScoreManager()->CountGroupLeft(*party, false, true);
    // A leaving party may be the one being dragged, so its drag ends before it is erased from the
    // line.
    EndDragOf(party);
    line.erase(std::find(line.begin(), line.end(), party));
    left = true;
  }
  return left;
}

// A timer of zero means the goal is not reached; above zero it holds the seconds since it was.
void TGame::UpdateGoalTimers(float dt) {
  TFloorLevelState::TPerLevel& level = floor->GetLevelState().perLevel;
  const TScoreManager& score = *floor->GetScoreManager();
  // The points of this level alone: a total of 2510 with a floor of 2000 gives 510, which meets a
  // goal of 500.
  const int levelScore = score.GetScore(0) - score.GetState().scoreFloor[0];
  const TLevelManager& manager = *floor->GetLevelManager();
  const struct {
    int mark;
    float& timer;
    const std::shared_ptr<FW51::TSound>& sound;
  } marks[] = {{manager.GetGoal(), level.goalTimer, goalSound},
               {manager.GetExpertGoal(), level.expertTimer, expertSound}};
  for (const auto& mark : marks) {
    if (levelScore < mark.mark) {
      // Falling below the goal, for instance through a penalty, clears the timer, so reaching it
      // again plays the sound again.
      mark.timer = 0;
      continue;
    }
    if (mark.timer == 0 && mark.sound) mark.sound->Play(false, 0);
    mark.timer += dt;
  }
}

// Level start and play

void TGame::StartLevel() {
  if (!floor) return;
  TGameSession* session = Session();
  // Stopped during the setup and started again near the end, where its time is also stored for
  // Animate.
  if (session) session->GetSessionClock()->Pause();
  BindCoinJar();
  EnableChildWindow(Screen(), kUpgrade, 0);
  EnableChildWindow(Screen(), kUpgradeAnim, 0);
  // The kitchen starts empty: nothing cooks, so Cook waits for the first order.
  EnableChildWindow(Screen(), TOven::kToggleButton, 0);
  // A drag that a level's end cut short is over.
  SetMouseTrack(false);
  floor->SetDragState(0);
  floor->ResetForLevel(&globals);
  // A night stays behind its level's end card until the next level (or the same again) starts.
  floor->GetScene().ShowFlashlightCover(floor->GetLevelManager()->HasFlashlight());
  // Comes after ResetForLevel. For an endless restart, UpdateLevelDone has already emptied the
  // catalog and the tuning by now.
  ReapplyUpgrades();
  commandQueue.Clear();
  floor->LayoutWaitingLine();
  // The loop below walks the station list, so the list must match the reset floor first.
  floor->RebuildStationLists();
  for (IStation* station : floor->GetStationList()) station->ResetPendingVisits();
  floor->GetScoreManager()->BeginLevel();
  // The jar shows the new level's score (none yet) from its intro on, after a won level as
  // after a restart.
  if (TCoinJar* jar = floor->GetCoinJar())
    jar->Update(0, *floor->GetScoreManager(), *floor->GetLevelManager());
  RefreshScoreboards();
  if (session && (session->GetCurrentLevel() == 0 || session->GetCurrentLevel() == 1))
    SetTwoPlayerStatus(false);
  UpdateHudLayout();
  TUnlockManager::GetInstance()->UpdateUnlockStates();
  if (session) {
    session->GetSessionClock()->Start();
    floor->SetLastClockTime(session->GetSessionClock()->GetTime());
  }
  if (auto* text = FW51::window_cast<FW51::TText>(Screen()->FindChild(kOpenClosed, -1))) {
    FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
    if (strings) text->SetLabel(strings->GetString(kOpenLabel));
    EnableWindow(text, 1);
  }
  // Matches the label just shown. Update compares against this flag, and a stale value would delay
  // or miss the change to closed.
  openTextHidden = false;
  if (!IsTutorialOn(floor->GetTutorial())) EnableChildWindow(Screen(), kSkipTutorial, 0);
  floor->GetScene().StartMusic();
}

// The last step from intro to play. The phase timer starts at zero and from here on measures the
// level's play time.
void TGame::BeginPlay() {
  if (!floor) return;
  SetFade(0);
  floor->GetLevelState().perLevel.phaseTimer = 0;
  floor->SetLevelPhase(ePhasePlaying);
  stepAccumulator = 0;
  // Cleared only now, because UpdateLevelDone and UpdateFadeIn both need it on the way here.
  floor->GetLevelState().restart = false;
  // Taps made before play began are not kept for it.
  commandQueue.Clear();
  floor->GetLevelManager()->StartSchedule();
  if (TGameSession* session = Session()) session->GetGameClock()->Reset();
}

// UpdateFadeIn calls this for a new level other than the first, not for a restart. Tables and bar
// seat groups also get a spill if the level has a mop.
void TGame::ApplyStartDirty() {
  if (!floor || !floor->GetLevelManager()->StartsDirty()) return;
  const bool spill = floor->GetLevelManager()->GetLayout().HasMop();
  for (const auto& table : floor->GetTables()) table->MakeDirty(spill);
  if (TBar* bar = floor->GetBar()) {
    for (const auto& group : bar->GetSeatGroups()) group->MakeDirty(spill);
  }
}

void TGame::BoostWaitingParties(int count) {
  if (!floor) return;
  int index = 0;
  for (TParty* party : floor->GetWaitingLine()) {
    if (index >= count) break;
    if (party != floor->GetDraggedParty())
      party->StartBoostFlash(kBoostStagger * static_cast<float>(index));
    // Counts the dragged party too, although it does not flash. With a count of 3 and the second
    // party dragged, the first flashes at once and the third after 0.5 s.
    ++index;
  }
}

void TGame::OpenLevelIntro() { ShowLevelIntro(); }

// Phases

void TGame::UpdateLevelDone(float dt) {
  PauseGame(false);
  TFloorLevelState& state = floor->GetLevelState();
  float& t = state.perLevel.phaseTimer;
  t += dt;
  // The timer in seconds serves as the alpha, so the screen is fully black after one second, just
  // when the level is exchanged.
  SetFade(std::min(1.0f, t));
  if (t <= kLevelDoneTime) return;
  t = 0;
  floor->SetLevelPhase(ePhaseFadeIn);
  TLevelManager& manager = *floor->GetLevelManager();
  TGameSession* session = Session();
  if (state.restart) {
    // An endless game starts over from nothing: tables, bar and upgrades are dropped before the
    // level is loaded again. A story restart keeps them.
    if (session && session->GetCurrentGameMode() == TGameSession::kEndlessMode) {
      floor->GetTables().clear();
      floor->GetOwnedBar().reset();
      // Tables and bar are gone, so the lists that point to them are rebuilt at once.
      floor->RebuildStationLists();
      upgradeCatalog.Reset();
      tuning = TUpgradeTuning();
    }
    manager.ReloadLevel();
    floor->GetScoreManager()->RestartLevel();
    StartLevel();
    return;
  }
  const TLevelLayout& layout = manager.GetLayout();
  // Taken before AdvanceLevel, after which the layout and the background state belong to the next
  // level. UpdateDecorReveal later shows this old background in turn with the new one.
  state.previousStations = {layout.HasDrinks(), layout.HasRoses(),       layout.HasDessert(),
                            layout.HasSnack(),  layout.HasSecondSnack(), layout.HasHighChair(),
                            layout.HasMop(),    layout.HasBench(),       layout.HasPhone(),
                            layout.HasPodium()};
  state.previousDecorState = manager.GetBackgroundState();
  if (manager.AdvanceLevel()) {
    StartLevel();
    return;
  }
  LeaveRestaurant();
}

// Called when the restaurant has no further level. It moves the session on to the next restaurant,
// then replaces the screen's windows by the main menu with another screen on top.
void TGame::LeaveRestaurant() {
  TGameSession* session = Session();
  const IRestaurantCatalog* catalog = TRestaurantList::GetCatalog();
  if (!session || !catalog) return;
  session->SetCurrentLevel(0);
  const int count = catalog->GetCount();
  // Numbers count from 1 but GetNameAt counts from 0, so the current number is the index of the
  // next restaurant. Of five, number 2 leads to index 2, the third; number 5 is the last and wraps
  // to index 0.
  const int number = catalog->GetNumber(session->GetCurrentRestaurant());
  // After the last restaurant there is none; the current one wraps round to the first.
  const bool wasLast = number >= count;
  if (count > 0) session->SetCurrentRestaurant(catalog->GetNameAt(wasLast ? 0 : number));
  // The map opens on the last level played: in the story that is now the next restaurant's first.
  if (!wasLast && session->GetCurrentGameMode() == TGameSession::kStoryMode)
    session->SetLastLevelPlayed(session->GetCurrentRestaurant(), 0);
  floor->GetScene().PauseMusic(true);
  FW51::TWindowManager* manager = Windows();
  FW51::TWindow* top = manager ? manager->GetTopModal() : nullptr;
  if (!top) return;
  // This window goes with the screen's children, at the window manager's next safe point.
  top->DeleteChildren();
  if (auto* modal = FW51::window_cast<FW51::TModalWindow>(top)) modal->ClearTasks();
  top->SetName(kMainMenuScript);
  manager->RunScriptInWindow(top, kMainMenuScript);
  // After the last restaurant the closing comic comes up instead of the choice of restaurant.
  const char* next = wasLast ? kEndComicScript : kChooseRestaurantScript;
  auto* modal = new FW51::TModalWindow();
  modal->SetName(next);
  manager->PushModal(modal);
  manager->RunScriptInWindow(modal, next);
}

void TGame::UpdateFadeIn(float dt) {
  TFloorLevelState& state = floor->GetLevelState();
  float& t = state.perLevel.phaseTimer;
  t += dt;
  float limit = kFadeInTime;
  if (state.restart) {
    SetFade(1.0f - t);
    limit = kRestartFadeTime;
  } else {
    SetFade(1.0f - std::min(1.0f, t));
  }
  if (t <= limit) return;
  t = 0;
  TGameSession* session = Session();
  // A new level after the first reveals its decor before the intro. The first level and a restart
  // have no change to show and go straight to the intro at half black.
  if (!state.restart && session && session->GetCurrentLevel() != 0) {
    ApplyStartDirty();
    floor->SetLevelPhase(ePhaseDecorReveal);
    return;
  }
  SetFade(kIntroFade);
  floor->SetLevelPhase(ePhaseIntro);
  OpenLevelIntro();
}

// Until 0.5 s the upgrade window fades, standing at half strength after 0.25 s. Then it is hidden
// and the reveal starts with its timer at zero.
void TGame::UpdateLeaveDecor(float dt) {
  float& t = floor->GetLevelState().perLevel.phaseTimer;
  t += dt;
  if (t < kDecorFadeTime) {
    floor->GetScene().Update(dt);
    FadeUpgradeWindow(1.0f - 2.0f * t);
    return;
  }
  HideUpgradeWindow();
  floor->SetLevelPhase(ePhaseDecorReveal);
  RefreshScoreboards();
  t = 0;
}

void TGame::ShowDecor(int tableUpgradeLevel, int backgroundState) {
  for (const auto& table : floor->GetTables()) table->SetUpgradeLevel(tableUpgradeLevel);
  floor->GetScene().SetBackgroundState(backgroundState);
}

void TGame::UpdateDecorReveal(float dt) {
  TFloorLevelState& state = floor->GetLevelState();
  float& t = state.perLevel.phaseTimer;
  t += dt;
  SetFade(0);
  TRestaurantScene& scene = floor->GetScene();
  TGameSession* session = Session();
  const int levelState = session ? session->GetBackgroundState(session->GetCurrentRestaurant()) : 0;
  // At 0.3 s the slot is 1, which is odd and shows the new decor; at 0.5 s it is 2 and shows the
  // old one again.
  const int slot = static_cast<int>(t / kDecorBlinkTime);
  state.perLevel.blink = slot % 2 == 1;
  if (state.perLevel.blink) {
    ShowDecor(scene.GetTableUpgradeLevel(), levelState);
  } else {
    ShowDecor(state.tableUpgradeCopy, state.previousDecorState);
  }
  if (t <= kDecorRevealTime) return;
  // From here the new decor is the settled one. ShowDecor is called once more below, since the
  // last slot may have left the old decor on show.
  scene.CommitDecorStates();
  floor->SetLevelPhase(ePhaseFadeToIntro);
  t = 0;
  ShowDecor(scene.GetTableUpgradeLevel(), levelState);
}

void TGame::UpdateFadeToIntro(float dt) {
  float& t = floor->GetLevelState().perLevel.phaseTimer;
  t += dt;
  // The alpha follows the timer up to 0.5 and is then set exactly to kIntroFade, so a long frame
  // cannot overshoot it.
  if (t <= kIntroFadeTime) {
    SetFade(t);
    return;
  }
  SetFade(kIntroFade);
  t = 0;
  floor->SetLevelPhase(ePhaseIntro);
  OpenLevelIntro();
}

void TGame::UpdateIntroFade(float dt) {
  float& t = floor->GetLevelState().perLevel.phaseTimer;
  t += dt;
  // Checked before the fade is set, as kIntroFade - t would be negative from here on. BeginPlay
  // clears the fade itself.
  if (t > kIntroFadeTime) {
    BeginPlay();
    return;
  }
  SetFade(kIntroFade - t);
}
