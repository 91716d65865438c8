/*
 * Checks that the buffer survives a smaller request and a purge while in use, and that a lease
 * frees it at scope exit.
 */
#include "render/raw_memory_cache.h"

#include <gtest/gtest.h>

namespace FW51 {
namespace {

TEST(RawMemoryCacheTest, BufferGrowsAndIsKeptUntilAPurgeFindsItFree) {
  // Starts from an empty cache, as the process-wide one may carry capacity from earlier code.
  TRawMemoryCache::Purge();
  auto cache = TRawMemoryCache::GetInstance();
  EXPECT_EQ(TRawMemoryCache::GetInstance(), cache);
  uint8_t* bytes = cache->Get(1000);
  bytes[999] = 1;
  EXPECT_TRUE(cache->IsInUse());
  cache->Get(10);
  EXPECT_GE(cache->GetCapacity(), 1000u);

  TRawMemoryCache::Purge();  // in use: kept
  EXPECT_EQ(TRawMemoryCache::GetInstance(), cache);
  cache->Release();
  TRawMemoryCache::Purge();
  const auto fresh = TRawMemoryCache::GetInstance();
  // The test still holds the old cache, so the new one cannot reuse its address.
  EXPECT_NE(fresh, cache);
  EXPECT_EQ(fresh->GetCapacity(), 0u);
}

TEST(RawMemoryCacheTest, LeaseReleasesTheBuffer) {
  {
    TRawMemoryLease lease(64);
    ASSERT_NE(lease.Get(), nullptr);
    EXPECT_TRUE(TRawMemoryCache::GetInstance()->IsInUse());
  }
  EXPECT_FALSE(TRawMemoryCache::GetInstance()->IsInUse());
}

}  // namespace
}  // namespace FW51
