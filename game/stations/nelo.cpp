/*
 * Moves a heroine between stations and keeps what she carries. Clicks become visits in a queue;
 * Update walks her along the path finder's route to the front one, calls the station's Use on
 * arrival and sets out for the next. Stations change her hands through TakeItem and RemoveItem,
 * which also pick the pose to match. The queue holds station ids and looks them up each time, so a
 * station may vanish or be replaced between steps. Update handles time and movement, Tick the
 * sprite frames, and the Draw methods only show the result.
 */
#include "game/stations/nelo.h"

#include <tinyxml.h>
#include <algorithm>

#include "core/file.h"
#include "core/format.h"
#include "core/platform.h"
#include "core/screen_mark.h"
#include "core/system.h"
#include "game/session/game_session.h"
#include "game/session/xml_util.h"
#include "game/sim/cosmetic_random.h"
#include "game/sim/customer.h"
#include "game/sim/party.h"
#include "game/sim/restaurant_layout.h"
#include "game/stations/dish.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/food_station.h"
#include "game/stations/globals_file.h"
#include "game/stations/nelo_helper.h"
#include "game/stations/station.h"
#include "render/draw_params.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"

using FW51::str;
using FW51::TVec2;

namespace {

constexpr const char* kIdleForward = "IdleForward";
constexpr const char* kTransToIdle = "TransToIdleForwardUpper";
constexpr const char* kIdlePoses[] = {"Idle1", "Idle2", "Idle3"};
constexpr const char* kPodiumPose = "Podium";
constexpr const char* kPodiumDone = "PodiumDone";
constexpr const char* kPhonePose = "Phone";
constexpr const char* kFlashAnimation = "main";
constexpr const char* kHandPoint = "hand%d";
constexpr const char* kHighChairBoostKey = "highchairboost";
constexpr const char* kImageOption = "?image=";
// The design screen the floor is drawn on.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// Standing by held items (0, 1, 2 or more); walking by facing (down, left, right, up) too.
constexpr const char* kStandingPoses[] = {"IdleForward", "OneHandForward", "TwoHandForward"};
constexpr const char* kWalkingPoses[4][3] = {
    {"WalkForward", "OneHandWalkForward", "TwoHandWalkForward"},
    {"WalkSideways", "OneHandWalkSideways", "TwoHandWalkSideways"},
    {"WalkSideways", "OneHandWalkSideways", "TwoHandWalkSideways"},
    {"WalkBackward", "OneHandWalkBackward", "TwoHandWalkBackward"}};
// Where a restaurant has no prop of its own for a kind, what she holds is still drawn: as the
// guests' bubbles ask for it (the snacks, the dessert), as the tables show it (the rose), as the
// guests drink it (the cup). "%s" is the restaurant's folder.
constexpr const char* kPropFallbackArt[] = {nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            TCustomer::kCupFormat,
                                            TEatingStation::kRoseArt,
                                            TCustomer::kDessertIcon,
                                            nullptr,
                                            nullptr,
                                            TCustomer::kSnackIconFormat,
                                            TCustomer::kSnack2IconFormat,
                                            nullptr,
                                            nullptr};
// The constructor indexes both tables with the same kind, so a kind added to one needs an entry in
// the other, even if it is null.
static_assert(std::size(kPropFallbackArt) == std::size(TNelo::kPropArt));
// Checkmark offset of the visit queued to one station after the count of earlier ones (wide
// art): two to a row, each row shifted right and down, so every visit shows its own mark.
TVec2 MarkerOffset(long earlier) {
  // With 3 earlier visits the row is 1, so the mark is moved by 25 + 10 = 35 across and 15 down;
  // with none it stays on the point.
  const float row = static_cast<float>(earlier / 2);
  return TVec2(25.0f * static_cast<float>(earlier % 2) + 10.0f * row, 15.0f * row);
}

TGameSession* Session() { return TGameSession::GetInstance(); }

bool InStoryAt(const char* restaurant) {
  const TGameSession* session = Session();
  return session && session->GetCurrentGameMode() == TGameSession::kStoryMode &&
         session->GetCurrentRestaurant() == str(restaurant);
}

float Distance(const TVec2& a, const TVec2& b) { return (a - b).Length(); }

// The outfit the player's heroine wears: the current player's, when its sheets are there.
str WornOutfit(int player) {
  const TGameSession* session = Session();
  // An empty result means her usual look. It is also the answer for a second player and when there
  // is no session.
  if (player != 0 || !session) return str();
  const str outfit = session->GetOutfit();
  if (outfit.IsEmpty()) return str();
  // Both sheets have to exist. If one is missing the whole outfit is dropped, so she does not
  // change looks between walking and a flourish.
  for (const char* sheet : {TNelo::kBodySheet, TNelo::kFlourishSheet}) {
    const str path = str(TNelo::kFlourishFolder) + outfit + "/" + sheet;
    if (!FW51::FileExists(path)) {
      FW51::TSystem::DebugOut(FW51::Format(TNelo::kNoOutfitArtLine, outfit, path));
      return str();
    }
  }
  return outfit;
}

}  // namespace

