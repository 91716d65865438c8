/*
 * Runs the whole program inside a test and walks it from screen to screen with pointer events.
 * TProgramRun gives the shell static callbacks that reach the run through current, which is set
 * only while Run is at work. Each Update steps the game, moves the platform clock, sends pointer
 * input and, every few frames, offers the top window to look; Draw offers it again once the pixels
 * are there. TRoadWalker installs itself as that look: an unseen look answers whether a picture is
 * wanted, a seen one keeps the picture, checks it and leaves the screen. The helpers before them
 * read level results and compare pixels, and TRoadSave at the end carries saved folders from one
 * test to another.
 */
#include "game/testing/road_run_test_support.h"

#include "testing/unfilled_frame.h"

namespace road_test {

// The first match wins, so the order matters when a window holds several of these types. Panels
// without a type in this list give the empty string, and callers tell them apart by a child or by
// the window's name.
std::string ScreenKind(TWindow* top) {
  // The game screen first: only it holds a game window, and it is on top the longest.
  if (FindKind<TGame>(top)) return TGame::kTypeName;
  if (FindKind<TLevelOver>(top)) return TLevelOver::kTypeName;
  if (FindKind<TLevelIntro>(top)) return TLevelIntro::kTypeName;
  if (FindKind<TGameLoader>(top)) return TGameLoader::kTypeName;
  if (FindKind<TPreLoader>(top)) return TPreLoader::kTypeName;
  if (FindKind<TChooseRestaurant>(top)) return TChooseRestaurant::kTypeName;
  if (FindKind<TMainMenu>(top)) return TMainMenu::kTypeName;
  if (FindKind<TComic>(top)) return TComic::kTypeName;
  return "";
}

bool AllGone(TGameFloor& floor) {
  for (const TParty* party : floor.GetWaitingLine()) {
    // States are compared by their order: a party at eLeaving or any later state counts as gone
    // even while it is still in the line.
    if (party->GetState() < eLeaving) return false;
  }
  for (const TEatingStation* table : floor.GetEatingStations()) {
    if (table->GetSeatedParty() && table->GetSeatedParty()->GetState() < eLeaving) return false;
  }
  return true;
}

TLevelResult ReadLevelResult(TGameFloor& floor) {
  TLevelResult result;
  const TGameSession& session = *TGameSession::GetInstance();
  result.restaurant = session.GetCurrentRestaurant().c_str();
  // The session counts levels from 0 and the result from 1, so level 0 is reported as 1.
  result.level = session.GetCurrentLevel() + 1;
  const TScoreManager::TState& scores = floor.GetScoreManager()->GetState();
  // Only what was earned above the score floor counts: a score of 1500 over a floor of 1000 is
  // reported as 500. TJarWatch::Look measures the goal the same way.
  result.score = scores.score[0] - scores.scoreFloor[0];
  result.served = scores.served[0];
  result.lost = scores.lost[0];
  result.goal = floor.GetLevelManager()->GetGoal();
  result.expert = floor.GetLevelManager()->GetExpertGoal();
  // Reaching the goal exactly is a win.
  result.won = result.score >= result.goal;
  result.scheduleDone = floor.GetLevelManager()->IsScheduleDone();
  result.allGone = AllGone(floor);
  result.hasBar = floor.GetBar() != nullptr;
  result.tutorialOn = floor.GetTutorial() && floor.GetTutorial()->IsEnabled();
  return result;
}

bool BarInUse(TGameFloor& floor) {
  const TBar* bar = floor.GetBar();
  if (!bar) return false;
  for (const auto& stools : bar->GetSeatGroups()) {
    if (stools->GetSeatedParty()) return true;
  }
  return false;
}

// The money jar drawn whole: down the right side of its glass, 72 px into its 80 px frame, which
// stands 310 px right of the jar window's corner, the jar's inside (glass, or coins once it
// fills) reaches its dark outline.
void ExpectJarWhole(FW51::TWindow* screen, const kxtest::TImage& image, const std::string& when) {
  FW51::TWindow* jar = screen_run::Child(screen, "coinjar");
  ASSERT_NE(jar, nullptr);
  const FW51::TRect at = jar->GetGlobalRect();
  // With the jar window's left at 100 the edge is column 482: the inside is sampled at 479 and the
  // outline looked for in columns 481 to 484.
  const int edge = at.left + 310 + 72;
  // The three channel differences are added up: 9 off in each gives 27 and matches, 10 off in each
  // gives 30 and does not.
  const auto near = [](const std::array<int, 3>& rgb, int colour) {
    return std::abs(rgb[0] - (colour >> 16)) + std::abs(rgb[1] - ((colour >> 8) & 0xff)) +
               std::abs(rgb[2] - (colour & 0xff)) <
           30;
  };
  // The glass, the coins and their shade.
  constexpr int kInside[] = {0xdff1f2, 0xf4c430, 0xc9971a};
  constexpr int kOutline = 0x3b2418;
  for (const int y : {at.top + 60, at.top + 70, at.top + 80}) {
    const auto inside = app_test::Rgb(image, edge - 3, y);
    EXPECT_TRUE(std::any_of(std::begin(kInside), std::end(kInside),
                            [&](int colour) { return near(inside, colour); }))
        << when << ": the jar's inside at (" << edge - 3 << ", " << y << ") is " << inside[0]
        << ", " << inside[1] << ", " << inside[2];
    bool outline = false;
    // One matching column of the four is enough, so the outline may lie a little to either side of
    // the computed edge.
    for (int x = edge - 1; x <= edge + 2; ++x)
      outline = outline || near(app_test::Rgb(image, x, y), kOutline);
    EXPECT_TRUE(outline) << when << ": the jar's outline right of (" << edge - 3 << ", " << y
                         << ")";
  }
}

// Works in two calls: an unseen one returns true to ask for the picture, and the seen one that
// follows checks it. Only the last recorded day is compared, so days have to come in rising order.
bool TJarWatch::Look(TGame& game, bool seen, size_t day) {
  TGameFloor& floor = *game.GetFloor();
  const std::string name = "day " + std::to_string(day + 1);
  const float t = game.GetWelcomeBannerTimer();
  // The empty jar is looked at only while the timer is between 0.3 and 1.0. If no drawn look falls
  // in that span, the day is missing from EmptyDays.
  const bool emptyDue = t > 0.3f && t < 1.0f && (empty.empty() || empty.back() != day);
  const TScoreManager& scores = *floor.GetScoreManager();
  const bool fullDue =
      (full.empty() || full.back() != day) && floor.GetLevelPhase() == ePhasePlaying &&
      scores.GetScore(0) - scores.GetState().scoreFloor[0] >= floor.GetLevelManager()->GetGoal();
  if (!emptyDue && !fullDue) return false;
  if (!seen) return true;
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, kScreenWidth, kScreenHeight, true);
  if (emptyDue) {
    // The day is recorded before the check, so a failing jar is reported once and not at every
    // later look.
    empty.push_back(day);
    ExpectJarWhole(game.GetParent(), image, name + ", the empty jar");
  }
  if (fullDue) {
    full.push_back(day);
    ExpectJarWhole(game.GetParent(), image, name + ", the goal reached");
  }
  return false;
}

