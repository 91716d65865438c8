// The layout check of the bundle: every window file opened on the running game headless, with
// its texts as the game fills them and with every text of the string table that the game may
// put into a window, each kept in build/<preset>/artifacts/layout/ for a person to look at
// (what fails is framed in red there). Every text lies inside its window's box: no line wider
// than the box, no line below its bottom, no text off the screen, no text shrunk to fit below a
// legible size (kLegibleSize; names are the widest a player can type), and no last line holding
// one word where the line before could give it a second. Every button lies inside the panel it
// stands on. In the game screen of each restaurant, the closed sign's text lies on its card and
// the sign stays clear of the waiting line, as does the waiting bench, whole on the screen; in the
// diner, every step of the tutorial, read where the overlay puts it with the cooking window shut
// and open, shows its box on the screen, clear of the open cooking window and of what its arrows
// point at, its OK button on the board and its text inside the box; every dish's how-to texts
// lie inside the cooking window. A fault names the screen, the window and the text.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform.h"
#include "core/string_table.h"
#include "core/system.h"
#include "game/app/game_init.h"
#include "game/app/game_main.h"
#include "game/app/upgrade_picker.h"
#include "game/screens/buttons_slide.h"
#include "game/screens/cross_sell.h"
#include "game/screens/game_loader.h"
#include "game/screens/level_intro.h"
#include "game/screens/level_over.h"
#include "game/screens/main_menu.h"
#include "game/screens/tutorial.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/session/profiles_module.h"
#include "game/sim/customer.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_layout.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/party_state.h"
#include "game/sim/score_manager.h"
#include "game/stations/bar.h"
#include "game/stations/chair.h"
#include "game/stations/cooking_gesture_window.h"
#include "game/stations/eating_station.h"
#include "game/stations/instruction_panel.h"
#include "game/testing/app_test_support.h"
#include "game/testing/screen_run_test_support.h"
#include "render/texture.h"
#include "script/clock.h"
#include "script/lua_table.h"
#include "sprites/text_graphic.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"
#include "windows/button.h"
#include "windows/image.h"
#include "windows/text.h"
#include "windows/text_edit.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

using app_test::kLegibleSize;
using app_test::kWidestName;
using FW51::str;
using FW51::TRect;
using FW51::TWindow;
using screen_run::Child;
using screen_run::FindKind;
using screen_run::GameWindow;
using screen_run::IsRunFaultLine;
using screen_run::Lua;
using screen_run::MenuSettled;
using screen_run::OpenFile;
using screen_run::Top;
using screen_run::Windows;

// The platform's time moves 60 ms a frame: what runs by itself (the counts flying in, the
// level played on) needs fewer frames drawn.
constexpr uint32_t kFrameMs = 60;
constexpr int kSettleFrames = 4;
constexpr int kStopFrames = 1500;
constexpr const char* kFolder = "layout";
constexpr const char* kKnownBadFolder = "layout_known_bad";
constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;

// Pictures that frame what stands on them: where, inside the picture, their content lies (the
// edge a button on it keeps inside, or the card a text is written on). From their drawings.
struct TFramedPicture {
  const char* name;  // a picture name ends with it
  TRect inside;      // in the picture's pixels
  TRect drawn;       // what is drawn of it; empty for the whole picture
};
constexpr TFramedPicture kFramedPictures[] = {
    {"ui/panel", {18, 26, 542, 382}, {}},
    {"ui/wide_panel", {22, 24, 778, 578}, {}},
    {"backgrounds/level_over", {20, 28, 780, 580}, {}},
    {"backgrounds/level_over_upgrade", {20, 28, 780, 580}, {}},
    {"backgrounds/levelintro", {30, 30, 770, 266}, {}},
    {"closedsign", {22, 64, 96, 138}, {14, 50, 104, 160}},
    {"ui/tutorial_box", {7, 7, 413, 143}, {0, 0, 420, 210}},
    // A chair's colour-run flag: the round paper badge its run is written on.
    {"ui/flag_red", {11, 9, 32, 30}, {}},
    {"ui/flag_blue", {11, 9, 32, 30}, {}},
    {"ui/flag_green", {11, 9, 32, 30}, {}},
    {"ui/flag_yellow", {11, 9, 32, 30}, {}},
    {"ui/flag_purple", {11, 9, 32, 30}, {}},
};
// The level played on until guests wait in line (the diner's third: its expert score has four
// digits).
constexpr int kClosedLevel = 2;
// The most guests a party brings, and how far apart they stand in line.
constexpr int kLargestParty = 6;
constexpr int kLineSpacing = 30;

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

