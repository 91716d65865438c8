/*
 * Finds the IMA4 packets in a CAF or AIFF-C file and decodes single packets to 16-bit samples.
 * Open picks the container by its first bytes and walks its chunks, noting the format and where
 * the sound data lies; Finish then accepts or refuses the format and derives packet count and
 * duration. ReadPackets relies on those results and returns raw packets, which the caller hands to
 * DecodeIma4Packet channel by channel. The reader keeps no file of its own, so the one given to
 * Open must be passed again.
 */
#include "sound/ima4_file_reader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/file.h"

namespace FW51 {
namespace {

// The standard IMA ADPCM step sizes, growing by about a tenth from entry to entry. Encoder and
// decoder must agree on each value, or the error carries on through the rest of the packet.
constexpr int16_t kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Small differences (codes 0 to 3) lower the step, large ones raise it. Bit 8 is just the sign, so
// the second half repeats the first.
constexpr int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// The lower bound also keeps Finish from dividing by zero, and a rate that is not a number fails
// both comparisons.
constexpr double kMinRate = 1.0;
constexpr double kMaxRate = 384000.0;

using TTag = std::array<char, 4>;
constexpr TTag kCaff = {'c', 'a', 'f', 'f'};
constexpr TTag kDesc = {'d', 'e', 's', 'c'};
constexpr TTag kData = {'d', 'a', 't', 'a'};
constexpr TTag kPakt = {'p', 'a', 'k', 't'};
constexpr TTag kForm = {'F', 'O', 'R', 'M'};
constexpr TTag kAifc = {'A', 'I', 'F', 'C'};
constexpr TTag kComm = {'C', 'O', 'M', 'M'};
constexpr TTag kSsnd = {'S', 'S', 'N', 'D'};
constexpr TTag kIma4 = {'i', 'm', 'a', '4'};

// Works for up to 8 bytes; 0x56 0x22 gives 0x56 × 256 + 0x22 = 22050.
uint64_t BigEndian(const uint8_t* bytes, int count) {
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

TTag Tag(const uint8_t* bytes) {
  return {char(bytes[0]), char(bytes[1]), char(bytes[2]), char(bytes[3])};
}

// Reads exactly count bytes at a position of the file.
bool ReadAt(TFile& file, int64_t position, void* buffer, int count) {
  // Seek takes an int, so a position beyond that range is refused before the cast could change it.
  if (position < 0 || position > INT_MAX) return false;
  file.Seek(static_cast<int>(position), kSeekFromStart);
  return file.Tell() == position && file.Read(buffer, static_cast<unsigned>(count)) == count;
}

// The 80-bit extended float of AIFF's sample rate; 0 for what no rate can be.
double Extended(const uint8_t* bytes) {
  // For 44100 the exponent is 16398 and the mantissa 0xAC44 shifted left by 48; 16398 - 16383 - 63
  // = -48 undoes the shift. Negative numbers, infinities and a zero mantissa give 0, which Finish
  // refuses.
  const int exponent = static_cast<int>(BigEndian(bytes, 2) & 0x7FFF);
  const uint64_t mantissa = BigEndian(bytes + 2, 8);
  if ((bytes[0] & 0x80) || exponent == 0x7FFF || mantissa == 0) return 0.0;
  return std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
}

int16_t Clamp16(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

}  // namespace

// Reads 34 bytes and writes 64 samples, stride apart. Predictor and index start from the packet's
// own header, so packets can be decoded in any order and a read can begin at any of them.
void DecodeIma4Packet(const uint8_t* packet, int16_t* out, size_t stride) {
  const int header = packet[0] << 8 | packet[1];
  // The upper nine bits are the predictor, with the cast restoring its sign, and the lower seven
  // the step index, which can exceed the table and is therefore clamped.
  int predictor = static_cast<int16_t>(header & 0xFF80);
  int index = std::clamp(header & 0x7F, 0, 88);
  for (int i = 0; i < kIma4FramesPerPacket; ++i) {
    const uint8_t byte = packet[2 + i / 2];
    const int code = i % 2 ? byte >> 4 : byte & 0x0F;
    const int step = kStepTable[index];
    // The eighth of a step is added for each code, so even code 0 can move the predictor. Each
    // shift drops its own remainder: step 19 with code 5 gives 2 + 19 + 4 = 25, where one combined
    // formula would round differently.
    int diff = step >> 3;
    if (code & 4) diff += step;
    if (code & 2) diff += step >> 1;
    if (code & 1) diff += step >> 2;
    predictor = Clamp16(code & 8 ? predictor - diff : predictor + diff);
    // Changes after the step was used, so a code affects the step size from the next sample on.
    index = std::clamp(index + kIndexTable[code], 0, 88);
    out[static_cast<size_t>(i) * stride] = static_cast<int16_t>(predictor);
  }
}

bool TIma4FileReader::Open(TFile& file) {
  // Results of an earlier Open are cleared first; after a failure the packet count stays 0 and
  // ReadPackets returns nothing.
  format = {};
  packetCount = 0;
  dataOffset = 0;
  duration = 0.0;
  uint8_t head[12];
  if (!ReadAt(file, 0, head, sizeof head)) return false;
  if (Tag(head) == kCaff) return ReadCaf(file);
  if (Tag(head) == kForm && Tag(head + 8) == kAifc) return ReadAiffC(file);
  return false;
}

bool TIma4FileReader::ReadCaf(TFile& file) {
  const int64_t fileLength = file.GetLength();
  int64_t at = 8;  // after "caff", version and flags
  int64_t dataBytes = -1;
  int64_t validFrames = -1;
  bool haveDesc = false;
  // Chunks are taken in whatever order they come, and what is required is checked after the walk.
  while (at + 12 <= fileLength) {
    uint8_t chunk[12];
    if (!ReadAt(file, at, chunk, sizeof chunk)) return false;
    const TTag type = Tag(chunk);
    int64_t size = static_cast<int64_t>(BigEndian(chunk + 4, 8));
    const int64_t body = at + 12;
    // The data chunk may leave its size open (-1: to the end of the file); a cut file keeps
    // what it holds. Any other chunk that runs past the end ends the walk.
    if (size < 0 || size > fileLength - body) {
      if (type != kData) break;
      // With the body at 68 in a file of 1000 bytes, an open size becomes 932; less the 4-byte
      // edit count that is 928 bytes, or 27 whole mono packets.
      size = fileLength - body;
    }
    if (type == kDesc) {
      uint8_t desc[32];
      if (size < 32 || !ReadAt(file, body, desc, sizeof desc)) return false;
      double rate = 0.0;
      const uint64_t bits = BigEndian(desc, 8);
      // The rate is stored as the bits of a double, so they are copied unchanged instead of
      // converting the integer's value.
      std::memcpy(&rate, &bits, sizeof rate);
      if (Tag(desc + 8) != kIma4) return false;
      format.sampleRate = rate;
      // The fields are 32-bit unsigned; capping them keeps a large one from turning negative as an
      // int, and Finish then refuses it.
      format.bytesPerPacket =
          static_cast<int>(std::min<uint64_t>(BigEndian(desc + 16, 4), INT_MAX));
      format.framesPerPacket =
          static_cast<int>(std::min<uint64_t>(BigEndian(desc + 20, 4), INT_MAX));
      format.channels = static_cast<int>(std::min<uint64_t>(BigEndian(desc + 24, 4), INT_MAX));
      haveDesc = true;
    } else if (type == kPakt) {
      uint8_t pakt[16];
      // An unreadable packet table does not fail the file; the duration then counts all frames.
      if (size >= 16 && ReadAt(file, body, pakt, sizeof pakt)) {
        validFrames = static_cast<int64_t>(BigEndian(pakt + 8, 8));
      }
    } else if (type == kData) {
      if (size < 4) return false;
      dataOffset = body + 4;  // after the edit count
      dataBytes = size - 4;
    }
    // The size fits the file by now, so this cannot overflow, and it moves on by at least the 12
    // header bytes, so the walk ends.
    at = body + size;
  }
  return haveDesc && dataBytes >= 0 && Finish(dataBytes, validFrames);
}

bool TIma4FileReader::ReadAiffC(TFile& file) {
  const int64_t fileLength = file.GetLength();
  int64_t at = 12;
  int64_t dataBytes = -1;
  bool haveComm = false;
  while (at + 8 <= fileLength) {
    uint8_t chunk[8];
    if (!ReadAt(file, at, chunk, sizeof chunk)) return false;
    const TTag type = Tag(chunk);
    const int64_t body = at + 8;
    // Any chunk is cut to what the file holds, so a shortened sound chunk keeps its remaining
    // packets.
    const int64_t size = std::min(static_cast<int64_t>(BigEndian(chunk + 4, 4)), fileLength - body);
    if (type == kComm) {
      uint8_t comm[22];
      if (size < 22 || !ReadAt(file, body, comm, sizeof comm)) return false;
      if (Tag(comm + 18) != kIma4) return false;
      format.channels = static_cast<int>(BigEndian(comm, 2));
      format.sampleRate = Extended(comm + 8);
      // The packet layout is not read from the chunk but follows from the channel count, which
      // leaves channels and rate for Finish to refuse.
      format.bytesPerPacket = kIma4ChannelPacketBytes * format.channels;
      format.framesPerPacket = kIma4FramesPerPacket;
      haveComm = true;
    } else if (type == kSsnd) {
      uint8_t ssnd[8];
      if (size < 8 || !ReadAt(file, body, ssnd, sizeof ssnd)) return false;
      // The sound chunk may put unused bytes ahead of the first packet; their count must fit in
      // the chunk or the data size would turn negative.
      const int64_t skip = static_cast<int64_t>(BigEndian(ssnd, 4));
      if (skip > size - 8) return false;
      dataOffset = body + 8 + skip;
      dataBytes = size - 8 - skip;
    }
    at = body + size + (size & 1);  // chunks are padded to an even length
  }
  return haveComm && dataBytes >= 0 && Finish(dataBytes, -1);
}

bool TIma4FileReader::Finish(int64_t dataBytes, int64_t validFrames) {
  const bool supported = (format.channels == 1 || format.channels == 2) &&
                         format.bytesPerPacket == kIma4ChannelPacketBytes * format.channels &&
                         format.framesPerPacket == kIma4FramesPerPacket &&
                         format.sampleRate >= kMinRate && format.sampleRate <= kMaxRate;
  if (!supported) return false;
  // The division drops an incomplete last packet.
  packetCount = dataBytes / format.bytesPerPacket;
  const int64_t frames = packetCount * kIma4FramesPerPacket;
  // A valid count is used if it lies between 1 and the frames present: of 1920 frames, 1910 is
  // taken, while 0 or 2000 gives 1920.
  const int64_t shown = validFrames > 0 && validFrames <= frames ? validFrames : frames;
  duration = static_cast<double>(shown) / format.sampleRate;
  return true;
}

int64_t TIma4FileReader::ReadPackets(TFile& file, int64_t first, int64_t count,
                                     uint8_t* buffer) const {
  // Also covers a reader without an opened file: its packet count is 0, so the divisions by
  // bytesPerPacket below are not reached.
  if (first < 0 || count <= 0 || first >= packetCount) return 0;
  count = std::min(count, packetCount - first);
  const int64_t start = dataOffset + first * format.bytesPerPacket;
  const int64_t bytes = count * format.bytesPerPacket;
  if (start > INT_MAX || bytes > INT_MAX) return 0;
  file.Seek(static_cast<int>(start), kSeekFromStart);
  if (file.Tell() != start) return 0;
  const int got = file.Read(buffer, static_cast<unsigned>(bytes));
  // A short read counts whole packets: 100 bytes of mono give 2. A failed read gives 0.
  return got > 0 ? got / format.bytesPerPacket : 0;
}

}  // namespace FW51
