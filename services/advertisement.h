#pragma once
// The promotional pop-up: the game's scripts ask GetAdvertisement for the ad of an id, which
// answers Lua source that builds the dialog 'advertisement' (a store button or an e-mail form)
// from "promo/ads/ads.json", the ad's layout file and a built-in template; the dialog's texts
// come from GetAdvertisementString, the e-mail form's OK box from AdvertisementPPNOK. The
// window type "Advertisement" is the dialog's content window; its constructor binds the Lua
// functions its buttons call. The helpers here also serve the e-mail sign-up pop-up.
#include <json/json.h>
#include <lua.hpp>

#include <string>

#include "core/str.h"
#include "services/promo_window.h"

class TAdvertisement : public TPromoWindow<TAdvertisement> {
 public:
  static constexpr const char kClassName[] = "TAdvertisement";
  static constexpr const char kTypeName[] = "Advertisement";
  static constexpr const char kAdFile[] = "promo/ads/ads.json";
  static constexpr const char kOkFile[] = "promo/ads/popuptemplate.json";

  // Binds AdvertisementButton_appstore, AdvertisementSetFocus and AdvertisementPPNOK and
  // forgets the time of the last ad request.
  TAdvertisement();

  // The Lua functions (text in, text out; a failure answers "", or " " for the texts).
  // The ad dialog's source for the id at the level; "" when there is none, when the last
  // request that opened no dialog was less than the controller's interval ago, or when a
  // value does not fit its template.
  static FW51::str GetAdvertisement(const FW51::str& id, const FW51::str& level);
  static FW51::str GetAdvertisementString(const FW51::str& id, const FW51::str& key);
  static FW51::str GetAdvertisementOKString(const FW51::str& key);
  // Opens an http or https link (no escaping, no redirects); another is refused.
  static void AdvertisementButton_appstore(const FW51::str& link);
  // Gives the keyboard focus to the named window under the top modal window, or to none.
  static void AdvertisementSetFocus(const FW51::str& name);
  // The OK box's source for the message key; "" when a value does not fit.
  static FW51::str AdvertisementPPNOK(const FW51::str& key);
  // Hides the on-screen keyboard.
  static void RGACloseKeyboard();

  // Lua entry points of the controller's registration table.
  static int LuaGetAdvertisement(lua_State* state);
  static int LuaGetAdvertisementString(lua_State* state);
  static int LuaGetAdvertisementOKString(lua_State* state);
  static int LuaCloseKeyboard(lua_State* state);

  // The helpers, shared with the e-mail sign-up pop-up.
  // The file read through the file layer and parsed (comments allowed); null when it is
  // missing or does not parse.
  static Json::Value LoadJson(const FW51::str& path);
  // The layout file an entry's "template" names, when it is a layout path; null otherwise.
  static Json::Value LoadLayout(const Json::Value& entry);
  // The current ad of the file answering the id best: a listed id equal to it at once, else
  // the longest listed id it begins with, else an ad without ids; null for none.
  static const Json::Value* FindAd(const Json::Value& ads, const FW51::str& id);
  // The same over an array without the date test.
  static const Json::Value* FindById(const Json::Value& entries, const FW51::str& id,
                                     bool checkDates);
  // An object as it is; of an array, the first element whose integral "size" has the screen's
  // aspect ratio; null otherwise.
  static const Json::Value* PickLayout(const Json::Value& value);
  // The screen over the layout's integral "size" (the smaller ratio); 1 without one.
  static float GetScale(const Json::Value& layout);
  // Fills the text's placeholders with the value's string and integral members, keys joined
  // by "." below the prefix.
  static void FillPlaceholders(std::string& text, const Json::Value& value,
                               const std::string& prefix);
  // The value's non-empty string member named text, else the text with every key of the
  // value's string members that it holds replaced by that string.
  static void LookupText(std::string& text, const Json::Value& value);
  // Erases the template section of the name unless the ad has a member of that name.
  static void RemoveSection(std::string& text, const Json::Value& ad, const char* name);
  static bool HasPlaceholder(const std::string& text);
  // The entry's text for the key, else its layout's; " " when neither has one. Texts come with
  // their markup characters escaped for the text window.
  static FW51::str EntryText(const Json::Value& entry, const FW51::str& key);
  // The file's text for the key, escaped the same way; " " when it has none.
  static FW51::str FileText(const FW51::str& path, const FW51::str& key);

  // The time of the last ad request (seconds since 1970); 0 none.
  static int GetLastRequestTime();
};
