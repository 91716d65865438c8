// The native half of the window API: the Lua globals the window script binds into its state.
// Windows are found by name below the current window (the last of the window stack) or in the
// top modal window; a missing window makes a binding do nothing and answer false, "" or nil.
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/format.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "core/system.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "script/asset_loader.h"
#include "script/lua_call_dispatcher.h"
#include "script/lua_function.h"
#include "script/lua_table.h"
#include "script/window_style.h"
#include "sound/sound.h"
#include "windows/button.h"
#include "windows/image.h"
#include "windows/layered_window.h"
#include "windows/lua_message_wrapper.h"
#include "windows/message.h"
#include "windows/message_lua.h"
#include "windows/modal_window.h"
#include "windows/movie_player.h"
#include "windows/text.h"
#include "windows/window_layout.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace FW51 {
namespace {

// The field that the generated type constructors write into a spec; GenericCreate and CreateSprite
// read it back to find the type.
constexpr const char* kTypeNameKey = "typename";
// HandleGetMessage yields the value of this global, so it reaches whoever resumed the coroutine.
constexpr const char* kYieldResultGlobal = "gYieldResult";
// GetLabel appends this or the next text to the window name, so a script gets a readable string
// instead of an error.
constexpr const char* kNotFound = "_is_not_found";
constexpr const char* kNotLabelled = "_is_not_a_TText_window_or_TButton";
constexpr const char* kUnderlineOpen = "<u>";
constexpr const char* kUnderlineClose = "</u>";
constexpr const char* kHotKeyPrefix = "@";
constexpr int kHotKeyMarker = '&';
constexpr int kLiteralStringPrefix = '#';
constexpr const char* kLoaderKeySeparator = ":";
constexpr const char* kOutsideCoroutine = "HandleGetMessage called outside the screen coroutine";
constexpr const char* kDestroyOnStack =
    "TWindowScript: DestroyWindow(%s) refused: the window is being built";
constexpr const char* kCommandNotFunction =
    "TWindowScript: SetCommand(%s) refused: the command is no function";
constexpr const char* kScaleRefused = "TWindowScript: _SetBitmap(%s) refused: scale %g";

TWindowManager* Manager() { return TWindowManager::GetInstance(); }

TWindow* TopModal() {
  TWindowManager* manager = Manager();
  return manager ? manager->GetTopModal() : nullptr;
}

// The window of that name in the top modal window, or null.
TWindow* FindInTopModal(const str& name) {
  // Searches the top modal window alone; SetWindowVisible and the toggle-state functions walk the
  // whole modal stack instead.
  TWindow* top = TopModal();
  return top ? top->FindChild(name, -1) : nullptr;
}

// Whether the texture's sides at that scale still fit a window's int sides (NaN does not).
bool ScaleFits(TTexture* texture, float scale) {
  // The larger side is scaled in double, where the product cannot wrap, and 1.0 is added as a
  // margin for rounding. A side of 1024 at scale 2 gives 2049 and fits; at scale 3000000 it gives
  // about 3.07 billion, above INT_MAX, and is refused. A null texture counts as side 0 and passes
  // with a finite scale.
  const double side = texture ? std::max(texture->GetWidth(), texture->GetHeight()) : 0u;
  const double scaled = std::abs(side * scale) + 1.0;
  return std::isfinite(scale) && scaled < static_cast<double>(INT_MAX);
}

// The creation function's window; a function that answers its own address makes none.
TWindow* CreateFromFunction(TWindow::TCreateFunction create) {
  TWindow* window = create();
  return reinterpret_cast<const void*>(window) == reinterpret_cast<const void*>(create) ? nullptr
                                                                                        : window;
}

// Plain bindings.

// Signed, so that ranges below zero come back as they are.
int RandRange(int low, int high) {
  // Without a platform the answer is the lower bound, which still lies in the range.
  TPlatform* platform = TPlatform::GetInstance();
  return platform ? platform->RandomRange(low, high) : low;
}

float RandFloat() {
  TPlatform* platform = TPlatform::GetInstance();
  return platform ? platform->RandomFloat() : 0.0f;
}

unsigned GetTimer() { return TSystem::GetMilliseconds(); }

str GetConfig(const str& name, const str& defaultValue) {
  return TPlatform::GetSetting(name, defaultValue);
}

bool IsEnabled(const str& name) { return TPlatform::GetSettingBool(name); }

bool StringToClipboard(const str& text) {
  TPlatform* platform = TPlatform::GetInstance();
  return platform && platform->SetClipboardText(text) != 0;
}

void IgnoreInputEvents(bool ignore) {
  if (TPlatform* platform = TPlatform::GetInstance()) platform->SetIgnoreInteraction(ignore);
}

void DoPopModal(const str& nameOrId) {
  if (TWindowManager* manager = Manager()) manager->DoPopModal(nameOrId);
}

// The label with the first occurrence (any case) of the key's last character underlined.
str TagHotKey(const str& key, const str& label, const str&) {
  // For key "@s" and label "Save" the last key character is "s", found at 0 in the lowered label,
  // and the result is "<u>S</u>ave". The search uses lowered copies but the pieces are cut from
  // the original, so the label keeps its case. An empty key or a character that does not occur
  // returns the label unchanged.
  if (key.IsEmpty()) return label;
  str lowerKey = key;
  lowerKey.ToLower();
  str lowerLabel = label;
  lowerLabel.ToLower();
  const int at = lowerLabel.FindChar(lowerKey.GetChar(lowerKey.Length() - 1));
  if (at < 0) return label;
  return label.Mid(0, at) + kUnderlineOpen + label.Mid(at, 1) + kUnderlineClose + label.Mid(at + 1);
}

// label → the label without its first ampersand, and the key "@" + the character after it.
int StripKeyFromLabel(lua_State* state) {
  // "E&xit" gives "Exit" and "@x". An ampersand at the end, or one followed by a character outside
  // ASCII, is still removed but gives an empty key. Later ampersands stay: "&&" becomes "&" with
  // the key "@&".
  str label = LPCD::TArg<str>::Read(state, 1);
  str key;
  const int at = label.FindChar(kHotKeyMarker);
  if (at >= 0) {
    const int next = at + 1 < label.Length() ? label.GetChar(at + 1) : -1;
    if (next >= 0 && next < 0x80) key = str(kHotKeyPrefix) + str(next);
    label.Erase(at, 1);
  }
  lua_pushstring(state, label.c_str());
  lua_pushstring(state, key.c_str());
  return 2;
}

void PlaySound(const str& name) {
  if (std::shared_ptr<TSound> sound = TSound::Get(name, false)) sound->Play(false, 0.0f);
}

// Element i of the table at the index as a number, 0 when missing.
double NumberAt(lua_State* state, int table, int i) {
  // The read is raw, so metamethods are not consulted, and a value that does not convert to a
  // number also counts as 0. The pop keeps the stack level for callers that read several elements
  // in a row.
  if (!lua_istable(state, table)) return 0.0;
  lua_rawgeti(state, table, i);
  const double value = lua_tonumber(state, -1);
  lua_pop(state, 1);
  return value;
}

int FillRect(lua_State* state) {
  TRenderer* renderer = TRenderer::FindInstance();
  if (!renderer) return 0;
  const TRect* viewport = renderer->GetViewport();
  if (!viewport) return 0;
  // The value is capped before the cast so that it fits an int: 3000000000 becomes 2147483647, and
  // the clipping below brings it down to the viewport.
  auto edge = [&](int i) {
    return static_cast<int>(
        std::min<unsigned>(LPCD::ToInteger<unsigned>(NumberAt(state, 1, i)), INT32_MAX));
  };
  TRect rect(edge(1), edge(2), edge(3), edge(4));
  // Inclusive edges, inside the screen.
  rect.left = std::max(rect.left, viewport->left);
  // The viewport's right and bottom are exclusive, hence the minus one: with a viewport 800 wide,
  // a right edge of 900 becomes 799.
  rect.top = std::max(rect.top, viewport->top);
  rect.right = std::min(rect.right, viewport->right - 1);
  rect.bottom = std::min(rect.bottom, viewport->bottom - 1);
  // Nothing is left after clipping. Equal edges pass, because with inclusive edges they still
  // cover one pixel row or column.
  if (rect.left > rect.right || rect.top > rect.bottom) return 0;
  // Missing components count as 0, the fourth one included, so a colour table has to give all four
  // to get a non-zero fourth.
  auto component = [&](int i) { return LPCD::ToFloat(NumberAt(state, 2, i)); };
  renderer->FillRect(rect, TColor(component(1), component(2), component(3), component(4)), nullptr);
  return 0;
}

str GetString(const str& id, const str& p1, const str& p2, const str& p3, const str& p4,
              const str& p5) {
  // "#Hello" answers "Hello" without a lookup, and the parameters are not applied to it. Without a
  // string table the id itself is the answer.
  if (id.GetChar(0) == kLiteralStringPrefix) return id.Mid(1);
  TStringTable* table = TPlatform::GetStrings();
  return table ? table->GetString(id, p1, p2, p3, p4, p5) : id;
}

int CreateNamedMessage(lua_State* state) {
  const int type = LPCD::TArg<int>::Read(state, 1);
  PushMessage(state, new TMessage(type, LPCD::TArg<str>::Read(state, 2), nullptr));
  return 1;
}

str JsonStringify(TLuaTable* table) { return table ? table->ToJson() : str(); }

int JsonParse(lua_State* state) {
  std::unique_ptr<TLuaTable> value(TLuaTable::FromJson(state, LPCD::TArg<str>::Read(state, 1)));
  value->Push(state);
  return 1;
}

// Posts the Lua message at index 1 inside a wrapper, with the target.
void PostLuaMessage(lua_State* state, TWindow* target) {
  ToMessage(state, 1);
  TWindowManager* manager = Manager();
  if (!manager || lua_isnoneornil(state, 1)) return;
  // The wrapper takes its value from the top of the stack, so the message is copied there first.
  // PushMessageValue later unwraps it, and the receiving script sees the Lua value rather than the
  // wrapper.
  lua_pushvalue(state, 1);
  auto* wrapper = new TLuaMessageWrapper(state);
  wrapper->target = target;
  // The manager has the wrapper from here on, so the target has to be set before this call.
  manager->PostMessage(wrapper);
}

}  // namespace

