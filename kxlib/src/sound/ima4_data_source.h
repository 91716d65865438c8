#pragma once
// IMA4 sounds (IMA ADPCM in CAF or AIFF-C files), read from the open engine file packet by
// packet and decoded while playing.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/file.h"
#include "core/mutex.h"
#include "sound/ima4_file_reader.h"
#include "sound/sound_data_source.h"

namespace FW51 {

class TIma4DataSource : public TSoundDataSource {
 public:
  TIma4DataSource();
  ~TIma4DataSource() override;

  // Opens the file of exactly that name; stream is not used (IMA4 always reads from the file).
  // False, with a trace line, when the file cannot be opened or holds no IMA4 sound.
  bool Open(const str& name, bool stream);

  unsigned Read(void* buffer, unsigned offset, unsigned length) override;
  // Every frame of every packet, 16-bit, all channels.
  int64_t GetLength() const override;
  int GetRate() const override { return rate; }
  int GetChannels() const override { return channels; }
  double GetDuration() const override { return duration; }

 private:
  str name;
  int rate = 0;
  int channels = 0;
  double duration = 0.0;
  TFile file;
  TIma4FileReader reader;
  TMutex mutex;
  std::vector<uint8_t> packets;
  std::vector<int16_t> samples;
};

class TIma4DataSourceBuilder : public TSoundDataSourceBuilder {
 public:
  // The builder the platform registers for "caf".
  static TIma4DataSourceBuilder& GetInstance();

  std::shared_ptr<TSoundDataSource> Create(const str& name, bool stream) override;
};

}  // namespace FW51