void ExpectBannerDrawn(TGame& game, int which, float t, const kxtest::TImage& image,
                       const std::array<int, 3>& colour) {
  FW51::TTextGraphic* banner = game.GetBannerGraphic(which);
  ASSERT_NE(banner, nullptr);
  const FW51::TRect bounds = banner->GetTextBounds(1.0f);
  const int w = bounds.right - bounds.left;
  const int h = bounds.bottom - bounds.top;
  ASSERT_GT(w, 100) << "the banner has its text";
  const FW51::TPoint start = TGamePostUILayer::BannerStart(kScreenWidth > kScreenHeight);
  const int cy = TGamePostUILayer::BannerCentreY(t, start.y);
  int letters = 0;
  // Rows off the screen are skipped, but the threshold below still counts the full height of the
  // box.
  for (int y = std::max(0, cy - h / 2); y < std::min(kScreenHeight, cy + h / 2); ++y) {
    for (int x = start.x - w / 2; x < start.x + w / 2; ++x) {
      const auto rgb = app_test::Rgb(image, x, y);
      bool near = true;
      // Here each channel is held to its own limit of 40, unlike the summed difference in
      // ExpectJarWhole.
      for (size_t i = 0; i < 3; ++i) near = near && std::abs(rgb[i] - colour[i]) < 40;
      letters += near;
    }
  }
  // A text box of 400 by 50 needs more than 1000 matching pixels.
  EXPECT_GT(letters, w * h / 20) << "the banner's letters over the room";
}

