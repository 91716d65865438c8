/*
 * Checks which builder and file name the registry picks, then how TMemDataSource copies another
 * source. The fixture registers recording builders that never open a file, so the name handed to
 * Create is the evidence of the choice. Each registry test first writes its files and rescans the
 * assets, since the lookups go by the file map that the fixture clears afterwards. The memory
 * tests need no files: their counting source makes each byte predictable from its offset.
 */
#include "sound/sound_data_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/file.h"
#include "sound/ima4_data_source.h"
#include "sound/mem_data_source.h"
#include "sound/ogg_data_source.h"
#include "sound/sound_test_fixtures.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

// PCM bytes 0, 1, 2, ... of a given length.
class TCountingSource : public TSoundDataSource {
 public:
  // A negative claim means an honest source whose GetLength answers size. Another value makes
  // GetLength disagree with what Read delivers, which still ends at size.
  explicit TCountingSource(unsigned size, int64_t claimed = -1)
      : size(size), claimed(claimed < 0 ? size : claimed) {}
  unsigned Read(void* buffer, unsigned offset, unsigned length) override {
    // This test must come before the subtraction: the operands are unsigned, so size 300 with
    // offset 4000 would wrap to a huge count.
    if (offset >= size) return 0;
    const unsigned count = std::min(length, size - offset);
    // The pattern repeats every 256 bytes, so offset 290 holds 34.
    for (unsigned i = 0; i < count; ++i) static_cast<uint8_t*>(buffer)[i] = uint8_t(offset + i);
    return count;
  }
  int64_t GetLength() const override { return claimed; }
  int GetRate() const override { return 8000; }
  int GetChannels() const override { return 2; }
  double GetDuration() const override { return 0.5; }

 private:
  unsigned size;
  int64_t claimed;
};

// Records the names it is given.
class TRecordingBuilder : public TSoundDataSourceBuilder {
 public:
  // Succeeds for a name without a file too, so a null from CreateSource means that no builder was
  // asked.
  std::shared_ptr<TSoundDataSource> Create(const str& name, bool stream) override {
    names.emplace_back(name.c_str());
    streams.push_back(stream);
    return std::make_shared<TCountingSource>(4);
  }
  std::vector<std::string> names;
  std::vector<bool> streams;
};

class SoundDataSourceTest : public testing::Test {
 protected:
  void SetUp() override {
    TSoundDataSourceBuilder::Register("ogg", &ogg);
    TSoundDataSourceBuilder::Register("caf", &caf);
  }
  // The registry holds plain pointers to the fixture's builders, so they have to be taken out
  // before the fixture is destroyed.
  void TearDown() override {
    TSoundDataSourceBuilder::Register("ogg", nullptr);
    TSoundDataSourceBuilder::Register("caf", nullptr);
    ClearFileMap();
  }
  void Files(std::initializer_list<const char*> names) {
    // A failed ASSERT_TRUE leaves this helper only, skipping the scan; the calling test still runs
    // on.
    for (const char* name : names)
      ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + name, "x"));
    soundtest::ScanAssets();
  }

  TRecordingBuilder ogg;
  TRecordingBuilder caf;
};

TEST_F(SoundDataSourceTest, CreateSourceByExtensionThenByRegistryOrder) {
  Files({"x.caf", "x.ogg", "y.wav.ogg", "dir.v2/z.ogg"});
  const struct {
    const char* name;
    TRecordingBuilder* builder;
    const char* given;
  } cases[] = {
      {"x", &caf, "x.caf"},                  // "caf" sorts before "ogg"
      {"x.ogg", &ogg, "x.ogg"},              // its own extension
      {"missing.ogg", &ogg, "missing.ogg"},  // a registered extension decides, file or not
      {"y.wav", &ogg, "y.wav.ogg"},          // unregistered: y.wav.caf, then y.wav.ogg
      {"dir.v2/z", &ogg, "dir.v2/z.ogg"},    // a dot in a folder is no extension
  };
  for (const auto& c : cases) {
    // Both recorders start empty for each case, so the checks below see this one lookup alone.
    ogg.names.clear();
    caf.names.clear();
    EXPECT_NE(TSoundDataSourceBuilder::CreateSource(c.name, true), nullptr) << c.name;
    EXPECT_EQ(c.builder->names, std::vector<std::string>{c.given}) << c.name;
    // Together with the check above, this proves that the other builder was not asked at all.
    EXPECT_EQ(ogg.names.size() + caf.names.size(), 1u) << c.name;
  }
  EXPECT_EQ(TSoundDataSourceBuilder::CreateSource("none", false), nullptr);
  EXPECT_EQ(TSoundDataSourceBuilder::CreateSource("none.wav", false), nullptr);
}