// Members are initialised in the order the class declares them, not in the order written here.
// Dressed reads the outfit, so the outfit must be declared before both sprites.
TNelo::TNelo(const TiXmlDocument* globals, int playerIndex)
    : outfit(WornOutfit(playerIndex)),
      body(MakeFloorSprite(Dressed(kBodyArt, kBodySheet))),
      podium(MakeFloorSprite(Dressed(kPodiumArt, kBodySheet))),
      player(playerIndex) {
  FW51::TXmlDocument* layout = TRestaurantLayout::GetInstance();
  position = TRestaurantLayout::GetStationPos(layout, eNelo1 + playerIndex);
  if (TRestaurantLayout::HasRobotHelper(layout)) {
    helper = std::make_unique<TNeloHelper>();
    helper->SetPosition(position);
    // The helper's capacity is added to her own hands: all items live in one array, and those past
    // her default count are the helper's load.
    handsInUse = helper->GetCapacity() + kDefaultHandsInUse;
  } else if (InStoryAt(kFourHandsRestaurant)) {
    handsInUse = kHands;
  }
  PlayBody(kIdleForward);

  const str folder = Session() ? Session()->GetCurrentRestaurantFolder() : str();
  for (size_t kind = 0; kind < props.size(); ++kind) {
    if (kPropArt[kind]) props[kind] = FW51::TTexture::Get(FW51::Format(kPropArt[kind], folder));
    // The substitute is tried only where the restaurant's own picture did not load, so a
    // restaurant can replace a single prop and leave the others.
    if (!props[kind] && kPropFallbackArt[kind])
      props[kind] = FW51::TTexture::Get(FW51::Format(kPropFallbackArt[kind], folder));
  }
  // Set after the loop, so this picture replaces whatever the table gave for dirty dishes.
  props[eDirtyDishes] = FW51::TTexture::Get(DirtyDishesArt());
  checkmark = FW51::TTexture::Get(kCheckmarkArt);
  // Starts at 1 and leaves entry 0 null. The sign methods test the art for null, which is how no
  // sign draws nothing.
  for (size_t i = 1; i < signArt.size(); ++i) signArt[i] = FW51::TTexture::Get(kRefusalSignArt[i]);
  cameraFlash = MakeFloorSprite(kCameraFlashArt);

  if (const TiXmlElement* speed = FindGlobalSetting(globals, kWaiterSpeedSetting))
    walkSpeed = TXmlUtil::GetFloatText(speed);
  if (const TiXmlElement* boost = FindGlobalSetting(globals, kHighChairBoostKey))
    highChairBoost = TXmlUtil::GetIntText(boost);
  // The tuning is a factor on the speed, so it has to follow the setting above, which would
  // otherwise overwrite it.
  walkSpeed *= TRestaurantLayout::GetCareerTuning(layout, 0);

  if (FW51::TPlatform* platform = FW51::TPlatform::GetInstance()) {
    refresh = new TNeloRefresh(this);
    platform->AddListenerTask(refresh);
  }
}

TNelo::~TNelo() {
  FW51::TPlatform* platform = FW51::TPlatform::GetInstance();
  // Deleted only when the platform confirms that it has removed the task, so the platform is not
  // left calling a freed object.
  if (refresh && platform && platform->RemoveListenerTask(refresh)) delete refresh;
  refresh = nullptr;
}

str TNelo::Dressed(const str& animation, const char* sheet) const {
  // An empty outfit must leave the name untouched. Otherwise the option is appended to it,
  // followed by the outfit's folder and the sheet.
  if (outfit.IsEmpty()) return animation;
  return animation + kImageOption + outfit + "/" + sheet;
}

const std::shared_ptr<FW51::TTexture>& TNelo::GetProp(int kind) const {
  // The method returns a reference, so an unknown kind needs a null pointer that outlives the
  // call.
  static const std::shared_ptr<FW51::TTexture> none;
  return kind >= 0 && static_cast<size_t>(kind) < props.size() ? props[static_cast<size_t>(kind)]
                                                               : none;
}

bool TNelo::HasCamera() const {
  const std::shared_ptr<FW51::TTexture>& camera = GetProp(eCamera);
  return camera && camera->GetWidth() > 0;
}

