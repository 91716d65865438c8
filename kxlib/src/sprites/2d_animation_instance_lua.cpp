// How 2D animation instances meet Lua: each instance's entry of the global table gAnimData,
// and the Lua keyframes, which run their text with the global thisAnim set to that entry and
// then act on the command fields the text left in it. Every value goes in and out through the
// Lua C API with raw table access; only the keyframe's own text is run as code.
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "core/format.h"
#include "core/system.h"
#include "script/lua_stack_guard.h"
#include "script/script.h"
#include "sprites/2d_animation_instance.h"
#include "sprites/animated_texture.h"

namespace FW51 {
namespace {

constexpr const char* kAnimDataGlobal = "gAnimData";
constexpr const char* kThisAnimGlobal = "thisAnim";
constexpr const char* kFieldDefaultFrameTime = "defaultframetime";
constexpr const char* kFieldStack = "stack";
constexpr const char* kFieldCurrent = "current";
constexpr const char* kFieldCurrentAnimation = "a";
constexpr const char* kFieldCurrentKeyFrame = "kf";
constexpr const char* kFieldJumpTo = "jumpto";
constexpr const char* kFieldSwitchToTimeline = "switchtotimeline";
constexpr const char* kFieldDelay = "delay";
constexpr const char* kFieldTextureFrame = "textureframe";
constexpr const char* kFieldDefaultTime = "defaulttime";
constexpr const char* kLuaSwitchFailed =
    "Animation Lua command failed: switchtotimeline target timeline [%s] not found.";

// A number field the text did not set.
constexpr double kNotGiven = -100.0;

// A Lua number truncated toward zero and clamped into int32 (NaN gives 0).
int32_t TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(std::trunc(value), kMin, kMax));
}

void PushGlobal(lua_State* state, const char* name) {
  lua_pushstring(state, name);
  lua_rawget(state, LUA_GLOBALSINDEX);
}

// Pushes gAnimData, made as an empty global table when it is not a table yet.
void PushAnimData(lua_State* state) {
  PushGlobal(state, kAnimDataGlobal);
  if (lua_istable(state, -1)) return;
  lua_pop(state, 1);
  lua_newtable(state);
  lua_pushstring(state, kAnimDataGlobal);
  lua_pushvalue(state, -2);
  lua_rawset(state, LUA_GLOBALSINDEX);
}

void SetField(lua_State* state, int table, const char* key) {
  lua_pushstring(state, key);
  lua_insert(state, -2);
  lua_rawset(state, table);
}

void ClearField(lua_State* state, int table, const char* key) {
  lua_pushnil(state);
  SetField(state, table, key);
}

// A text field: a string, or a number in its Lua text form; "" otherwise.
str GetTextField(lua_State* state, int table, const char* key) {
  TLuaStackGuard guard(state);
  lua_pushstring(state, key);
  lua_rawget(state, table);
  if (lua_type(state, -1) != LUA_TSTRING && lua_type(state, -1) != LUA_TNUMBER) return str();
  size_t length = 0;
  const char* text = lua_tolstring(state, -1, &length);
  return str(text, static_cast<int>(std::min<size_t>(length, std::numeric_limits<int>::max())));
}

// A number field: kNotGiven when nil, 0 for a value that is no number.
double GetNumberField(lua_State* state, int table, const char* key) {
  TLuaStackGuard guard(state);
  lua_pushstring(state, key);
  lua_rawget(state, table);
  return lua_isnil(state, -1) ? kNotGiven : lua_tonumber(state, -1);
}

}  // namespace

namespace {

struct TLuaScriptSlot {
  TScript* script = nullptr;
  std::shared_ptr<bool> alive;
};

TLuaScriptSlot& LuaScriptSlot() {
  static TLuaScriptSlot slot;
  return slot;
}

}  // namespace

void T2dAnimationInstance::SetLuaScript(TScript* script) {
  LuaScriptSlot() = TLuaScriptSlot{script, script ? script->GetAlive() : nullptr};
}

TScript* T2dAnimationInstance::GetLuaScript() {
  const TLuaScriptSlot& slot = LuaScriptSlot();
  return slot.script && slot.alive && *slot.alive ? slot.script : nullptr;
}

void T2dAnimationInstance::EnsureLuaTable(lua_State* state) {
  if (luaTableMade) return;
  TLuaStackGuard guard(state);
  PushAnimData(state);
  lua_pushstring(state, luaKey.c_str());
  lua_newtable(state);
  const int entry = lua_gettop(state);
  lua_pushinteger(state, frameTimeOverride);
  SetField(state, entry, kFieldDefaultFrameTime);
  lua_newtable(state);
  SetField(state, entry, kFieldStack);
  lua_rawset(state, -3);
  luaTableMade = true;
}

