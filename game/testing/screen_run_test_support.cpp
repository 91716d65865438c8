/*
 * Plays the program through a list of screens, frame by frame, on a clock the run moves itself.
 * Run hands the platform loop the static callbacks Update and Draw, which reach the run through
 * current. Update advances game and time, sends pointer events and opens the next stop; Draw
 * checks that stop once it has settled, then moves next on. TPointer keeps gestures as events with
 * due frames and passes them to a sink. The free functions look up windows, run Lua and save
 * pictures for the checks.
 */
#include "game/testing/screen_run_test_support.h"

#include <optional>

#include "testing/unfilled_frame.h"

namespace screen_run {

FW51::TWindowManager* Windows() { return FW51::TWindowManager::GetInstance(); }

FW51::TWindow* Top() { return Windows() ? Windows()->GetTopModal() : nullptr; }

FW51::TWindow* Child(FW51::TWindow* top, const char* name) {
  return top ? top->FindChild(name, -1) : nullptr;
}

// Needs a window manager with a script: unlike Top and Child, it does not pass a null on.
void Lua(const std::string& text) { Windows()->GetScript()->DoLuaString(text.c_str(), -1, 0); }

void OpenFile(const char* file) { Lua(std::string("DoModal('") + file + "')"); }

// Update calls this every frame, so the conditions come first: with another screen on top, no
// session or the alert already shown, nothing changes. The answer runs in Lua while the question
// is still open, and the pop follows.
bool AnswerReminderQuestion() {
  FW51::TWindow* top = Top();
  const TGameSession* session = TGameSession::GetInstance();
  if (!top || top->GetName() != FW51::str(TMainMenu::kRemindersScript) || !session ||
      session->WasNotificationAlertShown())
    return false;
  Lua("AnswerReminders(false)");
  // Closed as its own button closes it: the menu's clock, paused beneath it, runs again.
  Windows()->DoPopModal(TMainMenu::kRemindersScript);
  return true;
}

bool MenuSettled(FW51::TWindow* top) {
  auto* slide = FindKind<TButtonsSlide>(top);
  if (!slide) return true;
  for (const TButtonsSlide::TSlide& item : slide->GetSlides()) {
    // A progress of exactly 1.0 still counts as moving; an empty list, like a window without a
    // slide, counts as settled.
    if (item.progress <= 1.0f) return false;
  }
  return true;
}

std::string Label(FW51::TWindow* top, const char* name) {
  auto* text = FW51::window_cast<FW51::TText>(Child(top, name));
  return text ? text->GetLabel().c_str() : "<none>";
}

bool Shown(FW51::TWindow* top, const char* name) {
  const FW51::TWindow* window = Child(top, name);
  return window && window->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
}

FW51::TPoint Centre(const FW51::TRect& r) {
  return FW51::TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TGame* GameWindow() {
  FW51::TWindowManager* manager = Windows();
  FW51::TWindow* root = manager ? manager->GetRootWindow() : nullptr;
  return root ? FindKind<TGame>(root) : nullptr;
}

bool AcceptsInput() {
  const TAppDelegate* delegate = TAppDelegate::getInstance();
  return !delegate || !delegate->IsIgnoringInteractionEvents();
}

FW51::TPoint WindowPoint(const FW51::TPoint& point) {
  const FW51::TRect frame = TGLView::getInstance()->GetFrameRect();
  // In a frame from 100 to 900 across, a point at half of kScreenWidth lands on 100 + 800 / 2 =
  // 500. Multiplying comes first because whole numbers divided first would give 0 for points
  // inside the screen.
  return FW51::TPoint(frame.left + point.x * (frame.right - frame.left) / kScreenWidth,
                      frame.top + point.y * (frame.bottom - frame.top) / kScreenHeight);
}

void SendPointer(EPointer kind, const FW51::TPoint& point) {
  const FW51::TPoint at = WindowPoint(point);
  if (kind == EPointer::kMove || kind == EPointer::kHover) {
    kxtest::PushMouseMotion(at.x, at.y, kind == EPointer::kMove);
  } else {
    kxtest::PushMouseButton(kind == EPointer::kDown, at.x, at.y);
  }
}

void SendFinger(EPointer kind, const FW51::TPoint& point) {
  if (kind == EPointer::kHover) return;
  const FW51::TPoint at = WindowPoint(point);
  kxtest::PushFinger(kind == EPointer::kDown ? 0 : kind == EPointer::kMove ? 1 : 2, at.x, at.y);
}

bool IsRunFaultLine(std::string_view line) {
  // The search is case-sensitive, hence pairs such as missing and Missing, and a match anywhere in
  // the line is enough.
  for (const char* text :
       {"ERROR", "Lua Error", "Lua error", "missing", "Missing", "Failed to find",
        "No valid sound file", "Using default", "no Lua table"}) {
    if (line.find(text) != std::string_view::npos) return true;
  }
  return false;
}

// Call it from a stop's check, as Draw leaves the pixels of other frames unfilled. The index
// counts from 0: index 0 gives the prefix 01_, index 11 gives 12_.
kxtest::TImage KeepScreen(const char* folder, size_t index, const std::string& name) {
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, kScreenWidth, kScreenHeight, true);
  const std::filesystem::path dir = std::filesystem::path(kxtest::ArtifactDir()) / folder;
  std::filesystem::create_directories(dir);
  char number[8];
  std::snprintf(number, sizeof number, "%02zu_", index + 1);
  kxtest::SavePng((dir / (number + name + ".png")).string(), image);
  return image;
}

bool PrepareFreshRun(const char* folder) {
  const std::filesystem::path assets = app_test::BuiltAssets();
  // Looked for before anything is touched, so a false return leaves the environment, the kept
  // screens and the game's state as they were.
  if (!std::filesystem::exists(assets / kMainLoopScript)) {
    ADD_FAILURE() << "no bundle in " << assets;
    return false;
  }
  setenv("KX_ASSET_DIR", assets.c_str(), 1);
  std::filesystem::remove_all(std::filesystem::path(kxtest::ArtifactDir()) / folder);
  TMainMenu::ResetFirstMenuForTests();
  TGameLoader::ResetLaunchedForTests();
  TGame::ResetTwoPlayerState();
  return true;
}

TPointer::TPointer(TSink sink) : sink(std::move(sink)) {}

void TPointer::Stroke(int frame, const std::vector<FW51::TPoint>& path, int holdFrames) {
  if (path.empty()) return;
  // Starting after lastDue keeps gestures apart and the queue in frame order. At frame 10 with
  // nothing queued, three points give a press at 11, moves at 13 and 15 and a release at 17; a
  // stroke added at frame 12 then starts at 18.
  int due = std::max(frame, lastDue) + 1;
  inputs.push_back({EPointer::kDown, due, path.front()});
  for (size_t i = 1; i < path.size(); ++i) {
    due += kStepFrames;
    inputs.push_back({EPointer::kMove, due, path[i]});
  }
  due += path.size() == 1 ? holdFrames : kStepFrames;
  inputs.push_back({EPointer::kUp, due, path.back()});
  lastDue = due;
}

void TPointer::Tap(int frame, const FW51::TPoint& point) { Stroke(frame, {point}); }

void TPointer::Hover(int frame, const FW51::TPoint& point) {
  lastDue = std::max(frame, lastDue) + 1;
  inputs.push_back({EPointer::kHover, lastDue, point});
}

// Events already queued go to the new sink too, since the sink is looked up when they are sent.
void TPointer::SetSink(TSink newSink) { sink = std::move(newSink); }

bool TPointer::IsBusy() const { return !inputs.empty(); }

int TPointer::GetLastDue() const { return lastDue; }

// Events held back while input is ignored go out together later: those due at 11 and 13 are both
// sent at 20 if input returns then.
bool TPointer::Send(int frame) {
  if (!AcceptsInput()) return false;
  bool sent = false;
  while (!inputs.empty() && inputs.front().frame <= frame) {
    sink(inputs.front().kind, inputs.front().point);
    inputs.pop_front();
    sent = true;
  }
  return sent;
}

TStopRun::TStopRun(uint32_t frameMs, int settleFrames, int stopFrames)
    : frameMs(frameMs), settleFrames(settleFrames), stopFrames(stopFrames) {}

int TStopRun::Run(const std::function<void(std::string_view line)>& onTrace) {
  FW51::TClock::TPlatformTimeHook platformTime(1000);
  // The run keeps its own time: the frame loop's waits between ticks pass at once.
  FW51::TSystem::TSleepSkip noWaits;
  // The callbacks are plain functions, so the run is reached through current; time points at a
  // local and is cleared before that local ends.
  time = &platformTime;
  current = this;
  int status = -1;
  {
    FW51::TSystem::TDebugOutHook hook(onTrace);
    status = app_test::RunGame(&GameInitCallback, &GameEventCallback, &Draw, &Update);
  }
  current = nullptr;
  time = nullptr;
  return status;
}

int TStopRun::GetFrame() const { return frames; }

int TStopRun::GetOpenedAt() const { return openedAt; }

TPointer& TStopRun::GetPointer() { return pointer; }

size_t TStopRun::GetChecked() const { return next; }

// Points into stops, so it holds only while that list is left unchanged.
const TStopRun::TStop* TStopRun::GetStuck() const { return gaveUp ? &stops[next] : nullptr; }

void TStopRun::Update(float seconds) {
  GameUpdateCallback(seconds);
  AnswerReminderQuestion();
  app_test::DrawNextFrame();
  TStopRun& run = *current;
  ++run.frames;
  run.time->Advance(run.frameMs);
  if (run.pointer.Send(run.frames)) run.lastInput = run.frames;
  const bool done = run.next == run.stops.size();
  // The next stop waits until the gestures of the one before are sent and settled, so a tap made
  // in leave can take effect first.
  if (!done && !run.opened && !run.pointer.IsBusy() &&
      run.frames >= run.lastInput + run.settleFrames) {
    run.opened = true;
    run.openedAt = run.frames;
    if (run.stops[run.next].open) run.stops[run.next].open();
  }
  // Until the next stop opens, the count still runs from the previous opening. With stopFrames 600
  // and an opening at frame 100, the run gives up at frame 701.
  if (done || run.frames - run.openedAt > run.stopFrames) {
    run.gaveUp = !done;
    FW51::TPlatform::GetInstance()->RequestExit();
  }
}

void TStopRun::Draw() {
  TStopRun& run = *current;
  TStop* due = nullptr;
  FW51::TWindow* top = nullptr;
  if (run.next < run.stops.size() && run.opened && !run.pointer.IsBusy()) {
    TStop& stop = run.stops[run.next];
    const int settle = stop.settleFrames >= 0 ? stop.settleFrames : run.settleFrames;
    top = Top();
    // Both waits must pass: opened at 100 with a stop settle of 5, last input at 95 and a run
    // settle of 30, the first possible check is at 125.
    if (run.frames >= run.openedAt + settle && run.frames >= run.lastInput + run.settleFrames &&
        top && (!stop.ready || stop.ready(top)))
      due = &stop;
  }
  {
    // Only the frame a stop is checked on is read back: the rasteriser fills no other.
    std::optional<kxtest::TUnfilledFrame> unfilled;
    // Decided before drawing, because the guard has to exist while GameDrawCallback runs.
    if (!due) unfilled.emplace();
    GameDrawCallback();
  }
  if (!due) return;
  {
    SCOPED_TRACE(due->name);
    if (due->check) due->check(top);
  }
  // Moved on before leave, so a gesture queued there already belongs to the wait for the next
  // stop.
  ++run.next;
  run.opened = false;
  if (due->leave) due->leave(top);
}

}  // namespace screen_run
