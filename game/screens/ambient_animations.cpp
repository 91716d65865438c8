/*
 * Plays small sprite animations on a menu layer, with the countdown of each record linking its
 * starts to its drawing. A record starts at construction, by chance in Animate or by a press in
 * HitTest; each start plays the sound once and sets how many plays are due. Drawing then notices
 * that a play has ended, takes one off the count and either plays again or shows the rest frame,
 * so repeats go on only while the layer is drawn. The layer constructors just fill tables, whose
 * row order is both the drawing order and the order in which HitTest searches.
 */
#include "game/screens/ambient_animations.h"

#include "game/screens/draw_util.h"
#include "game/session/game_session.h"
#include "render/effect.h"
#include "render/renderer.h"
#include "script/clock.h"
#include "sound/sound.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "windows/modal_window.h"
#include "windows/window_manager.h"

namespace {

// The touch rectangle of the records nothing taps.
constexpr FW51::TRect kUntouched{450, 130, 496, 200};
constexpr int kAllChildren = -1;
constexpr int kBlendAlpha = FW51::TEffect::kBlendAlpha;

// A uniform number in [0, 1) of 53 bits from two draws of the generator.
double UniformReal(FW51::TRandom& random) {
  // The shifts leave 27 and 26 bits. Multiplying a by 2^26 makes room for b below it, and the sum,
  // at most 2^53 - 1, is divided by 2^53, so 1 is never reached.
  const uint32_t a = random.GenRand() >> 5;
  const uint32_t b = random.GenRand() >> 6;
  return (static_cast<double>(a) * 67108864.0 + static_cast<double>(b)) / 9007199254740992.0;
}

// Null while there is no session; Animate then skips the clock but still draws its random starts.
std::shared_ptr<FW51::TClock> SecondClock() {
  const TGameSession* session = TGameSession::GetInstance();
  return session ? session->GetGameClock() : nullptr;
}

}  // namespace

// The window

TAmbientAnimations::TAmbientAnimations()
    : touchHandler(std::make_shared<TAmbientAnimationTouchHandler>(this)) {
  random.Seed(FW51::TClock::GetPlatformTime());
  // A virtual call in a constructor reaches this class's version, so a derived layer with its own
  // GetLandscapeOffset would still begin with (128, 0).
  layoutOffset = GetLandscapeOffset();
}

TAmbientAnimations::~TAmbientAnimations() = default;

void TAmbientAnimations::PostChildrenInit(const FW51::TWindowStyle& style) {
  FW51::TWindow::PostChildrenInit(style);
  ScheduleAnimation(0, FW51::TAnimTask::kAfterRun);
}

void TAmbientAnimations::SetLandscape(bool on) {
  layoutOffset = on ? GetLandscapeOffset() : FW51::TPoint(0, 128);
}

FW51::TPoint TAmbientAnimations::GetLandscapeOffset() const { return FW51::TPoint(128, 0); }

// The new record has no placement, so nothing of it is drawn, and its countdown stands still,
// until AddPlacement is called for its id. With autostart the play begun here is the first of
// repeatCount: from 2, the draw that finds it ended goes to 1 and plays again, and the next end
// goes to 0 and rests.
void TAmbientAnimations::AddAnimation(int kindId, const FW51::str& name, int restFrame,
                                      int repeatCount, bool autostart, bool touchable, int left,
                                      int top, int right, int bottom, float startChance,
                                      const FW51::str& sound) {
  auto animation = std::make_unique<TAnimation>();
  animation->kindId = kindId;
  animation->name = name;
  animation->restFrame = restFrame;
  animation->repeatCount = repeatCount;
  animation->countdown = repeatCount;
  animation->autostart = autostart;
  animation->touchable = touchable;
  animation->touchRect = FW51::TRect(left, top, right, bottom);
  animation->startChance = startChance;
  if (!sound.IsEmpty()) animation->sound = FW51::TSound::Get(sound, true);
  animation->sprite = FW51::TAnimatedSprite::Create(0);
  animation->sprite->SetTexture(FW51::TAnimatedTexture::Get(name, true));
  animation->sprite->SetClock(SecondClock());
  if (autostart) {
    animation->sprite->PlayAnimation(kMainAnimation);
    PlaySound(*animation);
  } else {
    // Otherwise the repeat count would pass for plays due: a record with 2 would go to 1 at its
    // first draw and play without having been started.
    animation->countdown = 0;
  }
  animations.push_back(std::move(animation));
}

