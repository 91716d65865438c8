#pragma once
// Test fixtures for the sound tests: tones made with sox and oggenc at test time, and IMA4 files
// (CAF and AIFF-C) written by a small encoder here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/file.h"
#include "sound/sound_data_source.h"
#include "testing/test_support.h"

namespace FW51::soundtest {

// Runs a shell command; true when it exits with 0.
inline bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string Quote(const std::string& path) { return "'" + path + "'"; }

// A sine tone as a 16-bit WAV file made by sox.
inline bool MakeWav(const std::string& path, double seconds, int rate = 22050, int channels = 1,
                    double frequency = 441.0, double volume = 0.5) {
  char command[512];
  std::snprintf(command, sizeof command,
                "sox -n -r %d -c %d -b 16 %s synth %.4f sine %.2f vol %.3f", rate, channels,
                Quote(path).c_str(), seconds, frequency, volume);
  return Run(command);
}

// The same tone, Ogg Vorbis through oggenc, as a file under the asset folder; answers the
// native path.
inline std::string MakeOgg(const std::string& assetName, double seconds, int rate = 22050,
                           int channels = 1, double frequency = 441.0) {
  const std::string wav = kxtest::TempRoot() + "/tone.wav";
  const std::string out = kxtest::AssetDir() + "/" + assetName;
  std::filesystem::create_directories(std::filesystem::path(out).parent_path());
  EXPECT_TRUE(MakeWav(wav, seconds, rate, channels, frequency)) << "sox";
  EXPECT_TRUE(Run("oggenc -Q -q 4 -o " + Quote(out) + " " + Quote(wav))) << "oggenc";
  return out;
}

// Adds the asset folder's files to the file map under their names.
inline void ScanAssets() { ScanAssetFolder(str(kxtest::AssetDir().c_str()), str(".")); }

inline std::vector<int16_t> Sine(int frames, int channels, double period, double amplitude) {
  std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const double phase = 2.0 * M_PI * i / period + c;
      samples[static_cast<size_t>(i) * channels + c] =
          static_cast<int16_t>(amplitude * std::sin(phase));
    }
  }
  return samples;
}

