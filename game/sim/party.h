#pragma once
// A customer party: one group that arrives together, waits in the line, is dragged onto a table,
// a bar seat group or the bench, reads the menu, orders, eats, may want dessert, asks for the
// check, pays and walks out, or loses patience and ditches. Its patience is a count of hearts,
// 0 to 10. Its state machine runs once per simulation step (Update); stations and the heroine
// act on it through the service operations. The floor's party list owns it; main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/rect.h"
#include "core/str.h"
#include "game/sim/customer_type.h"
#include "game/sim/noise_ring.h"
#include "game/sim/party_state.h"

namespace FW51 {
class TSound;
class TTexture;
}  // namespace FW51

class ITutorial;
class TCustomer;
class TDish;
class TEatingStation;
class TFloorDrawList;
class TScoreManager;
class TWaitingBench;

class TParty {
 public:
  static constexpr int kMaxHearts = 10;
  static constexpr int kStartHearts = 6;
  static constexpr int kMaxMembers = TCustomerType::kGraphicOverrides;
  // Patience of every timed entry is raised by this at creation.
  static constexpr float kCreationPatience = 1.5f;
  // The type whose later members take the records of two other types.
  static constexpr const char* kCoupleType = "romantic_couple";
  static constexpr const char* kCoupleSecondType = "default";
  static constexpr const char* kCoupleThirdType = "boy";
  static constexpr const char* kLovebird = "lovebird";
  static constexpr const char* kTourist = "tourist";
  static constexpr const char* kMom = "mom_female";
  // Art and sounds.
  static constexpr const char* kHeartArt = "accessories/heart";
  static constexpr const char* kEmptyHeartArt = "accessories/empty_heart";
  static constexpr const char* kOrderBubbleArt = "gestures/ui/order_bubble";
  static constexpr const char* kHeartSound = "audio/sfx/sfx_gain_heart_1?group=0";
  static constexpr const char* kReadySound = "audio/sfx/sfx_menu_down_2?group=0";
  static constexpr const char* kPayingSound = "audio/sfx/sfx_bring_check_1_snd?group=0";
  // Line placement: the hearts beside the line point; members side by side.
  // A party in line without members shows its hearts at its point plus this offset.
  static constexpr int kLineHeartsX = 80;
  static constexpr int kLineHeartsY = -5;
  static constexpr int kLineSpacing = 30;
  static constexpr int kLovebirdLineSpacing = 32;
  static constexpr int kOrderIconLift = 7;
  static constexpr float kBoostFlashTime = 1.0f;
  static constexpr float kSixSeatNoiseScale = 1.2f;

  // A party of one member per colour (at most kMaxMembers; more are cut with a trace line),
  // of the type id as the table gives it, ordering the dish of that name.
  TParty(int partyId, const std::vector<int>& colours, int snackChance, bool moodsOn,
         const FW51::str& typeId, const TCustomerTypeTable* types, const FW51::str& dishName);
  ~TParty();
  TParty(const TParty&) = delete;
  TParty& operator=(const TParty&) = delete;

  // Placement.
  void PlaceInLine(const FW51::TPoint& point, bool stopFlash);
  // What takes a grab: the members' frames and, away from a table, the party's hearts.
  bool TakesGrabAt(const FW51::TPoint& point) const;
  // True when the point lies on the party (TakesGrabAt); the last member becomes the one held.
  bool PickUp(const FW51::TPoint& point);
  void ClearPick();
  // The union of the members' frames; empty without members.
  FW51::TRect GetBounds() const;
  // Shows the party seated at the station while it is dragged over the point.
  void PlaceAtTable(const FW51::TPoint& point, TEatingStation* station);
  // Seats the members from the first seat on, round the table (or side by side at the bar).
  void SeatAtTable(int first, TEatingStation* station, bool walk);
  // False when the bench is taken by another party.
  bool SitOnBench(TWaitingBench* bench, int heartBoost, float patienceFactor);
  void LeaveBench(TWaitingBench* bench);
  bool IsAtTable() const { return atTable; }
  bool IsOnBench() const { return onBench; }
  void SetHeartsPosition(int x, int y, bool vertical);
  void SetCenter(int x, int y) { centre = FW51::TPoint(x, y); }
  void SetOrderBubblePoint(const FW51::TPoint& point) { orderBubblePoint = point; }
  FW51::TPoint GetPosition() const { return position; }
  FW51::TPoint GetCenter() const { return centre; }
  EPartyState GetState() const { return state; }
  // Paying, leaving or ditching.
  bool IsFinished() const;