void T2dAnimationInstance::RemoveLuaTable() {
  TScript* script = GetLuaScript();
  lua_State* state = script ? script->GetLuaState() : nullptr;
  if (!state) return;
  TLuaStackGuard guard(state);
  PushGlobal(state, kAnimDataGlobal);
  if (!lua_istable(state, -1)) return;
  lua_pushstring(state, luaKey.c_str());
  lua_pushnil(state);
  lua_rawset(state, -3);
}

int32_t T2dAnimationInstance::RunLua(TScript& script, const T2dKeyFrame& keyFrame) {
  lua_State* state = script.GetLuaState();
  if (!state) {
    ++index;
    return EndCheck();
  }
  EnsureLuaTable(state);
  int32_t next = index + 1;

  // thisAnim := gAnimData[key]; thisAnim.current := { a = <texture<timeline>>, kf = index }.
  bool entryIsTable = false;
  {
    TLuaStackGuard guard(state);
    PushAnimData(state);
    lua_pushstring(state, luaKey.c_str());
    lua_rawget(state, -2);
    entryIsTable = lua_istable(state, -1);
    lua_pushstring(state, kThisAnimGlobal);
    lua_pushvalue(state, -2);
    lua_rawset(state, LUA_GLOBALSINDEX);
    if (entryIsTable) {
      const int entry = lua_gettop(state);
      const std::shared_ptr<TAnimatedTexture> texture = timeline->GetTexture();
      const str animationName = animation ? animation->GetName() : str();
      const str current =
          texture ? Format("%s<%s>", texture->GetName(), animationName) : animationName;
      lua_newtable(state);
      const int table = lua_gettop(state);
      lua_pushstring(state, current.c_str());
      SetField(state, table, kFieldCurrentAnimation);
      lua_pushinteger(state, index);
      SetField(state, table, kFieldCurrentKeyFrame);
      SetField(state, entry, kFieldCurrent);
    }
  }
  // Without its entry the keyframe's text would fail on thisAnim; it is not run.
  if (entryIsTable) script.DoLuaString(keyFrame.argument);

  int32_t result = 0;
  TLuaStackGuard guard(state);
  PushGlobal(state, kThisAnimGlobal);
  if (lua_istable(state, -1)) {
    const int table = lua_gettop(state);
    const str jumpTo = GetTextField(state, table, kFieldJumpTo);
    const str switchTo = GetTextField(state, table, kFieldSwitchToTimeline);
    const double delay = GetNumberField(state, table, kFieldDelay);
    const double frame = GetNumberField(state, table, kFieldTextureFrame);
    const double defaultTime = GetNumberField(state, table, kFieldDefaultTime);

    if (TruncateToInt(defaultTime) != TruncateToInt(kNotGiven)) {
      frameTimeOverride = TruncateToInt(defaultTime);
      ClearField(state, table, kFieldDefaultTime);
    }
    if (!switchTo.IsEmpty()) {
      ClearField(state, table, kFieldSwitchToTimeline);
      if (SwitchTimeline(switchTo)) {
        next = -1;
        result = 1;
      } else {
        TSystem::DebugOut(Format(kLuaSwitchFailed, switchTo));
        result = 0;
      }
    }
    if (!jumpTo.IsEmpty()) {
      ClearField(state, table, kFieldJumpTo);
      next = jumpTo.ToInt();
      if (next == 0 && jumpTo.GetChar(0) != '0') {
        next = timeline ? timeline->FindKeyFrame(jumpTo) : -1;
      }
    }
    if (delay != kNotGiven) {
      ClearField(state, table, kFieldDelay);
      resumeIndex = next;
      next = index;
      resumePending = true;
      if (delay == kTimePause) {
        SetPaused(true);
        result = 1;
      } else {
        result = timeline ? timeline->ResolveFrameTime(TruncateToInt(delay), frameTimeOverride) : 0;
      }
    }
    if (frame != kNotGiven) {
      ClearField(state, table, kFieldTextureFrame);
      if (!resumePending) {
        resumeIndex = next;
        next = index;
        resumePending = true;
      }
      textureFrame = TruncateToInt(frame);
      if (delay == kNotGiven && timeline) {
        result = timeline->ResolveFrameTime(kTimeDefault, frameTimeOverride);
      }
    }
  }

  index = next;
  if (next == KeyFrameCount()) {
    playing = false;
    --index;
    result = 1;
  }
  return result;
}

}  // namespace FW51
