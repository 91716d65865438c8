/*
 * Builds a step from its Lua table and passes time, sound, layout, gestures and drawing on to the
 * ingredients in its three fixed slots. Load may leave a slot empty, so the loops skip null
 * entries. Progress is asked of the ingredients on each call and not stored here. The landscape
 * flag steers both GetRect and Draw, which have to agree on where the background lies.
 */
#include "game/stations/cooking_step.h"

#include <algorithm>

#include "core/format.h"
#include "core/system.h"
#include "game/stations/cooking_gesture_ingredient.h"
#include "game/stations/cooking_support.h"
#include "render/texture.h"
#include "script/lua_table.h"

using FW51::str;

namespace {

constexpr const char kIdle[] = "idle";
constexpr const char kNoBackground[] = "Cooking: no step background \"%s\"";

}  // namespace

// Constructor and destructor live here because the header only declares TCookingGestureIngredient,
// and unique_ptr needs the full type to delete one.
TCookingStep::TCookingStep() = default;

TCookingStep::~TCookingStep() = default;

void TCookingStep::Load(const FW51::TLuaTable& step) {
  const str name = step.GetString("background", "");
  // An empty name skips the lookup but is traced below like a texture that was not found.
  background = name.IsEmpty() ? nullptr : FW51::TTexture::Get(name);
  if (!background) FW51::TSystem::DebugOut(FW51::Format(kNoBackground, name));
  const int width = background ? static_cast<int>(background->GetWidth()) : 0;
  const int height = background ? static_cast<int>(background->GetHeight()) : 0;
  // The halves are integer divisions: a width of 151 gives 75. Without a background both defaults
  // are 0.
  backgroundX = static_cast<float>(step.GetNumber("backgroundX", width / 2));
  backgroundY = static_cast<float>(step.GetNumber("backgroundY", height / 2));

  const TLuaTablePtr entries(step.GetTable("slots"));
  const int count = entries ? std::min(entries->GetCount(), kSlotCount) : 0;
  for (int i = 0; i < count; ++i) {
    // Lua counts from 1, the slots from 0. A skipped entry leaves its slot empty and later ones
    // don't move up, so slot numbers keep matching the data.
    const TLuaTablePtr entry(entries->GetTableAt(i + 1));
    if (!entry) continue;
    std::unique_ptr<TCookingGestureIngredient> ingredient = CreateIngredient(this, *entry);
    if (!ingredient) continue;
    ingredient->Load(*entry);
    slots[static_cast<size_t>(i)] = std::move(ingredient);
  }
}

void TCookingStep::Update(float dt) {
  for (const auto& slot : slots) {
    if (slot) slot->Update(dt);
  }
}

void TCookingStep::Resume() {
  for (const auto& slot : slots) {
    if (slot) {
      slot->StartSound();
      return;
    }
  }
}

void TCookingStep::Pause() {
  for (const auto& slot : slots) {
    if (slot) slot->StopSounds();
  }
}

bool TCookingStep::HandleGesture(const TGestureEvent& event) {
  const bool motion = (event.kind & kMotionGestures) != 0;
  bool offered = false;
  for (size_t i = 0; i < slots.size(); ++i) {
    const auto& slot = slots[i];
    if (!slot) continue;
    // Read before the flag is cleared below; a second end away from the ingredient is then no
    // longer offered to it.
    const bool ending = event.kind == eLongPressEnd && pressed[i];
    if (!motion && !ending && !slot->GetBounds().Contains(FW51::TPoint(event.x, event.y))) continue;
    if (event.kind == eLongPressBegin) pressed[i] = true;
    if (event.kind == eLongPressEnd) pressed[i] = false;
    slot->TryGesture(event);
    offered = true;
  }
  // True means offered, not accepted: what TryGesture makes of the event is not looked at.
  return offered;
}

bool TCookingStep::IsComplete() const {
  return std::any_of(slots.begin(), slots.end(),
                     [](const auto& slot) { return slot && slot->IsFinished(); });
}

bool TCookingStep::CanComplete() const {
  return std::any_of(slots.begin(), slots.end(),
                     [](const auto& slot) { return slot && slot->CanFinish(); });
}

void TCookingStep::EnableGestures(int slot, std::int32_t bits) {
  if (TCookingGestureIngredient* ingredient = GetSlot(slot)) ingredient->EnableGestures(bits);
}

float TCookingStep::GetCookTime() const {
  // Taken separately from GetCookedTime, so the two maxima can come from different ingredients.
  float longest = 0;
  for (const auto& slot : slots) {
    if (slot) longest = std::max(longest, slot->GetCookTime());
  }
  return longest;
}

float TCookingStep::GetCookedTime() const {
  float longest = 0;
  for (const auto& slot : slots) {
    if (slot) longest = std::max(longest, slot->GetCookedTime());
  }
  return longest;
}

str TCookingStep::GetGrannyAnim() const {
  for (const auto& slot : slots) {
    if (slot) return slot->GetGrannyAnim();
  }
  return kIdle;
}

void TCookingStep::SetPortrait() {
  landscape = false;
  for (const auto& slot : slots) {
    if (slot) slot->SetPortrait();
  }
}

void TCookingStep::SetLandscape() {
  landscape = true;
  for (const auto& slot : slots) {
    if (slot) slot->SetLandscape();
  }
}

// In portrait the quarter turn swaps width and height around the same centre. A 200 by 100
// background centred on (300, 150) gives left 85 + 300 - 50 = 335 and top 150 - 100 - 87 = -37,
// with right 435 and bottom 163.
FW51::TRect TCookingStep::GetRect() const {
  const int w = background ? static_cast<int>(background->GetWidth()) : 0;
  const int h = background ? static_cast<int>(background->GetHeight()) : 0;
  if (landscape) {
    const int left = TruncateToInt(backgroundX - static_cast<float>(w / 2));
    const int top = TruncateToInt(backgroundY - static_cast<float>(h / 2));
    return FW51::TRect(left, top, left + w, top + h);
  }
  const int left = TruncateToInt(kPortraitOffsetX + (backgroundX - static_cast<float>(h / 2)));
  const int top = TruncateToInt((backgroundY - static_cast<float>(w / 2)) + kPortraitOffsetY);
  return FW51::TRect(left, top, left + h, top + w);
}

void TCookingStep::Draw() {
  if (background) {
    if (landscape) {
      background->DrawAt(backgroundX, backgroundY, 1.0f, 1.0f, 0.0f, 0);
    } else {
      background->DrawAt(backgroundX + kPortraitOffsetX, backgroundY + kPortraitOffsetY, 1.0f, 1.0f,
                         kQuarterTurn, 0);
    }
  }
  for (const auto& slot : slots) {
    if (slot) slot->Draw();
  }
}

TCookingGestureIngredient* TCookingStep::GetSlot(int slot) const {
  // The range check lets EnableGestures pass on any number. The step keeps ownership of the
  // ingredient returned.
  return slot >= 0 && slot < kSlotCount ? slots[static_cast<size_t>(slot)].get() : nullptr;
}
