/*
 * Checks TSoundSpooler::Fill against a made-up source whose bytes reveal their own offset, so that
 * a gap, a repeat or a wrong order shows in a plain buffer comparison. No test sets an owner or a
 * listener, so entries end without notices and no sound manager is needed. Ramp builds the bytes
 * expected from one stretch of an entry, and the tests string such stretches together.
 */
#include "sound/sound_spooler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sound/sound_data_source.h"

namespace FW51 {
namespace {

// PCM bytes 1, 2, 3, ... (never 0, so that padding shows).
class TRampSource : public TSoundDataSource {
 public:
  // size is the length the source claims, shortAt the offset where Read stops giving data; by
  // default the two agree. Sizes must stay at 255 or less, since the byte at offset 255 would wrap
  // to 0 and look like padding.
  explicit TRampSource(unsigned size, unsigned shortAt = UINT32_MAX)
      : size(size), shortAt(shortAt) {}
  unsigned Read(void* buffer, unsigned offset, unsigned length) override {
    ++reads;
    const unsigned end = std::min(size, shortAt);
    if (offset >= end) return 0;
    const unsigned count = std::min(length, end - offset);
    for (unsigned i = 0; i < count; ++i) static_cast<uint8_t*>(buffer)[i] = uint8_t(1 + offset + i);
    return count;
  }
  int64_t GetLength() const override { return size; }
  int GetRate() const override { return 11025; }
  int GetChannels() const override { return 1; }
  // Mono 16-bit samples at 11025 Hz make 22050 bytes a second.
  double GetDuration() const override { return size / 22050.0; }

  unsigned size;
  unsigned shortAt;  // the data really ends here
  int reads = 0;
};

std::vector<uint8_t> Ramp(unsigned from, unsigned count) {
  std::vector<uint8_t> bytes;
  for (unsigned i = 0; i < count; ++i) bytes.push_back(uint8_t(1 + from + i));
  return bytes;
}

TEST(SoundSpoolerTest, WithoutLoopTheEntryEndsAndTheRestIsSilence) {
  TSoundSpooler spooler(std::make_shared<TRampSource>(100), nullptr);
  EXPECT_EQ(spooler.GetRate(), 11025);
  EXPECT_EQ(spooler.GetChannels(), 1);
  std::vector<uint8_t> buffer(64, 0xEE);
  unsigned filled = 0;
  EXPECT_TRUE(spooler.Fill(64, buffer.data(), filled, false));
  EXPECT_EQ(filled, 64u);
  EXPECT_EQ(buffer, Ramp(0, 64));
  // Non-zero again, so that the silence after the last 100 - 64 = 36 bytes must come from Fill.
  std::fill(buffer.begin(), buffer.end(), 0xEE);
  EXPECT_FALSE(spooler.Fill(64, buffer.data(), filled, false));
  EXPECT_EQ(filled, 36u);
  std::vector<uint8_t> expected = Ramp(64, 36);
  expected.resize(64, 0);
  EXPECT_EQ(buffer, expected);
  EXPECT_EQ(spooler.GetEntryCount(), 0u);
  EXPECT_EQ(spooler.GetRate(), 0);
  EXPECT_FALSE(spooler.Fill(64, buffer.data(), filled, false));
  EXPECT_EQ(filled, 0u);
}

TEST(SoundSpoolerTest, ALoopContinuesWithTheStartWithoutAGap) {
  TSoundSpooler spooler(std::make_shared<TRampSource>(100), nullptr);
  std::vector<uint8_t> buffer(250);
  unsigned filled = 0;
  EXPECT_TRUE(spooler.Fill(250, buffer.data(), filled, true));
  EXPECT_EQ(filled, 250u);
  // Two whole passes and a half: 100 + 100 + 50 = 250, which leaves the position at 50.
  std::vector<uint8_t> expected = Ramp(0, 100);
  for (uint8_t b : Ramp(0, 100)) expected.push_back(b);
  for (uint8_t b : Ramp(0, 50)) expected.push_back(b);
  EXPECT_EQ(buffer, expected);
  EXPECT_EQ(spooler.GetPosition(), 50u);
  spooler.Rewind();
  EXPECT_EQ(spooler.GetPosition(), 0u);
}

TEST(SoundSpoolerTest, AShortReadEndsTheEntryLikeItsEnd) {
  auto source = std::make_shared<TRampSource>(100, 30);
  TSoundSpooler spooler(source, nullptr);
  std::vector<uint8_t> buffer(80);
  unsigned filled = 0;
  EXPECT_TRUE(spooler.Fill(80, buffer.data(), filled, true));  // loops at the real end
  EXPECT_EQ(filled, 80u);
  // The source claims 100 bytes but stops at 30, so the 80 are made of 30 + 30 + 20; this is the
  // second pass.
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 30, buffer.begin() + 60), Ramp(0, 30));
  // The source can be shared because the read position belongs to the spooler.
  EXPECT_FALSE(TSoundSpooler(source, nullptr).Fill(80, buffer.data(), filled, false));
  EXPECT_EQ(filled, 30u);
}

TEST(SoundSpoolerTest, ALoopWithoutDataEndsInsteadOfSpinning) {
  // The first source has length 0 and is not read at all; the second claims 100 bytes and gives
  // none at its one read.
  for (auto source : {std::make_shared<TRampSource>(0), std::make_shared<TRampSource>(100, 0)}) {
    TSoundSpooler spooler(source, nullptr);
    std::vector<uint8_t> buffer(64, 0xEE);
    unsigned filled = 7;
    EXPECT_FALSE(spooler.Fill(64, buffer.data(), filled, true));
    EXPECT_EQ(filled, 0u);
    EXPECT_EQ(buffer, std::vector<uint8_t>(64, 0));
    EXPECT_LE(source->reads, 1);
  }
}

TEST(SoundSpoolerTest, EntriesFollowEachOther) {
  TSoundSpooler spooler(std::make_shared<TRampSource>(10), nullptr);
  spooler.Append(std::make_shared<TRampSource>(20), nullptr);
  spooler.Append(nullptr, nullptr);  // nothing to play: not queued
  EXPECT_EQ(spooler.GetEntryCount(), 2u);
  std::vector<uint8_t> buffer(40);
  unsigned filled = 0;
  EXPECT_FALSE(spooler.Fill(40, buffer.data(), filled, false));
  EXPECT_EQ(filled, 30u);
  std::vector<uint8_t> expected = Ramp(0, 10);
  for (uint8_t b : Ramp(0, 20)) expected.push_back(b);
  expected.resize(40, 0);
  EXPECT_EQ(buffer, expected);
}

}  // namespace
}  // namespace FW51
