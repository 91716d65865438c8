/*
 * Works the clock's time out on demand from the platform time, so nothing has to tick it. While
 * running, it reads the value last set plus the platform time since then, less the time spent
 * paused; while paused, it reads the frozen pausedAt.
 */
#include "script/clock.h"

#include "core/system.h"

namespace FW51 {
namespace {

TClock::TPlatformTimeHook* gTimeHook = nullptr;

}  // namespace

std::shared_ptr<TClock> TClock::Create() { return std::shared_ptr<TClock>(new TClock()); }

const void* TClock::ClassId() { return reinterpret_cast<const void*>(&TClock::ClassId); }

const char* TClock::ClassName() const { return "TClock"; }

bool TClock::IsKindOf(const void* classId) const { return classId == ClassId(); }

bool TClock::IsA(const void* classId) const { return classId == ClassId(); }

void TClock::Start() {
  if (!paused) return;
  // Cleared first so that GetTime below counts as running: paused at 5000 and started 2000 ms
  // later, it reads 7000 and 2000 is cut out.
  paused = false;
  if (!started) {
    started = true;
    SetTime(0);
    return;
  }
  // Cut the pause out of the clock's time.
  pausedTotal += GetTime() - pausedAt;
}

bool TClock::Pause() {
  if (paused) return true;
  // Read before paused is set; afterwards GetTime would answer the old pausedAt.
  pausedAt = GetTime();
  paused = true;
  return false;
}

bool TClock::Reset() {
  SetTime(0);
  paused = true;
  return true;
}

uint32_t TClock::GetTime() {
  if (paused) return pausedAt;
  return GetPlatformTime() + baseTime - startTime - pausedTotal;
}

void TClock::SetTime(uint32_t value) {
  startTime = GetPlatformTime();
  baseTime = value;
  pausedAt = value;
  pausedTotal = 0;
}

uint32_t TClock::GetPlatformTime() {
  return gTimeHook ? gTimeHook->Get() : TSystem::GetMilliseconds();
}

TClock::TPlatformTimeHook::TPlatformTimeHook(uint32_t now) : mNow(now), mPrevious(gTimeHook) {
  gTimeHook = this;
}

TClock::TPlatformTimeHook::~TPlatformTimeHook() { gTimeHook = mPrevious; }

}  // namespace FW51
