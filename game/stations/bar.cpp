#include "game/stations/bar.h"

#include <algorithm>
#include <cstdlib>

#include "core/format.h"
#include "game/session/game_session.h"
#include "game/sim/party.h"
#include "game/sim/restaurant_layout.h"
#include "game/stations/chair.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/nelo.h"
#include "render/draw_params.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"

using FW51::TPoint;
using FW51::TRect;

namespace {

constexpr const char* kDividerPoint = "divider%d";
constexpr FW51::TVec2 kSitOffset{-5, -25};
constexpr FW51::TVec2 kFlagOffset{8, -11};
// A party's signs stand in the middle of its stools' share of the counter, on its right half:
// its guests' figures and their request bubbles, which reach two stools up, take the left. Its
// hearts' point (the last of their row) and its order bubble's middle, from the dividers' line.
constexpr int kHeartsFromDivider = 102;
constexpr int kBubbleFromDivider = 62;
// By two stools or more, the hearts over the order bubble, the pair in the middle of the
// stools: the hearts' middle above it, level with the faces of the party's first guests, the
// bubble's below. By one stool, whose share of the counter is shorter than the bubble alone, the
// bubble stands a little above the stool's middle and the hearts just under it, still nearer
// that stool than the next, so that the bubble never hides its own party's hearts.
constexpr int kHeartsRise = 30;
constexpr int kBubbleDrop = 7;
constexpr int kOneStoolBubbleRise = 20;
constexpr int kOneStoolHeartsDrop = 17;
constexpr int kStandGap = 30;
constexpr TPoint kSpillOffset{35, -10};

// A group's points from its bounds: its middle, where she stands to serve it (right of the
// counter), where its spill lies and where her checkmarks show.
struct TGroupPoints {
  TPoint centre;
  TPoint stand;
  TPoint spill;
  TPoint marker;
};

TGroupPoints PointsIn(const TRect& bounds) {
  const int cx = bounds.left + (bounds.right - bounds.left) / 2;
  const int cy = bounds.top + (bounds.bottom - bounds.top) / 2;
  return {TPoint(cx, cy), TPoint(bounds.right + kStandGap, cy),
          TPoint(cx + kSpillOffset.x, cy + kSpillOffset.y), TPoint(bounds.right, cy)};
}

// In the story a restaurant may have a counter of its own: the picture its setup names ("bar"
// "file"), or the goddess's under her folder.
FW51::str BarArtName() {
  const TGameSession* session = TGameSession::GetInstance();
  if (!session || session->GetCurrentGameMode() != TGameSession::kStoryMode) return TBar::kArt;
  const FW51::str own = TRestaurantLayout::GetBarFile(TRestaurantLayout::GetInstance());
  if (!own.IsEmpty()) return session->GetCurrentRestaurantFolder() + own;
  if (session->GetCurrentRestaurant() == FW51::str(TBar::kOwnArtRestaurant))
    return session->GetCurrentRestaurantFolder() + TBar::kArt;
  return TBar::kArt;
}

}  // namespace

TBar::TBar(TFloorDrawList* list, const int* stools, int x, int y)
    : position(x, y),
      drawList(list),
      art(MakeFloorSprite(BarArtName())),
      divider(FW51::TTexture::Get(kDividerArt)) {
  const int counts[kStools] = {};
  AddSeatGroup(0, kStools, stools, counts);
}

TBar::~TBar() = default;

void TBar::AddSeatGroup(int first, int end, const int* colours, const int* counts) {
  int id = TEatingStation::kFirstBarId;
  for (int candidate = TEatingStation::kFirstBarId;
       candidate < TEatingStation::kFirstBarId + kStools; ++candidate) {
    const bool used = std::any_of(groups.begin(), groups.end(), [candidate](const auto& group) {
      return group->GetTableId() == candidate;
    });
    if (!used) {
      id = candidate;
      break;
    }
  }
  auto group = std::make_unique<TEatingStation>(id, kStools, false);
  group->SetBarSeatGroup(true);
  group->Init(kStoolFolder, art->GetAnimatedTexture(), colours, position.x, position.y, kSitOffset,
              kFlagOffset);
  group->SetSeatRange(first, end);
  group->SetChairStates(colours, counts, first, end);
  if (art->GetAnimatedTexture()) LayoutSeatGroup(group.get(), first, end);
  groups.insert(groups.begin(), std::move(group));
  std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
    return a->GetFirstSeat() < b->GetFirstSeat();
  });
}

