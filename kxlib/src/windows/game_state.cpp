#include "windows/game_state.h"

#include <vector>

#include "platform/game_state_handler.h"

namespace FW51 {
namespace {

constexpr const char kCountPrefix[] = "++";
constexpr int kCountPrefixLength = 2;

TGameState* gInstance = nullptr;

// Never destroyed: handlers registered and not yet deleted stay reachable until the end.
std::vector<TGameStateHandler*>& Handlers() {
  static auto* handlers = new std::vector<TGameStateHandler*>;
  return *handlers;
}

}  // namespace

TGameState* TGameState::GetInstance() {
  if (!gInstance) gInstance = new TGameState;
  return gInstance;
}

void TGameState::DestroyInstance() {
  std::vector<TGameStateHandler*> handlers;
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
    stored = str::Format("%lld", GetState(key).ToInt() + 1LL);
  }
  values[key] = stored;
  for (TGameStateHandler* handler : Handlers()) {
    if (handler->OnState(key, stored)) break;
  }
}

void TGameState::SetStateInt(const str& name, int value) {
  SetState(name, str::Format("%d", value));
}

}  // namespace FW51
