#pragma once
// The e-mail sign-up pop-up, the twin of the promotional pop-up: GetEnterEmail answers Lua
// source that builds the dialog 'enteremail' from "assets/enteremail/enteremail.json", the
// entry's layout file and a built-in template; its texts come from GetEnterEmailString, its OK
// box from EnterEmailPPNOK. The window type "EnterEmail" is the dialog's content window; its
// constructor binds the Lua functions the dialog uses.
#include <json/json.h>
#include <lua.hpp>

#include "core/str.h"
#include "services/promo_window.h"

class TEnterEmailGeneric : public TPromoWindow<TEnterEmailGeneric> {
 public:
  static constexpr const char kClassName[] = "TEnterEmailGeneric";
  static constexpr const char kTypeName[] = "EnterEmail";
  static constexpr const char kFolder[] = "assets/enteremail/";
  static constexpr const char kFile[] = "assets/enteremail/enteremail.json";
  static constexpr const char kOkFile[] = "assets/enteremail/enteremailpopuptemplate.json";

  // Binds EnterEmailSetFocus and EnterEmailPPNOK.
  TEnterEmailGeneric();

  // The Lua functions (text in, text out; a failure answers "", or " " for the texts).
  // The sign-up dialog's source for the id; "" without a preferences store, without the
  // sign-up folder, when the file's first entry lacks "headline" or "subline", or when a value
  // does not fit the template.
  static FW51::str GetEnterEmail(const FW51::str& id);
  static FW51::str GetEnterEmailString(const FW51::str& id, const FW51::str& key);
  static FW51::str GetEnterEmailOKString(const FW51::str& key);
  static void EnterEmailSetFocus(const FW51::str& name);
  static FW51::str EnterEmailPPNOK(const FW51::str& key);

  // The entry of the sign-up file answering the id (as the ads do, without dates); null for
  // none.
  static const Json::Value* FindEntry(const Json::Value& file, const FW51::str& id);

  // Lua entry points of the controller's registration table.
  static int LuaGetEnterEmail(lua_State* state);
  static int LuaGetEnterEmailString(lua_State* state);
  static int LuaGetEnterEmailOKString(lua_State* state);
};
