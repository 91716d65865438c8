#pragma once
// A place where one customer party sits and is served: a free-standing table (TTable, 2, 4 or 6
// seats) or a seat group of the bar counter. It holds the chairs of its seats, the seated party
// and the one dragged over it, the table's state (dirty, spilled, rose waiting, plates) and its
// geometry, and turns the heroine's visits into service: the order, the food, dessert, snacks,
// drinks, a photo, a high chair, the check, the dishes, a rose, the mop. Main thread only.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/rect.h"
#include "core/str.h"
#include "core/vec.h"
#include "game/sim/noise_ring.h"
#include "game/sim/stand_spots.h"
#include "game/stations/refusal_sign.h"
#include "game/stations/station.h"

namespace FW51 {
class TAnimatedSprite;
class TAnimatedTexture;
class TSound;
class TTextGraphic;
class TTexture;
}  // namespace FW51

class TChair;
class TDish;
class TFloorDrawList;
class TFoodStation;
class TParty;

class TEatingStation;

// What stands on one chair of an eating station: the guests sitting there, a high chair, and a
// table's chair itself (the guests' legs stay under the table). The floor draws it by the line the
// chair's feet stand on, apart from its station, so that a person standing behind the chair is
// drawn behind the guest and one in front of it over them.
class TSeatView final : public TSortedObject {
 public:
  TSeatView(TEatingStation& station, int seat) : station(station), seat(seat) {}

  // The line the chair's feet stand on.
  int GetSortKey() override;
  void Draw() override;
  // The chair's.
  FW51::TRect GetBounds() override;
  IStation* GetStationDrawnAt(const FW51::TVec2& point, bool* drawn) override;

  TEatingStation& GetStation() const { return station; }
  int GetSeat() const { return seat; }

 private:
  TEatingStation& station;
  int seat;
};

class TEatingStation : public IStation {
 public:
  static constexpr int kMaxSeats = 8;
  // Bar seat groups are numbered from this id.
  static constexpr int kFirstBarId = 100;
  static constexpr int kFirstBarLetter = 'A';
  // The heroine's stand point lies this far above the middle of the bounds with chairs.
  static constexpr int kStandLift = 20;
  // The part of a visit that mops the spill (HitTest's outPart on the spill).
  static constexpr int kSpillPart = 1;
  // Bounds' top is aligned to the path grid's cells.
  static constexpr int kGridCell = 6;
  static constexpr float kArtScale = 0.7f;
  static constexpr float kBarChairScale = 0.8f;
  static constexpr const char* kFont = "assets/fonts/vagrounded.mvec";
  static constexpr int kLabelBox = 30;
  static constexpr int kLabelSize = 20;
  // Art and sounds.
  static constexpr const char* kCheckArt = "ui/check";
  static constexpr const char* kBadgeArt = "ui/tablenumber_a";
  static constexpr const char* kBadgeFoodArt = "ui/tablenumber_b";
  static constexpr const char* kMenuArt = "accessories/menu_down";
  // A used place with no served dish of its own (the start's dirt) where the station has no
  // dirt picture of its size: the bar's stools.
  static constexpr const char* kDirtyDishesArt = "accessories/dirty_dishes";
  static constexpr const char* kSpillArt = "furniture/spill";
  static constexpr const char* kShadowArt = "restaurants/tableshadow";
  static constexpr const char* kRoseArt = "restaurants/romanticrendezvous/props/rose_prop";
  static constexpr const char* kDeliverSounds[2] = {"audio/sfx/sfx_deliver_food_1_snd?group=0",
                                                    "audio/sfx/sfx_deliver_food_2_snd?group=0"};
  static constexpr const char* kOrderSound = "audio/sfx/sfx_pencil_write_2?group=0";
  static constexpr float kShadowAlpha = 0.25f;
  // While a heroine carries a rose, a table it can go on shows it faintly where it would lie,
  // its alpha rising and falling between these once a second.
  static constexpr float kRoseHintLow = 0.25f;
  static constexpr float kRoseHintHigh = 0.6f;
  static constexpr float kSpillHalfTime = 0.5f;
  static constexpr float kPhotoSeconds = 1.25f;
  // Update's answers.
  static constexpr int kStillSeated = 0;
  static constexpr int kPartyLeft = 1;
  static constexpr int kPartyDitched = 2;

  // Usable only after Init. The seats are [0, endSeat).
  TEatingStation(int tableId, int endSeat, bool isTable);
  ~TEatingStation() override;

