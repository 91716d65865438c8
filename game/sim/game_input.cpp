// Play input of the game window. A tap on a station queues a go-to command for the heroine:
// where tables and their guests are drawn, for the one drawn in front there
// (TGameFloor::StationAt). A waiting party is picked up, dragged over the tables and the bench
// and dropped, which queues a seat command at a table that takes it; a table that refuses it
// shows why while the party is over it and for a moment after. Two roads do the same: the
// pointer slots (the mouse's road, which also sets the cursor and drags the oven's tickets) and
// the touch handlers (the fingers' road). Only in play (phase 0) does input pick, tap or queue;
// a drag that play left behind only ends.
#include <algorithm>

#include "game/session/game_session.h"
#include "game/sim/customer.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/game_screens.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/stations/eating_station.h"
#include "game/stations/refusal_sign.h"
#include "game/stations/tutorial_interface.h"
#include "game/stations/waiting_bench.h"
#include "windows/button.h"
#include "windows/modal_window.h"
#include "windows/window_manager.h"

using FW51::TPoint;

namespace {

// A bench party is held by its top; others by their middle, below the heads.
constexpr int kBenchGrabY = -50;
constexpr int kGrabLift = 20;

TPoint Minus(const TPoint& a, const TPoint& b) { return TPoint(a.x - b.x, a.y - b.y); }

// Why the station refuses the party dragged over it, as its sign (ERefusalSign): fewer seats
// than guests, its guests still there or its dishes not cleared, or a couple away from a table
// for two. None where the tutorial refuses it (its step says so).
int DropRefusal(const TGameFloor& floor, const TParty& party, const TEatingStation& station) {
  const ITutorial* tutorial = floor.GetTutorial();
  if (tutorial && !tutorial->AllowsTable(station.GetTableId())) return eSignNone;
  if (station.GetSeatCount() < party.GetMemberCount()) return eSignTooSmall;
  if (station.GetSeatedParty() || station.IsDirty()) return eSignWait;
  return party.IsCouple() ? eSignTableForTwo : eSignNone;
}

// A table that takes the party dragged over it but whose chairs' colours the day refuses it:
// the drop there seats nobody.
bool RefusesColours(const TGameFloor& floor, const TParty& party, const TEatingStation& station) {
  const TLevelManager* levels = floor.GetLevelManager();
  return levels && levels->MustMatchColours() && !station.ColorsAllowParty(&party);
}

// The drag is over: a refusal shown stays for its moment.
void ReleaseDropRefusals(const TGameFloor& floor) {
  for (TEatingStation* station : floor.GetEatingStations()) station->ReleaseDropRefusal();
}

}  // namespace

bool TGame::TryStationTap(const TPoint& point) {
  if (!floor) return false;
  ITutorial* tutorial = floor->GetTutorial();
  int part = 0;
  bool foodCounter = false;
  if (IStation* station = floor->StationAt(point, tutorial, &part, &foodCounter)) {
    TCommand command;
    command.kind = eGoToStation;
    command.dueTime = TCommandQueue::CommandDueTime();
    command.target = static_cast<std::int32_t>(station->GetStationId());
    command.useArgument = part;
    command.player = floor->GetCurrentPlayer();
    commandQueue.Push(command);
    if (!foodCounter) station->AddPendingVisit();
    return true;
  }
  // A station that would take the click but for the tutorial: its step says so, unless the
  // click picks up a waiting party.
  if (tutorial && tutorial->IsEnabled() && IsOverStation(point, nullptr) &&
      !PartyAt(point, nullptr))
    tutorial->RefuseClick();
  return false;
}

bool TGame::IsOverStation(const TPoint& point) {
  return IsOverStation(point, floor->GetTutorial());
}

bool TGame::IsOverStation(const TPoint& point, ITutorial* tutorial) {
  return floor->StationAt(point, tutorial, nullptr) != nullptr;
}

TEatingStation* TGame::HoverTable() const {
  TEatingStation* hover = floor ? floor->GetHoverTable() : nullptr;
  if (!hover) return nullptr;
  const std::vector<TEatingStation*>& stations = floor->GetEatingStations();
  if (std::find(stations.begin(), stations.end(), hover) != stations.end()) return hover;
  // A bar seat group that merged away.
  floor->SetHoverTable(nullptr);
  return nullptr;
}

