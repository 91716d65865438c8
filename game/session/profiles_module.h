#pragma once
// The profiles module: owner of the game's preferences store, where every saved value of the
// game lives, and of the player profiles kept in it. A profile is a user section of the store;
// the shared section (-1) holds the index of the current user ("curuser"). Scripts get nine
// Lua globals to list, create, select, rename and delete profiles, read a stable profile id and
// keep global flags. Main thread only.
#include <lua.hpp>

#include "core/str.h"

namespace FW51 {
class TPrefsBase;
}

class TProfilesModule {
 public:
  // Keys of the store.
  static constexpr const char* kCurrentUserKey = "curuser";
  static constexpr const char* kNameKey = "name";
  static constexpr const char* kMapShownKey = "mapShownAlready";
  static constexpr const char* kProfileIdKey = "profileid";
  static constexpr int kSharedSection = -1;

  // Makes the module over a writable store of "user:prefs.dat" and the global instance.
  static void Create();
  // The module; null before Create.
  static TProfilesModule* GetInstance();
  // Deletes the global module (nothing in the game does; tests and a tidy exit may).
  static void Destroy();

  // With a store: uses it, not owned. With null: a writable store over "user:prefs.dat", owned.
  // Registers the Lua globals on the window manager's script when there is one.
  explicit TProfilesModule(FW51::TPrefsBase* prefs);
  virtual ~TProfilesModule();
  TProfilesModule(const TProfilesModule&) = delete;
  TProfilesModule& operator=(const TProfilesModule&) = delete;

  FW51::TPrefsBase* GetPrefs() const { return prefs; }

  // Shared "curuser", -1 when none.
  int GetCurrentUser();
  // The name of the user "curuser" names (user 0 when it is absent); "" when none.
  FW51::str GetCurrentUserName();
  FW51::str GetUserName(int index);

  int GetNumUsers();
  // Appends a user with the name, copies the current user's mute settings to it and selects it.
  void CreateNewUser(const FW51::str& name);
  // Nothing for an index of no user (-1 clears the selection) or, without force, for the
  // current one; else stores it and applies its mute settings.
  void SetCurrentUser(int index, bool force);
  // Renames the user "curuser" names (user 0 when it is absent).
  void ChangeCurrentUserName(const FW51::str& name);
  // Deletes the user and selects the one before it, or the last one.
  void DeleteUser(int index);
  // Some user has the name, ASCII letters compared without case.
  bool IsNameInUse(const FW51::str& name);
  // The current user's (or, without one, the shared) profile id: a UUID made and stored on
  // first use, the same from then on.
  FW51::str GetProfileId();
  void SetSavedGlobalFlag(const FW51::str& key, bool on);
  bool GetSavedGlobalFlag(const FW51::str& key);

  // Binds the nine Lua globals to the module (profiles_module_lua.cpp).
  static void RegisterLuaFunctions(lua_State* state);

 private:
  FW51::TPrefsBase* prefs = nullptr;
  bool ownsPrefs = false;
};
