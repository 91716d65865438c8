#pragma once
// The platform data of the shell: the services it hands out (URLs, keyboard, spinner, cursor,
// the entries into the engine), and the object holding the core services the platform object
// hands out, the engine's folders, its random generator and main task list. The process-wide
// services of the operating system (log sink, clock, language, device facts) are TSystem's
// (core/system.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "core/random.h"
#include "core/str.h"
#include "script/task_list.h"

class TMetricsManager;

namespace FW51 {

class ActivityIndicator;
class TAssetManager;
class TStringTable;
class TTexture;
class TWindowManager;
struct TEvent;

class TPlatformData {
 public:
  // The setting that titles the window, at its creation and whenever it is written.
  static constexpr const char kWindowTitleSetting[] = "windowtitle";

  // Keeps the three services (owned by the platform object), seeds the C library's generator
  // with the time, makes GetAssetsFolder the file layer's asset root, and takes the user,
  // common and cache folders of the file layer, creating them when missing.
  TPlatformData(TWindowManager* windowManager, TAssetManager* assetManager,
                TStringTable* stringTable);
  ~TPlatformData();
  TPlatformData(const TPlatformData&) = delete;
  TPlatformData& operator=(const TPlatformData&) = delete;

  // Takes the user, common and cache folders of the file layer, creating them when missing.
  void InitFolders();
  // Adds the folder "localization/<language>" beside the asset folder to the file map under the
  // prefix ".", so its files stand in for the assets of the same names.
  static void MountLocalization();

  // Opens the URL, percent-escaped, in the user's browser or mail program and raises event 17
  // when that worked, 16 when not. Only http, https and mailto URLs are opened.
  static void OpenBrowser(const char* url);
  // As OpenBrowser, escaping only when escape is 1. With followRedirects = 1 an http or https
  // URL is loaded first and the address finally reached is opened later; the event comes then
  // (the transfers move on in TUrlConnection::Pump). A null URL does nothing.
  static void OpenURL(const char* url, int escape, int followRedirects);

  // The on-screen keyboard of the GL view (SDL's text input); each does nothing without a GL
  // view. Kinds: 1 number pad, 2 URL, 3 e-mail address, anything else plain text;
  // capitalisation: 1 none, 2 words, 3 all characters, anything else (0) sentences. Both are
  // hints the desktop keyboard does not show.
  static void ShowKeyboard();
  static void HideKeyboard();
  static void SetKeyboardText(const str& text);
  static void SetKeyboardType(int kind);
  static void SetKeyboardCapitalization(int kind);

  // The busy spinner, made on first use: style 0, 1 or 2 (anything else 0) at (x, y), or where
  // it was when both are -1. The shell draws it after each frame while it spins.
  static void StartActivityIndicator(int style, int x, int y);
  static void StopActivityIndicator();
  // The spinner, null before its first start and after the platform data goes.
  static ActivityIndicator* GetActivityIndicator();
  // The renderer's frame overlay: the spinner over whatever drew the frame.
  static void DrawFrameOverlay();

  // 1 makes the application delegate ignore touches and keys at once; any other value ends
  // that 0.2 s later. Nothing without the delegate.
  static void SetIgnoreInteraction(int ignore);

  // The mouse cursor of the display: a texture (with its hot spot) replaces the arrow; null keeps
  // the cursor. ShowCursor shows it for 1, hides it otherwise.
  static void SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY);
  static void ShowCursor(int show);

  // The shell's entries into the engine (platform_main.cpp), on the main thread inside the GL
  // guard: the event callback's answer (0 without one); one frame (sound, the main task list,
  // metrics, the update callback, the display's present); the draw callback; the game's init
  // (a failure ends the process; "nowindow" asks for exit); the notify callback with 0, 5.
  // PresentNow draws and shows a picture outside the frames, nothing else moving on: the
  // system lost the window's picture or changed its size while no frame may come.
  static int SendEvent(const TEvent& event);
  static void Tick(float seconds);
  static void PresentNow();
  static void Draw();
  static void Init();
  static void Shutdown();

  // Told of every setting write once the platform object exists: "windowtitle" becomes the
  // display's title.
  void OnSettingChanged(const str& name, const str& value);
  // Sets the exit-request flag; the shell ends the process at its next frame.
  void RequestExit() { exitRequested = 1; }
  // The application's version text.
  const str& GetVersion() const { return version; }

  TAssetManager* assetManager = nullptr;
  TStringTable* stringTable = nullptr;
  TWindowManager* windowManager = nullptr;
  // Set by the shell after start-up; deleted with the platform data.
  TMetricsManager* metricsManager = nullptr;
  TRandom random;
  std::shared_ptr<TTexture> cursor;
  // The program arguments joined by one blank (set by the shell).
  str commandLine;
  // Native roots of "user:", "common:" and "desktop:" (none on this platform), and "cache:".
  str userFolder;
  str commonFolder;
  str desktopFolder;
  str cacheFolder;
  TTaskList taskList;
  // Never set on this platform; the window manager reads it.
  int pointerMode = 0;
  uint8_t exitRequested = 0;
  str version;
};

}  // namespace FW51
