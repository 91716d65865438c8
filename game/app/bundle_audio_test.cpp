// The built bundle's sounds as the engine reads them: every piece of music (the shared tracks,
// the menu and map tunes, each restaurant's own music) decodes whole with the Ogg reader, lasts
// 20 to 60 seconds and peaks below full scale; every effect lasts under 2 seconds; each
// restaurant's intro jingle decodes and is short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file.h"
#include "game/testing/app_test_support.h"
#include "sound/ogg_data_source.h"

namespace {

namespace fs = std::filesystem;

struct TDecoded {
  bool opened = false;
  double seconds = 0.0;
  int64_t bytes = 0;
  int64_t expectedBytes = 0;
  int peak = 0;
};

// Decodes the whole sound, as the sound thread reads it: in blocks from the start.
TDecoded Decode(const std::string& name) {
  TDecoded decoded;
  FW51::TOggDataSource source;
  if (!source.Open(FW51::str(name.c_str()), false)) return decoded;
  decoded.opened = true;
  decoded.seconds = source.GetDuration();
  decoded.expectedBytes = source.GetLength();
  std::vector<int16_t> block(8192);
  const unsigned size = static_cast<unsigned>(block.size() * sizeof(int16_t));
  for (;;) {
    const unsigned got = source.Read(block.data(), static_cast<unsigned>(decoded.bytes), size);
    for (unsigned i = 0; i < got / sizeof(int16_t); ++i)
      decoded.peak = std::max(decoded.peak, std::abs(static_cast<int>(block[i])));
    decoded.bytes += got;
    if (got < size) break;
  }
  return decoded;
}

// The asset names of the .ogg files below a folder of the bundle whose file name contains
// the part.
std::vector<std::string> OggFiles(const fs::path& assets, const std::string& folder,
                                  const std::string& part = "") {
  std::vector<std::string> names;
  if (!fs::is_directory(assets / folder)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(assets / folder)) {
    if (entry.path().extension() != ".ogg") continue;
    if (entry.path().filename().string().find(part) == std::string::npos) continue;
    names.push_back(fs::relative(entry.path(), assets).generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class BundleAudio : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::is_directory(assets / "audio/music")) << assets;
    FW51::ScanAssetFolder(FW51::str(assets.c_str()), FW51::str("."));
  }
  void TearDown() override { FW51::ClearFileMap(); }

  const fs::path assets = app_test::BuiltAssets();
};

TEST_F(BundleAudio, MusicDecodesWholeLastsTwentyToSixtySecondsAndPeaksBelowFullScale) {
  std::vector<std::string> music = OggFiles(assets, "audio/music");
  const std::vector<std::string> own = OggFiles(assets, "restaurants", "music");
  music.insert(music.end(), own.begin(), own.end());
  // The shared tracks the floor picks from, the menu's and the map's, and each restaurant's own.
  for (const char* name : {"audio/music/music_c.ogg", "audio/music/music_i.ogg",
                           "audio/music/music_j.ogg", "audio/music/music_h.ogg",
                           "restaurants/diner/music.ogg", "restaurants/toshiros/music.ogg",
                           "restaurants/karmas/music.ogg", "restaurants/museum/music.ogg"}) {
    EXPECT_NE(std::find(music.begin(), music.end(), name), music.end()) << name;
  }
  for (const std::string& name : music) {
    SCOPED_TRACE(name);
    const TDecoded decoded = Decode(name);
    ASSERT_TRUE(decoded.opened);
    EXPECT_GE(decoded.seconds, 20.0);
    EXPECT_LE(decoded.seconds, 60.0);
    EXPECT_EQ(decoded.bytes, decoded.expectedBytes);
    EXPECT_LT(decoded.peak, 32767);
    // Not silent: the loudest sample reaches at least a quarter of full scale.
    EXPECT_GT(decoded.peak, 8192);
  }
}

TEST_F(BundleAudio, EffectsAreShortAndJinglesDecode) {
  const std::vector<std::string> effects = OggFiles(assets, "audio/sfx");
  ASSERT_FALSE(effects.empty());
  for (const std::string& name : effects) {
    SCOPED_TRACE(name);
    const TDecoded decoded = Decode(name);
    ASSERT_TRUE(decoded.opened);
    EXPECT_GT(decoded.seconds, 0.0);
    EXPECT_LT(decoded.seconds, 2.0);
    EXPECT_EQ(decoded.bytes, decoded.expectedBytes);
  }
  const std::vector<std::string> jingles = OggFiles(assets, "restaurants", "intro");
  EXPECT_EQ(jingles.size(), 4u) << "one intro jingle a restaurant";
  for (const std::string& name : jingles) {
    SCOPED_TRACE(name);
    const TDecoded decoded = Decode(name);
    ASSERT_TRUE(decoded.opened);
    EXPECT_GE(decoded.seconds, 1.0);
    EXPECT_LE(decoded.seconds, 6.0);
    EXPECT_EQ(decoded.bytes, decoded.expectedBytes);
    EXPECT_LT(decoded.peak, 32767);
  }
}

}  // namespace
