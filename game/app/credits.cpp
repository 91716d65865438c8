/*
 * Shows a scrolling credits text in a window and lets a script open the credits web page. Window
 * creation runs Init, which copies the style's attributes into fields, then PostChildrenInit,
 * which turns the file into font markup, builds the text graphic from it and schedules the
 * animation. From then on Animate moves the scroll offset by elapsed time and marks the screen,
 * and Draw places the graphic at that offset. The page request takes a separate path: it is queued
 * as a task on the platform.
 */
#include "game/app/credits.h"

#include <string>

#include "core/color.h"
#include "core/file.h"
#include "core/format.h"
#include "core/system.h"
#include "core/vec.h"
#include "core/platform.h"
#include "platform/platform_services.h"
#include "render/renderer.h"
#include "script/clock.h"
#include "script/task.h"
#include "script/window_style.h"
#include "sprites/text_graphic.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;

namespace {

constexpr const char kFont[] = "font";
constexpr const char kLineHeight[] = "lineheight";
constexpr const char kFontColor[] = "fontcolor";
constexpr const char kHeaderLineHeight[] = "headerlineheight";
constexpr const char kHeaderFontColor[] = "headerfontcolor";
constexpr const char kCreditsFile[] = "creditsfile";
constexpr const char kStartScrollOffset[] = "startscrolloffset";
constexpr const char kScrollOffsetWrap[] = "scrolloffsetwrap";
constexpr const char kScrollSpeed[] = "scrollspeed";
constexpr const char kCutFile[] = "TCredits: %1% is longer than %2% bytes; the rest is not shown";
// Each line centred in the box.
constexpr int kTextFlags = 1;

// Leaves the tag open, so the caller adds the closing one. Colour "ff0000" and size 30 give <font
// color='ff0000' size='30'>.
std::string FontOpening(const str& color, int size) {
  return "<font color='" + std::string(color.c_str()) + "' size='" + std::to_string(size) + "'>";
}

// Replaces every occurrence of one character by the text.
void ReplaceAll(std::string& text, char from, const std::string& to) {
  // The search goes on after the inserted text, so a replacement that itself holds the searched
  // character cannot loop for ever.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, 1, to);
  }
}

}  // namespace

TCreditsModule::TCreditsModule() {
  // Without a window manager nothing is registered; with a manager but no Lua state, the window
  // type is registered and the global is not.
  if (FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance()) {
    manager->RegisterWindowClass(TCredits::kTypeName, &TCredits::Create);
    FW51::TWindowScript* script = manager->GetScript();
    if (lua_State* state = script ? script->GetLuaState() : nullptr) RegisterLuaFunctions(state);
  }
}

namespace {

// Opens the page at the next update, outside the script's command: the answer may come at once
// (a refused address), and the notice it opens must wait for the script to be waiting.
class TOpenPageTask : public FW51::TTask {
 public:
  bool IsDue(int pass) override { return pass == kUpdatePass; }
  bool DoTask() override {
    constexpr int kNoEscape = 0;
    constexpr int kFollowRedirects = 1;
    // The address is read when the task runs, not when it was queued, so a setting changed in
    // between counts.
    FW51::TPlatformServices::OpenURL(
        FW51::TPlatform::GetSetting(TCreditsModule::kWebsiteSetting, str()), kNoEscape,
        kFollowRedirects);
    return false;
  }
};

}  // namespace

void TCreditsModule::OpenCreditsPage() {
  if (FW51::TPlatform* platform = FW51::TPlatform::GetInstance()) {
    platform->AddTask(new TOpenPageTask());
  }
}

TCredits::TCredits() = default;

// Defined here, where the text graphic's full type is included: the header only declares it, and
// the unique_ptr needs the whole type to delete it.
TCredits::~TCredits() = default;

void TCredits::Init(const FW51::TWindowStyle& style) {
  font = style.GetString(kFont, str());
  // The cast drops the fraction: a height of 20.7 becomes 20, which is also the size written into
  // the markup.
  lineHeight = static_cast<int>(style.GetNumber(kLineHeight, 0));
  fontColor = style.GetString(kFontColor, str());
  headerLineHeight = static_cast<int>(style.GetNumber(kHeaderLineHeight, 0));
  headerFontColor = style.GetString(kHeaderFontColor, str());
  creditsFile = style.GetString(kCreditsFile, str());
  startScrollOffset = static_cast<float>(style.GetNumber(kStartScrollOffset, 0));
  scrollOffsetWrap = static_cast<float>(style.GetNumber(kScrollOffsetWrap, 0));
  scrollSpeed = static_cast<float>(style.GetNumber(kScrollSpeed, 0));
  scrollOffset = startScrollOffset;
  TWindow::Init(style);
}

