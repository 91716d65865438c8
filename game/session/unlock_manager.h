#pragma once
// The unlock manager: which extra levels and outfits the player has earned. It reads the unlock
// table "config/unlocks.xml" once; each "unlock" entry is judged by a condition on the current
// user's saved progress, and the state each entry had at the last refresh is kept in the
// in-memory document (attribute "_stateUnlocked", never written to a file), so that entries
// unlocked since can be handed out one at a time for the unlock window. Nothing of it is saved.
// Scripts ask "IsSomethingNewUnlocked". Main thread only.
#include <lua.hpp>

#include "core/str.h"
#include "core/xml_document.h"
#include "script/lua_owned_binding.h"

enum EUnlockKind : int {
  eUnlockLevel = 0,   // type "level"
  eUnlockOutfit = 1,  // type "outfit"
  eUnlockOther = 2,   // any other type
};

class TUnlockManager {
 public:
  static constexpr const char* kFile = "config/unlocks.xml";
  static constexpr const char* kStateAttribute = "_stateUnlocked";

  // The manager, made on the first call: it loads the table and registers its Lua global.
  static TUnlockManager* GetInstance();
  // Deletes the manager; nothing when there is none.
  static void Destroy();

  ~TUnlockManager();
  TUnlockManager(const TUnlockManager&) = delete;
  TUnlockManager& operator=(const TUnlockManager&) = delete;

  // Whether the level or outfit of that name is unlocked: the first entry of that name and kind
  // decides (for an outfit, the first whose "color" is missing, empty or the colour); a name no
  // entry decides is unlocked.
  bool IsUnlocked(int kind, const FW51::str& name, int color);
  // Stores every entry's present condition as its state.
  void UpdateUnlockStates();
  // Some entry is met now and was not unlocked at the last refresh or announcement.
  bool IsSomethingNewUnlocked();
  // Takes the first such entry in file order, marks it announced and gives its kind and name
  // (either pointer may be null); false when there is none.
  bool GetNextNewUnlock(int* kind, FW51::str* name);
  // The condition of one entry on the current user's progress.
  bool IsConditionMet(const TiXmlElement* entry) const;

  // Binds "IsSomethingNewUnlocked" to this manager.
  void RegisterLuaFunctions(lua_State* state);

 private:
  TUnlockManager();
  // The "unlocks" element; null when the table did not load.
  TiXmlElement* Entries();
  // The first entry met now whose state is not "true".
  TiXmlElement* FindNewUnlock();

  FW51::TXmlDocument document;
  FW51::TLuaBindingOwner luaOwner;
};