std::optional<FW51::TPoint> RestaurantOnMap(TWindow* top, const std::string& restaurant) {
  auto* map = FindKind<TChooseRestaurant>(top);
  if (!map) return std::nullopt;
  for (const auto& area : map->GetRestaurants()) {
    if (area->name != FW51::str(restaurant.c_str())) continue;
    // A picture at x 120 that is 60 wide is tapped at x 150; the casts drop any fraction.
    return FW51::TPoint(static_cast<int>(area->location.x + area->size.x / 2),
                        static_cast<int>(area->location.y + area->size.y / 2));
  }
  return std::nullopt;
}

std::optional<bool> LeaveForEndless(TRoadWalker& walker, const std::string& kind, TWindow* top,
                                    const std::string& restaurant, int difficulty) {
  // A false from Press means the button is not shown yet; the walker then asks again at a later
  // look.
  if (kind == TMainMenu::kTypeName) return walker.Press(top, "endless");
  if (kind == TChooseRestaurant::kTypeName) {
    const std::optional<FW51::TPoint> at = RestaurantOnMap(top, restaurant);
    // The failure is recorded and none is returned, which hands the screen back to the walker's
    // own way in Leave.
    if (!at) {
      ADD_FAILURE() << "no " << restaurant << " on the endless map";
      return std::nullopt;
    }
    walker.Tap(*at);
    return true;
  }
  // The pop-up is recognised by its script name. The difficulty indexes the three buttons
  // directly, so it must be 0, 1 or 2.
  if (top && top->GetName() == FW51::str(kDifficultyScreen))
    return walker.Press(top, kDifficultyButtons[difficulty]);
  return std::nullopt;
}

TProgramRun::TProgramRun(std::string folder, int maxFrames)
    : folder(std::move(folder)), maxFrames(maxFrames), pointer(&screen_run::SendPointer) {}

int TProgramRun::Run(std::time_t wallClock) {
  screen_run::PrepareFreshRun(folder.c_str());
  // No desktop to show a message box on: a question the program asks that way is answered
  // "cancel" by the program itself, as on a machine where no box can be shown.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  FW51::TWallClock::THook clock(wallClock);
  // Platform time starts at 1000 ms. The member time points at this local hook for Update to
  // advance, so it is cleared before Run returns.
  FW51::TClock::TPlatformTimeHook platformTime(1000);
  // The run keeps its own time: the frame loop's waits between ticks pass at once.
  FW51::TSystem::TSleepSkip noWaits;
  time = &platformTime;
  // Must be set before RunGame, because Update and Draw use current without testing it.
  current = this;
  int status = -1;
  {
    // The hook lasts only for this block, so lines traced after the program has ended are not
    // collected. A fault line is copied into a string, since the view need not outlive the call.
    FW51::TSystem::TDebugOutHook hook([this](std::string_view line) {
      if (screen_run::IsRunFaultLine(line)) faults.emplace_back(line);
      if (onTrace) onTrace(line);
    });
    // Frames are drawn when the program on a desktop would draw them.
    status = app_test::RunGame(&GameInitCallback, &Event, &Draw, &Update,
                               std::make_unique<kxtest::TTestDisplay>(true));
  }
  // Checked after the program has ended, when the globals of every screen met have been gathered.
  reach_scan::ExpectReached(registered, folder);
  current = nullptr;
  time = nullptr;
  return status;
}

// Only sets a flag, which Update reads after the game's step and before the look. A Stop made from
// within a look therefore takes effect in the next Update, after one more step of the game.
void TProgramRun::Stop() { stopped = true; }

int TProgramRun::GetFrame() const { return frames; }

int TProgramRun::GetDrawnFrames() const { return drawn; }

TPointer& TProgramRun::GetPointer() { return pointer; }

int TProgramRun::GetLastInputFrame() const { return lastInput; }

// A run that was stopped does not count as given up, even if it also reached the frame limit.
bool TProgramRun::HasGivenUp() const { return frames >= maxFrames && !stopped; }