  // Builds the chairs from the art's points "chair1", "chair2", ... (colours[k - 1] for chair
  // k) and the geometry around (x, y).
  void Init(const FW51::str& chairFolder, const std::shared_ptr<FW51::TAnimatedTexture>& art,
            const int* colours, int x, int y, const FW51::TVec2& sitOffset,
            const FW51::TVec2& flagOffset);

  // Floor object.
  int GetSortKey() override;
  // Nothing: the bar draws its seat groups, a table itself.
  void Draw() override;
  FW51::TRect GetBounds() override { return bounds; }
  FW51::TPoint GetStandPoint() override { return standPoint; }
  // Of its open sides' spots, the one her walk from the point reaches first.
  FW51::TPoint GetStandPointFrom(const FW51::TVec2& from) override;
  // A visit that mops the spill (the spill tapped, or the mop in her hands while it is spilled)
  // stands where her walk reaches the spill first, in front of the table or beside it; any
  // other where she serves it.
  FW51::TPoint GetVisitPoint(const TNelo& heroine, int part, const FW51::TVec2& from) override;
  // Where she may stand to serve it: the spot of each open side (behind, left end, right end,
  // in front), the stand point first; the stand point alone until the floor places them.
  const std::vector<FW51::TPoint>& GetStandPoints() const { return serveSpots.GetSpots(); }
  // Where she may stand to mop its spill; none until the floor places them.
  const std::vector<FW51::TPoint>& GetSpillStandPoints() const { return spillSpots.GetSpots(); }
  // The floor places the spots on the heroine's grid, which must outlive them; the first
  // serving spot becomes the stand point.
  void SetStandSpots(TStandSpots serving, TStandSpots spill);
  FW51::TPoint GetMarkerPoint() override { return markerPoint; }
  // outPart 1: the spill was tapped.
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  // A tap on what is drawn of the station at the point: HitTest's answer without its areas (a
  // drawn guest, hearts or order bubble count wherever they are); outPart as HitTest gives it.
  bool TakesDrawnTap(const FW51::TPoint& point, ITutorial* tutorial, int* outPart);
  // Where the station's own drawing (its chairs and what lies on it) shows something at the
  // point: the station; null elsewhere.
  IStation* GetStationDrawnAt(const FW51::TVec2& point, bool* drawn) override;
  // Whether DrawBase (the spill, the guests' legs, a bar seat group's stools) or DrawTop (plates
  // and menus, a rose, the number badge, dirt, the check, guests without a chair of the range)
  // show something at the point.
  bool IsBaseDrawnAt(const FW51::TVec2& point) const;
  bool IsTopDrawnAt(const FW51::TVec2& point) const;
  // Whether DrawSeat shows something at the point.
  bool IsSeatDrawnAt(int seat, const FW51::TVec2& point) const;
  // Whether the party's hearts or order bubble (DrawPartySigns) are drawn at the point.
  bool AreSignsDrawnAt(const FW51::TVec2& point) const;
  // One visit does one thing. One that did it and left something more she holds for this
  // table (the drinks after the order) says one more click gives it; one that did nothing says
  // why, or, while the party is busy, keeps her visit until it is ready.
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;
  // The seated party asks for nothing now and will by itself: it reads the menu, eats or eats
  // its dessert, or waits for its dish that she is on her way to fetch from the counter. A
  // visit finds nothing to do here until that is over.
  bool IsBusy() const;
  // A click kept for this table waits on: the party is busy, or asks in passing for a snack she
  // does not hold or a spill mopped without her mop in hand; once that is given it is busy again
  // or ready for her.
  bool KeepsVisitWaiting(const TNelo& heroine) const;
  // A visit now would do something more for the party here: take its order or its check with a
  // free hand, give the drinks she holds, the snack, dessert, food or high chair it waits for,
  // take its photo, mop the spill with her mop.
  bool TakesMoreOf(const TNelo& heroine) const;