// Called by the constructor before any type is registered and before the screen library runs, so
// that chunk can already use these names. The member bindings carry this object's pointer and must
// not be called once it is destroyed.
void TWindowScript::BindGlobals() {
  using LPCD::RegisterFunction;
  using LPCD::RegisterMember;
  lua_State* l = state;
  RegisterFunction(l, "RandRange", &RandRange);
  RegisterFunction(l, "RandFloat", &RandFloat);
  RegisterFunction(l, "GetTimer", &GetTimer);
  RegisterFunction(l, "GetConfig", &GetConfig);
  RegisterFunction(l, "IsEnabled", &IsEnabled);
  RegisterFunction(l, "StringToClipboard", &StringToClipboard);
  RegisterFunction(l, "IgnoreInputEvents", &IgnoreInputEvents);
  RegisterMember(l, "LoaderReset", this, &TWindowScript::LoaderReset);
  RegisterMember(l, "_Load", this, &TWindowScript::LoadAssets);
  RegisterMember(l, "_Unload", this, &TWindowScript::UnloadAssets);
  RegisterMember(l, "GenericCreate", this, &TWindowScript::GenericCreate);
  RegisterMember(l, "PostCreate", this, &TWindowScript::PostCreate);
  RegisterMember(l, "PopWindow", this, &TWindowScript::PopWindow);
  RegisterMember(l, "SetWindowName", this, &TWindowScript::SetWindowName);
  RegisterMember(l, "SetWindowDeviceRelative", this, &TWindowScript::SetWindowDeviceRelative);
  RegisterMember(l, "DoSelectLayer", this, &TWindowScript::DoSelectLayer);
  RegisterMember(l, "DoFitToChildren", this, &TWindowScript::DoFitToChildren);
  RegisterMember(l, "DestroyWindow", this, &TWindowScript::DestroyWindow);
  RegisterMember(l, "RealSetFocus", this, &TWindowScript::RealSetFocus);
  RegisterMember(l, "UpdateWindow", this, &TWindowScript::UpdateWindow);
  RegisterMember(l, "PushModal", this, &TWindowScript::PushModal);
  RegisterFunction(l, "DoPopModal", &DoPopModal);
  RegisterMember(l, "ClearModalChildren", this, &TWindowScript::ClearModalChildren);
  RegisterMember(l, "GetWindowDepth", this, &TWindowScript::GetWindowDepth);
  RegisterMember(l, "SetWindowVisible", this, &TWindowScript::SetWindowVisible);
  RegisterMember(l, "GetButtonToggleState", this, &TWindowScript::GetButtonToggleState);
  RegisterMember(l, "SetButtonToggleState", this, &TWindowScript::SetButtonToggleState);
  RegisterMember(l, "GetLabel", this, &TWindowScript::GetLabel);
  RegisterMember(l, "SetLabel", this, &TWindowScript::SetLabel);
  RegisterMember(l, "_SetBitmap", this, &TWindowScript::SetBitmap);
  RegisterMember(l, "ImageLoaded", this, &TWindowScript::ImageLoaded);
  RegisterMember(l, "SetPosition", this, &TWindowScript::SetPosition);
  RegisterMember(l, "_RegisterHotkey", this, &TWindowScript::RegisterHotkey);
  RegisterFunction(l, "TagHotKey", &TagHotKey);
  RegisterFunction(l, "StripKeyFromLabel", &StripKeyFromLabel);
  RegisterMember(l, "SetCommand", this, &TWindowScript::SetCommand);
  RegisterFunction(l, "PlaySound", &PlaySound);
  RegisterFunction(l, "FillRect", &FillRect);
  RegisterFunction(l, "_GetString", &GetString);
  RegisterFunction(l, "CreateNamedMessage", &CreateNamedMessage);
  RegisterMember(l, "CreateCloseMessage", this, &TWindowScript::CreateCloseMessage);
  RegisterMember(l, "PostMessage", this, &TWindowScript::PostMessage);
  RegisterMember(l, "PostMessageToParent", this, &TWindowScript::PostMessageToParent);
  RegisterMember(l, "HandleGetMessage", this, &TWindowScript::HandleGetMessage);
  RegisterMember(l, "InitSpriteLibrary", this, &TWindowScript::InitSpriteLibrary);
  RegisterMember(l, "CreateSprite", this, &TWindowScript::CreateSprite);
  RegisterMember(l, "PostCreateSprite", this, &TWindowScript::PostCreateSprite);
  RegisterMember(l, "RemoveSprite", this, &TWindowScript::RemoveSprite);
  RegisterMember(l, "_StartMovie", this, &TWindowScript::StartMovie);
  RegisterMember(l, "_IsMoviePlaying", this, &TWindowScript::IsMoviePlaying);
  RegisterMember(l, "IsMovieReady", this, &TWindowScript::IsMovieReady);
  RegisterMember(l, "StopMovie", this, &TWindowScript::StopMovie);
  RegisterMember(l, "_GetMovieVariable", this, &TWindowScript::GetMovieVariable);
  RegisterMember(l, "_SetMovieVariable", this, &TWindowScript::SetMovieVariable);
  RegisterFunction(l, "JsonStringify", &JsonStringify);
  RegisterFunction(l, "JsonParse", &JsonParse);
}

