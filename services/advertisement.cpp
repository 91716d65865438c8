/*
 * Turns an entry of the downloaded ad file into the Lua text of a pop-up, and serves the texts
 * that the pop-up shows. GetAdvertisement applies the file's interval, picks the entry by date and
 * identifier, picks its layout by screen shape, cuts the template sections the entry has no data
 * for and fills the placeholders; a result with a placeholder left over is dropped for an empty
 * string. The string functions load the files anew and find the entry by the same rules, without
 * the interval. The only state kept here between calls is gLastRequestTime.
 */
#include "services/advertisement.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "core/system.h"
#include "core/wall_clock.h"
#include "platform/platform_services.h"
#include "script/lua_call_dispatcher.h"
#include "services/json_reader.h"
#include "services/lua_template.h"
#include "services/promo_support.h"
#include "services/promotional_network.h"
#include "text_chunks/promo_popup_ad.h"
#include "text_chunks/promo_popup_base.h"
#include "text_chunks/promo_popup_email_ad.h"
#include "text_chunks/promo_popup_helpers.h"
#include "text_chunks/promo_popup_ok.h"
#include "windows/text.h"
#include "windows/window.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

using FW51::str;
using promo::PushText;
using promo::ToStd;
using promo::ToStr;

// Digits run from year down to minute at fixed widths, so comparing two such texts as strings
// compares the times.
constexpr const char kCompactTimePattern[] = "%Y%m%d%H%M";
constexpr const char kCampaignKey[] = "email.igaemail_id";
constexpr size_t kMaxCampaignLength = 64;
constexpr const char* kAdSections[] = {"closebox", "close", "appstore", "email"};
constexpr const char kInGameAdSection[] = "moregamesiga";
constexpr const char kOutsideData[] =
    "Promo pop-up: a picture or font name outside the game's data is left out";

// Seconds since 1970 of the last ad request; 0 none.
int gLastRequestTime = 0;

// An integral JSON number (not a real one) that fits an int.
bool IntegralMember(const Json::Value& object, const char* name, int64_t& out) {
  const Json::Value& value = JsonMember(object, name);
  // The type is tested first because isInt64 also accepts a real such as 640.0. The test after it
  // refuses unsigned values above the int64 range.
  if (value.type() != Json::intValue && value.type() != Json::uintValue) return false;
  if (!value.isInt64()) return false;
  out = value.asInt64();
  return true;
}

// The layout's design size: positive integral "w" and "h" of its "size".
bool DesignSize(const Json::Value& layout, int64_t& w, int64_t& h) {
  const Json::Value& size = JsonMember(layout, "size");
  return IntegralMember(size, "w", w) && IntegralMember(size, "h", h) && w > 0 && h > 0;
}

// A placeholder that names a picture or a font of the game's data: "bkgnd", or a key whose last
// part is one of these.
bool NamesADataFile(const std::string& key) {
  static constexpr std::string_view kFileKeyEnds[] = {"up",         "down",  "over", "downover",
                                                      "background", "image", "font"};
  if (key == "bkgnd") return true;
  const size_t dot = key.rfind('.');
  // For "closebox.image" this is "image"; a key without a dot is compared whole.
  const std::string_view last =
      dot == std::string::npos ? std::string_view(key) : std::string_view(key).substr(dot + 1);
  return std::find(std::begin(kFileKeyEnds), std::end(kFileKeyEnds), last) !=
         std::end(kFileKeyEnds);
}

// The value's members as placeholder keys (names joined by "." below the prefix, in name
// order): strings as they are, integral numbers in decimal. The first of two equal keys wins.
// A picture or font name that is no data path is left out, as the more-games list leaves it.
void Flatten(const Json::Value& value, const std::string& prefix, lua_template::TValues& out) {
  // An object {"email":{"w":3}} gives the key "email.w" with the text "3". Arrays, booleans, real
  // numbers and nulls give no key, so a placeholder that counts on one stays open.
  if (!value.isObject()) return;
  for (const std::string& name : value.getMemberNames()) {
    const Json::Value& member = value[name];
    const std::string key = prefix + name;
    if (member.isObject()) {
      Flatten(member, key + ".", out);
    } else if (member.isString()) {
      // Only the value is dropped; the placeholder stays open for a later set of values, and if
      // none fills it the finished pop-up is refused.
      if (NamesADataFile(key) && !promo::IsDataPath(ToStr(member.asString()))) {
        FW51::TSystem::DebugOut(kOutsideData);
        continue;
      }
      // emplace keeps what is there: in {"a":{"b":"1"},"a.b":"2"} the nested member comes first by
      // name, and "a.b" stays "1".
      out.emplace(key, member.asString());
    } else if (member.type() == Json::intValue || member.type() == Json::uintValue) {
      // Signed and unsigned values are read through their own types, so that a large unsigned
      // number is not forced into the signed range.
      out.emplace(key, member.type() == Json::intValue ? std::to_string(member.asLargestInt())
                                                       : std::to_string(member.asLargestUInt()));
    }
  }
}

