#pragma once
// The cross-sell page: fills a page about more games of the maker from "xsell/xsell.xml". The
// page's layout (its text windows, link buttons and logos) comes from a window file; this window
// fills the texts and places the buttons and logos by name. Scripts fill it with the Lua global
// SetupXSell and open its links with LaunchGameLink(n).
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "core/str.h"
#include "windows/window.h"

class TiXmlDocument;
struct lua_State;

namespace FW51 {

// One game of the page.
struct TXSellGame {
  str description;
  str linkText;
  str color;  // as written; used only when six hex digits
  str link;
};

// What the page file holds.
struct TXSellPage {
  bool found = false;  // the document has an "xsell" element
  std::vector<TXSellGame> games;
  std::optional<str> siteLink;
  std::optional<std::pair<str, str>> centerTexts;
};

class TXSellWindow : public TWindow {
 public:
  static constexpr int kMaxGames = 7;
  static constexpr const char* kDefaultConfig = "xsell/xsell.xml";
  // The link colour of a game whose "color" is not six hex digits.
  static constexpr const char* kDefaultLinkColor = "003cff";

  // Binds SetupXSell and LaunchGameLink to this window (a later window takes them over).
  TXSellWindow();
  // The globals reach nothing once their window is gone.
  ~TXSellWindow() override;

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  // The creation function (the window type "XSellWindow"); its address is the class id.
  static TWindow* Create();
  static const void* ClassId();

  // Reads "config" and "autoexpand".
  void Init(const TWindowStyle& style) override;

  // Fills the texts from the page file, hides the unused game slots and moves each link button
  // and logo so that its former top-left corner becomes its centre.
  void Setup();
  // Opens link n (0 the maker's site, 1 to 7 the games) in the browser; only http and https
  // links open (a refusal is traced and raises event 16). True when the link opened; false and
  // nothing done for n outside 0 to 7.
  bool OpenLink(int n);

  const str& GetConfig() const { return config; }
  bool IsAutoExpand() const { return autoExpand; }
  // Link n as OpenLink would take it; "" outside 0 to 7.
  str GetLink(int n) const;

  // The page as the document holds it; games after the 7th are dropped.
  static TXSellPage ReadPage(const TiXmlDocument& document);
  // A game's description with its link markup to the named button appended (when it has a
  // link text); the game's texts are escaped so that they show as written.
  static str MakeDescription(const TXSellGame& game, const str& buttonName);

  // The window SetupXSell and LaunchGameLink act on, null when none.
  static TXSellWindow* GetBoundWindow();
  // Makes the two globals in the state (the window script's).
  static void RegisterLuaFunctions(lua_State* state);

 private:
  // Moves the window so that its top-left corner becomes its centre.
  void MoveCornerToCentre(TWindow* window) const;
  TWindow* FindPart(const str& partName);

  std::array<str, kMaxGames> gameLinks;
  str siteLink;
  str config = kDefaultConfig;
  bool autoExpand = false;
};

}  // namespace FW51
