#pragma once
// Test support of the floor check of the bundle (bundle_floors_test.cpp and its known-bad
// floors): every floor a player meets opened as the game opens it (each story day of each
// restaurant, each extra level, each endless difficulty with every table its upgrades add and the
// bench, drinks and podium they buy) and checked (floor_check_test_support.h). Every floor of a
// restaurant as a full day shows it is kept half size on one sheet, build/<preset>/artifacts/
// floors/<restaurant>.png, for a person to look at; a floor that fails is kept whole beside it,
// what fails framed in red.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/str.h"
#include "game/sim/customer.h"
#include "game/testing/floor_check_test_support.h"
#include "game/testing/floor_mask_test_support.h"
#include "game/testing/sim_test_support.h"
#include "testing/image_compare.h"

namespace floor_check {

constexpr const char* kFolder = "floors";
constexpr const char* kStoryRestaurants[] = {"diner", "toshiros", "karmas", "museum"};

// Floors are opened as the game opens them: a restaurant's story days one after another in one
// game window, as a player goes from day to day; its endless difficulties in another, with
// every upgrade that places something bought; each extra level on its own.
class BundleFloorsTest : public sim_test::SimTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // What the level's guests order, and the kinds of guest it brings: its schedule run through on
  // a level manager of its own; in endless, the endless list of dishes and the guests of every
  // stage of its definition.
  struct TLevelGuests {
    std::vector<FW51::str> dishes;
    std::vector<std::string> types;
  };
  TLevelGuests LevelGuests();

  // The floor open in the game window, checked; its picture kept for the contact sheet, and
  // whole when something failed.
  std::vector<TFault> CheckOpenFloor(const std::string& name);

  // The level of the index anew in the same game window, as the game moves on to it.
  void NextLevel(int level);

  // The restaurant's story days, its endless difficulties with every table the upgrades add,
  // and the extra levels played there.
  std::vector<TFault> CheckRestaurant(const std::string& name);

  // One story day of the restaurant, alone in a game window, changed as opened when a change is
  // given; its picture kept under the name.
  std::vector<TFault> CheckStoryDay(const std::string& name, int day,
                                    const std::string& pictureName,
                                    const std::function<void(TGameFloor&)>& change = nullptr);

  // Every floor checked, half size, four to a row.
  void KeepContactSheet(const std::string& name);

  // Lets the art go while the GL context is there.
  void ReleaseArt();

  TMaskCache cache;
  std::vector<std::pair<std::string, kxtest::TImage>> pictures;
  std::vector<TCustomerArt> keptArt;
  std::set<std::string> keptArtTypes;
};

}  // namespace floor_check