  // One simulation step: kStillSeated, kPartyLeft, or kPartyDitched (its leave penalty was
  // taken when its guests got up to go). heroines: the two slots, the second may be null; rings:
  // the floor's (may be null).
  int Update(float seconds, const std::array<TNelo*, 2>& heroines,
             const std::vector<TFoodStation*>& foodCounters, TScoreManager* scoreManager,
             ITutorial* tutorial, TNoiseRingList* rings, bool spillsAllowed, bool dessertAllowed,
             int snackKinds);
  void CollectCheck(int player);
  void ClearDirt();
  void MakeDirty(bool withSpill);
  void Spill();
  int BabiesWantingHighChairs() const;
  void Mop(TNelo* heroine, TScoreManager* scoreManager, int player);
  void PlaceHighChair(int babyColour);
  // Whether a high chair at the seat would be drawn clear of every seated guest's figure, with
  // the guest on movedFrom (when not -1) moved to movedTo.
  bool IsHighChairClear(int seat, int movedFrom, int movedTo) const;
  // Exchanges two chairs' colour, run and occupied mark: a guest moving seats takes its chair.
  void SwapChairs(int a, int b);

  // Seats.
  int FindNearestSeat(const FW51::TPoint& point) const;
  void SetSeatOccupied(int seat, bool occupied);
  // The chair's seated point, (0, 0) without such a chair.
  FW51::TPoint GetSeatPoint(int seat, bool* outMirrored) const;
  // -1 without such a chair.
  int GetSeatColor(int seat) const;
  bool ScoreSeatColor(int player, int seat, int colour, TScoreManager* scoreManager);
  void SeatParty(int player, TParty* party, TScoreManager* scoreManager);
  void SetHoverParty(TParty* party);
  // A party dragged over the station that it refuses: the sign (ERefusalSign) saying why shows
  // over the station while the party stays there; eSignNone takes it away at once.
  void ShowDropRefusal(int sign);
  // The drag ended: a sign shown stays for a moment.
  void ReleaseDropRefusal() { dropSignHeld = false; }
  // The drop refusal's sign showing now, eSignNone when none does.
  int GetDropRefusal() const { return dropSignTime > 0 ? dropSign : eSignNone; }
  // Where that sign's middle is: above the station's middle.
  FW51::TPoint GetDropRefusalPoint() const;
  FW51::TRect GetDropBounds() const;
  bool ColorsAllowParty(const TParty* party) const;

  void SetUpgradeLevel(int level);
  void SetOrderMark(int mark) { orderMark = mark; }
  int GetOrderMark() const { return orderMark; }
  void DrawBase();
  // What lies on the station; the guests on its chairs are drawn by their seat views.
  void DrawTop(TFloorDrawList* drawList);
  // A table's chair, the guests on it (of the seated party, else of the one dragged over the
  // station) and a high chair standing there.
  void DrawSeat(int seat);
  // The island the station makes on the floor, solid to every walker: the smallest box round a
  // table's art in every look, the chairs of its seat range, the whole figures of the guests
  // seated on them and, with the shadow, its shadow; a bar seat group's stools and guests (the bar adds its
  // counter). Empty for nothing drawn.
  FW51::TRect GetIsland(bool withShadow = true) const;
  // Its island, where no walker's feet may go, when it has one.
  void CollectFloorObstacles(std::vector<FW51::TRect>& out) const;
  // The seat views of the chairs of the seat range, for the floor's depth order.
  void AddSeatViews(std::vector<TSortedObject*>& out);
  void DrawPlates();
  // What a player reads of the party here, its hearts and its order bubble (or the hearts of
  // the party dragged over it, or why the station refuses it): the floor draws these over every
  // station and person, so that nothing of the next table covers them, but for a heroine standing
  // in front of the station over them, who covers them.
  void DrawPartySigns();
  // Where DrawPartySigns draws now (every place of a full row of hearts); empty for nothing.
  FW51::TRect GetPartySignsBounds() const;

  // For the bar's seat groups.
  void SetSeatRange(int first, int end);
  void ComputeBounds(bool withChairs);
  // The stand point, the one place she serves it from.
  void SetStandPoint(const FW51::TPoint& point);
  void SetMarkerPoint(const FW51::TPoint& point) { markerPoint = point; }
  void SetHeartPoint(const FW51::TPoint& point);
  // Where a party shows its hearts and its order bubble.
  struct TSignPoints {
    FW51::TPoint hearts;
    FW51::TPoint orderBubble;
  };
  // A bar seat group's signs for a party on some of its stools, [first, end): the bar's.
  void SetRunSigns(std::function<TSignPoints(int first, int end)> signs) {
    runSigns = std::move(signs);
  }
  void SetSpillPoint(const FW51::TPoint& point) { spillPoint = point; }
  void SetCenter(const FW51::TPoint& point);
  // Also moves the seated party's order bubble.
  void SetOrderBubblePoint(const FW51::TPoint& point);
  void SetNumberPoint(const FW51::TPoint& point) { numberPoint = point; }
  void SetBounds(const FW51::TRect& rect) { bounds = rect; }
  void SetBarSeatGroup(bool on) { barSeatGroup = on; }
  int FirstOccupiedSeat() const;
  int OccupiedRunEnd() const;
  void GetChairColors(int out[kMaxSeats]) const;
  void GetChairMatchCounts(int out[kMaxSeats]) const;
  void SetChairStates(const int* colours, const int* counts, int first, int end);

