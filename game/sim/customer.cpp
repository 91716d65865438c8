/*
 * Gives a customer its poses, its walk and its layered drawing. PlayStateAnimation turns a state
 * number into a body pose; short poses such as a drink, a smile or an angry reaction lie over it
 * and end by playing the stored state again. Tick moves the sprites on, settles which pose holds,
 * and copies the body's frame to the tint. Named points of the current body frame place the legs,
 * menu, cup, smoke and bubble. Draw and IsDrawnAt both walk VisitDrawing, so what is hit matches
 * what is drawn.
 */
#include "game/sim/customer.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "core/format.h"
#include "game/session/game_session.h"
#include "game/sim/customer_type.h"
#include "game/sim/day_stats.h"
#include "game/stations/floor_pass.h"
#include "render/draw_params.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"

using FW51::str;
using FW51::TPoint;

namespace {

// Art of the folder and the shared art.
constexpr const char* kBody = "/anim";
constexpr const char* kTint = "/anim_tint";
constexpr const char* kLegs = "/legs";
constexpr const char* kLegsTint = "/legs_tint";
constexpr const char* kSmoke = "ui/angersmoke";
constexpr const char* kHeartGrow = "ui/heartgrow";
constexpr const char* kMenu = "accessories/menu_up";

// Named points of the body art.
constexpr const char* kPointSitOffset = "sit_offset";
constexpr const char* kPointBaby = "baby";
constexpr const char* kPointMenu = "menu";
constexpr const char* kPointCup = "cup";
constexpr const char* kPointSmoke = "smoke";
constexpr const char* kPointLegs = "legs";
constexpr const char* kPointHideLegs = "hide_legs";

// Poses.
constexpr const char* kBabySuffix = "_Baby";
constexpr const char* kReadMenu = "ReadMenu";
constexpr const char* kReadMenuBaby = "ReadMenu_Baby";
constexpr const char* kCallWaiter = "CallWaiter";
constexpr const char* kEat = "Eat";
constexpr const char* kLeave = "Leave2";
constexpr const char* kDitch = "Ditch1";
constexpr const char* kPaying = "Leave1";
constexpr const char* kIdle = "Idle";
constexpr const char* kIdleSad = "IdleSad";
constexpr const char* kStand = "Stand";
constexpr const char* kStandUnhappy = "StandUnhappy";
constexpr const char* kStandMad = "StandMad";
constexpr const char* kStandRollover = "StandRollover";
constexpr const char* kBuzzLeft = "BuzzLeftMad";
constexpr const char* kBuzzRight = "BuzzRightMad";
constexpr const char* kBuzzUp = "BuzzUpMad";
constexpr const char* kBuzzDown = "BuzzDownMad";
constexpr const char* kSitAngry = "SitAngry";
constexpr const char* kDrink = "Drink";
constexpr const char* kCameraSmile = "CameraSmile";
constexpr const char* kLeanIn = "LeanIn";
constexpr const char* kPreFood = "PreFood";
constexpr const char* kMain = "main";
constexpr const char* kLoop = "LoopAnim";

// A paying customer this happy waves goodbye: the day's count of happy groups uses the same mark.
constexpr int kPayingWaveMood = TDayStats::kHappyHearts;
// The tint layers add the customer's colour to the body.
constexpr int kTintBlendMode = 2;

std::shared_ptr<FW51::TClock> GameClock() {
  const TGameSession* session = TGameSession::GetInstance();
  return session ? session->GetGameClock() : nullptr;
}

std::shared_ptr<FW51::TAnimatedSprite> MakeSprite(const str& name, bool onGameClock) {
  auto sprite = FW51::TAnimatedSprite::Create(0);
  sprite->SetTexture(FW51::TAnimatedTexture::Get(name, true));
  if (onGameClock) sprite->SetClock(GameClock());
  return sprite;
}

str RestaurantFolder() {
  const TGameSession* session = TGameSession::GetInstance();
  return session ? session->GetCurrentRestaurantFolder() : str();
}

FW51::TAnimatedTexture* TextureOf(const std::shared_ptr<FW51::TAnimatedSprite>& sprite) {
  return sprite ? sprite->GetAnimatedTexture().get() : nullptr;
}

bool Animates(const std::shared_ptr<FW51::TAnimatedSprite>& sprite) {
  return sprite && sprite->IsAnimating(0);
}

void Advance(const std::shared_ptr<FW51::TAnimatedSprite>& sprite) {
  if (sprite) sprite->Advance();
}

}  // namespace