  // State, mood and time.
  void SetState(int newState);
  // One simulation step; false when the party is gone (walked out of the line, left, ditched).
  // rings may be null (no ring is started then).
  bool Update(float dt, TScoreManager* scoreManager, ITutorial* tutorial, TNoiseRingList* rings,
              bool spillRunning, bool dessertAllowed, int snackKinds);
  // Once per step after Update: the members' sprites move on; foodOnTheWay shows the pre-food
  // pose while the party waits for its order.
  void Tick(bool foodOnTheWay);
  void AddMood(int amount, bool playSound);
  // False when a waiting party has run out of hearts and leaves the line. direction as for a
  // customer's reaction (-1: none).
  bool LoseMood(int amount, int direction, TNoiseRingList* rings);
  // Seconds: the mad (or happy) time, or the duration, of a timing entry with the multipliers,
  // at least the minimum state time.
  float GetStateLimit(int entry, bool happy) const;
  void RefreshStateLimit();
  // Multiplies the times of every timed-patience entry of the party's record.
  void ScalePatience(float factor);
  // State clock over limit; 0 without a limit.
  float GetStateProgress() const;
  void StartBoostFlash(float delay);
  // Seconds until the boost flash shows; 0 when none waits.
  float GetBoostFlashDelay() const { return boostFlashDelay; }
  void StopBoostFlash();
  void RollLoveEffect();

  // Services of the stations.
  TDish* GetOrder() const { return order.get(); }
  // The order dish's owner until a hand takes it.
  std::unique_ptr<TDish>& GetOrderSlot() { return order; }
  void ClearOrder();
  void ServeSnack();
  void TakePhoto();
  void GiveDrinks(int hearts);
  // Trays of drinks the group was given.
  int GetDrinksGiven() const { return drinksGiven; }
  int CountBabies() const;
  void MoveBabyToHighChair();
  // Where the member sits on the station's seat (its lap on the chair), and whether it faces
  // left there.
  static FW51::TPoint SeatTarget(const TCustomer& member, const TEatingStation& station, int seat,
                                 bool* outLeft);
  // The member on the seat glides over to another seat of its table.
  void MoveMemberToSeat(int from, int to, const TEatingStation& station);
  // The colour of the first member holding a baby; grey without one.
  int GetBabyColor() const;
  void ApplyColorMatchMood(int player, TEatingStation* station, TScoreManager* scoreManager);
  bool AllSeatsMatchColor(const TEatingStation* station) const;
  // The once-per-meal spill chance, from the session's generator.
  bool RollSpill();
  int GetLeavePenalty() const { return type.leavePenalty; }
  bool IsAnyMemberUpset() const;
  bool IsDoneReadingMenu() const;
  bool HitTest(const FW51::TPoint& point) const;
  // A ring from (x, y) reached the party; handled at its next step.
  void Disturb(int x, int y, bool love);
  // A ring reached the party and its next step has not handled it yet.
  bool IsDisturbed() const { return disturbed; }
  bool IsNoiseProof() const { return type.noiseEffect < 1; }
  void CollectObstacles(std::vector<FW51::TRect>& out) const;
  int GetTip() const;
  // The kind of bubble the chosen member shows.
  int GetRequestKind() const;
  // The snack kind the party shows a request for, -1 when none.
  int GetSnackRequest() const { return snackShown ? snackKind : -1; }
  bool WantsPhoto() const { return photoShown; }
  // The spill at its table is waiting for the mop.
  bool WantsMop() const { return spillActive; }
  void SetPayingPlayer(int player) { payingPlayer = player; }
  int GetPayingPlayer() const { return payingPlayer; }

  // Drawing.
  void DrawLegs();
  // Whether DrawLegs shows a member's legs at the point, a pixel's centre.
  bool AreLegsDrawnAt(const FW51::TVec2& point) const;
  // The draw list is the floor's; nothing of it is needed by the party itself.
  void Draw(TFloorDrawList* drawList, bool foodOnTheWay);
  // The members on that seat of its table, and whether they are drawn at the point (a pixel's
  // centre).
  void DrawSeat(int seat, bool foodOnTheWay);
  bool IsSeatDrawnAt(int seat, const FW51::TVec2& point) const;
  // Whether the hearts (or the order bubble, when asked for) are drawn at the point.
  bool AreSignsDrawnAt(const FW51::TVec2& point, bool withOrderBubble) const;
  void DrawHearts();
  // What hearts drawn from the point may cover: every place of a full row (and of a column),
  // whatever the count; empty without the heart picture. The party's own at its hearts point.
  static FW51::TRect GetHeartsBounds(const FW51::TPoint& point, bool vertical);
  FW51::TRect GetHeartsBounds() const { return GetHeartsBounds(heartsPoint, heartsVertical); }
  void DrawOrderBubble();
  // Where DrawOrderBubble draws the bubble now; empty while it draws none.
  FW51::TRect GetOrderBubbleBounds() const;
  // The draw order: members by their y, equal ones in creation order.
  void SortMembers();

  // Set by the level manager and the upgrades.
  // Whether the heroine has a camera to take a photo with; a tourist asks for one only then.
  void SetCameraAtHand(bool on) { cameraAtHand = on; }
  void SetTimeMultiplier(float value) { timeMultiplier = value; }
  void SetPatienceMultiplier(float value) { patienceMultiplier = value; }
  void SetLineMultiplier(float value) { lineMultiplier = value; }
  float GetPatienceMultiplier() const { return patienceMultiplier; }
  float GetLineMultiplier() const { return lineMultiplier; }

