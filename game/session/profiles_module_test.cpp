/*
 * Checks profile handling both directly and through the Lua globals. Some tests use the module's
 * own store and read the file back; others give it a recording store, whose log shows which keys
 * were written, in what order, for which user and with which save flag. The recording store
 * belongs to the fixture and is only borrowed by the module, so the module has to be destroyed
 * before the store is replaced or freed. Lua results are compared as text.
 */
#include "game/session/profiles_module.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/prefs.h"
#include "game/session/options_module.h"
#include "game/testing/session_test_support.h"
#include "sound/sound_manager.h"

namespace {

using FW51::str;
using FW51::TPrefs;
using session_test::SessionTest;

// A store in memory that logs its writes as "<key>=<value>@<user>" with "!" for a save.
class TRecordingPrefs : public FW51::TPrefsBase {
 public:
  int GetUserCount() override { return inner.GetUserCount(); }
  void DeleteUser(int user) override {
    writes.push_back("delete@" + std::to_string(user));
    inner.DeleteUser(user);
  }
  int GetInt(const str& name, int value, int user) override {
    return inner.GetInt(name, value, user);
  }
  void SetInt(const str& name, int value, int user, bool save) override {
    Log(name, std::to_string(value), user, save);
    // The save flag goes into the log only; the inner store gets false, so a write asked to save
    // stays in memory.
    inner.SetInt(name, value, user, false);
  }
  str GetString(const str& name, const str& value, int user) override {
    return inner.GetString(name, value, user);
  }
  void SetString(const str& name, const str& text, int user, bool save) override {
    Log(name, text.c_str(), user, save);
    inner.SetString(name, text, user, false);
  }
  int GetBinary(const str& name, void* buffer, int capacity, int user) override {
    return inner.GetBinary(name, buffer, capacity, user);
  }
  void SetBinary(const str& name, const void* bytes, int length, int user, bool save) override {
    inner.SetBinary(name, bytes, length, user, save);
  }
  // Reports success without saving, as the recorded writes are what the tests look at.
  bool Save() override { return true; }

  std::vector<std::string> writes;

 private:
  void Log(const str& name, const std::string& value, int user, bool save) {
    writes.push_back(std::string(name.c_str()) + "=" + value + "@" + std::to_string(user) +
                     (save ? "!" : ""));
  }
  TPrefs inner{false};
};

class ProfilesModuleTest : public SessionTest {
 protected:
  // The module goes here, before the fixture's members are destroyed, since it still points at the
  // recording store.
  void TearDown() override {
    TProfilesModule::Destroy();
    SessionTest::TearDown();
  }

  // The module over a recording store with the named users.
  TRecordingPrefs& UseRecordingStore(const std::vector<std::string>& names = {}) {
    // Replaces the previous store, so a module made over that one must be gone by now.
    recording = std::make_unique<TRecordingPrefs>();
    for (size_t i = 0; i < names.size(); ++i) {
      // The position in the list becomes the user index. No current user is stored, so
      // GetCurrentUser starts at -1.
      recording->SetString("name", names[i].c_str(), static_cast<int>(i), false);
    }
    // The constructor makes the object the global instance, and Destroy deletes it later without
    // deleting the borrowed store.
    new TProfilesModule(recording.get());
    recording->writes.clear();
    return *recording;
  }
  static TProfilesModule& Profiles() { return *TProfilesModule::GetInstance(); }
  static std::string Stored(const char* key, int user, const char* fallback = "<none>") {
    return Profiles().GetPrefs()->GetString(key, fallback, user).c_str();
  }