bool TBar::DividerAt(int index, TPoint& out) const {
  const std::shared_ptr<FW51::TAnimatedTexture>& texture = art->GetAnimatedTexture();
  return texture && texture->GetFramePointAt(art->GetFrame(), FW51::Format(kDividerPoint, index),
                                             &out.x, &out.y);
}

TEatingStation::TSignPoints TBar::SignsFor(int first, int end) const {
  // The stools' share of the counter ends at the divider under the last of them.
  TPoint firstDivider, secondDivider, last;
  if (end <= first || !DividerAt(1, firstDivider) || !DividerAt(2, secondDivider) ||
      !DividerAt(end, last))
    return {position, position};
  const int share = (end - first) * (secondDivider.y - firstDivider.y);
  const int middle = position.y + last.y - share / 2;
  const bool one = end - first == 1;
  return {TPoint(position.x + last.x + kHeartsFromDivider,
                 one ? middle + kOneStoolHeartsDrop : middle - kHeartsRise),
          TPoint(position.x + last.x + kBubbleFromDivider,
                 one ? middle - kOneStoolBubbleRise : middle + kBubbleDrop)};
}

void TBar::LayoutSeatGroup(TEatingStation* group, int first, int end) {
  group->SetSeatRange(first, end);
  const TEatingStation::TSignPoints signs = SignsFor(first, end);
  group->SetHeartPoint(signs.hearts);
  group->SetOrderBubblePoint(signs.orderBubble);
  group->ComputeBounds(true);
  stoolsBounds = group->GetBounds();
  // A party placed on some of the group's stools shows its signs where the group split round
  // it would.
  group->SetRunSigns([this](int runFirst, int runEnd) { return SignsFor(runFirst, runEnd); });
  const TRect bounds = GroupBounds(first, end);
  group->SetBounds(bounds);
  const TGroupPoints points = PointsIn(bounds);
  group->SetStandPoint(points.stand);
  // The number badge shows while the party waits for its food, its bubble gone: in its place.
  group->SetNumberPoint(signs.orderBubble);
  group->SetCenter(points.centre);
  group->SetSpillPoint(points.spill);
  group->SetMarkerPoint(points.marker);
}

TRect TBar::GroupBounds(int first, int end) const {
  TPoint point;
  TRect bounds = stoolsBounds;
  if (end <= kStools - 1 && DividerAt(end, point)) bounds.bottom = point.y + position.y;
  if (first > 0 && DividerAt(first, point)) bounds.top = point.y + position.y;
  return bounds;
}

std::vector<TBar::TGroupPlaces> TBar::PlacesOfEveryGroup() const {
  std::vector<TGroupPlaces> places;
  if (groups.empty()) return places;
  for (int first = 0; first < kStools; ++first) {
    for (int end = first + 1; end <= kStools; ++end) {
      const TGroupPoints points = PointsIn(GroupBounds(first, end));
      places.push_back(
          {points.stand, groups.front()->SpillBoundsAt(points.spill), SignsFor(first, end)});
    }
  }
  return places;
}

bool TBar::OwnsSeatGroup(const TEatingStation* station) const {
  return std::any_of(groups.begin(), groups.end(),
                     [station](const auto& group) { return group.get() == station; });
}

void TBar::SplitFreeSeats(TEatingStation* group) {
  if (!OwnsSeatGroup(group)) return;
  const int first = group->FirstOccupiedSeat();
  const int end = group->OccupiedRunEnd();
  if (first < 0 || end <= first) return;
  int colours[kStools];
  int counts[kStools];
  group->GetChairColors(colours);
  group->GetChairMatchCounts(counts);

  bool endsAtFirst = false;
  bool startsAtEnd = false;
  int below = 0;
  int above = kStools;
  for (const auto& other : groups) {
    if (other.get() == group) continue;
    endsAtFirst = endsAtFirst || other->GetEndSeat() == first;
    startsAtEnd = startsAtEnd || other->GetFirstSeat() == end;
    if (other->GetEndSeat() < first) below = std::max(below, other->GetEndSeat());
    if (other->GetFirstSeat() >= end) above = std::min(above, other->GetFirstSeat());
  }
  if (first >= 1 && !endsAtFirst) AddSeatGroup(below, first, colours, counts);
  if (end <= kStools - 1 && !startsAtEnd) AddSeatGroup(end, above, colours, counts);
  LayoutSeatGroup(group, first, end);
}

