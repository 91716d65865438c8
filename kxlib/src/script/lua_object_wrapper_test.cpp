#include "script/lua_object_wrapper.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/lua_function.h"
#include "script/lua_table.h"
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

// A Lua allocator that keeps freed blocks and hands the last one of a size out again, so that a
// state opened after another is closed lies at the closed one's address, as a fast allocator
// often places it (the sanitizers' quarantine never does).
class TRecyclingHeap {
 public:
  TRecyclingHeap() = default;
  TRecyclingHeap(const TRecyclingHeap&) = delete;
  TRecyclingHeap& operator=(const TRecyclingHeap&) = delete;
  ~TRecyclingHeap() {
    for (auto& [size, blocks] : spare)
      for (void* block : blocks) std::free(block);
  }

  lua_State* NewState() { return lua_newstate(&Allocate, this); }

 private:
  static void* Allocate(void* ud, void* block, size_t oldSize, size_t newSize) {
    auto* heap = static_cast<TRecyclingHeap*>(ud);
    if (newSize == 0) {
      if (block) heap->spare[oldSize].push_back(block);
      return nullptr;
    }
    if (block) return std::realloc(block, newSize);
    std::vector<void*>& kept = heap->spare[newSize];
    if (kept.empty()) return std::malloc(newSize);
    void* reused = kept.back();
    kept.pop_back();
    return reused;
  }

  std::map<size_t, std::vector<void*>> spare;
};

// A state opened where a closed one lay is another state: the closed state's wrappers push
// nil onto it and read nothing from it.
TEST(LuaObjectWrapperTest, AStateAtAClosedStatesAddressGetsNilFromItsWrappers) {
  TRecyclingHeap heap;
  lua_State* first = heap.NewState();
  lua_newtable(first);
  lua_pushnumber(first, 7);
  lua_setfield(first, -2, "seven");
  TLuaTable table(first);
  lua_pushvalue(first, LUA_GLOBALSINDEX);
  TLuaObjectWrapper globals(first);
  ASSERT_EQ(table.GetState(), first);
  const auto firstAddress = reinterpret_cast<std::uintptr_t>(first);
  lua_close(first);

  lua_State* second = heap.NewState();
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(second), firstAddress)
      << "the heap reuses the closed state's block";
  EXPECT_EQ(table.GetState(), nullptr);
  EXPECT_EQ(table.GetType(), LUA_TNONE);
  EXPECT_EQ(table.GetNumber("seven", -1), -1);
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_EQ(table.ToJson(), "");
  lua_pushstring(second, "below");
  const TLuaObjectWrapper* const wrappers[] = {&table, &globals};
  for (const TLuaObjectWrapper* wrapper : wrappers) {
    wrapper->Push(second);
    EXPECT_EQ(lua_gettop(second), 2) << "one value pushed";
    EXPECT_TRUE(lua_isnil(second, -1));
    lua_pop(second, 1);
  }
  // Nothing of the closed state's registry reached the new one either.
  EXPECT_EQ(lua_gettop(second), 1);
  EXPECT_EQ(lua_tostring(second, 1), std::string("below"));
  lua_close(second);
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
