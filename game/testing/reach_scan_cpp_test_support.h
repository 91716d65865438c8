#pragma once
// The reach scan's reader of C++: the texts the product's C++ hands to runners of Lua and of
// window files, the globals and table fields it fetches to call, and what it registers and
// places (see reach_scan_test_support.h for what counts).
#include <string>
#include <vector>

#include "game/testing/reach_scan_test_support.h"

namespace reach_scan {

// What a runner does with the text handed to it: runs it as Lua, opens the window file it names,
// fetches the global of that name to call it, or fetches the field of that name from a table
// handed to it to call it.
enum class ERunner { kNone, kText, kFile, kFetch, kField };

// The texts of C++ handed to runners, each with what the runner does and the window type whose
// code hands it (empty for none).
struct THanded {
  std::string text;
  std::string owner;
  ERunner kind;
};

// Reads the product's C++ files: adds the names they register and the window types they place
// to sources, and answers the texts they hand to runners.
std::vector<THanded> ReadCpp(const std::vector<TSourceText>& cppFiles, TSources& sources);

}  // namespace reach_scan