TParty* TGame::PartyAt(const TPoint& point, bool* onBench) const {
  const ITutorial* tutorial = floor->GetTutorial();
  if (tutorial && !tutorial->AllowsSeating()) return nullptr;
  for (const bool benchPass : {false, true}) {
    int walked = 0;
    for (TParty* party : floor->GetWaitingLine()) {
      if (walked++ >= kActiveLineParties) break;
      if (party->IsOnBench() != benchPass || !party->TakesGrabAt(point)) continue;
      if (onBench) *onBench = benchPass;
      return party;
    }
  }
  return nullptr;
}

bool TGame::PickParty(const TPoint& point) {
  bool benchPass = false;
  TParty* party = PartyAt(point, &benchPass);
  if (!party || !party->PickUp(point)) return false;
  floor->SetDragState(1);
  floor->SetDraggedParty(party, benchPass, party->GetPosition());
  TPoint& grab = floor->GetGrabOffset();
  if (benchPass || party->GetMembers().empty()) {
    grab = TPoint(0, kBenchGrabY);
  } else {
    const FW51::TRect first = party->GetMembers().front()->GetBounds();
    const int w = first.right - first.left;
    const int h = first.bottom - first.top;
    grab = TPoint(party->GetMemberCount() * w / 4, h / 2 + kGrabLift);
  }
  return true;
}

void TGame::DragTo(const TPoint& point) {
  TParty* party = floor->GetDraggedParty();
  if (!party) return;
  if (ITutorial* tutorial = floor->GetTutorial()) tutorial->OnEvent(eTutorialPartyPickedUp, -1);
  const TPoint inLine = Minus(point, floor->GetGrabOffset());
  TEatingStation* taker = nullptr;
  TEatingStation* refuser = nullptr;
  int refusal = eSignNone;
  for (TEatingStation* station : floor->GetEatingStations()) {
    if (!station->GetDropBounds().Contains(point)) continue;
    if (floor->CanSeatParty(party, station, true)) {
      taker = station;
      break;
    }
    if (!refuser) {
      refusal = DropRefusal(*floor, *party, *station);
      if (refusal != eSignNone) refuser = station;
    }
  }
  for (TEatingStation* station : floor->GetEatingStations())
    station->ShowDropRefusal(!taker && station == refuser ? refusal : eSignNone);
  if (TEatingStation* station = taker) {
    TEatingStation* hover = HoverTable();
    if (hover && hover != station) {
      hover->SetHoverParty(nullptr);
      party->PlaceInLine(inLine, false);
    }
    floor->SetHoverTable(station);
    station->SetHoverParty(party);
    party->PlaceAtTable(point, station);
    // The guests on the chairs they would take.
    if (RefusesColours(*floor, *party, *station)) station->ShowDropRefusal(eSignChairColours);
    return;
  }
  TWaitingBench& bench = floor->GetBench();
  if (bench.IsEnabled() && party->GetMemberCount() <= kMaxBenchParty &&
      bench.GetBounds().Contains(point) && party->SitOnBench(&bench, 0, 1.0f)) {
    // On the bench the party is at no table: a drop there seats nobody.
    if (TEatingStation* hover = HoverTable()) hover->SetHoverParty(nullptr);
    floor->SetHoverTable(nullptr);
    return;
  }
  if (TEatingStation* hover = HoverTable()) hover->SetHoverParty(nullptr);
  floor->SetHoverTable(nullptr);
  if (party->IsOnBench()) party->LeaveBench(&bench);
  party->PlaceInLine(inLine, false);
}

bool TGame::IsRefusedByTutorial(const TPoint& point) const {
  const ITutorial* tutorial = floor->GetTutorial();
  if (!tutorial) return false;
  for (const TEatingStation* station : floor->GetEatingStations()) {
    if (station->GetDropBounds().Contains(point) && !tutorial->AllowsTable(station->GetTableId()))
      return true;
  }
  return false;
}

