#pragma once
// The engine mutex: recursive, with a timed lock and a check against unlocking a mutex that
// nobody holds. Failures are written to the log sink; callers that wait forever never see one.
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "core/str.h"

namespace FW51 {

// The lock proper, owned by one TMutex.
class TMutexData {
 public:
  TMutexData();
  ~TMutexData();
  TMutexData(const TMutexData&) = delete;
  TMutexData& operator=(const TMutexData&) = delete;

  // True when the caller now holds the mutex; timeoutMs -1 waits forever.
  bool Lock(int32_t timeoutMs);
  // Releases one hold of the calling thread; false (with a trace line) when it has none.
  bool Unlock();

  // Holds not yet released, recursive ones included.
  int32_t GetDepth() const { return mDepth.load(); }
  // "FernWickMutex." and this record's address in hexadecimal; used only in messages.
  const str& GetName() const { return mName; }

 private:
  std::atomic<int32_t> mDepth{0};
  // The holding thread, so that a thread without a hold never touches the depth.
  std::atomic<std::thread::id> mHolder{};
  pthread_mutex_t mMutex;
  str mName;
};

class TMutex {
 public:
  TMutex();
  virtual ~TMutex();
  TMutex(const TMutex&) = delete;
  TMutex& operator=(const TMutex&) = delete;

  // True when the caller now holds the mutex; timeoutMs -1 waits forever. A timed lock tries
  // every millisecond and traces "Failed to lock TMutex <name>." when the time is up.
  bool Lock(int32_t timeoutMs);
  // Releases one hold; unlocking a mutex the caller does not hold is traced and ignored.
  void Unlock();

  // Diagnostics: holds not yet released, and the thread index of the last successful Lock.
  int32_t GetLockCount() const { return mLockCount.load(); }
  int32_t GetOwner() const { return mOwner.load(); }
  int32_t GetDepth() const { return mData->GetDepth(); }
  const str& GetName() const { return mData->GetName(); }

 private:
  std::unique_ptr<TMutexData> mData;
  std::atomic<int32_t> mLockCount{0};
  std::atomic<int32_t> mOwner{0};
};

}  // namespace FW51
