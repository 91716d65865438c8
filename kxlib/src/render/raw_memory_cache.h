#pragma once
// One reusable scratch buffer for pixel conversion on the GL thread: it only grows, and a
// memory warning gives it back to the system while it is not in use. Not locked: its users are
// the upload paths of the thread that owns the GL context.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace FW51 {

class TRawMemoryCache {
 public:
  // The process-wide cache, created empty on first request (again after a purge).
  static std::shared_ptr<TRawMemoryCache> GetInstance();
  // Drops the process-wide cache and its buffer, unless it is in use.
  static void Purge();

  // The buffer resized to size bytes (capacity grows, never shrinks); marks the cache in use.
  uint8_t* Get(size_t size);
  // Marks the cache free.
  void Release() { mInUse = false; }

  bool IsInUse() const { return mInUse; }
  size_t GetCapacity() const { return mBuffer.capacity(); }

 private:
  std::vector<uint8_t> mBuffer;
  bool mInUse = false;
};

// Holds the scratch buffer for one conversion and releases it when it goes out of scope.
class TRawMemoryLease {
 public:
  explicit TRawMemoryLease(size_t size)
      : mCache(TRawMemoryCache::GetInstance()), mBytes(mCache->Get(size)) {}
  ~TRawMemoryLease() { mCache->Release(); }
  TRawMemoryLease(const TRawMemoryLease&) = delete;
  TRawMemoryLease& operator=(const TRawMemoryLease&) = delete;

  uint8_t* Get() const { return mBytes; }

 private:
  std::shared_ptr<TRawMemoryCache> mCache;
  uint8_t* mBytes;
};

}  // namespace FW51
