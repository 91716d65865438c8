#pragma once
// The engine's root object. For now it holds the process-wide named settings, which exist before
// the platform object and are reached through the class.
#include <cstdint>

#include "core/str.h"

namespace FW51 {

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
};

}  // namespace FW51
