/*
 * Makes OpenAL Soft play into a WAV file and measures what it wrote. A parent test writes the
 * configuration and runs the playing test in a child process, which selects the wave back end; the
 * file is then decoded to mono floats. ReadWav and WrittenSamples share one header parser, which
 * also copes with a file whose sizes are not filled in yet.
 */
#include "testing/wave_recording.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "testing/child_process.h"
#include "testing/test_support.h"

namespace kxtest {

namespace {

// The playing process's longest run: a road through the program takes minutes.
constexpr int kChildTimeoutMs = 15 * 60 * 1000;

// Little-endian, whatever the machine: the bytes 0x44 0xAC give 0xAC44, 44100. The caller checks
// that both bytes exist.
uint16_t U16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

uint32_t U32(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(U16(bytes, at) | uint32_t(U16(bytes, at + 2)) << 16);
}

// The format of a WAV file's header and where its data begins.
struct TWavLayout {
  int format = 0;
  int channels = 0;
  int bits = 0;
  int rate = 0;
  size_t dataAt = 0;
  size_t dataSize = 0;
};

// Walks the chunks after the 12-byte RIFF header and stops at the data chunk. The format chunk has
// to come before it, since channels and bits are still 0 otherwise and the result is false.
bool ReadLayout(const std::string& bytes, TWavLayout& layout) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0) return false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const size_t size = U32(bytes, at + 4);
    const size_t body = at + 8;
    if (id == "fmt " && body + 16 <= bytes.size()) {
      layout.format = U16(bytes, body);
      layout.channels = U16(bytes, body + 2);
      layout.rate = static_cast<int>(U32(bytes, body + 4));
      layout.bits = U16(bytes, body + 14);
      // Extensible: the sub-format's tag.
      if (layout.format == 0xFFFE && body + 26 <= bytes.size()) layout.format = U16(bytes, body + 24);
    } else if (id == "data") {
      layout.dataAt = body;
      // A size of 0 means the header is unfinished, so the data runs to the end of the file. With
      // 1044 bytes and data at 44, both 0 and a too large size give 1000.
      layout.dataSize = std::min(size == 0 ? bytes.size() : size, bytes.size() - body);
      return layout.channels > 0 && layout.bits >= 8;
    }
    // Chunks are padded to an even length: a body of 5 bytes takes up 6.
    at = body + size + (size & 1);
  }
  return false;
}

}  // namespace

bool WriteWaveConfig(const std::string& confPath, const std::string& wavPath, int rate) {
  return WriteFile(confPath, "[general]\ndrivers = wave\nchannels = mono\n"
                             "sample-type = int16\nfrequency = " +
                                 std::to_string(rate) + "\n[wave]\nfile = " + wavPath + "\n");
}

void UseWaveBackEnd(const std::string& confPath) {
  setenv("ALSOFT_CONF", confPath.c_str(), 1);
  // The test main's null back end would win over the file's.
  setenv("ALSOFT_DRIVERS", "wave", 1);
}

bool RunTestInChild(const std::string& filter, const std::string& variable,
                    const std::string& value) {
  TChildProcess child;
  if (!child.Start({"/proc/self/exe", "--gtest_filter=" + filter}, {{variable, value}})) return false;
  const std::optional<int> status = child.Wait(kChildTimeoutMs);
  return status && *status == 0;
}

// Appends to samples without clearing them first. Only 32-bit float and 16-bit integer data are
// decoded.
bool ReadWav(const std::string& path, std::vector<float>& samples, int& rate) {
  std::string bytes;
  TWavLayout layout;
  if (!ReadFile(path, bytes) || !ReadLayout(bytes, layout)) return false;
  rate = layout.rate;
  const int width = layout.bits / 8;
  const size_t frame = static_cast<size_t>(layout.channels * width);
  // Steps by whole frames, 4 bytes for 16-bit stereo; a frame cut short at the end is left out.
  for (size_t at = layout.dataAt; at + frame <= layout.dataAt + layout.dataSize; at += frame) {
    float sum = 0;
    for (int c = 0; c < layout.channels; ++c) {
      const size_t s = at + static_cast<size_t>(c * width);
      if (layout.format == 3 && width == 4) {
        float value;
        const uint32_t raw = U32(bytes, s);
        std::memcpy(&value, &raw, 4);
        sum += value;
      } else if (layout.format == 1 && width == 2) {
        sum += static_cast<float>(static_cast<int16_t>(U16(bytes, s))) / 32768.0f;
      } else {
        return false;
      }
    }
    samples.push_back(sum / static_cast<float>(layout.channels));
  }
  return true;
}

size_t WrittenSamples(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return 0;
  std::ifstream file(path, std::ios::binary);
  // The header alone is parsed, and the length comes from the file's size, so polling a long
  // recording stays cheap.
  std::string head(256, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(file.gcount()));
  TWavLayout layout;
  if (!ReadLayout(head, layout)) return 0;
  const size_t size = static_cast<size_t>(info.st_size);
  const size_t frame = static_cast<size_t>(layout.channels * (layout.bits / 8));
  return size > layout.dataAt ? (size - layout.dataAt) / frame : 0;
}

// Sums in double, so small squares are not lost in a long sum. The samples 0.5 and -0.5 give 0.5.
float Rms(const std::vector<float>& samples, size_t from, size_t to) {
  to = std::min(to, samples.size());
  if (to <= from) return 0.0f;
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

}  // namespace kxtest