// Asset loaders

void TWindowScript::LoaderReset() { loaders.clear(); }

// One loader exists for each pair of list and table: "ui" and "main" share the key "ui:main".
// Asking for the same pair again reuses its loader and starts it anew.
void TWindowScript::LoadAssets(const str& list, const str& table) {
  const str key = list + kLoaderKeySeparator + table;
  // A reference into the map: a new key yields a null entry, and the assignment below fills it in
  // place. The map is the owner; the vector gets the pointer as well.
  TAssetLoader*& loader = loaderMap[key];
  if (!loader) {
    loader = new TAssetLoader();
    loaders.push_back(loader);
  }
  loader->LoadList(list, table);
  loader->Start();
}

void TWindowScript::UnloadAssets(const str& list, const str& table) {
  const auto it = loaderMap.find(list + kLoaderKeySeparator + table);
  if (it == loaderMap.end()) return;
  // The pointer leaves the vector before the loader is deleted, so no dangling entry remains. A
  // pair that was not loaded has already returned above.
  loaders.erase(std::remove(loaders.begin(), loaders.end(), it->second), loaders.end());
  delete it->second;
  loaderMap.erase(it);
}

// Windows from specs

int TWindowScript::GenericCreate(lua_State* luaState) {
  // The table object is made from the top of the stack, so the spec at index 1 is copied up, here
  // and again for AddWindow below.
  lua_pushvalue(luaState, 1);
  TLuaTable table(luaState);
  const TWindowStyle style(&table);
  const str typeName = style.GetString(kTypeNameKey, str());
  const TWindow::TCreateFunction create = FindWindowType(typeName);
  // An unknown typename, or one registered with a null function, creates nothing and leaves the
  // window stack as it was.
  if (!create) return 0;
  TWindow* window = CreateFromFunction(create);
  if (!window) return 0;
  // Set before AddWindow, so the window already counts as under construction when its parent
  // receives it and when Init runs.
  window->SetFlags(window->GetFlags() | TWindow::kFlagBeforeInit |
                   TWindow::kFlagBeforePostChildrenInit);
  lua_pushvalue(luaState, 1);
  // The answer is not needed: when the window is refused, AddWindow has pushed a placeholder, and
  // the children of the spec still find a parent.
  AddWindow(window);
  return 0;
}