// The string members only, as LookupText replaces them.
void FlattenStrings(const Json::Value& value, const std::string& prefix,
                    std::vector<std::pair<std::string, std::string>>& out) {
  if (!value.isObject()) return;
  for (const std::string& name : value.getMemberNames()) {
    const Json::Value& member = value[name];
    if (member.isObject()) {
      FlattenStrings(member, prefix + name + ".", out);
    } else if (member.isString()) {
      // Kept as a list, because LookupText applies the replacements one after another in this
      // order.
      out.emplace_back(prefix + name, member.asString());
    }
  }
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  // An empty search text is found at every position, and the loop would not end.
  if (what.empty()) return;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
    text.replace(at, what.size(), with);
    // Continues behind the inserted text, so a replacement that contains the search text, such as
    // "a" replaced by "aa", is not replaced again.
    at += with.size();
  }
}

const std::string* FindValue(const lua_template::TValues& values, const char* key) {
  const auto found = values.find(key);
  return found == values.end() ? nullptr : &found->second;
}

// One placeholder filled by its context (every one, or the first).
void FillOne(std::string& text, const char* key, const std::string& value, bool firstOnly) {
  lua_template::Fill(text, lua_template::TValues{{key, value}}, firstOnly);
}

std::string FormatScale(float scale) {
  // Room for the largest float: 39 digits, the point, six decimals, a sign and the closing zero
  // make 48 characters. A scale of 0.5 becomes "0.500000".
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(scale));
  return buffer;
}

// A campaign name stays a plain key: letters, digits, "_", "." and "-", at most 64.
bool IsCampaignId(const std::string& id) {
  return !id.empty() && id.size() <= kMaxCampaignLength &&
         std::all_of(id.begin(), id.end(), [](char c) {
           // The cast is needed because isalnum is undefined for negative values, which a plain
           // char can have.
           const auto u = static_cast<unsigned char>(c);
           return std::isalnum(u) || c == '_' || c == '.' || c == '-';
         });
}

const char* Category(const str& id) {
  if (id == str("pregame")) return "PGA";
  if (id == str("returntogame")) return "RGA";
  return "IGA";
}

// "adtimedelta" of the ad file's "config": a numeric text as atoi reads it, an integer or a
// boolean as it is; anything else leaves the interval.
void ApplyConfig(const Json::Value& ads, TPromotionalNetwork& network) {
  const Json::Value& delta = JsonMember(JsonMember(ads, "config"), "adtimedelta");
  if (delta.isString()) {
    // The text "30" sets 30, and a text that does not begin with a number sets 0.
    network.SetAdTimeDelta(std::atoi(delta.asCString()));
  } else if (delta.isBool()) {
    // A number outside the int range, such as 3000000000, fails isInt and leaves the interval as
    // it was.
    network.SetAdTimeDelta(delta.asBool() ? 1 : 0);
  } else if ((delta.type() == Json::intValue || delta.type() == Json::uintValue) && delta.isInt()) {
    network.SetAdTimeDelta(delta.asInt());
  }
}

}  // namespace

// The registered functions are static, so the script needs no object behind them. Without a window
// script nothing is registered. Resetting the time lets the first request after construction pass
// whatever the interval.
TAdvertisement::TAdvertisement() {
  FW51::TWindowManager* windows = FW51::TWindowManager::GetInstance();
  if (FW51::TWindowScript* script = windows ? windows->GetScript() : nullptr) {
    lua_State* state = script->GetLuaState();
    using FW51::LPCD::RegisterFunction;
    RegisterFunction(state, "AdvertisementButton_appstore", &AdvertisementButton_appstore);
    RegisterFunction(state, "AdvertisementSetFocus", &AdvertisementSetFocus);
    RegisterFunction(state, "AdvertisementPPNOK", &AdvertisementPPNOK);
  }
  gLastRequestTime = 0;
}

int TAdvertisement::GetLastRequestTime() { return gLastRequestTime; }

