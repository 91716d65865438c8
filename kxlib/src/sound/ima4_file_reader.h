#pragma once
// A reader of IMA4 audio files (Apple's IMA ADPCM packets) in a CAF or an AIFF-C container:
// the stream format, the packet count, the duration, and packets read by index. Also the
// decoder of one IMA4 packet.
#include <cstddef>
#include <cstdint>

namespace FW51 {

class TFile;

// The stream format of an IMA4 file.
struct TIma4Format {
  double sampleRate = 0.0;
  int channels = 0;
  int bytesPerPacket = 0;   // kIma4ChannelPacketBytes per channel
  int framesPerPacket = 0;  // kIma4FramesPerPacket
};

// One channel's packet: two header bytes and 64 four-bit codes.
inline constexpr int kIma4ChannelPacketBytes = 34;
inline constexpr int kIma4FramesPerPacket = 64;

class TIma4FileReader {
 public:
  // Reads the container's header from the file; false when it is neither a CAF nor an AIFF-C
  // file of IMA4 data with one or two channels and a sensible rate.
  bool Open(TFile& file);

  const TIma4Format& GetFormat() const { return format; }
  int64_t GetPacketCount() const { return packetCount; }
  // Seconds: the valid frames when the file gives them, else every frame of every packet.
  double GetEstimatedDuration() const { return duration; }

  // Reads up to count packets from packet index first into buffer (count × bytes per packet
  // bytes); answers the whole packets read.
  int64_t ReadPackets(TFile& file, int64_t first, int64_t count, uint8_t* buffer) const;

 private:
  bool ReadCaf(TFile& file);
  bool ReadAiffC(TFile& file);
  bool Finish(int64_t dataBytes, int64_t validFrames);

  TIma4Format format;
  int64_t packetCount = 0;
  int64_t dataOffset = 0;
  double duration = 0.0;
};

// Decodes one channel's packet into 64 samples written stride samples apart. Each packet starts
// from the predictor and step index of its own header.
void DecodeIma4Packet(const uint8_t* packet, int16_t* out, size_t stride);

}  // namespace FW51
