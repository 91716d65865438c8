#include "game/testing/reach_scan_test_support.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <lua.hpp>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <utility>

#include "game/testing/app_test_support.h"
#include "game/testing/reach_scan_cpp_test_support.h"
#include "game/testing/reach_scan_lua_test_support.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace reach_scan {

namespace {

namespace fs = std::filesystem;

// The functions of Lua that run Lua text or open a window file (the standard library's);
// ReadFile, DoModal and the like hand on to them.
constexpr const char* kLuaTextRunners[] = {"loadstring"};
constexpr const char* kLuaFileRunners[] = {"dofile"};

// Where a table stands: the unit of a local table (null for a global's) and its path; the
// tables a text does not name stand by their unit with an empty path.
using TTableKey = std::pair<const TLuaUnit*, std::string>;
// A table's field.
using TFieldKey = std::pair<TTableKey, std::string>;

TTableKey KeyOf(const TLuaUnit& unit, const TLuaTableRef& table) {
  switch (table.kind) {
    case TLuaTableRef::kGlobal:
      return {nullptr, table.path};
    case TLuaTableRef::kLocal:
      return {&unit, table.path};
    case TLuaTableRef::kUnknown:
      break;
  }
  return {&unit, {}};
}

// The runners of Lua: the standard library's, and every named function that hands one of its
// parameters to a runner. A field's call runs a runner kept in that table's field; a call of a
// field of a table the text does not name, one kept in a table handed on.
class TLuaRunners {
 public:
  explicit TLuaRunners(const std::vector<const TLuaUnit*>& units)
      : textGlobals(std::begin(kLuaTextRunners), std::end(kLuaTextRunners)),
        fileGlobals(std::begin(kLuaFileRunners), std::end(kLuaFileRunners)) {
    for (bool grew = true; grew;) {
      grew = false;
      for (const TLuaUnit* unit : units) grew = Grow(*unit) || grew;
    }
  }

  ERunner Of(const TLuaUnit& unit, const TLuaCall& call) const {
    switch (call.kind) {
      case TLuaCall::kGlobal:
        return textGlobals.count(call.name)   ? ERunner::kText
               : fileGlobals.count(call.name) ? ERunner::kFile
                                              : ERunner::kNone;
      case TLuaCall::kField: {
        const TFieldKey key{KeyOf(unit, call.table), call.name};
        const bool local = call.table.kind != TLuaTableRef::kGlobal;
        return textFields.count(key) || (local && textHanded.count(call.name))   ? ERunner::kText
               : fileFields.count(key) || (local && fileHanded.count(call.name)) ? ERunner::kFile
                                                                                 : ERunner::kNone;
      }
      case TLuaCall::kLocal:
        return textLocals.count({&unit, call.local})   ? ERunner::kText
               : fileLocals.count({&unit, call.local}) ? ERunner::kFile
                                                       : ERunner::kNone;
    }
    return ERunner::kNone;
  }

 private:
  bool Grow(const TLuaUnit& unit) {
    bool grew = false;
    for (size_t r = 1; r < unit.regions.size(); ++r) {
      for (const TLuaCall& call : unit.regions[r].calls) {
        const ERunner kind = call.handsParameter ? Of(unit, call) : ERunner::kNone;
        if (kind == ERunner::kNone) continue;
        const bool text = kind == ERunner::kText;
        bool named = false;
        for (const auto& [name, at] : unit.globals) {
          if (at != r) continue;
          named = true;
          grew = (text ? textGlobals : fileGlobals).insert(name).second || grew;
        }
        for (const TLuaField& field : unit.fields) {
          if (field.region != r) continue;
          named = true;
          grew = (text ? textFields : fileFields)
                     .insert({KeyOf(unit, field.table), field.name})
                     .second ||
                 grew;
          const bool handed = field.table.kind == TLuaTableRef::kUnknown ||
                              (field.table.kind == TLuaTableRef::kLocal &&
                               unit.handedTables.count(field.table.path));
          if (handed) grew = (text ? textHanded : fileHanded).insert(field.name).second || grew;
        }
        if (!named) grew = (text ? textLocals : fileLocals).insert({&unit, r}).second || grew;
      }
    }
    return grew;
  }