void TCustomerArt::Load(const str& folder) {
  body = MakeSprite(folder + kBody, true);
  // The tint is not put on the game clock: Tick sets its frame from the body's, so the colour
  // layer cannot run ahead of the body or behind it.
  tint = MakeSprite(folder + kTint, false);
  legs = FW51::TTexture::Get(folder + kLegs);
  legsTint = FW51::TTexture::Get(folder + kLegsTint);
  smoke = MakeSprite(kSmoke, true);
  heartGrow = MakeSprite(kHeartGrow, true);
  menu = FW51::TTexture::Get(kMenu);
  cup = FW51::TTexture::Get(FW51::Format(TCustomer::kCupFormat, RestaurantFolder()));
}

TCustomer::TCustomer(int colour_, const str& folder, int mood_)
    : mood(mood_), colour(colour_), artFolder(folder) {
  requestBubble = FW51::TTexture::Get(kRequestBubble);
  const str restaurant = RestaurantFolder();
  // Every request a bubble shows has its icon: an empty bubble asks for nothing a player knows.
  requestIcons[eDessertRequest] = FW51::TTexture::Get(kDessertIcon);
  requestIcons[eSpillRequest] = FW51::TTexture::Get(kSpillIcon);
  requestIcons[eSnackRequest] = FW51::TTexture::Get(FW51::Format(kSnackIconFormat, restaurant));
  requestIcons[eSnack2Request] = FW51::TTexture::Get(FW51::Format(kSnack2IconFormat, restaurant));
  requestIcons[ePhotoRequest] = FW51::TTexture::Get(kPhotoIcon);
  art.Load(folder);
  if (art.tint) {
    FW51::TDrawParams& own = art.tint->GetParams();
    own.tint = GetCustomerColor(colour);
    own.blendMode = kTintBlendMode;
  }
  // This runs before the baby flag is read from the art below, which makes no difference here: the
  // standing poses are played without the baby form.
  PlayStateAnimation(eWaiting);
  if (FW51::TAnimatedTexture* body = TextureOf(art.body)) {
    const FW51::TRect frame = body->GetFrameRect(0);
    halfHeight = (frame.bottom - frame.top) / 2;
    // The two flags part later: GiveUpBaby clears holdingBaby, which picks the pose names, while
    // babyVariant stays set and keeps the menu drawn over the body.
    if (body->GetFramePointAt(0, kPointBaby)) holdingBaby = babyVariant = true;
    int x = 0;
    int y = 0;
    if (body->GetFramePointAt(0, kPointSitOffset, &x, &y)) sitOffset = TPoint(x, y);
  }
}

TCustomer::~TCustomer() = default;

// The suffix needs both the caller's leave and a baby in hand: "Eat" becomes "Eat_Baby" only then.
// The full name is kept even without a body sprite, because IsReadingMenu goes by it.
void TCustomer::Play(const char* name, bool babyForm) {
  str full(name);
  if (babyForm && holdingBaby) full += kBabySuffix;
  if (art.body) art.body->PlayAnimation(full);
  art.animationName = full;
}

int TCustomer::BodyFrame() const { return art.body ? art.body->GetFrame() : 0; }

int TCustomer::MirrorFlags() const { return facingLeft ? FW51::TDrawParams::kFlipHorizontal : 0; }

