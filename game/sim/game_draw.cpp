// The floor's drawing, once per frame: the scene's background, the stations that lie under
// everything, the waiting line, then the tables, the bar, the guests on their chairs (by the
// line the chair's feet stand on), the people and the flying objects in ascending sort key, the
// markers and effects on top, then the seated parties' hearts and order bubbles over all of it
// (those of a table a heroine stands in front of, where she stands over them, go just under
// her), and the scene's foreground.
// While the floor shakes the whole view is moved by a few pixels. Drawing changes nothing of the
// simulation; the shake's offsets and the debug outlines' colours are cosmetic draws.
#include <algorithm>

#include "game/session/game_session.h"
#include "game/sim/cosmetic_random.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/game_screens.h"
#include "game/sim/granny.h"
#include "game/sim/level_manager.h"
#include "game/sim/noise_ring.h"
#include "game/sim/party.h"
#include "game/stations/bar.h"
#include "game/stations/bus_boy.h"
#include "game/stations/dessert_station.h"
#include "game/stations/dish_cart.h"
#include "game/stations/drink_server.h"
#include "game/stations/drink_station.h"
#include "game/stations/eating_station.h"
#include "game/stations/entertainer.h"
#include "game/stations/floor_pass.h"
#include "game/stations/flying_object.h"
#include "game/stations/food_station.h"
#include "game/stations/hostess.h"
#include "game/stations/nelo.h"
#include "game/stations/nelo_helper.h"
#include "game/stations/refusal_sign.h"
#include "game/stations/rose_station.h"
#include "game/stations/snack_station.h"
#include "game/stations/ticket_station.h"
#include "render/draw_params.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "script/clock.h"
#include "sprites/animated_sprite.h"
#include "sprites/text_graphic.h"

using FW51::TRect;

namespace {

// The stations the level before had, by their place in the floor's list.
enum EPreviousStation : int {
  ePreviousDrink,
  ePreviousRose,
  ePreviousDessert,
  ePreviousSnack,
  ePreviousSecondSnack,
  ePreviousHighChair,
  ePreviousMop,
  ePreviousBench,
  ePreviousPhone,
  ePreviousPodium,
};

constexpr int kShakeRange = 6;
constexpr int kShakeShift = 3;
constexpr int kOutline = 2;
constexpr float kMimeX = 15.0f;
constexpr float kMimeY = 288.0f;
// The closed sign's text sits a little left of and below the sign's point.
constexpr int kSignTextShiftX = -2;
constexpr int kSignTextShiftY = 15;
constexpr std::uint32_t kSignDelayMs = 1000;
constexpr int kFrontParties = 6;

// A cosmetic value in [0, 1).
float CosmeticFraction() {
  return static_cast<float>(TCosmeticRandom::Next() >> 1) / 2147483648.0f;
}

}  // namespace

bool TGame::StationsShown() const {
  if (!floor) return true;
  const TFloorLevelState& state = floor->GetLevelState();
  switch (floor->GetLevelPhase()) {
    case ePhaseFadeIn: {
      const TGameSession* session = TGameSession::GetInstance();
      return state.restart || !session || session->GetCurrentLevel() == 0;
    }
    case ePhaseDecorReveal:
      return state.perLevel.blink;
    default:
      return true;
  }
}

bool TGame::Shows(int previousStation) const {
  return StationsShown() ||
         floor->GetLevelState().previousStations[static_cast<size_t>(previousStation)];
}

void TGame::DrawTouchArea(const TRect& rect) {
  FW51::TRenderer* renderer = FW51::TRenderer::FindInstance();
  if (!renderer) return;
  const float r = CosmeticFraction();
  const float g = CosmeticFraction();
  const float b = CosmeticFraction();
  const FW51::TColor colour(r, g, b, 1.0f);
  TFloorPass pass;
  // The renderer fills its rectangle's right and bottom edges too; the outline lies inside the
  // area, whose right and bottom edges are outside it.
  const int right = rect.right - 1;
  const int bottom = rect.bottom - 1;
  renderer->FillRect(TRect(rect.left, rect.top, rect.left + kOutline - 1, bottom), colour, nullptr);
  renderer->FillRect(TRect(right - kOutline + 1, rect.top, right, bottom), colour, nullptr);
  renderer->FillRect(TRect(rect.left, rect.top, right, rect.top + kOutline - 1), colour, nullptr);
  renderer->FillRect(TRect(rect.left, bottom - kOutline + 1, right, bottom), colour, nullptr);
}

