// The cross-sell page file: the input is read as "xsell/xsell.xml" into the page, and a page
// window with every named part runs its fill over it. Beyond "no crash": the texts a game puts
// into its description never open a tag of their own (only the link's six tags are markup), and
// the link colour is six hex digits.
#include <cstdint>
#include <string>

#include "core/file.h"
#include "core/system.h"
#include "core/xml_document.h"
#include "windows/xsell_window.h"

using namespace FW51;

namespace {

constexpr const char* kPageFile = "xsell/xsell.xml";
constexpr int kLinkTags = 6;

// Tags opened outside escapes.
int CountTags(const str& text) {
  int tags = 0;
  for (int i = 0; i < text.Length(); ++i) {
    const int c = text.GetChar(i);
    if (c == '\\') {
      ++i;
    } else if (c == '<') {
      ++tags;
    }
  }
  return tags;
}

bool IsHex(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void CheckColor(const str& description) {
  const int at = description.Find("color=\"");
  if (at < 0) __builtin_trap();
  for (int i = 0; i < 6; ++i) {
    if (!IsHex(description.GetChar(at + 7 + i))) __builtin_trap();
  }
  if (description.GetChar(at + 13) != '"') __builtin_trap();
}

TWindow* Part(TWindow* parent, const std::string& name, int x, int y) {
  auto* window = new TWindow();
  window->SetName(name.c_str());
  parent->AddChild(window, false);
  window->SetPosition(x, y);
  window->SetSize(40, 20);
  return window;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  static TSystem::TDebugOutHook quiet([](std::string_view) {});
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  AddMemoryFile(kPageFile, bytes.data(), static_cast<unsigned>(bytes.size()));

  TXmlDocument document;
  if (document.LoadFileByName(kPageFile)) {
    const TXSellPage page = TXSellWindow::ReadPage(document);
    if (page.games.size() > TXSellWindow::kMaxGames) __builtin_trap();
    for (const TXSellGame& game : page.games) {
      const str description = TXSellWindow::MakeDescription(game, "xsellbutton1");
      const int tags = CountTags(description);
      if (tags != (game.linkText.IsEmpty() ? 0 : kLinkTags)) __builtin_trap();
      if (!game.linkText.IsEmpty()) CheckColor(description);
    }
  }

  {
    TXSellWindow window;
    for (int n = 1; n <= TXSellWindow::kMaxGames; ++n) {
      Part(&window, "descrip" + std::to_string(n), n, 2 * n);
      Part(Part(&window, "frame" + std::to_string(n), n, n), "xsellbutton" + std::to_string(n),
           3 * n, n);
    }
    for (const char* name : {"gamesite", "centertext1", "centertext2", "sitelogo", "kelvanelogo"}) {
      Part(&window, name, 5, 5);
    }
    window.Setup();
    for (int n = -1; n <= TXSellWindow::kMaxGames + 1; ++n) window.GetLink(n);
  }
  AddMemoryFile(kPageFile, nullptr, 0);
  return 0;
}
