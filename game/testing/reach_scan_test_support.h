#pragma once
// Test support of the reach check: what the product's sources and the bundle's window files call
// and place, read once per process, and the Lua globals and window types a running program
// registers, gathered screen by screen. A name counts as called only where Lua that the program
// runs names it: a reached window file, the product's own Lua, a C++ text handed to the script to
// run (a trace or format text is no call), and the body of a global Lua function only once that
// function is itself called. Every road test checks what its screens registered against this; the
// names left out of reach stand, each with its reason, in reach_check_unreached.inc.
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace reach_scan {

// A Lua text taken apart: the names in its code, each with the first character after it (spaces
// skipped), and its strings. Comments are dropped.
struct TLuaText {
  std::vector<std::pair<std::string, char>> names;
  std::vector<std::string> strings;
};

TLuaText ScanLua(const std::string& text);

// The string literals of a C++ text (raw strings included), comments and characters skipped.
std::vector<std::string> CppStrings(const std::string& text);

// The window files a text names ("scripts/x.lua").
std::vector<std::string> ScriptsNamed(const std::string& text);

// One file's text, named by its path.
struct TSourceText {
  std::string path;
  std::string text;
};

// What the product's sources and the bundle's scripts say, seen from the window files the
// program opens.
struct TSources {
  std::set<std::string> files;        // every window file, as "scripts/x.lua"
  std::set<std::string> reached;      // the ones opened on some road
  std::set<std::string> calls;        // names called by reached Lua that the program runs
  std::set<std::string> placed;       // window types placed by reached Lua or by C++
  std::set<std::string> registrable;  // names the product's C++ registers (globals, window types)
};

// Scans the window files (path "scripts/x.lua") and the product's sources (.cpp, .h, .lua).
TSources ScanSources(const std::vector<TSourceText>& scripts,
                     const std::vector<TSourceText>& product);

// The sources the build was made from, scanned once per process.
const TSources& BuiltSources();

// Names out of reach, each with why. Kinds: window file, Lua global, window type.
struct TUnreached {
  const char* kind;
  const char* name;
  const char* reason;
};

inline constexpr const char kWindowFile[] = "window file";
inline constexpr const char kLuaGlobal[] = "Lua global";
inline constexpr const char kWindowType[] = "window type";

// The list beside the reach check.
const std::vector<TUnreached>& UnreachedList();
bool IsListed(const char* kind, const std::string& name);

// The names a running program registers, gathered from look to look: a screen registers its own
// while it is open.
struct TRegistered {
  std::set<std::string> globals;
  std::set<std::string> windowTypes;

  // Reads the C-function globals and window types of the window manager's script now.
  void Look();
};

// Fails the running test for each registered name that no reached code calls or places and the
// list does not hold; road names the run in the message.
void ExpectReached(const TRegistered& registered, const std::string& road);

}  // namespace reach_scan
