/*
 * Helpers shared by the cross-promotion windows, mostly thin layers over the engine that turn a
 * missing platform, window, texture or game state into a harmless default. Paths and links that
 * come from downloaded data are checked as text here before they reach a texture lookup or a
 * browser. The size queries read the display mode and fall back to the root window. Sprite
 * creation runs through one texture lookup, so a bad name gives a sprite without a picture rather
 * than a null sprite.
 */
#include "services/promo_support.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "core/format.h"
#include "core/platform.h"
#include "core/system.h"
#include "platform/platform_services.h"
#include "platform/url_opener.h"
#include "render/draw_params.h"
#include "render/texture.h"
#include "script/lua_call_dispatcher.h"
#include "services/promotional_network.h"
#include "sprites/sprite.h"
#include "windows/game_state.h"
#include "windows/window.h"
#include "windows/window_manager.h"

namespace promo {
namespace {

using FW51::str;

constexpr const char kBeginStatus[] = "begin-status";
constexpr const char kAddValue[] = "add-value";
constexpr const char kEndStatus[] = "end-status";
constexpr const char kLinkRefused[] = "Promo: link refused (only http and https open): \"%s\"";
constexpr int kMaxTracedLink = 200;
constexpr const char kAssetsPrefix[] = "assets/";
constexpr std::string_view kLayoutFolders[] = {"promo/", "enteremail/"};

// Gives 0 by 0 when there is no window manager or no root window yet.
TSize RootSize() {
  FW51::TWindowManager* windows = FW51::TWindowManager::GetInstance();
  const FW51::TWindow* root = windows ? windows->GetRootWindow() : nullptr;
  return root ? TSize{root->GetWidth(), root->GetHeight()} : TSize{};
}

FW51::TPlatform::TDisplayMode ScreenMode() {
  FW51::TPlatform* platform = FW51::TPlatform::GetInstance();
  return platform ? platform->GetScreenMode() : FW51::TPlatform::TDisplayMode();
}

// Returns true when the link was refused, so callers stop on true. Only a refusal writes a trace
// line.
bool RefuseOddLink(const str& link) {
  const std::string text = ToStd(link);
  if (FW51::IsWebUrl(text)) return false;
  // At most 200 bytes are shown, and control characters become '?', so a link cannot break the
  // trace into several lines. The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting
  // as negative and being replaced.
  std::string shown = text.substr(0, kMaxTracedLink);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  FW51::TSystem::DebugOut(FW51::Format(kLinkRefused, str(shown.c_str())));
  return true;
}

}  // namespace

std::string ToStd(const str& text) {
  return std::string(text.c_str(), static_cast<size_t>(text.ByteLength()));
}

str ToStr(const std::string& text) { return str(text.c_str(), static_cast<int>(text.size())); }

str TextArg(lua_State* state, int index) { return FW51::LPCD::TArg<str>::Read(state, index); }

int PushText(lua_State* state, const str& text) {
  // The length is passed on, so a zero byte inside the text does not end it. The 1 returned is the
  // number of results a Lua function reports.
  lua_pushlstring(state, text.c_str(), static_cast<size_t>(text.ByteLength()));
  return 1;
}

str CommonArt(const char* name) { return str::Concat(TPromotionalNetwork::kCommonFolder, name); }

bool IsIPad() { return FW51::TPlatform::GetSettingBool(kIPadSetting); }

bool IsPortrait() { return FW51::TPlatform::GetSettingBool(kPortraitSetting); }

TSize GetRenderSize() {
  const FW51::TPlatform::TDisplayMode mode = ScreenMode();
  // A negative size means there is no display mode. Otherwise width and height fall back
  // separately: a 1024 by 768 mode with render width 2048 and no render height gives 2048 by 768.
  if (mode.width < 0 || mode.height < 0) return RootSize();
  const int32_t unset = FW51::TPlatform::TDisplayMode::kUnset;
  return {mode.renderWidth == unset ? mode.width : mode.renderWidth,
          mode.renderHeight == unset ? mode.height : mode.renderHeight};
}

TSize GetDisplaySize() {
  const FW51::TPlatform::TDisplayMode mode = ScreenMode();
  if (mode.width < 0 || mode.height < 0) return RootSize();
  return {mode.width, mode.height};
}

bool IsDataPath(const str& path) {
  const std::string text = ToStd(path);
  if (text.empty() || text.front() == '/' || text.find_first_of(":\\") != std::string::npos) {
    return false;
  }
  size_t start = 0;
  // Compares each part between slashes as a whole, so "a..b" passes and "a/../b" stops at its
  // second part. After the last part, find gives npos, min turns it into the length, and start
  // moves past the end.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('/', start), text.size());
    if (text.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

bool IsLayoutPath(const str& path) {
  if (!IsDataPath(path)) return false;
  std::string_view text(path.c_str(), static_cast<size_t>(path.ByteLength()));
  // The array's size counts the closing zero, hence the minus one. The prefix is removed once:
  // "assets/promo/a" is tested as "promo/a".
  if (text.starts_with(kAssetsPrefix)) text.remove_prefix(std::size(kAssetsPrefix) - 1);
  return std::any_of(std::begin(kLayoutFolders), std::end(kLayoutFolders),
                     [&](std::string_view folder) { return text.starts_with(folder); });
}

std::shared_ptr<FW51::TTexture> GetArt(const str& name) {
  std::shared_ptr<FW51::TTexture> texture = name.IsEmpty() ? nullptr : FW51::TTexture::Get(name);
  return texture && texture->GetWidth() > 0 ? texture : nullptr;
}

std::shared_ptr<FW51::TSprite> MakeSprite(const str& textureName, int layer) {
  return FW51::TSprite::Create(layer, GetArt(textureName));
}

std::shared_ptr<FW51::TSprite> MakeDataSprite(const str& textureName, int layer) {
  // A refused name becomes the empty one, for which GetArt returns null without asking for a
  // texture.
  return MakeSprite(IsDataPath(textureName) ? textureName : str(), layer);
}

TSize ArtSize(const FW51::TSprite* sprite) {
  FW51::TTexture* texture = sprite ? sprite->GetTexture().get() : nullptr;
  if (!texture) return {};
  return {static_cast<int>(texture->GetWidth()), static_cast<int>(texture->GetHeight())};
}

bool HasArt(const FW51::TSprite* sprite) { return ArtSize(sprite).w > 0; }

void Anchor(FW51::TSprite& sprite) {
  sprite.GetParams().registration = FW51::TVec2(0.0f, 0.0f);
  sprite.GetParams().flags |= FW51::TDrawParams::kUseRegistration;
}

void Place(FW51::TSprite& sprite, float x, float y) { sprite.SetPosition(FW51::TVec2(x, y)); }

void ScaleBy(FW51::TSprite& sprite, float scale) { sprite.GetParams().matrix.Scale(scale); }

bool Hits(FW51::TSprite* sprite, float x, float y) {
  if (!sprite) return false;
  const FW51::TDrawParams origin(FW51::TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
  // The coordinates are cut to whole pixels towards zero: 10.9 tests pixel 10.
  return sprite->HitTest(static_cast<int>(x), static_cast<int>(y), origin, 0, -1);
}

void RecordMetric(const char* name, std::initializer_list<TMetricValue> values) {
  FW51::TGameState* state = FW51::TGameState::GetInstance();
  // Without a game state the metric is dropped silently. Otherwise the begin, value and end calls
  // must keep this order, since the values carry no name of their own.
  if (!state) return;
  state->SetState(kBeginStatus, name);
  for (const TMetricValue& value : values) {
    if (const int* number = std::get_if<int>(&value)) {
      state->SetStateInt(kAddValue, *number);
    } else {
      state->SetState(kAddValue, std::get<str>(value));
    }
  }
  state->SetState(kEndStatus, name);
}

bool OpenLink(const str& link) {
  FW51::TPlatform* platform = FW51::TPlatform::GetInstance();
  // Checked before the link, so without a platform there is neither a trace line nor an event.
  if (!platform) return false;
  if (RefuseOddLink(link)) {
    // The player hears of it as of any page that did not open.
    FW51::RaiseUrlResult(false);
    return false;
  }
  platform->OpenBrowser(link.c_str());
  return true;
}

bool OpenUrl(const str& link) {
  // Unlike OpenLink, a refusal here raises no event; the caller learns of it only from the result.
  if (RefuseOddLink(link)) return false;
  FW51::TPlatformServices::OpenURL(link, 0, 0);
  return true;
}

}  // namespace promo