void TNelo::SetPosition(const TVec2& point) {
  // Setting the point she already has does not mark the screen.
  if (point.x == position.x && point.y == position.y) return;
  position = point;
  FW51::TScreenMark::Set();
}

// Body animations are started through here so that the stored name stays in step with the one
// playing.
void TNelo::PlayBody(const str& name) {
  body->PlayAnimation(name);
  bodyAnimation = name;
}

// Puts back hands, sign, pose and queue, but leaves the hand count and walking speed as they were.
// New sprites are made before the idle animation starts, because a sprite created after it would
// not be playing.
void TNelo::ResetForLevel() {
  // An outfit earned in the level before is worn from this one on.
  if (const str worn = WornOutfit(player); worn != outfit) {
    outfit = worn;
    body = MakeFloorSprite(Dressed(kBodyArt, kBodySheet));
    podium = MakeFloorSprite(Dressed(kPodiumArt, kBodySheet));
    // Made with the old outfit's sheet, so it must not be drawn again.
    flourish.reset();
  }
  for (TCarriedItem& hand : hands) hand.Clear();
  photoRunning = false;
  sign = eSignNone;
  signTime = 0;
  signOffset.reset();
  position = TRestaurantLayout::GetStationPos(TRestaurantLayout::GetInstance(), eNelo1 + player);
  if (helper) helper->SetPosition(position);
  speedFactor = 1.0f;
  idleTime = 0;
  facing = eFacingDown;
  onPodium = false;
  onPhone = false;
  PlayBody(kIdleForward);
  visits.clear();
  onTheWay = false;
  keepVisit = false;
  pathFinder.ClearPath();
  currentStation.reset();
}

void TNelo::ForgetStation() {
  // On the podium the station is remembered, because setting out later tells the current station
  // that she leaves.
  if (!onPodium) currentStation.reset();
}

void TNelo::SetFloorObstacles(const std::vector<FW51::TRect>& obstacles) {
  // The blocked cells have to be rebuilt before the new search, or the route would be planned
  // around the old obstacles.
  pathFinder.RebuildBlocked(obstacles, kFeet);
  // Walking, she goes on round what stands on the floor now.
  if (visits.empty()) return;
  pathFinder.ClearPath();
  pathFinder.FindPath(position, walkGoal);
  if (helper) helper->StopFollow();
}

void TNelo::SetHelperKeepClear(std::vector<TNeloHelper::TKeepClear> pictures) {
  if (helper) helper->SetKeepClear(std::move(pictures));
}

void TNelo::SetHandsInUse(int count) { handsInUse = std::clamp(count, 0, kHands); }

// Items fill her own hands first, so the helper carries what is above her default count, and 0
// when she holds no more than that.
int TNelo::HelperLoad() const { return std::max(0, CountHeldItems() - kDefaultHandsInUse); }

// Weighs the snacks in her hands against the tables whose party asks for that snack. With two held
// and one table asking, one is surplus; with one held and one asking, none is.
bool TNelo::IsSurplus(int kind) const {
  if (kind != eSnack && kind != eSnack2) return false;
  const auto asking =
      std::count_if(tableList.begin(), tableList.end(), [kind](const TEatingStation* table) {
        const TParty* party = table->GetSeatedParty();
        // Requests are numbered from 0 at eSnack, so the two snack kinds must stay next to each
        // other in the enumeration.
        return party && party->GetSnackRequest() == kind - eSnack;
      });
  return CountItem(kind) > asking;
}

// Full hands are freed by dropping one snack nobody waits for. A snack of the kind she is about to
// take is skipped, since giving one up for its like would gain nothing. If nothing can go, the
// sign says so and the caller must not take the item.
bool TNelo::MakeRoom(int kind) {
  if (CountHeldItems() < handsInUse) return true;
  for (int i = 0; i < handsInUse; ++i) {
    const int held = hands[static_cast<size_t>(i)].kind;
    if (held == kind || !IsSurplus(held)) continue;
    RemoveItem(held, -1);
    return true;
  }
  ShowSign(eSignFullHands);
  return false;
}

void TNelo::ShowSign(int which) {
  if (which <= eSignNone || which >= kRefusalSignCount) return;
  // What one more click would do is the last word of a visit that did something.
  if (signGiven && which != eSignOneMore) return;
  sign = which;
  signTime = kRefusalSignSeconds;
  signGiven = true;
  // The old offset was chosen for another picture; until PlaceSign runs, the sign falls back to
  // the place over her head.
  signOffset.reset();
}