Json::Value TAdvertisement::LoadJson(const str& path) { return LoadJsonFile(path); }

Json::Value TAdvertisement::LoadLayout(const Json::Value& entry) {
  // A template name that IsLayoutPath refuses gives a null value, which the callers treat like a
  // missing layout.
  const str path = JsonText(entry, "template");
  return promo::IsLayoutPath(path) ? LoadJson(path) : Json::Value();
}

// Picks the entry whose "ids" hold the longest prefix of the identifier. For "level12", an entry
// listing "level1" scores 6 and beats one listing "level", which scores 5; on a tie the earlier
// entry stays. An entry without "ids" scores 0 and so serves as the fallback. The result points
// into the given entries and lives only as long as they do; null means that nothing fits.
const Json::Value* TAdvertisement::FindById(const Json::Value& entries, const str& id,
                                            bool checkDates) {
  if (!entries.isArray()) return nullptr;
  const std::string wanted = ToStd(id);
  const std::string now =
      checkDates ? ToStd(FW51::TWallClock::FormatLocalTime(kCompactTimePattern)) : std::string();
  const Json::Value* best = nullptr;
  int64_t bestLength = -1;
  for (const Json::Value& entry : entries) {
    if (!entry.isObject()) continue;
    const Json::Value& conditions = JsonMember(entry, "conditions");
    if (checkDates) {
      const Json::Value& date = JsonMember(conditions, "date");
      const Json::Value& start = JsonMember(date, "startdate");
      const Json::Value& end = JsonMember(date, "enddate");
      // Both bounds are inclusive to the minute, and a missing bound or one that is no string does
      // not limit. A shorter text sorts before a longer one that begins with it, so an end date
      // given as a day alone shuts out that whole day.
      if (start.isString() && now < start.asString()) continue;
      if (end.isString() && now > end.asString()) continue;
    }
    const Json::Value& ids = JsonMember(conditions, "ids");
    // Starting at -1 keeps out an entry whose "ids" match nothing or are no array, since -1 does
    // not beat the initial bestLength.
    int64_t match = ids.isNull() ? 0 : -1;
    if (ids.isArray()) {
      for (const Json::Value& listed : ids) {
        if (!listed.isString()) continue;
        const std::string prefix = listed.asString();
        const auto length = static_cast<int64_t>(prefix.size());
        // A listed text longer than the identifier cannot match, because compare then sees a
        // shorter piece.
        if (length > match && wanted.compare(0, prefix.size(), prefix) == 0) match = length;
      }
    }
    // The whole identifier matched, and no later entry can do better.
    if (match == static_cast<int64_t>(wanted.size())) return &entry;
    if (match > bestLength) {
      best = &entry;
      bestLength = match;
    }
  }
  return best;
}

const Json::Value* TAdvertisement::FindAd(const Json::Value& ads, const str& id) {
  return FindById(JsonMember(ads, "ads"), id, true);
}

const Json::Value* TAdvertisement::PickLayout(const Json::Value& value) {
  // A single layout is taken whatever its shape; only a list is searched by the screen's aspect.
  if (value.isObject()) return &value;
  if (!value.isArray()) return nullptr;
  const promo::TSize screen = promo::GetDisplaySize();
  for (const Json::Value& element : value) {
    int64_t w = 0;
    int64_t h = 0;
    // Compares the aspect ratios by cross products, which avoids rounding: a 1280 by 720 screen
    // and a 640 by 360 layout both give 460800. The first match wins, and a list without one gives
    // null.
    if (DesignSize(element, w, h) && int64_t{screen.w} * h == int64_t{screen.h} * w) {
      return &element;
    }
  }
  return nullptr;
}

float TAdvertisement::GetScale(const Json::Value& layout) {
  int64_t w = 0;
  int64_t h = 0;
  if (!DesignSize(layout, w, h)) return 1.0f;
  const promo::TSize screen = promo::GetDisplaySize();
  // The smaller ratio makes the layout fit both ways: 640 by 480 on a 1280 by 720 screen has
  // ratios 2 and 1.5 and is scaled by 1.5. A layout without a usable size keeps scale 1.
  return std::min(static_cast<float>(screen.w) / static_cast<float>(w),
                  static_cast<float>(screen.h) / static_cast<float>(h));
}

void TAdvertisement::FillPlaceholders(std::string& text, const Json::Value& value,
                                      const std::string& prefix) {
  lua_template::TValues values;
  Flatten(value, prefix, values);
  lua_template::Fill(text, values);
}

