/*
 * Implements the ingredients of the cooking mini-game, each of which reacts to gestures, advances
 * an animation and finishes. CreateIngredient picks the class from the slot's table, and Load then
 * fills in the layouts, art, sounds and gesture mask before the kind's own parameters. Gestures
 * enter through TryGesture, which filters them by the mask before OnGesture sees them. The timed
 * kinds share one clock: Update moves frameTimer, a full interval shows the next frame, and most
 * gestures work by adding to that timer. Finish closes the mask and stops the sounds.
 */
#include "game/stations/cooking_gesture_ingredient.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/stations/cooking_step.h"
#include "game/stations/cooking_support.h"
#include "render/texture.h"
#include "script/lua_table.h"
#include "sound/sound.h"
#include "sound/sound_instance.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"

using FW51::str;
using FW51::TLuaTable;

namespace {

constexpr const char kNoType[] = "<NO TYPE>";
constexpr const char kIdle[] = "idle";
constexpr const char kEffectSequence[] = "main";

// The sequence index of the sprite itself (no children).
constexpr int kOwnSequence = 0;

template <class T>
std::unique_ptr<TCookingGestureIngredient> Make() {
  return std::make_unique<T>();
}

// The text of "ingredientType" and the function that builds its class. A new kind needs a row
// here, or CreateIngredient returns null for it.
constexpr struct {
  const char* type;
  std::unique_ptr<TCookingGestureIngredient> (*make)();
} kKinds[] = {
    {"Chopped", &Make<TChoppedIngredient>}, {"Soup", &Make<TSoupIngredient>},
    {"Spice", &Make<TPowerUpIngredient>},   {"Acceleration", &Make<TAccelerationIngredient>},
    {"Fried", &Make<TFriedIngredient>},
};

// "x", "y" and "orientation" of the slot's table for one layout.
void ReadPlace(const TLuaTable& slot, const char* key, TSlotLayout& layout) {
  const TLuaTablePtr place(slot.GetTable(key));
  // A missing table leaves the layout as it was; a missing key inside a table that exists becomes
  // 0.
  if (!place) return;
  layout.x = static_cast<float>(place->GetNumber("x", 0));
  layout.y = static_cast<float>(place->GetNumber("y", 0));
  layout.orientation = static_cast<float>(place->GetNumber("orientation", 0));
}

// "xOffset", "yOffset" of the table's "portrait" and "landscape" tables.
template <class Apply>
void ReadOffsets(const TLuaTable& table, Apply apply) {
  // Apply runs for both layouts even when a table is missing, and then gets zeros.
  for (const char* key : {"portrait", "landscape"}) {
    const TLuaTablePtr offsets(table.GetTable(key));
    const float x = offsets ? static_cast<float>(offsets->GetNumber("xOffset", 0)) : 0.0f;
    const float y = offsets ? static_cast<float>(offsets->GetNumber("yOffset", 0)) : 0.0f;
    apply(str(key) == str("portrait"), x, y);
  }
}

// The name of "anim": its text, else one entry of its array picked by the session's generator
// (a gameplay roll: it fixes the frame count and so the cooking time).
str AnimationName(const TLuaTable& ingredient) {
  const str name = ingredient.GetString("anim", "");
  if (!name.IsEmpty()) return name;
  const TLuaTablePtr names(ingredient.GetTable("anim"));
  const int count = names ? names->GetCount() : 0;
  if (count <= 0) return str();
  TGameSession* session = TGameSession::GetInstance();
  const std::uint32_t roll = session ? session->GetRandom().GenRand() : 0;
  // Lua arrays count from 1: a roll of 7 over 3 names gives 7 % 3 + 1 = entry 2. Without a session
  // the roll is 0, which picks the first name.
  return names->GetStringAt(static_cast<double>(roll % static_cast<std::uint32_t>(count)) + 1, "");
}

// Gives -1, 0 or 1. The wide parameter lets callers pass differences of int coordinates without
// overflow.
int Sign(long long value) { return (value > 0) - (value < 0); }

}  // namespace

TCookingGestureIngredient::TCookingGestureIngredient() : grannyAnim(kIdle) {}

TCookingGestureIngredient::~TCookingGestureIngredient() {
  // A loop does not end by itself, so one still playing is stopped along with its ingredient.
  for (const std::shared_ptr<FW51::TSoundInstance>& loop : {loop1, loop2}) {
    if (loop && !loop->IsStopped()) loop->Stop(0.0f);
  }
}

void TCookingGestureIngredient::Update(float) { panel.Update(); }

void TCookingGestureIngredient::Draw() { DrawAt(currentLayout->orientation); }

