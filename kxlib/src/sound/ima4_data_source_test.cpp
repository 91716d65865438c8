/*
 * Checks the IMA4 decoder against values worked out by hand, then the data source against files
 * built in memory and written to the asset folder. Reference decodes the same packets one by one
 * without the file code, so a difference points to how the source locates, reads or cuts them.
 * Trace lines are collected in the fixture, which lets the tests compare the exact message of a
 * failure or require silence.
 */
#include "sound/ima4_data_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/file.h"
#include "core/system.h"
#include "sound/ima4_file_reader.h"
#include "sound/sound_test_fixtures.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

TEST(Ima4DecodeTest, KnownPacket) {
  // Predictor 0x1280 (0x12 × 256 + the top bit of 0x80), step index 2; then codes 7, 7, 0, 8,
  // then zeros.
  uint8_t packet[34] = {0x12, 0x82, 0x77, 0x80};
  // Of each byte the low half is decoded first, which is why 0x80 gives code 0 and then code 8.
  int16_t out[64];
  DecodeIma4Packet(packet, out, 1);
  // step 9: +1+9+4+2 = 16 → 4752, index 10; step 19: +2+19+9+4 = 34 → 4786, index 18;
  // step 41: code 0 adds 41>>3 = 5 → 4791, index 17; step 37: code 8 subtracts 4 → 4787, 16.
  EXPECT_EQ(out[0], 4752);
  EXPECT_EQ(out[1], 4786);
  EXPECT_EQ(out[2], 4791);
  EXPECT_EQ(out[3], 4787);

  // A negative predictor, and clamping at the top.
  uint8_t low[34] = {0xFF, 0x00};
  DecodeIma4Packet(low, out, 1);
  EXPECT_EQ(out[0], -256 + 0);      // code 0 at step 7 adds 0
  uint8_t high[34] = {0x7F, 0xD8};  // 32640, index 88
  // Code 7 moves the index up by 8; from 88 it has to stay at 88, the last step in the table,
  // while the predictor stays at the 16-bit limit for all 64 samples.
  std::fill(high + 2, high + 34, 0x77);
  DecodeIma4Packet(high, out, 1);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[63], 32767);
}

class Ima4DataSourceTest : public testing::Test {
 protected:
  // The file map and folder roots outlive the fixture, so a root set by one test would otherwise
  // still hold in the next.
  void TearDown() override {
    ClearFileMap();
    SetFolderRoots("", "", "", "");
  }

  // The scan comes after the write so that it covers the new file. A failed ASSERT_TRUE leaves
  // just this helper; the calling test goes on.
  void Write(const char* name, const std::string& bytes) {
    ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + name, bytes));
    soundtest::ScanAssets();
  }

  // The PCM the packets stand for: each packet decoded on its own.
  static std::vector<uint8_t> Reference(const std::vector<uint8_t>& packets, int channels) {
    const size_t count = packets.size() / (34u * channels);
    std::vector<int16_t> samples(count * 64 * channels);
    for (size_t p = 0; p < count; ++p) {
      for (int c = 0; c < channels; ++c) {
        // A packet per channel comes in turn, and each channel fills every channels-th sample. In
        // stereo, packet 1 of channel 1 starts at byte (1 × 2 + 1) × 34 = 102 and its first sample
        // goes to 1 × 64 × 2 + 1 = 129.
        DecodeIma4Packet(&packets[(p * channels + c) * 34], &samples[p * 64 * channels + c],
                         channels);
      }
    }
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
      bytes.push_back(static_cast<uint8_t>(s & 0xFF));
      bytes.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
    }
    return bytes;
  }

  // Declared before the hook that appends to it, so it is built first and destroyed last.
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
};

