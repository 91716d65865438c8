/*
 * Runs one table or one stretch of the bar: its chairs, the party seated there, and the food,
 * dirt, spill and signs that go with them. Init places everything from named points in the art,
 * and SeatParty then starts a visit. Update advances the party and clears the seats when it goes,
 * while Use lets an arriving heroine do whatever the party's state allows. Drawing is split into a
 * base, one view per seat, a top and the signs, with pixel tests that follow the same split. The
 * party is held by plain pointer, while chairs, seat views and the served dish are owned here.
 */
#include "game/stations/eating_station.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

#include "core/format.h"
#include "game/session/game_session.h"
#include "game/sim/cosmetic_random.h"
#include "game/sim/customer.h"
#include "game/sim/party.h"
#include "game/sim/path_finder.h"
#include "game/sim/score_manager.h"
#include "game/stations/carried_item.h"
#include "game/stations/chair.h"
#include "game/stations/dish.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/food_station.h"
#include "game/stations/nelo.h"
#include "game/stations/tutorial_interface.h"
#include "render/draw_params.h"
#include "render/texture.h"
#include "sound/sound.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "sprites/text_graphic.h"

using FW51::str;
using FW51::TPoint;
using FW51::TRect;

namespace {

// For two, four and six seats, in that order.
constexpr const char* kDirtArt[] = {"furniture/dirt2top", "furniture/dirt4top",
                                    "furniture/dirt6top"};
constexpr const char* kChairPoint = "chair%d";
constexpr const char* kPlatePoint = "plate%d";
constexpr const char* kShadowPoint = "shadow";
constexpr const char* kHeartPoint = "heart";
constexpr const char* kNumberPoint = "number";
constexpr const char* kDirtPoint = "dirt";
constexpr const char* kNumberFormat = "%d";
constexpr const char* kLetterFormat = "%c";
constexpr const char* kSpillAnimation = "main";

// Where the hearts, the spill and the order bubble go from the position.
constexpr TPoint kHeartOffset{13, 8};
constexpr int kSpillDrop = 30;
// A table's spill lies on the floor at its front edge, this much of it under the table: the
// table's art would hide a spill under its middle.
constexpr int kSpillUnderTable = 12;
constexpr int kOrderBubbleLift = 96;
constexpr int kMarkerDrop = 10;
constexpr int kScoreLift = 20;
constexpr TPoint kLabelShift{-15, -25};

// The seat each next high chair prefers, by the station's seat count.
constexpr int kHighChairSeats2[] = {0, 1};
constexpr int kHighChairSeats4[] = {2, 1, 3, 0};
constexpr int kHighChairSeats6[] = {3, 2, 4, 1, 5, 0};

TPoint Add(const TPoint& a, const TPoint& b) { return TPoint(a.x + b.x, a.y + b.y); }

FW51::TVec2 ToVec(const TPoint& p) {
  return FW51::TVec2(static_cast<float>(p.x), static_cast<float>(p.y));
}

void DrawAt(const std::shared_ptr<FW51::TTexture>& texture, const TPoint& at, float alpha = 1.0f,
            int flags = 0) {
  if (texture)
    texture->DrawAt(static_cast<float>(at.x), static_cast<float>(at.y), alpha, 1.0f, 0.0f, flags);
}

// Looks in frame 0 whatever frame is showing, so an upgraded table keeps its points. When the
// point is missing, out is left untouched and the caller chooses its own fallback.
bool FramePoint(const std::shared_ptr<FW51::TAnimatedTexture>& art, const str& name, TPoint& out) {
  int x = 0;
  int y = 0;
  if (!art || !art->GetFramePointAt(0, name, &x, &y)) return false;
  out = TPoint(x, y);
  return true;
}

std::shared_ptr<FW51::TSound> Sound(const char* name) { return FW51::TSound::Get(name, false); }

}  // namespace

str TEatingStation::NumberText(int id) {
  // Tables count from 1 and bar groups take letters: id 0 reads "1", kFirstBarId reads as
  // kFirstBarLetter and the id after it as the next letter.
  if (id < kFirstBarId) return FW51::Format(kNumberFormat, id + 1);
  return FW51::Format(kLetterFormat, id - kFirstBarId + kFirstBarLetter);
}

TEatingStation::TEatingStation(int id, int end, bool table)
    : isTable(table), endSeat(end), tableId(id) {}

TEatingStation::~TEatingStation() = default;

// Order matters here. The position must be final before chairs and points are derived from it, and
// the chairs must exist before the bounds that include them are taken for the stand point. The
// stored layoutPosition keeps the point as given, before the shift to the grid.
void TEatingStation::Init(const str& chairFolder,
                          const std::shared_ptr<FW51::TAnimatedTexture>& artTexture,
                          const int* colours, int x, int y, const FW51::TVec2& sitOffset,
                          const FW51::TVec2& flagOffset) {
  art = artTexture;
  position = layoutPosition = TPoint(x, y);
  // Another seat count leaves dirtArt empty; VisitPlates then shows used dishes at the dirty
  // places instead.
  switch (GetSeatCount()) {
    case 2:
      dirtArt = FW51::TTexture::Get(kDirtArt[0]);
      break;
    case 4:
      dirtArt = FW51::TTexture::Get(kDirtArt[1]);
      break;
    case 6:
      dirtArt = FW51::TTexture::Get(kDirtArt[2]);
      break;
    default:
      break;
  }
  ComputeBounds(false);
  // The path grid's cells must not cut the table's top edge.
  while (bounds.top % kGridCell != 0) {
    --position.y;
    ComputeBounds(false);
  }
  TPoint point;
  // A shadow point of (-1, -1) stands for no shadow; drawing and GetIsland test its x for being at
  // least 0.
  shadowPoint = FramePoint(art, kShadowPoint, point) ? Add(position, point) : TPoint(-1, -1);
  badgeArt = {FW51::TTexture::Get(kBadgeArt), FW51::TTexture::Get(kBadgeFoodArt)};
  menuArt = FW51::TTexture::Get(kMenuArt);
  dirtyDishesArt = FW51::TTexture::Get(kDirtyDishesArt);
  shadowArt = FW51::TTexture::Get(kShadowArt);
  roseArt = FW51::TTexture::Get(kRoseArt);
  // Entry 0 stays empty, so looking up the sign when none is shown finds no picture.
  for (size_t i = 1; i < signArt.size(); ++i) signArt[i] = FW51::TTexture::Get(kRefusalSignArt[i]);
  spillSprite = FW51::TAnimatedSprite::Create(0);
  spillSprite->SetTexture(FW51::TAnimatedTexture::Get(kSpillArt, false));
  if (const TGameSession* session = TGameSession::GetInstance())
    spillSprite->SetClock(session->GetGameClock());

  CreateChairs(chairFolder, colours, sitOffset, flagOffset);
  SetSeatRange(firstSeat, endSeat);
  ComputeBounds(true);
  const int middle = bounds.left + (bounds.right - bounds.left) / 2;
  // The middle and top come from bounds with the chairs included, so the heroine stands clear
  // above the chairs as well as the table.
  SetStandPoint(TPoint(middle, bounds.top - kStandLift));
  markerPoint = TPoint(middle, bounds.top + kMarkerDrop);

  checkArt = FW51::TTexture::Get(kCheckArt);
  numberLabel = FW51::TTextGraphic::Create(NumberText(tableId), kLabelBox, kLabelBox, 5, kFont,
                                           kLabelSize, FW51::TColor(0, 0, 0, 1), true);
  deliverSounds = {Sound(kDeliverSounds[0]), Sound(kDeliverSounds[1])};
  orderSound = Sound(kOrderSound);

  // The art's point adds to the offset. A table at (100, 200) with a heart point of (20, -40) puts
  // the hearts at (133, 168).
  heartPoint = Add(position, kHeartOffset);
  if (FramePoint(art, kHeartPoint, point)) heartPoint = Add(heartPoint, point);
  spillPoint = TPoint(position.x, position.y + kSpillDrop);
  const std::shared_ptr<FW51::TAnimatedTexture>& spillArt =
      spillSprite ? spillSprite->GetAnimatedTexture() : nullptr;
  spillOverTable = false;
  if (isTable && art && spillArt) {
    const int front = position.y + art->GetFrameRect(0).bottom;
    // The spill's own top edge is taken off, so that it starts kSpillUnderTable above the table's
    // front. With position.y 200, a frame bottom of 60 and a spill top of -10, the front is 260
    // and the point is max(230, 258) = 258; the spill then begins at 248, 12 px under the table.
    spillPoint.y = std::max(spillPoint.y, front - kSpillUnderTable - spillArt->GetBounds().top);
    // At the floor's foot the front edge would put the spill off the screen: it lies on the
    // floor's last pixels instead, drawn over the table's front so that it shows whole.
    const int floorBottom = TPathFinder::kRows * TPathFinder::kCellSize;
    if (spillPoint.y + spillArt->GetBounds().bottom > floorBottom) {
      // Moves the spill up by just what stuck out: with the floor ending at 600 and a spill
      // reaching 20 below its point, the point becomes 580.
      spillPoint.y = floorBottom - spillArt->GetBounds().bottom;
      spillOverTable = true;
    }
  }
  numberPoint = FramePoint(art, kNumberPoint, point) ? Add(position, point) : position;
  // The centre starts at the number's place; SetCenter can move it later and tells the seated
  // party too.
  centre = numberPoint;
  orderBubblePoint = TPoint(position.x, position.y - kOrderBubbleLift);
}