// Fills the first free hand. It fails without touching the caller's dish when there is no room; on
// success the dish is moved out of the caller's pointer.
bool TNelo::TakeItem(int kind, int id, int extra, std::unique_ptr<TDish>* dish) {
  if (!MakeRoom(kind)) return false;
  for (int i = 0; i < handsInUse; ++i) {
    TCarriedItem& hand = hands[static_cast<size_t>(i)];
    if (!hand.IsEmpty()) continue;
    hand.kind = kind;
    hand.id = id;
    hand.extra = extra;
    if (dish) hand.dish = std::move(*dish);
    hand.prop = GetProp(kind);
    // The flash sprite is shared between the hand and this object, so Tick can keep advancing it.
    if (kind == eCamera) {
      hand.flash = cameraFlash;
      cameraFlash->PlayAnimation(kFlashAnimation);
    }
    // The pose depends on the number of items held, so it is chosen after the hand is filled.
    ChooseCarryAnimation(false);
    if (helper) helper->ChooseCarryAnimation(true, HelperLoad());
    return true;
  }
  return false;
}

// Takes the first matching item, where an id of -1 matches any, and returns its id, or -1 if there
// was none. The later items move down one hand, so items a, b, c without a become b, c and an
// empty hand.
int TNelo::RemoveItem(int kind, int id, int* outExtra, std::unique_ptr<TDish>* outDish) {
  for (int i = 0; i < handsInUse; ++i) {
    TCarriedItem& hand = hands[static_cast<size_t>(i)];
    if (hand.kind != kind || (id != -1 && hand.id != id)) continue;
    // Read before the hand is cleared, which would lose it.
    const int removedId = hand.id;
    if (outExtra) *outExtra = hand.extra;
    if (outDish) *outDish = std::move(hand.dish);
    hand.Clear();
    for (int j = i + 1; j < handsInUse; ++j)
      hands[static_cast<size_t>(j - 1)].MoveFrom(hands[static_cast<size_t>(j)]);
    // The last hand has no successor to overwrite it, and the loop above does not run at all when
    // the item was in that hand.
    hands[static_cast<size_t>(handsInUse - 1)].Clear();
    ChooseCarryAnimation(false);
    if (helper) helper->ChooseCarryAnimation(true, HelperLoad());
    return removedId;
  }
  return -1;
}

bool TNelo::HasItem(int kind, int id) const {
  for (int i = 0; i < handsInUse; ++i) {
    const TCarriedItem& hand = hands[static_cast<size_t>(i)];
    if (hand.kind == kind && (id == -1 || hand.id == id)) return true;
  }
  return false;
}

int TNelo::CountItem(int kind) const {
  int count = 0;
  for (int i = 0; i < handsInUse; ++i) count += hands[static_cast<size_t>(i)].kind == kind;
  return count;
}

int TNelo::CountHeldItems() const {
  int count = 0;
  for (int i = 0; i < handsInUse; ++i) count += !hands[static_cast<size_t>(i)].IsEmpty();
  return count;
}

// Chooses by the number of items, with two standing for any larger count: four items use the
// two-hand pose. A walking pose needs one of the four directions, and any other facing gives null.
const char* TNelo::CarryPose(bool walking, int facingNow, int count) {
  const int held = std::clamp(count, 0, 2);
  if (!walking) return kStandingPoses[held];
  if (facingNow < eFacingDown || facingNow > eFacingUp) return nullptr;
  return kWalkingPoses[facingNow][held];
}

void TNelo::ChooseCarryAnimation(bool walking) {
  // A null pose leaves the running animation alone.
  if (const char* pose = CarryPose(walking, facing, CountHeldItems())) PlayBody(pose);
}

// Searches the given stations first and then the food counters, which are kept in a list of their
// own. Null means the station is no longer there, so callers have to test for it.
IStation* TNelo::FindOnFloor(std::optional<IStation::TStationId> id,
                             const std::vector<IStation*>& stationList) const {
  if (!id) return nullptr;
  const auto hasId = [id](const IStation* station) {
    return station && station->GetStationId() == *id;
  };
  if (const auto found = std::find_if(stationList.begin(), stationList.end(), hasId);
      found != stationList.end())
    return *found;
  const auto counter = std::find_if(foodCounters.begin(), foodCounters.end(), hasId);
  return counter != foodCounters.end() ? *counter : nullptr;
}

void TNelo::SetOutFor(IStation* station, int part) {
  // The goal is worked out once, from where she stands now, and kept so that the route can be
  // searched again when obstacles change.
  walkGoal = FloatPoint(station->GetVisitPoint(*this, part, position));
  pathFinder.ClearPath();
  pathFinder.FindPath(position, walkGoal);
  // Ends the helper's old route; Update starts it on the new one once she is far enough ahead.
  if (helper) helper->StopFollow();
}

