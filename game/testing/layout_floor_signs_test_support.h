#pragma once
// Test support of the layout check of the bundle (bundle_layout_test.cpp) on the floor: the
// signs of every level's floor as a full day shows them (nothing of another table over a
// party's hearts, no flag over another table's flag, each on the screen), and the restaurant's
// fullest floor drawn with every flag at its longest run and a party at every table, checked the
// same, with no button, scoreboard or the money jar over the hearts.
#include "game/sim/game_floor.h"
#include "game/testing/layout_check_test_support.h"

namespace layout_check {

// Every floor of the restaurant's levels as a full day shows it (an endless level's with each
// further layout's tables added): a party at every table with its hearts and order bubble, and
// beside it the flags of the empty tables.
void CheckEveryFloorsSigns(const char* restaurant, TLayoutCheck& check);

// The restaurant's floor of the most seats, placed in the game for the full-floor pictures.
void PlaceFullestFloor(const char* restaurant, TGameFloor& floor);

// Every chair of every table shows its flag with the longest run it counts.
void ShowEveryFlag(TGameFloor& floor);

// A party of as many guests as each eating station seats (six at most) at every one of them,
// in the state given; a station left without a party fails the test.
void SeatEveryStation(TGameFloor& floor, int state);

// The drawn full floor: the signs as the parties show them (their hearts, their order or request
// bubbles), the flags of the tables' chairs, and the run written on each flag inside its badge.
void CheckDrawnFloor(TLayoutCheck& check);

}  // namespace layout_check