// Besides choosing the pose this is the general reset: it stores the state, drops the drink,
// lean-in, smile, pre-food and reaction flags and stops the smoke. Calling it with the current
// state is how the short poses hand back to the normal one. A reaction has to be started after it,
// not before.
void TCustomer::PlayStateAnimation(int s) {
  if (art.body) art.body->StopAnimation();
  state = s;
  drinking = leaning = smiling = preFood = false;
  switch (s) {
    case eWaiting:
      standing = true;
      PlayStand(true);
      break;
    case eDeciding:
      standing = false;
      Play(kReadMenu, true);
      break;
    case eReady:
    case eOrderDessert:
    case eCheck:
    case 11:
    case 12:
      standing = false;
      Play(kCallWaiter, true);
      break;
    case eEating:
    case eEatingDessert:
      standing = false;
      Play(kEat, true);
      break;
    case eLeaving:
      standing = true;
      Play(kLeave, false);
      break;
    case eDitching:
      standing = true;
      Play(kDitch, false);
      break;
    default:  // eOrdered, ePaying and the rest
      standing = false;
      PlayIdle();
      break;
  }
  if (art.smoke) art.smoke->StopAnimation();
  reacting = false;
}

// Mood 3 and below sits sad, 4 and above plays the normal idle. The mark differs from the standing
// poses, where 4 still counts as unhappy.
void TCustomer::PlayIdle() { Play(mood < 4 ? kIdleSad : kIdle, true); }

void TCustomer::PlayStand(bool force) {
  if (highlighted) return;
  // Moods up to 1 stand mad, 2 to 4 unhappy, 5 and up normally.
  const char* name = mood < 2 ? kStandMad : mood < 5 ? kStandUnhappy : kStand;
  // Without force the animation restarts only when the mood crosses one of those marks: going from
  // 4 to 3 leaves the unhappy pose running, going from 5 to 4 changes it.
  if (!(baseStandName == str(name)) || force) {
    Play(name, false);
    // A lovebird's second shows its partner's frames (see Tick).
    if (previousPartner && std::strcmp(name, kStand) == 0 && art.body) art.body->StopAnimation();
  }
  baseStandName = name;
}

void TCustomer::PlayPaying() {
  // Paying ends a lean-in or a smile: the party's timers wait while one plays.
  leaning = smiling = false;
  if (mood >= kPayingWaveMood) {
    Play(kPaying, false);
  } else {
    PlayIdle();
  }
}

// The smoke sets the length of a reaction: Tick ends or repeats it once the smoke has stopped.
// Directions 0 to 3 pick a buzz pose, a negative one the angry sitting pose, and a higher one
// leaves the body's pose alone.
void TCustomer::PlayMadReaction(bool loop, int direction) {
  if (art.smoke) art.smoke->PlayAnimation(loop ? kLoop : kMain);
  switch (direction) {
    case 0:
      // Art of a customer facing left is drawn mirrored, so the left and right poses swap to keep
      // the direction the same on the screen.
      Play(facingLeft ? kBuzzRight : kBuzzLeft, false);
      break;
    case 1:
      Play(facingLeft ? kBuzzLeft : kBuzzRight, false);
      break;
    case 2:
      Play(kBuzzUp, false);
      break;
    case 3:
      Play(kBuzzDown, false);
      break;
    default:
      if (direction < 0) Play(kSitAngry, true);
      break;
  }
  reacting = true;
}

void TCustomer::PlayHeartGrow() {
  if (art.heartGrow) art.heartGrow->PlayAnimation(kMain);
}

void TCustomer::SetHighlight(bool on) {
  if (highlighted == on) return;
  highlighted = on;
  if (on) {
    Play(kStandRollover, false);
    standing = true;
    return;
  }
  // The highlight flag is already off here; with it still set PlayStand would return early and a
  // waiting customer would be left with its animation stopped.
  PlayStateAnimation(state);
  // Tick holds a waiting partner at frame 0 while this customer is highlighted, so the partner's
  // pose has to be started again as well.
  for (TCustomer* partner : {previousPartner, nextPartner}) {
    if (partner && !partner->highlighted) partner->PlayStateAnimation(partner->state);
  }
}

