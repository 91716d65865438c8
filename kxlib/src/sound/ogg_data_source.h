#pragma once
// Ogg Vorbis sounds through vorbisfile, decoding from the open engine file (streaming) or from
// the file's bytes held in memory; and the builder that turns short in-memory sounds into PCM.
#include <cstdint>
#include <memory>

#include "sound/sound_data_source.h"

struct OggVorbis_File;

namespace FW51 {

class TOggDataSource : public TSoundDataSource {
 public:
  TOggDataSource();
  ~TOggDataSource() override;

  // Opens the file of that name, else name + ".ogg"; stream decodes from the open file, else
  // from its bytes read into memory. False when no file opens or vorbisfile refuses the data
  // (traced) or the sound has more channels than a voice can play (traced).
  bool Open(const str& name, bool stream);

  // Stops at the end of the data and at the first decoding error.
  unsigned Read(void* buffer, unsigned offset, unsigned length) override;
  int64_t GetLength() const override { return totalBytes; }
  int GetRate() const override { return rate; }
  int GetChannels() const override { return channels; }
  double GetDuration() const override { return duration; }

 private:
  void Clear();

  int rate = 0;
  int channels = 0;
  double duration = 0.0;
  int64_t totalBytes = 0;
  OggVorbis_File* decoder = nullptr;
  int64_t position = 0;
};

class TOggDataSourceBuilder : public TSoundDataSourceBuilder {
 public:
  // The builder the platform registers for "ogg".
  static TOggDataSourceBuilder& GetInstance();

  // Streaming, and in-memory sounds of kMinCompressedSeconds or more (unless the setting
  // "keepogguncompressed" is on), decode while playing; shorter in-memory sounds are decoded
  // once into PCM.
  std::shared_ptr<TSoundDataSource> Create(const str& name, bool stream) override;

  static constexpr double kMinCompressedSeconds = 2.0;
};

}  // namespace FW51
