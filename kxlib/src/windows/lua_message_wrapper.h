#pragma once
// A message made in Lua and posted from Lua travels through the engine inside a
// TLuaMessageWrapper, which keeps the Lua message userdata alive until delivery.
#include <lua.hpp>

#include "script/lua_object_wrapper.h"
#include "windows/message.h"

namespace FW51 {

// Holds one Lua value, a message userdata.
class TLuaMessage : public TLuaObjectWrapper {
 public:
  explicit TLuaMessage(lua_State* state) : TLuaObjectWrapper(state) {}
  ~TLuaMessage() override = default;
};

class TLuaMessageWrapper : public TMessage {
 public:
  // Takes the message userdata on top of the state's stack (popped) and copies its type, name
  // and target. The caller checks the value first (ToMessage); any other value gives a kind 0
  // message without a name.
  explicit TLuaMessageWrapper(lua_State* state);
  // Releases the Lua value: the wrapped message is then Lua's to collect.
  ~TLuaMessageWrapper() override;

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  // The message the Lua value holds (null once it is gone).
  TMessage* GetWrappedMessage() const;
  const TLuaMessage& GetLuaMessage() const { return luaMessage; }

 private:
  TLuaMessage luaMessage;
};

// The message as a TLuaMessageWrapper when it is one, else null.
TLuaMessageWrapper* AsLuaMessageWrapper(TMessage* message);

}  // namespace FW51
