#pragma once
// Test support of the helpers, the phone, the podium, the entertainer and the floor effects:
// the headless harness over the fixture bistro, with the helpers' fixture of testdata/helpers
// copied into the asset folder (a setup with the entertainer and its prop, the helpers' art with
// their animations and hand points, the pictures they ask for, the "GrannyConfig" script and a
// window file with the phone's panels "phonebox2" to "phonebox4").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/sim/sim_test_support.h"
#include "testing/test_support.h"

namespace helpers_test {

inline constexpr const char* kFixture = "game/stations/testdata/helpers";

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class HelpersTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    PutFixture();
  }

  // Every file of the fixture; an animation's sheet gets a PNG header of the size its "img"
  // gives, and every line "name w h" of pictures.txt a picture of that size. The setup replaces
  // the harness's.
  static void PutFixture() {
    const std::filesystem::path root = kxtest::SourcePath(kFixture);
    const std::regex sheet("<img name=\"([^\"]+)\" w=\"([0-9]+)\" h=\"([0-9]+)\"");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = std::filesystem::relative(entry.path(), root).generic_string();
      const std::string text = ReadText(entry.path());
      if (name == "pictures.txt") {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
          std::istringstream fields(line);
          std::string picture;
          unsigned w = 0;
          unsigned h = 0;
          if (line.empty() || line[0] == '#' || !(fields >> picture >> w >> h)) continue;
          PutPicture(picture, w, h);
        }
        continue;
      }
      Put(name == "setup.xml" ? std::string(sim_test::kFolder) + name : name, text);
      std::smatch match;
      if (std::regex_search(text, match, sheet)) {
        const std::string folder = name.substr(0, name.rfind('/') + 1);
        Put(folder + match[1].str(), kxtest::PngHeader(static_cast<unsigned>(std::stoi(match[2])),
                                                       static_cast<unsigned>(std::stoi(match[3]))));
      }
    }
  }

  // Level 1 of the bistro: the floor rows and the feature marks, the groups (by default one
  // that comes after ten minutes, so the restaurant does not close while a test runs).
  static void Level(const std::vector<std::string>& rows, const std::string& features = "",
                    const std::vector<sim_test::TGroupSpec>& groups = {{600000}}) {
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        sim_test::CareerLevel(100, sim_test::LayoutText(rows, features), groups));
  }

  // Steps until the party of the id has arrived, then seats it at the table.
  void SeatWhenHere(int partyId, int tableId) {
    ASSERT_TRUE(StepUntil([&] { return Party(partyId) != nullptr; }));
    Seat(partyId, Table(tableId)->GetStationId());
    Step();
    ASSERT_TRUE(IsSeated(Party(partyId))) << partyId;
  }
};

}  // namespace helpers_test
