#include "core/mutex.h"

#include <cerrno>

#include "core/format.h"
#include "core/system.h"
#include "core/thread.h"

namespace FW51 {
namespace {

constexpr const char kNameFormat[] = "FernWickMutex.%08x";
constexpr const char kLockTimedOut[] = "Failed to lock TMutex %s.";
constexpr const char kUnlockWithoutHold[] =
    "Attempt to unlock %s by TMutexData 0x%08x that does not have lock.";
constexpr const char kUnlockFailed[] = "TMutex::Unlock : Failed with error code %s(%d)";
constexpr const char kLockFailed[] = "TMutex::Lock : Failed with error code %s(%d)";

const char* ErrorName(int code) {
  switch (code) {
    case EINVAL:
      return "Invalid Mutex";
    case EPERM:
      return "Mutex not locked";
    default:
      return "Unknown";
  }
}

}  // namespace

TMutexData::TMutexData() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&mMutex, &attr);
  pthread_mutexattr_destroy(&attr);
  // The whole address: eight digits would cut it on a 64-bit system.
  mName = Format(kNameFormat, static_cast<const void*>(this));
}

TMutexData::~TMutexData() { pthread_mutex_destroy(&mMutex); }

bool TMutexData::Lock(int32_t timeoutMs) {
  int rc = 0;
  if (timeoutMs == -1) {
    rc = pthread_mutex_lock(&mMutex);
  } else {
    const uint32_t start = TSystem::GetMilliseconds();
    for (;;) {
      rc = pthread_mutex_trylock(&mMutex);
      if (rc != EBUSY) break;
      TSystem::Sleep(1);
      const uint32_t elapsed = TSystem::GetMilliseconds() - start;
      if (static_cast<int64_t>(elapsed) >= timeoutMs) {
        TSystem::DebugOut(Format(kLockTimedOut, mName));
        return false;
      }
    }
  }
  // Other failures (a corrupt mutex, too many recursive holds) would never clear by retrying.
  if (rc != 0) {
    TSystem::DebugOut(Format(kLockFailed, ErrorName(rc), rc));
    return false;
  }
  mDepth.fetch_add(1);
  mHolder.store(std::this_thread::get_id());
  return true;
}

bool TMutexData::Unlock() {
  if (mDepth.load() == 0) {
    TSystem::DebugOut(Format(kUnlockWithoutHold, mName, static_cast<const void*>(this)));
    return false;
  }
  // Only the holder changes the depth; anyone else is refused by the system below.
  const bool holder = mHolder.load() == std::this_thread::get_id();
  if (holder && mDepth.fetch_sub(1) == 1) mHolder.store(std::thread::id());
  const int rc = pthread_mutex_unlock(&mMutex);
  if (rc == 0) return true;
  TSystem::DebugOut(Format(kUnlockFailed, ErrorName(rc), rc));
  if (holder && mDepth.fetch_add(1) == 0) mHolder.store(std::this_thread::get_id());
  return false;
}

TMutex::TMutex() : mData(std::make_unique<TMutexData>()) {}

TMutex::~TMutex() = default;

bool TMutex::Lock(int32_t timeoutMs) {
  if (!mData->Lock(timeoutMs)) return false;
  mOwner.store(TThread::GetCurrentThreadIndex());
  mLockCount.fetch_add(1);
  return true;
}

void TMutex::Unlock() {
  if (mData->Unlock()) mLockCount.fetch_sub(1);
}

}  // namespace FW51