TEST_F(SoundDataSourceTest, FindFile) {
  Files({"a.caf", "a.ogg", "b.ogg", "c.wav"});
  // The exact name comes first, so "c.wav" is found although wav has no builder. "c" is not,
  // because only registered extensions are appended. "a.wav" does not exist, so its base "a" is
  // tried with caf before ogg and gives "a.caf".
  const struct {
    const char* name;
    const char* found;
  } cases[] = {
      {"a", "a.caf"},     {"a.ogg", "a.ogg"}, {"a.wav", "a.caf"}, {"b", "b.ogg"},
      {"b.caf", "b.ogg"}, {"c.wav", "c.wav"}, {"c", ""},          {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TSoundDataSourceBuilder::FindFile(c.name), str(c.found)) << c.name;
  }
}

TEST_F(SoundDataSourceTest, LaterRegistrationReplacesAndNullRemoves) {
  Files({"s.ogg"});
  // This builder lives only as long as the test body. The checks are EXPECTs, which do not return
  // early, so the removal further down is reached before it is destroyed.
  TRecordingBuilder other;
  RegisterSoundSource("ogg", &other);
  TSoundDataSourceBuilder::CreateSource("s", true);
  EXPECT_EQ(other.names, std::vector<std::string>{"s.ogg"});
  EXPECT_TRUE(ogg.names.empty());
  RegisterSoundSource("ogg", nullptr);
  EXPECT_EQ(TSoundDataSourceBuilder::CreateSource("s", true), nullptr);
  EXPECT_EQ(TSoundDataSourceBuilder::FindFile("s"), str());
}

TEST_F(SoundDataSourceTest, BothFilesPresentGivesTheIma4Source) {
  // The real builders replace the recorders under the same extensions; TearDown removes them in
  // the same way.
  TSoundDataSourceBuilder::Register("ogg", &TOggDataSourceBuilder::GetInstance());
  TSoundDataSourceBuilder::Register("caf", &TIma4DataSourceBuilder::GetInstance());
  const std::vector<uint8_t> packets =
      soundtest::EncodeIma4(soundtest::Sine(640, 1, 50.0, 8000), 1);
  ASSERT_TRUE(
      kxtest::WriteFile(kxtest::AssetDir() + "/x.caf", soundtest::CafBytes(packets, 22050, 1)));
  soundtest::MakeOgg("x.ogg", 0.2);
  soundtest::ScanAssets();
  std::shared_ptr<TSoundDataSource> source = TSoundDataSourceBuilder::CreateSource("x", false);
  ASSERT_NE(source, nullptr);
  // Both files are readable sounds, so only the concrete type shows that the caf file was the one
  // opened.
  EXPECT_NE(dynamic_cast<TIma4DataSource*>(source.get()), nullptr);
  EXPECT_EQ(TSoundDataSourceBuilder::FindFile("x"), str("x.caf"));
}

TEST(MemDataSourceTest, HoldsWhatTheSourceDelivers) {
  // More than 256 bytes, so the pattern wraps once inside the data.
  TCountingSource source(300);
  TMemDataSource memory(source);
  EXPECT_EQ(memory.GetLength(), 300);
  EXPECT_EQ(memory.GetRate(), 8000);
  EXPECT_EQ(memory.GetChannels(), 2);
  EXPECT_DOUBLE_EQ(memory.GetDuration(), 0.5);
  uint8_t buffer[64] = {};
  // The reads cover the start, a request cut short at the end (300 - 290 = 10 of 64), the last
  // byte, the exact end and an offset far past it.
  const struct {
    unsigned offset, length, expected;
  } reads[] = {{0, 10, 10}, {290, 64, 10}, {299, 1, 1}, {300, 8, 0}, {4000, 8, 0}};
  for (const auto& r : reads) {
    ASSERT_EQ(memory.Read(buffer, r.offset, r.length), r.expected) << r.offset;
    for (unsigned i = 0; i < r.expected; ++i) EXPECT_EQ(buffer[i], uint8_t(r.offset + i));
  }
}

// The copy's length has to come from the bytes Read delivered, 100 in both cases. Reserving the
// claimed size up front would ask for a gigabyte in the first case and could not succeed in the
// second.
TEST(MemDataSourceTest, AFalseLengthClaimCostsNothing) {
  TCountingSource shorter(100, 1 << 30);  // claims a gigabyte, holds 100 bytes
  EXPECT_EQ(TMemDataSource(shorter).GetLength(), 100);
  TCountingSource huge(100, INT64_MAX);
  EXPECT_EQ(TMemDataSource(huge).GetLength(), 100);
}

}  // namespace
}  // namespace FW51