void TCustomer::Drink() {
  // A customer whose art folder name contains kKidFolder does not drink; its pose and flags stay
  // as they are.
  if (artFolder.Find(kKidFolder) >= 0) return;
  Play(kDrink, true);
  drinking = true;
}

void TCustomer::StopDrinking() {
  drinking = false;
  PlayStateAnimation(state);
}

void TCustomer::PlayCameraSmile() {
  // Tick does not end a smile or a lean-in when the animation runs out, as it does with a drink.
  // The flag stays set until a state pose or PlayPaying clears it.
  smiling = true;
  Play(kCameraSmile, false);
}

void TCustomer::EndCameraSmile() {
  smiling = false;
  PlayStateAnimation(state);
}

void TCustomer::PlayLeanIn() {
  leaning = true;
  Play(kLeanIn, false);
}

void TCustomer::EndLeanIn() {
  leaning = false;
  PlayStateAnimation(state);
}

void TCustomer::SetCallPose(bool on) {
  // The call pose leaves the stored state untouched, so switching it off can go back to the pose
  // of that state.
  if (on) {
    Play(kCallWaiter, true);
  } else {
    PlayStateAnimation(state);
  }
}

void TCustomer::GiveUpBaby() {
  if (!holdingBaby) return;
  // Cleared before the pose is played again, so that Play now picks the name without the baby
  // suffix.
  holdingBaby = false;
  PlayStateAnimation(state);
}

// No baby art is drawn separately yet, so there is nothing to play.
void TCustomer::PlayBabyMood(bool) {}

bool TCustomer::IsAnimating() const { return Animates(art.body); }

bool TCustomer::IsReadingMenu(bool asked) const {
  // The baby pose's name is enough by itself, but the plain one counts only if the caller asks for
  // it; VisitDrawing does so while the party is deciding.
  return art.animationName == str(kReadMenuBaby) || (asked && art.animationName == str(kReadMenu));
}

// The facing passed in is the one to arrive with. Without a walk the position jumps to the target,
// so the next Step finds nothing to do.
void TCustomer::MoveTo(const TPoint& point, bool left, bool walk) {
  const FW51::TVec2 p(static_cast<float>(point.x), static_cast<float>(point.y));
  target = p;
  targetFacingLeft = left;
  if (!walk) {
    position = p;
    facingLeft = left;
    return;
  }
  // Step turns the customer once it is past this x: on a walk from 100 to 200 it keeps its old
  // facing up to 150.
  halfWayX = position.x + (p.x - position.x) * 0.5f;
}

void TCustomer::PlaceAt(const TPoint& point) {
  // The half height comes from the body's first frame: with a frame 120 high, a point at y 300
  // puts the position at 360.
  MoveTo(TPoint(point.x, point.y + halfHeight), false, false);
}

bool TCustomer::Step(float dt) {
  // The exact comparison works because approach ends by assigning the goal itself, so no rounding
  // rest is left.
  if (position == target) return false;
  const float s = dt * kWalkSpeed;
  // Moves one axis by at most s without overshooting: with s at 6 and a gap of 10 the value moves
  // 6, then the gap of 4 is closed at once. The axes move independently, so the shorter one
  // arrives first.
  const auto approach = [s](float& value, float goal) {
    if (goal - value >= s) {
      value += s;
    } else if (value - goal >= s) {
      value -= s;
    } else {
      value = goal;
    }
  };
  // Read before x moves: on the arriving step x becomes equal to the target and the direction
  // could no longer be told.
  const bool walkingLeft = target.x < position.x;
  approach(position.x, target.x);
  if (facingLeft != targetFacingLeft &&
      (walkingLeft ? position.x < halfWayX : position.x > halfWayX))
    facingLeft = targetFacingLeft;
  approach(position.y, target.y);
  // Still true on the step that arrives; the call after it returns false.
  return true;
}

