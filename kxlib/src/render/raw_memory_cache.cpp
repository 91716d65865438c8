/*
 * Keeps one scratch buffer behind a function-local static pointer; a purge drops just that
 * pointer, so whoever still holds the old cache keeps its bytes until letting go.
 */
#include "render/raw_memory_cache.h"

namespace FW51 {

namespace {
std::shared_ptr<TRawMemoryCache>& Instance() {
  static std::shared_ptr<TRawMemoryCache> instance;
  return instance;
}
}  // namespace

std::shared_ptr<TRawMemoryCache> TRawMemoryCache::GetInstance() {
  auto& instance = Instance();
  if (!instance) instance = std::make_shared<TRawMemoryCache>();
  return instance;
}

void TRawMemoryCache::Purge() {
  auto& instance = Instance();
  if (instance && !instance->mInUse) instance.reset();
}

uint8_t* TRawMemoryCache::Get(size_t size) {
  mInUse = true;
  mBuffer.resize(size);
  return mBuffer.data();
}

}  // namespace FW51