// Paints from back to front: background, food, how-to panel, effect. The rotation turns the food
// only; the background and the effect keep the layout's orientation, which is how the soup can
// spin in a still pot.
void TCookingGestureIngredient::DrawAt(float rotation) {
  const TSlotLayout& layout = *currentLayout;
  if (background) {
    background->DrawAt(layout.x + layout.backgroundX, layout.y + layout.backgroundY, 1.0f, 1.0f,
                       layout.orientation, 0);
  }
  DrawSpriteAt(animation, layout.x, layout.y, 1.0f, rotation);
  // The how-to says what to do now: an ingredient that takes no gesture (a used spice, food
  // waiting for one) shows none.
  if (gestureMask != 0) panel.Draw(FW51::TPoint(TruncateToInt(layout.x), TruncateToInt(layout.y)));
  if (!effect) return;
  // A request made while the effect is playing waits for it to end, and several such requests
  // become one more play.
  if (effectPending && !effect->IsAnimating(kOwnSequence)) {
    effect->PlayAnimation(kEffectSequence);
    effectPending = false;
  }
  if (effect->IsAnimating(kOwnSequence)) {
    DrawSpriteAt(effect, layout.x + layout.effectX, layout.y + layout.effectY, 1.0f,
                 layout.orientation);
  }
}

void TCookingGestureIngredient::StartSound() { PlayLooping(sound1, loop1); }

void TCookingGestureIngredient::Resume() {}

float TCookingGestureIngredient::GetCookTime() { return 0; }

// The base class has no clock; TTimedIngredient reports a real figure.
float TCookingGestureIngredient::GetCookedTime() { return 0; }

void TCookingGestureIngredient::LoadParameters(const TLuaTable&) {}

// The order matters. The animation comes before LoadParameters, because the timed kinds divide by
// its frame count and the soup measures its bounds. The gesture mask also comes first: a slot
// without a positive time calls Finish there, which must clear the mask for good.
void TCookingGestureIngredient::Load(const TLuaTable& slot) {
  currentLayout = &portrait;
  ReadPlace(slot, "portrait", portrait);
  ReadPlace(slot, "landscape", landscape);
  const TLuaTablePtr ingredient(slot.GetTable("ingredient"));
  if (ingredient) LoadIngredientTable(*ingredient);
  const TLuaTablePtr gesture(slot.GetTable("gesture"));
  const TLuaTablePtr names(gesture ? gesture->GetTable("gestures") : nullptr);
  for (int i = 1, count = names ? names->GetCount() : 0; i <= count; ++i) {
    // "Tap" and "Drag" together give 1 | 4 = 5; unknown names add 0.
    gestureMask |= GestureFromName(names->GetStringAt(i, ""));
  }
  if (ingredient) {
    if (const TLuaTablePtr instructions(ingredient->GetTable("instructions")); instructions) {
      panel.Load(*instructions);
    }
  }
  LoadParameters(slot);
}

void TCookingGestureIngredient::LoadIngredientTable(const TLuaTable& ingredient) {
  animation = MakeAnimation(AnimationName(ingredient));

  if (const TLuaTablePtr table(ingredient.GetTable("background")); table) {
    const str texture = table->GetString("texture", "");
    if (!texture.IsEmpty()) {
      background = FW51::TTexture::Get(texture);
      ReadOffsets(*table, [this](bool isPortrait, float x, float y) {
        TSlotLayout& layout = isPortrait ? portrait : landscape;
        layout.backgroundX = x;
        layout.backgroundY = y;
      });
    }
  }

  // The first sound is the one StartSound loops; the second is used by the fried kind while it is
  // pressed. Either may be left empty.
  if (const TLuaTablePtr sounds(ingredient.GetTable("sfx")); sounds) {
    const str first = sounds->GetStringAt(1, "");
    const str second = sounds->GetStringAt(2, "");
    if (!first.IsEmpty()) sound1 = FW51::TSound::Get(first, false);
    if (!second.IsEmpty()) sound2 = FW51::TSound::Get(second, false);
  }

  if (const TLuaTablePtr table(ingredient.GetTable("vfx")); table) {
    const str texture = table->GetString("texture", "");
    if (!texture.IsEmpty()) {
      TGameSession* session = TGameSession::GetInstance();
      // The effect runs on the session's game clock when there is a session, and gets a null clock
      // otherwise.
      effect = MakeAnimation(texture, session ? session->GetGameClock() : nullptr);
      ReadOffsets(*table, [this](bool isPortrait, float x, float y) {
        TSlotLayout& layout = isPortrait ? portrait : landscape;
        layout.effectX = x;
        layout.effectY = y;
      });
    }
  }

  grannyAnim = ingredient.GetString("grannyAnim", kIdle);
}

// False can mean that the gesture was refused or that it was taken without finishing the food.
// Among the kinds here only the chopped one returns true, through Finish; the timed end in Update
// is seen through the finished flag.
bool TCookingGestureIngredient::TryGesture(const TGestureEvent& event) {
  return (event.kind & gestureMask) != 0 && OnGesture(event);
}