// A click during a walk joins the end of the queue. Otherwise the new visit goes to the front,
// ahead of any that wait for busy tables, because arrival takes the front entry.
void TNelo::QueueStationVisit(IStation* station, const std::vector<IStation*>& stationList,
                              int part) {
  if (!station) return;
  if (onTheWay) {
    visits.push_back({station->GetStationId(), part});
    return;
  }
  // Free for it (nothing queued, or only clicks kept for busy tables): she sets out at once.
  visits.push_front({station->GetStationId(), part});
  SetOutFor(station, part);
  onTheWay = true;
  if (IStation* current = FindOnFloor(currentStation, stationList)) current->OnHeroineLeave(this);
}

// Picks the first visit that can be made now. Visits whose station is gone are dropped with a
// sign, and waiting ones are passed over while their table is busy but keep their place. With a
// busy A before a ready B, she sets out for B and the queue becomes B, A.
bool TNelo::SetOutForNext(const std::vector<IStation*>& stationList) {
  for (auto visit = visits.begin(); visit != visits.end();) {
    IStation* station = FindOnFloor(visit->station, stationList);
    if (!station) {
      visit = visits.erase(visit);
      ShowSign(eSignNothingWanted);
      continue;
    }
    if (visit->waiting && IsStationBusy(visit->station)) {
      ++visit;
      continue;
    }
    // Copied before the erase, which destroys the entry. Erasing and pushing also invalidate the
    // iterators, so the loop is left from here.
    const TVisit next = *visit;
    visits.erase(visit);
    visits.push_front(next);
    SetOutFor(station, next.part);
    onTheWay = true;
    if (IStation* current = FindOnFloor(currentStation, stationList)) current->OnHeroineLeave(this);
    return true;
  }
  return false;
}

bool TNelo::IsStationBusy(IStation::TStationId id) const {
  // Only tables can hold a visit back; for any other station the answer is false.
  return std::any_of(tableList.begin(), tableList.end(), [this, id](const TEatingStation* table) {
    return table && table->GetStationId() == id && table->KeepsVisitWaiting(*this);
  });
}

bool TNelo::IsVisitQueued(const IStation* station) const {
  return station && std::any_of(visits.begin(), visits.end(), [station](const TVisit& visit) {
           return visit.station == station->GetStationId();
         });
}

// Replaces one station by another in everything that remembers it: the station she is at, the
// queue and, if she is on her way there, the route.
void TNelo::RedirectVisits(IStation::TStationId from, IStation* to) {
  if (!to) return;
  if (currentStation == from) currentStation = to->GetStationId();
  if (visits.empty()) return;
  // Asked before the loop, because the loop overwrites the very id it compares.
  const bool walkingThere = onTheWay && visits.front().station == from;
  for (TVisit& visit : visits) {
    if (visit.station == from) visit.station = to->GetStationId();
  }
  if (walkingThere) SetOutFor(to, visits.front().part);
}