// Chair points in the art are named from 1 without gaps: the first missing one ends the loop, even
// if fewer chairs than seats were made. Seat index, colour entry and seat view all follow from
// that number, so "chair3" is seat 2 and takes colours[2]. When colours is given, it must hold an
// entry for each chair made.
void TEatingStation::CreateChairs(const str& chairFolder, const int* colours,
                                  const FW51::TVec2& sitOffset, const FW51::TVec2& flagOffset) {
  const TRect frame = art ? art->GetFrameRect(0) : TRect();
  const int middle = frame.left + (frame.right - frame.left) / 2;
  const int n = GetSeatCount();
  for (int k = 1; static_cast<int>(chairs.size()) < n; ++k) {
    TPoint point;
    if (!FramePoint(art, FW51::Format(kChairPoint, k), point)) break;
    const int dx =
        barSeatGroup ? static_cast<int>(static_cast<float>(point.x) * kBarChairScale) : point.x;
    const int colour = colours ? colours[k - 1] : 0;
    // A chair exactly on the art's middle counts as one of the left half.
    chairs.push_back(std::make_unique<TChair>(chairFolder, position.x + dx, position.y + point.y,
                                              colour, point.x <= middle, k, sitOffset, flagOffset));
    seatViews.push_back(std::make_unique<TSeatView>(*this, static_cast<int>(chairs.size()) - 1));
  }
}

// Works in two passes for Init: without chairs it gives the edge to line up with the path grid,
// and with them the area used for the stand point and for taps.
void TEatingStation::ComputeBounds(bool withChairs) {
  const TRect frame = art ? art->GetFrameRect(0) : TRect();
  const auto scaled = [](int edge) {
    return static_cast<int>(static_cast<float>(edge) * kArtScale);
  };
  TRect rect(scaled(frame.left) + position.x, scaled(frame.top) + position.y,
             scaled(frame.right) + position.x, scaled(frame.bottom) + position.y);
  if (withChairs) {
    for (const auto& chair : chairs) rect = TRect::Union(rect, chair->GetBounds());
  }
  // The trim comes after the union, so it applies to chairs as well: edges at 100 and 180 become
  // 110 and 165. Code that needs more room, such as GetDropBounds and HitsArea, adds its own
  // margins.
  rect.top += 10;
  rect.bottom -= 15;
  bounds = rect;
}

// Chooses the chairs this station draws and serves, as seats first up to but not including end.
// The draw list holds plain pointers into chairs, and seats without a chair are passed over. Call
// it again when the range changes, since the list is built here and nowhere else in the drawing
// code.
void TEatingStation::SetSeatRange(int first, int end) {
  firstSeat = first;
  endSeat = end;
  chairDrawList.clear();
  for (int i = first; i < end && i < GetChairCount(); ++i) {
    if (i >= 0) chairDrawList.push_back(chairs[static_cast<size_t>(i)].get());
  }
  // Chairs further up the screen come first, so nearer ones are painted over them; chairs on the
  // same line keep their seat order.
  std::stable_sort(
      chairDrawList.begin(), chairDrawList.end(),
      [](const TChair* a, const TChair* b) { return a->GetPosition().y < b->GetPosition().y; });
}

int TEatingStation::GetSortKey() { return bounds.top + 5; }

// Empty because a table cannot be painted in one go: guests and chairs must mix with other sorted
// objects. DrawBase, DrawSeat, DrawTop and DrawPartySigns do the work.
void TEatingStation::Draw() {}

TChair* TEatingStation::GetChair(int index) const {
  // Seat numbers from parties may name no chair; callers rely on the null for those.
  return index >= 0 && index < GetChairCount() ? chairs[static_cast<size_t>(index)].get() : nullptr;
}

bool TEatingStation::IsSeatDirty(int seat) const {
  return seat >= 0 && seat < kMaxSeats && seatDirty[static_cast<size_t>(seat)];
}

void TEatingStation::SetServedDish(std::unique_ptr<TDish> dish) { servedDish = std::move(dish); }

