// The tutorial overlay's Lua globals, bound to the newest overlay; once it is gone they only
// trace.
#include "game/screens/tutorial.h"

void TTutorial::RegisterLuaFunctions(lua_State* state) {
  using FW51::LPCD::RegisterOwnedMember;
  constexpr auto kDefault = FW51::LPCD::TEndedOwnerAnswer::kDefault;
  RegisterOwnedMember(state, "TutorialOkPress", luaOwner, this, &TTutorial::OkPressed, kDefault);
  RegisterOwnedMember(state, "AdvanceCookingGestureTutorial", luaOwner, this,
                      &TTutorial::CookingStepDone, kDefault);
  RegisterOwnedMember(state, "ResetTutorial", luaOwner, this, &TTutorial::ResetForLevel, kDefault);
  RegisterOwnedMember(state, "SkipTutorial", luaOwner, this, &TTutorial::Skip, kDefault);
}

void TTutorial::OkPressed() { OnEvent(eTutorialOkPressed, -1); }

void TTutorial::CookingStepDone() { OnEvent(eTutorialCookingStepDone, -1); }
