#pragma once
// Lua globals bound to an object that may go away before the Lua state does (a window whose
// functions scripts call by name). The object holds a TLuaBindingOwner; every binding made
// with it keeps a share of the owner's liveness cell, and a call after the owner is gone
// writes a trace line and answers nothing instead of reaching freed memory.
#include <lua.hpp>

#include <memory>
#include <new>
#include <type_traits>

#include "script/lua_call_dispatcher.h"

namespace FW51 {

// The liveness of the object that owns some Lua bindings: alive from construction until its
// destructor or Release.
class TLuaBindingOwner {
 public:
  struct TCell {
    bool alive = true;
  };

  TLuaBindingOwner() : cell(std::make_shared<TCell>()) {}
  ~TLuaBindingOwner() { cell->alive = false; }
  TLuaBindingOwner(const TLuaBindingOwner&) = delete;
  TLuaBindingOwner& operator=(const TLuaBindingOwner&) = delete;

  // The bindings made so far reach nothing from now on (for a destructor that must cut them
  // before it tears down what they use).
  void Release() { cell->alive = false; }
  bool IsAlive() const { return cell->alive; }
  const std::shared_ptr<TCell>& GetCell() const { return cell; }

 private:
  std::shared_ptr<TCell> cell;
};

namespace LPCD {

// The trace line of a call that arrives after its owner is gone; %s is the global's name.
inline constexpr const char* kOwnerGoneFormat = "Lua: %s called after its owner was destroyed";

// The part of an owned binding's userdata that needs destruction: its __gc runs this.
struct TOwnedHeader {
  std::shared_ptr<TLuaBindingOwner::TCell> cell;
};

// The binding's callee record lies after the header in the same userdata.
template <class Binding>
constexpr size_t OwnedPayloadOffset() {
  constexpr size_t align = alignof(Binding);
  return (sizeof(TOwnedHeader) + align - 1) / align * align;
}

// Pushes the metatable shared by every owned binding of the state (made on first use).
void PushOwnedBindingMetatable(lua_State* state);
// True when the owner of the binding at upvalue 1 lives; otherwise traces the global's name
// (upvalue 2) and answers false.
bool OwnedBindingIsLive(lua_State* state);

template <class Callee, class Member>
int OwnedMemberDispatcher(lua_State* state) {
  if (!OwnedBindingIsLive(state)) return 0;
  using Binding = TMemberBinding<Callee, Member>;
  auto* bytes = static_cast<unsigned char*>(lua_touserdata(state, lua_upvalueindex(1)));
  const auto* binding =
      std::launder(reinterpret_cast<const Binding*>(bytes + OwnedPayloadOffset<Binding>()));
  if constexpr (kIsRawMember<Member>) {
    return (binding->object->*binding->member)(state);
  } else {
    using R = typename TMemberTraits<Member>::Result;
    return ReturnSpecialization<R>::Call(binding->object, binding->member, state, 1);
  }
}

// Binds the member on the object as the global name for as long as the owner lives; a later
// registration of the same name replaces it.
template <class Callee, class Member>
void RegisterOwnedMember(lua_State* state, const char* name, Callee* object, Member member,
                         const TLuaBindingOwner& owner) {
  using Binding = TMemberBinding<Callee, Member>;
  static_assert(std::is_trivially_destructible_v<Binding>);
  constexpr size_t offset = OwnedPayloadOffset<Binding>();
  auto* bytes = static_cast<unsigned char*>(lua_newuserdata(state, offset + sizeof(Binding)));
  new (bytes) TOwnedHeader{owner.GetCell()};
  new (bytes + offset) Binding{object, member};
  PushOwnedBindingMetatable(state);
  lua_setmetatable(state, -2);
  lua_pushstring(state, name);
  lua_pushcclosure(state, &OwnedMemberDispatcher<Callee, Member>, 2);
  lua_setfield(state, LUA_GLOBALSINDEX, name);
}

}  // namespace LPCD
}  // namespace FW51
