#pragma once
// What the cross-promotion windows share: the names of the common art, the device and
// orientation settings, the screen's sizes, sprites from texture names, metrics as status
// blocks, and opening links from downloaded data.
#include <lua.hpp>

#include <initializer_list>
#include <memory>
#include <string>
#include <variant>

#include "core/str.h"

namespace FW51 {
class TSprite;
class TTexture;
}  // namespace FW51

namespace promo {

// The common art and font (texture names without extension).
inline constexpr const char kFont[] = "promo/common/fonts/rockwell.mvec";
inline constexpr const char kAnnounceDown[] = "button_announce_down";
inline constexpr const char kAnnounceUp[] = "button_announce_up";
inline constexpr const char kLogoIPad[] = "kxlogo_c";
inline constexpr const char kLogoIPhone[] = "kxlogo_a";
inline constexpr const char kArrowClosed[] = "slider_arrow_closed";
inline constexpr const char kArrowOpen[] = "slider_arrow_open";
inline constexpr const char kCaption[] = "More Games";
// Boolean settings that say the device and the orientation the screens are laid out for.
inline constexpr const char kIPadSetting[] = "ipad";
inline constexpr const char kPortraitSetting[] = "portraitorientation";

// Metric names.
inline constexpr const char kClickGame[] = "Click_Game";
inline constexpr const char kValidationError[] = "More_Games_Validation_Error";

// A width and a height in pixels.
struct TSize {
  int w = 0;
  int h = 0;
};

// Texts between the engine's string and the standard one, byte for byte.
std::string ToStd(const FW51::str& text);
FW51::str ToStr(const std::string& text);
// A Lua function's text argument (a number as its text; anything else ""), and its text result.
FW51::str TextArg(lua_State* state, int index);
int PushText(lua_State* state, const FW51::str& text);

// The common folder + the name.
FW51::str CommonArt(const char* name);
bool IsIPad();
bool IsPortrait();
// The render surface's size (the screen mode's render size); the root window's size when there
// is no display mode.
TSize GetRenderSize();
// The display mode's size; the root window's size when there is no display mode.
TSize GetDisplaySize();

// A path from downloaded data that stays inside the game's data: relative, without a root
// ("user:", "::"), a ".." part or a backslash.
bool IsDataPath(const FW51::str& path);
// A layout file from downloaded data: a data path under "promo/" or "enteremail/" ("assets/"
// before it allowed).
bool IsLayoutPath(const FW51::str& path);

// The texture of the name; null when there is none or its width is 0.
std::shared_ptr<FW51::TTexture> GetArt(const FW51::str& name);
// A sprite of the layer showing the named texture (without a picture when there is none).
// MakeDataSprite takes the name from downloaded data: a name that is no data path shows none.
std::shared_ptr<FW51::TSprite> MakeSprite(const FW51::str& textureName, int layer);
std::shared_ptr<FW51::TSprite> MakeDataSprite(const FW51::str& textureName, int layer);
// The sprite's texture size in pixels; 0, 0 without a texture.
TSize ArtSize(const FW51::TSprite* sprite);
bool HasArt(const FW51::TSprite* sprite);
// The sprite draws from its top-left corner.
void Anchor(FW51::TSprite& sprite);
// Position and a uniform scale of the sprite's matrix.
void Place(FW51::TSprite& sprite, float x, float y);
void ScaleBy(FW51::TSprite& sprite, float scale);
// The sprite's subtree contains the point (sprite coordinates as drawn at the origin).
bool Hits(FW51::TSprite* sprite, float x, float y);

// A metric as a status block of the game state: "begin-status" name, one "add-value" a value
// (an int written with "%d"), "end-status" name.
using TMetricValue = std::variant<FW51::str, int>;
void RecordMetric(const char* name, std::initializer_list<TMetricValue> values);

// Opens a link from downloaded data in the browser: only http and https links; another (or
// none) is refused with a trace line and event 16, as a page that did not open. True when it
// was handed over.
bool OpenLink(const FW51::str& link);
// The same through the platform services' URL opening (no escaping, no redirects).
bool OpenUrl(const FW51::str& link);

}  // namespace promo
