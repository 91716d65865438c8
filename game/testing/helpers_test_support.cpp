/*
 * Puts a bistro with the helpers' fixture into the asset folder and gives tests two shortcuts, one
 * that writes a level and one that seats a party. SetUp runs the harness's own set-up, then writes
 * the restaurant, then the fixture, so that a fixture file of the same name replaces the
 * harness's. A level has to be written before the test starts stepping parties in.
 */
#include "game/testing/helpers_test_support.h"

#include <fstream>
#include <regex>
#include <sstream>

#include "testing/test_support.h"

namespace helpers_test {

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void HelpersTest::SetUp() {
  SimTest::SetUp();
  WriteRestaurant();
  PutFixture();
}

void HelpersTest::PutFixture() {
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
        // A comment, an empty line or a line without a name and two numbers is skipped.
        if (line.empty() || line[0] == '#' || !(fields >> picture >> w >> h)) continue;
        PutPicture(picture, w, h);
      }
      continue;
    }
    Put(name == "setup.xml" ? std::string(sim_test::kFolder) + name : name, text);
    std::smatch match;
    if (std::regex_search(text, match, sheet)) {
      // The picture goes beside the file that names it: "a/b.xml" gives "a/", and a name without a
      // slash gives an empty folder, as npos + 1 is 0.
      const std::string folder = name.substr(0, name.rfind('/') + 1);
      Put(folder + match[1].str(), kxtest::PngHeader(static_cast<unsigned>(std::stoi(match[2])),
                                                     static_cast<unsigned>(std::stoi(match[3]))));
    }
  }
}

void HelpersTest::Level(const std::vector<std::string>& rows, const std::string& features,
                        const std::vector<sim_test::TGroupSpec>& groups) {
  Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
      sim_test::CareerLevel(100, sim_test::LayoutText(rows, features), groups));
}

void HelpersTest::SeatWhenHere(int partyId, int tableId) {
  // Table and seat are used only once the party exists; a failed assertion leaves just this
  // method.
  ASSERT_TRUE(StepUntil([&] { return Party(partyId) != nullptr; }));
  Seat(partyId, Table(tableId)->GetStationId());
  Step();
  ASSERT_TRUE(IsSeated(Party(partyId))) << partyId;
}

}  // namespace helpers_test
