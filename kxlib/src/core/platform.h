#pragma once
// The engine's root object: the process-wide named settings, which exist before the platform
// object and are reached through the class, and the interface of the platform instance, which
// every folder reaches through GetInstance. The shell (platform/engine_platform.h) makes the
// one instance, which assembles the engine: it initialises the subsystems and tears them down.
#include <cstdint>
#include <memory>

#include "core/str.h"

class TMetricsManager;

namespace FW51 {

class TAssetManager;
class TPlatformData;
class TStringTable;
class TTask;
class TTaskList;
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
  // A count that moves on with every setting write and every ClearSettings: whoever keeps a
  // setting's value needs to read it again only when the count has moved.
  static uint64_t GetSettingsGeneration();

  // Installs the observer of setting writes (null for none); returns the previous one.
  static TSettingObserver SetSettingObserver(TSettingObserver observer);

  // "cheatmode" becomes "1" when "cheatcode", deciphered with "encryptionkey", is exactly the
  // non-empty "computerid"; else "0".
  static void UpdateCheatMode();

  // The instance: set while it lives, null before and after.
  static TPlatform* GetInstance();
  // The instance's string table; null without an instance.
  static TStringTable* GetStrings();
  static void Sleep(int milliseconds);
  // 3 on a tablet, 2 on a phone (TSystem::GetDeviceClass).
  static int GetDeviceKind();
  // The native roots of "user:", "common:", "desktop:" and "cache:".
  static void SetFolders(const str& user, const str& common, const str& desktop, const str& cache);
  // A generator value scaled into [0, 1): never 1.0, even for 0xffffffff.
  static float UnitFloat(uint32_t value);

  virtual ~TPlatform();
  TPlatform(const TPlatform&) = delete;
  TPlatform& operator=(const TPlatform&) = delete;

  // The platform data, which the instance owns; only the shell and the game know its type.
  TPlatformData* GetData() const { return data; }

  // The services the instance holds; null when there is no platform data.
  virtual TWindowManager* GetWindowManager() const = 0;
  virtual TStringTable* GetStringTable() const = 0;
  virtual TAssetManager* GetAssetManager() const = 0;
  virtual TMetricsManager* GetMetricsManager() const = 0;
  // The main task list, run every frame.
  virtual TTaskList* GetTaskList() const = 0;
  virtual void AddTask(TTask* task) = 0;
  virtual bool RemoveTask(TTask* task) = 0;
  // Tasks held until removed or until the platform goes; never run.
  virtual void AddListenerTask(TTask* task) = 0;
  virtual bool RemoveListenerTask(TTask* task) = 0;
  // Engine milliseconds (monotonic).
  virtual uint32_t GetTime() const = 0;
  virtual void RequestExit() = 0;
  virtual uint32_t Random() = 0;
  // Uniform in low..high inclusive.
  virtual int RandomRange(int low, int high) = 0;
  // In [0, 1).
  float RandomFloat() { return UnitFloat(Random()); }
  // The system clipboard's text ("" when it has none); writing is not offered here: 0.
  virtual str GetClipboardText() const = 0;
  virtual int SetClipboardText(const str& text) = 0;
  // The local time through strftime, at most 63 bytes.
  virtual str FormatTime(const str& format) const = 0;
  // Opens the URL in the user's browser.
  virtual void OpenBrowser(const char* url) = 0;
  // The display's cursor becomes the texture (loaded first when it is not), with its hot spot;
  // null keeps the cursor. The platform data keeps the texture.
  virtual void SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY) = 0;
  virtual void ShowCursor(bool show) = 0;
  // True ignores touches and keys at once; false takes them again 0.2 s later.
  virtual void SetIgnoreInteraction(bool ignore) = 0;
  // The display's current mode; the unset mode when there is no display.
  virtual TDisplayMode GetScreenMode() const = 0;
  // Always 0 here; the window manager consults it.
  virtual int GetPointerMode() const = 0;

 protected:
  // Keeps the platform data, which the implementation owns and deletes.
  explicit TPlatform(TPlatformData* platformData) : data(platformData) {}
  // GetInstance answers this object from now on, or null after ClearInstance.
  void SetInstance();
  void ClearInstance();

  TPlatformData* data = nullptr;
};

// A boolean setting read where it is asked for every frame or every sprite: read again only
// after a setting was written. For one thread.
class TSettingFlag {
 public:
  explicit TSettingFlag(const char* name) : mName(name) {}
  bool Get() {
    const uint64_t generation = TPlatform::GetSettingsGeneration();
    if (generation != mGeneration) {
      mValue = TPlatform::GetSettingBool(mName);
      mGeneration = generation;
    }
    return mValue;
  }

 private:
  const char* mName;
  uint64_t mGeneration = 0;  // never a generation: the first Get reads
  bool mValue = false;
};

}  // namespace FW51