void TCredits::PostChildrenInit(const FW51::TWindowStyle& style) {
  // The base marks the window initialised; the credits have no children to fit.
  TWindow::PostChildrenInit(style);
  const str markup = BuildMarkup(ReadCreditsFile(creditsFile));
  textGraphic = FW51::TTextGraphic::Create(markup, GetWidth(), kTextHeight, kTextFlags, font,
                                           lineHeight, FW51::TColor{0, 0, 0, 1}, true);
  // Set before the first step is scheduled. Left at 0, the first step would count the clock's
  // whole value as elapsed time and throw the text far up.
  lastStep = FW51::TClock::GetPlatformTime();
  ScheduleAnimation(kStepMs, FW51::TAnimTask::kAfterRun);
}

str TCredits::BuildMarkup(const str& text) const {
  // The body font encloses the whole text, so once a header's font closes, the body's applies
  // again. Brackets are replaced one by one without being matched, so the file has to pair them,
  // and a bracket cannot be shown as text.
  std::string markup = FontOpening(fontColor, lineHeight) + text.c_str() + "</font>";
  ReplaceAll(markup, '[', FontOpening(headerFontColor, headerLineHeight));
  ReplaceAll(markup, ']', "</font>");
  return str(markup.c_str());
}

str TCredits::ReadCreditsFile(const str& path) {
  if (path.IsEmpty()) return str();
  FW51::TFile* file = FW51::FileOpen(path, 0);
  if (!file) return str();
  // One byte more than is shown tells a longer file.
  std::string text(kMaxFileBytes + 1, '\0');
  const int got = FW51::FileRead(file, text.data(), static_cast<unsigned>(text.size()));
  FW51::FileClose(file);
  // A failed read and an empty file both end as an empty text.
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  if (text.size() > static_cast<size_t>(kMaxFileBytes)) {
    FW51::TSystem::DebugOut(FW51::Format(kCutFile, path, kMaxFileBytes));
    text.resize(kMaxFileBytes);
    // Never half a character: continuation bytes and the lead byte they follow go.
    size_t end = text.size();
    while (end > 0 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80) --end;
    // Here end stands just past the last byte that is not a continuation byte. If that byte is
    // ASCII there is no split character to remove.
    if (end > 0 && (static_cast<unsigned char>(text[end - 1]) & 0x80) != 0) {
      const unsigned char lead = static_cast<unsigned char>(text[end - 1]);
      // The lead byte tells how many bytes a UTF-8 character has. With 2047 letters and then C3
      // A9, the cut text ends in C3: two bytes are needed, one is there, and the text shrinks to
      // 2047.
      const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (text.size() - (end - 1) < length) text.resize(end - 1);
    }
  }
  // The line feed goes before the carriage return, so "\r\n" is removed as one break, while "\n\n"
  // loses only its last half. This runs after the cut, so a break that lands on the limit is
  // dropped too.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return str(text.data(), static_cast<int>(text.size()));
}

void TCredits::Draw() {
  // There is no graphic until PostChildrenInit has run.
  if (!textGraphic) return;
  FW51::TRenderer* renderer = FW51::TRenderer::FindInstance();
  if (!renderer) return;
  FW51::TBegin2dGuard in2d(renderer->Begin2d());
  if (!renderer->IsIn2d()) return;
  // Screen coordinates: the text graphic adds the viewport, which is the window's place.
  const FW51::TRect* viewport = renderer->GetViewport();
  const float left = viewport ? static_cast<float>(viewport->left) : 0.0f;
  const float top = viewport ? static_cast<float>(viewport->top) : 0.0f;
  // Subtracting the viewport cancels what the graphic adds. With the viewport's top at 50 and an
  // offset of 60, 10 is passed and the text lands at 60.
  textGraphic->Draw(FW51::TVec2(-left, scrollOffset - top), kClipHeight, 1.0f, 1.0f, nullptr);
}

bool TCredits::Animate() {
  const uint32_t now = FW51::TClock::GetPlatformTime();
  // Unsigned subtraction stays right when the millisecond clock passes its 32-bit limit: from
  // 0xFFFFFFF0 to 0x0000000E is 30.
  const uint32_t elapsed = now - lastStep;
  lastStep = now;
  // Compared after the wrap check, so a step that falls back to the very offset it began with asks
  // for no frame.
  const float before = scrollOffset;
  // The negative divisor turns milliseconds into seconds upward: 1500 ms at speed 100 takes 150
  // off the offset.
  scrollOffset += static_cast<float>(elapsed) / -1000.0f * scrollSpeed;
  // The jump discards the overshoot. An offset exactly at the wrap stays, and a start below the
  // wrap is restored at each step.
  if (scrollOffset < scrollOffsetWrap) scrollOffset = startScrollOffset;
  // Frames are drawn only when something marks the screen: a moved text does.
  if (scrollOffset != before) InvalidateScreen();
  return true;
}