  std::set<std::string> textGlobals, fileGlobals, textHanded, fileHanded;
  std::set<TFieldKey> textFields, fileFields;
  std::set<std::pair<const TLuaUnit*, size_t>> textLocals, fileLocals;
};

// Reaches Lua: the window files opened, the regions run, and what they call. A function kept in
// a table's field runs when that table's field is called or handed on; when the table itself
// is handed on, its field runs once a field of that name is called on a table the caller does
// not name (a parameter, a local it was given) or fetched by the engine from a table handed to
// it (a button's command).
class TReach {
 public:
  TReach(TSources& out, const TLuaRunners& runners) : out(out), runners(runners) {}

  // Runs the unit's top; owner: the window type whose own code runs it (a window placing itself
  // is not placed).
  void AddUnit(const TLuaUnit& unit, const std::string& owner = {}) {
    if (!owner.empty()) owners[&unit] = owner;
    for (const auto& [name, region] : unit.globals) {
      globals.emplace(name, TPlace{&unit, region});
      if (wantedGlobals.count(name)) Reach({&unit, region});
    }
    for (const TLuaField& field : unit.fields) {
      const TTableKey table = KeyOf(unit, field.table);
      if (field.table.kind == TLuaTableRef::kUnknown) Escape(table);
      AddField({table, field.name}, {{&unit, field.region}, std::nullopt});
    }
    Reach({&unit, 0});
  }

  // A global function of that name runs.
  void WantGlobal(const std::string& name) {
    if (!wantedGlobals.insert(name).second) return;
    const auto [from, to] = globals.equal_range(name);
    for (auto it = from; it != to; ++it) Reach(it->second);
    const auto [storedFrom, storedTo] = storedGlobals.equal_range(name);
    for (auto it = storedFrom; it != storedTo; ++it) Hand(*it->second.unit, it->second.value);
  }

  // A field of that name is called on a table handed on.
  void CallByName(const std::string& name) {
    if (!calledByName.insert(name).second) return;
    const auto [from, to] = fieldsByName.equal_range(name);
    for (auto it = from; it != to; ++it)
      if (escaped.count(it->second)) WantField({it->second, name});
  }

  void Open(const std::string& file) { open.push_back(file); }

  void Run(const std::map<std::string, TLuaUnit>& scripts) {
    while (!queue.empty() || !open.empty()) {
      if (!queue.empty()) {
        const TPlace place = queue.back();
        queue.pop_back();
        Region(place);
        continue;
      }
      const std::string file = open.back();
      open.pop_back();
      if (!out.reached.insert(file).second) continue;
      const auto script = scripts.find(file);
      if (script != scripts.end()) AddUnit(script->second);
    }
  }

 private:
  struct TPlace {
    const TLuaUnit* unit;
    size_t region;
    bool operator<(const TPlace& other) const {
      return std::tie(unit, region) < std::tie(other.unit, other.region);
    }
  };
  // What a global or a field holds: a function's region, or a value stored there.
  struct THeld {
    TPlace place;
    std::optional<TLuaValue> value;
  };
  struct TStored {
    const TLuaUnit* unit;
    TLuaValue value;
  };

  void Reach(const TPlace& place) {
    if (visited.insert(place).second) queue.push_back(place);
  }

  void RunHeld(const THeld& held) {
    if (held.value) {
      Hand(*held.place.unit, *held.value);
    } else {
      Reach(held.place);
    }
  }

  void AddField(const TFieldKey& key, const THeld& held) {
    fields.emplace(key, held);
    fieldsByName.emplace(key.second, key.first);
    fieldsByTable.emplace(key.first, key.second);
    if (wantedFields.count(key) || (escaped.count(key.first) && calledByName.count(key.second)))
      RunHeld(held);
  }