// Measures to the middle of each chair's bounds and takes no notice of whether a seat is occupied.
// The first of two equally near seats wins, and -1 means that the range holds no chair.
int TEatingStation::FindNearestSeat(const TPoint& point) const {
  int best = -1;
  float bestDistance = 10000000.0f;
  for (int i = firstSeat; i < endSeat && i < GetChairCount(); ++i) {
    const TRect r = chairs[static_cast<size_t>(i)]->GetBounds();
    const float cx = static_cast<float>(r.left) + static_cast<float>(r.right - r.left) / 2.0f;
    const float cy = static_cast<float>(r.top) + static_cast<float>(r.bottom - r.top) / 2.0f;
    const float distance =
        std::hypot(static_cast<float>(point.x) - cx, static_cast<float>(point.y) - cy);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

void TEatingStation::SetSeatOccupied(int seat, bool occupied) {
  if (TChair* chair = GetChair(seat)) chair->SetOccupied(occupied);
}

TPoint TEatingStation::GetSeatPoint(int seat, bool* outMirrored) const {
  if (const TChair* chair = GetChair(seat)) return chair->GetSeatedPoint(outMirrored);
  if (outMirrored) *outMirrored = false;
  return TPoint();
}

int TEatingStation::GetSeatColor(int seat) const {
  const TChair* chair = GetChair(seat);
  return chair ? chair->GetColor() : -1;
}

bool TEatingStation::ScoreSeatColor(int player, int seat, int colour, TScoreManager* scoreManager) {
  TChair* chair = GetChair(seat);
  if (!chair) return false;
  // Tells ScoreColorMatch which half the seat is in and how many steps to lift. The lift mirrors
  // about the middle: with six seats it runs 2, 1, 0, 0, 1, 2, so seat 4 is on the right with a
  // lift of 1.
  const bool left = seat < endSeat / 2;
  int lift = 0;
  if (endSeat == 6) {
    lift = seat == 0 || seat == 5 ? 2 : seat == 1 || seat == 4 ? 1 : 0;
  } else if (endSeat == 4) {
    lift = seat == 0 || seat == 3 ? 1 : 0;
  }
  return chair->ScoreColorMatch(player, colour, scoreManager, left, lift);
}

// Starts a new visit, so whatever was kept for the last party is cleared: the food flags, the
// walk-out charge and the spill roll. The party is set before its colour match is applied, because
// that step is handed this station. A waiting rose is used up here, for points and 2 mood.
void TEatingStation::SeatParty(int player, TParty* party, TScoreManager* scoreManager) {
  hoverParty = nullptr;
  foodCarried = foodOnItsWay = false;
  seatedParty = party;
  walkOutCharged = false;
  if (party && scoreManager) ++scoreManager->GetDay().seated;
  if (party) party->ApplyColorMatchMood(player, this, scoreManager);
  spillRolled = false;
  for (const auto& chair : chairs) chair->SetFlagShown(false);
  if (!roseWaiting) return;
  Score(scoreManager, player, eActionRoses);
  if (party) party->AddMood(2, true);
  roseWaiting = false;
}

void TEatingStation::SetHoverParty(TParty* party) {
  hoverParty = party;
  foodCarried = foodOnItsWay = false;
}

void TEatingStation::ShowDropRefusal(int sign) {
  // A value outside the known signs takes the sign down at once, which also keeps the index into
  // signArt in range.
  if (sign <= eSignNone || sign >= kRefusalSignCount) {
    dropSign = eSignNone;
    dropSignTime = 0;
    dropSignHeld = false;
    return;
  }
  dropSign = sign;
  dropSignTime = kRefusalSignSeconds;
  // While the sign is held, Update does not count its time down, so the full kRefusalSignSeconds
  // remain for when the hold ends.
  dropSignHeld = true;
}

TPoint TEatingStation::GetDropRefusalPoint() const {
  const std::shared_ptr<FW51::TTexture>& sign = signArt[static_cast<size_t>(GetDropRefusal())];
  const int half = sign ? static_cast<int>(sign->GetHeight()) / 2 : 0;
  // Pictures are centred on their point, so lifting by half the height rests the sign on the top
  // edge. A sign 40 high over a top of 200 goes to 180 and covers 160 to 200.
  return TPoint(centre.x, bounds.top - half);
}

TRect TEatingStation::GetDropBounds() const {
  // Larger than the bounds, to make dropping a party easier. A table for two gets 40 px above
  // instead of 20, so a top of 200 becomes 160.
  return TRect(bounds.left - 10, bounds.top - (GetSeatCount() == 2 ? 40 : 20), bounds.right + 10,
               bounds.bottom + 15);
}

bool TEatingStation::ColorsAllowParty(const TParty* party) const {
  return party && party->AllSeatsMatchColor(this);
}

void TEatingStation::SetUpgradeLevel(int level) {
  if (art) art->SetFrame(level);
}

void TEatingStation::SetHeartPoint(const TPoint& point) {
  // The seated party keeps its own copy of the place, so it has to be told as well; the order
  // bubble and the centre work the same way.
  heartPoint = point;
  if (seatedParty) seatedParty->SetHeartsPosition(point.x, point.y, false);
}

TEatingStation::TSignPoints TEatingStation::GetSignsFor(int first, int end) const {
  // A runSigns function, when set, decides where the signs go for a given run of seats; otherwise
  // both stored points serve for any run.
  return runSigns ? runSigns(first, end) : TSignPoints{heartPoint, orderBubblePoint};
}

TRect TEatingStation::SignsBounds(const TSignPoints& at) {
  const TRect hearts = TParty::GetHeartsBounds(at.hearts, false);
  return UnionOfDrawn(hearts,
                      CentredBounds(FW51::TTexture::Get(TParty::kOrderBubbleArt), at.orderBubble));
}

void TEatingStation::SetOrderBubblePoint(const TPoint& point) {
  orderBubblePoint = point;
  if (seatedParty) seatedParty->SetOrderBubblePoint(point);
}

void TEatingStation::SetCenter(const TPoint& point) {
  centre = point;
  if (seatedParty) seatedParty->SetCenter(point.x, point.y);
}

int TEatingStation::FirstOccupiedSeat() const {
  for (int i = 0; i < GetChairCount(); ++i) {
    if (chairs[static_cast<size_t>(i)]->IsOccupied()) return i;
  }
  return -1;
}

// Gives the end of the first unbroken run of occupied seats, one past its last seat. With seats 1,
// 2 and 4 occupied, FirstOccupiedSeat gives 1 and this gives 3; seat 4 belongs to no part of that
// run. Both give -1 when nobody sits.
int TEatingStation::OccupiedRunEnd() const {
  int i = FirstOccupiedSeat();
  if (i < 0) return -1;
  while (i < GetChairCount() && chairs[static_cast<size_t>(i)]->IsOccupied()) ++i;
  return i;
}

// Fills all kMaxSeats entries, with -1 where there is no chair, so the caller need not know the
// chair count.
void TEatingStation::GetChairColors(int out[kMaxSeats]) const {
  for (int i = 0; i < kMaxSeats; ++i) out[i] = i < GetChairCount() ? GetSeatColor(i) : -1;
}

void TEatingStation::GetChairMatchCounts(int out[kMaxSeats]) const {
  for (int i = 0; i < kMaxSeats; ++i) {
    const TChair* chair = GetChair(i);
    out[i] = chair ? chair->GetMatchCount() : 0;
  }
}

void TEatingStation::SetChairStates(const int* colours, const int* counts, int first, int end) {
  // Both arrays are indexed by seat number, not from first: a range starting at 2 reads colours[2]
  // and counts[2] for its first chair.
  for (int i = std::max(first, 0); i < end && i < GetChairCount(); ++i) {
    chairs[static_cast<size_t>(i)]->SetColor(colours[i]);
    chairs[static_cast<size_t>(i)]->SetMatchCount(counts[i]);
  }
}

// Service.

void TEatingStation::Score(TScoreManager* scoreManager, int player, int kind) {
  if (scoreManager)
    scoreManager->AddActionPoints(player, kind, static_cast<float>(position.x),
                                  static_cast<float>(position.y - kScoreLift));
}

void TEatingStation::Event(ITutorial* tutorial, int event) {
  if (tutorial) tutorial->OnEvent(event, tableId);
}

void TEatingStation::PlayDeliverSound() {
  const std::shared_ptr<FW51::TSound>& sound = deliverSounds[TCosmeticRandom::Next() & 1];
  if (sound) sound->Play(false, 0.0f);
}

// Items of some kinds carry no id (-1), so success is told by what she held.
bool TEatingStation::RemoveAny(TNelo* heroine, int kind, int* outExtra) {
  if (!heroine->HasItem(kind, -1)) return false;
  heroine->RemoveItem(kind, -1, outExtra);
  return true;
}

bool TEatingStation::WantsHighChair() const {
  // The group must leave a seat over once the high chairs already there are taken off. Three
  // members at a table for four want one, since 3 < 4; with a high chair already standing, 3 < 3
  // fails.
  return seatedParty && seatedParty->CountBabies() >= 1 &&
         seatedParty->GetMemberCount() < GetSeatCount() - CountHighChairs();
}

int TEatingStation::CountHighChairs() const {
  return static_cast<int>(std::count_if(chairs.begin(), chairs.end(),
                                        [](const auto& chair) { return chair->IsHighChair(); }));
}

// Moves the party on first, since what follows depends on whether it is still there. If it goes,
// its food, tickets, noise rings and chair marks are cleared before the pointer is dropped. The
// food and rose flags are then worked out afresh from what the heroines hold, and the timers and
// sprites step last. The result tells the caller whether the party stayed, left or ditched.
int TEatingStation::Update(float seconds, const std::array<TNelo*, 2>& heroines,
                           const std::vector<TFoodStation*>& foodCounters,
                           TScoreManager* scoreManager, ITutorial* tutorial, TNoiseRingList* rings,
                           bool spillsAllowed, bool dessertAllowed, int snackKinds) {
  int result = kStillSeated;
  if (TParty* party = seatedParty) {
    const bool stays =
        party->Update(seconds, scoreManager, tutorial, rings, spilled, dessertAllowed, snackKinds);
    // Guests out of patience cost their penalty as they get up, so that the amount floats over
    // the table while the player sees them go.
    if (party->GetState() == eDitching && !walkOutCharged) {
      // Ditching can last many updates, so this flag keeps the penalty to one per party. It is
      // cleared when the party is gone and when the next one sits down.
      walkOutCharged = true;
      const TPoint at = party->GetPosition();
      if (scoreManager)
        scoreManager->AddPenalty(0, party->GetLeavePenalty(), static_cast<float>(at.x),
                                 static_cast<float>(at.y));
    }
    if (stays) {
      if (party->GetState() == eEating && party->GetStateProgress() > kSpillHalfTime &&
          !spillRolled) {
        // Set before spillsAllowed is looked at: a party gets one chance, and it is used up even
        // if spills were not allowed at that moment.
        spillRolled = true;
        if (spillsAllowed && party->RollSpill()) {
          // Counted before Spill sets the flag, so a table that is already wet adds nothing to the
          // day's count.
          if (scoreManager && !spilled) ++scoreManager->GetDay().spills;
          Spill();
        }
      }
    } else {
      // Position and state are read while the party is still known; the result, the rings and the
      // chairs below depend on them.
      const TPoint at = party->GetPosition();
      const bool ditched = party->GetState() == eDitching;
      result = ditched ? kPartyDitched : kPartyLeft;
      if (scoreManager) scoreManager->CountGroupLeft(*party, !ditched, false);
      for (TNelo* heroine : heroines) {
        if (!heroine) continue;
        // Food and tickets carry this table's id, and left in her hands they would belong to a
        // party that is gone. Items meant for other tables stay.
        heroine->RemoveItem(eFood, tableId);
        heroine->RemoveItem(eOrderTicket, tableId);
      }
      if (rings) {
        // Rings carry no party, so they are matched by whole pixels: one at (120.7, 80.2) goes
        // with a party at (120, 80).
        std::erase_if(*rings, [&at](const std::unique_ptr<TNoiseRing>& ring) {
          return static_cast<int>(ring->GetPosition().x) == at.x &&
                 static_cast<int>(ring->GetPosition().y) == at.y;
        });
      }
      for (const auto& chair : chairs) {
        // A group that walked out ends the colour runs of its chairs: a flag shows only the run
        // of groups that paid.
        if (ditched && chair->IsOccupied()) chair->SetMatchCount(0);
        chair->SetOccupied(false);
        chair->SetFlagShown(true);
        chair->SetHighChair(false);
      }
      // The served dish is kept on purpose: dirty places still show its plate, and TakeDishes
      // hands it over later.
      seatedParty = nullptr;
      walkOutCharged = false;
    }
  }

  foodCarried = std::any_of(heroines.begin(), heroines.end(), [this](const TNelo* heroine) {
    return heroine && heroine->HasItem(eFood, tableId);
  });
  // Food counts as on its way when it waits on a counter for this table and a heroine has a visit
  // to that counter queued. IsBusy and the badge rely on this flag.
  foodOnItsWay = std::any_of(foodCounters.begin(), foodCounters.end(), [&](TFoodStation* slot) {
    return slot && slot->HasFood() && slot->GetTableId() == tableId &&
           std::any_of(heroines.begin(), heroines.end(), [slot](const TNelo* heroine) {
             return heroine && heroine->IsVisitQueued(slot);
           });
  });

  const bool roseCarried = std::any_of(heroines.begin(), heroines.end(), [](const TNelo* heroine) {
    return heroine && heroine->HasItem(eRose, -1);
  });
  roseHinted = roseCarried && TakesRose();
  // Starts again from 0 whenever the hint ends, so the next blink begins at the same point.
  roseHintTime = roseHinted ? roseHintTime + seconds : 0;

  if (!dropSignHeld) dropSignTime = std::max(0.0f, dropSignTime - seconds);
  // What drawing shows moves on here, on the game clock.
  if (spillSprite) spillSprite->Advance();
  if (seatedParty) {
    if (seatedParty->GetState() == eEating && servedDish)
      servedDish->GetPlate().SetProgress(seatedParty->GetStateProgress());
    // Comes after foodCarried is worked out, so the party sees what the heroines hold in this
    // update.
    seatedParty->Tick(foodCarried);
  }
  return result;
}

bool TEatingStation::HitTest(int, const TPoint& point, ITutorial* tutorial, int* outPart) {
  if (outPart) *outPart = 0;
  return TakesTaps(tutorial) && HitsArea(point, outPart);
}

bool TEatingStation::TakesDrawnTap(const TPoint& point, ITutorial* tutorial, int* outPart) {
  if (outPart) *outPart = 0;
  if (!TakesTaps(tutorial)) return false;
  // The caller already knows that a drawn pixel was hit, so the area test serves to fill in the
  // part, and its result does not decide the tap.
  HitsArea(point, outPart);
  return true;
}

bool TEatingStation::TakesTaps(const ITutorial* tutorial) const {
  if (tutorial && tutorial->IsEnabled()) {
    // The table as the heroine will find it: a visit queued for the check leaves it to be
    // cleared by the next one; other queued visits leave nothing the tutorial can foresee. A
    // party that has paid leaves its dishes to be cleared as it walks out.
    const int pending = GetPendingVisits();
    const int state = seatedParty ? seatedParty->GetState() : -1;
    const bool checkQueued = pending == 1 && state == eCheck;
    // Two queued visits, or one queued visit in a state other than eCheck, refuse the tap while
    // the tutorial runs.
    if (pending != 0 && !checkQueued) return false;
    // A tap passes if one rule both fits the table's state and is allowed by the tutorial. For a
    // party in eReady with no visit queued, only the first rule fits, so the tutorial must allow
    // eTutorialOrderTaken for this table.
    const struct {
      int event;
      bool need;
    } rules[] = {
        {eTutorialOrderTaken, pending == 0 && state == eReady},
        {eTutorialFoodServed, pending == 0 && state == eOrdered},
        {eTutorialCheckCollected, pending == 0 && state == eCheck},
        {eTutorialDishesTaken, checkQueued || !seatedParty || seatedParty->IsFinished()},
    };
    if (std::none_of(std::begin(rules), std::end(rules), [&](const auto& rule) {
          return rule.need && tutorial->AllowsClick(rule.event, tableId);
        }))
      return false;
  }
  return true;
}

bool TEatingStation::HitsArea(const TPoint& point, int* outPart) const {
  if (outPart) *outPart = 0;
  // Starts from the trimmed bounds and widens them by the kind of station. A table for two with
  // its top at 200 takes taps from 155: 5 for being a table and 40 for having two seats.
  TRect rect = bounds;
  if (barSeatGroup) {
    rect.right += 15;
  } else if (isTable) {
    rect.top -= 5;
    rect.bottom += 10;
  }
  if (GetSeatCount() == 2) rect.top -= 40;
  // The spill first: where it shows, a tap is for it.
  if (spilled && GetSpillBounds().Contains(point)) {
    if (outPart) *outPart = 1;
    return true;
  }
  if (rect.Contains(point)) return true;
  // Guests reach beyond the furniture, so a tap on one of them counts for the table too.
  return seatedParty && seatedParty->HitTest(point);
}

TRect TEatingStation::SpillBoundsAt(const TPoint& at) const {
  if (!spillSprite || !spillSprite->GetAnimatedTexture()) return TRect();
  const TRect frames = spillSprite->GetAnimatedTexture()->GetBounds();
  return TRect(frames.left + at.x, frames.top + at.y, frames.right + at.x, frames.bottom + at.y);
}

bool TEatingStation::Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial,
                         int part) {
  // Done before the heroine is checked, so an arrival ends the count of queued visits whatever
  // comes of it. The tutorial test in TakesTaps reads that count.
  ResetPendingVisits();
  if (!heroine) return false;
  const bool acted = Serve(heroine, scoreManager, tutorial, part);
  if (!acted) return false;
  if (!TakesMoreOf(*heroine)) {
    // The click it asked for came.
    if (heroine->GetSign() == eSignOneMore) heroine->HideSign();
  } else if (!heroine->IsVisitQueued(this)) {
    // A click already queued for this table gives the rest.
    heroine->ShowSign(eSignOneMore);
  }
  return true;
}

// Tries one deed per visit, in a fixed order. A tap on the spill with a mop in hand comes first.
// Without a party to serve, the order is mop, dishes, rose; with one, its own wishes come first,
// then drinks, then the mop. A visit for which nothing fits ends in Refuse, which picks a sign.
bool TEatingStation::Serve(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial,
                           int part) {
  const int player = heroine->GetPlayer();
  const bool mop = heroine->HasItem(eMop, -1);
  if (part == 1 && mop && spilled) {
    Mop(heroine, scoreManager, player);
    return true;
  }
  // A finished party is on its way out, so the table is treated as empty and its dishes can go at
  // once.
  if (!seatedParty || seatedParty->IsFinished()) {
    if (mop && spilled) {
      Mop(heroine, scoreManager, player);
      return true;
    }
    if (dirty) return TakeDishes(heroine, scoreManager, tutorial, player);
    if (TakesRose() && RemoveAny(heroine, eRose)) {
      roseWaiting = true;
      return true;
    }
    return Refuse(heroine);
  }
  if (ServeParty(heroine, scoreManager, tutorial, player)) return true;
  if (!seatedParty->IsFinished()) {
    // The removed item gives back the number that GiveDrinks takes. Only a negative one means she
    // held no drinks; 0 still counts.
    const int drinks = heroine->RemoveItem(eDrinks, -1);
    if (drinks >= 0) {
      Score(scoreManager, player, eActionDrinks);
      seatedParty->GiveDrinks(drinks);
      return true;
    }
  }
  if (heroine->HasItem(eMop, -1) && spilled) {
    Mop(heroine, scoreManager, player);
    return true;
  }
  return Refuse(heroine);
}

bool TEatingStation::TakesRose() const {
  // Dirt or an earlier rose rules out another, so a table holds one rose at a time until SeatParty
  // uses it up.
  return (!seatedParty || seatedParty->IsFinished()) && !dirty && !roseWaiting;
}

float TEatingStation::GetRoseHintAlpha() const {
  if (!roseHinted) return 0.0f;
  // Blinks once a second between kRoseHintLow and kRoseHintHigh.
  return kRoseHintLow + (kRoseHintHigh - kRoseHintLow) * BlinkAlpha(roseHintTime, 1.0f);
}

bool TEatingStation::Refuse(TNelo* heroine) const {
  // What she brings to a table; what she takes from one (tickets, dishes) or hands over by
  // itself (the camera) never stands in her way.
  constexpr int kBrought[] = {eFood, eDrinks, eRose, eDessert, eHighChair, eMop, eSnack, eSnack2};
  // The order of these tests decides the sign. A busy table asks her to wait even if she carries
  // something, while a full hand counts as a mismatch only at a table that is not busy. The result
  // is false throughout, so Serve can return it directly.
  if (IsBusy()) {
    // Its guests will want her soon by themselves: the click waits for them.
    heroine->ShowSign(eSignWait);
    heroine->KeepVisit();
  } else if (std::any_of(std::begin(kBrought), std::end(kBrought),
                         [heroine](int kind) { return heroine->HasItem(kind, -1); })) {
    heroine->ShowSign(eSignNotHere);
  } else if (KeepsVisitWaiting(*heroine)) {
    // The party asks for a snack or the mop: she has to fetch it first.
    heroine->ShowSign(eSignEmptyHands);
  } else {
    // Empty-handed: a party here is not ready for her yet; an empty table asks for nothing.
    heroine->ShowSign(seatedParty && !seatedParty->IsFinished() ? eSignWait : eSignNothingWanted);
  }
  return false;
}

bool TEatingStation::IsBusy() const {
  const TParty* party = seatedParty;
  // An open request means that the party wants her now, so a click should not be put off.
  if (!party || party->IsFinished() || party->GetRequestKind() != eNoRequest) return false;
  const int state = party->GetState();
  return state == eDeciding || state == eEating || state == eEatingDessert ||
         (state == eOrdered && foodOnItsWay);
}

bool TEatingStation::KeepsVisitWaiting(const TNelo& heroine) const {
  if (IsBusy()) return true;
  const TParty* party = seatedParty;
  if (!party || party->IsFinished()) return false;
  // Snack numbers add to eSnack to give the item kind, so snack 0 is eSnack itself; a negative
  // number means that none is wanted.
  const int snack = party->GetSnackRequest();
  if (snack >= 0 && !heroine.HasItem(eSnack + snack, -1)) return true;
  return party->WantsMop() && !heroine.HasItem(eMop, -1);
}

// Looks ahead after a deed to see whether a further click here would do something, without
// changing anything. Use shows or hides its sign by the answer, so a new deed in Serve or
// ServeByState needs its match here.
bool TEatingStation::TakesMoreOf(const TNelo& heroine) const {
  if (spilled && heroine.HasItem(eMop, -1)) return true;
  const TParty* party = seatedParty;
  // A table its guests have left dirty: its dishes, once its spill is mopped.
  if (!party) return dirty;
  if (party->IsFinished()) return false;
  const bool freeHand = heroine.CountHeldItems() < heroine.GetHandsInUse();
  const int snack = party->GetSnackRequest();
  // A case that does not apply breaks instead of returning false: a party in eReady and a heroine
  // with full hands can still be a yes if one hand holds drinks.
  switch (party->GetState()) {
    case eReady:
    case eCheck:
      if (freeHand) return true;
      break;
    case eOrdered:
      if (heroine.HasItem(eFood, tableId)) return true;
      break;
    case eOrderDessert:
      if (freeHand || heroine.HasItem(eDessert, -1)) return true;
      break;
    default:
      break;
  }
  return heroine.HasItem(eDrinks, -1) || (party->WantsPhoto() && freeHand) ||
         (snack >= 0 && heroine.HasItem(eSnack + snack, -1)) ||
         (WantsHighChair() && heroine.HasItem(eHighChair, -1));
}

bool TEatingStation::ServeParty(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial,
                                int player) {
  TParty& party = *seatedParty;
  if (WantsHighChair() && heroine->HasItem(eHighChair, -1)) {
    int extra = 0;
    if (RemoveAny(heroine, eHighChair, &extra)) {
      Score(scoreManager, player, eActionNone);
      const int babyColour = party.GetBabyColor();
      party.MoveBabyToHighChair();
      // The high chair's extra number is in thousandths: 1500 multiplies patience by 1.5.
      party.ScalePatience(static_cast<float>(extra) / 1000.0f);
      party.AddMood(heroine->GetHighChairBoost(), true);
      PlaceHighChair(babyColour);
      return true;
    }
    return false;
  }
  if (party.WantsMop() && heroine->HasItem(eMop, -1)) {
    Mop(heroine, scoreManager, player);
    return true;
  }
  return ServeByState(heroine, scoreManager, tutorial, player);
}

// Does the one thing the party's state calls for. Where an item must change hands, that is tried
// first and a failure returns before the state changes, so a heroine without room leaves the party
// as it was.
bool TEatingStation::ServeByState(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial,
                                  int player) {
  TParty& party = *seatedParty;
  switch (party.GetState()) {
    case eReady:
      // The order passes through the party's slot into the ticket she takes; ClearOrder follows
      // once that has worked.
      if (!heroine->TakeItem(eOrderTicket, tableId, orderMark, &party.GetOrderSlot())) return false;
      party.ClearOrder();
      Event(tutorial, eTutorialOrderTaken);
      Score(scoreManager, player, eActionTicket);
      party.SetState(eOrdered);
      if (orderSound) orderSound->Play(false, 0.0f);
      return true;
    case eOrdered: {
      std::unique_ptr<TDish> dish;
      // Matched by table id, so food for another table stays in her hands; a negative result means
      // that she had none for this one.
      if (heroine->RemoveItem(eFood, tableId, nullptr, &dish) < 0) return false;
      Event(tutorial, eTutorialFoodServed);
      PlayDeliverSound();
      Score(scoreManager, player, eActionFood);
      party.SetState(eEating);
      if (dish) dish->GetPlate().SetShowNumber(false);
      servedDish = std::move(dish);
      return true;
    }
    case eOrderDessert:
      // Bringing dessert is optional: without one, the same visit collects the check and the
      // dessert is skipped.
      if (RemoveAny(heroine, eDessert)) {
        PlayDeliverSound();
        Score(scoreManager, player, eActionDessert);
        party.SetState(eEatingDessert);
        return true;
      }
      // The check takes a hand.
      if (!heroine->MakeRoom(eNoItem)) return false;
      CollectCheckByHeroine(heroine, scoreManager, tutorial);
      return true;
    case eDeciding:
    case eEating:
    case eEatingDessert:
    case eCheck: {
      // The photo comes before the check. A party in eCheck that also wants a photo gives up its
      // check on a later visit, and if the camera finds no hand the check is not tried.
      if (party.WantsPhoto()) {
        if (!heroine->TakeItem(eCamera, -1, 0)) return false;
        party.TakePhoto();
        Score(scoreManager, player, eActionCamera);
        heroine->StartPhoto(kPhotoSeconds, eCamera);
        return true;
      }
      // With no room for the check the case goes on to the snack, which frees a hand instead of
      // needing one.
      if (party.GetState() == eCheck && heroine->MakeRoom(eNoItem)) {
        CollectCheckByHeroine(heroine, scoreManager, tutorial);
        return true;
      }
      const int snack = party.GetSnackRequest();
      if (snack >= 0) {
        if (!RemoveAny(heroine, eSnack + snack)) return false;
        party.ServeSnack();
        Score(scoreManager, player, eActionSnack);
        return true;
      }
      return dirty && TakeDishes(heroine, scoreManager, tutorial, player);
    }
    default:
      return false;
  }
}

bool TEatingStation::TakeDishes(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial,
                                int player) {
  // The served dish moves to the heroine along with the item. If she cannot take it, dish and dirt
  // stay for another visit.
  if (!heroine->TakeItem(eDirtyDishes, tableId, 0, &servedDish)) return false;
  PlayDeliverSound();
  Event(tutorial, eTutorialDishesTaken);
  // Points are given for dishes of a party whose check was collected; MakeDirty turns them off for
  // a table that was dirtied without guests.
  if (dishPoints) Score(scoreManager, player, eActionDishes);
  ClearDirt();
  return true;
}

void TEatingStation::CollectCheckByHeroine(TNelo* heroine, TScoreManager* scoreManager,
                                           ITutorial* tutorial) {
  CollectCheck(heroine->GetPlayer());
  Event(tutorial, eTutorialCheckCollected);
  Score(scoreManager, heroine->GetPlayer(), eActionCheck);
}

// Must run while the guests' chairs still count as occupied, because those places become the dirty
// ones; Update frees the chairs when the party goes. With guests on seats 0 and 2, just those two
// are marked.
void TEatingStation::CollectCheck(int player) {
  dirty = true;
  dishPoints = true;
  if (seatedParty) {
    seatedParty->SetState(ePaying);
    seatedParty->SetPayingPlayer(player);
  }
  for (int i = 0; i < kMaxSeats; ++i) {
    const TChair* chair = GetChair(i);
    seatDirty[static_cast<size_t>(i)] = chair && chair->IsOccupied();
  }
}

void TEatingStation::Mop(TNelo* heroine, TScoreManager* scoreManager, int player) {
  // Cleared before the heroine is asked to put the mop away, so that a search for remaining spills
  // no longer meets this one.
  spilled = false;
  if (scoreManager) ++scoreManager->GetDay().spillsMopped;
  Score(scoreManager, player, eActionMop);
  if (seatedParty) seatedParty->AddMood(1, true);
  if (heroine) heroine->PutAwayMopIfNoSpill();
}

void TEatingStation::ClearDirt() {
  // The spill is left alone: dishes and mopping are separate deeds.
  dirty = false;
  seatDirty.fill(false);
}

void TEatingStation::MakeDirty(bool withSpill) {
  dirty = true;
  dishPoints = false;
  for (int i = 0; i < kMaxSeats; ++i) seatDirty[static_cast<size_t>(i)] = i < GetChairCount();
  if (!withSpill) return;
  spilled = true;
  // Shows the last frame at once, as a spill that has been lying there, whereas Spill plays the
  // animation from a fresh accident.
  if (spillSprite) spillSprite->SetFrame(spillSprite->GetFrameCount() - 1);
}

void TEatingStation::Spill() {
  // A second spill on a wet table would only restart the animation.
  if (spilled) return;
  if (spillSprite) spillSprite->PlayAnimation(kSpillAnimation);
  spilled = true;
}

int TEatingStation::BabiesWantingHighChairs() const {
  if (!seatedParty) return 0;
  const int babies = seatedParty->CountBabies();
  return babies > 0 && seatedParty->GetMemberCount() < GetSeatCount() ? babies : 0;
}

// Finds the best seat in three rounds: a free seat where no guest overlaps the high chair, then a
// seat that becomes clear when its guest moves over, and last just a free seat. If no seat is
// free, nothing is placed.
void TEatingStation::PlaceHighChair(int) {
  if (!seatedParty) return;
  // The seats in the order the seat count prefers for a high chair: the front ones first, where
  // no guest sits in front of it.
  std::vector<int> order;
  const auto prefer = [&](const auto& list) {
    // The preferred seats count from the station's own first seat: a pair of bar seats starting at
    // 4 gives 4 and 5.
    for (const int seat : list) order.push_back(firstSeat + seat);
  };
  switch (GetSeatCount()) {
    case 2:
      prefer(kHighChairSeats2);
      break;
    case 4:
      prefer(kHighChairSeats4);
      break;
    case 6:
      prefer(kHighChairSeats6);
      break;
    default:
      break;
  }
  // Adds the seats the preference list did not name, so the search covers the whole range without
  // trying a seat twice.
  for (int seat = firstSeat; seat < endSeat; ++seat) {
    if (std::find(order.begin(), order.end(), seat) == order.end()) order.push_back(seat);
  }
  // Also checks the range and the chair itself, since a preferred seat may have no chair when the
  // art is short of points.
  const auto free = [this](int seat) {
    const TChair* chair = GetChair(seat);
    return seat >= firstSeat && seat < endSeat && chair && !chair->IsOccupied() &&
           !chair->IsHighChair();
  };
  const auto place = [this](int seat) { GetChair(seat)->SetHighChair(true); };
  // The baby is seen whole: its high chair goes to a free seat where no guest's figure is drawn
  // over it or under it, every guest keeping its chair.
  for (const int seat : order) {
    if (!free(seat) || !IsHighChairClear(seat, -1, -1)) continue;
    place(seat);
    return;
  }
  // Every free seat lies behind a guest: the guest whose move to a free seat is shortest, of
  // those whose seat then shows the high chair clear, steps over with its chair.
  const auto distance = [this](int a, int b) {
    const TPoint from = GetChair(a)->GetPosition();
    const TPoint to = GetChair(b)->GetPosition();
    // Squared distance is enough for comparing: moves of (3, 4) and (6, 0) give 25 and 36, so the
    // first is the shorter.
    return (to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y);
  };
  int moveFrom = -1;
  int moveTo = -1;
  for (const int seat : order) {
    const TChair* chair = GetChair(seat);
    if (!chair || !chair->IsOccupied() || chair->IsHighChair()) continue;
    for (const int to : order) {
      // Asks whether the high chair would be clear on the guest's present seat with that guest
      // already at the other one.
      if (!free(to) || !IsHighChairClear(seat, seat, to)) continue;
      // The strict comparison keeps the earlier pair on a tie, so the order of preference decides
      // between equal moves.
      if (moveFrom < 0 || distance(seat, to) < distance(moveFrom, moveTo)) {
        moveFrom = seat;
        moveTo = to;
      }
    }
  }
  if (moveFrom >= 0) {
    // The guest moves first and the chairs' marks follow, which leaves the old seat free in its
    // flags before the high chair is put there.
    seatedParty->MoveMemberToSeat(moveFrom, moveTo, *this);
    SwapChairs(moveFrom, moveTo);
    place(moveFrom);
    return;
  }
  // A partly hidden high chair is better than none, so any free seat will do here.
  const auto any = std::find_if(order.begin(), order.end(), free);
  if (any != order.end()) place(*any);
}

// Judges by where guests will sit, not by where they are now, since they may still be walking. The
// last two arguments try out one guest's move without making it.
bool TEatingStation::IsHighChairClear(int seat, int movedFrom, int movedTo) const {
  const TChair* chair = GetChair(seat);
  if (!chair || !seatedParty) return false;
  const TRect highChair = chair->GetHighChairBounds();
  for (const auto& member : seatedParty->GetMembers()) {
    // Where the guest is drawn once seated: on its way there, or on the seat it would move to.
    TPoint target(static_cast<int>(member->GetTarget().x), static_cast<int>(member->GetTarget().y));
    if (member->GetSeat() == movedFrom)
      target = TParty::SeatTarget(*member, *this, movedTo, nullptr);
    const TRect now = member->GetBounds();
    const int dx = target.x - static_cast<int>(member->GetPosition().x);
    const int dy = target.y - static_cast<int>(member->GetPosition().y);
    // Shifts the present bounds by the way still to go: a guest drawn from x 10 to 50 at position
    // 30, bound for 130, is tested at 110 to 150.
    const TRect body(now.left + dx, now.top + dy, now.right + dx, now.bottom + dy);
    if (TRect::Overlap(highChair, body)) return false;
  }
  return true;
}

// Swaps what the chairs carry, not the chairs: colour, match count and occupied mark change
// places. Position and number stay, so the draw list and the seat views remain right. The high
// chair mark is not swapped.
void TEatingStation::SwapChairs(int a, int b) {
  TChair* first = GetChair(a);
  TChair* second = GetChair(b);
  if (!first || !second) return;
  const int colour = first->GetColor();
  const int count = first->GetMatchCount();
  const bool occupied = first->IsOccupied();
  first->SetColor(second->GetColor());
  first->SetMatchCount(second->GetMatchCount());
  first->SetOccupied(second->IsOccupied());
  second->SetColor(colour);
  second->SetMatchCount(count);
  second->SetOccupied(occupied);
}

// Drawing.

void TEatingStation::DrawBase() {
  {
    TFloorPass pass;
    // The shadow goes down before the spill, which would otherwise be dimmed by it.
    if (shadowPoint.x >= 0) DrawAt(shadowArt, shadowPoint, kShadowAlpha);
    if (spilled && spillSprite && !spillOverTable)
      spillSprite->Draw(FW51::TDrawParams(ToVec(spillPoint), 1.0f, 1.0f, 0), -1);
  }
  // A table's chairs stand apart from it, with their guests; the bar's stools stand under its
  // counter. The guests' legs go under the table or the counter.
  if (!isTable) {
    for (TChair* chair : chairDrawList) {
      if (!chair->IsHighChair()) chair->Draw();
    }
  }
  if (TParty* party = ShownParty()) party->DrawLegs();
}

void TEatingStation::DrawTop(TFloorDrawList*) {
  {
    TFloorPass pass;
    if (spilled && spillSprite && spillOverTable)
      spillSprite->Draw(FW51::TDrawParams(ToVec(spillPoint), 1.0f, 1.0f, 0), -1);
    if (roseWaiting) {
      DrawAt(roseArt, numberPoint);
    } else if (roseHinted) {
      DrawAt(roseArt, numberPoint, GetRoseHintAlpha());
    }
    if (seatedParty && seatedParty->GetState() == eOrdered) {
      // The second badge shows as soon as a heroine has the food or is on her way to fetch it.
      DrawAt(badgeArt[foodCarried || foodOnItsWay ? 1 : 0], numberPoint);
      if (numberLabel)
        numberLabel->Draw(ToVec(Add(numberPoint, kLabelShift)), kLabelBox, 1.0f, 1.0f, nullptr);
    }
    const TPoint dirtPoint = DirtPoint();
    if (dirty && dirtArt) DrawAt(dirtArt, dirtPoint);
    if (seatedParty && seatedParty->GetState() == ePaying) DrawAt(checkArt, dirtPoint);
  }
  DrawPlates();
  TParty* party = ShownParty();
  if (!party) return;
  // Seats outside this station's range have no seat view to draw them, so their guests are drawn
  // here. Members can share such a seat number, and DrawSeat works by seat, so the list keeps each
  // number to one call.
  std::vector<int> stray;
  for (const auto& member : party->GetMembers()) {
    const int seat = member->GetSeat();
    if (!IsStraySeat(seat) || std::find(stray.begin(), stray.end(), seat) != stray.end()) continue;
    stray.push_back(seat);
    party->DrawSeat(seat, party == seatedParty && foodCarried);
  }
}

void TEatingStation::DrawSeat(int seat) {
  TChair* chair = GetChair(seat);
  TParty* party = ShownParty();
  if (isTable && chair && !chair->IsHighChair()) chair->Draw();
  // The food flag belongs to the seated party; a party merely hovering over the table is drawn
  // without it.
  if (party) party->DrawSeat(seat, party == seatedParty && foodCarried);
  // A high chair goes over its seat's guest, while an ordinary chair at a table goes under. Bar
  // stools are missing here because DrawBase has drawn them.
  if (chair && chair->IsHighChair()) chair->Draw();
}

// Joins the table, its shadow if asked for, the chairs, the guests and the party's own obstacles
// into one rectangle, so that the whole group blocks as a single piece.
TRect TEatingStation::GetIsland(bool withShadow) const {
  TRect island;
  bool any = false;
  const auto add = [&island, &any](const TRect& r) {
    // An empty rectangle must stay out, or the union would stretch towards its corner at (0, 0).
    if (r.right <= r.left || r.bottom <= r.top) return;
    island = any ? TRect::Union(island, r) : r;
    any = true;
  };
  if (isTable && art) add(ArtBoundsAt(art.get(), position));
  if (withShadow && isTable && shadowPoint.x >= 0) add(CentredBounds(shadowArt, shadowPoint));
  for (const TChair* chair : chairDrawList) add(chair->GetDrawnBounds());
  if (seatedParty) {
    // A guest with no chair at the table (art short of one) does not sit at it.
    for (const auto& member : seatedParty->GetMembers()) {
      if (GetChair(member->GetSeat())) add(member->GetBounds());
    }
    std::vector<TRect> more;
    seatedParty->CollectObstacles(more);
    for (const TRect& r : more) add(r);
  }
  return island;
}

void TEatingStation::CollectFloorObstacles(std::vector<TRect>& out) const {
  const TRect island = GetIsland();
  if (island.right > island.left && island.bottom > island.top) out.push_back(island);
}

void TEatingStation::SetStandPoint(const TPoint& point) {
  standPoint = point;
  // A single point replaces any spots set before and drops the spill spots, so set the spots after
  // the point.
  serveSpots = TStandSpots({point}, nullptr);
  spillSpots = TStandSpots();
}

void TEatingStation::SetStandSpots(TStandSpots serving, TStandSpots spill) {
  if (serving.IsEmpty()) return;
  // The first serving spot becomes the stand point, which is also the fallback for the
  // nearest-spot searches. It is read before the spots are moved away.
  standPoint = serving.GetSpots().front();
  serveSpots = std::move(serving);
  spillSpots = std::move(spill);
}

TPoint TEatingStation::GetStandPointFrom(const FW51::TVec2& from) {
  return serveSpots.NearestFrom(from, standPoint);
}

TPoint TEatingStation::GetVisitPoint(const TNelo& heroine, int part, const FW51::TVec2& from) {
  // She walks to the spill if it was tapped or if she carries a mop, but just while there is a
  // spill; without spill spots the serving spots are used.
  const bool mopping = spilled && (part == kSpillPart || heroine.HasItem(eMop, -1));
  if (mopping && !spillSpots.IsEmpty()) return spillSpots.NearestFrom(from, standPoint);
  return GetStandPointFrom(from);
}

void TEatingStation::AddSeatViews(std::vector<TSortedObject*>& out) {
  // Adds the views of this station's own range. They stay owned here, so the list must not outlive
  // the station.
  for (int i = firstSeat; i < endSeat && i < static_cast<int>(seatViews.size()); ++i) {
    if (i >= 0) out.push_back(seatViews[static_cast<size_t>(i)].get());
  }
}

TPoint TEatingStation::DirtPoint() const {
  TPoint point;
  return Add(position, FramePoint(art, kDirtPoint, point) ? point : TPoint());
}

bool TEatingStation::IsStraySeat(int seat) const {
  return seat < firstSeat || seat >= endSeat || !GetChair(seat);
}

// Follows DrawSeat: a bar stool does not count for its seat, because it is drawn with the base and
// tested in IsBaseDrawnAt.
bool TEatingStation::IsSeatDrawnAt(int seat, const FW51::TVec2& point) const {
  const TChair* chair = GetChair(seat);
  const TParty* party = ShownParty();
  if (party && party->IsSeatDrawnAt(seat, point)) return true;
  return chair && chair->IsDrawnAt(point) && (isTable || chair->IsHighChair());
}

bool TEatingStation::AreSignsDrawnAt(const FW51::TVec2& point) const {
  if (seatedParty) return seatedParty->AreSignsDrawnAt(point, true);
  return hoverParty && hoverParty->AreSignsDrawnAt(point, false);
}

IStation* TEatingStation::GetStationDrawnAt(const FW51::TVec2& point, bool* drawn) {
  if (!IsTopDrawnAt(point) && !IsBaseDrawnAt(point)) return nullptr;
  if (drawn) *drawn = true;
  return this;
}

// Tests what DrawBase paints, apart from the shadow, which takes no taps. The spill is tested here
// even when DrawTop is the one that paints it.
bool TEatingStation::IsBaseDrawnAt(const FW51::TVec2& point) const {
  if (spilled && spillSprite &&
      spillSprite->IsDrawnAt(point, FW51::TDrawParams(ToVec(spillPoint), 1.0f, 1.0f, 0), -1))
    return true;
  if (!isTable &&
      std::any_of(chairDrawList.begin(), chairDrawList.end(), [&point](const TChair* chair) {
        return !chair->IsHighChair() && chair->IsDrawnAt(point);
      }))
    return true;
  const TParty* party = ShownParty();
  return party && party->AreLegsDrawnAt(point);
}

// Tests what DrawTop paints, so a change to one needs the other. The blinking rose hint and the
// number label are left out.
bool TEatingStation::IsTopDrawnAt(const FW51::TVec2& point) const {
  const auto at = [&point](const std::shared_ptr<FW51::TTexture>& texture, const TPoint& p) {
    return texture && texture->IsDrawnAt(FW51::TDrawParams(ToVec(p), 1.0f, 1.0f, 0), point);
  };
  if (VisitPlates([&point, &at, this](const TPoint& p, const TChair& chair, bool plate) {
        if (plate && !servedDish) return at(dirtyDishesArt, p);
        if (plate) {
          return servedDish->GetPlate().IsDrawnAt(static_cast<float>(p.x), static_cast<float>(p.y),
                                                  1.0f, point);
        }
        const int flags = chair.IsMirrored() ? FW51::TDrawParams::kFlipHorizontal : 0;
        return menuArt && menuArt->IsDrawnAt(FW51::TDrawParams(ToVec(p), 1.0f, 1.0f, flags), point);
      }))
    return true;
  if (roseWaiting && at(roseArt, numberPoint)) return true;
  if (dirty && at(dirtArt, DirtPoint())) return true;
  if (seatedParty && seatedParty->GetState() == ePaying && at(checkArt, DirtPoint())) return true;
  if (seatedParty && seatedParty->GetState() == eOrdered &&
      at(badgeArt[foodCarried || foodOnItsWay ? 1 : 0], numberPoint))
    return true;
  const TParty* party = ShownParty();
  if (!party) return false;
  return std::any_of(party->GetMembers().begin(), party->GetMembers().end(),
                     [&](const auto& member) {
                       const int seat = member->GetSeat();
                       return IsStraySeat(seat) && party->IsSeatDrawnAt(seat, point);
                     });
}

// Seat views.

int TSeatView::GetSortKey() {
  const TChair* chair = station.GetChair(seat);
  // Sorting by the chair's feet lets seats of one table mix rightly with whoever walks past, in
  // front of or behind them.
  return chair ? chair->GetFeetLine() : station.GetSortKey();
}

void TSeatView::Draw() { station.DrawSeat(seat); }

TRect TSeatView::GetBounds() {
  const TChair* chair = station.GetChair(seat);
  return chair ? chair->GetBounds() : TRect();
}

IStation* TSeatView::GetStationDrawnAt(const FW51::TVec2& point, bool* drawn) {
  if (!station.IsSeatDrawnAt(seat, point)) return nullptr;
  if (drawn) *drawn = true;
  // The answer is the table, not the seat, so tapping a guest or a chair serves the whole party.
  return &station;
}

void TEatingStation::DrawPartySigns() {
  if (seatedParty) {
    seatedParty->DrawHearts();
    seatedParty->DrawOrderBubble();
  } else if (hoverParty) {
    hoverParty->DrawHearts();
  }
  if (const std::shared_ptr<FW51::TTexture>& sign =
          signArt[static_cast<size_t>(GetDropRefusal())]) {
    TFloorPass pass;
    DrawAt(sign, GetDropRefusalPoint());
  }
}

TRect TEatingStation::GetPartySignsBounds() const {
  TRect party = PartySignsBounds();
  const std::shared_ptr<FW51::TTexture>& sign = signArt[static_cast<size_t>(GetDropRefusal())];
  if (!sign) return party;
  const TRect drop = CentredBounds(sign, GetDropRefusalPoint());
  // Without party signs the refusal sign stands alone; a union with an empty rectangle would reach
  // to the screen's corner.
  return party.right <= party.left ? drop : TRect::Union(party, drop);
}

TRect TEatingStation::PartySignsBounds() const {
  if (seatedParty)
    return UnionOfDrawn(seatedParty->GetHeartsBounds(), seatedParty->GetOrderBubbleBounds());
  return hoverParty ? hoverParty->GetHeartsBounds() : TRect();
}

// Walks over the places that show a plate or a menu and passes each to the visitor, which returns
// true to stop. Drawing and pixel testing share this walk, so they agree on what lies where.
bool TEatingStation::VisitPlates(
    const std::function<bool(const TPoint& at, const TChair& chair, bool plate)>& visit) const {
  if (!dirty && !seatedParty) return false;
  const EPartyState state = seatedParty ? seatedParty->GetState() : eWaiting;
  const bool eating =
      seatedParty && (state == eEating || state == eCheck || state == eOrderDessert);
  const bool menusDown = seatedParty && seatedParty->IsDoneReadingMenu();
  for (const TChair* chair : chairDrawList) {
    const int k = chair->GetNumber();
    TPoint point;
    if (!FramePoint(art, FW51::Format(kPlatePoint, k), point)) continue;
    if (!barSeatGroup) {
      // The plate points are in unscaled art pixels, so they are scaled as the table is. Bar
      // groups use theirs as they stand.
      point = TPoint(static_cast<int>(static_cast<float>(point.x) * kArtScale),
                     static_cast<int>(static_cast<float>(point.y) * kArtScale));
    }
    point = Add(point, position);
    // Plate points and chair numbers count from 1, seat marks from 0: the chair numbered 3 looks
    // up seatDirty[2].
    if (IsSeatDirty(k - 1) || (chair->IsOccupied() && eating)) {
      // Without a dish of its own a dirty place shows the used dishes, unless the dirt picture
      // over the whole table shows them.
      if ((servedDish || !dirtArt) && visit(point, *chair, true)) return true;
    } else if (chair->IsOccupied() && menusDown) {
      if (visit(point, *chair, false)) return true;
    }
  }
  return false;
}

void TEatingStation::DrawPlates() {
  VisitPlates([this](const TPoint& at, const TChair& chair, bool plate) {
    if (plate && servedDish) {
      servedDish->GetPlate().Draw(static_cast<float>(at.x), static_cast<float>(at.y), 1.0f);
    } else if (plate) {
      TFloorPass pass;
      DrawAt(dirtyDishesArt, at);
    } else {
      TFloorPass pass;
      DrawAt(menuArt, at, 1.0f, chair.IsMirrored() ? FW51::TDrawParams::kFlipHorizontal : 0);
    }
    // Returning false keeps the walk going, so the remaining places are drawn too.
    return false;
  });
}
