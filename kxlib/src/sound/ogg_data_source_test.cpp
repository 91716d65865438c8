/*
 * Checks the Ogg source and its builder against small files generated for each test: name lookup,
 * the choice between decoder and PCM, equal output from the three ways of reading, and the
 * handling of bad data. The fixture captures trace lines, so tests can assert both a message and
 * its absence. Files are written first, then the assets are scanned, and only then are sounds
 * opened.
 */
#include "sound/ogg_data_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/file.h"
#include "core/platform.h"
#include "core/system.h"
#include "sound/mem_data_source.h"
#include "sound/sound_test_fixtures.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

class OggDataSourceTest : public testing::Test {
 protected:
  // The table test leaves the setting at "1"; resetting it here keeps that from reaching the next
  // test.
  void TearDown() override {
    ClearFileMap();
    TPlatform::SetSetting("keepogguncompressed", "");
  }

  // Reads from offset 0 in fixed steps until a read comes back short, as a player would. A sound
  // whose length is an exact multiple of the step costs one more read, which returns 0.
  std::vector<uint8_t> ReadAll(TSoundDataSource& source, unsigned step) {
    std::vector<uint8_t> all;
    std::vector<uint8_t> buffer(step);
    for (unsigned offset = 0;;) {
      const unsigned got = source.Read(buffer.data(), offset, step);
      all.insert(all.end(), buffer.begin(), buffer.begin() + got);
      offset += got;
      if (got < step) return all;
    }
  }

  std::vector<std::string> lines;
  // Declared after the vector it appends to, so it is destroyed before it.
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
};

TEST_F(OggDataSourceTest, OpensTheNameElseTheNameWithOgg) {
  soundtest::MakeOgg("music.ogg", 0.5);
  soundtest::ScanAssets();
  TOggDataSourceBuilder& builder = TOggDataSourceBuilder::GetInstance();
  std::shared_ptr<TSoundDataSource> source = builder.Create("music", true);
  ASSERT_NE(source, nullptr);
  // The duration tells which file was opened: 0.5 seconds for music.ogg here, 0.25 for the plain
  // "music" below.
  EXPECT_NEAR(source->GetDuration(), 0.5, 1e-3);

  // A file named exactly "music" wins over music.ogg.
  soundtest::MakeOgg("music", 0.25);
  soundtest::ScanAssets();
  source = builder.Create("music", true);
  ASSERT_NE(source, nullptr);
  EXPECT_NEAR(source->GetDuration(), 0.25, 1e-3);
  EXPECT_EQ(builder.Create("nothing", true), nullptr);
  EXPECT_TRUE(lines.empty());  // a missing file is no message
}

TEST_F(OggDataSourceTest, ShortInMemorySoundsBecomePcm) {
  soundtest::MakeOgg("short.ogg", 1.99);
  soundtest::MakeOgg("long.ogg", 2.0);
  soundtest::ScanAssets();
  TOggDataSourceBuilder& builder = TOggDataSourceBuilder::GetInstance();
  // The two files sit on either side of the two-second limit. The rows show that the setting
  // matters only for long in-memory sounds, and that streaming never yields PCM.
  const struct {
    const char* name;
    bool stream;
    const char* keep;
    bool pcm;
  } cases[] = {
      {"short.ogg", false, "", true}, {"long.ogg", false, "", false},
      {"long.ogg", false, "1", true}, {"short.ogg", true, "", false},
      {"long.ogg", true, "1", false},
  };
  for (const auto& c : cases) {
    TPlatform::SetSetting("keepogguncompressed", c.keep);
    std::shared_ptr<TSoundDataSource> source = builder.Create(c.name, c.stream);
    ASSERT_NE(source, nullptr) << c.name;
    // Both casts are checked, so a source of some third type would fail too.
    EXPECT_EQ(dynamic_cast<TMemDataSource*>(source.get()) != nullptr, c.pcm) << c.name << c.keep;
    EXPECT_EQ(dynamic_cast<TOggDataSource*>(source.get()) != nullptr, !c.pcm) << c.name << c.keep;
  }
  // The last row left the setting on, so this is the PCM copy and its length counts bytes really
  // decoded: 2 seconds × 22,050 frames × 2 bytes = 88,200.
  std::shared_ptr<TSoundDataSource> longOne = builder.Create("long.ogg", false);
  EXPECT_DOUBLE_EQ(longOne->GetDuration(), 2.0);
  EXPECT_EQ(longOne->GetLength(), 44100 * 2);
  EXPECT_EQ(longOne->GetRate(), 22050);
  EXPECT_EQ(longOne->GetChannels(), 1);
}

