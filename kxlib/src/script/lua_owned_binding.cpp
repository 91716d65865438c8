/*
 * Gives every owner token a number and keeps the numbers of living tokens in one set, which a
 * dispatcher asks before it touches the bound object.
 */
#include "script/lua_owned_binding.h"

#include <unordered_set>

#include "core/str.h"
#include "core/system.h"

namespace FW51 {

namespace {

constexpr const char kEndedOwner[] = "%s: called after its owner was destroyed";

// Starts at 1, so 0 is not the number of an early owner.
uint64_t gNextId = 1;
std::unordered_set<uint64_t> gLive;

}  // namespace

TLuaBindingOwner::TLuaBindingOwner() : id(gNextId++) { gLive.insert(id); }

TLuaBindingOwner::~TLuaBindingOwner() { gLive.erase(id); }

bool TLuaBindingOwner::IsAlive(uint64_t id) { return gLive.count(id) != 0; }

namespace LPCD {

int TraceEndedOwner(lua_State* state) {
  const char* name = lua_tostring(state, lua_upvalueindex(2));
  TSystem::DebugOut(str::Format(kEndedOwner, name ? name : "?"));
  return 0;
}

}  // namespace LPCD
}  // namespace FW51
