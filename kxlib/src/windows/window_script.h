#pragma once
// The window system's one script: a Lua state holding the native half of the window API (bound
// in window_script_lua.cpp), the built-in screen library (its Lua half), and the registries of
// window and sprite types that scripts create by name. Screen scripts run as a coroutine that
// waits for messages in HandleGetMessage; the window manager hands this object every message
// meant for scripts, which resumes the waiting coroutine with it or queues it. Main thread only.
#include <map>
#include <memory>
#include <vector>

#include "core/str.h"
#include "script/script.h"
#include "sprites/sprite.h"
#include "windows/window.h"

namespace FW51 {

class TAssetLoader;
class TLuaObjectWrapper;
class TMessage;
class TMoviePlayer;
class TWindowStyle;

class TWindowScript : public TScript {
 public:
  // waitState values.
  static constexpr int kWaitResumedByMessage = 0;  // a message resumed it and it did not wait
  static constexpr int kWaitNew = 1;
  static constexpr int kWaitRunning = 2;
  static constexpr int kWaitForMessage = 3;  // inside HandleGetMessage

  // Told of every window created from Lua, after its Init.
  class TCreationListener {
   public:
    virtual ~TCreationListener() = default;
    virtual void OnWindowCreated(TWindow* window, const TWindowStyle& style) = 0;
  };

  // A new Lua state with the window API, the engine's window and sprite types and the screen
  // library, and the root sprite.
  TWindowScript();
  // Stops the movie, collects the state, deletes the asset loaders, then closes the state.
  ~TWindowScript() override;

  // A function offered while the coroutine waits (and the offer does not come from inside it)
  // resumes it as a command; otherwise it joins gCommandQueue. False only when the command
  // ended the coroutine's wait for good.
  bool InjectFunction() override;
  // Resumes as TScript does, then runs gDeferredCommand outside the coroutine when the coroutine
  // left one, and resumes it with the function's result.
  int Resume(int n) override;

  // Lua then creates the class by name: the global name(table) marks the table with its
  // typename and answers a constructor that builds it (DoWindow / DoSprite).
  void RegisterWindowType(const str& name, TWindow::TCreateFunction create);
  void RegisterSpriteType(const str& name, TSprite::TFactory create);
  TWindow::TCreateFunction FindWindowType(const str& name) const;

  // Takes the message over (null: a kCommandOnly message); the caller keeps the command. The
  // waiting coroutine is resumed with (message[, command]); otherwise both are queued in
  // gMessageQueue and gCommandQueue. Always true.
  bool QueueMessage(TMessage* message, TLuaObjectWrapper* command);

  // Defines the Lua global GetButtonName as a function answering the name, passed as a value.
  void SetButtonName(const str& name);

  // The label-translation flag; the setter answers the previous value.
  bool SetTranslateLabels(bool translate);
  bool GetTranslateLabels() const { return translateLabels; }

  // The parents of windows created from Lua; the last is the current window.
  void PushParentWindow(TWindow* window);
  // Drops the last window unless it is the only one.
  void PopParentWindow();
  // Empties the stack and pushes the window (null included).
  void SetParentWindow(TWindow* window);
  TWindow* GetCurrentWindow() const { return windowStack.empty() ? nullptr : windowStack.back(); }
  const std::vector<TWindow*>& GetWindowStack() const { return windowStack; }

  // Adds a created window under the current window with the spec table on top of the stack:
  // Init, push on the window stack, gDialogWidth/gDialogHeight, the creation listener. A
  // refused window is replaced by a plain TWindow so that the spec's children keep a parent;
  // the answer is then false.
  bool AddWindow(TWindow* window);
  // Adds a created sprite under the last sprite of the sprite stack, Init from the spec table on
  // top of the stack, and pushes it.
  void AddSprite(const std::shared_ptr<TSprite>& sprite);

  void SetCreationListener(TCreationListener* listener) { creationListener = listener; }
  // Engine shutdown: stops and deletes an open movie.
  void StopMovieIfOpen();

  const std::shared_ptr<TSprite>& GetRootSprite() const { return rootSprite; }
  const std::vector<std::shared_ptr<TSprite>>& GetSpriteStack() const { return spriteStack; }
  int GetWaitState() const { return waitState; }

 private:
  // The Lua bindings (window_script_lua.cpp): the native half of the window API.
  void BindGlobals();
  void LoaderReset();
  void LoadAssets(const str& list, const str& table);
  void UnloadAssets(const str& list, const str& table);
  int GenericCreate(lua_State* luaState);
  int PostCreate(lua_State* luaState);
  void PopWindow();
  void SetWindowName(const str& name);
  void SetWindowDeviceRelative();
  void DoSelectLayer(int layer);
  void DoFitToChildren();
  void DestroyWindow(const str& name);
  void RealSetFocus(const str& name);
  void UpdateWindow();
  str PushModal(const str& name);
  void ClearModalChildren();
  int GetWindowDepth();
  bool SetWindowVisible(const str& name, bool visible);
  bool GetButtonToggleState(const str& name);
  void SetButtonToggleState(const str& name, bool on);
  str GetLabel(const str& name);
  void SetLabel(const str& name, const str& text);
  void SetBitmap(const str& name, const str& image, float scale);
  bool ImageLoaded(const str& name);
  void SetPosition(const str& name, int x, int y);
  void RegisterHotkey(const str& key, const str& button);
  int SetCommand(lua_State* luaState);
  int CreateCloseMessage(lua_State* luaState);
  int PostMessage(lua_State* luaState);
  int PostMessageToParent(lua_State* luaState);
  int HandleGetMessage(lua_State* luaState);
  void InitSpriteLibrary();
  int CreateSprite(lua_State* luaState);
  int PostCreateSprite(lua_State* luaState);
  void RemoveSprite(const str& name);
  bool StartMovie(const str& name, bool translate, bool allowInput);
  bool IsMoviePlaying();
  bool IsMovieReady();
  void StopMovie();
  str GetMovieVariable(const str& name, const str& defaultValue);
  bool SetMovieVariable(const str& name, const str& value);
  // Defines the Lua global constructor of a window or sprite type.
  void DefineConstructor(const str& name, bool sprite);
  // The screen library chunk, run once.
  void RunScreenLibrary();
  // Runs a short fixed Lua text; its failure is traced.
  void RunFixedText(const char* text, const char* chunkName);
  // Pushes a message the way Lua sees it: a Lua message wrapper as the userdata it came from.
  void PushMessageValue(lua_State* state, TMessage* message);
  // Runs the value left in gDeferredCommand in the main state, its result on the coroutine's
  // stack; false when there is none.
  bool RunDeferredCommand();

  std::vector<TWindow*> windowStack;
  std::vector<TAssetLoader*> loaders;
  std::map<str, TAssetLoader*> loaderMap;
  std::map<str, TWindow::TCreateFunction> windowTypes;
  int waitState = kWaitNew;
  int waitDepth = -1;
  int resumeDepth = 0;  // Resume calls in progress; 0 when a call comes from outside
  TCreationListener* creationListener = nullptr;
  bool translateLabels = false;
  std::unique_ptr<TMoviePlayer> movie;
  std::vector<std::shared_ptr<TSprite>> spriteStack;
  std::map<str, TSprite::TFactory> spriteTypes;
  std::shared_ptr<TSprite> rootSprite;
};

}  // namespace FW51