void TAmbientAnimations::AddPlacement(int kindId, int x, int y, float scale, float rotation,
                                      int blendMode, int flags) {
  for (const std::unique_ptr<TAnimation>& animation : animations) {
    if (animation->kindId != kindId) continue;
    // TPlacement holds flags before blendMode, the reverse of the parameter order here. Each
    // matching record gets its own copy, and an id without a record adds nothing.
    animation->placements.push_back(
        std::make_unique<TPlacement>(TPlacement{x, y, scale, rotation, flags, blendMode}));
  }
}

// The record must exist before its placement is added, since AddPlacement reaches only records
// already in the list. Ids must differ within a layer, or a later row's placement would also go to
// the earlier record.
void TAmbientAnimations::AddRow(const TRow& row) {
  const FW51::TRect& r = row.touchRect;
  AddAnimation(row.kindId, row.name, row.restFrame, row.repeatCount, row.autostart, row.touchable,
               r.left, r.top, r.right, r.bottom, row.startChance, row.sound ? row.sound : "");
  const TPlacement& p = row.placement;
  AddPlacement(row.kindId, p.x, p.y, p.scale, p.rotation, p.blendMode, p.flags);
}

void TAmbientAnimations::PlaySound(const TAnimation& animation) {
  if (animation.sound) animation.sound->Play(false, 0.0f);
}

bool TAmbientAnimations::Animate() {
  if (const std::shared_ptr<FW51::TClock> clock = SecondClock()) {
    clock->SetTime(FW51::TClock::GetPlatformTime());
  }
  // Idle here means that no plays are due, not that the sprite stands still. An autostarted record
  // with repeat count 0 can be picked during its first play; the new play then follows when that
  // one ends.
  for (const std::unique_ptr<TAnimation>& animation : animations) {
    if (animation->countdown >= 1) continue;
    const double u = UniformReal(random);
    // 1 - u lies in (0, 1], so a chance of 0 never starts. A chance of 0.002 needs u above 0.998,
    // about one step in 500.
    if (static_cast<double>(animation->startChance) > 1.0 - u) {
      PlaySound(*animation);
      // The extra one is used up by the draw that begins the first play. A repeat count of 2 gives
      // 3, which drops to 2 and to 1 with a play each, then to 0 and rest; a count of 0 gives 2,
      // hence one play.
      animation->countdown = animation->repeatCount > 0 ? animation->repeatCount + 1 : 2;
    }
  }
  return true;
}

void TAmbientAnimations::Draw() {
  TDrawUtil::DrawIn2d([this](FW51::TRenderer& renderer) {
    FW51::T2dEffect& effect = *renderer.Get2dEffect();
    for (const std::unique_ptr<TAnimation>& animation : animations) {
      for (const std::unique_ptr<TPlacement>& placement : animation->placements) {
        DrawPlacement(*animation, *placement, effect);
      }
    }
  });
}