// Offsets are relative to the position and mirrored with the art: at x 200 an offset of 15 gives
// 215, or 185 facing left. If the current frame lacks the point, the position itself is returned,
// so callers cannot tell the two apart.
TPoint TCustomer::GetNamedPoint(const char* name) const {
  TPoint point(static_cast<int>(position.x), static_cast<int>(position.y));
  FW51::TAnimatedTexture* body = TextureOf(art.body);
  int x = 0;
  int y = 0;
  if (body && body->GetFramePointAt(BodyFrame(), name, &x, &y)) {
    point.x += facingLeft ? -x : x;
    point.y += y;
  }
  return point;
}

FW51::TRect TCustomer::GetBounds() const {
  const int x = static_cast<int>(position.x);
  const int y = static_cast<int>(position.y);
  FW51::TAnimatedTexture* body = TextureOf(art.body);
  if (!body) return FW51::TRect(x, y, x, y);
  // With a frame from -20 to 30 and the position at x 100, the bounds run from 80 to 130, or from
  // 70 to 120 facing left.
  const FW51::TRect frame = body->GetFrameRect(BodyFrame());
  // Facing left the art is mirrored about the position.
  if (facingLeft)
    return FW51::TRect(x - frame.right, frame.top + y, x - frame.left, frame.bottom + y);
  return FW51::TRect(frame.left + x, frame.top + y, frame.right + x, frame.bottom + y);
}

TPoint TCustomer::RequestBubblePoint() const {
  TPoint bubble = GetNamedPoint(kPointSmoke);
  bubble.y -= kBubbleLift;
  return bubble;
}

FW51::TRect TCustomer::GetRequestBubbleRect() const {
  if (!requestBubble) return FW51::TRect();
  const TPoint at = RequestBubblePoint();
  const int w = static_cast<int>(requestBubble->GetWidth());
  const int h = static_cast<int>(requestBubble->GetHeight());
  // Adding the full size to the halved start keeps odd sizes whole: a width of 41 runs from 20
  // left of the centre to 21 right of it.
  return FW51::TRect(at.x - w / 2, at.y - h / 2, at.x - w / 2 + w, at.y - h / 2 + h);
}

bool TCustomer::HitTest(const TPoint& point, bool withBubble) const {
  FW51::TRect bounds = GetBounds();
  if (withBubble && requestBubble) {
    const TPoint smoke = GetNamedPoint(kPointSmoke);
    const int halfW = static_cast<int>(requestBubble->GetWidth()) / 2;
    const int halfH = static_cast<int>(requestBubble->GetHeight()) / 2;
    // The union is a single rectangle around both, so a point in the gap between body and bubble
    // counts as a hit too.
    bounds = FW51::TRect::Union(
        bounds, FW51::TRect(smoke.x - halfW, smoke.y - halfH, smoke.x + halfW, smoke.y + halfH));
  }
  return bounds.Contains(point);
}

// No obstacle marker art is given to customers, so none blocks the floor.
bool TCustomer::GetObstacleRect(FW51::TRect&) const { return false; }

const std::shared_ptr<FW51::TTexture>& TCustomer::GetRequestIcon(int kind) const {
  // The result is a reference, so a kind out of range needs a null pointer that outlives the call.
  static const std::shared_ptr<FW51::TTexture> none;
  return kind >= 0 && kind < eRequestKindCount ? requestIcons[static_cast<size_t>(kind)] : none;
}