const std::vector<std::string>& TProgramRun::GetFaults() const { return faults; }

const std::vector<std::string>& TProgramRun::GetScreens() const { return screens; }

int TProgramRun::GetEvents(int type) const {
  const auto it = events.find(type);
  return it == events.end() ? 0 : it->second;
}

kxtest::TImage TProgramRun::Keep(const std::string& name) {
  // Reads the registrations again, so that those added since the window came on top are included.
  registered.Look();
  return screen_run::KeepScreen(folder.c_str(), kept++, name);
}

const reach_scan::TRegistered& TProgramRun::GetRegistered() const { return registered; }

void TProgramRun::Update(float seconds) {
  GameUpdateCallback(seconds);
  TProgramRun& run = *current;
  ++run.frames;
  run.time->Advance(kFrameMs);
  // Input goes out after the game's step of this frame, so the game's next step is the first that
  // can react to it.
  if (run.pointer.Send(run.frames)) run.lastInput = run.frames;
  // Returning here keeps look from being called in Update once the run is over.
  if (run.stopped || run.frames >= run.maxFrames) {
    FW51::TPlatform::GetInstance()->RequestExit();
    return;
  }
  TWindow* top = screen_run::Top();
  // A screen registers its Lua globals while it is open: they are read as it comes on top.
  if (top != run.registeredTop) {
    run.registeredTop = top;
    run.registered.Look();
  }
  const std::string kind = ScreenKind(top);
  // An empty kind is not recorded, so a menu, a panel over it and the same menu again make one
  // entry, not two.
  if (!kind.empty() && (run.screens.empty() || run.screens.back() != kind))
    run.screens.push_back(kind);
  // Each look replaces the earlier request, so answering false withdraws a picture that has not
  // been drawn yet.
  if (top && run.look && run.frames % kLookFrames == 0) run.drawNext = run.look(top, false);
  // Asked again at every step until Draw clears drawNext.
  if (run.drawNext) app_test::DrawNextFrame();
  // A screen in play is marked at every step: drawing each would cost the software rasteriser
  // minutes a run, so marked frames wait kDrawFramesApart after the last (their marks kept).
  if (kxtest::TTestDisplay* display = kxtest::TTestDisplay::Current())
    display->SetShown(run.frames - run.lastDrawnFrame >= kDrawFramesApart);
}

int TProgramRun::Event(const FW51::TEvent* event) {
  // The event is counted before the game handles it, while afterEvent runs after; the game's own
  // answer is passed on unchanged.
  if (current && event) ++current->events[event->type];
  const int answer = GameEventCallback(event);
  if (current && event && current->afterEvent) current->afterEvent(*event);
  return answer;
}

void TProgramRun::Draw() {
  TProgramRun& run = *current;
  ++run.drawn;
  run.lastDrawnFrame = run.frames;
  // Decided once before drawing, so that the filling of the pixels and the look below agree
  // whatever the game does while it draws.
  const bool looked = run.drawNext && !run.stopped;
  {
    // A frame the walker does not look at is drawn as the program draws it, all but the
    // rasteriser's filling of the screen's pixels, which nobody reads.
    std::optional<kxtest::TUnfilledFrame> unfilled;
    // The object lives to the end of this block and so covers exactly the game's drawing.
    if (!looked) unfilled.emplace();
    GameDrawCallback();
  }
  if (!looked) return;
  // Cleared before the look, whose answer may at once ask for another picture.
  run.drawNext = false;
  TWindow* top = screen_run::Top();
  if (top && run.look) run.drawNext = run.look(top, true);
}

TRoadWalker::TRoadWalker(TProgramRun& run, TPlayerOptions options)
    : run(run), player(run.GetPointer(), options) {
  // The run keeps a callback holding this pointer, so the walker must stay in place for as long as
  // the run may call it. A second walker on the same run would replace the first.
  run.look = [this](TWindow* top, bool seen) { return Look(top, seen); };
}

TRoadPlayer& TRoadWalker::GetPlayer() { return player; }

void TRoadWalker::HoldPlayer(bool on) { playerHeld = on; }