// Encodes interleaved samples as IMA4 packets (a whole number of 64-frame packets; the last is
// padded with silence). Each packet's header carries the state the decoder starts from.
inline std::vector<uint8_t> EncodeIma4(const std::vector<int16_t>& samples, int channels) {
  static const int kSteps[89] = {
      7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
      25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
      88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
      307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
      1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
      3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
      12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
  static const int kIndexes[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
  const size_t frames = samples.size() / channels;
  const size_t packets = (frames + 63) / 64;
  std::vector<uint8_t> out;
  std::vector<int> predictor(channels, 0), index(channels, 0);
  for (size_t p = 0; p < packets; ++p) {
    for (int c = 0; c < channels; ++c) {
      int pred = static_cast<int16_t>(predictor[c] & 0xFF80);
      int idx = index[c];
      out.push_back(static_cast<uint8_t>((pred >> 8) & 0xFF));
      out.push_back(static_cast<uint8_t>((pred & 0x80) | idx));
      uint8_t byte = 0;
      for (int i = 0; i < 64; ++i) {
        const size_t frame = p * 64 + i;
        const int target = frame < frames ? samples[frame * channels + c] : 0;
        const int step = kSteps[idx];
        int diff = target - pred;
        int code = 0;
        if (diff < 0) {
          code = 8;
          diff = -diff;
        }
        int delta = step >> 3;
        if (diff >= step) {
          code |= 4;
          diff -= step;
          delta += step;
        }
        if (diff >= step >> 1) {
          code |= 2;
          diff -= step >> 1;
          delta += step >> 1;
        }
        if (diff >= step >> 2) {
          code |= 1;
          delta += step >> 2;
        }
        pred = std::clamp(code & 8 ? pred - delta : pred + delta, -32768, 32767);
        idx = std::clamp(idx + kIndexes[code], 0, 88);
        if (i % 2 == 0) {
          byte = static_cast<uint8_t>(code);
        } else {
          out.push_back(static_cast<uint8_t>(byte | code << 4));
        }
      }
      predictor[c] = pred;
      index[c] = idx;
    }
  }
  return out;
}

inline void PutBig(std::string& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A CAF file of IMA4 packets; validFrames >= 0 adds a packet table chunk.
inline std::string CafBytes(const std::vector<uint8_t>& packets, double rate, int channels,
                            int64_t validFrames = -1) {
  std::string out = "caff";
  PutBig(out, 1, 2);
  PutBig(out, 0, 2);
  out += "desc";
  PutBig(out, 32, 8);
  uint64_t rateBits = 0;
  std::memcpy(&rateBits, &rate, sizeof rate);
  PutBig(out, rateBits, 8);
  out += "ima4";
  PutBig(out, 0, 4);
  PutBig(out, 34u * channels, 4);
  PutBig(out, 64, 4);
  PutBig(out, static_cast<uint64_t>(channels), 4);
  PutBig(out, 0, 4);
  if (validFrames >= 0) {
    out += "pakt";
    PutBig(out, 24, 8);
    PutBig(out, packets.size() / (34u * channels), 8);
    PutBig(out, static_cast<uint64_t>(validFrames), 8);
    PutBig(out, 0, 4);
    PutBig(out, 0, 4);
  }
  out += "data";
  PutBig(out, packets.size() + 4, 8);
  PutBig(out, 0, 4);  // edit count
  out.append(packets.begin(), packets.end());
  return out;
}

// An AIFF-C file of IMA4 packets (the rate as an 80-bit extended float).
inline std::string AiffCBytes(const std::vector<uint8_t>& packets, double rate, int channels) {
  std::string comm;
  PutBig(comm, static_cast<uint64_t>(channels), 2);
  PutBig(comm, packets.size() / (34u * channels), 4);
  PutBig(comm, 16, 2);
  int exponent = 0;
  const double mantissa = std::frexp(rate, &exponent);  // rate = mantissa × 2^exponent
  PutBig(comm, static_cast<uint64_t>(16383 + exponent - 1), 2);
  PutBig(comm, static_cast<uint64_t>(std::ldexp(mantissa, 64)), 8);
  comm += "ima4";
  comm += std::string("\x0dIMA 4:1 ADPCM", 14);  // a counted name of even length
  std::string body = "AIFC";
  body += "FVER";
  PutBig(body, 4, 4);
  PutBig(body, 0xA2805140, 4);
  body += "COMM";
  PutBig(body, comm.size(), 4);
  body += comm;
  body += "SSND";
  PutBig(body, packets.size() + 8, 4);
  PutBig(body, 0, 4);
  PutBig(body, 0, 4);
  body.append(packets.begin(), packets.end());
  std::string out = "FORM";
  PutBig(out, body.size(), 4);
  return out + body;
}

// Mono 16-bit PCM of a sine tone, held in memory.
class TToneSource : public TSoundDataSource {
 public:
  TToneSource(double seconds, int rate = 22050) : rate(rate) {
    const std::vector<int16_t> samples = Sine(static_cast<int>(seconds * rate), 1, 50.0, 12000);
    for (int16_t s : samples) {
      pcm.push_back(static_cast<uint8_t>(s & 0xFF));
      pcm.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
    }
  }
  unsigned Read(void* buffer, unsigned offset, unsigned length) override {
    if (offset >= pcm.size()) return 0;
    const unsigned count = std::min<unsigned>(length, static_cast<unsigned>(pcm.size()) - offset);
    std::memcpy(buffer, pcm.data() + offset, count);
    return count;
  }
  int64_t GetLength() const override { return static_cast<int64_t>(pcm.size()); }
  int GetRate() const override { return rate; }
  int GetChannels() const override { return 1; }
  double GetDuration() const override { return pcm.size() / 2.0 / rate; }

 private:
  std::vector<uint8_t> pcm;
  int rate;
};

// Calls step every few milliseconds until done answers true or the time runs out; answers
// the milliseconds it took, -1 on time-out.
template <typename TDone, typename TStep>
int WaitUntil(TDone done, TStep step, int timeoutMs = 3000) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const int elapsed = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - start)
                                             .count());
    if (done()) return elapsed;
    if (elapsed > timeoutMs) return -1;
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace FW51::soundtest
