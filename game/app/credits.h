#pragma once
// The credits window (window type "Credits"): scrolls a text file of credits up the screen in a
// loop. Its look comes from its window file: "font", "lineheight", "fontcolor",
// "headerlineheight", "headerfontcolor", "creditsfile", "startscrolloffset", "scrolloffsetwrap"
// and "scrollspeed" (units a second). Lines of the file between square brackets are headers in
// their own colour and size. At most kMaxFileBytes of the file are shown.
#include <cstdint>
#include <memory>

#include <lua.hpp>

#include "core/str.h"
#include "game/screens/screen_identity.h"

namespace FW51 {
class TTextGraphic;
}

// Registers the window type "Credits" and the Lua global OpenCreditsPage when it is made; it
// keeps nothing.
class TCreditsModule {
 public:
  static constexpr const char* kWebsiteSetting = "credits.website";

  TCreditsModule();

  // Asks the browser for the page the setting "credits.website" names, loading it first so that
  // the notice "connecting" shows meanwhile; an empty setting fails at once (event 16).
  static void OpenCreditsPage();

 private:
  // credits_lua.cpp
  static void RegisterLuaFunctions(lua_State* state);
};

class TCredits : public TScreenIdentity<TCredits> {
 public:
  static constexpr const char* kClassName = "TCredits";
  static constexpr const char* kTypeName = "Credits";
  static constexpr int kMaxFileBytes = 2048;
  // The text graphic's box height, the draw's clip height and the scroll step's period.
  static constexpr int kTextHeight = 1024;
  static constexpr int kClipHeight = 2048;
  static constexpr int kStepMs = 30;

  TCredits();
  ~TCredits() override;

  // Reads the nine attributes; the scroll starts at the start offset.
  void Init(const FW51::TWindowStyle& style) override;
  // Reads the credits file into the text graphic and starts scrolling.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // The text at (0, scroll offset) of the screen, whatever the window's own place.
  void Draw() override;
  // Moves the text up by the scroll speed for the time since the last step; below the wrap
  // offset it starts again at the start offset. Always true.
  bool Animate() override;

  // The credits file's text as the text graphic shows it: the body font around it, a header
  // font around every bracketed run.
  FW51::str BuildMarkup(const FW51::str& text) const;
  // The file's text: at most kMaxFileBytes (a longer file is cut, with a trace line, at a
  // character boundary), without one final line break; "" when it cannot be read.
  static FW51::str ReadCreditsFile(const FW51::str& path);

  float GetScrollOffset() const { return scrollOffset; }
  float GetStartScrollOffset() const { return startScrollOffset; }
  float GetScrollOffsetWrap() const { return scrollOffsetWrap; }
  const FW51::TTextGraphic* GetTextGraphic() const { return textGraphic.get(); }

 private:
  std::unique_ptr<FW51::TTextGraphic> textGraphic;
  uint32_t lastStep = 0;
  float scrollOffset = 0;
  FW51::str font;
  int lineHeight = 0;
  FW51::str fontColor;
  int headerLineHeight = 0;
  FW51::str headerFontColor;
  FW51::str creditsFile;
  float startScrollOffset = 0;
  float scrollOffsetWrap = 0;
  float scrollSpeed = 0;
};