void TGame::Draw() {
  if (!floor) return;
  TGameFloor& f = *floor;
  if (IGameScreens* screens = IGameScreens::Get(); screens && drawList)
    screens->ClearDrawList(*drawList);
  f.GetScene().Draw();
  FW51::TRenderer* renderer = FW51::TRenderer::FindInstance();
  const bool shaking = f.GetLevelState().perLevel.shaking && renderer;
  if (shaking) {
    const int a = static_cast<int>(TCosmeticRandom::Next() % kShakeRange);
    const int b = static_cast<int>(TCosmeticRandom::Next() % kShakeRange);
    renderer->PushViewport(
        TRect(kShakeShift - a, kShakeShift - b, 1024 + kShakeShift - a, 768 + kShakeShift - b));
  }
  for (TNelo* heroine : f.GetHeroines()) {
    if (heroine) heroine->UpdateHelperLoad();
  }
  DrawStationLayer();

  std::vector<TSortedObject*>& buffer = f.GetDrawBuffer();
  buffer.clear();
  const bool hideNew = f.HidesNewTables();
  f.AddSeating(buffer);
  DrawWaitingLine();
  if (Shows(ePreviousPhone)) f.GetPhoneStation().Draw();
  if (Shows(ePreviousPodium)) buffer.push_back(&f.GetPodium());
  for (TNelo* heroine : f.GetHeroines()) {
    if (!heroine) continue;
    buffer.push_back(heroine);
    if (TNeloHelper* helper = heroine->GetHelper()) buffer.push_back(helper);
  }
  buffer.push_back(f.GetBusBoy());
  buffer.push_back(f.GetDrinkServer());
  buffer.push_back(f.GetHostess());
  for (const auto& flight : f.GetFlyingObjects()) buffer.push_back(flight.get());
  TSortedObject::SortForDrawing(buffer);
  // The hearts and order bubbles still to draw. A heroine standing in front of a table, over
  // its hearts or bubble, covers them: they go just before her.
  std::vector<TEatingStation*> signs;
  for (TEatingStation* station : f.GetEatingStations()) {
    if (!(hideNew && station->IsNew())) signs.push_back(station);
  }
  const auto isHeroine = [&f](const TSortedObject* object) {
    return std::any_of(f.GetHeroines().begin(), f.GetHeroines().end(),
                       [object](const TNelo* heroine) { return heroine && heroine == object; });
  };
  for (TSortedObject* object : buffer) {
    if (isHeroine(object)) {
      const int key = object->GetSortKey();
      const TRect figure = object->GetBounds();
      const auto covered = std::stable_partition(
          signs.begin(), signs.end(), [key, &figure](TEatingStation* station) {
            const TRect r = station->GetPartySignsBounds();
            const bool over = r.left < figure.right && figure.left < r.right &&
                              r.top < figure.bottom && figure.top < r.bottom;
            return station->GetSortKey() >= key || !over;
          });
      for (auto station = covered; station != signs.end(); ++station)
        (*station)->DrawPartySigns();
      signs.erase(covered, signs.end());
    }
    object->Draw();
    if (drawTouchAreas) DrawTouchArea(object->GetBounds());
  }

  f.GetEntertainer()->Draw();
  if (tuning.maitreD && f.GetMime()) {
    TFloorPass pass;
    f.GetMime()->Draw(FW51::TDrawParams(FW51::TVec2(kMimeX, kMimeY), 1.0f, 1.0f, 0), -1);
  }
  if (TNelo* heroine = GetCurrentHeroine()) heroine->DrawTaskMarkers(f.GetStationList());
  for (TNelo* heroine : f.GetHeroines()) {
    if (heroine) heroine->DrawSign();
  }
  for (const auto& ring : f.GetNoiseRings()) ring->Draw();
  for (TEatingStation* station : signs) station->DrawPartySigns();
  f.GetOven().Draw();
  TParty* dragged = f.GetDraggedParty();
  if (f.GetDragState() == 1 && dragged && !dragged->IsAtTable()) {
    dragged->Draw(drawList.get(), false);
    dragged->DrawHearts();
  }
  // Why a table refuses the party dragged over it shows over that party too.
  for (TEatingStation* station : f.GetEatingStations()) {
    const int sign = dragged ? station->GetDropRefusal() : eSignNone;
    if (sign == eSignNone) continue;
    const std::shared_ptr<FW51::TTexture> art = FW51::TTexture::Get(kRefusalSignArt[sign]);
    if (!art) continue;
    const FW51::TPoint at = station->GetDropRefusalPoint();
    TFloorPass pass;
    art->DrawAt(static_cast<float>(at.x), static_cast<float>(at.y), 1.0f, 1.0f, 0.0f, 0);
  }
  if (shaking) renderer->PopViewport();
  f.GetScene().DrawOverlay();
}

