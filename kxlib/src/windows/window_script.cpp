/*
 * Runs the scripted side of the window system. The constructor binds the native globals, registers
 * the built-in window and sprite types, then runs the embedded screen library. Lua specs come back
 * as created objects through AddWindow and AddSprite, which hang them under the last entry of the
 * window or sprite stack. Messages and commands go one of two ways: they resume a coroutine that
 * waits in HandleGetMessage, or they join global Lua arrays. The wait state and the resume depth,
 * shared by Resume, QueueMessage, InjectFunction and HandleGetMessage, decide which.
 */
#include "windows/window_script.h"

#include "core/format.h"
#include "core/system.h"
#include "lua_chunks/screeninit.h"
#include "script/asset_loader.h"
#include "script/lua_object_wrapper.h"
#include "script/lua_table.h"
#include "script/window_style.h"
#include "sprites/animated_sprite.h"
#include "windows/button.h"
#include "windows/lua_message_wrapper.h"
#include "windows/message.h"
#include "windows/message_lua.h"
#include "windows/movie_player.h"
#include "windows/window_manager.h"

namespace FW51 {
namespace {

constexpr const char* kScreenLibraryName = "gScreenInit";
constexpr const char* kScreenLibraryFailed = "TWindowScript: the screen library failed: %s";
constexpr const char* kConstructorFailed = "TWindowScript: no type constructors: %s";
constexpr const char* kNoParentWindow = "TWindowScript::AddWindow: no parent window for %s";

constexpr const char* kAlertGlobal = "_ALERT";
constexpr const char* kMessageQueueGlobal = "gMessageQueue";
constexpr const char* kCommandQueueGlobal = "gCommandQueue";
constexpr const char* kDeferredCommandGlobal = "gDeferredCommand";
constexpr const char* kDialogWidthGlobal = "gDialogWidth";
constexpr const char* kDialogHeightGlobal = "gDialogHeight";
constexpr const char* kButtonNameGlobal = "GetButtonName";

// Makes the Lua constructor of a type: name(table) marks the table and answers the function that
// builds it. Names travel as values, never as source text.
constexpr const char* kConstructorMaker =
    "return function(name, sprite)\n"
    "  return function(table)\n"
    "    Creating(name, table)\n"
    "    table.typename = name\n"
    "    if sprite then return function() DoSprite(table) end end\n"
    "    return function() DoWindow(table) end\n"
    "  end\n"
    "end\n";
constexpr const char* kConstructorMakerName = "TWindowScript type constructor";

// Registry key of the compiled constructor maker.
const char kConstructorMakerKey = 0;

// A window carries these flags while it is built from a spec: GenericCreate sets the same pair,
// AddWindow gives them to a placeholder and takes them off a refused window.
constexpr uint32_t kCreationFlags = TWindow::kFlagBeforeInit | TWindow::kFlagBeforePostChildrenInit;

// Appends the value on top (popped) to the global array; dropped when the global is no table.
void AppendToGlobalArray(lua_State* state, const char* global) {
  // The value ends up above the table, so that rawseti can store and pop it: with two entries
  // present it lands at index 3. Either way the stack is one value shorter than on entry.
  lua_getfield(state, LUA_GLOBALSINDEX, global);
  if (!lua_istable(state, -1)) {
    lua_pop(state, 2);
    return;
  }
  lua_insert(state, -2);
  lua_rawseti(state, -2, static_cast<int>(lua_objlen(state, -2)) + 1);
  lua_pop(state, 1);
}

// Calls the function below nargs values, protected, with _ALERT as the error handler when it is
// a function.
int CallWithAlert(lua_State* state, int nargs, int nresults) {
  // With 5 values on the stack and nargs 2 the function sits at 3. The handler goes in at 3 and
  // moves the function to 4; removing index 3 afterwards leaves just the results, or the single
  // error value.
  const int function = lua_gettop(state) - nargs;
  lua_getfield(state, LUA_GLOBALSINDEX, kAlertGlobal);
  if (!lua_isfunction(state, -1)) {
    lua_pop(state, 1);
    return lua_pcall(state, nargs, nresults, 0);
  }
  lua_insert(state, function);
  const int status = lua_pcall(state, nargs, nresults, function);
  lua_remove(state, function);
  return status;
}

}  // namespace

TWindowScript::TWindowScript() {
  // Without a state nothing is bound and rootSprite stays null, which is why RemoveSprite tests
  // it.
  if (!state) return;
  BindGlobals();
  RegisterWindowType("Window", &TWindow::Create);
  RegisterWindowType("Button", &TButton::Create);
  RegisterSpriteType("Sprite",
                     reinterpret_cast<TSprite::TFactory>(const_cast<void*>(TSprite::ClassId())));
  RegisterSpriteType("AnimatedSprite", reinterpret_cast<TSprite::TFactory>(
                                           const_cast<void*>(TAnimatedSprite::ClassId())));
  RegisterMessageMetatable(state);
  RunScreenLibrary();
  rootSprite = TSprite::Create(0);
}

TWindowScript::~TWindowScript() {
  // The manager is told first, and only if it still points at this script; another script may have
  // taken the place since.
  if (TWindowManager* manager = TWindowManager::GetInstance();
      manager && manager->GetScript() == this) {
    manager->SetScript(nullptr);
  }
  StopMovieIfOpen();
  DeleteActiveThread();
  // A full collection while the loaders, registries and sprites still exist, so finalizers of
  // unreachable Lua objects run before those members go.
  if (state) lua_gc(state, LUA_GCCOLLECT, 0);
  // loaderMap owns the loaders. The loaders vector holds the same pointers without owning them, so
  // it is merely cleared.
  for (auto& [key, loader] : loaderMap) delete loader;
  loaderMap.clear();
  loaders.clear();
  windowTypes.clear();
  spriteTypes.clear();
  spriteStack.clear();
  rootSprite.reset();
}

void TWindowScript::RunScreenLibrary() {
  const TLuaChunk& chunk = lua_chunks::screeninit;
  int status = luaL_loadbuffer(state, reinterpret_cast<const char*>(chunk.bytes), chunk.size,
                               kScreenLibraryName);
  // Loading and running both leave their error message on top, so one branch reports either. A
  // failure is traced and construction goes on.
  if (status == 0) status = lua_pcall(state, 0, 0, 0);
  if (status != 0) {
    TSystem::DebugOut(Format(kScreenLibraryFailed, lua_tostring(state, -1)));
    lua_pop(state, 1);
  }
}

// Type registries

void TWindowScript::RegisterWindowType(const str& name, TWindow::TCreateFunction create) {
  // Registering a name again replaces the creation function and redefines the Lua global.
  windowTypes[name] = create;
  DefineConstructor(name, false);
}

void TWindowScript::RegisterSpriteType(const str& name, TSprite::TFactory create) {
  spriteTypes[name] = create;
  DefineConstructor(name, true);
}

// The maker is compiled on the first call and kept in the registry; later calls fetch it and ask
// for one more closure. For ("Button", false) the global Button marks its table with typename
// "Button" and answers a function calling DoWindow. Creating, DoWindow and DoSprite are looked up
// when a constructor runs, so they need not exist yet at registration.
void TWindowScript::DefineConstructor(const str& name, bool sprite) {
  if (!state || name.IsEmpty()) return;
  // The address of the key variable is the registry key, so it cannot collide with string keys;
  // its value plays no part.
  lua_pushlightuserdata(state, const_cast<char*>(&kConstructorMakerKey));
  lua_rawget(state, LUA_REGISTRYINDEX);
  if (!lua_isfunction(state, -1)) {
    lua_pop(state, 1);
    if (luaL_loadbuffer(state, kConstructorMaker, std::char_traits<char>::length(kConstructorMaker),
                        kConstructorMakerName) != 0 ||
        lua_pcall(state, 0, 1, 0) != 0) {
      TSystem::DebugOut(Format(kConstructorFailed, lua_tostring(state, -1)));
      lua_pop(state, 1);
      return;
    }
    lua_pushlightuserdata(state, const_cast<char*>(&kConstructorMakerKey));
    // rawset consumes this copy, and the original stays on the stack for the call below.
    lua_pushvalue(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);
  }
  lua_pushstring(state, name.c_str());
  lua_pushboolean(state, sprite ? 1 : 0);
  lua_call(state, 2, 1);
  lua_setfield(state, LUA_GLOBALSINDEX, name.c_str());
}

TWindow::TCreateFunction TWindowScript::FindWindowType(const str& name) const {
  const auto it = windowTypes.find(name);
  return it == windowTypes.end() ? nullptr : it->second;
}

// Messages and the waiting coroutine

void TWindowScript::PushMessageValue(lua_State* luaState, TMessage* message) {
  // A wrapper is just the carrier of a Lua value: that value is pushed and the wrapper deleted, so
  // callers must not touch the message after this call.
  if (TLuaMessageWrapper* wrapper = AsLuaMessageWrapper(message)) {
    wrapper->GetLuaMessage().Push(luaState);
    delete wrapper;
    return;
  }
  PushMessage(luaState, message);
}

bool TWindowScript::QueueMessage(TMessage* message, TLuaObjectWrapper* command) {
  if (!message) message = new TMessage(TMessage::kCommandOnly, str(), nullptr);
  lua_State* luaState = GetLuaState();
  if (!luaState) {
    delete message;
    return true;
  }
  // The values pushed here become the results of the HandleGetMessage call in which the coroutine
  // yielded.
  if (IsSuspended() && waitState == kWaitForMessage) {
    lua_checkstack(luaState, 2);
    PushMessageValue(luaState, message);
    int count = 1;
    if (command) {
      command->Push(luaState);
      ++count;
    }
    Resume(count);
    // The coroutine ended or yielded elsewhere instead of waiting again. Resume keeps this state
    // as it is, so it lasts until the next HandleGetMessage.
    if (waitState != kWaitForMessage) waitState = kWaitResumedByMessage;
    return true;
  }
  PushMessageValue(luaState, message);
  AppendToGlobalArray(luaState, kMessageQueueGlobal);
  if (command) {
    command->Push(luaState);
    AppendToGlobalArray(luaState, kCommandQueueGlobal);
  }
  return true;
}

// Expects the function on top of the stack and consumes it on both paths below. False is answered
// only when there is no Lua state.
bool TWindowScript::InjectFunction() {
  lua_State* luaState = GetLuaState();
  if (!luaState) return false;
  // waitDepth starts at -1 and so matches nothing before the first Resume. Later, an outside call
  // takes resumeDepth from 0 to 1 and back, and Resume then records 0; an offer made at depth 0
  // matches, one made inside a further Resume sees 1 and is queued.
  if (waitState == kWaitForMessage && IsSuspended() && waitDepth == resumeDepth) {
    // The nil goes below the function, giving the coroutine (nil, function) in the same message,
    // command order that QueueMessage uses.
    lua_pushnil(luaState);
    lua_insert(luaState, -2);
    Resume(2);
    // A command that ended the coroutine has run all the same: the caller must not run it again
    // (on a coroutine that is gone).
    return true;
  }
  AppendToGlobalArray(luaState, kCommandQueueGlobal);
  return true;
}

int TWindowScript::Resume(int n) {
  if (waitState != kWaitResumedByMessage) waitState = kWaitRunning;
  ++resumeDepth;
  const int status = TScript::Resume(n);
  --resumeDepth;
  waitDepth = resumeDepth;
  // Only a yielded coroutine can take a result; if it ended, the deferred command stays in its
  // global. The nested Resume repeats this check, so a chain of deferred commands runs one after
  // another.
  if (status == kYielded && RunDeferredCommand()) return Resume(1);
  return status;
}

bool TWindowScript::RunDeferredCommand() {
  if (!state || !activeThread) return false;
  lua_getfield(state, LUA_GLOBALSINDEX, kDeferredCommandGlobal);
  if (!lua_isfunction(state, -1)) {
    lua_pop(state, 1);
    return false;
  }
  // Cleared before the call, so that the command does not run twice and may itself leave a new one
  // for the next yield.
  lua_pushnil(state);
  lua_setfield(state, LUA_GLOBALSINDEX, kDeferredCommandGlobal);
  // A failed command hands the coroutine nil (its error was traced by _ALERT).
  if (CallWithAlert(state, 0, 1) != 0) {
    lua_pop(state, 1);
    lua_pushnil(state);
  }
  lua_State* thread = GetLuaState();
  lua_checkstack(thread, 1);
  // The result moves from the main stack to the coroutine's, where Resume(1) expects its one
  // argument.
  lua_xmove(state, thread, 1);
  return true;
}

void TWindowScript::SetButtonName(const str& name) {
  lua_State* luaState = GetLuaState();
  if (!luaState) return;
  lua_pushstring(luaState, name.c_str());
  lua_pushcclosure(
      luaState,
      [](lua_State* l) -> int {
        lua_pushvalue(l, lua_upvalueindex(1));
        return 1;
      },
      1);
  lua_setfield(luaState, LUA_GLOBALSINDEX, kButtonNameGlobal);
}

bool TWindowScript::SetTranslateLabels(bool translate) {
  const bool previous = translateLabels;
  translateLabels = translate;
  return previous;
}

// Window stack and creation

void TWindowScript::PushParentWindow(TWindow* window) { windowStack.push_back(window); }

void TWindowScript::PopParentWindow() {
  // The bottom entry stays, so surplus pops cannot leave new windows without a parent.
  if (windowStack.size() > 1) windowStack.pop_back();
}

void TWindowScript::SetParentWindow(TWindow* window) {
  windowStack.clear();
  windowStack.push_back(window);
}

bool TWindowScript::AddWindow(TWindow* window) {
  lua_State* luaState = GetLuaState();
  TWindow* current = GetCurrentWindow();
  if (!window || !luaState) return false;
  if (!current) {
    // Nothing to hang it on (no modal window): the window and the spec's children are dropped.
    TSystem::DebugOut(Format(kNoParentWindow, window->ClassName()));
    delete window;
    return false;
  }
  if (current->AddChild(window, true)) {
    TLuaTable table(luaState);
    TWindowStyle style(&table);
    // Init runs before the push, so the current window is still the parent during it. The size
    // globals follow Init and describe the window added last.
    window->Init(style);
    windowStack.push_back(window);
    lua_pushnumber(luaState, window->GetWidth());
    lua_setfield(luaState, LUA_GLOBALSINDEX, kDialogWidthGlobal);
    lua_pushnumber(luaState, window->GetHeight());
    lua_setfield(luaState, LUA_GLOBALSINDEX, kDialogHeightGlobal);
    if (creationListener) creationListener->OnWindowCreated(window, style);
    return true;
  }
  // Refused: the window is queued for deletion (or already deleted without a manager). A plain
  // window stands in so that the spec's children keep a parent and PopWindow stays balanced.
  TWindowManager* manager = TWindowManager::GetInstance();
  // The window is touched only once the manager confirms that it is queued; otherwise it may be
  // gone already.
  if (manager && manager->IsQueuedForDeletion(window)) {
    window->SetFlags(window->GetFlags() & ~kCreationFlags);
  }
  auto* placeholder = new TWindow();
  placeholder->SetFlags(placeholder->GetFlags() | kCreationFlags);
  // The spec table has not been read on this path, so the nested call still finds it on top of the
  // stack.
  AddWindow(placeholder);
  return false;
}

void TWindowScript::AddSprite(const std::shared_ptr<TSprite>& sprite) {
  lua_State* luaState = GetLuaState();
  if (!sprite || !luaState) return;
  // With an empty stack or a null last entry the sprite gets no parent here, but it is still
  // initialised and pushed.
  if (!spriteStack.empty() && spriteStack.back()) spriteStack.back()->AddChild(sprite, false);
  TLuaTable table(luaState);
  TWindowStyle style(&table);
  sprite->Init(style);
  spriteStack.push_back(sprite);
}

void TWindowScript::StopMovieIfOpen() {
  if (!movie) return;
  lua_State* luaState = GetLuaState();
  // The Lua stack height is restored afterwards, so anything that stopping the movie leaves there
  // is dropped.
  const int top = luaState ? lua_gettop(luaState) : 0;
  movie->Stop();
  movie.reset();
  if (luaState) lua_settop(luaState, top);
}

}  // namespace FW51