  int GetPartyId() const { return partyId; }
  int GetHearts() const { return hearts; }
  int GetMemberCount() const { return static_cast<int>(members.size()); }
  const std::vector<std::unique_ptr<TCustomer>>& GetMembers() const { return members; }
  const std::vector<TCustomer*>& GetDrawOrder() const { return drawOrder; }
  const TCustomerType& GetType() const { return type; }
  bool IsCouple() const { return couple; }
  // Whether its dish came: it ate, whatever happened after.
  bool HasEaten() const { return eaten; }
  int GetTableId() const { return tableId; }
  int GetRequestedSeat() const { return requestedSeat; }
  TCustomer* GetGrabbedMember() const { return grabbed; }
  FW51::TPoint GetHeartsPoint() const { return heartsPoint; }
  bool AreHeartsVertical() const { return heartsVertical; }
  FW51::TPoint GetOrderBubblePoint() const { return orderBubblePoint; }
  float GetNoiseScale() const { return noiseScale; }
  float GetStateClock() const { return stateClock; }
  float GetStateTime() const { return stateTime; }
  float GetLimit() const { return limit; }
  int GetChosenMember() const { return chosenMember; }
  bool IsDrinking() const { return drinking; }
  bool IsSnackPending() const { return snackPending; }
  bool IsPhotoPending() const { return photoPending; }
  bool IsLovePending() const { return lovePending; }
  float GetRequestTimeLeft() const { return requestTimeLeft; }

 private:
  // Visits each heart DrawHearts draws, its art and point, until the visit answers true;
  // answers whether it did.
  bool VisitHearts(const std::function<bool(const std::shared_ptr<FW51::TTexture>&,
                                            const FW51::TPoint&)>& visit) const;
  bool HasMemberWithBaby() const;
  void StartRing(TNoiseRingList* rings, bool love);
  void PlaySound(const std::shared_ptr<FW51::TSound>& sound) const;
  // The happy limit of a request entry, for the fast-service bonus.
  float RequestHappyLimit(int entry) const;
  void EndRequest(bool photo);
  // Step 6 of Update: the state's own timers. False when the party is gone.
  bool RunStateTimers(float dt, TScoreManager* scoreManager, ITutorial* tutorial,
                      TNoiseRingList* rings, bool dessertAllowed, int snackKinds);
  void RunSpill(float dt, TNoiseRingList* rings, bool spillRunning, bool handled);
  bool MakeNoise(float dt, TNoiseRingList* rings);
  bool TutorialOn(const ITutorial* tutorial) const;
  // The entry of the party's record counts patience (an unknown type's counts none).
  bool IsTimed(int entry) const;

  int partyId = 0;
  std::vector<std::unique_ptr<TCustomer>> members;
  std::vector<TCustomer*> drawOrder;
  TCustomerType type;
  std::unique_ptr<TDish> order;
  bool moodsOn = true;
  bool couple = false;
  EPartyState state = eWaiting;
  bool eaten = false;
  bool atTable = false;
  bool onBench = false;
  int requestedSeat = 0;
  TCustomer* grabbed = nullptr;
  int tableId = 0;
  FW51::TPoint position;
  FW51::TPoint centre;
  int hearts = kStartHearts;
  FW51::TPoint heartsPoint;
  bool heartsVertical = false;
  FW51::TPoint orderBubblePoint;
  float noiseScale = 1.0f;
  float stateClock = 0;
  float stateTime = 0;
  float limit = 0;
  float timeMultiplier = 1.0f;
  float patienceMultiplier = 1.0f;
  float lineMultiplier = 1.0f;
  int snackChance = 0;
  bool snackPending = false;
  bool snackShown = false;
  int snackKind = 0;
  bool cameraAtHand = true;
  bool photoAsked = false;
  bool photoPending = false;
  bool photoShown = false;
  bool lovePending = false;
  float loveTime = 0;
  float requestLimit = 0;
  float requestTimeLeft = 0;
  float requestAppearTime = 0;
  int chosenMember = 0;
  int payingPlayer = 0;
  bool drinking = false;
  int pendingDrinkHearts = 0;
  int drinksGiven = 0;
  bool spillActive = false;
  float spillTimer = 0;
  float noiseTimer = 0;
  bool disturbed = false;
  int heartsToLose = 0;
  FW51::TPoint disturbanceSource;
  float boostFlashDelay = 0;
  float boostFlashTime = 0;
  std::shared_ptr<FW51::TTexture> heartArt;
  std::shared_ptr<FW51::TTexture> emptyHeartArt;
  std::shared_ptr<FW51::TTexture> orderBubbleArt;
  std::shared_ptr<FW51::TSound> heartSound;
  std::shared_ptr<FW51::TSound> readySound;
  std::shared_ptr<FW51::TSound> payingSound;
};