// Tries the text as a member name first, then replaces each dotted key found anywhere inside it.
// With {"message":{"ok":"Done"}}, "message.ok" is no direct member, but the flattened key matches
// and the text becomes "Done". An unmatched text is left unchanged, which is how callers tell that
// nothing was found.
void TAdvertisement::LookupText(std::string& text, const Json::Value& value) {
  const Json::Value& direct = JsonMember(value, text.c_str());
  // An empty direct value does not end the search; the dotted keys are still tried.
  if (direct.isString() && !direct.asString().empty()) {
    text = direct.asString();
    return;
  }
  std::vector<std::pair<std::string, std::string>> strings;
  FlattenStrings(value, std::string(), strings);
  for (const auto& [key, replacement] : strings) {
    if (text.find(key) != std::string::npos) ReplaceAll(text, key, replacement);
  }
}

void TAdvertisement::RemoveSection(std::string& text, const Json::Value& ad, const char* name) {
  // A section stays when the ad has a member of its name, whatever that member's value.
  if (ad.isObject() && ad.isMember(name)) return;
  const std::string begin = std::string("-- {") + name + ".begin}";
  const std::string end = std::string("-- {") + name + ".end}";
  const size_t from = text.find(begin);
  const size_t to = text.find(end);
  // With a marker missing, or the end before the beginning, the text is left as it is.
  if (from == std::string::npos || to == std::string::npos || to < from) return;
  // Removes both markers along with what lies between them.
  text.erase(from, to + end.size() - from);
}

bool TAdvertisement::HasPlaceholder(const std::string& text) {
  return lua_template::HasPlaceholder(text);
}

str TAdvertisement::GetAdvertisement(const str& id, const str& level) {
  TPromotionalNetwork* network = TPromotionalNetwork::GetInstance();
  if (!network) return str();
  const double now = FW51::TWallClock::GetEpochSeconds();
  const Json::Value ads = LoadJson(kAdFile);
  // Applied before the interval is tested, so a changed interval in the file already counts for
  // this request.
  ApplyConfig(ads, *network);
  // With an interval of 60 and the last request at 1000, a request at 1059 gets an empty string
  // and one at 1060 goes on. A last time of 0 stands for no request and skips the test.
  if (gLastRequestTime != 0 && now - static_cast<double>(gLastRequestTime) <
                                   static_cast<double>(network->GetAdTimeDelta())) {
    return str();
  }
  // Noted before the search, so a request that finds no advertisement starts the interval too. One
  // refused by the interval does not extend it.
  gLastRequestTime = static_cast<int>(now);

  const Json::Value* found = FindAd(ads, id);
  const Json::Value& ad = found ? *found : Json::Value::nullSingleton();
  const bool email = !JsonMember(ad, "email").isNull();
  // An e-mail advertisement needs the preferences, so without them there is no pop-up.
  if (email && !network->GetPrefs()) return str();
  // Held in a variable of its own because layout points into it until the text is finished.
  const Json::Value layoutFile = LoadLayout(ad);
  const Json::Value* layout = PickLayout(layoutFile);
  if (!layout || !layout->isObject()) return str();

  lua_template::TValues adValues;
  Flatten(ad, std::string(), adValues);
  lua_template::TValues layoutValues;
  Flatten(*layout, std::string(), layoutValues);
  // The e-mail campaign becomes a stored key and goes to the server.
  if (email) {
    // Looked up in the ad first and then in the layout, the order in which the placeholders are
    // filled below, so the name checked is the name that goes in.
    const std::string* campaign = FindValue(adValues, kCampaignKey);
    if (!campaign) campaign = FindValue(layoutValues, kCampaignKey);
    if (campaign && !IsCampaignId(*campaign)) return str();
  }

  std::string text(kx_text::promo_popup_base);
  text += kx_text::promo_popup_helpers;
  text += email ? kx_text::promo_popup_email_ad : kx_text::promo_popup_ad;
  // Sections go before the values go in, so that no value can pose as a section marker.
  for (const char* section : kAdSections) RemoveSection(text, ad, section);
  // Without preferences the in-game section goes as well, unless the ad has a member of that name.
  if (!network->GetPrefs()) RemoveSection(text, ad, kInGameAdSection);
  // The ad is filled in before the layout, so where both have a key the ad's value is used and the
  // layout only supplies the rest.
  lua_template::Fill(text, adValues);
  lua_template::Fill(text, layoutValues);
  FillOne(text, "ad_id", ToStd(id), false);
  // Only the first scale, category and level placeholders are filled, while ad_id is filled
  // throughout.
  FillOne(text, "scale", FormatScale(GetScale(*layout)), true);
  FillOne(text, "category", Category(id), true);
  FillOne(text, "level", ToStd(level), true);
  // A value missing from both files leaves its placeholder behind, and the caller gets an empty
  // string rather than half-filled Lua text.
  return HasPlaceholder(text) ? str() : ToStr(text);
}

