#pragma once
// The heroine, the waitress the player steers. She keeps a queue of station visits that taps
// asked for, walks a grid path to the stand point of the first, uses the station when she gets
// there and sets out for the next. She carries up to four items, one per hand record, of which
// her hands in use may be filled (held items always fill the first hands, in the order they were
// taken), shows them at the hand points of her art, picks her body animation from what she
// carries and where she walks, and hands her third and fourth items to her helper robot when the
// restaurant has one. The floor owns her and ticks her every 20 ms step; her sprites run on the
// game clock and move on in the floor's animation tick. Which idle pose she plays is cosmetic.
// Main thread only.
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "core/rect.h"
#include "core/str.h"
#include "core/vec.h"
#include "game/sim/path_finder.h"
#include "game/stations/carried_item.h"
#include "game/stations/nelo_helper.h"
#include "game/stations/refusal_sign.h"
#include "game/stations/sorted_object.h"
#include "game/stations/station.h"
#include "script/task.h"

namespace FW51 {
class TAnimatedSprite;
class TTexture;
}  // namespace FW51

class TiXmlDocument;
class IStation;
class ITutorial;
class TDish;
class TEatingStation;
class TFoodStation;
class TNelo;
class TScoreManager;

// Which way a walker faces.
enum EFacing : std::int32_t {
  eFacingDown = 0,   // "Forward" art
  eFacingLeft = 1,   // "Sideways" art, mirrored
  eFacingRight = 2,  // "Sideways" art
  eFacingUp = 3,     // "Backward" art
  eFacingNone = 4,   // an idle animation plays
};

// The platform listener task every heroine registers while she lives: always due, does nothing.
class TNeloRefresh : public FW51::TTask {
 public:
  explicit TNeloRefresh(TNelo* heroine) : heroine(heroine) {}
  bool IsDue(int) override { return true; }
  bool DoTask() override { return true; }
  TNelo* GetHeroine() const { return heroine; }

 private:
  TNelo* heroine;
};

class TNelo final : public TSortedObject {
 public:
  static constexpr int kHands = 4;
  static constexpr int kDefaultHandsInUse = 2;
  static constexpr float kDefaultWalkSpeed = 300.0f;
  // Seconds of standing idle before an idle pose.
  static constexpr float kIdleDelay = 3.0f;
  // Her figure is drawn this far above her position: her feet stand on that line.
  static constexpr int kDrawLift = 20;
  // Her shoes as drawn, relative to her position: what must keep off the furniture and the
  // guests.
  static constexpr FW51::TRect kFeet{-11, -kDrawLift - 7, 12, -kDrawLift + 1};
  // Her figure standing, relative to her position, without the air around it in her frames.
  static constexpr FW51::TRect kFigure{-17, -kDrawLift - 101, 18, -kDrawLift + 1};
  static constexpr int kFlourishShift = 7;
  // The robot follows her path when she is this far (px) from it, or this near its end.
  static constexpr float kRobotFollowDistance = 40.0f;
  // Checkmark offsets of the first three visits to one station, in wide-art pixels.
  static constexpr float kWideArtScale = 0.5333f;
  // The restaurant where she always has four hands in story mode.
  static constexpr const char* kFourHandsRestaurant = "goddess";
  static constexpr const char* kBodyArt = "nelo/base";
  static constexpr const char* kPodiumArt = "nelo/podium";
  static constexpr const char* kFlourishFolder = "nelo/";
  // The sheets her animations draw from: the body and the podium share one, the flourishes
  // have theirs. An outfit is a folder "nelo/<outfit>/" with its own copy of each sheet, the
  // same frames in the same cells, shown in place of hers.
  static constexpr const char* kBodySheet = "base.png";
  static constexpr const char* kFlourishSheet = "flourishes.png";
  static constexpr const char* kNoOutfitArtLine =
      "TNelo: no art for the outfit \"%s\" (%s); she wears her own dress";
  static constexpr const char* kCameraFlashArt = "ui/camera_flash";
  static constexpr const char* kCheckmarkArt = "ui/checkmark";
  static constexpr const char* kFlourishes[] = {"backflip",     "cartwheel",   "fistpump",
                                                "oneleggedhop", "twohandjump", "twoleggedjumpdown"};