// The order matters: sprites move on first, so the checks below see which animations have ended;
// those checks may start other poses; the tint comes last and takes the final frame.
void TCustomer::Tick(int partyState, bool foodOnTheWay) {
  Advance(art.body);
  Advance(art.smoke);
  Advance(art.heartGrow);

  // Lovebirds in the line move as one.
  if (partyState == eWaiting && std::strcmp(baseStandName.c_str(), kStand) == 0 && art.body) {
    if (previousPartner) {
      if (!highlighted && !previousPartner->highlighted) {
        // The second of the pair copies the first one's frame, since PlayStand stopped its own
        // animation. In the branches below, a customer whose partner is highlighted is held at
        // frame 0.
        art.body->SetFrame(previousPartner->BodyFrame());
      } else if (previousPartner->highlighted) {
        art.body->SetFrame(0);
        art.body->StopAnimation();
      }
    } else if (nextPartner && nextPartner->highlighted) {
      art.body->SetFrame(0);
      art.body->StopAnimation();
    }
  }

  if (partyState == eOrdered) {
    // The preFood flag makes this a one-time change: without it the pose would start over on each
    // tick while the food is on its way.
    if (foodOnTheWay && !preFood) {
      Play(kPreFood, true);
      preFood = true;
      // Otherwise the check below would take the end of the pre-food pose for the end of a drink,
      // and the state pose it plays would clear preFood and start the whole thing again.
      drinking = false;
    } else if (!foodOnTheWay && preFood) {
      PlayIdle();
      preFood = false;
    }
  }

  if (drinking && !IsAnimating()) {
    drinking = false;
    PlayStateAnimation(state);
  }

  if (!Animates(art.smoke) && reacting) {
    // At mood 1 the anger goes on: the looping smoke and the angry sitting pose start again
    // whenever the smoke stops, except while the customer decides or eats. At other moods the
    // reaction ends here.
    if (mood == 1 && state != eDeciding && state != eEating && state != eEatingDessert) {
      PlayMadReaction(true, -1);
      // The smoke was moved on at the top of the tick, before this loop was started, so it is
      // moved on once more.
      Advance(art.smoke);
    } else {
      reacting = false;
      PlayStateAnimation(state);
    }
  }
  // The steps above may have put the body into another pose since its first advance.
  Advance(art.body);
  if (art.tint) art.tint->SetFrame(BodyFrame());
}

std::optional<FW51::TVec2> TCustomer::LegsPoint() const {
  FW51::TAnimatedTexture* body = TextureOf(art.body);
  if (!art.legs || !body) return std::nullopt;
  const int frame = BodyFrame();
  int x = 0;
  int y = 0;
  // The mere presence of this point on a frame hides the legs; its place is not read. A frame with
  // neither point has no legs either.
  if (body->GetFramePointAt(frame, kPointHideLegs)) return std::nullopt;
  if (!body->GetFramePointAt(frame, kPointLegs, &x, &y)) return std::nullopt;
  return FW51::TVec2(position.x + static_cast<float>(facingLeft ? -x : x),
                     position.y + static_cast<float>(y));
}

void TCustomer::DrawLegs() {
  const std::optional<FW51::TVec2> at = LegsPoint();
  if (!at) return;
  TFloorPass pass;
  art.legs->Draw(FW51::TDrawParams(*at, 1.0f, 1.0f, MirrorFlags()));
  if (!art.legsTint) return;
  // The legs' tint is a plain texture, so colour and blend mode go along with each draw, while the
  // body's tint sprite keeps its own from the constructor.
  FW51::TDrawParams tinted(*at, 1.0f, 1.0f, MirrorFlags());
  tinted.tint = GetCustomerColor(colour);
  tinted.blendMode = kTintBlendMode;
  art.legsTint->Draw(tinted);
}

bool TCustomer::AreLegsDrawnAt(const FW51::TVec2& point) const {
  const std::optional<FW51::TVec2> at = LegsPoint();
  if (!at) return false;
  const FW51::TDrawParams params(*at, 1.0f, 1.0f, MirrorFlags());
  return art.legs->IsDrawnAt(params, point) ||
         (art.legsTint && art.legsTint->IsDrawnAt(params, point));
}