// Searches the entry first and its layout second. An unchanged text counts as not found, so an
// unknown key gives a single space instead of showing the key itself.
str TAdvertisement::EntryText(const Json::Value& entry, const str& key) {
  const std::string wanted = ToStd(key);
  std::string result = wanted;
  LookupText(result, entry);
  if (result == wanted) {
    // The layout file is loaded only when the entry itself has no text for the key.
    const Json::Value layoutFile = LoadLayout(entry);
    const Json::Value* layout = PickLayout(layoutFile);
    if (layout && layout->isObject()) LookupText(result, *layout);
    if (result == wanted) return str(" ");
  }
  // Downloaded text shows as written: its markup characters are made literal.
  return FW51::TText::EscapeMarkup(ToStr(result));
}

// The same lookup as EntryText, but in a single file and without a layout to fall back on.
str TAdvertisement::FileText(const str& path, const str& key) {
  const std::string wanted = ToStd(key);
  std::string result = wanted;
  LookupText(result, LoadJson(path));
  return result == wanted ? str(" ") : FW51::TText::EscapeMarkup(ToStr(result));
}

str TAdvertisement::GetAdvertisementString(const str& id, const str& key) {
  const Json::Value ads = LoadJson(kAdFile);
  // Searched afresh on each call, dates included, and not held back by the request interval.
  // Without an entry the key is looked up in a null value.
  const Json::Value* found = FindAd(ads, id);
  return EntryText(found ? *found : Json::Value::nullSingleton(), key);
}

str TAdvertisement::GetAdvertisementOKString(const str& key) { return FileText(kOkFile, key); }

void TAdvertisement::AdvertisementButton_appstore(const str& link) { promo::OpenUrl(link); }

void TAdvertisement::AdvertisementSetFocus(const str& name) {
  FW51::TWindowManager* windows = FW51::TWindowManager::GetInstance();
  if (!windows) return;
  FW51::TWindow* top = windows->GetTopModal();
  // With no modal window, an empty name or no such child, next is null and the focus is cleared.
  FW51::TWindow* next = top && !name.IsEmpty() ? top->FindChild(name, -1) : nullptr;
  FW51::TWindow* previous = windows->GetFocus();
  // The old window is told before the focus moves, and not at all when it keeps the focus.
  if (previous && previous != next) previous->OnLoseFocus(next);
  windows->SetFocus(next);
}

str TAdvertisement::AdvertisementPPNOK(const str& key) {
  const Json::Value popup = LoadJson(kOkFile);
  if (!popup.isObject()) return str();
  std::string text(kx_text::promo_popup_base);
  text += kx_text::promo_popup_ok;
  // The key "saved" becomes "message.saved", the dotted form under which Flatten and LookupText
  // know the member "saved" of "message".
  FillOne(text, "popuptext", "message." + ToStd(key), false);
  FillPlaceholders(text, popup, std::string());
  // The pop-up file is itself the layout here, so its own "size" decides the scale.
  FillOne(text, "scale", FormatScale(GetScale(popup)), true);
  return HasPlaceholder(text) ? str() : ToStr(text);
}

void TAdvertisement::RGACloseKeyboard() { FW51::TPlatformServices::HideKeyboard(); }

// The Lua-facing functions read their arguments by position and return the number of results, as
// Lua expects of a C function.
int TAdvertisement::LuaGetAdvertisement(lua_State* state) {
  return PushText(state, GetAdvertisement(promo::TextArg(state, 1), promo::TextArg(state, 2)));
}

int TAdvertisement::LuaGetAdvertisementString(lua_State* state) {
  return PushText(state,
                  GetAdvertisementString(promo::TextArg(state, 1), promo::TextArg(state, 2)));
}

int TAdvertisement::LuaGetAdvertisementOKString(lua_State* state) {
  return PushText(state, GetAdvertisementOKString(promo::TextArg(state, 1)));
}

int TAdvertisement::LuaCloseKeyboard(lua_State*) {
  RGACloseKeyboard();
  // No results for the script.
  return 0;
}
