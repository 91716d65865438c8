/*
 * Keeps named text values in a map, offers sets to the registered handlers and lets them reshape
 * what is read. A set resolves the counting prefix, stores the result, then walks the handlers;
 * only a value none of them takes can reach the sound volume. The handler list lives apart from
 * the store object, and shutdown empties it before the store goes.
 */
#include "windows/game_state.h"

#include <vector>

#include "core/platform.h"
#include "sound/sound_manager.h"
#include "windows/game_state_handler.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace FW51 {
namespace {

constexpr const char kCountPrefix[] = "++";
constexpr int kCountPrefixLength = 2;
constexpr const char kMuteName[] = "mute";
// The master volume, whatever the sound types' volumes.
constexpr int kAllSoundTypes = -1;

TGameState* gInstance = nullptr;

// Never destroyed: handlers registered and not yet deleted stay reachable until the end.
std::vector<TGameStateHandler*>& Handlers() {
  static auto* handlers = new std::vector<TGameStateHandler*>;
  return *handlers;
}

// Takes a member-function pointer, so one loop serves the three questions; handlers after the
// first non-zero answer are not asked.
template <class Query>
bool AnyHandler(Query query) {
  for (TGameStateHandler* handler : Handlers()) {
    if ((handler->*query)() != 0) return true;
  }
  return false;
}

}  // namespace

TGameState::TGameState() {
  const TWindowManager* manager = TWindowManager::GetInstance();
  TWindowScript* script = manager ? manager->GetScript() : nullptr;
  if (lua_State* state = script ? script->GetLuaState() : nullptr) BindLua(state);
}

TGameState* TGameState::GetInstance() {
  if (!gInstance && TPlatform::GetInstance()) gInstance = new TGameState;
  return gInstance;
}

void TGameState::DestroyInstance() {
  std::vector<TGameStateHandler*> handlers;
  // Taking the list out first leaves Handlers() empty, so a store call made from a Flush reaches
  // no handler already deleted.
  handlers.swap(Handlers());
  for (TGameStateHandler* handler : handlers) {
    handler->Flush();
    delete handler;
  }
  delete gInstance;
  gInstance = nullptr;
}

void TGameState::AddHandler(TGameStateHandler* handler) {
  if (handler) Handlers().push_back(handler);
}

str TGameState::GetState(const str& name) {
  str value = values[name];
  for (TGameStateHandler* handler : Handlers()) value = handler->QueryState(name, value);
  return value;
}

void TGameState::SetState(const str& name, const str& value) {
  str key = name;
  str stored = value;
  if (name.Find(kCountPrefix, str::kAtStart, 0) == 0) {
    key = name.Mid(kCountPrefixLength);
    // For "++x" the number comes from GetState("x"), handlers included; 1LL widens the sum, so
    // 2147483647 gives 2147483648.
    stored = str::Format("%lld", GetState(key).ToInt() + 1LL);
  }
  const auto oldMute = values.find(kMuteName);
  // Read before the assignment below overwrites it, because only a change between muted and
  // unmuted touches the volume.
  const int wasMuted = oldMute == values.end() ? 0 : oldMute->second.ToInt();
  values[key] = stored;
  for (TGameStateHandler* handler : Handlers()) {
    if (handler->OnState(key, stored)) return;
  }
  if (!key.Equals(kMuteName)) return;

  const bool muted = stored.ToInt() != 0;
  TSoundManager* sound = TSoundManager::GetInstance();
  // Going from "1" to "7" stops here; otherwise the zero volume would be saved over the real one.
  if (!sound || muted == (wasMuted != 0)) return;
  if (muted) {
    savedVolume = sound->GetVolume(kAllSoundTypes);
    sound->SetMasterVolume(0.0f);
  } else {
    sound->SetMasterVolume(savedVolume);
    savedVolume = 0.0f;
  }
}

void TGameState::SetStateInt(const str& name, int value) {
  SetState(name, str::Format("%d", value));
}

bool TGameState::QueryMuteGame() const {
  if (AnyHandler(&TGameStateHandler::QueryMuteGame)) return true;
  const auto mute = values.find(kMuteName);
  return mute != values.end() && mute->second.ToInt() != 0;
}

bool TGameState::QueryRestartMode() const {
  return AnyHandler(&TGameStateHandler::QueryRestartMode);
}

bool TGameState::QueryJumpToMenu() const { return AnyHandler(&TGameStateHandler::QueryJumpToMenu); }

}  // namespace FW51