TEST_F(Ima4DataSourceTest, ReadsA128KiBChunkAsOneThousandTwentyFourPackets) {
  const std::vector<int16_t> tone = soundtest::Sine(1100 * 64, 1, 50.0, 12000);
  const std::vector<uint8_t> packets = soundtest::EncodeIma4(tone, 1);
  Write("tone.caf", soundtest::CafBytes(packets, 22050, 1));
  TIma4DataSource source;
  ASSERT_TRUE(source.Open("tone.caf", true));
  EXPECT_EQ(source.GetRate(), 22050);
  EXPECT_EQ(source.GetChannels(), 1);
  EXPECT_EQ(source.GetLength(), 1100 * 128);
  EXPECT_NEAR(source.GetDuration(), 1100 * 64 / 22050.0, 1e-9);

  // A mono packet decodes to 64 × 2 = 128 bytes, so 131072 bytes take 1024 packets. Of the 140800
  // bytes in all, 9728 remain, which is 76 packets.
  std::vector<uint8_t> chunk(131072);
  ASSERT_EQ(source.Read(chunk.data(), 0, 131072), 131072u);
  const std::vector<uint8_t> expected = Reference(packets, 1);
  EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), expected.begin()));
  // The rest: 76 packets, then nothing.
  EXPECT_EQ(source.Read(chunk.data(), 131072, 131072), 76u * 128);
  // An offset equal to the length is a valid call and reads nothing.
  EXPECT_EQ(source.Read(chunk.data(), 1100 * 128, 16), 0u);

  // The encoder's round trip stays near the tone.
  for (size_t i = 0; i < tone.size(); i += 97) {
    // The stride of 97 shares no factor with 64, so the samples compared fall on changing
    // positions within their packets.
    const int16_t got = static_cast<int16_t>(expected[2 * i] | expected[2 * i + 1] << 8);
    EXPECT_NEAR(got, tone[i], 1200) << i;
  }
  EXPECT_TRUE(lines.empty());
}

TEST_F(Ima4DataSourceTest, OutputDoesNotDependOnHowReadsAreCut) {
  const std::vector<uint8_t> packets =
      soundtest::EncodeIma4(soundtest::Sine(40 * 64, 2, 37.0, 9000), 2);
  Write("stereo.caf", soundtest::CafBytes(packets, 11025, 2));
  TIma4DataSource source;
  ASSERT_TRUE(source.Open("stereo.caf", true));
  EXPECT_EQ(source.GetChannels(), 2);
  const std::vector<uint8_t> expected = Reference(packets, 2);
  ASSERT_EQ(static_cast<int64_t>(expected.size()), source.GetLength());
  // A stereo packet decodes to 256 bytes, so the steps lie just below, at and just above that
  // size. Steps 1 and 3 also begin reads in the middle of a sample, and 5000 spans many packets.
  for (unsigned step : {1u, 3u, 100u, 255u, 256u, 257u, 5000u}) {
    std::vector<uint8_t> all;
    std::vector<uint8_t> buffer(step);
    for (unsigned offset = 0;;) {
      const unsigned got = source.Read(buffer.data(), offset, step);
      all.insert(all.end(), buffer.begin(), buffer.begin() + got);
      offset += got;
      // A short read marks the end. When the step divides the length, as 1 and 256 do, it takes
      // one more read that returns 0.
      if (got < step) break;
    }
    EXPECT_EQ(all, expected) << step;
  }
}