void TGame::DropAt(const TPoint& point) {
  TParty* party = floor->GetDraggedParty();
  TEatingStation* hover = HoverTable();
  if (party && hover && party->IsAtTable()) {
    const bool refused = RefusesColours(*floor, *party, *hover);
    if (!refused && floor->GetLevelPhase() == ePhasePlaying) {
      TCommand command;
      command.kind = eSeatParty;
      command.dueTime = TCommandQueue::CommandDueTime();
      command.target = static_cast<std::int32_t>(hover->GetStationId());
      command.partyId = party->GetPartyId();
      command.seat = party->GetRequestedSeat();
      command.player = floor->GetCurrentPlayer();
      commandQueue.Push(command);
    }
    party->PlaceInLine(Minus(point, floor->GetGrabOffset()), false);
    floor->CancelDrag();
  } else if (party && party->IsOnBench() && party->IsAtTable()) {
    const TFloorLevelState& state = floor->GetLevelState();
    if (floor->IsDraggedFromBench()) {
      party->SitOnBench(&floor->GetBench(), 0, 1.0f);
    } else {
      party->SitOnBench(&floor->GetBench(), state.benchHeartBoost,
                        state.benchPatienceMultiplier * state.benchUpgradeMultiplier);
    }
  } else {
    floor->CancelDrag(party && IsRefusedByTutorial(point));
  }
  floor->SetDraggedParty(nullptr, false, floor->GetDragHomePoint());
  floor->SetHoverTable(nullptr);
  ReleaseDropRefusals(*floor);
}

void TGame::EndDragOf(const TParty* party) {
  if (!party || floor->GetDraggedParty() != party) return;
  ReleaseDropRefusals(*floor);
  floor->SetDragState(0);
  floor->SetDraggedParty(nullptr, false, floor->GetDragHomePoint());
  SetMouseTrack(false);
  if (TEatingStation* hover = HoverTable()) hover->SetHoverParty(nullptr);
  floor->SetHoverTable(nullptr);
}

bool TGame::IsPressForClosedCookingWindow(const TPoint& point) const {
  TPoint screenPoint = point;
  LocalToGlobal(screenPoint);
  return floor && floor->GetOven().IsPressForClosedWindow(screenPoint);
}

bool TGame::OnMouseDown(const TPoint& point) {
  if (!floor || floor->GetLevelPhase() != ePhasePlaying) return false;
  // A click meant for the cooking window that its finished dish has just closed.
  if (IsPressForClosedCookingWindow(point)) return true;
  floor->SetDragState(0);
  for (TParty* party : floor->GetWaitingLine()) party->ClearPick();
  if (TryStationTap(point)) {
    if (IGameScreens* screens = IGameScreens::Get()) screens->AdvanceClick();
    return true;
  }
  if (PickParty(point)) {
    SetMouseTrack(true);
    SetCursor(IGameScreens::kCursorGrab);
    return true;
  }
  // The ticket follows the pointer wherever it goes, over the cooking window too, until the
  // release.
  if (!floor->GetOven().BeginTicketDrag(point)) return false;
  SetMouseTrack(true);
  return true;
}

bool TGame::OnMouseMove(const TPoint& point) {
  if (!floor) return false;
  floor->GetLastDragPoint() = point;
  if (floor->GetDragState() == 1 && floor->GetDraggedParty()) {
    DragTo(point);
    floor->GetOven().SetDragPoint(point);
    return false;
  }
  if (IsOverStation(point)) {
    SetCursor(IGameScreens::kCursorClick);
    floor->GetOven().SetDragPoint(point);
    return false;
  }
  if (floor->GetLevelPhase() == ePhasePlaying && PickParty(point)) {
    SetMouseTrack(true);
    SetCursor(IGameScreens::kCursorGrab);
    return true;
  }
  floor->GetOven().SetDragPoint(point);
  SetCursor(IGameScreens::kCursorArrow);
  return false;
}

bool TGame::OnMouseUp(const TPoint& point) {
  if (!floor) return false;
  if (floor->GetDragState() == 1) DropAt(point);
  SetMouseTrack(false);
  floor->SetDragState(0);
  floor->LayoutWaitingLine();
  floor->GetOven().DropTicket(point);
  // The grab hand goes with the party: the cursor shows what is under the pointer now.
  OnPointerQuery(point);
  return false;
}

bool TGame::OnPointerQuery(const TPoint& point) {
  if (!floor || floor->GetDragState() == 1) return true;
  if (IsOverStation(point)) {
    SetCursor(IGameScreens::kCursorClick);
  } else if (floor->GetLevelPhase() == ePhasePlaying && PartyAt(point, nullptr)) {
    SetCursor(IGameScreens::kCursorGrab);
  } else {
    SetCursor(IGameScreens::kCursorArrow);
  }
  return true;
}