bool Inside(const TRect& inner, const TRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Overlap(const TRect& a, const TRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string RectText(const TRect& r) {
  std::ostringstream out;
  out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
  return out.str();
}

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
    for (int i = run.first; i <= run.last && i < text.Length(); ++i)
      AppendUtf8(out, text.GetChar(i));
  }
  return out;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The text with its markup left out, for the messages.
std::string Plain(const FW51::TTextGraphic& graphic) {
  std::string out;
  for (const auto& line : graphic.GetLines()) {
    if (!out.empty()) out += ' ';
    out += LineText(graphic, *line);
  }
  return std::regex_replace(out, std::regex("\\s+"), " ");
}

// Whether a line break or a break tag stands between the two lines: a new paragraph.
bool ParagraphBreakBetween(const FW51::TTextGraphic& graphic, const FW51::TTextLine& before,
                           const FW51::TTextLine& after) {
  if (before.runs.empty() || after.runs.empty()) return true;
  std::string between;
  const str& text = graphic.GetText();
  for (int i = before.runs.back().last + 1; i < after.runs.front().first && i < text.Length();
       ++i) {
    AppendUtf8(between, text.GetChar(i));
  }
  return between.find('\n') != std::string::npos || between.find("<br") != std::string::npos;
}

float LargestOutline(const FW51::TTextLine& line) {
  float outline = 0;
  for (const FW51::TTextRun& run : line.runs) outline = std::max(outline, run.outlineSize);
  return outline;
}

// Whether the words fit one line of the graphic's box, in its font, size and outline.
bool FitsOneLine(const FW51::TTextGraphic& graphic, const std::string& words, float outline) {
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

struct TFault {
  std::string message;
  TRect rect;  // on the screen, to frame in the kept picture
};

// The faults of one screen (or one text outside a window), each naming where it is.
class TLayoutCheck {
 public:
  explicit TLayoutCheck(std::string screen) : screen(std::move(screen)) {}

  // A laid-out text in its box, the box's top left at origin on the screen.
  void CheckGraphic(const FW51::TTextGraphic& graphic, const FW51::TPoint& origin,
                    const std::string& window) {
    if (graphic.IsSystemFont() || graphic.GetLineCount() == 0) return;
    const std::string text = Plain(graphic);
    const TRect box(origin.x, origin.y, origin.x + graphic.GetWidth(),
                    origin.y + graphic.GetHeight());
    const auto fault = [&](const std::string& what) {
      faults.push_back(
          {screen + ": window \"" + window + "\": text \"" + text + "\" " + what, box});
    };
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
    const int top = graphic.GetBlockTop() + static_cast<int>(std::floor(graphic.GetBlockOffset()));
    const int bottom = top + graphic.GetBlockHeight();
    if (top < 0 || bottom > graphic.GetHeight()) {
      fault("is cut: its " + std::to_string(graphic.GetLineCount()) + " lines need " +
            std::to_string(graphic.GetBlockHeight()) + " px, its box is " +
            std::to_string(graphic.GetHeight()) + " px high");
    }
    if (onScreen &&
        (box.left < 0 || box.top < 0 || box.right > kScreenW || box.bottom > kScreenH)) {
      const TRect ink = Offset(graphic.GetTextBounds(1.0f), origin.x, origin.y);
      if (ink.left < 0 || ink.top < 0 || ink.right > kScreenW || ink.bottom > kScreenH) {
        fault("runs off the screen at " + RectText(ink));
      }
    }
    for (size_t i = 1; i < lines.size(); ++i) {
      const bool last =
          i + 1 == lines.size() || ParagraphBreakBetween(graphic, *lines[i], *lines[i + 1]);
      if (!last || ParagraphBreakBetween(graphic, *lines[i - 1], *lines[i])) continue;
      const std::vector<std::string> alone = Words(LineText(graphic, *lines[i]));
      const std::vector<std::string> before = Words(LineText(graphic, *lines[i - 1]));
      if (alone.size() != 1 || before.size() < 2) continue;
      const std::string rebalanced = before.back() + " " + alone.front();
      if (FitsOneLine(graphic, rebalanced, LargestOutline(*lines[i]))) {
        fault("leaves \"" + alone.front() + "\" alone on its last line, where \"" + rebalanced +
              "\" fits");
      }
    }
  }

  void CheckText(FW51::TText& window) {
    const FW51::TTextGraphic* graphic = window.GetGraphic();
    if (!graphic || graphic->GetText().IsEmpty()) return;
    const TRect rect = window.GetGlobalRect();
    onScreen = Shown(window);
    CheckGraphic(*graphic, FW51::TPoint(rect.left, rect.top), window.GetName().c_str());
    onScreen = true;
  }

  // Visible with every window above it: a hidden one may stand off the screen.
  static bool Shown(const TWindow& window) {
    for (const TWindow* each = &window; each; each = each->GetParent()) {
      if (!each->HasFlags(TWindow::kFlagVisible)) return false;
    }
    return true;
  }

  // Every button inside the panel it stands on: a framed picture among the children of one of
  // the button's ancestors.
  void CheckButton(FW51::TButton& button) {
    const TRect rect = button.GetGlobalRect();
    for (TWindow* holder = button.GetParent(); holder; holder = holder->GetParent()) {
      for (TWindow* child : holder->GetChildren()) {
        auto* image = FW51::window_cast<FW51::TImage>(child);
        const TFramedPicture* framed = image ? FindFramed(image->GetTexture()) : nullptr;
        if (!framed) continue;
        const TRect panel = image->GetGlobalRect();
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

  // The texts and buttons a screen shows (what the game fills in later is checked with each
  // text it may hold, and later states of a screen are its variants).
  void CheckTree(TWindow* window) {
    if (!window || !window->HasFlags(TWindow::kFlagVisible)) return;
    if (auto* text = FW51::window_cast<FW51::TText>(window);
        text && !FW51::window_cast<FW51::TTextEdit>(window)) {
      CheckText(*text);
    }
    if (auto* button = FW51::window_cast<FW51::TButton>(window)) CheckButton(*button);
    for (TWindow* child : window->GetChildren()) CheckTree(child);
  }

  std::string screen;
  std::vector<TFault> faults;

 private:
  // The text being checked shows: it must stay on the screen.
  bool onScreen = true;
};

// The texts of the string table, label to text, from the bundle's file.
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

// The texts of the labels that match the pattern.
std::vector<std::string> TextsOf(const std::map<std::string, std::string>& table,
                                 const std::string& pattern) {
  std::vector<std::string> texts;
  const std::regex match(pattern);
  for (const auto& [key, text] : table) {
    if (std::regex_match(key, match)) texts.push_back(text);
  }
  return texts;
}

// The window's label with the shown words replaced: the markup around them stays.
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

// Windows the game fills at run time, and every text of the string table (or of the game) that
// may go into them.
struct TFill {
  const char* window;
  std::vector<std::string> texts;
};

// One stop: a screen opened, kept once ready, checked (one variant or several), then left.
struct TStop {
  std::string name;
  std::function<void()> open;
  std::function<bool(TWindow* top)> ready;
  // Variants: each makes the screen show one case; checked and kept one after another.
  std::vector<std::pair<std::string, std::function<void(TWindow* top)>>> variants;
  std::vector<TFill> fills;
  // Further checks of the screen (beyond its texts and buttons).
  std::function<void(TWindow* top, TLayoutCheck& check)> extra;
  std::function<void(TWindow* top)> leave;
  // Frames the screen runs before it is checked.
  int settleFrames = kSettleFrames;
};

// The run of the layout check: the program going through the stops, the pictures kept and the
// faults found.
struct TRun {
  // Where its pictures are kept, under the artifacts' folder.
  std::string folder = kFolder;
  screen_run::TStopRun program{kFrameMs, kSettleFrames, kStopFrames};
  std::vector<TStop> stops;
  std::vector<TFault> faults;
  std::vector<std::string> kept;
};
TRun* gRun = nullptr;

// Frames the faults in red.
void Frame(kxtest::TImage& image, const std::vector<TFault>& faults) {
  for (const TFault& fault : faults) {
    const TRect r = fault.rect;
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
  Frame(image, faults);
  const std::filesystem::path dir = std::filesystem::path(kxtest::ArtifactDir()) / gRun->folder;
  std::filesystem::create_directories(dir);
  char number[8];
  std::snprintf(number, sizeof number, "%03zu_", gRun->kept.size() + 1);
  kxtest::SavePng((dir / (number + name + ".png")).string(), image);
  gRun->kept.push_back(name);
}

void CheckStop(TStop& stop, TWindow* top) {
  if (stop.variants.empty()) stop.variants.push_back({"", nullptr});
  for (const auto& [variantName, show] : stop.variants) {
    const std::string name = variantName.empty() ? stop.name : stop.name + "_" + variantName;
    if (show) show(top);
    TLayoutCheck check(name);
    check.CheckTree(top);
    for (const TFill& fill : stop.fills) {
      auto* text = FW51::window_cast<FW51::TText>(Child(top, fill.window));
      if (!text) {
        check.faults.push_back({name + ": no window \"" + fill.window + "\" to fill", TRect()});
        continue;
      }
      const str was = text->GetLabel();
      for (const std::string& words : fill.texts) {
        text->SetLabel(Refill(was, words));
        check.CheckText(*text);
      }
      text->SetLabel(was);
    }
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

// Opens the window file over a story game of the restaurant and level.
std::function<void()> OpenInStory(const char* restaurant, int level, const char* file) {
  return [restaurant, level, file] {
    Story(restaurant, level);
    OpenFile(file);
  };
}

// A window file opened over the menu in a modal window of its name, closed once checked.
TStop FileStop(const char* name, const char* file, std::vector<TFill> fills = {}) {
  TStop stop;
  stop.name = name;
  stop.open = [file] { OpenFile(file); };
  stop.ready = [file](TWindow* top) { return top->GetName() == str(file); };
  stop.fills = std::move(fills);
  stop.leave = [](TWindow*) { Windows()->PopModal(); };
  return stop;
}

}  // namespace

namespace {

constexpr const char* kRestaurants[] = {"diner", "toshiros", "karmas", "museum"};
// Window files read into another one, checked with it.
constexpr const char* kFragments[] = {"scripts/mainmenu_scenery.lua"};

// The bundle's window files: its scripts that make a dialog.
std::set<std::string> WindowFiles() {
  std::set<std::string> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(app_test::BuiltAssets() / "scripts")) {
    if (entry.path().extension() != ".lua") continue;
    std::ifstream in(entry.path());
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    if (text.find("MakeDialog") != std::string::npos) {
      files.insert("scripts/" + entry.path().filename().string());
    }
  }
  for (const char* fragment : kFragments) files.erase(fragment);
  return files;
}

// The bundle's extra levels, as the extra levels' screen names their files
// ("assets/config/levels/<name>.xml"), each with the restaurant it is played in.
std::vector<std::pair<std::string, std::string>> ExtraLevels() {
  std::vector<std::pair<std::string, std::string>> levels;
  for (const auto& entry : std::filesystem::directory_iterator(app_test::BuiltAssets() /
                                                               "config" / "levels")) {
    if (entry.path().extension() != ".xml") continue;
    TiXmlDocument document(entry.path().string().c_str());
    const TiXmlElement* career =
        document.LoadFile() ? document.RootElement()->FirstChildElement("career") : nullptr;
    const TiXmlElement* restaurant = career ? career->FirstChildElement("restaurant") : nullptr;
    levels.emplace_back("assets/config/levels/" + entry.path().filename().string(),
                        restaurant && restaurant->GetText() ? restaurant->GetText() : "");
  }
  return levels;
}

// The restaurant's waiting line from its setup: the front place and the step to the next.
std::pair<FW51::TPoint, FW51::TPoint> LinePlaces(const char* restaurant) {
  TiXmlDocument document(
      (app_test::BuiltAssets() / "restaurants" / restaurant / "setup.xml").string().c_str());
  const TiXmlElement* queue =
      document.LoadFile() ? document.RootElement()->FirstChildElement("queue") : nullptr;
  int values[4] = {0, 0, 0, 0};
  const char* names[4] = {"x", "y", "xspacing", "yspacing"};
  for (int i = 0; queue && i < 4; ++i) queue->QueryIntAttribute(names[i], &values[i]);
  return {FW51::TPoint(values[0], values[1]), FW51::TPoint(values[2], values[3])};
}

// A picture's size; 0 x 0 without it.
FW51::TPoint PictureSize(const char* name) {
  const std::shared_ptr<FW51::TTexture> picture = FW51::TTexture::Get(name);
  return picture ? FW51::TPoint(static_cast<int>(picture->GetWidth()),
                                static_cast<int>(picture->GetHeight()))
                 : FW51::TPoint(0, 0);
}

// The picture drawn centred on the point (as DrawAt draws it).
TRect Centred(const FW51::TPoint& at, const FW51::TPoint& size) {
  return TRect(at.x - size.x / 2, at.y - size.y / 2, at.x - size.x / 2 + size.x,
               at.y - size.y / 2 + size.y);
}

// Where a party's row of hearts lies when drawn from the point, with every heart it may show:
// five across to the left of the point, or (vertical) down from it with the empty ones across.
TRect HeartsRect(const FW51::TPoint& at, bool vertical) {
  const FW51::TPoint heart = PictureSize(TParty::kHeartArt);
  const int count = TParty::kMaxHearts / 2;
  TRect hearts(at.x - (count - 1) * heart.x - heart.x / 2, at.y - heart.y / 2,
               at.x + heart.x - heart.x / 2, at.y + heart.y - heart.y / 2);
  if (vertical) hearts.bottom += (count - 1) * heart.y;
  return hearts;
}

// The closed sign of the restaurant's floor, drawn as the game draws it: its text on its card,
// the sign clear of the six places of the waiting line (each as the front party stands there
// with its hearts, widened to a party of the most guests).
void CheckClosedSign(const char* restaurant, TGame& game, TLayoutCheck& check) {
  TGameFloor& floor = *game.GetFloor();
  const std::shared_ptr<FW51::TTexture>& art = floor.GetClosedSignArt();
  FW51::TTextGraphic* text = floor.GetClosedSignText();
  if (!art || !text) {
    check.faults.push_back({check.screen + ": no closed sign", TRect()});
    return;
  }
  const FW51::TVec2 at = floor.GetLevelState().closedSignPoint;
  const int w = static_cast<int>(art->GetWidth());
  const int h = static_cast<int>(art->GetHeight());
  const TRect picture(static_cast<int>(at.x) - w / 2, static_cast<int>(at.y) - h / 2,
                      static_cast<int>(at.x) - w / 2 + w, static_cast<int>(at.y) - h / 2 + h);
  const TFramedPicture* framed = FindFramed(art);
  if (!framed) {
    check.faults.push_back({check.screen + ": the closed sign's picture has no card", picture});
    return;
  }
  const TRect sign = framed->drawn.right > framed->drawn.left
                         ? Offset(framed->drawn, picture.left, picture.top)
                         : picture;
  // Where the game puts the text: its bounds centred on the point, 2 left and 15 down.
  const TRect bounds = text->GetTextBounds(1.0f);
  const FW51::TPoint origin(
      static_cast<int>(at.x - static_cast<float>(bounds.right - bounds.left) / 2.0f - 2.0f),
      static_cast<int>(at.y - static_cast<float>(bounds.bottom - bounds.top) / 2.0f + 15.0f));
  check.CheckGraphic(*text, origin, "closed sign");
  const TRect card = Offset(framed->inside, picture.left, picture.top);
  const TRect ink = Offset(bounds, origin.x, origin.y);
  if (!Inside(ink, card)) {
    check.faults.push_back({check.screen + ": the closed sign's text \"" + Plain(*text) + "\" at " +
                                RectText(ink) + " runs off its card " + RectText(card),
                            ink});
  }
  const TWaitingLine& line = floor.GetWaitingLine();
  if (line.empty()) {
    check.faults.push_back({check.screen + ": nobody waits in line", TRect()});
    return;
  }
  const TParty& front = *line.front();
  const TRect hearts = HeartsRect(front.GetHeartsPoint(), false);
  // The front party as it stands, widened to as many guests as a party brings at most, and
  // its hearts.
  TRect guests = front.GetBounds();
  guests.right += kLineSpacing * std::max(0, kLargestParty - front.GetMemberCount());
  const auto [first, step] = LinePlaces(restaurant);
  const FW51::TPoint home = front.GetPosition();
  for (int k = 0; k < 6; ++k) {
    for (const TRect& part : {guests, hearts}) {
      const TRect place =
          Offset(part, first.x + k * step.x - home.x, first.y + k * step.y - home.y);
      if (!Overlap(place, sign)) continue;
      check.faults.push_back({check.screen + ": the closed sign at " + RectText(sign) +
                                  " covers the waiting line's place " + std::to_string(k + 1) +
                                  " " + RectText(place),
                              sign});
    }
  }
}

// The waiting bench (an endless upgrade, placed by the restaurant's setup) stands whole on the
// screen, clear of the waiting line's first places.
void CheckBench(const char* restaurant, TGame& game, TLayoutCheck& check) {
  const TRect bench = game.GetFloor()->GetBench().GetBounds();
  if (!Inside(bench, TRect(0, 0, kScreenW, kScreenH))) {
    check.faults.push_back(
        {check.screen + ": the waiting bench at " + RectText(bench) + " runs off the screen",
         bench});
  }
  const TWaitingLine& line = game.GetFloor()->GetWaitingLine();
  if (line.empty()) return;
  const TParty& front = *line.front();
  const auto [first, step] = LinePlaces(restaurant);
  const FW51::TPoint home = front.GetPosition();
  for (int k = 0; k < 4; ++k) {
    const TRect place =
        Offset(front.GetBounds(), first.x + k * step.x - home.x, first.y + k * step.y - home.y);
    if (!Overlap(place, bench)) continue;
    check.faults.push_back({check.screen + ": the waiting bench at " + RectText(bench) +
                                " covers the waiting line's place " + std::to_string(k + 1),
                            bench});
  }
}

// A tutorial row as the overlay shows it, read where the overlay puts it: its box on the screen
// and clear of the open cooking window (the overlay moves the box aside from it) and of what its
// arrows point at, its OK button on the box's board, its text inside the board's border. state
// says how the floor stands ("" or "with the cooking window open").
void CheckTutorialRow(int row, const TTutorial* live, TLayoutCheck& check,
                      const std::string& state = {}) {
  const TTutorial::TTutorialStep& step = TTutorial::GetStep(row);
  const std::string name = "tutorial row " + std::to_string(row) + " (\"" + step.textKey + "\")" +
                           (state.empty() ? "" : " " + state);
  if (!live || !live->IsEnabled() || live->GetStepIndex() != row) {
    check.faults.push_back(
        {check.screen + ": " + name + ": the tutorial does not show it", TRect()});
    return;
  }
  const std::shared_ptr<FW51::TTexture> box = FW51::TTexture::Get(TTutorial::kBoxTexture);
  const std::shared_ptr<FW51::TTexture> arrow = FW51::TTexture::Get(TTutorial::kArrowTexture);
  if (!box || !arrow) {
    check.faults.push_back({check.screen + ": no tutorial box or arrow picture", TRect()});
    return;
  }
  const TRect rect = live->GetBoxRect();
  if (!Inside(rect, TRect(0, 0, kScreenW, kScreenH))) {
    check.faults.push_back(
        {check.screen + ": " + name + ": its box " + RectText(rect) + " runs off the screen",
         rect});
  }
  TGame* game = GameWindow();
  const auto* cooking = game ? FindKind<TCookingGestureWindow>(game->GetParent()) : nullptr;
  if (cooking && cooking->IsOpen() && Overlap(rect, cooking->GetGlobalRect())) {
    check.faults.push_back({check.screen + ": " + name + ": its box " + RectText(rect) +
                                " covers the open cooking window " +
                                RectText(cooking->GetGlobalRect()),
                            rect});
  }
  const float reach = static_cast<float>(arrow->GetHeight()) / 2.0f;
  for (const TTutorial::TTutorialArrow& each : live->GetShownArrows()) {
    if (each.x < 0) continue;
    // The tip, half the arrow's height from its middle along its direction, and what lies
    // just beyond it.
    const float dx = -std::sin(each.angle);
    const float dy = std::cos(each.angle);
    for (float d = reach; d <= reach + 40.0f; d += 4.0f) {
      const FW51::TPoint target(static_cast<int>(each.x + dx * d),
                                static_cast<int>(each.y + dy * d));
      if (rect.Contains(target)) {
        check.faults.push_back({check.screen + ": " + name + ": its box " + RectText(rect) +
                                    " covers what its arrow at (" +
                                    std::to_string(static_cast<int>(each.x)) + ", " +
                                    std::to_string(static_cast<int>(each.y)) + ") points at",
                                rect});
        break;
      }
    }
  }
  // A step that waits for OK shows the overlay's button, where the game screen has it: on the
  // box's board.
  const TFramedPicture* framed = FindFramed(box);
  if (step.event == eTutorialOkPressed && framed) {
    FW51::TWindow* ok = game ? Child(game->GetParent(), TTutorial::kOkButton) : nullptr;
    const TRect drawn = Offset(framed->drawn, rect.left, rect.top);
    if (!ok || !TLayoutCheck::Shown(*ok)) {
      check.faults.push_back({check.screen + ": " + name + ": its button \"" +
                                  TTutorial::kOkButton + "\" does not show",
                              rect});
    } else if (const TRect button = ok->GetGlobalRect(); !Inside(button, drawn)) {
      check.faults.push_back({check.screen + ": " + name + ": its button \"" +
                                  TTutorial::kOkButton + "\" at " + RectText(button) +
                                  " crosses the box's edge " + RectText(drawn),
                              button});
    }
  }
  if (const FW51::TTextGraphic* graphic = live->GetTextGraphic()) {
    const FW51::TTextGraphic& text = *graphic;
    const FW51::TPoint origin(live->GetTextRect().left, live->GetTextRect().top);
    check.CheckGraphic(text, origin, name);
    if (framed) {
      const TRect ink = Offset(text.GetTextBounds(1.0f), origin.x, origin.y);
      const TRect inside = Offset(framed->inside, rect.left, rect.top);
      if (!Inside(ink, inside)) {
        check.faults.push_back({check.screen + ": " + name + ": its text \"" + Plain(text) +
                                    "\" at " + RectText(ink) + " crosses the board's border " +
                                    RectText(inside),
                                ink});
      }
    }
  }
}

// The row as the overlay shows it on the floor as it stands, then with the cooking window open
// (as a player opens it with its button), which is closed again.
void CheckTutorialRowBothWays(int row, const TTutorial* live, TLayoutCheck& check) {
  CheckTutorialRow(row, live, check);
  TGame* game = GameWindow();
  auto* cooking = game ? FindKind<TCookingGestureWindow>(game->GetParent()) : nullptr;
  if (!cooking) {
    check.faults.push_back({check.screen + ": no cooking window", TRect()});
    return;
  }
  cooking->Open();
  CheckTutorialRow(row, live, check, "with the cooking window open");
  cooking->Close();
}

// Drives the diner's tutorial on to the row through the events its steps wait for; the level
// marker of the second tutorial is reached by a reset for that level.
void WalkTutorialTo(TTutorial& tutorial, int row) {
  if (row > 41 && tutorial.GetStepIndex() < 41) {
    Session()->SetCurrentLevel(1);
    tutorial.ResetForLevel();
    Session()->SetCurrentLevel(0);
  }
  for (int guard = 0; guard < 100 && tutorial.IsEnabled() && tutorial.GetStepIndex() < row;
       ++guard) {
    const TTutorial::TTutorialStep& step = TTutorial::GetStep(tutorial.GetStepIndex());
    tutorial.OnEvent(step.event, step.key < 0 ? 0 : step.key);
  }
}

TLevelIntro* Intro(TWindow* top) { return FindKind<TLevelIntro>(top); }

// As the button does: play goes on and the board slides away.
void PressLetsPlay(TWindow* top) {
  if (TLevelIntro* intro = Intro(top)) {
    Lua("PauseGame(false)");
    FW51::TMessage press(FW51::TMessage::kButtonPress, TLevelIntro::kLetsPlay, nullptr);
    intro->OnMessage(&press);
  }
}

bool Playing() {
  TGame* game = GameWindow();
  return game && game->GetFloor() && game->GetFloor()->GetLevelPhase() == ePhasePlaying &&
         !Intro(Top());
}

// The game screen's texts as the game fills them (the scoreboards' widest values are their own
// variants, filled through the game's setters).
void CheckGameScreen(TLayoutCheck& check) {
  TGame* game = GameWindow();
  if (!game) return;
  check.CheckTree(game->GetParent());
  // The door's "Open" lies clear of the podium, which stands by the door on its days.
  const FW51::TWindow* open = game->FindChild(TGame::kOpenClosed, -1);
  const TRect podium = game->GetFloor()->GetPodium().GetBounds();
  if (open && Overlap(open->GetGlobalRect(), podium)) {
    check.faults.push_back(
        {check.screen + ": the door's \"Open\" lies under the podium", open->GetGlobalRect()});
  }
}

// Every how-to text of every dish's cooking steps as the cooking window shows it on its first
// place (the top right corner): made from the step's instructions, above its ingredient, inside the
// window.
void CheckCookingTexts(TLayoutCheck& check) {
  TGame* game = GameWindow();
  auto* cooking = game ? FindKind<TCookingGestureWindow>(game->GetParent()) : nullptr;
  if (!cooking) {
    check.faults.push_back({check.screen + ": no cooking window", TRect()});
    return;
  }
  const TRect window = cooking->GetGlobalRect();
  // The dish tables are the globals with cooking steps; each slot with a how-to text.
  Lua(R"(LayoutCookingTexts = {}
    for name, dish in pairs(_G) do
      if type(dish) == "table" and type(dish.steps) == "table" then
        for _, step in ipairs(dish.steps) do
          for _, slot in ipairs(step.slots or {}) do
            local how = type(slot.ingredient) == "table" and slot.ingredient.instructions
            if how and how.text and slot.landscape then
              table.insert(LayoutCookingTexts, { dish = name, instructions = how,
                                                 x = slot.landscape.x, y = slot.landscape.y })
            end
          end
        end
      end
    end)");
  const std::unique_ptr<FW51::TLuaTable> slots(
      Windows()->GetScript()->GetGlobalTable("LayoutCookingTexts"));
  const int count = slots ? slots->GetCount() : 0;
  if (count == 0) check.faults.push_back({check.screen + ": no dish has a how-to text", TRect()});
  for (int i = 1; i <= count; ++i) {
    const std::unique_ptr<FW51::TLuaTable> slot(slots->GetTableAt(i));
    const std::unique_ptr<FW51::TLuaTable> how(slot ? slot->GetTable("instructions") : nullptr);
    if (!how) continue;
    TInstructionPanel panel;
    panel.Load(*how);
    FW51::TTextGraphic* text = panel.GetText();
    if (!text) continue;
    const FW51::TPoint at = panel.GetTextLayout().GetPoint(eDockRight);
    const int half = TInstructionPanel::kTextBox / 2;
    const FW51::TPoint origin(window.left + static_cast<int>(slot->GetNumber("x", 0)) + at.x - half,
                              window.top + static_cast<int>(slot->GetNumber("y", 0)) + at.y - half);
    const std::string name = std::string("gesturewindow ") + slot->GetString("dish", "").c_str();
    check.CheckGraphic(*text, origin, name);
    const TRect ink = Offset(text->GetTextBounds(1.0f), origin.x, origin.y);
    if (!Inside(ink, window)) {
      check.faults.push_back({check.screen + ": window \"" + name + "\": text \"" + Plain(*text) +
                                  "\" at " + RectText(ink) + " runs out of the cooking window " +
                                  RectText(window),
                              ink});
    }
  }
  Lua("LayoutCookingTexts = nil");
}

// The largest values the game writes while a day runs: five-digit goals, expert scores and
// scores, three-digit counts of groups.
constexpr int kWidestPoints = 88888;
constexpr int kWidestCount = 888;
// One digit more than the score bar holds: a known-bad case.
constexpr int kTooWidePoints = 888888;

// What a player reads over the floor, for the check that nothing lies over a party's hearts and
// no colour-run flag over another: each with the table it belongs to.
struct TFloorSign {
  enum EKind { kHearts, kOrderBubble, kRequestBubble, kFlag };
  EKind kind;
  int table;  // the table's number as the player reads it
  TRect rect;
};

const char* SignName(TFloorSign::EKind kind) {
  switch (kind) {
    case TFloorSign::kHearts:
      return "hearts";
    case TFloorSign::kOrderBubble:
      return "order bubble";
    case TFloorSign::kRequestBubble:
      return "request bubble";
    case TFloorSign::kFlag:
      return "colour-run flag";
  }
  return "";
}

// The signs of the floor's eating stations as they show with a party at each (hearts, order
// bubble) and, at each table, its chairs' flags as they show while it is empty.
std::vector<TFloorSign> StationSigns(const std::vector<TEatingStation*>& stations) {
  std::vector<TFloorSign> signs;
  const FW51::TPoint bubble = PictureSize(TParty::kOrderBubbleArt);
  for (const TEatingStation* station : stations) {
    const int table = station->GetTableId() + 1;
    signs.push_back({TFloorSign::kHearts, table, HeartsRect(station->GetHeartPoint(), false)});
    signs.push_back(
        {TFloorSign::kOrderBubble, table, Centred(station->GetOrderBubblePoint(), bubble)});
    for (const TChair* chair : station->GetChairDrawList()) {
      const std::shared_ptr<FW51::TTexture>& flag = chair->GetFlagArt(0);
      if (!flag) continue;
      signs.push_back(
          {TFloorSign::kFlag, table,
           Centred(chair->GetFlagPoint(), FW51::TPoint(static_cast<int>(flag->GetWidth()),
                                                       static_cast<int>(flag->GetHeight())))});
    }
  }
  return signs;
}

// Nothing of another table over a party's hearts, no flag over another table's flag, every
// sign on the screen; each fault names the floor, both signs and their tables.
void CheckSigns(const std::vector<TFloorSign>& signs, const std::string& floorName,
                TLayoutCheck& check) {
  for (size_t i = 0; i < signs.size(); ++i) {
    const TFloorSign& a = signs[i];
    if (!Inside(a.rect, TRect(0, 0, kScreenW, kScreenH))) {
      check.faults.push_back({check.screen + ": " + floorName + ": table " +
                                  std::to_string(a.table) + "'s " + SignName(a.kind) + " at " +
                                  RectText(a.rect) + " runs off the screen",
                              a.rect});
    }
    for (size_t j = i + 1; j < signs.size(); ++j) {
      const TFloorSign& b = signs[j];
      if (a.table == b.table || !Overlap(a.rect, b.rect)) continue;
      const bool hearts = a.kind == TFloorSign::kHearts || b.kind == TFloorSign::kHearts;
      const bool flags = a.kind == TFloorSign::kFlag && b.kind == TFloorSign::kFlag;
      if (!hearts && !flags) continue;
      const TFloorSign& over = b.kind == TFloorSign::kHearts ? a : b;
      const TFloorSign& under = b.kind == TFloorSign::kHearts ? b : a;
      check.faults.push_back({check.screen + ": " + floorName + ": table " +
                                  std::to_string(over.table) + "'s " + SignName(over.kind) +
                                  " at " + RectText(over.rect) + " meets table " +
                                  std::to_string(under.table) + "'s " + SignName(under.kind) +
                                  " at " + RectText(under.rect),
                              over.rect});
    }
  }
}

// The windows of the game screen that stand over the floor (its buttons, the scoreboards, the
// money jar) where they show: nothing of them over a party's hearts.
void CheckHudOverSigns(const std::vector<TFloorSign>& signs, const std::string& floorName,
                       TLayoutCheck& check) {
  TGame* game = GameWindow();
  if (!game) return;
  std::vector<TWindow*> hud;
  const std::function<void(TWindow*)> collect = [&](TWindow* window) {
    if (!TLayoutCheck::Shown(*window)) return;
    const std::string name = window->GetName().c_str();
    if (FW51::window_cast<FW51::TButton>(window) || name.rfind("scoreboard", 0) == 0 ||
        name == "coinjar") {
      hud.push_back(window);
      return;
    }
    for (TWindow* child : window->GetChildren()) collect(child);
  };
  collect(game->GetParent());
  for (const TFloorSign& sign : signs) {
    if (sign.kind != TFloorSign::kHearts) continue;
    for (TWindow* window : hud) {
      const TRect rect = window->GetGlobalRect();
      if (!Overlap(rect, sign.rect)) continue;
      check.faults.push_back({check.screen + ": " + floorName + ": \"" + window->GetName().c_str() +
                                  "\" at " + RectText(rect) + " covers table " +
                                  std::to_string(sign.table) + "'s hearts at " +
                                  RectText(sign.rect),
                              sign.rect});
    }
  }
}

// The layout text of a level file of the restaurant ("level_NNN.xml", or "endless.xml" with its
// further layouts), empty when missing.
std::vector<std::pair<std::string, std::string>> LevelLayouts(const char* restaurant) {
  std::vector<std::pair<std::string, std::string>> layouts;
  const std::filesystem::path folder =
      app_test::BuiltAssets() / "restaurants" / restaurant / "levels";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".xml") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    TiXmlDocument document(file.string().c_str());
    if (!document.LoadFile() || !document.RootElement()) continue;
    for (const TiXmlElement* level = document.RootElement()->FirstChildElement(); level;
         level = level->NextSiblingElement()) {
      for (const TiXmlElement* child = level->FirstChildElement(); child;
           child = child->NextSiblingElement()) {
        const std::string name = child->Value();
        if (name.rfind("layout", 0) != 0 || !child->GetText()) continue;
        // An endless file holds one level of each difficulty, each with its further layouts.
        const std::string difficulty =
            file.stem().string() == "endless" ? std::string(" ") + level->Value() : std::string();
        layouts.emplace_back(
            file.stem().string() + difficulty + (name == "layout" ? "" : " " + name),
            child->GetText());
      }
    }
  }
  return layouts;
}

// The tables and the bar of a layout, placed as a level places them.
struct TPlacedFloor {
  TTableList tables;
  std::unique_ptr<TBar> bar;
  int seats = 0;

  std::vector<TEatingStation*> Stations() const {
    std::vector<TEatingStation*> stations;
    for (const auto& table : tables) stations.push_back(table.get());
    if (bar) {
      for (const auto& group : bar->GetSeatGroups()) stations.push_back(group.get());
    }
    return stations;
  }
};

// Adds the layout's tables to the floor, as a level or an endless level's further layout does.
void PlaceOnto(TPlacedFloor& placed, const std::string& text) {
  TLevelLayout layout;
  layout.Load(text.c_str());
  layout.PlaceTables(placed.tables, placed.bar, Session()->GetCurrentRestaurantFolder(), nullptr);
  placed.seats = 0;
  for (const TEatingStation* station : placed.Stations()) placed.seats += station->GetSeatCount();
}

TPlacedFloor PlaceLayout(const std::string& text) {
  TPlacedFloor placed;
  PlaceOnto(placed, text);
  return placed;
}

// Every floor of the restaurant's levels as a full day shows it (an endless level's with each
// further layout's tables added): a party at every table with its hearts and order bubble, and
// beside it the flags of the empty tables.
void CheckEveryFloorsSigns(const char* restaurant, TLayoutCheck& check) {
  std::map<std::string, TPlacedFloor> growing;
  for (const auto& [name, text] : LevelLayouts(restaurant)) {
    const auto further = name.find(" layout");
    TPlacedFloor& placed = growing[further == std::string::npos ? name : name.substr(0, further)];
    if (further == std::string::npos) placed = TPlacedFloor();
    PlaceOnto(placed, text);
    CheckSigns(StationSigns(placed.Stations()), std::string(restaurant) + " " + name, check);
  }
}

// The restaurant's floor of the most seats, placed in the game for the full-floor pictures.
void PlaceFullestFloor(const char* restaurant, TGameFloor& floor) {
  TPlacedFloor fullest;
  for (const auto& [name, text] : LevelLayouts(restaurant)) {
    TPlacedFloor placed = PlaceLayout(text);
    if (placed.seats > fullest.seats) fullest = std::move(placed);
  }
  floor.GetTables() = std::move(fullest.tables);
  floor.GetOwnedBar() = std::move(fullest.bar);
  floor.RebuildStationLists();
}

// Every chair of every table shows its flag with the longest run it counts.
void ShowEveryFlag(TGameFloor& floor) {
  const int longest = floor.GetScoreManager()->GetMaxChairMultiplier() - 1;
  int colour = 0;
  for (TEatingStation* station : floor.GetEatingStations()) {
    for (TChair* chair : station->GetChairDrawList()) {
      chair->SetColor(colour++ % TChair::kFlagColors);
      chair->SetMatchCount(longest);
      chair->SetFlagShown(true);
    }
  }
}

// A party of as many guests as each eating station seats (six at most) at every one of them,
// in the state given.
void SeatEveryStation(TGameFloor& floor, int state) {
  int id = 9000;
  for (int guard = 0; guard < 32; ++guard) {
    TEatingStation* free = nullptr;
    for (TEatingStation* station : floor.GetEatingStations()) {
      if (!station->GetSeatedParty() && station->GetSeatCount() > 0) free = station;
    }
    if (!free) break;
    std::vector<int> colours;
    for (int k = 0; k < std::min({free->GetSeatCount(), kLargestParty, TParty::kMaxMembers}); ++k)
      colours.push_back(k % TChair::kFlagColors);
    auto party = std::make_unique<TParty>(++id, colours, 0, true, "default",
                                          &floor.GetLevelManager()->GetCustomerTypes(),
                                          TLevelManager::kDefaultDish);
    floor.GetWaitingLine().push_back(party.get());
    floor.GetParties().push_back(std::move(party));
    floor.SeatParty(0, id, free->GetStationId(), 0);
  }
  for (TEatingStation* station : floor.GetEatingStations()) {
    if (TParty* party = station->GetSeatedParty()) party->SetState(state);
  }
  // The colour-run bonuses the seating scored float away within a second; the picture shows
  // the floor without them.
  floor.GetScoreManager()->BeginLevel();
}

// The drawn full floor: the signs as the parties show them (their hearts, their order or request
// bubbles), the flags of the tables' chairs, and the run written on each flag inside its badge.
void CheckDrawnFloor(TLayoutCheck& check) {
  TGame* game = GameWindow();
  if (!game || !game->GetFloor()) return;
  TGameFloor& floor = *game->GetFloor();
  std::vector<TFloorSign> signs;
  const FW51::TPoint bubble = PictureSize(TParty::kOrderBubbleArt);
  for (TEatingStation* station : floor.GetEatingStations()) {
    const int table = station->GetTableId() + 1;
    if (const TParty* party = station->GetSeatedParty()) {
      signs.push_back({TFloorSign::kHearts, table,
                       HeartsRect(party->GetHeartsPoint(), party->AreHeartsVertical())});
      if (party->GetState() == eReady && party->GetOrder()) {
        signs.push_back(
            {TFloorSign::kOrderBubble, table, Centred(party->GetOrderBubblePoint(), bubble)});
      }
      // Which member asks is a cosmetic roll: the bubble of each must stay clear.
      if (party->GetRequestKind() > 0) {
        for (const auto& member : party->GetMembers()) {
          signs.push_back({TFloorSign::kRequestBubble, table, member->GetRequestBubbleRect()});
        }
      }
      continue;
    }
    for (TChair* chair : station->GetChairDrawList()) {
      if (!chair->IsFlagVisible()) continue;
      const std::shared_ptr<FW51::TTexture>& art = chair->GetFlagArt(chair->GetColor());
      const TRect flag = Centred(
          chair->GetFlagPoint(),
          FW51::TPoint(static_cast<int>(art->GetWidth()), static_cast<int>(art->GetHeight())));
      signs.push_back({TFloorSign::kFlag, table, flag});
      const FW51::TTextGraphic* label = chair->GetLabelGraphic();
      if (!label) continue;
      const FW51::TPoint at = chair->GetLabelPoint();
      const TRect ink = Offset(label->GetTextBounds(1.0f), at.x, at.y);
      // The run is written on the flag's round paper badge.
      const TFramedPicture* framed = FindFramed(art);
      TRect badge =
          framed ? framed->inside : TRect(0, 0, flag.right - flag.left, flag.bottom - flag.top);
      if (chair->IsMirrored()) {
        badge = TRect(flag.right - flag.left - badge.right, badge.top,
                      flag.right - flag.left - badge.left, badge.bottom);
      }
      badge = Offset(badge, flag.left, flag.top);
      if (!Inside(ink, badge)) {
        check.faults.push_back({check.screen + ": table " + std::to_string(table) +
                                    ": the flag's text \"" + Plain(*label) + "\" at " +
                                    RectText(ink) + " runs off its badge " + RectText(badge),
                                ink});
      }
    }
  }
  CheckSigns(signs, "the drawn floor", check);
  CheckHudOverSigns(signs, "the drawn floor", check);
}

// The scoreboards as the game fills them after a step (its own setters), the level's goal and
// expert score and each player's level score given, for one player or two.
void FillScoreboards(bool twoPlayers, int goal, int expert, int score0, int score1) {
  TGame* game = GameWindow();
  if (!game || !game->GetFloor()) return;
  TGameFloor& floor = *game->GetFloor();
  floor.GetLevelManager()->SetGoals(goal, expert);
  TScoreManager& scores = *floor.GetScoreManager();
  scores.SetScore(0, scores.GetState().scoreFloor[0] + score0);
  scores.SetScore(1, scores.GetState().scoreFloor[1] + score1);
  game->SetTwoPlayerStatus(twoPlayers);
  game->RefreshScoreboards(true);
}

// The statistics of a day at their widest: every line five digits (the penalties what the
// lines leave over), the counts three.
TLevelStats WidestStats() {
  TLevelStats stats;
  stats.served = kWidestCount;
  stats.lost = kWidestCount;
  stats.orderPoints = 99999;
  stats.tipPoints = 38888;
  stats.colorMatchPoints = 38888;
  stats.score = kWidestPoints;
  stats.penaltyPoints = stats.score - stats.orderPoints - stats.tipPoints - stats.colorMatchPoints;
  return stats;
}

// The first menu, welcoming a player of the widest name.
TStop MenuStop() {
  TStop menu;
  menu.name = "mainmenu";
  menu.open = [] {
    TProfilesModule* profiles = TProfilesModule::GetInstance();
    profiles->CreateNewUser(kWidestName);
    profiles->SetCurrentUser(0, true);
    TLevelStats stats;
    stats.score = kWidestPoints;
    stats.served = kWidestCount;
    stats.lost = kWidestCount;
    Session()->SaveLevelStats("diner", 0, stats);
    Lua("SetWelcomeName()");
  };
  menu.ready = [](TWindow* top) { return FindKind<TMainMenu>(top) && MenuSettled(top); };
  return menu;
}

// The diner's first level: its intro, then play with the tutorial on.
TStop DinerGameStop() {
  TStop game;
  game.name = "diner_game";
  game.open = [] {
    Story("diner", 0);
    Lua(TGameLoader::kLaunchLua);
  };
  game.ready = [](TWindow* top) { return Intro(top) && GameWindow(); };
  game.leave = [](TWindow* top) { PressLetsPlay(top); };
  return game;
}

// Shows a tutorial board with the text given for its label, through the tutorial's own steps:
// the label's text replaced in the string table, the first level's tutorial walked anew to
// the row.
bool ShowBoardWith(TTutorial& tutorial, int row, const std::string& words) {
  const char* dir = std::getenv("KX_CACHE_DIR");
  if (!dir) return false;
  const std::string path = std::string(dir) + "/layout_board.xml";
  {
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Workbook><Table><Row><Cell><Data>"
        << TTutorial::GetStep(row).textKey << "</Data></Cell><Cell><Data>" << words
        << "</Data></Cell></Row></Table></Workbook>\n";
  }
  FW51::TStringTable* strings = FW51::TPlatform::GetInstance()->GetStringTable();
  if (!strings || !strings->Load("cache:layout_board.xml")) return false;
  Session()->SetCurrentLevel(0);
  tutorial.ResetForLevel();
  WalkTutorialTo(tutorial, row);
  return tutorial.GetStepIndex() == row;
}

// Whether one of the faults names the window (or the tutorial row) given.
bool Names(const std::vector<TFault>& faults, const std::string& what) {
  return std::any_of(faults.begin(), faults.end(), [&](const TFault& fault) {
    return fault.message.find(what) != std::string::npos;
  });
}
}  // namespace

TEST(BundleLayout, EveryScreenKeepsItsTextsInTheirBoxesAndItsButtonsOnTheirPanels) {
  ASSERT_TRUE(screen_run::PrepareFreshRun(kFolder));
  FW51::TPlatform::SetSetting("alert.autoanswer", "0");
  const std::map<std::string, std::string> table = StringTable();
  ASSERT_FALSE(table.empty());
  const auto texts = [&](const std::string& pattern) { return TextsOf(table, pattern); };
  const auto text = [&](const std::string& label) {
    const auto found = table.find(label);
    return found == table.end() ? label : found->second;
  };

  TRun run;
  std::set<std::string> covered;
  const auto file = [&](const char* name, const char* path, std::vector<TFill> fills = {}) {
    covered.insert(path);
    return FileStop(name, path, std::move(fills));
  };

  covered.insert("scripts/mainmenu.lua");
  TStop menu = MenuStop();
  menu.variants.push_back({"", nullptr});
  // The cross-sell board up, its rows filled from the more-games list.
  menu.variants.push_back({"cross_sell_open", [](TWindow* top) {
                             auto* tab = FindKind<TCrossSell>(top);
                             if (!tab) return;
                             tab->PressedCrossSellTab();
                             for (int step = 0; step < 100 && !tab->IsMaximized(); ++step)
                               tab->Animate();
                           }});
  run.stops.push_back(menu);

  TStop players = file("chooseplayer", "scripts/chooseplayer.lua");
  players.open = [] {
    for (const char* name : {"Maximiliana", "Wendy Wells", kWidestName}) {
      TProfilesModule::GetInstance()->CreateNewUser(name);
    }
    TProfilesModule::GetInstance()->SetCurrentUser(0, true);
    OpenFile("scripts/chooseplayer.lua");
  };
  run.stops.push_back(players);
  run.stops.push_back(file("entername", "scripts/entername.lua"));
  run.stops.push_back(file("reminders", "scripts/reminders.lua"));
  run.stops.push_back(file("reminder_due", "scripts/reminder_due.lua",
                           {{"body", texts("notifications\\.remind_body[0-9]*")}}));
  run.stops.push_back(file("options", "scripts/options.lua"));
  run.stops.push_back(file("highscores", "scripts/highscores.lua"));
  TStop results = file("results", "scripts/results.lua");
  results.open = OpenInStory("diner", 0, "scripts/results.lua");
  run.stops.push_back(results);
  run.stops.push_back(file("lockedlevels", "scripts/lockedlevels.lua"));
  run.stops.push_back(file("pause", "scripts/pause.lua"));
  run.stops.push_back(file("choosedifficulty", "scripts/choosedifficulty.lua"));
  run.stops.push_back(file("restaurantpopup_unlock", "scripts/restaurantpopup_unlock.lua",
                           {{"body", texts("restaurantlocked\\.body.*")}}));
  run.stops.push_back(file("connection_failed", "scripts/connection_failed.lua"));
  run.stops.push_back(file("connecting", "scripts/connecting.lua"));
  run.stops.push_back(file("comic_intro_01", "scripts/comic_intro_01.lua"));
  run.stops.push_back(file("comic_end_01", "scripts/comic_end_01.lua"));
  run.stops.push_back(file("credits", "scripts/credits.lua"));
  run.stops.push_back(file("twoplayerwelcome", "scripts/twoplayerwelcome.lua"));
  {
    // What a finished level unlocked: each unlock alone, and both together.
    std::vector<std::string> unlocks;
    const std::string level = text("newlevel");
    const std::string outfit = text("newoutfit");
    for (const std::string& name : texts("bonuslevel_[0-9]+_name")) {
      unlocks.push_back(std::regex_replace(level, std::regex("%1%"), name));
      for (const std::string& dress : texts("[a-z]+dress_name|outfit_.*_name")) {
        unlocks.push_back(unlocks.back() + "\n" +
                          std::regex_replace(outfit, std::regex("%1%"), dress));
      }
    }
    run.stops.push_back(file("unlockwindow", "scripts/unlockwindow.lua", {{"body", unlocks}}));
  }
  // The loading screen closes itself a few steps after it opened.
  TStop loading = file("loading", "scripts/loading.lua");
  loading.settleFrames = 0;
  loading.leave = nullptr;
  run.stops.push_back(loading);
  TStop gameloading = file("gameloading", "scripts/gameloading.lua");
  gameloading.open = OpenInStory("diner", 0, "scripts/gameloading.lua");
  gameloading.ready = [](TWindow* top) {
    return top->GetName() == str("scripts/gameloading.lua") && !TGameLoader::HasLaunched();
  };
  gameloading.settleFrames = 0;
  run.stops.push_back(gameloading);
  TStop map = file("chooserestaurant", "scripts/chooserestaurant.lua");
  map.open = OpenInStory("diner", 0, "scripts/chooserestaurant.lua");
  map.ready = [](TWindow* top) {
    return top->GetName() == str("scripts/chooserestaurant.lua") &&
           gRun->program.GetFrame() - gRun->program.GetOpenedAt() > 25;
  };
  run.stops.push_back(map);

  // The endless shop over an endless game of the diner, with every offer's texts.
  {
    TStop shop = file("upgradepicker", "scripts/upgradepicker.lua",
                      {{"descrip", texts("upgrade\\..*\\.description|decor_.*_descrip")},
                       {"item1", texts("upgrade\\.[a-z]+\\.[0-9]+\\.name|decor_[a-z]+_[0-9]+")},
                       {"drinks", texts("upgrade\\..*\\.inventory")},
                       {"tables", texts("powerup\\..*\\.inventory")}});
    auto game = std::make_shared<TGame*>(nullptr);
    shop.open = [game] {
      Session()->SetCurrentGameMode(TGameSession::kEndlessMode);
      Session()->SetCurrentRestaurant("diner");
      Session()->GetRandom().Seed(3);
      *game = new TGame();
      (*game)->SetName("maingamewindow");
      Windows()->GetRootWindow()->AddChild(*game, true);
      Lua("PushModal('scripts/upgradepicker.lua') ReadFile('scripts/upgradepicker.lua')");
      if (auto* picker = FindKind<TUpgradePicker>(Top())) picker->Setup(*game, false, true);
    };
    shop.leave = [game](TWindow*) {
      Windows()->PopModal();
      Windows()->GetRootWindow()->RemoveChild(*game);
      delete *game;
      Session()->SetCurrentGameMode(TGameSession::kStoryMode);
    };
    run.stops.push_back(shop);
  }

  // The level intro of every level of every restaurant, and of an endless game.
  for (const char* restaurant : kRestaurants) {
    TStop intro = file((std::string("levelintro_") + restaurant).c_str(), "scripts/levelintro.lua",
                       {{"restaurant_name", texts("restaurant\\.[a-z]+\\.name|.*level_[0-9]+_name")},
                        {"level", {text(TGameSession::kExtraLevelMark)}}});
    intro.name = std::string("levelintro_") + restaurant;
    intro.open = OpenInStory(restaurant, 0, "scripts/levelintro.lua");
    for (int level = 0; level < 10; ++level) {
      char label[64];
      std::snprintf(label, sizeof label, "restaurant.%s.%02d.intro", restaurant, level + 1);
      const std::string words = text(label);
      intro.variants.push_back(
          {std::to_string(level + 1), [restaurant, level, words](TWindow* top) {
             Story(restaurant, level);
             const bool tutorial = std::string(restaurant) == "diner" && level < 2;
             if (TLevelIntro* screen = Intro(top)) {
               screen->FillLevelInfo(tutorial, words.c_str(), 8888, 8888);
             }
           }});
    }
    // An extra level of the restaurant: its own name, mark and line, no story day's picture.
    for (const auto& level : ExtraLevels()) {
      if (level.second != restaurant) continue;
      const std::string extra = level.first;
      const std::string stem = std::filesystem::path(extra).stem().string();
      const std::string words = text(stem + TGameSession::kLevelIntroSuffix);
      intro.variants.push_back({stem, [restaurant, extra, words](TWindow* top) {
                                  Story(restaurant, 0);
                                  Session()->SetLevelFile(extra.c_str());
                                  Session()->SetLevelMode(1);
                                  if (TLevelIntro* screen = Intro(top))
                                    screen->FillLevelInfo(false, words.c_str(), 8888, 8888);
                                  Session()->SetLevelMode(0);
                                }});
    }
    intro.variants.push_back({"endless", [restaurant](TWindow* top) {
                                Session()->SetCurrentGameMode(TGameSession::kEndlessMode);
                                Story(restaurant, 0);
                                Session()->SetCurrentGameMode(TGameSession::kEndlessMode);
                                if (TLevelIntro* screen = Intro(top)) {
                                  screen->FillLevelInfo(false, TLevelIntro::kEndlessIntro, 0, 0);
                                }
                                Session()->SetCurrentGameMode(TGameSession::kStoryMode);
                              }});
    run.stops.push_back(intro);
  }

  // The game screen of each restaurant: its first level's intro over it, then the level in
  // play; in the diner every step of the tutorial; then a later level until guests wait in
  // line, closed.
  covered.insert("scripts/game.lua");
  for (const char* restaurant : kRestaurants) {
    const std::string name = restaurant;
    const bool diner = name == "diner";
    TStop game;
    game.name = name + "_game";
    game.open = [restaurant] {
      Story(restaurant, 0);
      Lua(TGameLoader::kLaunchLua);
    };
    game.ready = [](TWindow* top) { return Intro(top) && GameWindow(); };
    game.extra = [diner](TWindow*, TLayoutCheck& check) {
      CheckGameScreen(check);
      if (diner) CheckCookingTexts(check);
    };
    game.leave = [](TWindow* top) { PressLetsPlay(top); };
    run.stops.push_back(game);

    if (diner) {
      TStop tutorial;
      tutorial.name = "diner_tutorial";
      tutorial.ready = [](TWindow*) { return Playing(); };
      for (int row = 1; row < TTutorial::GetStepCount(); ++row) {
        const TTutorial::TTutorialStep& step = TTutorial::GetStep(row);
        if (step.boxX < 0 || step.event == 22 || step.event == 27) continue;
        tutorial.variants.push_back({"row" + std::to_string(row), [row](TWindow*) {
                                       auto* live = dynamic_cast<TTutorial*>(
                                           GameWindow()->GetFloor()->GetTutorial());
                                       if (live) WalkTutorialTo(*live, row);
                                     }});
      }
      tutorial.extra = [](TWindow*, TLayoutCheck& check) {
        auto* live = dynamic_cast<TTutorial*>(GameWindow()->GetFloor()->GetTutorial());
        const std::string& screen = check.screen;
        CheckTutorialRowBothWays(std::stoi(screen.substr(screen.rfind("row") + 3)), live, check);
      };
      tutorial.leave = [](TWindow*) { Lua("SwapToModal('scripts/mainmenu.lua')"); };
      run.stops.push_back(tutorial);
    } else {
      TStop leave;
      leave.name = name + "_play";
      leave.ready = [](TWindow*) { return Playing(); };
      leave.extra = [](TWindow*, TLayoutCheck& check) { CheckGameScreen(check); };
      leave.leave = [](TWindow*) { Lua("SwapToModal('scripts/mainmenu.lua')"); };
      run.stops.push_back(leave);
    }

    // A later level, played on until guests wait in line, then closed; its floor's signs, every
    // level's floor's signs, then the fullest floor full of parties, and the scoreboards with
    // their widest values.
    TStop closed;
    closed.name = name + "_closed";
    auto state = std::make_shared<int>(0);
    closed.open = [restaurant, state] {
      *state = 0;
      Story(restaurant, kClosedLevel);
      Lua(TGameLoader::kLaunchLua);
    };
    closed.ready = [state](TWindow* top) {
      if (Intro(top)) {
        if (*state == 0) PressLetsPlay(top);
        *state = 1;
        return false;
      }
      if (!Playing()) return false;
      TGame& game = *GameWindow();
      if (*state == 1) {
        for (int step = 0; step < 1500 && game.GetFloor()->GetWaitingLine().size() < 3; ++step) {
          game.Update(0.02f);
        }
        game.GetFloor()->GetLevelManager()->StopSchedule();
        *state = 2;
        return false;
      }
      return true;
    };
    const auto floor = [] { return GameWindow()->GetFloor(); };
    closed.variants = {
        {"", nullptr},
        {"flags",
         [restaurant, floor](TWindow*) {
           PlaceFullestFloor(restaurant, *floor());
           ShowEveryFlag(*floor());
           // The runs are written on the flags as they are drawn.
           GameDrawCallback();
         }},
        {"orders", [floor](TWindow*) { SeatEveryStation(*floor(), eReady); }},
        {"requests",
         [floor](TWindow*) {
           for (TEatingStation* station : floor()->GetEatingStations()) {
             if (TParty* party = station->GetSeatedParty()) party->SetState(eOrderDessert);
           }
         }},
        // Five digits everywhere and the widest name, the expert score shown once past the
        // goal; two players, the first below the goal and the second past it.
        {"scorebar",
         [](TWindow*) { FillScoreboards(false, kWidestPoints, kWidestPoints, kWidestPoints, 0); }},
        {"twoplayers",
         [](TWindow*) {
           FillScoreboards(true, kWidestPoints, kWidestPoints, kWidestPoints - 1, kWidestPoints);
         }},
    };
    closed.extra = [restaurant](TWindow*, TLayoutCheck& check) {
      CheckGameScreen(check);
      const std::string& screen = check.screen;
      const std::string variant = screen.substr(screen.rfind("_closed") + 7);
      if (variant.empty()) {
        CheckClosedSign(restaurant, *GameWindow(), check);
        CheckBench(restaurant, *GameWindow(), check);
        CheckEveryFloorsSigns(restaurant, check);
      } else if (variant == "_flags" || variant == "_orders" || variant == "_requests") {
        CheckDrawnFloor(check);
      }
    };
    // The game stays for the diner's level ends, paused so that nobody leaves meanwhile.
    closed.leave = [diner](TWindow*) {
      if (diner) {
        GameWindow()->PauseGame(true);
      } else {
        Lua("SwapToModal('scripts/mainmenu.lua')");
      }
    };
    run.stops.push_back(closed);
    if (!diner) continue;

    // The level's end over the diner's game, filled by the game window from a day's statistics
    // at their widest: won with the upgrade the level earned, won, lost, and the end of an
    // endless game, each with every closing text.
    struct TOutcome {
      const char* name;
      int level;
      bool passed;
      bool endless;
      std::vector<std::string> info;
    };
    // The closing text shows in "upgradetext" beside the earned upgrade, else in "levelinfo".
    const std::vector<TOutcome> outcomes = {
        {"won_upgrade", kClosedLevel, true, false, texts("restaurant\\..*\\.succeed")},
        {"won", kClosedLevel + 1, true, false, texts("restaurant\\..*\\.succeed")},
        {"lost", kClosedLevel, false, false, texts("restaurant\\..*\\.fail")},
        {"endless", kClosedLevel, false, true, {text("leveloutro.gameover")}},
    };
    for (size_t i = 0; i < outcomes.size(); ++i) {
      const TOutcome& outcome = outcomes[i];
      const bool upgrade = std::string(outcome.name) == "won_upgrade";
      TStop over = file("levelover", "scripts/levelover.lua",
                        {{"restaurant_name", texts("restaurant\\.[a-z]+\\.name|.*level_[0-9]+_name")},
                         {"level", {text(TGameSession::kExtraLevelMark)}},
                         {upgrade ? "upgradetext" : "levelinfo", outcome.info}});
      over.name = std::string("levelover_") + outcome.name;
      over.open = [outcome] {
        Story("diner", outcome.level);
        if (outcome.endless) Session()->SetCurrentGameMode(TGameSession::kEndlessMode);
        OpenFile("scripts/levelover.lua");
        // A lost day submits its score: the high-score button may show.
        GameWindow()->FillLevelOver(Top(), WidestStats(), outcome.passed, !outcome.passed,
                                    !outcome.passed);
      };
      over.ready = [](TWindow* top) {
        auto* screen = FindKind<TLevelOver>(top);
        return screen && screen->GetPhase() == TLevelOver::kDone;
      };
      const bool last = i + 1 == outcomes.size();
      over.leave = [last](TWindow*) {
        Windows()->PopModal();
        Story("diner", kClosedLevel);
        if (last) Lua("SwapToModal('scripts/mainmenu.lua')");
      };
      run.stops.push_back(over);
    }
  }

  for (const std::string& path : WindowFiles()) {
    EXPECT_TRUE(covered.count(path)) << path << " is a window file the layout check does not open";
  }

  for (TStop& stop : run.stops) {
    run.program.stops.push_back({stop.name, stop.open, stop.ready,
                                 [&stop](TWindow* top) { CheckStop(stop, top); }, stop.leave,
                                 stop.settleFrames});
  }
  gRun = &run;
  std::vector<std::string> errors;
  const int status = run.program.Run([&](std::string_view line) {
    if (IsRunFaultLine(line)) errors.emplace_back(line);
  });
  gRun = nullptr;

  EXPECT_EQ(status, 0);
  if (const auto* stuck = run.program.GetStuck()) {
    ADD_FAILURE() << "stopped before \"" << stuck->name << "\" at frame " << run.program.GetFrame();
  }
  for (const std::string& error : errors) ADD_FAILURE() << error;
  for (const TFault& fault : run.faults) ADD_FAILURE() << fault.message;
}

// The check fails on what a player must not meet, naming it: a level score of one digit more
// than the score bar holds (five digits pass), a tutorial board given one word more than its box
// holds (its own words pass), both filled through the game's own calls, and a name of 16 wide
// letters shrunk to fit the score bar (the game's own fill of that name, cut with an ellipsis,
// passes).
TEST(BundleLayoutKnownBad,
     ASixDigitScoreABoardOfOneWordTooManyAndAShrunkNameFailNamingTheirWindows) {
  ASSERT_TRUE(screen_run::PrepareFreshRun(kKnownBadFolder));
  FW51::TPlatform::SetSetting("alert.autoanswer", "0");
  TRun run;
  run.folder = kKnownBadFolder;
  run.stops.push_back(MenuStop());
  run.stops.push_back(DinerGameStop());

  // The board of the first level's tutorial with the longest text that passes, and that text
  // with words added until the board's box no longer holds it.
  struct TBoard {
    int row = -1;
    std::string fits;
    std::string tooMany;
  };
  auto board = std::make_shared<TBoard>();
  const std::vector<std::string> more = {"and",  "then",  "serve",  "the",   "next", "table",
                                         "with", "a",     "big",    "smile", "on",   "your",
                                         "face", "every", "single", "time",  "you",  "can"};
  TStop play;
  play.name = "diner_play";
  play.ready = [](TWindow*) { return Playing(); };
  play.variants = {
      {"name_widest",
       [](TWindow*) { FillScoreboards(false, kWidestPoints, kWidestPoints, kWidestPoints, 0); }},
      {"name_shrunk",
       [](TWindow*) {
         TWindow* board = Child(GameWindow()->GetParent(), "scoreboard0");
         auto* name = FW51::window_cast<FW51::TText>(board ? Child(board, "nameval") : nullptr);
         if (name) name->SetLabel(kWidestName);
       }},
      {"score_five_digits",
       [](TWindow*) { FillScoreboards(false, kWidestPoints, kWidestPoints, kWidestPoints, 0); }},
      {"score_six_digits",
       [](TWindow*) { FillScoreboards(false, kWidestPoints, kWidestPoints, kTooWidePoints, 0); }},
      {"board_fits",
       [board](TWindow*) {
         FillScoreboards(false, kWidestPoints, kWidestPoints, kWidestPoints, 0);
         auto* live = dynamic_cast<TTutorial*>(GameWindow()->GetFloor()->GetTutorial());
         FW51::TStringTable* strings = FW51::TPlatform::GetInstance()->GetStringTable();
         std::vector<std::pair<size_t, int>> rows;
         for (int row = 1; row < 41; ++row) {
           const TTutorial::TTutorialStep& step = TTutorial::GetStep(row);
           if (step.boxX < 0 || !*step.textKey) continue;
           rows.emplace_back(strings->GetString(step.textKey).Length(), row);
         }
         std::sort(rows.rbegin(), rows.rend());
         for (const auto& [length, row] : rows) {
           const std::string words = strings->GetString(TTutorial::GetStep(row).textKey).c_str();
           if (!live || !ShowBoardWith(*live, row, words)) continue;
           TLayoutCheck probe("probe");
           CheckTutorialRowBothWays(row, live, probe);
           if (!probe.faults.empty()) continue;
           board->row = row;
           board->fits = words;
           break;
         }
       }},
      {"board_one_word_too_many",
       [board, more](TWindow*) {
         auto* live = dynamic_cast<TTutorial*>(GameWindow()->GetFloor()->GetTutorial());
         if (!live || board->row < 0) return;
         std::string words = board->fits;
         for (const std::string& word : more) {
           words += " " + word;
           if (!ShowBoardWith(*live, board->row, words)) return;
           const FW51::TTextGraphic* text = live->GetTextGraphic();
           if (text && text->GetBlockHeight() > text->GetHeight()) {
             board->tooMany = words;
             return;
           }
         }
       }},
  };
  play.extra = [board](TWindow*, TLayoutCheck& check) {
    CheckGameScreen(check);
    if (check.screen.find("board") == std::string::npos || board->row < 0) return;
    auto* live = dynamic_cast<TTutorial*>(GameWindow()->GetFloor()->GetTutorial());
    CheckTutorialRowBothWays(board->row, live, check);
  };
  play.leave = [](TWindow*) { Lua("SwapToModal('scripts/mainmenu.lua')"); };
  run.stops.push_back(play);

  for (TStop& stop : run.stops) {
    run.program.stops.push_back({stop.name, stop.open, stop.ready,
                                 [&stop](TWindow* top) { CheckStop(stop, top); }, stop.leave,
                                 stop.settleFrames});
  }
  gRun = &run;
  const int status = run.program.Run([](std::string_view) {});
  gRun = nullptr;
  EXPECT_EQ(status, 0);
  ASSERT_EQ(run.program.GetStuck(), nullptr) << "stopped at frame " << run.program.GetFrame();

  const auto faultsOf = [&](const std::string& screen) {
    std::vector<TFault> found;
    for (const TFault& fault : run.faults) {
      if (fault.message.rfind("diner_play_" + screen + ":", 0) == 0) found.push_back(fault);
    }
    return found;
  };
  EXPECT_FALSE(Names(faultsOf("name_widest"), "\"nameval\""));
  EXPECT_TRUE(Names(faultsOf("name_shrunk"), "\"nameval\""))
      << "a name shrunk below a legible size passed the check";
  EXPECT_FALSE(Names(faultsOf("score_five_digits"), "\"scoreval\""));
  EXPECT_TRUE(Names(faultsOf("score_six_digits"), "\"scoreval\""))
      << "a six-digit score passed the check";
  ASSERT_GE(board->row, 0) << "no tutorial board passes the check with its own words";
  const std::string name = "tutorial row " + std::to_string(board->row);
  EXPECT_FALSE(Names(faultsOf("board_fits"), name)) << board->fits;
  ASSERT_FALSE(board->tooMany.empty()) << "the board of row " << board->row << " held every word";
  EXPECT_TRUE(Names(faultsOf("board_one_word_too_many"), name))
      << "the board of row " << board->row << " passed the check with \"" << board->tooMany << "\"";
}
