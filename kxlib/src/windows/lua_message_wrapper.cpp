/*
 * Lets a message held by Lua pass through code that expects a TMessage. The constructor copies the
 * kind, name and target of the held message, so the wrapper can be routed like it, and
 * GetWrappedMessage reaches the original again through the Lua stack.
 */
#include "windows/lua_message_wrapper.h"

#include "windows/message_lua.h"

namespace FW51 {

TLuaMessageWrapper::TLuaMessageWrapper(lua_State* state)
    : TMessage(kGeneric, str(), nullptr), luaMessage(state) {
  if (const TMessage* wrapped = GetWrappedMessage()) {
    type = wrapped->type;
    name = wrapped->name;
    target = wrapped->target;
  }
}

TLuaMessageWrapper::~TLuaMessageWrapper() = default;

const void* TLuaMessageWrapper::ClassId() {
  return reinterpret_cast<const void*>(&TLuaMessageWrapper::ClassId);
}

const char* TLuaMessageWrapper::ClassName() const { return "TLuaMessageWrapper"; }

bool TLuaMessageWrapper::IsKindOf(const void* classId) const {
  return classId == ClassId() || TMessage::IsKindOf(classId);
}

bool TLuaMessageWrapper::IsA(const void* classId) const { return TMessage::IsA(classId); }

TMessage* TLuaMessageWrapper::GetWrappedMessage() const {
  lua_State* state = luaMessage.GetState();
  if (!state) return nullptr;
  luaMessage.Push(state);
  TMessage* wrapped = TestMessage(state, -1);
  // Balances the push above, so the caller's Lua stack keeps its height.
  lua_pop(state, 1);
  return wrapped;
}

TLuaMessageWrapper* AsLuaMessageWrapper(TMessage* message) {
  return message && message->IsKindOf(TLuaMessageWrapper::ClassId())
             ? static_cast<TLuaMessageWrapper*>(message)
             : nullptr;
}

}  // namespace FW51