bool TCookingGestureIngredient::Finish() {
  // With an empty mask TryGesture refuses every later gesture, and DrawAt hides the how-to panel.
  gestureMask = 0;
  StopSounds();
  finished = true;
  return true;
}

void TCookingGestureIngredient::StopSounds() {
  StopSound(sound1);
  StopSound(sound2);
}

FW51::TRect TCookingGestureIngredient::GetBounds() {
  FW51::TRect bounds;
  if (animation && animation->GetAnimatedTexture()) {
    bounds = animation->GetAnimatedTexture()->GetBounds();
  }
  // Any orientation other than 0 counts as a quarter turn, so the axes swap: (-20, -10, 20, 10)
  // becomes (-10, -20, 10, 20). The result is then moved to the slot's place.
  if (currentLayout->orientation != 0.0f) {
    bounds = FW51::TRect(bounds.top, bounds.left, bounds.bottom, bounds.right);
  }
  const int x = TruncateToInt(currentLayout->x);
  const int y = TruncateToInt(currentLayout->y);
  return FW51::TRect(bounds.left + x, bounds.top + y, bounds.right + x, bounds.bottom + y);
}

int TCookingGestureIngredient::GetFrame() const { return animation ? animation->GetFrame() : 0; }

int TCookingGestureIngredient::GetFrameCount() const {
  // At least 1, even without an animation, so the division in LoadParameters is valid and the last
  // frame is never below 0.
  return std::max(1, animation ? animation->GetFrameCount() : 1);
}

void TCookingGestureIngredient::ShowFrame(int frame) {
  if (animation) animation->SetFrame(frame);
}

void TCookingGestureIngredient::PlayLooping(const std::shared_ptr<FW51::TSound>& sound,
                                            std::shared_ptr<FW51::TSoundInstance>& loop) {
  // A loop that is still playing is kept, so repeated calls neither restart it nor stack a second
  // one.
  if (!sound || (loop && !loop->IsStopped())) return;
  loop = sound->Play(true, 0.0f);
}

void TCookingGestureIngredient::StopSound(const std::shared_ptr<FW51::TSound>& sound) {
  if (sound) sound->Stop();
}

// Power-up.

void TPowerUpIngredient::Update(float) {}

void TPowerUpIngredient::LoadParameters(const TLuaTable& slot) {
  const int index = TruncateToInt(slot.GetNumber("powerupIndex", -1));
  // Turns the table's index, counted from 1, into one counted from 0; a missing index gives -2.
  // INT_MIN is kept as it is, since subtracting from it would overflow.
  targetSlot = index == INT_MIN ? INT_MIN : index - 1;
}

bool TPowerUpIngredient::OnGesture(const TGestureEvent&) {
  // Lets the target slot accept taps from now on. Clearing its own mask makes the power-up work
  // once, and it returns false because using it finishes no food.
  if (ownerStep) ownerStep->EnableGestures(targetSlot, eTap);
  gestureMask = 0;
  ShowFrame(1);
  return false;
}

// Timed kinds.

void TTimedIngredient::Update(float dt) {
  TCookingGestureIngredient::Update(dt);
  if (finished) return;
  frameTimer += dt;
  if (frameTimer < frameInterval) return;
  // Time beyond the interval is dropped, so one call moves at most one frame however large the
  // bonus was. The last frame also lasts a full interval: a time of 6 over 4 frames gives 1.5
  // each, with changes at 1.5, 3 and 4.5 and the finish at 6.
  frameTimer = 0;
  const int frame = GetFrame();
  if (frame >= GetFrameCount() - 1) {
    Finish();
  } else {
    ShowFrame(frame + 1);
  }
}

float TTimedIngredient::GetCookedTime() {
  if (finished) return time;
  // On frame 2 with an interval of 1.5 and 0.5 on the timer this gives 3.5. Bonuses sit in the
  // timer and therefore count as cooked time.
  return static_cast<float>(GetFrame()) * frameInterval + frameTimer;
}

void TTimedIngredient::LoadParameters(const TLuaTable& slot) {
  const float seconds = static_cast<float>(slot.GetNumber("time", 0));
  if (seconds > 0) {
    time = seconds;
    frameInterval = seconds / static_cast<float>(GetFrameCount());
  } else {
    // Without a positive time the food is done as soon as it loads and never takes a gesture.
    Finish();
  }
  timeBonus = static_cast<float>(slot.GetNumber("timeBonus", 0));
}

// Soup.

void TSoupIngredient::LoadParameters(const TLuaTable& slot) {
  TTimedIngredient::LoadParameters(slot);
  // GetBounds reads currentLayout, so the pointer is switched to portrait for the measurement and
  // then put back.
  TSlotLayout* current = currentLayout;
  currentLayout = &portrait;
  centre = GetRectCenter(GetBounds());
  currentLayout = current;
  lastPoint = centre;
  direction = TruncateToInt(slot.GetNumber("direction", 1));
}