  void WantField(const TFieldKey& key) {
    if (!wantedFields.insert(key).second) return;
    const auto [from, to] = fields.equal_range(key);
    for (auto it = from; it != to; ++it) RunHeld(it->second);
  }

  // The table is handed on: whoever gets it may call its fields.
  void Escape(const TTableKey& table) {
    if (!escaped.insert(table).second) return;
    const auto [from, to] = fieldsByTable.equal_range(table);
    for (auto it = from; it != to; ++it)
      if (calledByName.count(it->second)) WantField({table, it->second});
  }

  void Hand(const TLuaUnit& unit, const TLuaValue& value) {
    switch (value.kind) {
      case TLuaValue::kGlobal:
        WantGlobal(value.name);
        Escape({nullptr, value.name});
        break;
      case TLuaValue::kLocalFunction:
        Reach({&unit, value.region});
        break;
      case TLuaValue::kLocalTable:
        Escape({&unit, value.name});
        break;
      case TLuaValue::kField:
        if (value.table.kind == TLuaTableRef::kUnknown) {
          CallByName(value.name);
        } else {
          const TTableKey table = KeyOf(unit, value.table);
          WantField({table, value.name});
          Escape({table.first, table.second + "." + value.name});
        }
        break;
    }
  }

  void Region(const TPlace& place) {
    const TLuaUnit& unit = *place.unit;
    const TLuaRegion& region = unit.regions[place.region];
    const auto owner = owners.find(&unit);
    const std::string ownType = owner == owners.end() ? std::string() : owner->second;
    for (const TLuaCall& call : region.calls) {
      switch (call.kind) {
        case TLuaCall::kGlobal:
          out.calls.insert(call.name);
          if (call.name != ownType) out.placed.insert(call.name);
          WantGlobal(call.name);
          break;
        case TLuaCall::kLocal:
          Reach({&unit, call.local});
          break;
        case TLuaCall::kField:
          if (call.table.kind != TLuaTableRef::kUnknown)
            WantField({KeyOf(unit, call.table), call.name});
          // A local table may be one handed to the text.
          if (call.table.kind != TLuaTableRef::kGlobal) CallByName(call.name);
          break;
      }
      switch (runners.Of(unit, call)) {
        case ERunner::kText:
          for (const std::string& text : call.strings)
            AddUnit(made.emplace_back(ParseLua(text)), ownType);
          break;
        case ERunner::kFile:
          for (const std::string& text : call.strings)
            for (const std::string& file : ScriptsNamed(text)) open.push_back(file);
          break;
        case ERunner::kFetch:
        case ERunner::kField:
        case ERunner::kNone:
          break;
      }
    }
    for (const TLuaValue& value : region.handed) Hand(unit, value);
    for (const TLuaStore& store : region.stores) {
      if (store.global) {
        storedGlobals.emplace(store.name, TStored{&unit, store.value});
        if (wantedGlobals.count(store.name)) Hand(unit, store.value);
        continue;
      }
      const TTableKey table = KeyOf(unit, store.table);
      if (store.table.kind == TLuaTableRef::kUnknown) Escape(table);
      AddField({table, store.name}, {{&unit, 0}, store.value});
    }
  }