bool TRoadWalker::Press(TWindow* window, const char* name) {
  FW51::TButton* button = ShownButton(window, name);
  if (!button) return false;
  // The clipped rectangle is used so that the tap lands on the part of the button that shows.
  Tap(screen_run::Centre(button->GetClippedRect()));
  return true;
}

void TRoadWalker::Tap(const FW51::TPoint& point) { run.GetPointer().Tap(run.GetFrame(), point); }

const std::vector<TLevelResult>& TRoadWalker::GetResults() const { return results; }

kxtest::TImage TRoadWalker::Keep(const std::string& name) { return run.Keep(name); }

bool TRoadWalker::Look(TWindow* top, bool seen) {
  const std::string kind = ScreenKind(top);
  const int frame = run.GetFrame();
  // A change of window or of kind counts as an arrival and starts the waiting, keeping and
  // pressing afresh.
  if (top != screenTop || kind != screenKind) {
    screenTop = top;
    screenKind = kind;
    arrivedAt = frame;
    kept = false;
    pressed = false;
  }
  // The limit is 3000 frames, a minute of platform time. A level in play is exempt, but the
  // endless shop is not, as its kind is empty.
  if (frame - arrivedAt > kStuckFrames && kind != TGame::kTypeName) {
    ADD_FAILURE() << "stuck on \"" << kind << "\" (" << top->GetName().c_str() << ") at frame "
                  << frame;
    run.Stop();
    return false;
  }
  // An event sent in frame 200 follows that frame's step, so the next look at 202 finds the game
  // two steps further on.
  if (run.GetPointer().IsBusy() || frame < run.GetLastInputFrame() + 2) return false;
  if (kind == TGame::kTypeName || InShop(kind, top)) {
    // The limit is 30000 frames, counted from the last time Leave handled a level intro.
    if (frame - playFrom > kLevelMinutes * 60 * kFramesPerSecond) {
      ADD_FAILURE() << "level " << TGameSession::GetInstance()->GetCurrentLevel() + 1
                    << " not over after " << kLevelMinutes << " minutes of play";
      run.Stop();
      return false;
    }
    return Play(top, seen);
  }
  if (!kept) {
    if (!IsReady(kind, top, frame - arrivedAt)) return false;
    if (!seen) return true;
    // Set before the callbacks, so they run once per arrival. The same look then goes on to Leave.
    kept = true;
    const kxtest::TImage image = run.Keep(kind.empty() ? "screen" : kind);
    if (onScreen) onScreen(kind, top, image);
    if (kind == TLevelOver::kTypeName) LevelOver(top);
  }
  // Until something is pressed, each unseen look asks for another picture, because Leave runs only
  // on a seen one.
  if (!seen) return !pressed;
  Leave(kind, top);
  return false;
}

bool TRoadWalker::IsReady(const std::string& kind, TWindow* top, int frames) {
  // The menu waits 102 frames, just over two seconds, against 25 for a screen with no rule of its
  // own.
  if (kind == TMainMenu::kTypeName) return frames >= 2 * kFramesPerSecond + 2;
  if (kind == TLevelIntro::kTypeName) return ShownButton(top, "letsplay") != nullptr;
  if (kind == TLevelOver::kTypeName) {
    auto* over = FindKind<TLevelOver>(top);
    return over && over->GetPhase() == TLevelOver::kDone;
  }
  // Leave presses nothing on the loaders, so they are kept at the first chance without settling.
  if (kind == TGameLoader::kTypeName || kind == TPreLoader::kTypeName) return true;
  return frames >= kSettleFrames;
}

