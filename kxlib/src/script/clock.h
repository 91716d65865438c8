#pragma once
// A pausable millisecond clock shared by the objects of one screen, so that pausing it freezes
// all their animations; and the platform millisecond time that clocks and tasks run on.
#include <cstdint>
#include <memory>

namespace FW51 {

class TClock : public std::enable_shared_from_this<TClock> {
 public:
  // A new clock: paused, not started, every time 0.
  static std::shared_ptr<TClock> Create();

  virtual const char* ClassName() const;
  virtual bool IsKindOf(const void* classId) const;
  virtual bool IsA(const void* classId) const;
  virtual ~TClock() = default;
  // Runs the clock: the first start begins at 0, later ones continue where Pause stopped.
  virtual void Start();
  // Freezes the clock; true when it was paused already.
  virtual bool Pause();
  // Back to 0 and paused; always true.
  virtual bool Reset();
  // Milliseconds of clock time.
  virtual uint32_t GetTime();
  // Makes the clock read value from now on; the paused state does not change.
  virtual void SetTime(uint32_t value);

  static const void* ClassId();

  bool IsPaused() const { return paused; }
  bool IsStarted() const { return started; }

  // The platform's millisecond clock (TSystem::GetMilliseconds), or the time of the
  // innermost live TPlatformTimeHook.
  static uint32_t GetPlatformTime();

  // While it lives, GetPlatformTime answers the hook's time, so tests can drive tasks and
  // clocks with exact times. Main thread only; hooks nest.
  class TPlatformTimeHook {
   public:
    explicit TPlatformTimeHook(uint32_t now);
    ~TPlatformTimeHook();
    TPlatformTimeHook(const TPlatformTimeHook&) = delete;
    TPlatformTimeHook& operator=(const TPlatformTimeHook&) = delete;

    uint32_t Get() const { return mNow; }
    void Set(uint32_t now) { mNow = now; }
    void Advance(uint32_t milliseconds) { mNow += milliseconds; }

   private:
    uint32_t mNow;
    TPlatformTimeHook* mPrevious;
  };

 protected:
  TClock() = default;

 private:
  bool paused = true;
  bool started = false;
  uint32_t startTime = 0;    // platform time when the time was last set
  uint32_t baseTime = 0;     // the clock value set then
  uint32_t pausedAt = 0;     // the clock value while paused
  uint32_t pausedTotal = 0;  // milliseconds spent paused since the time was last set
};

}  // namespace FW51