  // State.
  int GetTableId() const { return tableId; }
  bool IsTable() const { return isTable; }
  bool IsBarSeatGroup() const { return barSeatGroup; }
  bool IsDirty() const { return dirty; }
  bool GivesDishPoints() const { return dishPoints; }
  bool IsSpilled() const { return spilled; }
  bool IsRoseWaiting() const { return roseWaiting; }
  void SetRoseWaiting(bool on) { roseWaiting = on; }
  // A rose brought now would go on it: nobody sits here (or the party is paying or leaving), the
  // table is clean, and no rose waits here yet.
  bool TakesRose() const;
  // A heroine carries a rose that would go on it: it shows the rose faintly where it would lie.
  bool IsRoseHinted() const { return roseHinted; }
  // The faint rose's alpha now, 0 when it shows none.
  float GetRoseHintAlpha() const;
  bool IsFoodCarried() const { return foodCarried; }
  bool IsFoodOnItsWay() const { return foodOnItsWay; }
  bool IsSeatDirty(int seat) const;
  bool IsNew() const { return isNew; }
  void SetNew(bool on) { isNew = on; }
  TParty* GetSeatedParty() const { return seatedParty; }
  TParty* GetHoverParty() const { return hoverParty; }
  int GetFirstSeat() const { return firstSeat; }
  int GetEndSeat() const { return endSeat; }
  int GetSeatCount() const { return endSeat - firstSeat; }
  int GetChairCount() const { return static_cast<int>(chairs.size()); }
  TChair* GetChair(int index) const;
  const std::vector<TChair*>& GetChairDrawList() const { return chairDrawList; }
  FW51::TPoint GetPosition() const { return position; }
  FW51::TPoint GetLayoutPosition() const { return layoutPosition; }
  FW51::TPoint GetShadowPoint() const { return shadowPoint; }
  FW51::TPoint GetHeartPoint() const { return heartPoint; }
  // Where the signs of a party on the seats [first, end) stand: the bar's run signs when it gave
  // them, else the heart and order bubble points.
  TSignPoints GetSignsFor(int first, int end) const;
  // What a party's signs at those points may cover: every place of a full row of hearts and the
  // order bubble.
  static FW51::TRect SignsBounds(const TSignPoints& at);
  FW51::TPoint GetSpillPoint() const { return spillPoint; }
  // Where a spill lies (or would) at the spill point, or at the point given: every frame of its
  // art; empty without art.
  FW51::TRect GetSpillBounds() const { return SpillBoundsAt(spillPoint); }
  FW51::TRect SpillBoundsAt(const FW51::TPoint& at) const;
  FW51::TPoint GetCenter() const { return centre; }
  FW51::TPoint GetNumberPoint() const { return numberPoint; }
  FW51::TPoint GetOrderBubblePoint() const { return orderBubblePoint; }
  const std::unique_ptr<FW51::TTextGraphic>& GetNumberLabel() const { return numberLabel; }
  const std::shared_ptr<FW51::TAnimatedTexture>& GetArt() const { return art; }
  const std::shared_ptr<FW51::TTexture>& GetDirtArt() const { return dirtArt; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetSpillSprite() const { return spillSprite; }
  TDish* GetServedDish() const { return servedDish.get(); }
  void SetServedDish(std::unique_ptr<TDish> dish);

  // The text of the number label of a table id: the number from 1, or a letter from "A" for the
  // bar's seat groups.
  static FW51::str NumberText(int tableId);

 private:
  // The guests drawn at the station: the seated party, else the one dragged over it.
  TParty* ShownParty() const { return seatedParty ? seatedParty : hoverParty; }
  // Visits each plate (the served dish's) and menu DrawPlates draws, with its point and chair,
  // until the visit answers true; answers whether it did.
  bool VisitPlates(const std::function<bool(const FW51::TPoint& at, const TChair& chair,
                                            bool plate)>& visit) const;
  // Where DrawPartySigns draws the party's hearts and bubble.
  FW51::TRect PartySignsBounds() const;
  // Where the dirt and the check are drawn.
  FW51::TPoint DirtPoint() const;
  // A seat with no chair in the seat range: its guests are drawn with the station itself.
  bool IsStraySeat(int seat) const;
  // Whether the station takes taps now (the tutorial may refuse them).
  bool TakesTaps(const ITutorial* tutorial) const;
  // Whether the point lies in the station's tap areas; outPart 1 on the spill.
  bool HitsArea(const FW51::TPoint& point, int* outPart) const;
  void CreateChairs(const FW51::str& chairFolder, const int* colours, const FW51::TVec2& sitOffset,
                    const FW51::TVec2& flagOffset);
  // Takes the dirty dishes; false when her hands are full.
  bool TakeDishes(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int player);
  void CollectCheckByHeroine(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial);
  bool ServeParty(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int player);
  bool ServeByState(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int player);
  void PlayDeliverSound();
  void Score(TScoreManager* scoreManager, int player, int kind);
  void Event(ITutorial* tutorial, int event);
  // The visit's one action by the rules of table service; false when nothing fitted.
  bool Serve(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part);
  // A visit that did nothing: her sign says why (what she holds nobody here wants; the party is
  // not ready for her; nobody sits here), and a busy party keeps her visit. False.
  bool Refuse(TNelo* heroine) const;
  // Takes one item of the kind, whatever its id, out of her hands; false when she has none.
  static bool RemoveAny(TNelo* heroine, int kind, int* outExtra = nullptr);
  int CountHighChairs() const;
  // The seated party has a baby and a seat to spare for its high chair.
  bool WantsHighChair() const;

  bool dirty = false;
  bool dishPoints = true;
  bool isTable = false;
  bool isNew = false;
  bool spillRolled = false;
  // The seated party's walk-out has cost its penalty.
  bool walkOutCharged = false;
  bool spilled = false;
  bool roseWaiting = false;
  bool roseHinted = false;
  float roseHintTime = 0;
  bool foodCarried = false;
  bool foodOnItsWay = false;
  int dropSign = eSignNone;
  float dropSignTime = 0;
  bool dropSignHeld = false;
  std::array<bool, kMaxSeats> seatDirty{};
  int orderMark = -1;
  TParty* seatedParty = nullptr;
  TParty* hoverParty = nullptr;
  std::vector<std::unique_ptr<TChair>> chairs;
  std::vector<TChair*> chairDrawList;
  // One per chair, by seat index.
  std::vector<std::unique_ptr<TSeatView>> seatViews;
  int firstSeat = 0;
  int endSeat = 0;
  int tableId = 0;
  FW51::TPoint position;
  FW51::TPoint layoutPosition;
  FW51::TPoint shadowPoint{-1, -1};
  FW51::TPoint standPoint;
  TStandSpots serveSpots;
  TStandSpots spillSpots;
  FW51::TPoint markerPoint;
  FW51::TPoint heartPoint;
  std::function<TSignPoints(int first, int end)> runSigns;
  FW51::TPoint spillPoint;
  // The spill lies over the table's front: at the floor's foot there is no room before it.
  bool spillOverTable = false;
  FW51::TPoint centre;
  FW51::TPoint numberPoint;
  FW51::TPoint orderBubblePoint;
  FW51::TRect bounds;
  std::shared_ptr<FW51::TTexture> checkArt;
  std::shared_ptr<FW51::TTexture> dirtArt;
  std::array<std::shared_ptr<FW51::TTexture>, 2> badgeArt;
  std::shared_ptr<FW51::TTexture> menuArt;
  std::shared_ptr<FW51::TTexture> dirtyDishesArt;
  std::shared_ptr<FW51::TAnimatedTexture> art;
  std::shared_ptr<FW51::TAnimatedSprite> spillSprite;
  std::shared_ptr<FW51::TTexture> shadowArt;
  std::shared_ptr<FW51::TTexture> roseArt;
  std::array<std::shared_ptr<FW51::TTexture>, kRefusalSignCount> signArt;
  std::unique_ptr<FW51::TTextGraphic> numberLabel;
  std::unique_ptr<TDish> servedDish;
  std::array<std::shared_ptr<FW51::TSound>, 2> deliverSounds;
  std::shared_ptr<FW51::TSound> orderSound;
  bool barSeatGroup = false;
};
