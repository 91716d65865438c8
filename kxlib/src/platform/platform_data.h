#pragma once
// The platform data of the operating-system side. The log sink, the engine clock, the sleep,
// the local time, the language and the device facts keep only process-wide state, so they work
// before any platform data object exists. The object itself holds the core services the
// platform object hands out, the engine's folders, its random generator and main task list.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "core/random.h"
#include "core/str.h"
#include "windows/task_list.h"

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
  // Device classes of GetDeviceClass.
  static constexpr int kDeviceClassPhone = 2;
  static constexpr int kDeviceClassTablet = 3;

  // Keeps the three services (owned by the platform object), seeds the C library's generator
  // with the time, makes GetAssetsFolder the file layer's asset root, and takes the user,
  // common and cache folders of the file layer, creating them when missing.
  TPlatformData(TWindowManager* windowManager, TAssetManager* assetManager,
                TStringTable* stringTable);
  ~TPlatformData();
  TPlatformData(const TPlatformData&) = delete;
  TPlatformData& operator=(const TPlatformData&) = delete;

  // The engine's log sink: writes the text and a newline to the standard error stream as one
  // whole line and flushes it; safe from any thread. A null text writes only the newline.
  static void DebugOut(const str& text);

  // While it lives, every line the sink writes goes to the function instead of the standard
  // error stream (without its newline), one call per line under the sink's lock, so the
  // function must not log itself. Tests use it to read exact trace texts. Hooks nest: the
  // previous one comes back when this one ends.
  class TDebugOutHook {
   public:
    explicit TDebugOutHook(std::function<void(std::string_view line)> hook);
    ~TDebugOutHook();
    TDebugOutHook(const TDebugOutHook&) = delete;
    TDebugOutHook& operator=(const TDebugOutHook&) = delete;

   private:
    std::function<void(std::string_view)> mPrevious;
  };

  // Engine milliseconds: 0 at the first reading in the process, from a monotonic clock, never
  // going backwards whichever thread reads it; wraps after about 49 days.
  static uint32_t GetMilliseconds();
  // Suspends the calling thread; nothing for 0 or less.
  static void Sleep(int milliseconds);
  // The current local time through strftime; "" when the result would pass 63 bytes.
  static str FormatLocalTime(const str& format);
  // The user's language code from LC_ALL, else LANG ("fr_FR.UTF-8" gives "fr"); "en" when
  // neither names one.
  static str GetLanguage();

  // Takes the user, common and cache folders of the file layer, creating them when missing.
  void InitFolders();
  // Adds the folder "localization/<language>" beside the asset folder to the file map under the
  // prefix ".", so its files stand in for the assets of the same names.
  static void MountLocalization();

  // The asset folder: the file layer's asset root; a relative one lies in the resource folder
  // (the folder above the program's own), which becomes the current folder. "" when the
  // program's path cannot be read.
  static str GetAssetsFolder();
  // Writes the settings "device.model", "device.systemName", "device.systemVersion",
  // "device.name", "device.uniqueIdentifier", "application.identifier" and "device.secureUDID".
  // Makes the resource folder current first, as GetAssetsFolder does.
  static void SetDeviceSettings();
  // The device identifier: a random UUID kept in a file of mode 0600 in the user's data folder,
  // made on first use (never a hardware identifier). When it cannot be stored, one made for
  // this process is answered, with a trace line.
  static str GetDeviceId();
  // The application's name in lower case (the default of the setting "gamename").
  static str GetGameName();
  // 3 when the setting "device.model" names a tablet ("iPad" or "iPad Simulator"), else 2: a
  // desktop is a phone unless a test or the settings say otherwise.
  static int GetDeviceClass();
  // 0: the renderer's statistics overlay has no memory figures on this platform.
  static int GetMemoryUsage() { return 0; }
  static int GetPeakMemoryUsage() { return 0; }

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
  static int SendEvent(const TEvent& event);
  static void Tick(float seconds);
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

// The physical memory size in bytes, capped at 0xffffffff; 0 when it cannot be read.
uint32_t GetPhysicalMemory();
// 16 characters of capital letters and symbols derived from the device identifier (this
// platform has no machine identifier; the device identifier stands in for it).
void BuildComputerId(str& id);
// Four words: two of machine identifier (0 here), the time in seconds and one rand() value.
void ReadMachineIdRecord(uint32_t record[4]);
// A 32-digit lower-case hexadecimal id from ReadMachineIdRecord.
void MakeGuid(str& guid);

}  // namespace FW51
