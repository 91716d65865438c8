#include "game/testing/walk_test_support.h"

#include <algorithm>

#include "game/sim/customer.h"
#include "game/sim/game_floor.h"
#include "game/sim/party.h"
#include "game/stations/bar.h"
#include "game/stations/chair.h"
#include "game/stations/eating_station.h"
#include "game/stations/nelo.h"
#include "render/texture.h"
#include "sprites/animated_texture.h"

namespace walk_test {

using FW51::TRect;

namespace {

TRect Moved(const TRect& r, float x, float y) {
  const int dx = static_cast<int>(x);
  const int dy = static_cast<int>(y);
  return TRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

bool IsEmpty(const TRect& r) { return r.right <= r.left || r.bottom <= r.top; }

std::string Name(const TEatingStation& station) {
  return (station.IsTable() ? "table " : "bar seat group ") +
         std::string(TEatingStation::NumberText(station.GetTableId()).c_str());
}

}  // namespace

std::vector<TDrawn> DrawnOf(const TEatingStation& station) {
  std::vector<TDrawn> drawn;
  const std::string name = Name(station);
  if (station.IsTable() && station.GetArt()) {
    // The art is drawn at scale 1 with its registration point on the station's position.
    const FW51::TPoint at = station.GetPosition();
    drawn.push_back({name + "'s cloth", Moved(station.GetArt()->GetBounds(),
                                              static_cast<float>(at.x), static_cast<float>(at.y))});
  }
  for (const TChair* chair : station.GetChairDrawList()) {
    const std::shared_ptr<FW51::TTexture>& art = chair->GetChairArt(chair->GetColor());
    if (!art) continue;
    const int w = static_cast<int>(art->GetWidth());
    const int h = static_cast<int>(art->GetHeight());
    const FW51::TPoint at = chair->GetPosition();
    drawn.push_back({name + "'s chair " + std::to_string(chair->GetNumber()),
                     TRect(at.x - w / 2, at.y - h / 2, at.x + w / 2, at.y + h / 2)});
  }
  if (const TParty* party = station.GetSeatedParty()) {
    // A seated guest's feet and legs, lap and back, from the top of the chair down; head and
    // shoulders rise over the floor behind.
    for (const auto& member : party->GetMembers()) {
      TRect body = member->GetBounds();
      if (const TChair* chair = station.GetChair(member->GetSeat())) {
        const std::shared_ptr<FW51::TTexture>& art = chair->GetChairArt(chair->GetColor());
        if (art) body.top = std::max(body.top, chair->GetPosition().y -
                                                   static_cast<int>(art->GetHeight()) / 2);
      }
      drawn.push_back(
          {name + "'s guest on seat " + std::to_string(member->GetSeat() + 1), body});
    }
  }
  return drawn;
}

std::vector<TDrawn> DrawnOn(TGameFloor& floor) {
  std::vector<TDrawn> drawn;
  for (TEatingStation* station : floor.GetEatingStations()) {
    const std::vector<TDrawn> of = DrawnOf(*station);
    drawn.insert(drawn.end(), of.begin(), of.end());
  }
  if (TBar* bar = floor.GetBar()) {
    TRect counter = bar->GetBounds();
    counter.left += TBar::kBoundsWidening;
    counter.right -= TBar::kBoundsWidening;
    drawn.push_back({"the bar's counter", counter});
  }
  return drawn;
}

TRect Around(const TEatingStation& station) {
  TRect around;
  bool first = true;
  for (const TDrawn& d : DrawnOf(station)) {
    if (IsEmpty(d.rect)) continue;
    around = first ? d.rect : TRect::Union(around, d.rect);
    first = false;
  }
  return around;
}

TRect FeetAt(const FW51::TVec2& position) { return Moved(TNelo::kFeet, position.x, position.y); }

TRect FigureAt(const FW51::TVec2& position) {
  return Moved(TNelo::kFigure, position.x, position.y);
}

std::string Touched(const TRect& rect, const std::vector<TDrawn>& drawn) {
  std::string touched;
  for (const TDrawn& d : drawn) {
    if (TRect::Overlap(rect, d.rect)) touched += (touched.empty() ? "" : ", ") + d.what;
  }
  return touched;
}

std::string PointText(const FW51::TVec2& point) {
  return "(" + std::to_string(static_cast<int>(point.x)) + ", " +
         std::to_string(static_cast<int>(point.y)) + ")";
}

}  // namespace walk_test