void TSoupIngredient::Update(float dt) {
  TTimedIngredient::Update(dt);
  // This runs even after the base Update has returned early, so finished soup keeps turning.
  angle += dt * kTurnPerSecond * static_cast<float>(direction);
  WrapAngle(angle);
}

void TSoupIngredient::Draw() { DrawAt(angle); }

bool TSoupIngredient::OnGesture(const TGestureEvent& event) {
  const FW51::TPoint point(event.x, event.y);
  // A drag outside the bounds neither stirs nor moves lastPoint, so the next one inside is
  // compared with the last point inside.
  if (event.kind == eDrag && GetBounds().Contains(point)) {
    Stir(point);
    lastPoint = point;
  } else if (event.kind == eTap) {
    // Only the first tap is taken; the other gestures in the mask stay open.
    gestureMask &= ~eTap;
  }
  return false;
}

void TSoupIngredient::Stir(const FW51::TPoint& point) {
  if (point == lastPoint) return;
  // Multiplying by the direction's sign lets one set of tests serve both ways round. With y
  // growing downward, direction 1 accepts clockwise movement. Around a centre of (100, 100), going
  // from (120, 110) to (115, 118) is left and down in the lower right quarter, so it counts; with
  // direction -1 the signs flip and it is refused.
  const int o = Sign(direction);
  const int dx = Sign(static_cast<long long>(point.x) - lastPoint.x) * o;
  const int dy = Sign(static_cast<long long>(point.y) - lastPoint.y) * o;
  const bool right = point.x > centre.x;
  const bool lower = point.y > centre.y;
  bool accepted = false;
  if (lower && right) {
    accepted = dx <= 0 && dy >= 0;
  } else if (lower) {
    accepted = dx <= 0 && dy <= 0;
  } else if (right) {
    accepted = dx >= 0 && dy >= 0;
  } else {
    accepted = dx >= 0 && dy <= 0;
  }
  if (!accepted) return;
  angle += static_cast<float>(direction) * kTurnPerStir;
  WrapAngle(angle);
  // The bonus goes on the frame timer, so the frame itself changes in the next Update.
  frameTimer += timeBonus;
  effectPending = true;
}

// Fried.

void TFriedIngredient::Update(float dt) {
  TTimedIngredient::Update(dt);
  if (!frying) return;
  // Added on every update while the press is held, on top of dt, and counted from the next update
  // on.
  frameTimer += timeBonus;
  effectPending = true;
}

void TFriedIngredient::Resume() { PlayLooping(sound1, loop1); }

bool TFriedIngredient::OnGesture(const TGestureEvent& event) {
  // Pressing swaps the first sound for the second, and releasing swaps them back. The frying flag
  // carries the press over to Update, which gives the bonus.
  if (event.kind == eLongPressBegin) {
    frying = true;
    StopSound(sound1);
    PlayLooping(sound2, loop2);
  } else if (event.kind == eLongPressEnd) {
    frying = false;
    StopSound(sound2);
    PlayLooping(sound1, loop1);
  }
  return false;
}

// Chopped.

bool TChoppedIngredient::OnGesture(const TGestureEvent&) {
  const int frame = GetFrame();
  const int count = GetFrameCount();
  // Past the last frame the animation keeps showing the last one.
  ShowFrame(std::min(frame + 1, count - 1));
  effectPending = true;
  // Each cut shows one more frame, and a cut made on the last frame finishes. With 4 frames, three
  // cuts lead from frame 0 to 3 and the fourth ends it; frames passed by time save cuts.
  if (frame + 1 < count) {
    // The new frame gets its full interval before time alone moves it on.
    frameTimer = 0;
    return false;
  }
  return Finish();
}

// Acceleration.

bool TAccelerationIngredient::OnGesture(const TGestureEvent&) {
  // Every gesture the mask lets through counts the same, whatever its kind or point.
  frameTimer += timeBonus;
  effectPending = true;
  return false;
}

// Returns null for a slot without an ingredient or with an unknown type, so callers must check.
// The result has its owner step, which the power-up needs to reach other slots, but it is not
// loaded: Load must follow before it is used.
std::unique_ptr<TCookingGestureIngredient> CreateIngredient(TCookingStep* step,
                                                            const TLuaTable& slot) {
  const TLuaTablePtr ingredient(slot.GetTable("ingredient"));
  if (!ingredient) return nullptr;
  const str type = ingredient->GetString("ingredientType", kNoType);
  for (const auto& kind : kKinds) {
    if (type == str(kind.type)) {
      std::unique_ptr<TCookingGestureIngredient> made = kind.make();
      made->SetOwnerStep(step);
      return made;
    }
  }
  return nullptr;
}
