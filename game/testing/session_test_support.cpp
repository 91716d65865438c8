/*
 * Lets tests run the session code over a chosen restaurant list and read what it did as plain
 * text. The fixtures stack: SessionTest adds a game-state recorder and the main Lua state to the
 * text window fixture, and ProgressTest adds the profiles module, a catalogue and the game
 * session. Each SetUp calls its base first and each TearDown calls it last, so a layer can use
 * what lies below it for its whole life.
 */
#include "game/testing/session_test_support.h"

namespace session_test {

// The list is shared, so recorded lines can still be read after the game state has dropped this
// handler.
TStateRecorder::TStateRecorder(std::shared_ptr<std::vector<std::string>> seen)
    : seen(std::move(seen)) {}

bool TStateRecorder::OnState(const FW51::str& name, const FW51::str& value) {
  seen->push_back(std::string(name.c_str()) + "=" + value.c_str());
  return false;
}

TTestCatalog::TTestCatalog(std::vector<TRecord> records) : records(std::move(records)) {}

int TTestCatalog::GetCount() const { return static_cast<int>(records.size()); }

// An index out of range gives an empty name, which also makes GetFirstName work on an empty
// catalogue.
FW51::str TTestCatalog::GetNameAt(int index) const {
  return index >= 0 && index < GetCount() ? records[index].name.c_str() : "";
}

FW51::str TTestCatalog::GetFirstName() const { return GetNameAt(0); }

// Numbers count from 1, and an unknown name gets the count plus one: with three records the last
// is 3 and a stranger is 4. GetLock relies on that to tell a missing name.
int TTestCatalog::GetNumber(const FW51::str& name) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (records[i].name == name.c_str()) return i + 1;
  }
  return GetCount() + 1;
}

// For an unknown name both outputs keep the caller's values.
bool TTestCatalog::GetLock(const FW51::str& name, bool& locked, FW51::str& prerequisite) const {
  const int number = GetNumber(name);
  if (number > GetCount()) return false;
  locked = records[number - 1].lockedByDefault;
  prerequisite = records[number - 1].prerequisite.c_str();
  return true;
}

bool UseBuiltBundle(const std::string& file) {
  const std::filesystem::path bundle =
      std::filesystem::path(kxtest::ArtifactDir()).parent_path() / "assets";
  // Checked before the copy, so a missing file leaves the asset folder and the file map as they
  // were.
  if (!std::filesystem::exists(bundle / file)) {
    ADD_FAILURE() << (bundle / file) << " was not built";
    return false;
  }
  std::filesystem::copy(
      bundle, kxtest::AssetDir(),
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  FW51::ClearFileMap();
  FW51::BuildFileMap();
  return true;
}

std::string CallLua(lua_State* state, const char* function, const std::vector<TLuaArg>& args) {
  // The height is taken before the function is pushed, so LuaResult can tell the call's result
  // from older stack entries.
  const int top = lua_gettop(state);
  lua_getglobal(state, function);
  for (const TLuaArg& arg : args) {
    if (const auto* s = std::get_if<std::string>(&arg)) {
      lua_pushlstring(state, s->data(), s->size());
    } else if (const auto* b = std::get_if<bool>(&arg)) {
      lua_pushboolean(state, *b ? 1 : 0);
    } else {
      lua_pushnumber(state, std::get<double>(arg));
    }
  }
  // On failure Lua leaves the error message in the result's place. The expectation does not stop
  // the test.
  EXPECT_EQ(lua_pcall(state, static_cast<int>(args.size()), 1, 0), 0)
      << function << ": " << lua_tostring(state, -1);
  return LuaResult(state, top);
}

std::vector<std::vector<std::string>> StatusBlocks(const std::vector<std::string>& states,
                                                   const std::string& name) {
  std::vector<std::vector<std::string>> blocks;
  bool inside = false;
  for (const std::string& line : states) {
    if (line == "begin-status=" + name) {
      blocks.emplace_back();
      inside = true;
    }
    // Pushing between the two marker checks keeps both the begin and the end line in the block. A
    // block that never ends runs to the last line.
    if (inside) blocks.back().push_back(line);
    if (line == "end-status=" + name) inside = false;
  }
  return blocks;
}

SessionTest::SessionTest() = default;
SessionTest::~SessionTest() = default;

void SessionTest::SetUp() {
  TextWindowTest::SetUp();
  FW51::TPlatform::SetSetting("encryption", "qpndemoe37");
  FW51::TPlatform::SetSetting("encryptionkey", kKey);
  FW51::TGameState::AddHandler(new TStateRecorder(states));
  main = FW51::GetMainLuaState(script->GetLuaState());
}

void SessionTest::TearDown() {
  FW51::TGameState::DestroyInstance();
  TextWindowTest::TearDown();
}

std::string SessionTest::Eval(const std::string& text) { return EvalLua(main, text); }

std::string SessionTest::Call(const char* function, const std::vector<TLuaArg>& args) {
  return CallLua(main, function, args);
}

ProgressTest::ProgressTest() = default;
ProgressTest::~ProgressTest() = default;

void ProgressTest::SetUp() {
  SessionTest::SetUp();
  TProfilesModule::Create();
  catalog = std::make_unique<TTestCatalog>(std::vector<TTestCatalog::TRecord>{
      {"diner", false, ""}, {"toshiros", true, "diner"}, {"karmas", true, "toshiros"}});
  TGameSession::Create();
}

// Undoes SetUp in reverse, so the session ends before the catalogue and the profiles module go.
void ProgressTest::TearDown() {
  TUnlockManager::Destroy();
  TGameSession::Destroy();
  catalog.reset();
  TProfilesModule::Destroy();
  SessionTest::TearDown();
}

TGameSession& ProgressTest::Session() { return *TGameSession::GetInstance(); }

FW51::TPrefsBase& ProgressTest::Prefs() { return *TProfilesModule::GetInstance()->GetPrefs(); }

// Levels count from 0, so n = 10 saves levels 0 to 9. A failed save leaves only this helper, and
// the calling test runs on.
void ProgressTest::Beat(const char* restaurant, int n, int score, bool expert) {
  for (int level = 0; level < n; ++level) {
    TLevelStats stats;
    stats.score = score;
    stats.goalReached = 1;
    stats.expertReached = expert ? 1 : 0;
    ASSERT_TRUE(Session().SaveLevelStats(restaurant, level, stats));
  }
}

}  // namespace session_test
