/*
 * Runs a timed show that launches flights of notes at the eating stations and gives a mood point
 * to the party at a station once its flight has landed. Start fixes the points and countdowns that
 * Update then works through: it drops flights with unlisted targets, moves the rest through
 * FlyNotes and calls SpawnNotes when the interval runs out. Draw only reads that state, while Tick
 * advances the sprites separately, on duty or not.
 */
#include "game/stations/entertainer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/format.h"
#include "game/sim/party.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_pass.h"
#include "render/draw_params.h"
#include "sprites/animated_texture.h"
#include "game/session/xml_util.h"
#include "game/sim/restaurant_layout.h"
#include "game/stations/floor_art.h"
#include "game/stations/globals_file.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"

namespace {

constexpr const char* kMain = "main";

}  // namespace

TEntertainer::TEntertainer(const TiXmlDocument* globals, const FW51::TVec2& entertainer,
                           const FW51::TVec2& propAt)
    : performer(MakeFloorSprite(RestaurantArt("%s", kPerformerArt))),
      secondPerformer(MakeFloorSprite(RestaurantArt("%s", kSecondPerformerArt))),
      stereo(FW51::TTexture::Get(kStereoArt)),
      poof(MakeFloorSprite(kPoofArt)),
      entertainerPoint(entertainer),
      propPoint(propAt) {
  performer->PlayAnimation(kMain);
  secondPerformer->PlayAnimation(kMain);
  const FW51::str propFile =
      TRestaurantLayout::GetStationFile(TRestaurantLayout::GetInstance(), eEntertainerProp);
  // Without a file the texture stays null, which Draw checks before using it.
  if (!propFile.IsEmpty()) prop = FW51::TTexture::Get(propFile);
  // The art letters run from 'a' for index 0 to 'f' for index 5.
  for (int i = 0; i < kNoteKinds; ++i)
    notes[static_cast<size_t>(i)] = FW51::TTexture::Get(FW51::Format(kNoteArt, 'a' + i));
  if (const TiXmlElement* time = FindGlobalSetting(globals, "entertainerTime"))
    interval = TXmlUtil::GetFloatText(time);
}

TEntertainer::~TEntertainer() = default;

// Keeps the station list and the points, so a later Start can use the same stations.
void TEntertainer::Reset() {
  active = false;
  flights.clear();
  poof->StopAnimation();
}

bool TEntertainer::HasArt() const { return performer->GetAnimatedTexture() != nullptr; }

FW51::TVec2 TEntertainer::Middle() const {
  return FW51::TVec2((firstPoint.x + secondPoint.x) / 2, (firstPoint.y + secondPoint.y) / 2);
}

// Calling this during a show restarts it, and notes still in the air are lost without cheering
// anyone.
void TEntertainer::Start(float seconds) {
  Reset();
  active = true;
  timeLeft = seconds;
  nextFlight = interval;
  // Until this first runs, the bounds and the sort key rest on kDefaultPoint.
  firstPoint = entertainerPoint;
  secondPoint = HasProp() ? propPoint : entertainerPoint;
  noteSource = HasProp() ? propPoint : entertainerPoint;
  poofPoint = Middle();
  poof->PlayAnimation(kMain);
}

// Compares addresses only, so the pointer is never followed here.
bool TEntertainer::IsListed(const TEatingStation* station) const {
  return std::find(stations.begin(), stations.end(), station) != stations.end();
}

void TEntertainer::Update(float seconds) {
  if (!active) return;
  timeLeft -= seconds;
  // Time running out comes before landings, so flights still in the air give no mood.
  if (timeLeft < 0) {
    flights.clear();
    active = false;
    poofPoint = Middle();
    poof->PlayAnimation(kMain);
    return;
  }
  // Must run before FlyNotes, which follows the target pointer; SetStations may have replaced the
  // list since the flight left.
  std::erase_if(flights,
                [this](const TMusicNoteFlight& flight) { return !IsListed(flight.target); });
  bool sounded = false;
  std::erase_if(flights, [&](TMusicNoteFlight& flight) {
    if (!FlyNotes(flight, seconds)) return false;
    if (TParty* party = flight.target->GetSeatedParty()) {
      // One heart sound for every flight that lands in this step.
      party->AddMood(1, !sounded);
      // A finished party leaves the flag unset, so the next landing in this step still asks for
      // the sound.
      sounded = sounded || !party->IsFinished();
    }
    return true;
  });
  nextFlight -= seconds;
  // Zero is not enough: with an interval of 5 and steps of 0.25, the flight leaves on step 21.
  if (nextFlight < 0) {
    SpawnNotes(stations);
    nextFlight = interval;
  }
}