void TAmbientAnimations::DrawPlacement(TAnimation& animation, const TPlacement& placement,
                                       FW51::T2dEffect& effect) {
  // The sprite belongs to the record, so all its placements share one play. While it rests, every
  // draw lowers the count further below zero, which does not matter because each start assigns the
  // count instead of adding to it.
  if (!animation.sprite->IsAnimating(kAllChildren)) {
    --animation.countdown;
    if (animation.countdown >= 1) {
      animation.sprite->PlayAnimation(kMainAnimation);
    } else {
      animation.sprite->SetFrame(animation.restFrame);
    }
  }
  effect.SetBlendMode(placement.blendMode);
  if (placement.blendMode == FW51::TEffect::kBlendOff ||
      placement.blendMode == FW51::TEffect::kBlendReplace) {
    effect.SetAlphaTest(0);
  }
  // The position is divided by the scale, so a sparkle at x 104 with offset 128 and scale 0.8 is
  // passed on as 232 / 0.8 = 290. The scale must not be 0.
  const float x = static_cast<float>(left + layoutOffset.x + placement.x) / placement.scale;
  const float y = static_cast<float>(top + layoutOffset.y + placement.y) / placement.scale;
  TDrawUtil::DrawAnimatedSpriteAt(animation.sprite, x, y, 1.0f, placement.scale, placement.rotation,
                                  placement.flags);
  // The effect is shared with whatever is drawn next, which would otherwise inherit this
  // placement's blend mode.
  effect.SetBlendMode(kBlendAlpha);
}

bool TAmbientAnimations::HitTest(const FW51::TPoint& point) {
  // A layer of another landscape offset moves its rectangles in landscape; this class's own
  // offset never does.
  const int shift =
      GetLandscapeOffset() != FW51::TPoint(128, 0) && GetDisplayOrientation() == 1 ? 128 : 0;
  for (const std::unique_ptr<TAnimation>& animation : animations) {
    // A copy, so that the shift never builds up in the record from one test to the next.
    FW51::TRect r = animation->touchRect;
    r.left += shift;
    r.right += shift;
    const bool inside = point.x >= r.left + layoutOffset.x && point.x < r.right + layoutOffset.x &&
                        point.y >= r.top + layoutOffset.y && point.y < r.bottom + layoutOffset.y;
    // A record that is playing or not touchable does not end the search; a later one under the
    // same point can still answer.
    if (!inside || !animation->touchable || animation->sprite->IsAnimating(kAllChildren)) continue;
    animation->sprite->PlayAnimation(kMainAnimation);
    // No extra one as in Animate, because the first play has already begun on the line above: 2
    // gives two plays, and 0 falls to -1 at the end of the first and rests.
    animation->countdown = animation->repeatCount;
    PlaySound(*animation);
    return true;
  }
  return false;
}

// The touch handler

bool TAmbientAnimations::TAmbientAnimationTouchHandler::OnTouchBegan(FW51::TTrackedTouch* touch) {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  if (!touch || touch->phase != FW51::TEvent::TTouchInfo::kBegan || !manager ||
      window->GetModalParent() != manager->GetTopModal()) {
    return false;
  }
  FW51::TPoint point(touch->x, touch->y);
  // Converts the point in place; HitTest compares in the window's own coordinates.
  window->GlobalToLocal(point);
  return window->HitTest(point);
}

bool TAmbientAnimations::TAmbientAnimationTouchHandler::OnTouchChanged(FW51::TTrackedTouch*) {
  return true;
}

// The layers

TMainMenuForegroundAnimations::TMainMenuForegroundAnimations() {
  // The huge repeat count stands for endless play, as each ended play takes only one off. While
  // plays are due Animate passes the record over, so the start chance is not used.
  static constexpr TRow kRows[] = {
      {19,
       "mainmenu/sparkle1",
       -1,
       9999999,
       true,
       false,
       kUntouched,
       0.0f,
       nullptr,
       {104, 32, 0.8f, 0.0f, 0, FW51::TEffect::kBlendAdd}},
      {20,
       "mainmenu/sparkle2",
       -1,
       9999999,
       true,
       false,
       kUntouched,
       0.0f,
       nullptr,
       {426, 31, 1.1f, 0.0f, 0, FW51::TEffect::kBlendAdd}},
      {21,
       "mainmenu/sparkle3",
       -1,
       9999999,
       true,
       false,
       kUntouched,
       0.0f,
       nullptr,
       {344, 123, 0.9f, 0.0f, 0, FW51::TEffect::kBlendAdd}},
  };
  AddRows(kRows);
}