// Works on the last window of the stack, so it has to come after the children have been popped and
// before PopWindow takes this window off.
int TWindowScript::PostCreate(lua_State* luaState) {
  TWindow* current = GetCurrentWindow();
  if (!current) return 0;
  lua_pushvalue(luaState, 1);
  TLuaTable table(luaState);
  current->PostChildrenInit(TWindowStyle(&table));
  return 0;
}

void TWindowScript::PopWindow() { PopParentWindow(); }

void TWindowScript::SetWindowName(const str& name) {
  if (TWindow* current = GetCurrentWindow()) current->SetName(name);
}

void TWindowScript::SetWindowDeviceRelative() {
  if (TWindow* current = GetCurrentWindow()) {
    current->SetFlags(current->GetFlags() | TWindow::kFlagDeviceRelative);
  }
}

void TWindowScript::DoSelectLayer(int layer) {
  // The cast gives null for another kind of window, and then nothing happens.
  if (auto* layered = window_cast<TLayeredWindow>(GetCurrentWindow())) layered->SetLayer(layer);
}

void TWindowScript::DoFitToChildren() {
  if (TWindow* current = GetCurrentWindow()) current->FitToChildren();
}

void TWindowScript::DestroyWindow(const str& name) {
  TWindow* current = GetCurrentWindow();
  TWindow* window = current ? current->FindChild(name, -1) : nullptr;
  if (!window || !window->GetParent()) return;
  // A window still being built stays: the window stack would keep a deleted parent.
  if (std::find(windowStack.begin(), windowStack.end(), window) != windowStack.end()) {
    TSystem::DebugOut(Format(kDestroyOnStack, name));
    return;
  }
  // Detached first, so the tree no longer reaches the window. With a manager the deletion is left
  // to it; without one the window is deleted at once, and the pointer is dead after this call.
  window->GetParent()->RemoveChild(window);
  if (TWindowManager* manager = Manager()) {
    manager->SafeDestroyWindow(window);
  } else {
    delete window;
  }
}

