#pragma once
// Test support of the layout check of the bundle (bundle_layout_test.cpp and its known-bad
// cases): a screen's texts, each in its window's box (no line wider than the box, no line below
// its bottom, no text off the screen, no text shrunk to fit below a legible size, no last line
// holding one word where the line before could give it a second), its buttons, each inside the
// panel it stands on, and the run of the program through stops, each screen kept in
// build/<preset>/artifacts/<folder>/ for a person to look at (what fails framed in red there).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/rect.h"
#include "core/str.h"
#include "game/testing/screen_run_test_support.h"
#include "render/texture.h"
#include "sprites/text_graphic.h"
#include "windows/button.h"
#include "windows/text.h"
#include "windows/window.h"

class TGameSession;

namespace layout_check {

using FW51::str;
using FW51::TRect;
using FW51::TWindow;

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

// The framed picture the texture is drawn from; null for none.
const TFramedPicture* FindFramed(const std::shared_ptr<FW51::TTexture>& texture);

TRect Offset(const TRect& r, int dx, int dy);
bool Inside(const TRect& inner, const TRect& outer);
bool Overlap(const TRect& a, const TRect& b);
std::string RectText(const TRect& r);

// The text with its markup left out, for the messages.
std::string Plain(const FW51::TTextGraphic& graphic);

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
                    const std::string& window);

  void CheckText(FW51::TText& window);

  // Visible with every window above it: a hidden one may stand off the screen.
  static bool Shown(const TWindow& window);

  // Every button inside the panel it stands on: a framed picture among the children of one of
  // the button's ancestors.
  void CheckButton(FW51::TButton& button);

  // The texts and buttons a screen shows (what the game fills in later is checked with each
  // text it may hold, and later states of a screen are its variants).
  void CheckTree(TWindow* window);

  std::string screen;
  std::vector<TFault> faults;

 private:
  // The text being checked shows: it must stay on the screen.
  bool onScreen = true;
};

// The texts of the string table, label to text, from the bundle's file.
std::map<std::string, std::string> StringTable();

// The texts of the labels that match the pattern.
std::vector<std::string> TextsOf(const std::map<std::string, std::string>& table,
                                 const std::string& pattern);

// The window's label with the shown words replaced: the markup around them stays.
str Refill(const str& label, const std::string& words);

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
// The run going on; null between runs.
extern TRun* gRun;

void CheckStop(TStop& stop, TWindow* top);

TGameSession* Session();
// The session set to a story game of the restaurant and level.
void Story(const char* restaurant, int level);

// Opens the window file over a story game of the restaurant and level.
std::function<void()> OpenInStory(const char* restaurant, int level, const char* file);

// A window file opened over the menu in a modal window of its name, closed once checked.
TStop FileStop(const char* name, const char* file, std::vector<TFill> fills = {});

}  // namespace layout_check