  // The art of each item kind she holds ("%s" is the restaurant's folder); none for the empty
  // hand, food (the dish draws itself) and dirty dishes (the layout's, see the source).
  static constexpr const char* kPropArt[] = {nullptr,
                                             "accessories/ticket",
                                             nullptr,
                                             nullptr,
                                             "%sprops/cup_prop",
                                             "%sprops/rose_prop",
                                             "%sprops/dessert_prop",
                                             "furniture/highchair_prop_a",
                                             "accessories/mop_prop",
                                             "%sprops/snack_prop",
                                             "%sprops/snack2_prop",
                                             "accessories/camera",
                                             "%sprops/flyingobject"};
  // Shown over her head for a while when a station had something for her and every hand held
  // something still wanted.
  static constexpr const char* kFullHandsArt = kRefusalSignArt[eSignFullHands];
  static constexpr float kFullHandsSeconds = kRefusalSignSeconds;

  // A visit the player's taps asked for: the station, by its id, and the part of it tapped. The
  // id is looked up on the floor when the visit is due, so a station removed or rebuilt in the
  // meantime is never reached through a stale pointer.
  struct TVisit {
    IStation::TStationId station = 0;
    int part = 0;
  };

  // Placed at the layout point of "nelo1" (player 0) or "nelo2". The globals document (may be
  // null) gives "waiterSpeed" (px/s) and "highchairboost". Player 0 wears the outfit the
  // current player has earned (the session's), when its art is there.
  explicit TNelo(const TiXmlDocument* globals = nullptr, int player = 0);
  ~TNelo();
  TNelo(const TNelo&) = delete;
  TNelo& operator=(const TNelo&) = delete;

  // Empties her hands (their dishes deleted) and her visit queue, puts her back at her layout
  // point, standing, facing down, in the outfit the player wears now; her walk speed, hands in
  // use and high-chair boost stay.
  void ResetForLevel();
  // Unless she is on the podium, she forgets the station she stands at (the floor's stations
  // may have been rebuilt).
  void ForgetStation();
  // Her path grid blocks every place where her feet would touch one of the obstacles (the
  // islands of the tables and their guests, the bar, the stations on the floor). Walking, she
  // takes the way round them to where she was going.
  void SetFloorObstacles(const std::vector<FW51::TRect>& obstacles);
  // What her robot is not drawn over where it comes to rest beside her.
  void SetHelperKeepClear(std::vector<TNeloHelper::TKeepClear> pictures);

  // The player who steers her, 0 or 1; her work scores for that player.
  int GetPlayer() const { return player; }
  void SetPlayer(int index) { player = index; }

  // Her speed is the walk speed times this factor, which the shoes upgrade sets.
  float GetSpeedMultiplier() const { return speedFactor; }
  void SetSpeedMultiplier(float multiplier) { speedFactor = multiplier; }
  float GetWalkSpeed() const { return walkSpeed; }

  // Hands. Puts the item into the first empty hand in use, taking the dish when given; false
  // (the dish stays with the caller) when MakeRoom finds no hand for it.
  bool TakeItem(int kind, int id, int extra, std::unique_ptr<TDish>* dish = nullptr);
  // A hand for an item of the kind: one that is free, or one whose item nobody can take any more
  // (a surplus item of another kind), which she sets down. False when every hand in use holds
  // something still wanted: she then shows her full hands for a while, so that a visit refused
  // for them says why.
  bool MakeRoom(int kind);
  // She holds more of the kind than anybody on the floor can take: snacks of a kind beyond the
  // seated guests of her table list who ask for one. Desserts and high chairs nobody wants leave
  // her hands by themselves; everything else has a place to go.
  bool IsSurplus(int kind) const;
  // Seconds her full hands still show; 0 when they do not.
  float GetFullHandsTime() const { return sign == eSignFullHands ? signTime : 0.0f; }
  // A visit did nothing: the sign (ERefusalSign) saying why shows over her head for a while.
  // Within one step the first reason given stays.
  void ShowSign(int which);
  // The sign showing now, eSignNone when none does, and its seconds left.
  int GetSign() const { return signTime > 0 ? sign : eSignNone; }
  float GetSignTime() const { return signTime; }
  // Takes the first held item of the kind (and of the id, unless id is -1) out of her hands: its
  // id, or -1 when she holds none. The later items move down one hand; the caller gets the
  // extra and owns the dish when it asks for them.
  int RemoveItem(int kind, int id, int* outExtra = nullptr,
                 std::unique_ptr<TDish>* outDish = nullptr);
  // A hand in use holds the kind with the id (any id for -1).
  bool HasItem(int kind, int id) const;
  int CountItem(int kind) const;
  int CountHeldItems() const;
  bool HasAnyItem() const { return CountHeldItems() > 0; }
  int GetHandsInUse() const { return handsInUse; }
  void SetHandsInUse(int count);
  const TCarriedItem& GetHand(int index) const { return hands[static_cast<size_t>(index)]; }