TMainMenuMiddlegroundAnimations::TMainMenuMiddlegroundAnimations() {
  // The body plays once at construction and then holds frame 0, as its chance is 0. Wink and blink
  // share one place; the blink's rest frame of -1 keeps it from covering the wink between blinks.
  static constexpr TRow kRows[] = {
      {5, "mainmenu/nelobody", 0, 0, true, false, kUntouched, 0.0f, nullptr, {185, 531}},
      {4, "mainmenu/neloponytail", 0, 0, true, false, kUntouched, 0.05f, nullptr, {130, 345}},
      {6,
       "mainmenu/nelowink",
       0,
       0,
       false,
       true,
       {81, 282, 191, 392},
       0.0f,
       "audio/sfx/main_int_nelo_wink?group=0",
       {151, 336}},
      {7, "mainmenu/neloblink", -1, 0, true, false, kUntouched, 0.02f, nullptr, {151, 336}},
  };
  AddRows(kRows);
}

TMainMenuBackgroundAnimations::TMainMenuBackgroundAnimations() {
  // The two records of butterfly1 need separate ids, because a placement goes to every record of
  // its id. Placement values left out of a row take the defaults of TPlacement, such as scale 1.
  static constexpr TRow kRows[] = {
      {1,
       "mainmenu/birdanim",
       0,
       1,
       false,
       true,
       {517, -39, 597, 41},
       0.002f,
       "audio/sfx/main_int_birds_fly?group=0",
       {577, 24}},
      {2,
       "mainmenu/sign",
       0,
       2,
       false,
       true,
       {240, 440, 315, 590},
       0.002f,
       "audio/sfx/main_amb_street_sign?group=0",
       {276, 535}},
      {17,
       "mainmenu/grandma.ani",
       0,
       0,
       true,
       false,
       kUntouched,
       0.01f,
       "audio/sfx/main_int_granny_water?group=0",
       {677, 424}},
      {18, "mainmenu/grandmaeyes", 0, 0, true, false, kUntouched, 0.024f, nullptr, {660, 405}},
      {10,
       "mainmenu/butterfly1",
       0,
       0,
       true,
       false,
       kUntouched,
       0.1f,
       nullptr,
       {627, 505, 1.05f, -0.1f}},
      {11,
       "mainmenu/butterfly1",
       0,
       0,
       true,
       false,
       kUntouched,
       0.1f,
       nullptr,
       {660, 517, 0.9f, -0.8f}},
      {13,
       "mainmenu/butterfly2",
       0,
       0,
       true,
       false,
       kUntouched,
       0.1f,
       nullptr,
       {50, 540, 1.1f, -0.8f}},
  };
  AddRows(kRows);
}

TMainMenuTitleAnimations::TMainMenuTitleAnimations() {
  // The rectangle has the same numbers as kUntouched; what makes the leaf answer a press is its
  // touchable flag alone.
  static constexpr TRow kRows[] = {
      {3,
       "mainmenu/leaf",
       0,
       2,
       true,
       true,
       {450, 130, 496, 200},
       0.001f,
       "audio/sfx/main_int_logo_leaf?group=0",
       {475, 167}},
  };
  AddRows(kRows);
}

TMainMenuVidadUzivezAnimations::TMainMenuVidadUzivezAnimations() {
  // Id 5 also occurs in the middleground layer without a clash, since each layer searches only its
  // own records. Without autostart and with a chance of 0, only a press starts this one.
  static constexpr TRow kRows[] = {
      {5,
       "mainmenu/vidaduzivez3000_logo",
       0,
       0,
       false,
       true,
       {0, 600, 210, 680},
       0.0f,
       "audio/sfx/main_int_cooker?group=0",
       {137, 666}},
  };
  AddRows(kRows);
}
