#pragma once
// How Lua sees messages: a full userdata holding one TMessage pointer, whose metatable is the
// registry entry "kxMessageMetatable" (__gc deletes the message; __index answers "type" and
// "name"). A message handed to Lua this way belongs to Lua and dies with its userdata.
#include <lua.hpp>

namespace FW51 {

class TMessage;

// The registry key of the message metatable.
inline constexpr const char* kMessageMetatable = "kxMessageMetatable";

// Makes the message metatable in the state's registry (once; later calls change nothing).
void RegisterMessageMetatable(lua_State* state);
// Pushes a new message userdata holding the message; Lua owns the message from now on.
void PushMessage(lua_State* state, TMessage* message);
// The message of the value at the index: null for nil or no value, and a Lua error (for the
// argument at that index) for any value that is not a message userdata. For Lua-facing
// functions only: it raises Lua errors.
TMessage* ToMessage(lua_State* state, int index);
// The message of the value at the index, or null when it is not a message userdata; never
// raises a Lua error.
TMessage* TestMessage(lua_State* state, int index);

}  // namespace FW51