  TSources& out;
  const TLuaRunners& runners;
  std::map<const TLuaUnit*, std::string> owners;
  std::multimap<std::string, TPlace> globals;
  std::multimap<std::string, TStored> storedGlobals;
  std::multimap<TFieldKey, THeld> fields;
  std::multimap<std::string, TTableKey> fieldsByName;
  std::multimap<TTableKey, std::string> fieldsByTable;
  std::set<std::string> wantedGlobals;
  std::set<TFieldKey> wantedFields;
  std::set<TTableKey> escaped;
  std::set<std::string> calledByName;
  std::set<TPlace> visited;
  std::vector<TPlace> queue;
  std::vector<std::string> open;
  // The Lua texts handed to a runner of Lua.
  std::deque<TLuaUnit> made;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sources the build was made from, as its cache names them.
fs::path SourceRoot() {
  static const std::string kKey = "CMAKE_HOME_DIRECTORY:INTERNAL=";
  std::istringstream cache(ReadText(app_test::BuiltAssets().parent_path() / "CMakeCache.txt"));
  for (std::string line; std::getline(cache, line);) {
    if (line.rfind(kKey, 0) == 0) return line.substr(kKey.size());
  }
  return {};
}

bool IsProductSource(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::string text = path.string();
  if (text.find("/testdata/") != std::string::npos || text.find("/testing/") != std::string::npos)
    return false;
  if (name.find("_test") != std::string::npos || name.find("test_support") != std::string::npos)
    return false;
  const std::string ext = path.extension().string();
  return ext == ".cpp" || ext == ".h" || ext == ".lua";
}

// The names of the standard library's globals, which the program does not register.
const std::set<std::string>& StandardGlobals() {
  static const std::set<std::string> names = [] {
    std::set<std::string> out;
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    lua_pushnil(state);
    while (lua_next(state, LUA_GLOBALSINDEX) != 0) {
      if (lua_type(state, -2) == LUA_TSTRING) out.insert(lua_tostring(state, -2));
      lua_pop(state, 1);
    }
    lua_close(state);
    return out;
  }();
  return names;
}

}  // namespace

std::vector<std::string> ScriptsNamed(const std::string& text) {
  static const std::regex script("scripts/[A-Za-z0-9_]+\\.lua");
  std::vector<std::string> out;
  if (text.find("scripts/") == std::string::npos) return out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), script);
       it != std::sregex_iterator(); ++it) {
    out.push_back(it->str());
  }
  return out;
}

TSources ScanSources(const std::vector<TSourceText>& scriptTexts,
                     const std::vector<TSourceText>& product) {
  TSources sources;
  std::map<std::string, TLuaUnit> scripts;
  for (const TSourceText& script : scriptTexts) {
    sources.files.insert(script.path);
    scripts[script.path] = ParseLua(script.text);
  }
  std::deque<TLuaUnit> units;
  std::vector<TSourceText> cppFiles;
  for (const TSourceText& file : product) {
    if (file.path.size() > 4 && file.path.compare(file.path.size() - 4, 4, ".lua") == 0) {
      units.push_back(ParseLua(file.text));
    } else {
      cppFiles.push_back(file);
    }
  }
  const std::vector<THanded> handed = ReadCpp(cppFiles, sources);
  // The Lua texts C++ runs are read as a window file is, each with the window type that runs it.
  std::deque<std::pair<TLuaUnit, std::string>> cppUnits;
  for (const THanded& text : handed) {
    if (text.kind == ERunner::kText) cppUnits.emplace_back(ParseLua(text.text), text.owner);
  }
  std::vector<const TLuaUnit*> all;
  for (const auto& [path, unit] : scripts) all.push_back(&unit);
  for (const TLuaUnit& unit : units) all.push_back(&unit);
  for (const auto& [unit, owner] : cppUnits) all.push_back(&unit);
  const TLuaRunners luaRunners(all);
  TReach reach(sources, luaRunners);
  // The product's own Lua runs as the program starts (its named functions wait for a call), and
  // so does the Lua C++ hands to a runner.
  for (const TLuaUnit& unit : units) reach.AddUnit(unit);
  for (const auto& [unit, owner] : cppUnits) reach.AddUnit(unit, owner);
  for (const THanded& text : handed) {
    switch (text.kind) {
      case ERunner::kFile:
        for (const std::string& file : ScriptsNamed(text.text)) reach.Open(file);
        break;
      case ERunner::kFetch:
        // A global fetched by name to be called (the engine's error handler, an asset list's
        // loader).
        if (IsName(text.text)) {
          sources.calls.insert(text.text);
          reach.WantGlobal(text.text);
        }
        break;
      case ERunner::kField:
        // A field the engine fetches by name from a table handed to it, to call.
        if (IsName(text.text)) reach.CallByName(text.text);
        break;
      case ERunner::kText:
      case ERunner::kNone:
        break;
    }
  }
  reach.Run(scripts);
  return sources;
}