// Direction and distance are fixed at spawn, so the target's number point must hold still while
// notes fly.
bool TEntertainer::FlyNotes(TMusicNoteFlight& flight, float seconds) const {
  const FW51::TVec2 to = FloatPoint(flight.target->GetNumberPoint());
  const float step = seconds * kNoteSpeed;
  bool moved = false;
  for (size_t i = 0; i < flight.notes.size(); ++i) {
    TMusicNoteFlight::TNote& note = flight.notes[i];
    if (!note.flying) continue;
    const float left = (to - note.position).Length();
    // The leader releases the next note, which then makes its first move in this same pass.
    if (flight.distance - left > kNoteSpacing && i + 1 < flight.notes.size())
      flight.notes[i + 1].flying = true;
    // A station at the note source: nothing to grow over.
    note.scale = flight.distance > 0
                     ? (1 - left / flight.distance) * (1 - kNoteStartScale) + kNoteStartScale
                     : 1.0f;
    if (left < kNoteSpacing) note.alpha = left / kNoteSpacing;
    // Stopping within one step of the target keeps the note from overshooting it and flying on.
    if (left < step) {
      note.flying = false;
      continue;
    }
    note.position += flight.direction * step;
    // The sine follows distance covered, not time, and shifts only the drawn point, so the path
    // used for landing stays straight.
    const float wobble = kWobble * std::sin((flight.distance - left) / kWobbleLength);
    note.drawn = note.position +
                 FW51::TVec2(-flight.direction.y, flight.direction.x) * wobble;
    moved = true;
  }
  return !moved;
}

// The list must hold no null pointers.
void TEntertainer::SpawnNotes(const std::vector<TEatingStation*>& targets) {
  for (TEatingStation* station : targets) {
    TMusicNoteFlight flight;
    flight.target = station;
    for (TMusicNoteFlight::TNote& note : flight.notes) {
      note.position = note.drawn = noteSource;
      note.scale = kNoteStartScale;
      note.alpha = 1.0f;
    }
    flight.notes[0].flying = true;
    const FW51::TVec2 to = FloatPoint(station->GetNumberPoint());
    const float dx = to.x - noteSource.x;
    const float dy = to.y - noteSource.y;
    flight.distance = std::sqrt(dx * dx + dy * dy);
    constexpr float pi = std::numbers::pi_v<float>;
    float angle = 0;
    // A vertical path has no slope to divide by, so its angle is set directly.
    if (dx == 0) {
      angle = dy >= 0 ? 3 * pi / 2 : pi / 2;
    } else {
      // atan covers only half a circle, so pi is added for targets to the right. With dx 3 and dy
      // 4, the negated cosine and sine below give (0.6, 0.8), pointing at the target.
      angle = std::atan(dy / dx) + (dx > 0 ? pi : 0.0f);
    }
    flight.direction = FW51::TVec2(-std::cos(angle), -std::sin(angle));
    flights.push_back(flight);
  }
}

void TEntertainer::Draw() {
  TFloorPass pass;
  if (active) {
    if (prop && HasProp()) prop->DrawAt(secondPoint.x, secondPoint.y, 1.0f, 1.0f, 0.0f, 0);
    performer->Draw(FW51::TDrawParams(firstPoint, 1.0f, 1.0f, 0), -1);
    if (HasProp()) secondPerformer->Draw(FW51::TDrawParams(secondPoint, 1.0f, 1.0f, 0), -1);
    for (const TMusicNoteFlight& flight : flights) {
      for (size_t i = 0; i < flight.notes.size(); ++i) {
        const TMusicNoteFlight::TNote& note = flight.notes[i];
        const auto& art = notes[i % notes.size()];
        if (note.flying && art) art->DrawAt(note.drawn.x, note.drawn.y, note.alpha, note.scale, 0.0f, 0);
      }
    }
  }
  // Outside the duty check, so the departure poof can play out after the show ends.
  if (poof->IsAnimating(-1)) poof->Draw(FW51::TDrawParams(poofPoint, 1.0f, 1.0f, 0), -1);
}

void TEntertainer::Tick() {
  performer->Advance();
  secondPerformer->Advance();
  poof->Advance();
}

FW51::TRect TEntertainer::GetBounds() { return CentredBounds(stereo, WholePoint(firstPoint)); }

FW51::TPoint TEntertainer::GetStandPoint() {
  return WholePoint(TRestaurantLayout::GetStandPos(TRestaurantLayout::GetInstance(), eEntertainer));
}

bool TEntertainer::HitTest(int, const FW51::TPoint&, ITutorial*, int* outPart) {
  if (outPart) *outPart = 0;
  return false;
}

bool TEntertainer::Use(TNelo*, TScoreManager*, ITutorial*, int) { return false; }