std::optional<TPoint> TCustomer::MenuPoint() const {
  FW51::TAnimatedTexture* body = TextureOf(art.body);
  int x = 0;
  int y = 0;
  // Unlike GetNamedPoint this does not fall back to the position: on a frame without the point no
  // menu is drawn.
  if (!art.menu || !body || !body->GetFramePointAt(BodyFrame(), kPointMenu, &x, &y))
    return std::nullopt;
  const int dx = static_cast<int>(static_cast<float>(x) * kMenuScale);
  const int dy = static_cast<int>(static_cast<float>(y) * kMenuScale);
  return TPoint(static_cast<int>(position.x) + (facingLeft ? -dx : dx),
                static_cast<int>(position.y) + dy);
}

// Visits the visible pieces in drawing order, so later ones lie over earlier ones, and stops with
// true as soon as a visit returns true. Missing art is skipped. The body and its tint come after
// the cup, bubble, smoke and heart.
bool TCustomer::VisitDrawing(int partyState, int requestKind,
                             const std::function<bool(const TPiece&)>& visit) const {
  const auto texture = [&](const std::shared_ptr<FW51::TTexture>& art, const TPoint& at) {
    return art && visit({art.get(), nullptr, at});
  };
  const auto sprite = [&](const std::shared_ptr<FW51::TAnimatedSprite>& art, const TPoint& at) {
    return art && visit({nullptr, art.get(), at});
  };
  const bool reading = IsReadingMenu(partyState == eDeciding);
  const std::optional<TPoint> menu = reading ? MenuPoint() : std::nullopt;
  // The menu goes behind the body here; for the baby variant it is visited last instead and lies
  // in front.
  if (menu && !babyVariant && texture(art.menu, *menu)) return true;
  if (drinking && IsAnimating() && texture(art.cup, GetNamedPoint(kPointCup))) return true;
  if (requestKind > 0) {
    const TPoint bubble = RequestBubblePoint();
    if (texture(requestBubble, bubble) || texture(GetRequestIcon(requestKind), bubble)) return true;
  }
  if (Animates(art.smoke) && sprite(art.smoke, GetNamedPoint(kPointSmoke))) return true;
  if (Animates(art.heartGrow) && sprite(art.heartGrow, GetNamedPoint(kPointSmoke))) return true;
  const TPoint at(static_cast<int>(position.x), static_cast<int>(position.y));
  if (sprite(art.body, at) || sprite(art.tint, at)) return true;
  return menu && babyVariant && texture(art.menu, *menu);
}

FW51::TDrawParams TCustomer::PieceParams(const TPoint& at) const {
  return FW51::TDrawParams(FW51::TVec2(static_cast<float>(at.x), static_cast<float>(at.y)), 1.0f,
                           1.0f, MirrorFlags());
}

void TCustomer::Draw(int partyState, bool, int requestKind) {
  TFloorPass pass;
  VisitDrawing(partyState, requestKind, [this](const TPiece& piece) {
    if (piece.texture) {
      piece.texture->Draw(PieceParams(piece.at));
    } else {
      piece.sprite->Draw(PieceParams(piece.at), -1);
    }
    // False carries the walk on to the next piece; true would end the drawing after the first one.
    return false;
  });
}

// Needs the same party state and request kind as Draw got, since they decide whether the menu and
// the bubble are among the pieces tested. Legs are not included; AreLegsDrawnAt tests those.
bool TCustomer::IsDrawnAt(const FW51::TVec2& point, int partyState, int requestKind) const {
  return VisitDrawing(partyState, requestKind, [&](const TPiece& piece) {
    return piece.texture ? piece.texture->IsDrawnAt(PieceParams(piece.at), point)
                         : piece.sprite->IsDrawnAt(point, PieceParams(piece.at), -1);
  });
}