bool TBar::MergeFreeSeatGroups(const std::array<TNelo*, 2>& heroines) {
  bool merged = false;
  while (MergeOnePair(heroines)) merged = true;
  return merged;
}

bool TBar::MergeOnePair(const std::array<TNelo*, 2>& heroines) {
  // A spill stays where it lies until mopped, so its group stays apart till then.
  const auto isFree = [](const TEatingStation& group) {
    return !group.GetSeatedParty() && !group.IsDirty() && !group.IsSpilled();
  };
  // Returns right after the erase, so no iterator is used once it is invalid.
  for (const auto& first : groups) {
    TEatingStation* a = first.get();
    if (!isFree(*a)) continue;
    for (auto b = groups.begin(); b != groups.end(); ++b) {
      TEatingStation& other = **b;
      if (&other == a || !isFree(other) || (a->IsRoseWaiting() && other.IsRoseWaiting())) continue;
      const bool after = other.GetFirstSeat() == a->GetEndSeat();
      if (!after && other.GetEndSeat() != a->GetFirstSeat()) continue;
      int colours[kStools];
      int counts[kStools];
      other.GetChairColors(colours);
      other.GetChairMatchCounts(counts);
      if (after) {
        LayoutSeatGroup(a, a->GetFirstSeat(), other.GetEndSeat());
      } else {
        LayoutSeatGroup(a, other.GetFirstSeat(), a->GetEndSeat());
      }
      a->SetChairStates(colours, counts, other.GetFirstSeat(), other.GetEndSeat());
      if (other.IsRoseWaiting()) a->SetRoseWaiting(true);
      for (int i = 0; i < other.GetPendingVisits(); ++i) a->AddPendingVisit();
      for (TNelo* heroine : heroines) {
        if (heroine) heroine->RedirectVisits(other.GetStationId(), a);
      }
      groups.erase(b);
      return true;
    }
  }
  return false;
}

TEatingStation* TBar::GroupWithMiddleAt(const TPoint& point) const {
  const auto near = [&point](const TPoint& middle) {
    return std::abs(point.x - middle.x) <= kMiddleReach &&
           std::abs(point.y - middle.y) <= kMiddleReach;
  };
  for (const auto& group : groups) {
    if (near(group->GetCenter())) return group.get();
    // The middle of its stools and seated guests as drawn: the guests lean off the stools.
    const TParty* party = group->GetSeatedParty();
    if (!party) continue;
    TRect drawn = party->GetBounds();
    for (const TChair* stool : group->GetChairDrawList())
      drawn = UnionOfDrawn(drawn, stool->GetDrawnBounds());
    if (near(TPoint((drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2)))
      return group.get();
  }
  return nullptr;
}

void TBar::Tick() { art->Advance(); }

TRect TBar::GetBounds() {
  TRect bounds = SpriteBoundsAt(art, position);
  bounds.left -= kBoundsWidening;
  bounds.right += kBoundsWidening;
  return bounds;
}

IStation* TBar::GetStationDrawnAt(const FW51::TVec2& point, bool* drawn) {
  for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
    if ((*group)->IsTopDrawnAt(point)) return group->get();
  }
  if (art && art->IsDrawnAt(point, FW51::TDrawParams(FloatPoint(position), 1.0f, 1.0f, 0), -1)) {
    if (drawn) *drawn = true;
    return nullptr;
  }
  for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
    if ((*group)->IsBaseDrawnAt(point)) return group->get();
  }
  return nullptr;
}

void TBar::AddFloorObjects(std::vector<TSortedObject*>& out) {
  out.push_back(this);
  for (const auto& group : groups) group->AddSeatViews(out);
}

void TBar::CollectFloorObstacles(std::vector<TRect>& out) const {
  out.push_back(SpriteBoundsAt(art, position));
  for (const auto& group : groups) group->CollectFloorObstacles(out);
}

void TBar::Draw() {
  for (const auto& group : groups) group->DrawBase();
  {
    TFloorPass pass;
    art->Draw(FW51::TDrawParams(FloatPoint(position), 1.0f, 1.0f, 0), -1);
  }
  for (const auto& group : groups) {
    TPoint point;
    if (divider && group->GetEndSeat() != kStools && DividerAt(group->GetEndSeat(), point)) {
      TFloorPass pass;
      divider->DrawAt(static_cast<float>(point.x + position.x),
                      static_cast<float>(point.y + position.y), 1.0f, 1.0f, 0.0f, 0);
    }
    group->DrawTop(drawList);
  }
}
