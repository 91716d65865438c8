#include "script/lua_object_wrapper.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <vector>

#include "script/lua_function.h"
#include "script/script.h"

namespace FW51 {
namespace {

// A wrapper of a new table on the state.
std::unique_ptr<TLuaObjectWrapper> NewTable(lua_State* state) {
  lua_newtable(state);
  return std::make_unique<TLuaObjectWrapper>(state);
}

// Windows holding Lua commands may be deleted after the script that made them: the wrappers
// then refer to nothing and touch nothing of the closed state.
TEST(LuaObjectWrapperTest, AWrapperThatOutlivesItsStateRefersToNothing) {
  auto script = std::make_unique<TScript>();
  script->DoLuaString("return function() end", -1, 1);
  auto command = std::make_unique<TLuaFunction>(script->GetLuaState());
  auto table = NewTable(script->GetLuaState());
  ASSERT_EQ(command->GetType(), LUA_TFUNCTION);
  script.reset();

  EXPECT_EQ(command->GetType(), LUA_TNONE);
  EXPECT_FALSE(command->AutoRelease()) << "no script to hand it to";
  TLuaFunction copy(*command);
  EXPECT_EQ(copy.GetType(), LUA_TNONE);
  // Pushed onto a live state it is one value, nil: callers count on one.
  lua_State* other = luaL_newstate();
  lua_pushstring(other, "below");
  copy.Push(other);
  EXPECT_EQ(lua_gettop(other), 2);
  EXPECT_TRUE(lua_isnil(other, -1));
  lua_close(other);
  command.reset();
  table.reset();
}

TEST(LuaObjectWrapperTest, AStateNoScriptOwnsEndsItsWrappersToo) {
  lua_State* state = luaL_newstate();
  auto table = NewTable(state);
  EXPECT_EQ(table->GetType(), LUA_TTABLE);
  lua_close(state);
  EXPECT_EQ(table->GetType(), LUA_TNONE);
  table.reset();
}

// Deletes the wrapper its userdata points at when Lua finalises the userdata.
int DeleteWrapper(lua_State* state) {
  delete *static_cast<TLuaObjectWrapper**>(lua_touserdata(state, 1));
  return 0;
}

// A userdata kept as a global, which deletes the wrapper put in its slot when it is finalised.
TLuaObjectWrapper** NewDeleter(lua_State* state) {
  auto** slot = static_cast<TLuaObjectWrapper**>(lua_newuserdata(state, sizeof(void*)));
  *slot = nullptr;
  lua_createtable(state, 0, 1);
  lua_pushcfunction(state, &DeleteWrapper);
  lua_setfield(state, -2, "__gc");
  lua_setmetatable(state, -2);
  lua_setglobal(state, "deleter");
  return slot;
}

// A Lua object whose finaliser deletes a wrapper (a window owned by Lua holding a command),
// made before or after the state's first wrapper: closing the state deletes the wrapper safely
// either way.
TEST(LuaObjectWrapperTest, AWrapperDeletedWhileItsStateClosesIsReleased) {
  for (const bool deleterFirst : {true, false}) {
    SCOPED_TRACE(deleterFirst ? "finaliser made first" : "wrapper made first");
    lua_State* state = luaL_newstate();
    TLuaObjectWrapper** slot = deleterFirst ? NewDeleter(state) : nullptr;
    TLuaObjectWrapper* wrapper = NewTable(state).release();
    if (!slot) slot = NewDeleter(state);
    *slot = wrapper;
    lua_close(state);
  }
}

}  // namespace
}  // namespace FW51