TEST_F(Ima4DataSourceTest, AiffCAndCafGiveTheSameSound) {
  const std::vector<uint8_t> packets =
      soundtest::EncodeIma4(soundtest::Sine(30 * 64, 1, 20.0, 5000), 1);
  // The packet table declares 1910 of the 1920 frames valid. That shortens the duration alone:
  // length and PCM still cover all 30 packets, 3840 bytes, in both files.
  Write("a.caf", soundtest::CafBytes(packets, 44100, 1, 30 * 64 - 10));
  Write("a.aifc", soundtest::AiffCBytes(packets, 44100, 1));
  TIma4DataSource caf, aiff;
  ASSERT_TRUE(caf.Open("a.caf", true));
  ASSERT_TRUE(aiff.Open("a.aifc", true));
  EXPECT_EQ(aiff.GetRate(), 44100);
  EXPECT_EQ(aiff.GetLength(), caf.GetLength());
  // The packet table's valid frames give the duration.
  EXPECT_NEAR(caf.GetDuration(), (30 * 64 - 10) / 44100.0, 1e-9);
  EXPECT_NEAR(aiff.GetDuration(), 30 * 64 / 44100.0, 1e-9);
  std::vector<uint8_t> a(4000), b(4000);
  EXPECT_EQ(caf.Read(a.data(), 0, 4000), 3840u);
  EXPECT_EQ(aiff.Read(b.data(), 0, 4000), 3840u);
  EXPECT_EQ(a, b);
}

TEST_F(Ima4DataSourceTest, FailuresAreTraced) {
  const std::vector<uint8_t> packets =
      soundtest::EncodeIma4(soundtest::Sine(128, 1, 20.0, 5000), 1);
  std::string notIma4 = soundtest::CafBytes(packets, 22050, 1);
  // The first "ima4" is the format tag of the description chunk; with another tag ReadCaf gives up
  // there.
  notIma4.replace(notIma4.find("ima4"), 4, "lpcm");
  std::string threeChannels = soundtest::CafBytes(packets, 22050, 1);
  // Past the 8-byte file header and the 12-byte chunk header, byte 27 is the lowest byte of the
  // big-endian channel count.
  threeChannels[8 + 12 + 27] = 3;  // channels per frame
  std::string noRate = soundtest::CafBytes(packets, 0.0, 1);
  // These are exactly 20 bytes, enough for the file header and one chunk header. The text read as
  // a size runs far past the end, so the walk stops without a description.
  Write("text.caf", "caff, but not really");
  Write("lpcm.caf", notIma4);
  Write("three.caf", threeChannels);
  Write("norate.caf", noRate);
  // Of the description's 32 bytes 10 are left, so the chunk does not fit in the file and the walk
  // ends before reading it.
  Write("head.caf", soundtest::CafBytes(packets, 22050, 1).substr(0, 30));
  // With a user root set, the "user:" name resolves to a path and fails at opening the file; the
  // empty name already fails at the path.
  SetFolderRoots(kxtest::UserDir().c_str(), "", "", "");
  const std::string missing = "user:missing.caf";  // a place, but no file
  const struct {
    const char* name;
    std::string line;
  } cases[] = {
      {"text.caf", "Error opening .ima4 file: text.caf"},
      {"lpcm.caf", "Error opening .ima4 file: lpcm.caf"},
      {"three.caf", "Error opening .ima4 file: three.caf"},
      {"norate.caf", "Error opening .ima4 file: norate.caf"},
      {"head.caf", "Error opening .ima4 file: head.caf"},
      {missing.c_str(), "Error opening audio TFile : " + missing},
      {"", "Error creating URL for audio file: "},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so the comparison also proves that a failure writes one line and no
    // more.
    lines.clear();
    EXPECT_EQ(TIma4DataSourceBuilder::GetInstance().Create(c.name, true), nullptr) << c.name;
    EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.name;
  }
}

TEST_F(Ima4DataSourceTest, ACutDataChunkKeepsItsWholePackets) {
  const std::vector<uint8_t> packets =
      soundtest::EncodeIma4(soundtest::Sine(10 * 64, 1, 20.0, 5000), 1);
  const std::string whole = soundtest::CafBytes(packets, 22050, 1);
  Write("cut.caf", whole.substr(0, whole.size() - 50));  // the last packet and part of another
  TIma4DataSource source;
  ASSERT_TRUE(source.Open("cut.caf", true));
  // The 10 packets take 340 bytes; 290 are left, which hold 8 whole packets (272 bytes) and 18
  // bytes that are dropped.
  EXPECT_EQ(source.GetLength(), 8 * 128);
}

}  // namespace
}  // namespace FW51
