#pragma once
// A sound data source holding PCM decoded once, for short sounds that play often.
#include <cstdint>
#include <vector>

#include "sound/sound_data_source.h"

namespace FW51 {

class TMemDataSource : public TSoundDataSource {
 public:
  // Decodes the whole of source into memory. The buffer holds what the source really delivers,
  // at most kMaxBytes, whatever length the source claims.
  explicit TMemDataSource(TSoundDataSource& source);
  ~TMemDataSource() override;

  unsigned Read(void* buffer, unsigned offset, unsigned length) override;
  int64_t GetLength() const override;
  int GetRate() const override { return rate; }
  int GetChannels() const override { return channels; }
  double GetDuration() const override { return duration; }

  // Sounds held this way are short; a larger claim comes from a damaged file.
  static constexpr int64_t kMaxBytes = 64 << 20;

 private:
  std::vector<uint8_t> pcm;
  int channels = 0;
  int rate = 0;
  double duration = 0.0;
};

}  // namespace FW51
