#pragma once
// The process-wide services of the operating system: the log sink, the engine clock, sleeping,
// the local time, the language, the asset folder and the device facts. They keep only
// process-wide state, so they work before any engine object exists and from any thread.
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/str.h"

namespace FW51 {

class TSystem {
 public:
  // Device classes of GetDeviceClass.
  static constexpr int kDeviceClassPhone = 2;
  static constexpr int kDeviceClassTablet = 3;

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
  // While it lives, Sleep on the thread that made it returns at once and GetMilliseconds moves
  // on by the time it would have slept, so a run that keeps its own clock waits for nothing.
  // Other threads still sleep. For tests; scopes nest.
  class TSleepSkip {
   public:
    TSleepSkip();
    ~TSleepSkip();
    TSleepSkip(const TSleepSkip&) = delete;
    TSleepSkip& operator=(const TSleepSkip&) = delete;

   private:
    bool mPrevious;
  };
  // The current local time through strftime (TWallClock::FormatLocalTime).
  static str FormatLocalTime(const str& format);
  // The user's language code from LC_ALL, else LANG ("fr_FR.UTF-8" gives "fr"); "en" when
  // neither names one.
  static str GetLanguage();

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
};

// The physical memory size in bytes, capped at 0xffffffff; 0 when it cannot be read.
uint32_t GetPhysicalMemory();
// 16 characters of capital letters and symbols derived from the device identifier (this
// platform has no machine identifier; the device identifier stands in for it).
void BuildComputerId(str& id);
// Four words: two of machine identifier (0 here), the wall clock's seconds and one rand() value
// (rand is seeded from the wall clock too, so a test that fixes the clock fixes the record).
void ReadMachineIdRecord(uint32_t record[4]);
// A 32-digit lower-case hexadecimal id from ReadMachineIdRecord.
void MakeGuid(str& guid);

}  // namespace FW51