void TWindowScript::RealSetFocus(const str& name) {
  TWindowManager* manager = Manager();
  TWindow* current = GetCurrentWindow();
  // With an unknown name or no current window the call is still made, with null as the new focus.
  if (manager) manager->SetFocus(current ? current->FindChild(name, -1) : nullptr);
}

void TWindowScript::UpdateWindow() {
  if (TWindowManager* manager = Manager()) manager->Invalidate();
}

// The manager takes the modal window over. The returned id string can be handed to DoPopModal,
// which accepts a name or an id. Without a manager no window is made and the answer is an empty
// string.
str TWindowScript::PushModal(const str& name) {
  TWindowManager* manager = Manager();
  if (!manager) return str();
  auto* modal = new TModalWindow();
  modal->SetName(name);
  manager->PushModal(modal);
  return modal->GetIdString();
}

void TWindowScript::ClearModalChildren() {
  TWindow* top = TopModal();
  if (!top) return;
  // Tasks are cleared before the children are deleted, so none of them is left once those windows
  // are gone. The modal itself stays on the stack, emptied and shrunk to 0 by 0 at the origin.
  if (auto* modal = window_cast<TModalWindow>(top)) modal->ClearTasks();
  top->DeleteChildren();
  top->SetSize(0, 0);
  top->SetPosition(0, 0);
}