bool TGame::OnMouseLeave() {
  // A held pointer off the screen drags on, and its release ends the drag.
  const FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  if (manager && manager->IsHeldPointerLeaving()) return false;
  SetMouseTrack(false);
  if (!floor) return false;
  CancelPartyDrag();
  floor->GetOven().EndDrag();
  return false;
}

void TGame::CancelPartyDrag() {
  ReleaseDropRefusals(*floor);
  if (floor->GetDraggedParty()) floor->CancelDrag();
  floor->SetDragState(0);
  floor->LayoutWaitingLine();
}

void TGame::SetCursor(int index) {
  if (IGameScreens* screens = IGameScreens::Get()) screens->SetCursor(index);
}

void TGame::SetMouseTrack(bool on) {
  FW51::TModalWindow* modal = GetModalParent();
  if (!modal) return;
  if (on) {
    modal->AddMouseTracker(this);
  } else {
    modal->RemoveMouseTracker(this);
  }
}

TPoint TGame::TouchPoint(const FW51::TTrackedTouch& touch) const {
  TPoint point(touch.x, touch.y);
  GlobalToLocal(point);
  return point;
}

bool TGame::IsOnTop() const {
  const FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  const FW51::TModalWindow* modal = GetModalParent();
  return manager && modal && manager->GetTopModal() == modal;
}

bool TGame::TakesTouch(const FW51::TTrackedTouch& touch) const {
  if (!IsOnTop() || IsPressForClosedCookingWindow(TouchPoint(touch))) return false;
  // The touch handlers hear a touch before the buttons made over the floor do, so a button
  // there (the phone's call panel, the cooking toggle) is looked for first, as the mouse's road
  // finds it. Windows that take no press (the fade, a panel's frame) let the touch through.
  FW51::TModalWindow* modal = GetModalParent();
  TPoint point(touch.x, touch.y);
  modal->GlobalToLocal(point);
  for (FW51::TWindow* child : modal->GetChildren()) {
    if (child == this) break;
    if (!child->IsActive() || !child->GetRect().Contains(point)) continue;
    TPoint inner = point;
    child->ParentToLocal(inner);
    for (FW51::TWindow* hit = child->FindWindowAt(inner); hit && hit != modal;
         hit = hit->GetParent()) {
      if (FW51::window_cast<FW51::TButton>(hit)) return false;
    }
  }
  return true;
}

// Touch handlers

bool TGame::TStationTouchHandler::OnTouchBegan(FW51::TTrackedTouch* touch) {
  if (!touch || touch->phase != FW51::TEvent::TTouchInfo::kBegan || !game->TakesTouch(*touch))
    return false;
  TGameFloor* floor = game->GetFloor();
  if (!floor || floor->GetLevelPhase() != ePhasePlaying) return false;
  return game->TryStationTap(game->TouchPoint(*touch));
}

bool TGame::TStationTouchHandler::OnTouchChanged(FW51::TTrackedTouch*) { return true; }

bool TGame::TSeatingTouchHandler::OnTouchBegan(FW51::TTrackedTouch* touch) {
  if (!touch || touch->phase != FW51::TEvent::TTouchInfo::kBegan || !game->TakesTouch(*touch) ||
      floor->GetDragState() != 0 || floor->GetLevelPhase() != ePhasePlaying)
    return false;
  return game->PickParty(game->TouchPoint(*touch));
}

bool TGame::TSeatingTouchHandler::OnTouchChanged(FW51::TTrackedTouch* touch) {
  if (!touch) return true;
  const TPoint point = game->TouchPoint(*touch);
  if (touch->phase == FW51::TEvent::TTouchInfo::kMoved) {
    floor->GetLastDragPoint() = point;
    if (floor->GetDragState() == 1) game->DragTo(point);
  } else if (touch->phase == FW51::TEvent::TTouchInfo::kEnded) {
    if (floor->GetDragState() == 1) game->DropAt(point);
    floor->SetDragState(0);
    floor->LayoutWaitingLine();
  } else if (touch->phase == FW51::TEvent::TTouchInfo::kCancelled) {
    game->CancelPartyDrag();
  }
  return true;
}
