/*
 * Builds sprites from a script table and plays one of them at a time. Load fills the map that owns
 * the animations, PlayGesture points current at one of its entries, and Update, Tick and Draw work
 * on current alone, doing nothing while it is null. Update decides when an animation starts again,
 * Tick moves its frames on, and the idle flag picks between delayed replay and looping.
 */
#include "game/sim/granny.h"

#include "core/system.h"
#include "game/sim/sim_time.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "render/draw_params.h"
#include "script/lua_table.h"
#include "script/script.h"
#include "sprites/animated_sprite.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

constexpr const char* kMain = "main";

}  // namespace

TGranny::TGranny() = default;

TGranny::~TGranny() = default;

void TGranny::Load() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  std::unique_ptr<FW51::TLuaTable> config{script ? script->GetGlobalTable(kConfigTable) : nullptr};
  if (!config) {
    current = nullptr;
    // With idle false, a later ReturnToIdle still goes through PlayGesture and can find an idle
    // entry from an earlier load.
    idle = false;
    FW51::TSystem::DebugOut(kNoConfigLine);
    return;
  }
  // These stand in for entries that give no x or y of their own.
  const float defaultX = static_cast<float>(config->GetNumber("defaultX", 0));
  const float defaultY = static_cast<float>(config->GetNumber("defaultY", 0));
  idleDelay = static_cast<float>(config->GetNumber("idleDelay", kDefaultIdleDelay));
  if (std::unique_ptr<FW51::TLuaTable> entries{config->GetTable("animations")}) {
    for (int i = 1; i <= entries->GetCount(); ++i) {
      std::unique_ptr<FW51::TLuaTable> entry{entries->GetTableAt(i)};
      if (!entry) continue;
      const FW51::str anim = entry->GetString("anim", FW51::str());
      const FW51::str gesture = entry->GetString("gesture", FW51::str());
      // The first entry for a gesture wins, also across reloads, so entries are never replaced and
      // current stays valid.
      if (anim.IsEmpty() || gesture.IsEmpty() || animations.count(gesture)) continue;
      auto made = std::make_unique<TGrannyAnim>();
      made->sprite = MakeFloorSprite(anim);
      made->position = FW51::TVec2(static_cast<float>(entry->GetNumber("x", defaultX)),
                                   static_cast<float>(entry->GetNumber("y", defaultY)));
      animations.emplace(gesture, std::move(made));
    }
  }
  // Set before PlayGesture, which compares the gesture with this name to set idle.
  idleName = config->GetString("idleAnim", kDefaultIdle);
  PlayGesture(idleName);
}

void TGranny::PlayGesture(const FW51::str& gesture) {
  const auto found = animations.find(gesture);
  if (found != animations.end()) {
    current = found->second.get();
    idle = gesture == idleName;
    current->sprite->PlayAnimation(kMain);
    return;
  }
  const auto idleEntry = animations.find(idleName);
  // Only selected, not started: Update plays it once the idle delay is reached.
  current = idleEntry != animations.end() ? idleEntry->second.get() : nullptr;
  idle = true;
}

void TGranny::ReturnToIdle() {
  if (!idle) PlayGesture(idleName);
}

const TGrannyAnim* TGranny::Find(const FW51::str& gesture) const {
  const auto found = animations.find(gesture);
  return found == animations.end() ? nullptr : found->second.get();
}

void TGranny::Update(float seconds) {
  if (!current) return;
  if (idle) {
    idleTimer += seconds;
    // The timer runs from one start to the next, not from the animation's end, and keeps its count
    // while a gesture plays.
    if (!HasReached(idleTimer, idleDelay)) return;
    current->sprite->PlayAnimation(kMain);
    idleTimer = 0;
    return;
  }
  if (!current->sprite->IsAnimating(-1)) current->sprite->PlayAnimation(kMain);
}

void TGranny::Tick() {
  if (current) current->sprite->Advance();
}

void TGranny::Draw() {
  if (!current) return;
  TFloorPass pass;
  current->sprite->Draw(FW51::TDrawParams(current->position, 1.0f, 1.0f, 0), -1);
}