  std::unique_ptr<TRecordingPrefs> recording;
};

TEST_F(ProfilesModuleTest, ANewUserOnAFreshStoreIsSavedAndSelected) {
  TProfilesModule::Create();
  ASSERT_NE(TProfilesModule::GetInstance(), nullptr);
  EXPECT_EQ(Call("GetNumUsers"), "0");
  // The absent key gives -1 here, while the name lookup falls back to user 0, who does not exist
  // yet and so has an empty name.
  EXPECT_EQ(Profiles().GetCurrentUser(), -1);
  EXPECT_EQ(Profiles().GetCurrentUserName(), str());

  Call("CreateNewUser", {std::string("Ann")});
  EXPECT_EQ(Profiles().GetNumUsers(), 1);
  EXPECT_EQ(Profiles().GetCurrentUser(), 0);
  EXPECT_EQ(Profiles().GetCurrentUserName(), str("Ann"));

  // The file holds it all.
  TPrefs saved(false);
  EXPECT_EQ(saved.GetUserCount(), 1);
  EXPECT_EQ(std::string(saved.GetString("curuser", "", -1).c_str()), "0");
  EXPECT_EQ(std::string(saved.GetString("name", "", 0).c_str()), "Ann");
  EXPECT_EQ(std::string(saved.GetString("mapShownAlready", "", 0).c_str()), "0");
  EXPECT_EQ(std::string(saved.GetString("profileid", "<none>", 0).c_str()), "");
  EXPECT_EQ(std::string(saved.GetString("musicmute", "", 0).c_str()), "0");
  EXPECT_EQ(std::string(saved.GetString("effectsmute", "", 0).c_str()), "0");
}

TEST_F(ProfilesModuleTest, CreatingAUserWritesInOrderAndCopiesTheMuteSettings) {
  TRecordingPrefs& prefs = UseRecordingStore({"Bo"});
  prefs.SetInt("curuser", 0, -1, false);
  prefs.SetInt("musicmute", 1, 0, false);
  // A 2 is neither 0 nor 1, which shows that the copy keeps the stored number as it is.
  prefs.SetInt("effectsmute", 2, 0, false);
  // Preparing the store was logged as well, so the log is emptied before the call under test.
  prefs.writes.clear();
  Profiles().CreateNewUser("Cy");
  // The name alone is written without a save, since the next write saves. The selection comes
  // last, after the options have been copied from Bo, user 0, to the new user 1.
  EXPECT_EQ(prefs.writes,
            (std::vector<std::string>{"name=Cy@1", "mapShownAlready=0@1!", "profileid=@1!",
                                      "effectsmute=2@1!", "musicmute=1@1!", "curuser=1@-1!"}));
}

TEST_F(ProfilesModuleTest, SelectingNeedsForceForTheCurrentUserAndAnExistingIndex) {
  TRecordingPrefs& prefs = UseRecordingStore({"A", "B", "C"});
  Call("SetCurrentUser", {1.0, false});
  EXPECT_EQ(prefs.writes, std::vector<std::string>{"curuser=1@-1!"});
  // The fraction is dropped, so 1.9 means user 1, who is already selected; without force nothing
  // is written.
  Call("SetCurrentUser", {1.9, false});
  EXPECT_EQ(prefs.writes.size(), 1u);
  Profiles().SetCurrentUser(1, true);
  EXPECT_EQ(prefs.writes.size(), 2u);
  // Force does not lift the range check: with three users 3 is the first index too high, and -2
  // lies below the shared section.
  for (int index : {3, 5, -2}) Profiles().SetCurrentUser(index, true);
  EXPECT_EQ(prefs.writes.size(), 2u);
  // The value -1 passes the check and clears the selection. The name is then read from the shared
  // section, which has none.
  Profiles().SetCurrentUser(-1, true);
  EXPECT_EQ(prefs.writes.back(), "curuser=-1@-1!");
  EXPECT_EQ(Profiles().GetCurrentUser(), -1);
  EXPECT_EQ(Profiles().GetCurrentUserName(), str());
}

TEST_F(ProfilesModuleTest, DeletingAUserSelectsTheOneBeforeOrTheLast) {
  struct Case {
    std::vector<std::string> users;
    int deleted;
    int selected;
    std::string firstName;
  };
  // The selected index counts after the remaining users have moved up. Deleting A leaves B at 0
  // and C at 1, and the last one, 1, is chosen; deleting C chooses 1, which is B; deleting a sole
  // user leaves -1.
  const std::vector<Case> cases = {
      {{"A", "B", "C"}, 0, 1, "B"},
      {{"A", "B", "C"}, 2, 1, "A"},
      {{"A", "B", "C"}, 1, 0, "A"},
      {{"A"}, 0, -1, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted);
    // The module of the previous round still points at the store that the next line replaces.
    TProfilesModule::Destroy();
    TRecordingPrefs& prefs = UseRecordingStore(c.users);
    Call("DeleteUser", {static_cast<double>(c.deleted)});
    EXPECT_EQ(Profiles().GetNumUsers(), static_cast<int>(c.users.size()) - 1);
    EXPECT_EQ(Profiles().GetCurrentUser(), c.selected);
    // Holds for the sole user too, where the selection was -1 already: the write happens because
    // DeleteUser forces it.
    EXPECT_EQ(prefs.writes.back(), "curuser=" + std::to_string(c.selected) + "@-1!");
    EXPECT_EQ(Stored("name", 0), c.firstName);
  }
}

TEST_F(ProfilesModuleTest, NamesInUseIgnoreTheCaseOfAsciiLettersOnly) {
  UseRecordingStore({"ANN", "\xC3\x89va", "Bo"});
  // In the accented name only the ASCII letters may differ in case: "VA" matches "va", but the
  // two-byte capital and small accented letters do not match each other. The whole name counts, so
  // "an" does not find "ANN".
  const std::vector<std::pair<std::string, bool>> cases = {
      {"ann", true}, {"AnN", true}, {"\xC3\x89VA", true}, {"\xC3\xA9va", false},
      {"bo", true},  {"an", false}, {"", false}};
  for (const auto& [name, used] : cases) {
    EXPECT_EQ(Call("IsNameInUse", {name}), used ? "true" : "false") << name;
  }
}

TEST_F(ProfilesModuleTest, AProfileIdIsMadeOnceAndKept) {
  TProfilesModule::Create();
  // Capital hexadecimal digits in groups of 8, 4, 4, 4 and 12; regex_match requires the whole text
  // to fit.
  const std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
  // Without users it belongs to the shared section.
  const std::string shared = Call("GetProfileId");
  EXPECT_TRUE(std::regex_match(shared, uuid)) << shared;
  EXPECT_EQ(Stored("profileid", -1), shared);

  Profiles().CreateNewUser("Ann");
  const std::string first = Call("GetProfileId");
  EXPECT_TRUE(std::regex_match(first, uuid)) << first;
  // The shared id is not handed on: the new user starts with an empty id and gets one of their own
  // at the first request.
  EXPECT_NE(first, shared);
  EXPECT_EQ(Call("GetProfileId"), first);
  // Read through a second store, so the id has reached the file and not just the live store.
  EXPECT_EQ(std::string(TPrefs(false).GetString("profileid", "", 0).c_str()), first);
}

TEST_F(ProfilesModuleTest, RenamingAndGlobalFlags) {
  TRecordingPrefs& prefs = UseRecordingStore();
  // Without "curuser" the rename goes to user 0, making it.
  Call("ChangeCurrentUserName", {std::string("Dee")});
  // A single saved write does it: storing a name in section 0 is enough to raise the user count
  // from 0 to 1.
  EXPECT_EQ(prefs.writes, std::vector<std::string>{"name=Dee@0!"});
  EXPECT_EQ(Profiles().GetNumUsers(), 1);
  EXPECT_EQ(Profiles().GetUserName(0), str("Dee"));
  EXPECT_EQ(Profiles().GetUserName(4), str());

  Call("SetSavedGlobalFlag", {std::string("seenIntro"), true});
  EXPECT_EQ(Call("GetSavedGlobalFlag", {std::string("seenIntro")}), "true");
  // The missing second argument arrives as false, so the call stores 0 over the earlier 1.
  Call("SetSavedGlobalFlag", {std::string("seenIntro")});
  EXPECT_EQ(Call("GetSavedGlobalFlag", {std::string("seenIntro")}), "false");
  EXPECT_EQ(Call("GetSavedGlobalFlag", {std::string("never")}), "false");
  EXPECT_EQ(prefs.writes.back(), "seenIntro=0@-1!");
}

TEST_F(ProfilesModuleTest, TheLuaGlobalsOutliveTheModuleHarmlessly) {
  TProfilesModule::Create();
  // Deleting the module leaves the Lua globals bound, so the calls below run and find no instance.
  TProfilesModule::Destroy();
  EXPECT_EQ(TProfilesModule::GetInstance(), nullptr);
  EXPECT_EQ(Call("GetNumUsers"), "0");
  EXPECT_EQ(Call("GetProfileId"), "");
  Call("CreateNewUser", {std::string("Ann")});
  // The creation above had no effect, and without a module the answer is false for whatever name
  // is asked.
  EXPECT_EQ(Call("IsNameInUse", {std::string("Ann")}), "false");
}

}  // namespace
