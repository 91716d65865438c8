#pragma once
// Lua call dispatchers: native callees (a member function bound to one object, or a plain
// function) become Lua functions without hand-written glue. A binding is a C closure whose one
// upvalue is a userdata holding the callee; the dispatcher chosen from the callee's signature
// converts the Lua arguments from index 1 in declaration order, calls, and pushes the result.
// Arguments are not checked: missing ones read as nil and convert by the rules below.
//
//   parameter    read as
//   bool         false for nil and false, true otherwise
//   int          the number truncated toward zero, saturated to the type's range (nil,
//   unsigned     NaN and non-numbers give 0; a string of digits reads as its number)
//   float        the number (double narrowed)
//   double       the number
//   str          the text (a number gives its text, other values "")
//   TLuaTable*   a wrapper of the value, alive for the call only
//
// Results push bool, numbers, str (as a string), TLuaTable* (the value it refers to; null
// pushes a new empty table; the wrapper stays with the callee) or nothing for void. A callee
// int(lua_State*) is raw: it reads the stack itself and answers its number of results. Other
// result types are added by specialising TResult.
#include <lua.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/str.h"
#include "script/lua_table.h"

namespace FW51::LPCD {

// A Lua number as an integer type: truncated toward zero, NaN 0, out of range the nearest
// limit.
template <class I>
I ToInteger(double value) {
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  if (truncated <= static_cast<double>(std::numeric_limits<I>::min())) {
    return std::numeric_limits<I>::min();
  }
  if (truncated >= static_cast<double>(std::numeric_limits<I>::max())) {
    return std::numeric_limits<I>::max();
  }
  return static_cast<I>(truncated);
}

// A Lua number as a float; beyond the float range it becomes an infinity.
inline float ToFloat(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax) return std::numeric_limits<float>::infinity();
  if (value < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

template <class T>
using TPlain = std::remove_cvref_t<T>;

// Argument conversion. Holder keeps what the callee gets for the duration of the call.
template <class T>
struct TArg;

template <>
struct TArg<bool> {
  using Holder = bool;
  static Holder Read(lua_State* state, int index) { return lua_toboolean(state, index) != 0; }
  static bool Get(Holder value) { return value; }
};

template <class I>
requires std::is_integral_v<I>
struct TIntegerArg {
  using Holder = I;
  static Holder Read(lua_State* state, int index) {
    return ToInteger<I>(lua_tonumber(state, index));
  }
  static I Get(Holder value) { return value; }
};
template <>
struct TArg<int> : TIntegerArg<int> {};
template <>
struct TArg<unsigned> : TIntegerArg<unsigned> {};

template <>
struct TArg<float> {
  using Holder = float;
  static Holder Read(lua_State* state, int index) { return ToFloat(lua_tonumber(state, index)); }
  static float Get(Holder value) { return value; }
};

template <>
struct TArg<double> {
  using Holder = double;
  static Holder Read(lua_State* state, int index) { return lua_tonumber(state, index); }
  static double Get(Holder value) { return value; }
};

template <>
struct TArg<str> {
  using Holder = str;
  static Holder Read(lua_State* state, int index) {
    // A copy: the callee never sees memory Lua owns. Numbers convert on a copy of the slot.
    if (lua_type(state, index) == LUA_TSTRING) {
      size_t length = 0;
      const char* text = lua_tolstring(state, index, &length);
      return str(text, static_cast<int>(length));
    }
    if (lua_type(state, index) != LUA_TNUMBER) return str();
    lua_pushvalue(state, index);
    str text(lua_tostring(state, -1));
    lua_pop(state, 1);
    return text;
  }
  static const str& Get(const Holder& value) { return value; }
};

template <>
struct TArg<TLuaTable*> {
  using Holder = std::unique_ptr<TLuaTable>;
  static Holder Read(lua_State* state, int index) {
    lua_pushvalue(state, index);
    return std::make_unique<TLuaTable>(state);
  }
  static TLuaTable* Get(const Holder& value) { return value.get(); }
};

// Result conversion: pushes the value and answers the number of results.
template <class T>
struct TResult;

template <>
struct TResult<bool> {
  static int Push(lua_State* state, bool value) {
    lua_pushboolean(state, value ? 1 : 0);
    return 1;
  }
};

template <class N>
struct TNumberResult {
  static int Push(lua_State* state, N value) {
    lua_pushnumber(state, static_cast<lua_Number>(value));
    return 1;
  }
};
template <>
struct TResult<int> : TNumberResult<int> {};
template <>
struct TResult<unsigned> : TNumberResult<unsigned> {};
template <>
struct TResult<float> : TNumberResult<float> {};
template <>
struct TResult<double> : TNumberResult<double> {};

template <>
struct TResult<str> {
  static int Push(lua_State* state, const str& value) {
    lua_pushstring(state, value.c_str());
    return 1;
  }
};

template <>
struct TResult<TLuaTable*> {
  static int Push(lua_State* state, TLuaTable* value) {
    // A table whose Lua state has closed refers to nothing: it comes as a null one does.
    if (value && value->GetType() != LUA_TNONE) {
      value->Push(state);
    } else {
      lua_newtable(state);
    }
    return 1;
  }
};

// Signatures of callees.
template <class... A>
struct TTypes {};

template <class M>
struct TMemberTraits;
template <class C, class R, class... A>
struct TMemberTraits<R (C::*)(A...)> {
  using Result = R;
  using Args = TTypes<A...>;
};
template <class C, class R, class... A>
struct TMemberTraits<R (C::*)(A...) const> {
  using Result = R;
  using Args = TTypes<A...>;
};

template <class F>
struct TFunctionTraits;
template <class R, class... A>
struct TFunctionTraits<R (*)(A...)> {
  using Result = R;
  using Args = TTypes<A...>;
};

template <class M>
inline constexpr bool kIsRawMember = false;
template <class C>
inline constexpr bool kIsRawMember<int (C::*)(lua_State*)> = true;

template <class F>
inline constexpr bool kIsRawFunction = std::is_same_v<F, int (*)(lua_State*)>;

// Converts the arguments, calls, pushes the result. The argument holders live until the result
// has been pushed, so a callee may answer a table wrapper it was given.
template <class R, class... A, size_t... I, class Call>
int ConvertCallPush(lua_State* state, [[maybe_unused]] int index, Call& call,
                    std::index_sequence<I...>) {
  [[maybe_unused]] std::tuple<typename TArg<TPlain<A>>::Holder...> holders{
      TArg<TPlain<A>>::Read(state, index + static_cast<int>(I))...};
  if constexpr (std::is_void_v<R>) {
    call(TArg<TPlain<A>>::Get(std::get<I>(holders))...);
    return 0;
  } else {
    return TResult<TPlain<R>>::Push(state, call(TArg<TPlain<A>>::Get(std::get<I>(holders))...));
  }
}

template <class R, class... A, class Call>
int ConvertCallPush(lua_State* state, int index, Call& call, TTypes<A...>) {
  return ConvertCallPush<R, A...>(state, index, call, std::index_sequence_for<A...>{});
}

template <class R>
struct ReturnSpecialization {
  // Calls the member on the object (virtual members through the object) with the arguments
  // from stack index `index` on.
  template <class Callee, class Member>
  static int Call(Callee* object, Member member, lua_State* state, int index) {
    auto call = [object, member](auto&&... args) -> decltype(auto) {
      return (object->*member)(std::forward<decltype(args)>(args)...);
    };
    return ConvertCallPush<R>(state, index, call, typename TMemberTraits<Member>::Args{});
  }
  template <class Function>
  static int CallFunction(Function function, lua_State* state, int index) {
    auto call = [function](auto&&... args) -> decltype(auto) {
      return function(std::forward<decltype(args)>(args)...);
    };
    return ConvertCallPush<R>(state, index, call, typename TFunctionTraits<Function>::Args{});
  }
};

// The callee records kept in the binding's userdata.
template <class Callee, class Member>
struct TMemberBinding {
  Callee* object;
  Member member;
};
template <class Function>
struct TFunctionBinding {
  Function function;
};

template <class Callee, class Member>
struct DirectCallMemberDispatcherHelper {
  static int DirectCallMemberDispatcher(lua_State* state) {
    const auto* binding = static_cast<const TMemberBinding<Callee, Member>*>(
        lua_touserdata(state, lua_upvalueindex(1)));
    using R = typename TMemberTraits<Member>::Result;
    return ReturnSpecialization<R>::Call(binding->object, binding->member, state, 1);
  }
};

template <class Callee>
int RawMemberDispatcher(lua_State* state) {
  using Member = int (Callee::*)(lua_State*);
  const auto* binding = static_cast<const TMemberBinding<Callee, Member>*>(
      lua_touserdata(state, lua_upvalueindex(1)));
  return (binding->object->*binding->member)(state);
}

template <class Function>
int FunctionDispatcher(lua_State* state) {
  const auto* binding =
      static_cast<const TFunctionBinding<Function>*>(lua_touserdata(state, lua_upvalueindex(1)));
  if constexpr (kIsRawFunction<Function>) {
    return binding->function(state);
  } else {
    using R = typename TFunctionTraits<Function>::Result;
    return ReturnSpecialization<R>::CallFunction(binding->function, state, 1);
  }
}

// Pushes a binding of a member function on the object (a member of the object's class or of a
// base): a closure over a userdata with the object and the member.
template <class Callee, class Member>
void PushMember(lua_State* state, Callee* object, Member member) {
  using Binding = TMemberBinding<Callee, Member>;
  static_assert(std::is_trivially_destructible_v<Binding>);
  void* memory = lua_newuserdata(state, sizeof(Binding));
  new (memory) Binding{object, member};
  if constexpr (kIsRawMember<Member>) {
    lua_pushcclosure(state, &RawMemberDispatcher<Callee>, 1);
  } else {
    lua_pushcclosure(
        state, &DirectCallMemberDispatcherHelper<Callee, Member>::DirectCallMemberDispatcher, 1);
  }
}

// Pushes a binding of a plain function.
template <class R, class... A>
void PushFunction(lua_State* state, R (*function)(A...)) {
  using Function = R (*)(A...);
  using Binding = TFunctionBinding<Function>;
  void* memory = lua_newuserdata(state, sizeof(Binding));
  new (memory) Binding{function};
  lua_pushcclosure(state, &FunctionDispatcher<Function>, 1);
}

// Binds the member on the object as the global name.
template <class Callee, class Member>
void RegisterMember(lua_State* state, const char* name, Callee* object, Member member) {
  PushMember(state, object, member);
  lua_setfield(state, LUA_GLOBALSINDEX, name);
}

// Binds the plain function as the global name.
template <class R, class... A>
void RegisterFunction(lua_State* state, const char* name, R (*function)(A...)) {
  PushFunction(state, function);
  lua_setfield(state, LUA_GLOBALSINDEX, name);
}

}  // namespace FW51::LPCD
