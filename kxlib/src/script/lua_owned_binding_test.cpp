#include "script/lua_owned_binding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/system.h"
#include "script/script.h"
#include "script/script_test_support.h"

namespace FW51 {
namespace {

using testing::GlobalText;

// An object that binds its functions with an owner, the way screens do.
class TOwned {
 public:
  explicit TOwned(lua_State* state, int tag) : tag(tag) {
    LPCD::RegisterOwnedMember(state, "Tag", this, &TOwned::Tag, owner);
    LPCD::RegisterOwnedMember(state, "Add", this, &TOwned::Add, owner);
    LPCD::RegisterOwnedMember(state, "Count", this, &TOwned::Count, owner);
  }
  int Tag() { return tag; }
  void Add(int by) { total += by; }
  int Count(lua_State* state) {
    lua_pushnumber(state, lua_gettop(state));
    return 1;
  }

  int tag;
  int total = 0;
  TLuaBindingOwner owner;
};

class LuaOwnedBindingTest : public ::testing::Test {
 protected:
  std::string Run(const char* chunk) {
    script.DoLuaString(chunk);
    return GlobalText(state, "result");
  }

  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
  TScript script;
  lua_State* state = script.GetLuaState();
};

TEST_F(LuaOwnedBindingTest, CallsReachTheOwnerWhileItLivesWithConvertedArguments) {
  TOwned owned(state, 7);
  EXPECT_EQ(Run("result = Tag()"), "7");
  Run("Add(2) Add('3') Add(1.9)");
  EXPECT_EQ(owned.total, 6);
  EXPECT_EQ(Run("result = Count(1, 2, 3)"), "3") << "a raw member reads the stack itself";
  EXPECT_TRUE(lines.empty());
}

TEST_F(LuaOwnedBindingTest, AGoneOwnerIsTracedAndTheCallAnswersNothing) {
  auto owned = std::make_unique<TOwned>(state, 1);
  owned.reset();
  EXPECT_EQ(Run("result = Tag()"), "nil");
  Run("Add(5)");
  EXPECT_EQ(Run("result = select('#', Count(1))"), "0");
  EXPECT_EQ(lines, (std::vector<std::string>{"Lua: Tag called after its owner was destroyed",
                                             "Lua: Add called after its owner was destroyed",
                                             "Lua: Count called after its owner was destroyed"}));
}

TEST_F(LuaOwnedBindingTest, TheNewestOwnerTakesTheNamesAndReleaseCutsItsBindingsEarly) {
  TOwned first(state, 1);
  Run("firstTag = Tag");
  {
    TOwned second(state, 2);
    EXPECT_EQ(Run("result = Tag()"), "2");
    EXPECT_EQ(Run("result = firstTag()"), "1") << "a kept function stays bound to its owner";
  }
  // The names stay with the destroyed second owner; they do not fall back to the first.
  EXPECT_EQ(Run("result = Tag()"), "nil");
  ASSERT_EQ(lines.size(), 1u);

  first.owner.Release();
  EXPECT_FALSE(first.owner.IsAlive());
  EXPECT_EQ(Run("result = firstTag()"), "nil");
  EXPECT_EQ(lines.size(), 2u);
}

TEST_F(LuaOwnedBindingTest, ReplacedBindingsAndAClosedStateReleaseTheirShareOfTheCell) {
  auto other = std::make_unique<TScript>();
  TOwned owned(other->GetLuaState(), 3);
  const std::weak_ptr<TLuaBindingOwner::TCell> cell = owned.owner.GetCell();
  EXPECT_EQ(cell.use_count(), 4) << "the owner and its three bindings";
  // A newer owner takes the names; the replaced bindings go with the next collection.
  {
    TOwned newer(other->GetLuaState(), 4);
    lua_gc(other->GetLuaState(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(cell.use_count(), 1);
  }
  // The gone owner's bindings hold their share until the state closes.
  auto gone = std::make_unique<TOwned>(other->GetLuaState(), 5);
  const std::weak_ptr<TLuaBindingOwner::TCell> goneCell = gone->owner.GetCell();
  gone.reset();
  EXPECT_EQ(goneCell.use_count(), 3);
  other.reset();
  EXPECT_TRUE(goneCell.expired());
  EXPECT_EQ(cell.use_count(), 1);
}

}  // namespace
}  // namespace FW51