  // Visits. With an empty queue she sets out at once and tells the station she used last (when
  // it is still on the floor) that she leaves. The visit joins the queue in every case.
  void QueueStationVisit(IStation* station, const std::vector<IStation*>& stationList, int part);
  bool IsVisitQueued(const IStation* station) const;
  // The station of the id gave way to the other (a bar seat group merged into its neighbour):
  // her visits to it, and the station she stands at, become the other's; walking to it, she
  // sets out for the other's stand point.
  void RedirectVisits(IStation::TStationId from, IStation* to);
  const std::deque<TVisit>& GetVisits() const { return visits; }
  // The id of the station she used last; none after a level reset or a path-grid rebuild.
  std::optional<IStation::TStationId> GetCurrentStation() const { return currentStation; }

  // One 20 ms step: the photo pause, idling, walking, arriving and using stations, the robot and
  // the high chairs she no longer needs. Nothing moves while a photo runs.
  void Update(float seconds, const std::vector<IStation*>& stationList,
              const std::vector<TEatingStation*>& tableList, TScoreManager* scoreManager,
              ITutorial* tutorial);
  // Once per step after Update: her sprites move on to the game clock.
  void Tick();

  // Poses.
  void SetOnPodium(bool on, bool animate);
  void PlayPodiumDone();
  void SetOnPhone(bool on);
  bool IsOnPodium() const { return onPodium; }
  bool IsOnPhone() const { return onPhone; }
  // A flourish gets its own sprite; any other name plays on her body.
  void PlayAnimation(const FW51::str& name, int mirror);
  // A party photo: she stands still for the seconds, then the item of the kind leaves her hands.
  void StartPhoto(float seconds, int kind);
  bool IsPhotoRunning() const { return photoRunning; }
  float GetPhotoTime() const { return photoTime; }
  int GetPhotoItem() const { return photoItem; }

  // She has a camera to take a party's photo with: the camera's prop art is there.
  bool HasCamera() const;

  // The mood a delivered high chair gives its party.
  int GetHighChairBoost() const { return highChairBoost; }
  void SetHighChairBoost(int boost) { highChairBoost = boost; }

  // The floor's eating stations, handed over again whenever the floor rebuilds its lists, and
  // its food-counter slots of the level.
  void SetTableList(const std::vector<TEatingStation*>& tables) { tableList = tables; }
  void SetFoodCounters(const std::vector<TFoodStation*>& counters) { foodCounters = counters; }
  // Puts one mop away when no eating station of her table list is still spilled.
  void PutAwayMopIfNoSpill();

  // Before drawing: the robot's load and the hands it shows.
  void UpdateHelperLoad();
  // The line her feet stand on as she is drawn (kDrawLift above her position), so that she
  // passes behind what stands lower on the floor and in front of what stands higher.
  int GetSortKey() override { return KeyFromPosition(position.y - kDrawLift); }
  void Draw() override;
  // Her body art's frames around her position.
  FW51::TRect GetBounds() override;
  // The checkmarks over the stations of her queued visits.
  void DrawTaskMarkers(const std::vector<IStation*>& stationList);
  // While a sign shows: it over her head, drawn over everything on the floor.
  void DrawSign();
  // Where the sign's middle is: above the top of her figure.
  FW51::TVec2 GetSignPoint();
  // The checkmark offsets of her queued visits whose station is still on the floor, in queue
  // order, with the station: every visit to one station has its own.
  std::vector<std::pair<IStation*, FW51::TVec2>> GetTaskMarkers(
      const std::vector<IStation*>& stationList) const;

