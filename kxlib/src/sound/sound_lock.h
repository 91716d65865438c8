#pragma once
// Holds an engine mutex for a scope (the sound code always waits without limit).
#include "core/mutex.h"

namespace FW51 {

class TSoundLock {
 public:
  explicit TSoundLock(TMutex& mutex) : mutex(mutex) { mutex.Lock(-1); }
  ~TSoundLock() { mutex.Unlock(); }
  TSoundLock(const TSoundLock&) = delete;
  TSoundLock& operator=(const TSoundLock&) = delete;

 private:
  TMutex& mutex;
};

}  // namespace FW51