void TRoadWalker::Leave(const std::string& kind, TWindow* top) {
  if (pressed) return;
  if (onLeave) {
    // This tests whether onLeave answered at all, not what it answered: a false still bars the
    // walker's own press and leaves the screen to be tried again.
    if (const std::optional<bool> own = onLeave(kind, top)) {
      pressed = *own;
      return;
    }
  }
  const auto press = [&](const char* name) { return Press(top, name); };
  if (kind == TMainMenu::kTypeName) {
    pressed = press("play");
  } else if (kind == TChooseRestaurant::kTypeName) {
    // Play alone: the map opens on the level to play next, an open one (after a restaurant's
    // end the next restaurant's first).
    TGameSession& session = *TGameSession::GetInstance();
    EXPECT_TRUE(session.LevelUnlocked(session.GetCurrentRestaurant(), session.GetCurrentLevel()))
        << session.GetCurrentRestaurant().c_str() << " level " << session.GetCurrentLevel() + 1
        << " is current on the map but locked";
    pressed = press("play");
  } else if (kind == TLevelIntro::kTypeName) {
    pressed = press("letsplay");
    // Level time and bar use start over here. When onLeave answers for the intro, this point is
    // not reached and both carry on from before.
    playFrom = run.GetFrame();
    barUsed = false;
  } else if (kind == TLevelOver::kTypeName) {
    // Try again is pressed only when Continue is not shown.
    pressed = press("continue") || press("tryagain");
  } else if (kind == TComic::kTypeName) {
    // The end comic's Continue, the intro comic's "Let's go!".
    pressed = press("continue") || press("letsgo");
  } else if (kind.empty()) {
    // A panel over a screen: the reminder question, the name entry, an unlock.
    pressed = press(TMainMenu::kRemindersNo) || press(TEnterName::kOkButton) || press(kUnlockOk);
  }
}

void TRoadWalker::LevelOver(TWindow* top) {
  TGame* game = screen_run::GameWindow();
  TGameFloor* floor = game ? game->GetFloor() : nullptr;
  // Without a floor there is nothing to read: no result is added and onLevelOver is not called.
  if (!floor) return;
  TLevelResult result = ReadLevelResult(*floor);
  // Taken from what Play gathered during the level, since the stools may be empty by its end.
  result.barUsed = barUsed;
  results.push_back(result);
  if (onLevelOver) onLevelOver(result, top);
}

bool TRoadWalker::InShop(const std::string& kind, TWindow* top) {
  return kind.empty() && top && top->FindChild(TRoadPlayer::kShop, -1);
}

bool TRoadWalker::Play(TWindow* top, bool seen) {
  TGame* game = FindKind<TGame>(top);
  // The shop lies over the game, so the game window is fetched separately.
  if (!game && InShop(ScreenKind(top), top)) game = screen_run::GameWindow();
  if (!game || !game->GetFloor()) return false;
  barUsed = barUsed || BarInUse(*game->GetFloor());
  // Called even while the player is held, so a test can still watch and act.
  const bool wantsToSee = onPlay && onPlay(*game, seen);
  if (playerHeld) return wantsToSee;
  // The player's look stands first so that it runs even when onPlay already wants the picture.
  return player.Look(*game, run.GetFrame(), seen) || wantsToSee;
}

namespace {

// The program's own folders, where it saves.
std::vector<std::pair<const char*, std::string>> SavedFolders() {
  return {{"user", kxtest::UserDir()}, {"common", kxtest::CommonDir()},
          {"cache", kxtest::CacheDir()}};
}

std::filesystem::path RoadSaves() {
  return std::filesystem::path(kxtest::ArtifactDir()).parent_path() / "road_saves";
}

}  // namespace

TRoadSave::TRoadSave(std::string name) : name(std::move(name)) {}

// Clearing a name that has no save does nothing.
void TRoadSave::Clear() const { std::filesystem::remove_all(RoadSaves() / name); }

void TRoadSave::Keep() const {
  // Clearing comes before the failure check, so a failed test leaves no older save behind. It also
  // makes room for the copy, which does not overwrite existing files.
  Clear();
  if (::testing::Test::HasFailure()) return;
  for (const auto& [folder, from] : SavedFolders()) {
    // The nested folders are made first, because the copy creates only the last level of its
    // target.
    std::filesystem::create_directories(RoadSaves() / name / folder);
    std::filesystem::copy(from, RoadSaves() / name / folder,
                          std::filesystem::copy_options::recursive);
  }
}

bool TRoadSave::Restore() const {
  if (!std::filesystem::exists(RoadSaves() / name)) {
    ADD_FAILURE() << "no road saved as \"" << name << "\" in " << RoadSaves()
                  << ": the road test that keeps it runs first";
    return false;
  }
  // Kept files replace those of the same name, and other files already in the target folders stay.
  for (const auto& [folder, to] : SavedFolders()) {
    std::filesystem::copy(RoadSaves() / name / folder, to,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  }
  return true;
}

}  // namespace road_test