const TSources& BuiltSources() {
  static const TSources sources = [] {
    const fs::path root = SourceRoot();
    std::vector<TSourceText> scripts;
    if (fs::exists(root / "bundle" / "scripts")) {
      for (const auto& entry : fs::directory_iterator(root / "bundle" / "scripts")) {
        if (entry.path().extension() != ".lua") continue;
        scripts.push_back({"scripts/" + entry.path().filename().string(), ReadText(entry.path())});
      }
    }
    // The product's code: the engine, the services, the mobile bridges and the game.
    std::vector<TSourceText> product;
    for (const char* folder : {"kxlib/src", "services", "mobile", "game"}) {
      if (!fs::exists(root / folder)) continue;
      for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        if (!entry.is_regular_file() || !IsProductSource(entry.path())) continue;
        product.push_back({entry.path().string(), ReadText(entry.path())});
      }
    }
    return ScanSources(scripts, product);
  }();
  return sources;
}

bool IsListed(const char* kind, const std::string& name) {
  for (const TUnreached& entry : UnreachedList()) {
    if (std::string_view(entry.kind) == kind && name == entry.name) return true;
  }
  return false;
}

void TRegistered::Look() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  if (!script) return;
  const std::set<std::string>& standard = StandardGlobals();
  lua_State* state = script->GetLuaState();
  lua_pushnil(state);
  while (lua_next(state, LUA_GLOBALSINDEX) != 0) {
    if (lua_type(state, -2) == LUA_TSTRING) {
      const char* name = lua_tostring(state, -2);
      // A window type's global is its constructor, made in Lua.
      if (script->FindWindowType(name)) {
        windowTypes.insert(name);
      } else if (lua_iscfunction(state, -1) && !standard.count(name)) {
        globals.insert(name);
      }
    }
    lua_pop(state, 1);
  }
}

std::vector<std::string> Unreached(const TSources& sources, const TRegistered& registered,
                                   const std::string& road) {
  std::vector<std::string> faults;
  for (const std::string& name : registered.globals) {
    if (sources.calls.count(name) || IsListed(kLuaGlobal, name)) continue;
    faults.push_back(std::string(kLuaGlobal) + " \"" + name + "\" is registered on the road \"" +
                     road +
                     "\", and no reached script or product code calls it: reach it, or list it "
                     "in reach_unreached_test_support.cpp with its reason");
  }
  for (const std::string& name : registered.windowTypes) {
    if (sources.placed.count(name) || IsListed(kWindowType, name)) continue;
    faults.push_back(std::string(kWindowType) + " \"" + name + "\" is registered on the road \"" +
                     road +
                     "\", and no reached window file or product code places it: reach it, or "
                     "list it in reach_unreached_test_support.cpp with its reason");
  }
  return faults;
}

std::vector<std::string> UnopenedFiles(const TSources& sources) {
  std::vector<std::string> faults;
  for (const std::string& file : sources.files) {
    if (sources.reached.count(file) || IsListed(kWindowFile, file)) continue;
    faults.push_back(std::string(kWindowFile) + " \"" + file +
                     "\" is opened by no road of the program: reach it, or list it in "
                     "reach_unreached_test_support.cpp with its reason");
  }
  return faults;
}

void ExpectReached(const TRegistered& registered, const std::string& road) {
  for (const std::string& fault : Unreached(BuiltSources(), registered, road))
    ADD_FAILURE() << fault;
}

}  // namespace reach_scan
