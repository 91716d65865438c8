/*
 * Turns an XML page of game promotions into the labels, links and visibility of child windows
 * found by name. Setup loads the configured file, ReadPage copies it into plain data, and the
 * numbered slots are filled or hidden from that; children are looked up on each run, and one that
 * is absent is skipped. Links stay in the window until OpenLink hands one to the shell. One
 * file-level pointer names the page constructed last, and the Lua globals reach a page through it
 * alone.
 */
#include "windows/xsell_window.h"

#include <tinyxml.h>

#include "core/format.h"
#include "core/xml_document.h"
#include "script/window_style.h"
#include "windows/text.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"
#include "windows/window_shell.h"

namespace FW51 {
namespace {

constexpr const char* kKeyConfig = "config";
constexpr const char* kKeyAutoExpand = "autoexpand";

constexpr const char* kElementPage = "xsell";
constexpr const char* kElementGame = "gameinfo";
constexpr const char* kElementSiteLink = "sitelink";
constexpr const char* kElementCenterText = "centertext";
constexpr const char* kAttributeDescription = "description";
constexpr const char* kAttributeLinkText = "linktext";
constexpr const char* kAttributeColor = "color";
constexpr const char* kAttributeLink = "link";
constexpr const char* kAttributeText1 = "text1";
constexpr const char* kAttributeText2 = "text2";

// Slot numbers in window names start at 1, so the first game fills "descrip1" and belongs to
// "xsellbutton1", while its link sits at index 0.
constexpr const char* kDescriptionFormat = "descrip%d";
constexpr const char* kButtonFormat = "xsellbutton%d";
constexpr const char* kSiteWindow = "gamesite";
constexpr const char* kCenterText1 = "centertext1";
constexpr const char* kCenterText2 = "centertext2";
// Moved like the link buttons, after them, in this order.
constexpr const char* kLogos[] = {"sitelogo", "kelvanelogo", kSiteWindow};

// Takes the colour, the button's name and the escaped link text, in that order; the leading space
// parts the link from the description.
constexpr const char* kLinkFormat = " <u><font color=\"%s\"><a id='%s'>%s</a></font></u>";

constexpr int kColorDigits = 6;

// Not owned: the constructor sets it and the destructor clears it.
TXSellWindow* gBoundWindow = nullptr;

// TinyXML returns null for an absent attribute, so absent and empty attributes read alike.
str AttributeOf(const TiXmlElement* element, const char* attribute) {
  const char* value = element->Attribute(attribute);
  return value ? str(value) : str("");
}

// The colour goes into the font tag unescaped, so nothing but six hex digits may pass: "abc" fails
// on length, "zzzzzz" on its digits.
bool IsHexColor(const str& color) {
  if (color.Length() != kColorDigits) return false;
  for (int i = 0; i < kColorDigits; ++i) {
    const int c = color.GetChar(i);
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

// Accepts null, so a FindPart result can be passed straight in.
void Hide(TWindow* window) {
  if (window) window->SetFlags(window->GetFlags() & ~TWindow::kFlagVisible);
}

}  // namespace

TXSellWindow::TXSellWindow() {
  gBoundWindow = this;
  TWindowManager* manager = TWindowManager::GetInstance();
  TWindowScript* script = manager ? manager->GetScript() : nullptr;
  // Without a manager, script or Lua state the globals are not registered, but the page is still
  // the bound one.
  if (script && script->GetLuaState()) RegisterLuaFunctions(script->GetLuaState());
}

TXSellWindow::~TXSellWindow() {
  // An older page may die after a newer one took the binding, which must then stay.
  if (gBoundWindow == this) gBoundWindow = nullptr;
}

TWindow* TXSellWindow::Create() { return new TXSellWindow(); }

const void* TXSellWindow::ClassId() { return reinterpret_cast<const void*>(&TXSellWindow::Create); }

const char* TXSellWindow::ClassName() const { return "TXSellWindow"; }

bool TXSellWindow::IsKindOf(const void* classId) const {
  return classId == ClassId() || TWindow::IsKindOf(classId);
}

bool TXSellWindow::IsA(const void* classId) const { return IsKindOf(classId); }

TXSellWindow* TXSellWindow::GetBoundWindow() { return gBoundWindow; }

void TXSellWindow::Init(const TWindowStyle& style) {
  TWindow::Init(style);
  config = style.GetString(kKeyConfig, kDefaultConfig);
  autoExpand = style.GetBool(kKeyAutoExpand, false);
}

// The page file

TXSellPage TXSellWindow::ReadPage(const TiXmlDocument& document) {
  TXSellPage page;
  const TiXmlElement* root = document.FirstChildElement(kElementPage);
  // A missing root leaves found false, which Setup treats differently from an empty page.
  if (!root) return page;
  page.found = true;
  for (const TiXmlElement* game = root->FirstChildElement(kElementGame);
       game && static_cast<int>(page.games.size()) < kMaxGames;
       game = game->NextSiblingElement(kElementGame)) {
    page.games.push_back({AttributeOf(game, kAttributeDescription),
                          AttributeOf(game, kAttributeLinkText), AttributeOf(game, kAttributeColor),
                          AttributeOf(game, kAttributeLink)});
  }
  if (const TiXmlElement* site = root->FirstChildElement(kElementSiteLink)) {
    // An element without the attribute still sets siteLink, to "", and so keeps the site text
    // visible.
    page.siteLink = AttributeOf(site, kAttributeLink);
  }
  if (const TiXmlElement* center = root->FirstChildElement(kElementCenterText)) {
    page.centerTexts = {AttributeOf(center, kAttributeText1), AttributeOf(center, kAttributeText2)};
  }
  return page;
}

str TXSellWindow::MakeDescription(const TXSellGame& game, const str& buttonName) {
  // Only the game's own texts are escaped; escaping the finished string would also disable the
  // link markup.
  str description = TText::EscapeMarkup(game.description);
  if (game.linkText.IsEmpty()) return description;
  const str color = IsHexColor(game.color) ? game.color : str(kDefaultLinkColor);
  description.Append(Format(kLinkFormat, color, buttonName, TText::EscapeMarkup(game.linkText)));
  return description;
}

// Filling the page

TWindow* TXSellWindow::FindPart(const str& partName) { return FindChild(partName, -1); }

void TXSellWindow::Setup() {
  TXmlDocument document;
  // A failed load gives an empty page: every slot hides, but the site and centre texts stay as
  // they are.
  const TXSellPage page = document.LoadFileByName(config) ? ReadPage(document) : TXSellPage();

  const int gameCount = static_cast<int>(page.games.size());
  for (int i = 0; i < gameCount; ++i) {
    const TXSellGame& game = page.games[i];
    const int n = i + 1;
    if (auto* description = window_cast<TText>(FindPart(Format(kDescriptionFormat, n)))) {
      description->SetLabel(MakeDescription(game, Format(kButtonFormat, n)));
    }
    // Stored even when the description window is missing or the game has no link text.
    gameLinks[i] = game.link;
  }

  if (page.found) {
    if (page.siteLink) {
      siteLink = *page.siteLink;
    } else {
      Hide(FindPart(kSiteWindow));
    }
    if (page.centerTexts) {
      if (auto* text = window_cast<TText>(FindPart(kCenterText1))) {
        text->SetLabel(TText::EscapeMarkup(page.centerTexts->first));
      }
      if (auto* text = window_cast<TText>(FindPart(kCenterText2))) {
        text->SetLabel(TText::EscapeMarkup(page.centerTexts->second));
      }
    }
  }

  for (int n = gameCount + 1; n <= kMaxGames; ++n) {
    Hide(FindPart(Format(kDescriptionFormat, n)));
    Hide(FindPart(Format(kButtonFormat, n)));
  }
  // Hidden buttons move too. Each run starts from the current position, so a second Setup shifts
  // everything again.
  for (int n = 1; n <= kMaxGames; ++n) {
    if (TWindow* button = FindPart(Format(kButtonFormat, n))) MoveCornerToCentre(button);
  }
  for (const char* logo : kLogos) {
    if (TWindow* window = FindPart(logo)) MoveCornerToCentre(window);
  }
}

void TXSellWindow::MoveCornerToCentre(TWindow* window) const {
  TRect r = window->GetGlobalRect();
  // Both corners are converted, so the size is in the parent's units as well. Without autoExpand
  // the global corner goes to SetPosition unconverted.
  if (autoExpand && window->GetParent()) {
    TPoint topLeft(r.left, r.top);
    TPoint bottomRight(r.right, r.bottom);
    window->GetParent()->GlobalToLocal(topLeft);
    window->GetParent()->GlobalToLocal(bottomRight);
    r = TRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
  }
  // A 40 x 20 window at (100, 50) goes to (80, 40), which puts its centre at (100, 50).
  window->SetPosition(r.left - (r.right - r.left) / 2, r.top - (r.bottom - r.top) / 2);
}

// Links

str TXSellWindow::GetLink(int n) const {
  if (n == 0) return siteLink;
  if (n < 1 || n > kMaxGames) return str("");
  return gameLinks[n - 1];
}

bool TXSellWindow::OpenLink(int n) {
  // Stops here so that GetLink's "" for a bad number never reaches the shell.
  if (n < 0 || n > kMaxGames) return false;
  // The page file is outside data: only http and https links open.
  TWindowShell* shell = TWindowShell::Get();
  return shell && shell->OpenWebLink(GetLink(n).c_str());
}

}  // namespace FW51