// Counts the modal windows of the manager, not the entries of this script's window stack.
int TWindowScript::GetWindowDepth() {
  TWindowManager* manager = Manager();
  return manager ? static_cast<int>(manager->GetModalStack().size()) : 0;
}

bool TWindowScript::SetWindowVisible(const str& name, bool visible) {
  TWindowManager* manager = Manager();
  if (!manager) return false;
  for (TWindow* modal : manager->GetModalStack()) {
    TWindow* window = modal ? modal->FindChild(name, -1) : nullptr;
    // The first modal window that has the name decides; later ones with the same name keep their
    // state.
    if (!window) continue;
    const uint32_t flags = window->GetFlags();
    window->SetFlags(visible ? flags | TWindow::kFlagVisible : flags & ~TWindow::kFlagVisible);
    // Hiding a button also tells it that the mouse has left, whether or not the pointer was over
    // it.
    if (!visible && window_cast<TButton>(window)) window->OnMouseLeave();
    manager->Invalidate();
    return true;
  }
  return false;
}

bool TWindowScript::GetButtonToggleState(const str& name) {
  TWindowManager* manager = Manager();
  if (!manager) return false;
  for (TWindow* modal : manager->GetModalStack()) {
    TWindow* window = modal ? modal->FindChild(name, -1) : nullptr;
    if (!window) continue;
    // The first window of that name ends the search even if it is no button, and the answer is
    // then false.
    const TButton* button = window_cast<TButton>(window);
    return button && button->GetToggleState();
  }
  return false;
}

void TWindowScript::SetButtonToggleState(const str& name, bool on) {
  TWindowManager* manager = Manager();
  if (!manager) return;
  for (TWindow* modal : manager->GetModalStack()) {
    TButton* button = modal ? window_cast<TButton>(modal->FindChild(name, -1)) : nullptr;
    // There is no early exit here: a button of that name is set in each modal window that has one,
    // while the getter reads just the first match.
    if (button) button->SetToggleState(on);
  }
}

str TWindowScript::GetLabel(const str& name) {
  TWindow* top = TopModal();
  if (!top) return str();
  TWindow* window = top->FindChild(name, -1);
  // For a missing window "score" the script gets "score_is_not_found", and for one of another type
  // "score_is_not_a_TText_window_or_TButton". An empty string can mean that there is no modal
  // window or that the label is empty.
  if (!window) return name + kNotFound;
  if (const TText* text = window_cast<TText>(window)) return text->GetLabel();
  if (const TButton* button = window_cast<TButton>(window)) return button->GetLabel();
  return name + kNotLabelled;
}

void TWindowScript::SetLabel(const str& name, const str& text) {
  TWindow* window = FindInTopModal(name);
  if (TText* textWindow = window_cast<TText>(window)) {
    textWindow->SetLabel(text);
  } else if (TButton* button = window_cast<TButton>(window)) {
    button->SetLabel(text);
  }
}

