/*
 * Serves 16-bit PCM from an IMA4 file at any byte offset by decoding just the packets that cover
 * the request. Open has to succeed first: it leaves the file open and the reader filled with the
 * format and packet count that Read and GetLength work from. Read turns the offset into packet
 * numbers, has the reader fetch them, decodes them into samples and copies out the requested
 * bytes.
 */
#include "sound/ima4_data_source.h"

#include <algorithm>
#include <cstring>

#include "core/format.h"
#include "core/system.h"
#include "sound/sound_lock.h"

namespace FW51 {
namespace {

constexpr const char* kNoUrl = "Error creating URL for audio file: %s";
constexpr const char* kNoFile = "Error opening audio TFile : %s";
constexpr const char* kNotIma4 = "Error opening .ima4 file: %s";

}  // namespace

TIma4DataSource::TIma4DataSource() = default;

TIma4DataSource::~TIma4DataSource() = default;

bool TIma4DataSource::Open(const str& name, bool /*stream*/) {
  this->name = name;
  if (GetNativePath(name, 0).IsEmpty()) {
    TSystem::DebugOut(Format(kNoUrl, name));
    return false;
  }
  if (!file.Open(name, kFileModeRead)) {
    TSystem::DebugOut(Format(kNoFile, name));
    return false;
  }
  // A rejected file is closed again, so a later Read finds it not open and returns 0.
  if (!reader.Open(file)) {
    file.Close();
    TSystem::DebugOut(Format(kNotIma4, name));
    return false;
  }
  const TIma4Format& format = reader.GetFormat();
  // The rate loses its fraction here, while the duration comes from the reader's unrounded rate.
  rate = static_cast<int>(format.sampleRate);
  channels = format.channels;
  duration = reader.GetEstimatedDuration();
  return true;
}

int64_t TIma4DataSource::GetLength() const {
  return reader.GetPacketCount() * kIma4FramesPerPacket * 2 * channels;
}

unsigned TIma4DataSource::Read(void* buffer, unsigned offset, unsigned length) {
  // The file position and both work buffers are shared by all calls, so one Read must finish
  // before the next begins.
  TSoundLock hold(mutex);
  if (!file.IsOpen() || channels <= 0 || length == 0) return 0;
  // Stereo gives 64 × 2 × 2 = 256 bytes. Offset 500 with length 100 then means first 1 and skip
  // 244, and (100 + 244 + 255) / 256 = 2 packets are wanted.
  const unsigned packetPcm = kIma4FramesPerPacket * 2 * channels;
  const int64_t first = offset / packetPcm;
  const unsigned skip = offset % packetPcm;
  // Every packet that holds part of the request, the last one too.
  const int64_t wanted = std::min((static_cast<int64_t>(length) + skip + packetPcm - 1) / packetPcm,
                                  reader.GetPacketCount() - first);
  // An offset at or past the end leaves no packets, or a negative number of them.
  if (wanted <= 0) return 0;
  const int bytesPerPacket = reader.GetFormat().bytesPerPacket;
  // The buffers grow and are reused; what an earlier, larger read left behind them is ignored
  // because the sizes below follow from got.
  if (packets.size() < static_cast<size_t>(wanted * bytesPerPacket)) {
    packets.resize(static_cast<size_t>(wanted * bytesPerPacket));
  }
  const int64_t got = reader.ReadPackets(file, first, wanted, packets.data());
  if (got <= 0) return 0;

  const size_t sampleCount = static_cast<size_t>(got) * kIma4FramesPerPacket * channels;
  if (samples.size() < sampleCount) samples.resize(sampleCount);
  for (int64_t p = 0; p < got; ++p) {
    const uint8_t* packet = packets.data() + p * bytesPerPacket;
    int16_t* out = samples.data() + p * kIma4FramesPerPacket * channels;
    // The channels' packets follow each other; their samples interleave in the output.
    for (int c = 0; c < channels; ++c) {
      DecodeIma4Packet(packet + c * kIma4ChannelPacketBytes, out + c,
                       static_cast<size_t>(channels));
    }
  }

  const size_t decoded = sampleCount * 2;
  if (skip >= decoded) return 0;
  const size_t count = std::min<size_t>(length, decoded - skip);
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  // Going byte by byte lets a request start or end inside a sample, and gives the low byte first
  // on any processor. In mono, offset 3 is the high byte of sample 1.
  for (size_t i = 0; i < count; ++i) {
    const size_t at = skip + i;
    const uint16_t sample = static_cast<uint16_t>(samples[at / 2]);
    bytes[i] = static_cast<uint8_t>(at % 2 ? sample >> 8 : sample & 0xFF);
  }
  return static_cast<unsigned>(count);
}

TIma4DataSourceBuilder& TIma4DataSourceBuilder::GetInstance() {
  static TIma4DataSourceBuilder builder;
  return builder;
}

std::shared_ptr<TSoundDataSource> TIma4DataSourceBuilder::Create(const str& name, bool /*stream*/) {
  auto source = std::make_shared<TIma4DataSource>();
  if (!source->Open(name, true)) return nullptr;
  return source;
}

}  // namespace FW51