// One step in a fixed order: the sign's time, a running photo, a waiting visit that has become
// possible, then idling or walking, and last the sign's place, the helper and surplus high chairs.
// Arrival is handled in the same step as the movement that reaches it.
void TNelo::Update(float seconds, const std::vector<IStation*>& stationList,
                   const std::vector<TEatingStation*>& tables, TScoreManager* scoreManager,
                   ITutorial* tutorial) {
  signTime = std::max(0.0f, signTime - seconds);
  signGiven = false;
  if (photoRunning) {
    photoTime -= seconds;
    if (photoTime <= 0) {
      photoRunning = false;
      RemoveItem(photoItem, -1);
    }
    // While a photo runs she neither walks nor uses stations, and the helper stands still too. The
    // step that ends it also returns here, so movement resumes with the next one.
    return;
  }
  // A kept visit whose station has become ready sends her on.
  if (!onTheWay && !visits.empty()) SetOutForNext(stationList);
  if (!onTheWay) {
    if (!body->IsAnimating(-1) && !HasAnyItem() && !onPodium && !onPhone) {
      idleTime += seconds;
      if (idleTime > kIdleDelay) {
        PlayBody(kIdlePoses[TCosmeticRandom::Next() % std::size(kIdlePoses)]);
        // No direction equals this one, so her next movement counts as a turn and starts the
        // walking animation.
        facing = eFacingNone;
        idleTime = 0;
      }
    }
    if (onPodium && !podium->IsAnimating(-1)) ChooseCarryAnimation(false);
  } else {
    idleTime = 0;
    const TVec2 from = position;
    TVec2 to;
    const bool arrived = pathFinder.Step(from, &to, walkSpeed * speedFactor, seconds);
    // The helper sets off once she has gained the follow distance, or straight away when the rest
    // of the walk is shorter than that or already over; on such a walk the gap might not open at
    // all.
    if (helper && !helper->IsFollowing() &&
        (arrived || Distance(from, helper->GetPosition()) > kRobotFollowDistance ||
         Distance(from, pathFinder.GetPathEnd()) < kRobotFollowDistance)) {
      helper->Follow(pathFinder);
    }
    int newFacing = facing;
    // Vertical movement decides first, and y grows downwards. A step from (100, 100) to (103, 101)
    // therefore faces down, although it goes further to the right.
    if (to.y > from.y) {
      newFacing = eFacingDown;
    } else if (to.y < from.y) {
      newFacing = eFacingUp;
    } else if (to.x < from.x) {
      newFacing = eFacingLeft;
    } else if (to.x > from.x) {
      newFacing = eFacingRight;
    }
    // The animation is started on a turn or when it has ended. Starting it every step would hold
    // it at its first frame.
    if (to != from && (newFacing != facing || !body->IsAnimating(-1))) {
      facing = newFacing;
      ChooseCarryAnimation(true);
    }
    position = to;

    if (arrived) {
      // The visit is copied out and she counts as free before Use runs, so a visit queued from
      // inside Use sets out at once instead of waiting behind the finished one.
      TVisit visit = visits.front();
      visits.pop_front();
      onTheWay = false;
      if (IStation* station = FindOnFloor(visit.station, stationList)) {
        currentStation = visit.station;
        // Use may raise this flag when the station cannot serve her yet. The visit then goes to
        // the end of the queue marked as waiting, and SetOutForNext passes over it while the table
        // is busy.
        keepVisit = false;
        station->Use(this, scoreManager, tutorial, visit.part);
        if (keepVisit) {
          visit.waiting = true;
          visits.push_back(visit);
        }
        keepVisit = false;
      } else {
        ShowSign(eSignNothingWanted);
      }
      if (!SetOutForNext(stationList)) {
        facing = eFacingDown;
        // The phone and podium poses were started by the station just used, so the ordinary
        // standing pose must not replace them.
        const bool posing = onPhone || (onPodium && podiumAnimation == str(kPodiumPose));
        if (!posing) {
          if (HasAnyItem()) {
            ChooseCarryAnimation(false);
          } else {
            PlayBody(kTransToIdle);
          }
        }
      }
    }
  }
  // The place is worked out only in a step that gave a sign. Afterwards the stored offset moves
  // with her, so the sign does not jump about while she walks.
  if (signGiven) PlaceSign(stationList);
  if (helper) helper->Update(seconds, walkSpeed * speedFactor, HelperLoad());
  // Chairs beyond the babies still without one are put away: with three carried and one wanted,
  // two go. Each removal lowers the count by one, so the loop ends.
  int wanted = 0;
  for (const TEatingStation* table : tables) wanted += table->BabiesWantingHighChairs();
  while (CountItem(eHighChair) > wanted) RemoveItem(eHighChair, -1);
}

// Moves the frames without any game time, so the sprites go on during a photo, when Update returns
// early.
void TNelo::Tick() {
  body->Advance();
  podium->Advance();
  if (flourish) flourish->Advance();
  cameraFlash->Advance();
  if (helper) helper->Tick();
}

void TNelo::SetOnPodium(bool on, bool animate) {
  if (animate && on) {
    podium->PlayAnimation(kPodiumPose);
    podiumAnimation = kPodiumPose;
  } else if (animate && onPodium) {
    ChooseCarryAnimation(false);
  }
  // Written last, because the branch above needs to know whether she was on the podium until now.
  onPodium = on;
}

void TNelo::PlayPodiumDone() {
  podium->PlayAnimation(kPodiumDone);
  podiumAnimation = kPodiumDone;
}

void TNelo::SetOnPhone(bool on) {
  // Both lines act only on a change, so repeating the same call does not restart the pose or
  // disturb what she carries.
  if (on && !onPhone) PlayBody(kPhonePose);
  if (!on && onPhone) ChooseCarryAnimation(false);
  onPhone = on;
}

// A name from the flourish list gets a sprite of its own, which Draw shows in place of the body;
// any other name plays on the body. The mirror flag is stored in both cases.
void TNelo::PlayAnimation(const str& name, int mirrorFlag) {
  mirror = mirrorFlag;
  const bool flourishName = std::any_of(std::begin(kFlourishes), std::end(kFlourishes),
                                        [&name](const char* entry) { return name == str(entry); });
  if (!flourishName) {
    PlayBody(name);
    return;
  }
  flourish = MakeFloorSprite(Dressed(str(kFlourishFolder) + name, kFlourishSheet));
  flourish->PlayAnimation(kFlashAnimation);
}

// Only starts the countdown. Update takes the item of this kind from her hands when the time is
// up.
void TNelo::StartPhoto(float seconds, int kind) {
  photoRunning = true;
  photoTime = seconds;
  photoItem = kind;
}