void TWindowScript::SetBitmap(const str& name, const str& imageName, float scale) {
  auto* image = window_cast<TImage>(FindInTopModal(name));
  if (!image) return;
  // Fetched before the scale is checked, because the check needs its size. A refused scale leaves
  // the image with its present texture.
  std::shared_ptr<TTexture> texture = TTexture::Get(imageName);
  // A scale whose window size no int holds would make the window's size undefined.
  if (!ScaleFits(texture.get(), scale)) {
    TSystem::DebugOut(Format(kScaleRefused, name, scale));
    return;
  }
  image->SetTexture(texture, scale);
}

bool TWindowScript::ImageLoaded(const str& name) {
  const auto* image = window_cast<TImage>(FindInTopModal(name));
  return image && image->GetTexture();
}

void TWindowScript::SetPosition(const str& name, int x, int y) {
  TWindow* window = FindInTopModal(name);
  if (!window) return;
  const TWindow* parent = window->GetParent();
  // Width and height are local copies for ResolveAxis to work with; just the resolved x and y are
  // applied, so the window keeps its size. Without a parent there is no extent to resolve against,
  // and nullopt says so.
  int width = window->GetWidth();
  int height = window->GetHeight();
  ResolveAxis(x, width, parent ? std::optional<int>(parent->GetWidth()) : std::nullopt, false,
              false);
  ResolveAxis(y, height, parent ? std::optional<int>(parent->GetHeight()) : std::nullopt, false,
              false);
  window->SetPosition(x, y);
}

void TWindowScript::RegisterHotkey(const str& key, const str& button) {
  if (key.IsEmpty()) return;
  if (auto* modal = window_cast<TModalWindow>(TopModal())) modal->RegisterHotKey(key, button);
}

int TWindowScript::SetCommand(lua_State* luaState) {
  const str name = LPCD::TArg<str>::Read(luaState, 1);
  auto* button = window_cast<TButton>(FindInTopModal(name));
  if (!button) return 0;
  // A refused command leaves the button's present action in place. Nil is refused too, so a script
  // cannot clear an action this way.
  if (!lua_isfunction(luaState, 2)) {
    TSystem::DebugOut(Format(kCommandNotFunction, name));
    return 0;
  }
  // The function object is built from the top of the stack, so the argument is copied there; the
  // new action then goes to the button.
  lua_pushvalue(luaState, 2);
  button->SetAction(new TButton::LuaAction(new TLuaFunction(luaState)));
  return 0;
}

// Messages

int TWindowScript::CreateCloseMessage(lua_State* luaState) {
  // The message names the window that is current when it is created, not when it is posted;
  // without a current window the name is empty.
  TWindow* current = GetCurrentWindow();
  PushMessage(luaState, new TMessage(TMessage::kCloseWindow,
                                     current ? current->GetIdString() : str(), nullptr));
  return 1;
}

int TWindowScript::PostMessage(lua_State* luaState) {
  PostLuaMessage(luaState, nullptr);
  return 0;
}

int TWindowScript::PostMessageToParent(lua_State* luaState) {
  TWindow* top = TopModal();
  // Without a top modal window, or when it has no parent, the target is null and the call does the
  // same as PostMessage.
  PostLuaMessage(luaState, top ? top->GetParent() : nullptr);
  return 0;
}

int TWindowScript::HandleGetMessage(lua_State* luaState) {
  // Only the screen coroutine can wait; the main state would fail to yield.
  if (lua_pushthread(luaState) == 1) {
    lua_pop(luaState, 1);
    // luaL_error does not return; the return statement just satisfies the compiler. The wait state
    // has not been touched yet, so a refused call does not look like a waiting coroutine.
    return luaL_error(luaState, kOutsideCoroutine);
  }
  lua_pop(luaState, 1);
  // HandleGetMessage(500) schedules a resume with 500, so the wait can end without a message. Any
  // other argument count cancels a schedule left from an earlier wait.
  if (lua_gettop(luaState) == 1) {
    Schedule(LPCD::ToInteger<int>(lua_tonumber(luaState, 1)), kAfterRun);
  } else {
    Unschedule();
  }
  // Set before the yield, because QueueMessage and InjectFunction test it once control is back
  // outside.
  waitState = kWaitForMessage;
  // For a screen resumed from outside this records 1; Resume lowers it to 0 when the yield comes
  // back to it.
  waitDepth = resumeDepth;
  // The arguments are dropped, leaving the yielded value alone on the stack. What the next Resume
  // passes in becomes the result of this call in Lua, for example (message, command).
  lua_settop(luaState, 0);
  lua_getfield(luaState, LUA_GLOBALSINDEX, kYieldResultGlobal);
  return lua_yield(luaState, 1);
}