void TGame::DrawStationLayer() {
  TGameFloor& f = *floor;
  const auto draw = [this](IStation* station, bool outline) {
    station->Draw();
    if (drawTouchAreas && outline) DrawTouchArea(station->GetBounds());
  };
  const std::array<bool, 10>& before = f.GetLevelState().previousStations;
  f.GetGranny().Draw();
  draw(f.GetTicketStation(), true);
  DrawClosedSign();
  draw(f.GetDishCart(), true);
  const struct {
    IStation* station;
    int previous;
    bool outlineAlways;
  } optional[] = {{f.GetDrinkStation(), ePreviousDrink, true},
                  {f.GetRoseStation(), ePreviousRose, true},
                  {f.GetDessertStation(), ePreviousDessert, false},
                  {f.GetSnackStation(0), ePreviousSnack, false},
                  {f.GetSnackStation(1), ePreviousSecondSnack, false},
                  {&f.GetHighChairStation(), ePreviousHighChair, false},
                  {&f.GetMopStation(), ePreviousMop, false}};
  for (const auto& entry : optional) {
    if (Shows(entry.previous))
      draw(entry.station, entry.outlineAlways || before[static_cast<size_t>(entry.previous)]);
  }
  for (TFoodStation* slot : f.GetFoodCounters()) draw(slot, true);
  if (Shows(ePreviousBench)) {
    f.GetBench().Draw();
    if (drawTouchAreas && before[ePreviousBench]) DrawTouchArea(f.GetBench().GetBounds());
  }
}

bool TGame::IsClosedSignShown() const {
  const TGameSession* session = TGameSession::GetInstance();
  return floor && floor->GetClosedSignArt() && session &&
         floor->GetLevelManager()->HaveAllGroupsCome() &&
         session->GetSessionClock()->GetTime() > kSignDelayMs;
}

void TGame::DrawClosedSign() {
  if (!IsClosedSignShown()) return;
  TGameFloor& f = *floor;
  const std::shared_ptr<FW51::TTexture>& sign = f.GetClosedSignArt();
  TFloorPass pass;
  const FW51::TVec2 at = f.GetLevelState().closedSignPoint;
  sign->DrawAt(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
  FW51::TTextGraphic* graphic = f.GetClosedSignText();
  if (!graphic) return;
  const TRect bounds = graphic->GetTextBounds(1.0f);
  const float x = at.x - static_cast<float>(bounds.right - bounds.left) / 2.0f + kSignTextShiftX;
  const float y = at.y - static_cast<float>(bounds.bottom - bounds.top) / 2.0f + kSignTextShiftY;
  graphic->Draw(
      FW51::TVec2(static_cast<float>(static_cast<int>(x)), static_cast<float>(static_cast<int>(y))),
      -1, 1.0f, 1.0f, nullptr);
}

void TGame::DrawWaitingLine() {
  TGameFloor& f = *floor;
  const TWaitingLine& line = f.GetWaitingLine();
  const int count = std::min<int>(static_cast<int>(line.size()), kFrontParties);
  const TParty* dragged = f.GetDragState() == 1 ? f.GetDraggedParty() : nullptr;
  for (const bool benchPass : {true, false}) {
    for (int i = count - 1; i >= 0; --i) {
      TParty* party = line[static_cast<size_t>(i)];
      if ((party == dragged && !party->IsOnBench()) ||
          commandQueue.HasPendingSeat(party->GetPartyId()))
        continue;
      if (benchPass) {
        if (!party->IsOnBench()) continue;
        party->DrawLegs();
      } else if (party->IsAtTable()) {
        continue;
      }
      party->Draw(drawList.get(), false);
      party->DrawHearts();
      if (drawTouchAreas) DrawTouchArea(party->GetBounds());
    }
  }
}
