/*
 * Measures the texts and buttons of a screen against their boxes, panels and the screen's edges,
 * and keeps a picture of each screen with its faults framed. CheckStop drives one stop: for each
 * variant it walks the window tree, tries the fill texts, runs the stop's extra check, then draws
 * and saves the screen. Faults gather in a TLayoutCheck and are then added to the run that gRun
 * points to, so gRun must be set before CheckStop is called. The remaining functions read the
 * string table, compare rectangles and build stops.
 */
#include "game/testing/layout_check_test_support.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <regex>
#include <sstream>
#include <string_view>

#include "game/app/game_main.h"
#include "game/session/game_session.h"
#include "game/testing/app_test_support.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"
#include "windows/image.h"
#include "windows/text_edit.h"
#include "windows/window_manager.h"

namespace layout_check {

using app_test::kLegibleSize;
using screen_run::Child;
using screen_run::OpenFile;
using screen_run::Windows;

namespace {

// Adds one code point as one to four bytes, the lead byte holding the highest bits: 0xE9 becomes
// 0xC3 0xA9.
void AppendUtf8(std::string& out, int code) {
  const auto c = static_cast<uint32_t>(code);
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The characters of a line as they show (markup left out).
std::string LineText(const FW51::TTextGraphic& graphic, const FW51::TTextLine& line) {
  std::string out;
  const str& text = graphic.GetText();
  for (const FW51::TTextRun& run : line.runs) {
    // A run's last index is inclusive; the length test keeps a run from reading past the text.
    for (int i = run.first; i <= run.last && i < text.Length(); ++i)
      AppendUtf8(out, text.GetChar(i));
  }
  return out;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// Whether a line break or a break tag stands between the two lines: a new paragraph.
bool ParagraphBreakBetween(const FW51::TTextGraphic& graphic, const FW51::TTextLine& before,
                           const FW51::TTextLine& after) {
  // A line without runs counts as a break, so the check for a lone last word never pairs it with a
  // neighbour.
  if (before.runs.empty() || after.runs.empty()) return true;
  std::string between;
  const str& text = graphic.GetText();
  // Looks only at the characters between the last run of one line and the first run of the next,
  // which belong to neither: the place where a tag or a line break shows up.
  for (int i = before.runs.back().last + 1; i < after.runs.front().first && i < text.Length();
       ++i) {
    AppendUtf8(between, text.GetChar(i));
  }
  return between.find('\n') != std::string::npos || between.find("<br") != std::string::npos;
}

// Zero when no run of the line has an outline.
float LargestOutline(const FW51::TTextLine& line) {
  float outline = 0;
  for (const FW51::TTextRun& run : line.runs) outline = std::max(outline, run.outlineSize);
  return outline;
}

// Whether the words fit one line of the graphic's box, in its font, size and outline.
bool FitsOneLine(const FW51::TTextGraphic& graphic, const std::string& words, float outline) {
  // The outline is put back as markup, so that the trial text is measured with it as the real line
  // was. The trial keeps the graphic's width but has a height of its own, since only the number of
  // lines matters.
  std::string markup = words;
  if (outline > 0) {
    char open[64];
    std::snprintf(open, sizeof open, "<outline color='000000' size='%g'>", outline);
    markup = open + words + "</outline>";
  }
  FW51::TTextGraphic measure(markup.c_str(), graphic.GetWidth(), 1000, 0, graphic.GetFontName(),
                             graphic.GetSize(), graphic.GetColor(), false);
  return measure.GetLineCount() == 1;
}

// Frames the faults in red.
void Frame(kxtest::TImage& image, const std::vector<TFault>& faults) {
  for (const TFault& fault : faults) {
    const TRect r = fault.rect;
    // Two pixels thick, the second one outside the first: for a left edge at 10, columns 10 and 9.
    // Pixels beyond the image are skipped, as a faulty text may lie off the screen.
    for (int t = 0; t < 2; ++t) {
      for (int x = r.left - t; x <= r.right + t; ++x) {
        for (int y : {r.top - t, r.bottom + t}) {
          if (x >= 0 && y >= 0 && x < image.width && y < image.height)
            image.Set(x, y, {255, 0, 0, 255});
        }
      }
      for (int y = r.top - t; y <= r.bottom + t; ++y) {
        for (int x : {r.left - t, r.right + t}) {
          if (x >= 0 && y >= 0 && x < image.width && y < image.height)
            image.Set(x, y, {255, 0, 0, 255});
        }
      }
    }
  }
}

// Draws the frame again (a variant changed the screen), reads it back and keeps it.
void KeepVariant(const std::string& name, const std::vector<TFault>& faults) {
  GameDrawCallback();
  kxtest::TImage image = kxtest::ReadPixels(0, 0, kScreenWidth, kScreenHeight, true);
  // The frames go into the copy read back, not onto the screen, so the next variant starts without
  // them.
  Frame(image, faults);
  const std::filesystem::path dir = std::filesystem::path(kxtest::ArtifactDir()) / gRun->folder;
  std::filesystem::create_directories(dir);
  char number[8];
  // Numbers follow the order of keeping, from "001_", so the files sort as the run went.
  std::snprintf(number, sizeof number, "%03zu_", gRun->kept.size() + 1);
  kxtest::SavePng((dir / (number + name + ".png")).string(), image);
  gRun->kept.push_back(name);
}

}  // namespace

// Compares the texture's name, without its extension, with the end of each listed name, so a
// leading folder does not matter. The longest match wins, whatever the order of the table. A dot
// inside a folder's name is not taken for an extension.
const TFramedPicture* FindFramed(const std::shared_ptr<FW51::TTexture>& texture) {
  if (!texture) return nullptr;
  std::string name = texture->GetName().c_str();
  if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > name.rfind('/')) {
    name.erase(dot);
  }
  const TFramedPicture* found = nullptr;
  for (const TFramedPicture& picture : kFramedPictures) {
    const std::string_view tail = picture.name;
    if (name.size() >= tail.size() &&
        name.compare(name.size() - tail.size(), tail.size(), tail) == 0 &&
        (!found || tail.size() > std::string_view(found->name).size())) {
      found = &picture;
    }
  }
  return found;
}

TRect Offset(const TRect& r, int dx, int dy) {
  return TRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

// Shared edges count as inside.
bool Inside(const TRect& inner, const TRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Rectangles that only touch do not overlap: one ending at x = 10 and one starting there are
// apart.
bool Overlap(const TRect& a, const TRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string RectText(const TRect& r) {
  std::ostringstream out;
  out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
  return out.str();
}

std::string Plain(const FW51::TTextGraphic& graphic) {
  std::string out;
  for (const auto& line : graphic.GetLines()) {
    if (!out.empty()) out += ' ';
    out += LineText(graphic, *line);
  }
  // Line breaks and repeated spaces become one space, which keeps a fault's message on one line.
  return std::regex_replace(out, std::regex("\\s+"), " ");
}

// Works on the lines as the graphic has laid them out and adds a fault for each rule broken, so
// one text may give several. The box is in screen coordinates, while line widths and block heights
// are compared within the graphic's own box.
void TLayoutCheck::CheckGraphic(const FW51::TTextGraphic& graphic, const FW51::TPoint& origin,
                                const std::string& window) {
  if (graphic.IsSystemFont() || graphic.GetLineCount() == 0) return;
  const std::string text = Plain(graphic);
  const TRect box(origin.x, origin.y, origin.x + graphic.GetWidth(),
                  origin.y + graphic.GetHeight());
  const auto fault = [&](const std::string& what) {
    faults.push_back(
        {screen + ": window \"" + window + "\": text \"" + text + "\" " + what, box});
  };
  // A text that was asked for below the legible size is measured against its own request, so only
  // shrinking makes it a fault.
  if ((graphic.GetFlags() & FW51::kTextAutoShrink) &&
      graphic.GetSize() < std::min(kLegibleSize, graphic.GetRequestedSize())) {
    fault("is shrunk to " + std::to_string(graphic.GetSize()) + " px (asked " +
          std::to_string(graphic.GetRequestedSize()) + " px) to fit, below the legible " +
          std::to_string(kLegibleSize) + " px");
  }
  const auto& lines = graphic.GetLines();
  for (const auto& line : lines) {
    if (line->runs.empty()) continue;
    const int width = line->runs.back().endX;
    if (width > graphic.GetWidth()) {
      fault("runs " + std::to_string(width - graphic.GetWidth()) +
            " px past its box's side at \"" + LineText(graphic, *line) + "\"");
    }
  }
  // Rounds down, so a block at top 0 with an offset of -0.5 starts at -1 and counts as cut.
  const int top = graphic.GetBlockTop() + static_cast<int>(std::floor(graphic.GetBlockOffset()));
  const int bottom = top + graphic.GetBlockHeight();
  if (top < 0 || bottom > graphic.GetHeight()) {
    fault("is cut: its " + std::to_string(graphic.GetLineCount()) + " lines need " +
          std::to_string(graphic.GetBlockHeight()) + " px, its box is " +
          std::to_string(graphic.GetHeight()) + " px high");
  }
  if (onScreen &&
      (box.left < 0 || box.top < 0 || box.right > kScreenW || box.bottom > kScreenH)) {
    // The box may reach past the screen while its letters do not; only the bounds of the text
    // itself decide.
    const TRect ink = Offset(graphic.GetTextBounds(1.0f), origin.x, origin.y);
    if (ink.left < 0 || ink.top < 0 || ink.right > kScreenW || ink.bottom > kScreenH) {
      fault("runs off the screen at " + RectText(ink));
    }
  }
  for (size_t i = 1; i < lines.size(); ++i) {
    const bool last =
        i + 1 == lines.size() || ParagraphBreakBetween(graphic, *lines[i], *lines[i + 1]);
    // Goes on only for the last line of a paragraph that has a line before it in the same
    // paragraph.
    if (!last || ParagraphBreakBetween(graphic, *lines[i - 1], *lines[i])) continue;
    const std::vector<std::string> alone = Words(LineText(graphic, *lines[i]));
    const std::vector<std::string> before = Words(LineText(graphic, *lines[i - 1]));
    // The line before must keep a word after giving one away. With "one two three" above "four",
    // the trial is "three four".
    if (alone.size() != 1 || before.size() < 2) continue;
    const std::string rebalanced = before.back() + " " + alone.front();
    if (FitsOneLine(graphic, rebalanced, LargestOutline(*lines[i]))) {
      fault("leaves \"" + alone.front() + "\" alone on its last line, where \"" + rebalanced +
            "\" fits");
    }
  }
}

void TLayoutCheck::CheckText(FW51::TText& window) {
  const FW51::TTextGraphic* graphic = window.GetGraphic();
  if (!graphic || graphic->GetText().IsEmpty()) return;
  const TRect rect = window.GetGlobalRect();
  // A hidden text is still checked against its box, but not against the screen. The flag goes back
  // to true afterwards, so that a direct call of CheckGraphic tests the screen's edges again.
  onScreen = Shown(window);
  CheckGraphic(*graphic, FW51::TPoint(rect.left, rect.top), window.GetName().c_str());
  onScreen = true;
}

bool TLayoutCheck::Shown(const TWindow& window) {
  for (const TWindow* each = &window; each; each = each->GetParent()) {
    if (!each->HasFlags(TWindow::kFlagVisible)) return false;
  }
  return true;
}

// Climbs from the button's parent outwards and takes the first framed picture found among each
// ancestor's children, so the nearest level decides and the search ends there. A button with no
// such picture above it gives no fault.
void TLayoutCheck::CheckButton(FW51::TButton& button) {
  const TRect rect = button.GetGlobalRect();
  for (TWindow* holder = button.GetParent(); holder; holder = holder->GetParent()) {
    for (TWindow* child : holder->GetChildren()) {
      auto* image = FW51::window_cast<FW51::TImage>(child);
      const TFramedPicture* framed = image ? FindFramed(image->GetTexture()) : nullptr;
      if (!framed) continue;
      const TRect panel = image->GetGlobalRect();
      // The inside area is in the picture's pixels and moves with the panel: "ui/panel" at (100,
      // 50) gives (118, 76, 642, 432).
      const TRect inside = Offset(framed->inside, panel.left, panel.top);
      if (!Inside(rect, inside)) {
        faults.push_back({screen + ": button \"" + std::string(button.GetName().c_str()) +
                              "\" at " + RectText(rect) + " crosses the edge " +
                              RectText(inside) + " of its panel \"" + image->GetName().c_str() +
                              "\"",
                          rect});
      }
      return;
    }
  }
}

void TLayoutCheck::CheckTree(TWindow* window) {
  // A hidden window ends the walk for everything below it.
  if (!window || !window->HasFlags(TWindow::kFlagVisible)) return;
  if (auto* text = FW51::window_cast<FW51::TText>(window);
      text && !FW51::window_cast<FW51::TTextEdit>(window)) {
    CheckText(*text);
  }
  if (auto* button = FW51::window_cast<FW51::TButton>(window)) CheckButton(*button);
  for (TWindow* child : window->GetChildren()) CheckTree(child);
}

// Takes the first cell of each row as the label and the next as its text. Rows lacking either are
// skipped, a repeated label keeps its last text, and a file that does not load gives an empty
// table.
std::map<std::string, std::string> StringTable() {
  std::map<std::string, std::string> texts;
  TiXmlDocument document((app_test::BuiltAssets() / "strings.xml").string().c_str());
  if (!document.LoadFile()) return texts;
  const TiXmlElement* table = document.RootElement()->FirstChildElement("Table");
  for (const TiXmlElement* row = table ? table->FirstChildElement("Row") : nullptr; row;
       row = row->NextSiblingElement("Row")) {
    const TiXmlElement* key = row->FirstChildElement("Cell");
    const TiXmlElement* value = key ? key->NextSiblingElement("Cell") : nullptr;
    const TiXmlElement* keyData = key ? key->FirstChildElement("Data") : nullptr;
    const TiXmlElement* valueData = value ? value->FirstChildElement("Data") : nullptr;
    if (keyData && valueData && keyData->GetText() && valueData->GetText()) {
      texts[keyData->GetText()] = valueData->GetText();
    }
  }
  return texts;
}

std::vector<std::string> TextsOf(const std::map<std::string, std::string>& table,
                                 const std::string& pattern) {
  std::vector<std::string> texts;
  const std::regex match(pattern);
  for (const auto& [key, text] : table) {
    // The pattern must match the whole label, not a part of it: "help" does not take "help_1".
    // Texts come in the order of their labels.
    if (std::regex_match(key, match)) texts.push_back(text);
  }
  return texts;
}

// Keeps the label up to its first '>' and from its last "</", so only the outermost tag pair
// survives: "<b><i>Hi</i></b>" refilled with "Bye" becomes "<b>Bye</b>". A label that does not
// start with a tag, or has no closing one, is replaced whole.
str Refill(const str& label, const std::string& words) {
  std::string text = label.c_str();
  const auto open = text.find('>');
  const auto close = text.rfind("</");
  if (text.empty() || text[0] != '<' || open == std::string::npos || close == std::string::npos ||
      close < open) {
    return str(words.c_str());
  }
  return str((text.substr(0, open + 1) + words + text.substr(close)).c_str());
}

TRun* gRun = nullptr;

void CheckStop(TStop& stop, TWindow* top) {
  // A stop without variants gets an unnamed one that changes nothing, so the loop below runs once
  // under the stop's own name.
  if (stop.variants.empty()) stop.variants.push_back({"", nullptr});
  for (const auto& [variantName, show] : stop.variants) {
    const std::string name = variantName.empty() ? stop.name : stop.name + "_" + variantName;
    // Nothing undoes a variant, so each one starts from the screen the one before it left.
    if (show) show(top);
    TLayoutCheck check(name);
    check.CheckTree(top);
    for (const TFill& fill : stop.fills) {
      auto* text = FW51::window_cast<FW51::TText>(Child(top, fill.window));
      if (!text) {
        check.faults.push_back({name + ": no window \"" + fill.window + "\" to fill", TRect()});
        continue;
      }
      // Every text is filled into the first label's markup, and that label is put back at the end,
      // so the kept picture shows the screen's own words.
      const str was = text->GetLabel();
      for (const std::string& words : fill.texts) {
        text->SetLabel(Refill(was, words));
        check.CheckText(*text);
      }
      text->SetLabel(was);
    }
    // Runs before the picture is kept, so that the faults it adds are framed there too.
    if (stop.extra) stop.extra(top, check);
    KeepVariant(name, check.faults);
    gRun->faults.insert(gRun->faults.end(), check.faults.begin(), check.faults.end());
  }
}

TGameSession* Session() { return TGameSession::GetInstance(); }

void Story(const char* restaurant, int level) {
  Session()->SetCurrentGameMode(TGameSession::kStoryMode);
  Session()->SetCurrentRestaurant(restaurant);
  Session()->SetCurrentLevel(level);
}

// The session changes when the returned function runs, not when the stop is built. It holds the
// bare pointers, so both strings must live until then; literals do.
std::function<void()> OpenInStory(const char* restaurant, int level, const char* file) {
  return [restaurant, level, file] {
    Story(restaurant, level);
    OpenFile(file);
  };
}

// The stop is ready once the top window bears the file's name, and leaving pops that modal window.
// The file's name is held as a pointer and must outlive the stop.
TStop FileStop(const char* name, const char* file, std::vector<TFill> fills) {
  TStop stop;
  stop.name = name;
  stop.open = [file] { OpenFile(file); };
  stop.ready = [file](TWindow* top) { return top->GetName() == str(file); };
  stop.fills = std::move(fills);
  stop.leave = [](TWindow*) { Windows()->PopModal(); };
  return stop;
}

}  // namespace layout_check