// Sprites

void TWindowScript::InitSpriteLibrary() {
  // The root sprite becomes the only entry, so new sprites get it as their parent until one of
  // them is pushed.
  spriteStack.clear();
  spriteStack.push_back(rootSprite);
}

int TWindowScript::CreateSprite(lua_State* luaState) {
  lua_pushvalue(luaState, 1);
  TLuaTable table(luaState);
  const str typeName = TWindowStyle(&table).GetString(kTypeNameKey, str());
  const auto it = spriteTypes.find(typeName);
  // An unknown typename or a null factory creates nothing, and the sprite stack keeps its length.
  if (it == spriteTypes.end() || !it->second) return 0;
  std::shared_ptr<TSprite> sprite = it->second();
  if (!sprite) return 0;
  // AddSprite reads the spec from the top of the stack, and the copy made above went into the
  // local table object.
  lua_pushvalue(luaState, 1);
  AddSprite(sprite);
  return 0;
}

int TWindowScript::PostCreateSprite(lua_State* luaState) {
  if (spriteStack.empty()) return 0;
  lua_pushvalue(luaState, 1);
  TLuaTable table(luaState);
  if (spriteStack.back()) spriteStack.back()->PostInit(TWindowStyle(&table));
  // Unlike windows, which have a separate PopWindow, sprites are finished and popped in one call.
  // A stack of root, A, B becomes root, A; the last remaining entry is kept as a parent for later
  // sprites.
  if (spriteStack.size() >= 2) spriteStack.pop_back();
  return 0;
}

void TWindowScript::RemoveSprite(const str& name) {
  // The search starts at the root sprite, which is itself excluded from removal. The sprite stack
  // is not changed, so a sprite still being built stays alive through its entry there.
  if (!rootSprite) return;
  std::shared_ptr<TSprite> sprite = rootSprite->FindChild(name, -1);
  // Removed from its own parent, so that sprites deeper in the tree go too.
  if (sprite && sprite != rootSprite && sprite->GetParent()) {
    sprite->GetParent()->RemoveChild(sprite);
  }
}

// Movies: this platform opens none.

bool TWindowScript::StartMovie(const str& name, bool translate, bool allowInput) {
  if (name.IsEmpty()) return false;
  // The movie in progress is stopped before the new one opens, so a failed open leaves no movie at
  // all. An empty name has returned before this point and leaves the present movie running.
  StopMovieIfOpen();
  auto player = std::make_unique<TMoviePlayer>(name);
  if (!player->Open(translate, allowInput)) return false;
  // Stored only after a successful open, so a non-null movie is one that has been opened.
  movie = std::move(player);
  return true;
}

bool TWindowScript::IsMoviePlaying() { return movie && movie->IsPlaying(); }

bool TWindowScript::IsMovieReady() { return movie && movie->IsReady(); }

void TWindowScript::StopMovie() { StopMovieIfOpen(); }

str TWindowScript::GetMovieVariable(const str& name, const str& defaultValue) {
  // A movie that is open but not playing counts as none, and the caller gets its own default back.
  return movie && movie->IsPlaying() ? movie->GetVariable(name, defaultValue) : defaultValue;
}

bool TWindowScript::SetMovieVariable(const str& name, const str& value) {
  return movie && movie->IsPlaying() && movie->SetVariable(name, value);
}

}  // namespace FW51