  const FW51::TVec2& GetPosition() const { return position; }
  // Marks the screen when she moves.
  void SetPosition(const FW51::TVec2& point);
  int GetFacing() const { return facing; }
  // The figure of the heroine window faces as its style says.
  void SetFacing(int value) { facing = value; }
  float GetIdleTime() const { return idleTime; }
  const FW51::str& GetBodyAnimation() const { return bodyAnimation; }
  // The outfit she wears, "" for her own dress.
  const FW51::str& GetOutfit() const { return outfit; }
  // The animation drawn from the sheet of the outfit she wears (the animation itself in her own
  // dress).
  FW51::str Dressed(const FW51::str& animation, const char* sheet) const;
  const FW51::str& GetPodiumAnimation() const { return podiumAnimation; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetBody() const { return body; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetPodiumSprite() const { return podium; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetFlourish() const { return flourish; }
  const std::shared_ptr<FW51::TTexture>& GetProp(int kind) const;
  TPathFinder& GetPathFinder() { return pathFinder; }
  TNeloHelper* GetHelper() const { return helper.get(); }
  TNeloRefresh* GetRefreshTask() const { return refresh; }

  // The standing or walking pose for what she carries.
  void ChooseCarryAnimation(bool walking);
  // The pose for a count of items carried (two or more carry with both hands): standing, or
  // walking with the facing; null when walking with eFacingNone.
  static const char* CarryPose(bool walking, int facing, int count);

 private:
  // The station of the id still on the floor, in the station list or her food-counter list;
  // null when it is gone.
  IStation* FindOnFloor(std::optional<IStation::TStationId> id,
                        const std::vector<IStation*>& stationList) const;
  // Her path to where she stands for a visit of the part to the station, coming from where she
  // stands; the robot stops following.
  void SetOutFor(IStation* station, int part);
  void PlayBody(const FW51::str& name);
  // Her third and fourth items go to the robot.
  int HelperLoad() const;

  int facing = eFacingDown;
  std::array<TCarriedItem, kHands> hands;
  float idleTime = 0;
  FW51::TVec2 position;
  float walkSpeed = kDefaultWalkSpeed;
  float speedFactor = 1.0f;
  bool onPodium = false;
  bool onPhone = false;
  int handsInUse = kDefaultHandsInUse;
  int highChairBoost = 0;
  bool photoRunning = false;
  float photoTime = 0;
  int photoItem = 0;
  int sign = eSignNone;
  float signTime = 0;
  bool signGiven = false;

  std::vector<TFoodStation*> foodCounters;
  std::vector<TEatingStation*> tableList;
  std::optional<IStation::TStationId> currentStation;
  // Before her sprites, which are made in it.
  FW51::str outfit;
  std::shared_ptr<FW51::TAnimatedSprite> body;
  std::shared_ptr<FW51::TAnimatedSprite> podium;
  std::shared_ptr<FW51::TAnimatedSprite> flourish;
  std::unique_ptr<TNeloHelper> helper;
  std::shared_ptr<FW51::TAnimatedSprite> cameraFlash;
  std::array<std::shared_ptr<FW51::TTexture>, std::size(kPropArt)> props;
  std::shared_ptr<FW51::TTexture> checkmark;
  std::array<std::shared_ptr<FW51::TTexture>, kRefusalSignCount> signArt;
  TPathFinder pathFinder;
  // Where her walk to the first visit ends.
  FW51::TVec2 walkGoal;
  std::deque<TVisit> visits;
  // Owned by the platform's listener list while it is there.
  TNeloRefresh* refresh = nullptr;
  int player = 0;
  int mirror = 0;
  FW51::str bodyAnimation;
  FW51::str podiumAnimation;
};
