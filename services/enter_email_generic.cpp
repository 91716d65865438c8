/*
 * Builds Lua source for the sign-up dialog and its OK box by filling built-in templates from JSON
 * files. The entry for an id and its layout supply the values, and the finished source calls back
 * into the text functions here for what it displays. The constructor gives the dialog its own two
 * Lua functions, while the LuaGet functions wrap static methods for a registration table. Each
 * call loads its files again through TAdvertisement, and nothing is kept here between calls.
 */
#include "services/enter_email_generic.h"

#include <string>

#include "script/lua_call_dispatcher.h"
#include "services/advertisement.h"
#include "services/json_reader.h"
#include "services/lua_template.h"
#include "services/promo_support.h"
#include "services/promotional_network.h"
#include "text_chunks/enter_email_ok.h"
#include "text_chunks/promo_popup_base.h"
#include "text_chunks/enter_email_popup.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

using FW51::str;
using promo::PushText;
using promo::ToStd;
using promo::ToStr;

constexpr const char kEntries[] = "enteremail";
constexpr const char* kSections[] = {"closebox", "close"};

// The sign-up file's entries when its first one holds the texts "headline" and "subline".
const Json::Value* UsableEntries(const Json::Value& file) {
  const Json::Value& entries = JsonMember(file, kEntries);
  // Tested before the first element is taken; the later entries are not looked at.
  if (!entries.isArray() || entries.empty()) return nullptr;
  const Json::Value& first = entries[Json::ArrayIndex{0}];
  if (!JsonMember(first, "headline").isString() || !JsonMember(first, "subline").isString()) {
    return nullptr;
  }
  return &entries;
}

}  // namespace

TEnterEmailGeneric::TEnterEmailGeneric() {
  FW51::TWindowManager* windows = FW51::TWindowManager::GetInstance();
  // Without a window manager or a script nothing is bound, and the window is still built.
  if (FW51::TWindowScript* script = windows ? windows->GetScript() : nullptr) {
    lua_State* state = script->GetLuaState();
    FW51::LPCD::RegisterFunction(state, "EnterEmailSetFocus", &EnterEmailSetFocus);
    FW51::LPCD::RegisterFunction(state, "EnterEmailPPNOK", &EnterEmailPPNOK);
  }
}

const Json::Value* TEnterEmailGeneric::FindEntry(const Json::Value& file, const str& id) {
  return TAdvertisement::FindById(JsonMember(file, kEntries), id, false);
}

str TEnterEmailGeneric::GetEnterEmail(const str& id) {
  TPromotionalNetwork* network = TPromotionalNetwork::GetInstance();
  if (!network || !network->GetPrefs()) return str();
  if (!TPromotionalNetwork::PromoContentExists(kFolder)) return str();
  const Json::Value file = TAdvertisement::LoadJson(kFile);
  if (!UsableEntries(file)) return str();
  // Points into file, which therefore has to live until the source is built.
  const Json::Value* found = FindEntry(file, id);
  // No match goes on as jsoncpp's shared null value, so the reference stays valid.
  const Json::Value& entry = found ? *found : Json::Value::nullSingleton();
  const Json::Value layoutFile = TAdvertisement::LoadLayout(entry);
  const Json::Value* layout = TAdvertisement::PickLayout(layoutFile);
  if (!layout || !layout->isObject()) return str();

  std::string text(kx_text::promo_popup_base);
  text += kx_text::enter_email_popup;
  // Sections go before the values go in, so that no value can pose as a section marker.
  for (const char* section : kSections) TAdvertisement::RemoveSection(text, entry, section);
  TAdvertisement::FillPlaceholders(text, entry, std::string());
  TAdvertisement::FillPlaceholders(text, *layout, std::string());
  lua_template::Fill(text, lua_template::TValues{{"ad_id", ToStd(id)}});
  // A placeholder left over after the three fills would make broken Lua, so the whole source is
  // dropped.
  return TAdvertisement::HasPlaceholder(text) ? str() : ToStr(text);
}

str TEnterEmailGeneric::GetEnterEmailString(const str& id, const str& key) {
  // Asks less than GetEnterEmail: neither the preferences nor the first entry is checked.
  const Json::Value file = TAdvertisement::LoadJson(kFile);
  const Json::Value* found = FindEntry(file, id);
  return TAdvertisement::EntryText(found ? *found : Json::Value::nullSingleton(), key);
}

str TEnterEmailGeneric::GetEnterEmailOKString(const str& key) {
  return TAdvertisement::FileText(kOkFile, key);
}

void TEnterEmailGeneric::EnterEmailSetFocus(const str& name) {
  TAdvertisement::AdvertisementSetFocus(name);
}

str TEnterEmailGeneric::EnterEmailPPNOK(const str& key) {
  const Json::Value popup = TAdvertisement::LoadJson(kOkFile);
  if (!popup.isObject()) return str();
  std::string text(kx_text::promo_popup_base);
  text += kx_text::enter_email_ok;
  // The key invalidemail becomes message.invalidemail, the path under which the OK file holds the
  // text.
  lua_template::Fill(text, lua_template::TValues{{"popuptext", "message." + ToStd(key)}});
  TAdvertisement::FillPlaceholders(text, popup, std::string());
  return TAdvertisement::HasPlaceholder(text) ? str() : ToStr(text);
}

int TEnterEmailGeneric::LuaGetEnterEmail(lua_State* state) {
  // PushText's result goes back to Lua as the number of values returned.
  return PushText(state, GetEnterEmail(promo::TextArg(state, 1)));
}

int TEnterEmailGeneric::LuaGetEnterEmailString(lua_State* state) {
  return PushText(state, GetEnterEmailString(promo::TextArg(state, 1), promo::TextArg(state, 2)));
}

int TEnterEmailGeneric::LuaGetEnterEmailOKString(lua_State* state) {
  return PushText(state, GetEnterEmailOKString(promo::TextArg(state, 1)));
}
