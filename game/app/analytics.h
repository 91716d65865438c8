#pragma once
// Play analytics: four Lua globals through which the scripts report the start and the
// completion of a level, an app-rating event and the player's current place in the screens
// (sent with the rating). Each report is one status block of the game state, which the
// game-state handlers turn into an analytics event, and one trace line.
#include <lua.hpp>

#include "core/str.h"
#include "script/lua_owned_binding.h"

class TAnalytics {
 public:
  static constexpr const char* kStartLevelEvent = "Start_Level";
  static constexpr const char* kCompleteLevelEvent = "Complete_Level";
  static constexpr const char* kAppRatingEvent = "App_Rating";

  // Makes the instance (an earlier one is deleted) and binds the Lua globals in the window
  // manager's script.
  static void Create();
  // The instance; null before Create.
  static TAnalytics* GetInstance();
  // Deletes the instance (nothing in the game does; tests and a tidy exit may).
  static void Destroy();

  virtual ~TAnalytics();
  TAnalytics(const TAnalytics&) = delete;
  TAnalytics& operator=(const TAnalytics&) = delete;

  // "second.first", then ".ceremony" for the kind "ceremony" or ".congadance" for "conga"
  // (case-sensitive); any other kind adds nothing.
  static FW51::str LevelText(int first, int second, const FW51::str& kind);

  // The Lua globals.
  void LogCurrentLocation(FW51::str location);
  void LogAppRatingEvent(FW51::str text);
  void LogStartLevelEvent(int first, int second, FW51::str kind);
  void LogCompleteLevelEvent(int first, int second, FW51::str kind, int fourth, int fifth);

  const FW51::str& GetCurrentLocation() const { return currentLocation; }

  // Binds the four globals to this object.
  void RegisterLuaFunctions(lua_State* state);

 private:
  TAnalytics();

  FW51::str currentLocation;
  FW51::TLuaBindingOwner luaOwner;
};
