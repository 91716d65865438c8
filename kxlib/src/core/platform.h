#pragma once
// The engine's root object: the process-wide named settings, which exist before the platform
// object and are reached through the class; the start-up step that fills them; and the platform
// instance, made once by the shell, which initialises the engine and tears it down.
#include <cstdint>
#include <memory>

#include "core/str.h"
#include "windows/task_list.h"

class TMetricsManager;

namespace FW51 {

class TAssetManager;
class TPlatformData;
class TStringTable;
class TTask;
class TTexture;
class TWindowManager;

class TPlatform {
 public:
  // A display mode: the logical size in engine pixels (-1: no mode), colour depth (0: default),
  // two flags compared only for equality, and the render surface in device pixels.
  struct TDisplayMode {
    static constexpr int32_t kUnset = INT32_MIN;

    int32_t width = -1;
    int32_t height = -1;
    int32_t depth = 0;
    bool flag1 = true;
    bool flag2 = false;
    int32_t renderWidth = kUnset;
    int32_t renderHeight = kUnset;

    friend bool operator==(const TDisplayMode& a, const TDisplayMode& b) = default;
  };

  // Called after every setting write with the name and the new value, outside the settings
  // lock; the platform object installs it to run its reactions (cheat mode, platform data).
  using TSettingObserver = void (*)(const str& name, const str& value);

  // The setting's text; the default when the name is absent (a present empty text stays empty).
  static str GetSetting(const str& name, const str& defaultValue);
  // Stores the value under the name (exact, case-sensitive), then notifies the observer.
  static void SetSetting(const str& name, const str& value);
  // True when the text starts with a decimal integer other than 0: "1", "2", "-1" are on;
  // "true", "yes", "" and an absent name are off.
  static bool GetSettingBool(const str& name);
  // Empties the settings map (platform teardown); later writes start a new map.
  static void ClearSettings();

  // Installs the observer of setting writes (null for none); returns the previous one.
  static TSettingObserver SetSettingObserver(TSettingObserver observer);

  // The engine's start before the platform object exists: marks the main thread, writes the
  // device settings, traces the build banner and loads the settings file of the asset folder
  // (one setting per child of its root), then the texture flags. A missing or malformed settings
  // file is a trace line, and nothing after it is done.
  static void StartUp();
  // "cheatmode" becomes "1" when "cheatcode", deciphered with "encryptionkey", is exactly the
  // non-empty "computerid"; else "0".
  static void UpdateCheatMode();
  // Installs the reactions to setting writes (cheat mode, the platform data); StartUp and the
  // constructor do it.
  static void InstallSettingReactions();

  // The instance: set during its construction, null before and after.
  static TPlatform* GetInstance();
  static void Sleep(int milliseconds);
  static int GetDeviceKind();
  // The native roots of "user:", "common:", "desktop:" and "cache:".
  static void SetFolders(const str& user, const str& common, const str& desktop, const str& cache);
  // A generator value scaled into [0, 1): never 1.0, even for 0xffffffff.
  static float UnitFloat(uint32_t value);

  // Initialises the engine over the platform data, which it owns from now on.
  explicit TPlatform(TPlatformData* data);
  // Tears the engine down: services, platform data, settings and the file map.
  ~TPlatform();
  TPlatform(const TPlatform&) = delete;
  TPlatform& operator=(const TPlatform&) = delete;

  TPlatformData* GetData() const { return data; }
  // Null when there is no platform data.
  TWindowManager* GetWindowManager() const;
  TStringTable* GetStringTable() const;
  TAssetManager* GetAssetManager() const;
  TMetricsManager* GetMetricsManager() const;
  // The main task list, run every frame.
  TTaskList* GetTaskList() const;
  void AddTask(TTask* task);
  bool RemoveTask(TTask* task);
  // Tasks held until removed or until the platform goes; never run.
  void AddListenerTask(TTask* task);
  bool RemoveListenerTask(TTask* task);
  // Engine milliseconds (monotonic).
  uint32_t GetTime() const;
  void RequestExit();
  uint32_t Random();
  // Uniform in low..high inclusive.
  int RandomRange(int low, int high);
  // In [0, 1).
  float RandomFloat();
  // The clipboard is not reached on this platform: "" and 0 (nothing stored).
  str GetClipboardText() const;
  int SetClipboardText(const str& text);
  // The local time through strftime, at most 63 bytes.
  str FormatTime(const str& format) const;
  // Opens the URL in the user's browser (the platform data's OpenBrowser).
  void OpenBrowser(const char* url);
  // The display's cursor becomes the texture (loaded first when it is not), with its hot spot;
  // null keeps the cursor. The platform data keeps the texture.
  void SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY);
  void ShowCursor(bool show);
  // True ignores touches and keys at once; false takes them again 0.2 s later.
  void SetIgnoreInteraction(bool ignore);
  // The display's current mode; the unset mode when there is no display.
  TDisplayMode GetScreenMode() const;
  // The engine's side of a display mode change: the root window (a screen, made when there is
  // none) takes the render size, which also becomes the renderer's clip rectangle; the renderer
  // sizes its draw cache for the mode. Nothing for a mode whose render size is unset.
  static void SetScreenMode(const TDisplayMode& mode);
  // Always 0 here; the window manager consults it.
  int GetPointerMode() const;

 private:
  // Platform data; owned.
  TPlatformData* data = nullptr;
  TTaskList listenerTasks;
};

}  // namespace FW51
