#pragma once
// Test support of the reach check: what the product's sources and the bundle's window files call
// and place, read once per process, and the Lua globals and window types a running program
// registers, gathered screen by screen. A global counts as called only at a call of it in Lua
// that the program runs: the name followed by "(", a string or a table constructor, not after
// "." or ":", not in a string or a comment, not where a local of that name stands. Lua runs where
// a reached window file, the product's own Lua or a C++ text handed to a runner (DoLuaString and
// the functions that hand their text on to it) holds it. A named function's body runs once the
// function is called, or (defined in Lua) handed on: an argument, a table constructor's value, a
// value returned, or a value kept in a local, a global or a field that is called or handed on in
// turn; a name only tested or compared runs nothing. A function kept in a table's field runs
// where that table's field is called (Panel.Hidden(), Panel:Hidden(), self:Hidden() in Panel's
// methods) or handed on; once the table itself is handed on, also where a field of that name is
// called on a table the caller does not name (a parameter) or fetched by the engine from a table
// handed to it (a button's "command"). Of C++, only the argument a runner takes its text from
// counts, with its constants as the scope and the file handing it on see them. A window file is
// opened where its name is handed to a runner of files (ReadFile, DoModal, RunScriptInWindow and
// the like); a name in a trace text or in any other call opens nothing. The scan reads the
// sources without running them: a branch never taken, Lua text compiled and never run and a C++
// function nothing calls count as run. Every road test checks what its screens registered
// against this; the names left out of reach stand, each with its reason, in
// reach_unreached_test_support.cpp.
#include <set>
#include <string>
#include <vector>

namespace reach_scan {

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
  std::set<std::string> calls;        // globals called by reached Lua that the program runs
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

// The list of names out of reach (reach_unreached_test_support.cpp).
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

// What the reach check finds out of reach and unlisted: each registered name that no reached
// code calls or places, and each window file no road opens; road names the run in the messages.
std::vector<std::string> Unreached(const TSources& sources, const TRegistered& registered,
                                   const std::string& road);
std::vector<std::string> UnopenedFiles(const TSources& sources);

// Fails the running test for each registered name out of reach (Unreached, on the built
// sources).
void ExpectReached(const TRegistered& registered, const std::string& road);

}  // namespace reach_scan
