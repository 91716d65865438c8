#pragma once
// The locked-levels screen (window type "LockedLevels"): the extra level packs lying in the
// virtual folder "config/levels", up to five rows, each with its game button "gamebutton_<k>",
// the pack's name "leveltext_<k>", its description "descriptiontext_<k>" and whether it is
// locked or ready "statustext_<k>" (k from 1), a ready pack's best score once it has one. The
// unlock manager's rules decide what is locked; the list is built once, when the screen opens.
//
// Lua globals, bound to the newest screen; for an index outside the packs, and once the screen
// is gone, they answer "", false and "": GetFullLevelName(index), IsButtonLocked(index),
// GetDescription(index).
#include <lua.hpp>

#include <array>
#include <vector>

#include "core/str.h"
#include "game/screens/screen_identity.h"
#include "script/lua_owned_binding.h"

namespace FW51 {
class TButton;
class TText;
}  // namespace FW51

// One level pack: its name (the file name without folder and extension), whether it is locked
// (1) or ready (0), and its level file.
struct TLevelPack {
  FW51::str name;
  int locked = 0;
  FW51::str file;
};

class TLockedLevels : public TScreenIdentity<TLockedLevels> {
 public:
  static constexpr const char* kClassName = "TLockedLevels";
  static constexpr const char* kTypeName = "LockedLevels";
  static constexpr const char* kFolder = "config/levels";
  static constexpr const char* kFilePrefix = "assets/config/levels/";
  static constexpr int kRowCount = 5;

  // Binds the Lua globals.
  TLockedLevels();

  // Finds the rows, the packs, and fills the rows.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;

  // Every file lying directly in the folder whose name holds ".xml_loc" or ".xml" becomes a
  // pack, in the file map's order.
  void FindPacks();
  // Appends the pack unless one of the same file is listed already.
  void AddPack(const FW51::str& name, int locked, const FW51::str& file);
  // Rows with a pack show its button and texts; the others are hidden and emptied.
  void FillRows();

  // The Lua functions.
  FW51::str GetFullLevelName(int index);
  bool IsButtonLocked(int index);
  FW51::str GetDescription(int index);

  const std::vector<TLevelPack>& GetPacks() const { return packs; }

 private:
  // locked_levels_lua.cpp
  void RegisterLuaFunctions(lua_State* state);

  // "levellocked"; for a ready pack "levelready", or "levelbest" with the current player's best
  // score of it once one is kept.
  static FW51::str StatusText(const TLevelPack& pack);
  // The pack at the index; null outside the list.
  const TLevelPack* PackAt(int index) const;

  std::array<FW51::TButton*, kRowCount> gameButtons{};
  struct TRowTexts {
    FW51::TText* level = nullptr;
    FW51::TText* description = nullptr;
    FW51::TText* status = nullptr;
  };
  std::array<TRowTexts, kRowCount> rowTexts{};
  std::vector<TLevelPack> packs;
  FW51::TLuaBindingOwner luaOwner;
};
