#pragma once
// Test support of the helpers, the phone, the podium, the entertainer and the floor effects:
// the headless harness over the fixture bistro, with the helpers' fixture of testdata/helpers
// copied into the asset folder (a setup with the entertainer and its prop, the helpers' art with
// their animations and hand points, the pictures they ask for, the "GrannyConfig" script and a
// window file with the phone's panels "phonebox2" to "phonebox4").
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/testing/sim_test_support.h"

namespace helpers_test {

inline constexpr const char* kFixture = "game/stations/testdata/helpers";

// The whole file as bytes; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

class HelpersTest : public sim_test::SimTest {
 protected:
  void SetUp() override;

  // Every file of the fixture; an animation's sheet gets a PNG header of the size its "img"
  // gives, and every line "name w h" of pictures.txt a picture of that size. The setup replaces
  // the harness's.
  static void PutFixture();

  // Level 1 of the bistro: the floor rows and the feature marks, the groups (by default one
  // that comes after ten minutes, so the restaurant does not close while a test runs).
  static void Level(const std::vector<std::string>& rows, const std::string& features = "",
                    const std::vector<sim_test::TGroupSpec>& groups = {{600000}});

  // Steps until the party of the id has arrived, then seats it at the table.
  void SeatWhenHere(int partyId, int tableId);
};

}  // namespace helpers_test