// One spill anywhere is enough for her to keep the mop.
void TNelo::PutAwayMopIfNoSpill() {
  const bool spill = std::any_of(tableList.begin(), tableList.end(),
                                 [](const TEatingStation* table) { return table->IsSpilled(); });
  if (!spill) RemoveItem(eMop, -1);
}

void TNelo::UpdateHelperLoad() {
  if (!helper) return;
  const int load = HelperLoad();
  // The helper gets the address of the first hand beyond her own, inside her array, or null when
  // all items fit in her own hands.
  helper->SetLoad(load,
                  CountHeldItems() > kDefaultHandsInUse ? &hands[kDefaultHandsInUse] : nullptr);
}

FW51::TRect TNelo::GetBounds() { return SpriteBoundsAt(body, WholePoint(position)); }

void TNelo::Draw() {
  const bool mirrored = facing == eFacingLeft || onPhone;
  // Left and right share the same sideways art, so facing left is drawn flipped. The flag given to
  // PlayAnimation applies only when neither that nor the phone asks for a flip.
  const int flags = mirrored ? FW51::TDrawParams::kFlipHorizontal : mirror;
  const TVec2 figure(position.x, position.y - kDrawLift);
  {
    TFloorPass pass;
    if (flourish) {
      flourish->Draw(
          FW51::TDrawParams(TVec2(position.x - kFlourishShift, figure.y), 1.0f, 1.0f, flags), -1);
    } else {
      (onPodium ? podium : body)->Draw(FW51::TDrawParams(figure, 1.0f, 1.0f, flags), -1);
    }
  }
  // The podium art is drawn without the items in her hands.
  if (onPodium) return;
  FW51::TAnimatedTexture* art = body->GetAnimatedTexture().get();
  // The hand points belong to the unflipped art. Facing left, a point 12 pixels to the right must
  // lie 12 to the left, so its x is negated, except in the four-hands restaurant.
  const bool mirrorPoints = facing == eFacingLeft && !InStoryAt(kFourHandsRestaurant);
  for (int i = 0; i < handsInUse; ++i) {
    const TCarriedItem& hand = hands[static_cast<size_t>(i)];
    int dx = 0;
    int dy = 0;
    if (hand.IsEmpty() || !art ||
        !art->GetFramePointAt(body->GetFrame(), FW51::Format(kHandPoint, i + 1), &dx, &dy))
      continue;
    const TVec2 at(position.x + static_cast<float>(mirrorPoints ? -dx : dx), figure.y + dy);
    // With a dish attached its plate is drawn instead of the prop; food without one falls through
    // to the prop.
    if ((hand.kind == eFood || hand.kind == eDirtyDishes) && hand.dish) {
      hand.dish->GetPlate().Draw(at.x, at.y, 1.0f);
      continue;
    }
    TFloorPass pass;
    if (hand.prop) hand.prop->DrawAt(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
    if (hand.kind == eCamera && hand.flash && hand.flash->IsAnimating(-1))
      hand.flash->Draw(FW51::TDrawParams(at, 1.0f, 1.0f, mirror), -1);
  }
}

TVec2 TNelo::GetSignPoint() {
  // Stored relative to her position, so adding it gives a point that follows her. Without it the
  // sign sits above her head, half its own height up because it is drawn by its middle.
  if (signOffset) return position + *signOffset;
  const FW51::TRect figure = GetBounds();
  const std::shared_ptr<FW51::TTexture>& art = signArt[static_cast<size_t>(GetSign())];
  const float half = art ? static_cast<float>(art->GetHeight()) / 2.0f : 0.0f;
  return TVec2(position.x, static_cast<float>(figure.top - kDrawLift) - half);
}

// Tries four places around her and keeps the one that hides the least. Each picture to be kept
// clear has a weight, and a place costs the overlapping area times that weight, summed over all of
// them. Party signs and food on the counters weigh most, a table itself least.
void TNelo::PlaceSign(const std::vector<IStation*>& stationList) {
  const std::shared_ptr<FW51::TTexture>& art = signArt[static_cast<size_t>(GetSign())];
  if (!art) return;
  const int w = static_cast<int>(art->GetWidth());
  const int h = static_cast<int>(art->GetHeight());
  // What the player clicks or reads near her, each with how much covering it costs.
  std::vector<std::pair<FW51::TRect, int>> keepClear;
  for (IStation* station : stationList) {
    if (!station) continue;
    const auto table = std::find_if(tableList.begin(), tableList.end(), [station](auto* t) {
      return t && t->GetStationId() == station->GetStationId();
    });
    // Stations that are not tables have just their bounds to protect; for a table the signs, the
    // furniture and the guests are weighed separately.
    if (table == tableList.end()) {
      keepClear.emplace_back(station->GetBounds(), 2);
      continue;
    }
    keepClear.emplace_back((*table)->GetPartySignsBounds(), 4);
    keepClear.emplace_back((*table)->GetBounds(), 1);
    // Its seated guests as drawn: a sign on a guest's head reads as the guest's.
    if (const TParty* party = (*table)->GetSeatedParty()) {
      for (const auto& guest : party->GetMembers()) keepClear.emplace_back(guest->GetBounds(), 2);
    }
  }
  for (TFoodStation* slot : foodCounters) {
    if (slot && slot->HasFood()) keepClear.emplace_back(slot->GetBounds(), 4);
  }
  const FW51::TRect body = GetBounds();
  const int top = body.top - kDrawLift;
  const int x = static_cast<int>(position.x);
  // Over her head, beside it right and left, at her feet.
  const FW51::TPoint places[] = {{x, top - h / 2},
                                 {x + kFigure.right + w / 2, top + h / 2},
                                 {x + kFigure.left - w / 2, top + h / 2},
                                 {x, static_cast<int>(position.y) + h / 2}};
  // Minus one means that nothing has been measured yet, so the first place is accepted whatever it
  // costs. Later ones must be strictly better, which lets the earlier place win a tie.
  long best = -1;
  FW51::TPoint chosen = places[0];
  for (FW51::TPoint middle : places) {
    // Moved inwards so that the whole sign stays on the screen: a sign 60 wide with its middle at
    // 10 is shifted to 30. The cost is measured after this, at the place where it would really be
    // drawn.
    middle.x = std::clamp(middle.x, w / 2, kScreenWidth - w / 2);
    middle.y = std::clamp(middle.y, h / 2, kScreenHeight - h / 2);
    const FW51::TRect rect(middle.x - w / 2, middle.y - h / 2, middle.x + w / 2, middle.y + h / 2);
    long covered = 0;
    for (const auto& [keep, cost] : keepClear) {
      // The overlap runs from the larger left edge to the smaller right edge. Spans of 100 to 160
      // and 140 to 200 share 20; zero or less on either axis means they do not meet. 20 by 10 at
      // weight 4 costs 800.
      const int dx = std::min(rect.right, keep.right) - std::max(rect.left, keep.left);
      const int dy = std::min(rect.bottom, keep.bottom) - std::max(rect.top, keep.top);
      if (dx > 0 && dy > 0) covered += static_cast<long>(dx) * dy * cost;
    }
    if (best < 0 || covered < best) {
      best = covered;
      chosen = middle;
    }
    // Nothing can be better than no cover at all, so the remaining places are not tried.
    if (covered == 0) break;
  }
  signOffset = TVec2(static_cast<float>(chosen.x) - position.x,
                     static_cast<float>(chosen.y) - position.y);
}

void TNelo::DrawSign() {
  const std::shared_ptr<FW51::TTexture>& art = signArt[static_cast<size_t>(GetSign())];
  if (!art) return;
  const TVec2 at = GetSignPoint();
  TFloorPass pass;
  art->DrawAt(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
}

// Gives one mark per queued visit, in queue order, leaving out visits whose station is no longer
// there. The offsets are scaled here, so callers just add them to the station's marker point.
std::vector<std::pair<IStation*, TVec2>> TNelo::GetTaskMarkers(
    const std::vector<IStation*>& stationList) const {
  std::vector<std::pair<IStation*, TVec2>> markers;
  for (size_t i = 0; i < visits.size(); ++i) {
    IStation* station = FindOnFloor(visits[i].station, stationList);
    if (!station) continue;
    const IStation::TStationId id = visits[i].station;
    // Counts only visits to the same station ahead of this one. In a queue of A, B, A the marks
    // get 0, 0 and 1, so the second mark on A stands beside the first.
    const auto earlier = std::count_if(visits.begin(), visits.begin() + static_cast<long>(i),
                                       [id](const TVisit& v) { return v.station == id; });
    const TVec2 offset = MarkerOffset(earlier);
    markers.emplace_back(station, TVec2(offset.x * kWideArtScale, offset.y * kWideArtScale));
  }
  return markers;
}

void TNelo::DrawTaskMarkers(const std::vector<IStation*>& stationList) {
  if (!checkmark) return;
  TFloorPass pass;
  for (const auto& [station, offset] : GetTaskMarkers(stationList)) {
    const FW51::TPoint at = station->GetMarkerPoint();
    checkmark->DrawAt(static_cast<float>(at.x) + offset.x, static_cast<float>(at.y) + offset.y,
                      1.0f, 1.0f, 0.0f, 0);
  }
}
