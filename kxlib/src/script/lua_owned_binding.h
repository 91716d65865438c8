#pragma once
// Lua globals bound to an object that may end before the Lua state does. The binding keeps the
// number of the object's owner token, not a claim on the object: once the token is gone a call
// only traces "<name>: called after its owner was destroyed" and returns nothing, or, for a
// binding registered with TEndedOwnerAnswer::kDefault, the default of the member's result type
// (false, 0, "", an empty table). Arguments and results convert as in lua_call_dispatcher.h.
// Main thread only.
#include <lua.hpp>

#include <cstdint>
#include <new>
#include <type_traits>

#include "script/lua_call_dispatcher.h"

namespace FW51 {

// Held by an object (as a member) for as long as its bindings may be called. Numbers are never
// reused, so a binding of an ended owner stays dead even when a new owner takes the address.
class TLuaBindingOwner {
 public:
  TLuaBindingOwner();
  ~TLuaBindingOwner();
  TLuaBindingOwner(const TLuaBindingOwner&) = delete;
  TLuaBindingOwner& operator=(const TLuaBindingOwner&) = delete;

  uint64_t GetId() const { return id; }
  static bool IsAlive(uint64_t id);

 private:
  uint64_t id;
};

namespace LPCD {

// What a call answers once the binding's owner has ended.
enum class TEndedOwnerAnswer {
  kNothing,  // no results
  kDefault,  // the default value of the member's result type; nothing for void and raw members
};

// The trace line of a call whose owner has ended (upvalue 2 holds the global's name); no
// results.
int TraceEndedOwner(lua_State* state);

template <class Callee, class Member>
struct TOwnedMemberBinding {
  uint64_t owner;
  Callee* object;
  Member member;
};

template <class Callee, class Member, TEndedOwnerAnswer kAnswer>
int OwnedMemberDispatcher(lua_State* state) {
  const auto* binding = static_cast<const TOwnedMemberBinding<Callee, Member>*>(
      lua_touserdata(state, lua_upvalueindex(1)));
  if (!TLuaBindingOwner::IsAlive(binding->owner)) {
    const int results = TraceEndedOwner(state);
    if constexpr (kAnswer == TEndedOwnerAnswer::kDefault && !kIsRawMember<Member>) {
      using R = TPlain<typename TMemberTraits<Member>::Result>;
      if constexpr (!std::is_void_v<R>) return TResult<R>::Push(state, R{});
    }
    return results;
  }
  if constexpr (kIsRawMember<Member>) {
    return (binding->object->*binding->member)(state);
  } else {
    using R = typename TMemberTraits<Member>::Result;
    return ReturnSpecialization<R>::Call(binding->object, binding->member, state, 1);
  }
}

// Binds the member on the object as the global name, alive while the owner is; afterwards a
// call answers as `ended` says.
template <class Callee, class Member>
void RegisterOwnedMember(lua_State* state, const char* name, const TLuaBindingOwner& owner,
                         Callee* object, Member member,
                         TEndedOwnerAnswer ended = TEndedOwnerAnswer::kNothing) {
  using Binding = TOwnedMemberBinding<Callee, Member>;
  static_assert(std::is_trivially_destructible_v<Binding>);
  void* memory = lua_newuserdata(state, sizeof(Binding));
  new (memory) Binding{owner.GetId(), object, member};
  lua_pushstring(state, name);
  lua_pushcclosure(state,
                   ended == TEndedOwnerAnswer::kDefault
                       ? &OwnedMemberDispatcher<Callee, Member, TEndedOwnerAnswer::kDefault>
                       : &OwnedMemberDispatcher<Callee, Member, TEndedOwnerAnswer::kNothing>,
                   2);
  lua_setfield(state, LUA_GLOBALSINDEX, name);
}

}  // namespace LPCD
}  // namespace FW51
