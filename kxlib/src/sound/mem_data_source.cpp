/*
 * Drains another sound source into one byte buffer at construction and afterwards answers reads by
 * copying from it. Only the constructor fills the buffer, so a read depends on no earlier read and
 * may come at any offset.
 */
#include "sound/mem_data_source.h"

#include <algorithm>
#include <cstring>

namespace FW51 {
namespace {

// Decoding goes in steps of this many bytes, so a false length claim costs no large allocation.
constexpr unsigned kDecodeStep = 64 * 1024;

}  // namespace

TMemDataSource::TMemDataSource(TSoundDataSource& source)
    : channels(source.GetChannels()), rate(source.GetRate()), duration(source.GetDuration()) {
  const int64_t claimed = std::clamp<int64_t>(source.GetLength(), 0, kMaxBytes);
  size_t filled = 0;
  while (filled < static_cast<size_t>(claimed)) {
    const unsigned step =
        static_cast<unsigned>(std::min<size_t>(kDecodeStep, static_cast<size_t>(claimed) - filled));
    pcm.resize(filled + step);
    const unsigned got =
        std::min(source.Read(pcm.data() + filled, static_cast<unsigned>(filled), step), step);
    filled += got;
    // A short read counts as the end: a claim of 100,000 bytes that delivers 70,000 gets 65,536,
    // then 4,464 of the 34,464 asked for, and stops.
    if (got < step) break;
  }
  pcm.resize(filled);
  pcm.shrink_to_fit();
}

TMemDataSource::~TMemDataSource() = default;

unsigned TMemDataSource::Read(void* buffer, unsigned offset, unsigned length) {
  // Also keeps the subtraction below from wrapping.
  if (offset >= pcm.size()) return 0;
  const unsigned count = static_cast<unsigned>(std::min<size_t>(length, pcm.size() - offset));
  std::memcpy(buffer, pcm.data() + offset, count);
  return count;
}

int64_t TMemDataSource::GetLength() const { return static_cast<int64_t>(pcm.size()); }

}  // namespace FW51