TEST_F(OggDataSourceTest, StreamedMemoryAndPcmDecodeAlike) {
  soundtest::MakeOgg("tone.ogg", 0.5, 22050, 2);
  soundtest::ScanAssets();
  TOggDataSource streamed;
  TOggDataSource inMemory;
  ASSERT_TRUE(streamed.Open("tone.ogg", true));
  ASSERT_TRUE(inMemory.Open("tone", false));
  EXPECT_EQ(streamed.GetChannels(), 2);
  const std::vector<uint8_t> a = ReadAll(streamed, 4096);
  // A different step from the streamed read shows that the output does not depend on how reads are
  // cut up.
  const std::vector<uint8_t> b = ReadAll(inMemory, 1000);
  EXPECT_EQ(a.size(), static_cast<size_t>(streamed.GetLength()));
  // Half a second at 22,050 Hz is 11,025 frames of 4 bytes.
  EXPECT_EQ(a.size(), 11025u * 4);
  EXPECT_EQ(a, b);
  // The streamed source stands at its end here, so the copy's first read at 0 must seek back. The
  // 777-byte steps that follow split frames, which a memory copy allows.
  TMemDataSource pcm(streamed);
  EXPECT_EQ(ReadAll(pcm, 777), a);

  // Reading at 0 again seeks back to the first sample; a later offset seeks there.
  std::vector<uint8_t> again(64);
  ASSERT_EQ(streamed.Read(again.data(), 0, 64), 64u);
  EXPECT_TRUE(std::equal(again.begin(), again.end(), a.begin()));
  ASSERT_EQ(streamed.Read(again.data(), 8000, 64), 64u);
  EXPECT_TRUE(std::equal(again.begin(), again.end(), a.begin() + 8000));
  EXPECT_EQ(streamed.Read(again.data(), static_cast<unsigned>(a.size()), 64), 0u);
  // Past the end after a read at the start: nothing, not what follows the start.
  ASSERT_EQ(streamed.Read(again.data(), 0, 64), 64u);
  // 4000 bytes past the end is frame 12,025 of 11,025, so the seek fails.
  EXPECT_EQ(streamed.Read(again.data(), static_cast<unsigned>(a.size()) + 4000, 64), 0u);
  // Recovery after that failed seek: the decoder must seek again, to frame 100, and not go on from
  // wherever it was left.
  ASSERT_EQ(streamed.Read(again.data(), 400, 64), 64u);
  EXPECT_TRUE(std::equal(again.begin(), again.end(), a.begin() + 400));
}

TEST_F(OggDataSourceTest, RefusedDataIsTracedAndGivesNull) {
  ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/bad.ogg", std::string(5000, 'x')));
  ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/empty.ogg", ""));
  soundtest::ScanAssets();
  for (bool stream : {true, false}) {
    lines.clear();
    EXPECT_EQ(TOggDataSourceBuilder::GetInstance().Create("bad.ogg", stream), nullptr);
    EXPECT_EQ(TOggDataSourceBuilder::GetInstance().Create("empty.ogg", stream), nullptr);
    // One line for each of the two files, in both modes; the empty one goes through the same
    // refusal as the garbage.
    EXPECT_EQ(lines, (std::vector<std::string>{"OGG file could not be opened",
                                               "OGG file could not be opened"}));
  }
}

TEST_F(OggDataSourceTest, DamagedDataEndsTheStream) {
  const std::string path = soundtest::MakeOgg("whole.ogg", 1.0);
  std::string bytes;
  ASSERT_TRUE(kxtest::ReadFile(path, bytes));
  // Cut in the middle, and scrambled in the middle.
  ASSERT_TRUE(
      kxtest::WriteFile(kxtest::AssetDir() + "/cut.ogg", bytes.substr(0, bytes.size() / 2)));
  std::string scrambled = bytes;
  // XOR with a nonzero value changes every one of the 400 bytes, so the damage does not depend on
  // what the file held.
  for (size_t i = scrambled.size() / 3; i < scrambled.size() / 3 + 400; ++i) scrambled[i] ^= 0x5A;
  ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/scrambled.ogg", scrambled));
  soundtest::ScanAssets();
  for (const char* name : {"cut.ogg", "scrambled.ogg"}) {
    for (bool stream : {true, false}) {
      TOggDataSource source;
      if (!source.Open(name, stream)) continue;  // refusing is fine too
      const std::vector<uint8_t> all = ReadAll(source, 8192);
      // The whole second would be 44,100 bytes. Damage must shorten the result, yet still leave
      // whole 16-bit samples.
      EXPECT_LT(all.size(), 22050u * 2) << name;
      EXPECT_EQ(all.size() % 2, 0u) << name;
    }
  }
}

}  // namespace
}  // namespace FW51
