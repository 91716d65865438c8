// The player's road: the program started as ./run.sh starts it (its own start-up and first
// screen, the assembled bundle, fresh user folders), headless, its platform time moving 20 ms a
// frame, and played by the road player with pointer events only: Play on the main menu, Play on
// the map (on the diner's first plate), "Let's go!" on the story's intro comic, the loading
// screen, "Let's play!" on the level intro, then the diner's first level with its tutorial (its
// OK steps, two tickets of one dish combined), the second with the cooking done by hand, and
// the third, each to its goal and Continue. On the second day a click on the middle table's
// cloth (where a seated table in front reaches over it, if one does) sends the heroine to the
// middle table.
// Every level is played to its end with every group come and gone, and no trace line tells of a
// missing file, sound, font, label or dish or of an error. The wall clock the program starts at
// seeds its generators: the second level is won on three of them. On a fresh profile, a player
// who types the widest name at the first Play (shown cut with an ellipsis on the score bar)
// skips the tutorial at the start of the first level, which is then played to its end. No run
// loads a script, calls a Lua function, sets a session value or opens a window of its own. The
// first start's reminder question is the game's own panel over the menu, answered no; no system
// message box comes. Each screen, each tutorial step and a few moments of play are kept in
// build/<preset>/artifacts/player_road*/ for a person to look at; the levels' scores are
// printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/screens/ambient_animations.h"
#include "game/screens/buttons_slide.h"
#include "game/screens/enter_name.h"
#include "game/screens/mouse_cursor.h"
#include "game/screens/screen_fade.h"
#include "game/screens/tutorial.h"
#include "game/session/game_session.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/game_post_ui_layer.h"
#include "game/sim/granny.h"
#include "game/sim/party.h"
#include "game/stations/eating_station.h"
#include "game/stations/food_station.h"
#include "game/stations/nelo.h"
#include "game/stations/phone_station.h"
#include "game/stations/table.h"
#include "game/stations/ticket_station.h"
#include "game/testing/app_test_support.h"
#include "game/testing/road_run_test_support.h"
#include "game/testing/sim_test_support.h"
#include "render/draw_params.h"
#include "render/texture.h"
#include "sound/sound.h"
#include "sprites/animated_sprite.h"
#include "sprites/text_graphic.h"
#include "testing/gl_context.h"
#include "windows/text.h"
#include "windows/window_manager.h"

namespace {

using app_test::ExpectNear;
using app_test::kLegibleSize;
using app_test::kWidestName;
using app_test::Rgb;
using FW51::str;
using FW51::TWindow;
using road_test::TLevelResult;
using road_test::TProgramRun;
using road_test::TRoadWalker;
using screen_run::Child;
using screen_run::FindKind;
using screen_run::GameWindow;
using screen_run::Label;
using screen_run::Shown;

// The wall clocks the program starts at: three seeds of its generators.
constexpr std::time_t kWallClocks[] = {1700000000, 1710000000, 1720000000};
// Bounds of a run in minutes of the game's time: the diner's first three levels take about 5 of
// play, its first two about 4.
constexpr int kFirstLevelsMinutes = 10;
constexpr int kRoadLevels = 3;

int Frames(int minutes) { return minutes * 60 * road_test::kFramesPerSecond; }

int CurrentLevel() {
  const TGameSession* session = TGameSession::GetInstance();
  return session ? session->GetCurrentLevel() + 1 : 0;
}

// The level of the diner as the intro's label shows it.
bool ShowsLevel(TWindow* top, int level) {
  return Label(top, "level").find(">" + std::to_string(level) + "<") != std::string::npos;
}

// A moment of play to keep: once its condition holds, the next look sees the frame, keeps it
// and checks it.
struct TMoment {
  std::string name;
  std::function<bool(TGame& game)> comes;
  std::function<void(TGame& game, const kxtest::TImage& image)> check;
  bool kept = false;
};

// Keeps the moments of play as they come, and each step of a tutorial once.
class TPlayWatch {
 public:
  explicit TPlayWatch(TRoadWalker& walker) : walker(walker) {}

  void Add(TMoment moment) { moments.push_back(std::move(moment)); }

  // Asks to see the frame when something is to be kept; keeps it once seen.
  bool Look(TGame& game, bool seen) {
    const auto* tutorial = dynamic_cast<const TTutorial*>(game.GetFloor()->GetTutorial());
    const bool newStep = tutorial && tutorial->IsEnabled() && tutorial->GetStepIndex() != step;
    TMoment* due = nullptr;
    for (TMoment& moment : moments) {
      if (!moment.kept && moment.comes(game)) {
        due = &moment;
        break;
      }
    }
    if (!newStep && !due) return false;
    if (!seen) return true;
    if (newStep) {
      step = tutorial->GetStepIndex();
      steps.push_back(step);
      CheckSeatingArrow(game, *tutorial);
      CheckArrowsClearOfHearts(game, *tutorial);
      walker.Keep("tutorial_step" + std::to_string(step));
    }
    if (due) {
      due->kept = true;
      SCOPED_TRACE(due->name);
      due->check(game, walker.Keep(due->name));
    }
    return false;
  }

  const std::vector<int>& GetSteps() const { return steps; }
  bool AllKept() const {
    return std::all_of(moments.begin(), moments.end(), [](const TMoment& m) { return m.kept; });
  }
  std::vector<std::string> Missed() const {
    std::vector<std::string> missed;
    for (const TMoment& moment : moments)
      if (!moment.kept) missed.push_back(moment.name);
    return missed;
  }

 private:
  // A step that seats a party at a named table points its first arrow at that table: the
  // table nearest the tip of the arrow as it is shown.
  static void CheckSeatingArrow(TGame& game, const TTutorial& tutorial) {
    const TTutorial::TTutorialStep& row = TTutorial::GetStep(tutorial.GetStepIndex());
    if ((row.event != eTutorialPartySeated && row.event != eTutorialPartySeatedAgain) ||
        row.key < 0)
      return;
    const std::vector<TTutorial::TTutorialArrow> arrows = tutorial.GetShownArrows();
    ASSERT_FALSE(arrows.empty()) << "step " << tutorial.GetStepIndex();
    const TTutorial::TTutorialArrow& arrow = arrows[0];
    // The picture points down at angle 0, its tip half its height from its middle.
    constexpr float kReach = 35.0f;
    const float tipX = arrow.x - kReach * std::sin(arrow.angle);
    const float tipY = arrow.y + kReach * std::cos(arrow.angle);
    const TEatingStation* nearest = nullptr;
    float best = 0;
    for (const auto& table : game.GetFloor()->GetTables()) {
      const FW51::TRect bounds = table->GetBounds();
      const float dx = std::max(
          {static_cast<float>(bounds.left) - tipX, 0.0f, tipX - static_cast<float>(bounds.right)});
      const float dy = std::max(
          {static_cast<float>(bounds.top) - tipY, 0.0f, tipY - static_cast<float>(bounds.bottom)});
      const float distance = std::hypot(dx, dy);
      if (!nearest || distance < best) {
        nearest = table.get();
        best = distance;
      }
    }
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->GetTableId(), row.key) << "step " << tutorial.GetStepIndex();
  }

  // No arrow of the step covers a party's hearts, nor the place of a table's.
  static void CheckArrowsClearOfHearts(TGame& game, const TTutorial& tutorial) {
    std::vector<FW51::TRect> hearts;
    for (const TEatingStation* table : game.GetFloor()->GetEatingStations())
      hearts.push_back(TParty::GetHeartsBounds(table->GetHeartPoint(), false));
    for (const auto& party : game.GetFloor()->GetParties())
      hearts.push_back(party->GetHeartsBounds());
    for (const TTutorial::TTutorialArrow& arrow : tutorial.GetShownArrows()) {
      const FW51::TRect covered = tutorial.GetArrowBounds(arrow);
      for (const FW51::TRect& place : hearts) {
        EXPECT_FALSE(covered.left < place.right && place.left < covered.right &&
                     covered.top < place.bottom && place.top < covered.bottom)
            << "step " << tutorial.GetStepIndex() << ": the arrow at (" << arrow.x << ", "
            << arrow.y << ") covers hearts at (" << place.left << ", " << place.top << ")";
      }
    }
  }

  TRoadWalker& walker;
  std::vector<TMoment> moments;
  int step = -1;
  std::vector<int> steps;
};

void PrintScores(const std::string& road, const std::vector<TLevelResult>& results) {
  for (const TLevelResult& result : results) {
    std::printf("%s: %s level %d scored %d of its goal %d (%d served, %d lost)\n", road.c_str(),
                result.restaurant.c_str(), result.level, result.score, result.goal, result.served,
                result.lost);
  }
}

void ExpectWon(const TLevelResult& result) {
  SCOPED_TRACE(result.restaurant + " level " + std::to_string(result.level));
  EXPECT_TRUE(result.won) << result.score << " of " << result.goal;
  EXPECT_TRUE(result.scheduleDone) << "every group came";
  EXPECT_TRUE(result.allGone) << "and left";
  EXPECT_FALSE(result.tutorialOn) << "no tutorial, or one run to its end";
}

// The run's faults and whether it ended by itself. The session is gone once the program has
// quit, so the level a stuck run stopped on is the one after the last level it finished.
void ExpectCleanRun(const TProgramRun& run, const TRoadWalker& walker) {
  EXPECT_FALSE(run.HasGivenUp()) << "still running at frame " << run.GetFrame() << " on "
                                 << (run.GetScreens().empty() ? "" : run.GetScreens().back())
                                 << ", level " << walker.GetResults().size() + 1;
  for (const std::string& fault : run.GetFaults()) ADD_FAILURE() << fault;
}

// The screens of the road up to the first level in play, checked the first time each shows.
void CheckFirstScreens(const std::string& kind, TWindow* top, const kxtest::TImage& image) {
  TGameSession& session = *TGameSession::GetInstance();
  if (kind == TMainMenu::kTypeName) {
    // The first menu of the run, two seconds after it opened: the fade gone, the scenery's
    // layers running, every sliding button home.
    auto* menu = FindKind<TMainMenu>(top);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetFadeStartAlpha(), 0.5f) << "the first menu of the run fades in";
    ASSERT_NE(menu->GetFade(), nullptr);
    EXPECT_EQ(menu->GetFade()->GetFade(), 0.0f);
    for (const char* name : {"backgroundanimations", "middlegroundanimations", "titleanimations",
                             "vidaduzivezanimations", "foregroundanimations"}) {
      auto* layer = dynamic_cast<TAmbientAnimations*>(Child(top, name));
      ASSERT_NE(layer, nullptr) << name;
      EXPECT_FALSE(layer->GetAnimations().empty()) << name;
      for (const auto& animation : layer->GetAnimations())
        EXPECT_NE(animation->sprite->GetAnimatedTexture(), nullptr) << animation->name.c_str();
    }
    auto* slide = FindKind<TButtonsSlide>(top);
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->GetSlides().size(), 10u);
    for (const TButtonsSlide::TSlide& item : slide->GetSlides()) {
      EXPECT_NE(Child(top, item.windowName.c_str()), nullptr) << item.windowName.c_str();
      EXPECT_GT(item.progress, 1.0f) << item.windowName.c_str();
      EXPECT_EQ(item.offset, 0) << item.windowName.c_str();
    }
    EXPECT_TRUE(Shown(top, "play"));
    // The sky clear of the fade, and Quit's face; the slid-in title board and Play, the heroine
    // of the middle layer, the grandmother at her window.
    ExpectNear(Rgb(image, 300, 230), {0xa9, 0xdc, 0xf2}, "sky", 10);
    ExpectNear(Rgb(image, 894, 50), {0xb2, 0x3a, 0x48}, "quit", 10);
    ExpectNear(Rgb(image, 450, 80), {0xc9, 0x8b, 0x4e}, "title board", 10);
    ExpectNear(Rgb(image, 540, 300), {0x2e, 0x7a, 0x3c}, "play", 10);
    ExpectNear(Rgb(image, 250, 330), {0x3b, 0x24, 0x18}, "heroine's hair", 10);
    ExpectNear(Rgb(image, 790, 470), {0x8e, 0x63, 0xb8}, "grandmother's dress", 10);
  } else if (kind == TChooseRestaurant::kTypeName) {
    // The restaurant map with the story's four restaurants and the diner's first plate only.
    auto* map = FindKind<TChooseRestaurant>(top);
    ASSERT_EQ(map->GetRestaurants().size(), 4u);
    EXPECT_TRUE(Shown(top, "level0"));
    EXPECT_FALSE(Shown(top, "level1")) << "nothing played yet";
    EXPECT_EQ(session.GetCurrentRestaurant(), str("diner"));
    EXPECT_EQ(session.GetCurrentGameMode(), TGameSession::kStoryMode);
    ExpectNear(Rgb(image, 700, 500), {0xa6, 0xd2, 0x7a}, "grass", 10);
    // The heroine stands above the first plate.
    const FW51::TRect plate = Child(top, "level0")->GetGlobalRect();
    EXPECT_NE(Rgb(image, plate.left + 33, plate.top - 120), Rgb(image, 700, 500));
  } else if (kind == TGameLoader::kTypeName) {
    // The loading screen, before its loader starts the game on the plate picked.
    EXPECT_FALSE(TGameLoader::HasLaunched());
    EXPECT_EQ(Label(top, "loading"), "Setting the tables...");
    EXPECT_EQ(session.GetCurrentLevel(), 0);
  } else if (kind == TLevelIntro::kTypeName) {
    // The first level's intro over the half-dark restaurant, the tutorial announced.
    EXPECT_TRUE(TGameLoader::HasLaunched());
    EXPECT_TRUE(ShowsLevel(top, 1)) << Label(top, "level");
    EXPECT_TRUE(Shown(top, "tutoriallevel"));
    EXPECT_EQ(TGameLoader::GetLevelAssets().GetCount(), 0u)
        << "the game window let the loader's assets go";
    EXPECT_NE(Label(top, "careerintroside").find("Welcome to the diner"), std::string::npos)
        << Label(top, "careerintroside");
    // The game screen keeps the windows its file makes after the game window.
    for (const char* name :
         {"screenfade", "CookingGestureToggleButton", "okButton", "skiptutorial"})
      EXPECT_NE(Child(GameWindow()->GetParent(), name), nullptr) << name;
  }
}

// A later level's intro, the restaurant half dark beside the board.
void CheckNextIntro(TWindow* top, const kxtest::TImage& image) {
  const int level = CurrentLevel();
  EXPECT_TRUE(ShowsLevel(top, level)) << Label(top, "level");
  EXPECT_EQ(Shown(top, "tutoriallevel"), level <= 2) << "the tutorial announced";
  if (level == 2) {
    EXPECT_NE(Label(top, "careerintroside").find("a third table"), std::string::npos)
        << Label(top, "careerintroside");
  }
  auto* fade = FW51::window_cast<TScreenFade>(GameWindow()->GetScreenFade());
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->GetFade(), 0.5f);
  EXPECT_LT(Rgb(image, 10, 24)[0], 0xc0) << "the wall, darkened";
}

// A level's end, once its card is done and its buttons are up, over the half-dark restaurant.
void CheckLevelOver(const TLevelResult& result, TWindow* top) {
  SCOPED_TRACE("level " + std::to_string(result.level) + " over");
  EXPECT_EQ(Shown(top, "continue"), result.won);
  EXPECT_EQ(Shown(top, "tryagain"), !result.won);
  EXPECT_EQ(Shown(top, "nelowin"), result.won);
  EXPECT_NE(Label(top, "levelscore").find(std::to_string(result.score)), std::string::npos)
      << Label(top, "levelscore");
  if (result.level == 1) {
    EXPECT_TRUE(Shown(top, "upgradeimage")) << "the diner's new floor";
    EXPECT_EQ(Label(top, "upgradetext"), "Well done! The diner is open for business.");
  }
  auto* fade = FW51::window_cast<TScreenFade>(GameWindow()->GetScreenFade());
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->GetFade(), 0.5f) << "the restaurant half dark under the level's end";
}

// The third level in play: its room, the helpers' part of the game screen, and every file its
// stations ask for.
void CheckThirdLevel(TGame& game, const kxtest::TImage& image) {
  TGameFloor& floor = *game.GetFloor();
  FW51::TWindow* screen = game.GetParent();
  EXPECT_EQ(floor.GetTables().size(), 4u) << "the third level's tables";
  EXPECT_FALSE(floor.GetTutorial() && floor.GetTutorial()->IsEnabled());
  EXPECT_FALSE(Shown(screen, "skiptutorial")) << "no tutorial on this level";
  // The helpers' part: the diner's cook in the kitchen, the phone's panels made and hidden.
  EXPECT_GT(floor.GetGranny().GetAnimationCount(), 0u);
  for (const char* name : TPhoneStation::kPanels) {
    const FW51::TWindow* panel = Child(screen, name);
    ASSERT_NE(panel, nullptr) << name;
    EXPECT_FALSE(panel->HasFlags(FW51::TWindow::kFlagVisible)) << name;
  }
  EXPECT_NE(floor.GetTicketStation()->GetArt()->GetAnimatedTexture(), nullptr);
  EXPECT_NE(floor.GetFoodCounters()[0]->GetPoof()->GetAnimatedTexture(), nullptr);
  EXPECT_NE(FW51::TTexture::Get(TNelo::kCheckmarkArt), nullptr);
  for (const char* sound :
       {TGame::kGoalSound, TGame::kExpertSound, TTicketStation::kDeliverSounds[0],
        TTicketStation::kDeliverSounds[1], TFoodStation::kReadySounds[0],
        TFoodStation::kReadySounds[1], TFoodStation::kPickupSound})
    EXPECT_NE(FW51::TSound::Get(sound, false), nullptr) << sound;
  const FW51::TStringTable* strings = FW51::TPlatform::GetInstance()->GetStringTable();
  for (int banner = 0; banner < TGame::kBannerCount; ++banner)
    EXPECT_TRUE(strings->HasString(TGame::kBannerLabels[banner]));
  EXPECT_TRUE(strings->HasString(TGame::kOpenLabel));
  ExpectNear(Rgb(image, 10, 24), {0xf4, 0xdf, 0xb4}, "the wall", 30);
}

// The closing-time banner over the emptied room: its letters, in its colour, where it starts.
void CheckClosingBanner(TGame& game, const kxtest::TImage& image) {
  road_test::ExpectBannerDrawn(game, TGame::eBannerClosingTime,
                               game.GetFloor()->GetLevelState().perLevel.closingTimer, image,
                               {0xb7, 0xe3, 0xdb});
}

// The mouse moved over the floor with no press, through the shell: the cursor the game shows
// is the grab hand over a party standing in line, the click pointer over a table and the arrow
// elsewhere. Each move is queued at one look at play and the cursor read at the next, while the
// player waits.
class TCursorCheck {
 public:
  explicit TCursorCheck(road_test::TPointer& pointer) : pointer(pointer) {}

  // At a look at play (the pointer idle): true when it holds the pointer for its move.
  bool Look(TGame& game, int frame) {
    if (pending) {
      shown.push_back(TMouseCursor::GetInstance()->GetCurrent());
      pending = false;
    }
    if (Done()) return false;
    TGameFloor& floor = *game.GetFloor();
    const ITutorial* tutorial = floor.GetTutorial();
    if (floor.GetLevelPhase() != ePhasePlaying || floor.GetDragState() != 0 ||
        (tutorial && !tutorial->AllowsSeating()))
      return false;
    const int wanted = kWanted[shown.size()];
    const std::optional<FW51::TPoint> point = road_test::TRoadPlayer::HoverPoint(floor, wanted);
    if (!point) return false;
    pointer.Hover(frame, *point);
    pending = true;
    return true;
  }
  bool Done() const { return shown.size() == std::size(kWanted); }
  std::vector<int> Wanted() const { return {std::begin(kWanted), std::end(kWanted)}; }
  const std::vector<int>& Shown() const { return shown; }

 private:
  static constexpr int kWanted[] = {TMouseCursor::kGrab, TMouseCursor::kClick,
                                    TMouseCursor::kArrow};
  road_test::TPointer& pointer;
  bool pending = false;
  std::vector<int> shown;
};

// On the second day, a click through the shell on the middle table's cloth (table 2's): where a
// seated table in front of it reaches over it with its tap areas (its guests' frames) but draws
// nothing there, or, where no table reaches over it, the cloth's middle. The click reaches table
// 2, not the table in front. At a look the road player is held; once its pointer is idle the
// click goes in, and at a later look the visits the tables were sent are read and the player
// goes on.
class TClothClick {
 public:
  // The middle table of the second day.
  static constexpr int kMiddleTable = 1;
  // Frames after the click before the visits are read.
  static constexpr int kSettleFrames = 10;
  // A table's tap rectangle reaches this far above its bounds at most.
  static constexpr int kReachUp = 50;
  // The heroine, idle, stands at least this far from the middle table's stand point, so that
  // she cannot reach it (and reset its visits) before they are read.
  static constexpr float kAway = 100.0f;

  TClothClick(TRoadWalker& walker, road_test::TPointer& pointer)
      : walker(walker), pointer(pointer) {}

  // At a look at play on the second day: true while it holds the player.
  bool Look(TGame& game, int frame) {
    if (done || CurrentLevel() != 2) return false;
    TGameFloor& floor = *game.GetFloor();
    if (clickedAt >= 0) {
      if (pointer.IsBusy() || frame < clickedAt + kSettleFrames) return true;
      middleVisits = middle->GetPendingVisits() - middleBefore;
      frontVisits = front ? front->GetPendingVisits() - frontBefore : 0;
      done = true;
      walker.HoldPlayer(false);
      return false;
    }
    if (floor.GetLevelPhase() != ePhasePlaying || floor.GetDragState() != 0) return false;
    if (!Aim(floor)) return false;
    walker.HoldPlayer(true);
    if (pointer.IsBusy()) return true;
    // Aimed again now that the player's last gesture is done.
    if (!Aim(floor)) {
      walker.HoldPlayer(false);
      return false;
    }
    middleBefore = middle->GetPendingVisits();
    frontBefore = front ? front->GetPendingVisits() : 0;
    pointer.Tap(frame, point);
    clickedAt = pointer.GetLastDue();
    return true;
  }

  bool Done() const { return done; }
  int GetMiddleVisits() const { return middleVisits; }
  int GetFrontVisits() const { return frontVisits; }
  FW51::TPoint GetPoint() const { return point; }

 private:
  // The point of the middle table's cloth nearest its middle that a seated table's areas reach
  // over while nothing of it is drawn there, else the middle itself, with the middle table taking
  // clicks now and the heroine idle away from it; false when it does not take them.
  bool Aim(TGameFloor& floor) {
    middle = nullptr;
    front = nullptr;
    for (const auto& table : floor.GetTables()) {
      if (table->GetTableId() == kMiddleTable) middle = table.get();
    }
    if (!middle) return false;
    const TNelo& heroine = *floor.GetHeroine(floor.GetCurrentPlayer());
    const FW51::TPoint stand = middle->GetStandPoint();
    if (!heroine.GetVisits().empty() ||
        std::hypot(heroine.GetPosition().x - static_cast<float>(stand.x),
                   heroine.GetPosition().y - static_cast<float>(stand.y)) < kAway)
      return false;
    const int player = floor.GetCurrentPlayer();
    const FW51::TRect cloth = middle->GetBounds();
    const FW51::TPoint centre((cloth.left + cloth.right) / 2, (cloth.top + cloth.bottom) / 2);
    if (!middle->HitTest(player, centre, floor.GetTutorial(), nullptr)) return false;
    const FW51::TPoint aim = sim_test::ClothMiddle(*middle);
    point = aim;
    const FW51::TPoint at = middle->GetPosition();
    const FW51::TDrawParams art(FW51::TVec2(static_cast<float>(at.x), static_cast<float>(at.y)),
                                1.0f, 1.0f, 0);
    long best = -1;
    for (const auto& table : floor.GetTables()) {
      if (table.get() == middle || !table->GetSeatedParty()) continue;
      std::vector<TSortedObject*> drawn{table.get()};
      table->AddSeatViews(drawn);
      // Where the table's areas may reach: its guests' frames and its rectangle, stretched up.
      FW51::TRect reach = table->GetBounds();
      reach.top -= kReachUp;
      reach = FW51::TRect::Union(reach, table->GetSeatedParty()->GetBounds());
      const FW51::TRect area(std::max(cloth.left, reach.left), std::max(cloth.top, reach.top),
                             std::min(cloth.right, reach.right),
                             std::min(cloth.bottom, reach.bottom));
      for (int y = area.top; y < area.bottom; y += 2) {
        for (int x = area.left; x < area.right; x += 2) {
          const FW51::TPoint p(x, y);
          const FW51::TVec2 c(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
          if (!static_cast<TTable*>(middle)->GetTableArt()->IsDrawnAt(art, c) ||
              !table->HitTest(player, p, nullptr, nullptr) || table->AreSignsDrawnAt(c) ||
              std::any_of(drawn.begin(), drawn.end(), [&c](TSortedObject* object) {
                return object->GetStationDrawnAt(c, nullptr) != nullptr;
              }))
            continue;
          const long dx = x - aim.x;
          const long dy = y - aim.y;
          if (best >= 0 && dx * dx + dy * dy >= best) continue;
          best = dx * dx + dy * dy;
          point = p;
          front = table.get();
        }
      }
    }
    return true;
  }

  TRoadWalker& walker;
  road_test::TPointer& pointer;
  TEatingStation* middle = nullptr;
  TEatingStation* front = nullptr;
  FW51::TPoint point;
  int middleBefore = 0;
  int frontBefore = 0;
  int middleVisits = 0;
  int frontVisits = 0;
  int clickedAt = -1;
  bool done = false;
};

TEST(PlayerRoad, FromTheMenuTheDinersFirstThreeLevelsAreWonThroughTheTutorial) {
  // The diner's later days go on from what the program saved at this road's end.
  const road_test::TRoadSave save(road_test::kDinersFirstDaysSave);
  save.Clear();
  TProgramRun run("player_road", Frames(kFirstLevelsMinutes));
  std::vector<std::string> alerts;
  run.onTrace = [&](std::string_view line) {
    if (line.find("ALERT") != std::string_view::npos ||
        line.find("ShowAlert") != std::string_view::npos)
      alerts.emplace_back(line);
  };
  TRoadWalker walker(run);
  TPlayWatch watch(walker);
  watch.Add({"level3_food_on_the_counter",
             [](TGame& game) {
               if (CurrentLevel() != 3) return false;
               for (const TFoodStation* counter : game.GetFloor()->GetFoodCounters())
                 if (counter->HasFood()) return true;
               return false;
             },
             &CheckThirdLevel});
  watch.Add({"level3_closing_time",
             [](TGame& game) {
               const float t = game.GetFloor()->GetLevelState().perLevel.closingTimer;
               return CurrentLevel() == 3 && t > 0.15f && t < 0.6f;
             },
             &CheckClosingBanner});
  TCursorCheck cursor(run.GetPointer());
  road_test::TJarWatch jars;
  TClothClick cloth(walker, run.GetPointer());
  walker.onPlay = [&](TGame& game, bool seen) {
    if (CurrentLevel() == 3 && cursor.Look(game, run.GetFrame())) return false;
    if (cloth.Look(game, run.GetFrame())) return false;
    if (jars.Look(game, seen, walker.GetResults().size())) return true;
    return watch.Look(game, seen);
  };
  int intros = 0;
  walker.onScreen = [&](const std::string& kind, TWindow* top, const kxtest::TImage& image) {
    SCOPED_TRACE(kind);
    if (kind == TLevelIntro::kTypeName && intros++ > 0) {
      CheckNextIntro(top, image);
    } else {
      CheckFirstScreens(kind, top, image);
    }
  };
  int ok = 0;
  int combined = 0;
  int strokes = 0;
  walker.onLevelOver = [&](const TLevelResult& result, TWindow* top) {
    CheckLevelOver(result, top);
    const road_test::TRoadPlayer& player = walker.GetPlayer();
    if (result.level == 1) {
      ok = player.GetOkPresses();
      combined = player.GetTicketsCombined();
    } else if (result.level == 2) {
      strokes = player.GetCookingStrokes();
    }
    if (result.level >= kRoadLevels || !result.won) run.Stop();
  };

  EXPECT_EQ(run.Run(kWallClocks[0]), 0);
  PrintScores("player's road", walker.GetResults());
  ExpectCleanRun(run, walker);
  ASSERT_EQ(walker.GetResults().size(), static_cast<size_t>(kRoadLevels));
  for (const TLevelResult& result : walker.GetResults()) ExpectWon(result);
  EXPECT_TRUE(watch.AllKept()) << "missed: " << testing::PrintToString(watch.Missed());
  // The money jar whole on every day, empty at its start and full once its goal was reached.
  const std::vector<size_t> everyDay = {0, 1, 2};
  EXPECT_EQ(jars.EmptyDays(), everyDay);
  EXPECT_EQ(jars.FullDays(), everyDay);
  EXPECT_EQ(ok, 3) << "the first tutorial's OK steps: the first table served, its chairs' "
                       "colours, the end";
  EXPECT_EQ(combined, 1) << "the first tutorial's two tickets in one";
  EXPECT_GT(strokes, 0) << "the second tutorial's cooking, by hand";
  EXPECT_EQ(walker.GetPlayer().GetSkipPresses(), 0);
  EXPECT_EQ(cursor.Shown(), cursor.Wanted()) << "the cursor over a party, a table, the floor";
  // The second day's click on the middle table's cloth sent the heroine to the middle table.
  EXPECT_TRUE(cloth.Done()) << "no click on the middle table's cloth";
  EXPECT_EQ(cloth.GetMiddleVisits(), 1)
      << "at " << cloth.GetPoint().x << ", " << cloth.GetPoint().y;
  EXPECT_EQ(cloth.GetFrontVisits(), 0);
  // Both tutorials were shown, the first from its first row to its last OK, the second to its
  // cooking step and on.
  const std::vector<int>& steps = watch.GetSteps();
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front(), 1);
  for (const int step : {39, 43, 47, 48})
    EXPECT_NE(std::find(steps.begin(), steps.end(), step), steps.end()) << "step " << step;
  // The screens in the order the road met them.
  const std::vector<std::string>& met = run.GetScreens();
  // The story's intro comic comes between the map's Play and the first day; the map is on top
  // again for a moment before its Play opens the loading screen.
  const std::vector<std::string> first(met.begin(), met.begin() + std::min<size_t>(met.size(), 10));
  EXPECT_EQ(first,
            (std::vector<std::string>{
                TPreLoader::kTypeName, TMainMenu::kTypeName, TChooseRestaurant::kTypeName,
                TComic::kTypeName, TChooseRestaurant::kTypeName, TGameLoader::kTypeName,
                TLevelIntro::kTypeName, TGame::kTypeName, TLevelOver::kTypeName,
                TGame::kTypeName}));
  // The reminder question of the first start was the game's own, answered on its panel.
  EXPECT_TRUE(alerts.empty()) << testing::PrintToString(alerts);
  save.Keep();
}

class PlayerRoadSeed : public ::testing::TestWithParam<std::time_t> {};

TEST_P(PlayerRoadSeed, TheSecondLevelIsWonThroughItsTutorial) {
  const std::string name = "player_road_seed" + std::to_string(GetParam());
  TProgramRun run(name, Frames(kFirstLevelsMinutes));
  TRoadWalker walker(run);
  int strokes = 0;
  walker.onLevelOver = [&](const TLevelResult& result, TWindow*) {
    if (result.level == 2) strokes = walker.GetPlayer().GetCookingStrokes();
    if (result.level >= 2 || !result.won) run.Stop();
  };
  EXPECT_EQ(run.Run(GetParam()), 0);
  PrintScores(name, walker.GetResults());
  ExpectCleanRun(run, walker);
  ASSERT_EQ(walker.GetResults().size(), 2u);
  for (const TLevelResult& result : walker.GetResults()) ExpectWon(result);
  EXPECT_GT(strokes, 0) << "the cooking, by hand";
}

// The first wall clock is the main road's.
INSTANTIATE_TEST_SUITE_P(OtherWallClocks, PlayerRoadSeed,
                         ::testing::Values(kWallClocks[1], kWallClocks[2]),
                         [](const ::testing::TestParamInfo<std::time_t>& info) {
                           return std::to_string(info.param);
                         });

// A stretch of a level played with a finger, through the shell's touch road, from a look at play
// until a party sat down and money came in (or a minute of play went by); the pointer changes
// device only between gestures, at looks. It counts the events each road raised: one road per
// device.
class TTouchStretch {
 public:
  static constexpr int kMaxFrames = 60 * road_test::kFramesPerSecond;

  explicit TTouchStretch(TProgramRun& run) : run(run) {}

  void Look(TGameFloor& floor, int frame) {
    if (over || floor.GetLevelPhase() != ePhasePlaying) return;
    const int score = floor.GetScoreManager()->GetState().score[0];
    if (from < 0) {
      from = frame;
      scoreFrom = score;
      seatedBefore = SeatedIds(floor);
      cursorFrom = TMouseCursor::GetInstance()->GetCurrent();
      mouseTouches = run.GetEvents(FW51::TEvent::kTouches);
      pointerFrom = PointerEvents();
      run.GetPointer().SetSink(&screen_run::SendFinger);
      return;
    }
    cursorChanged = cursorChanged || TMouseCursor::GetInstance()->GetCurrent() != cursorFrom;
    for (const int id : SeatedIds(floor)) {
      if (std::find(seatedBefore.begin(), seatedBefore.end(), id) != seatedBefore.end()) continue;
      seatedBefore.push_back(id);
      ++seated;
    }
    earned = score - scoreFrom;
    if ((seated > 0 && earned > 0) || frame - from > kMaxFrames) {
      over = true;
      fingerTouches = run.GetEvents(FW51::TEvent::kTouches) - mouseTouches;
      fingerPointer = PointerEvents() - pointerFrom;
      run.GetPointer().SetSink(&screen_run::SendPointer);
    }
  }
  bool IsOver() const { return over; }
  int GetSeated() const { return seated; }
  int GetEarned() const { return earned; }
  bool CursorChanged() const { return cursorChanged; }
  // Touch events the game had from the mouse, before the stretch.
  int GetMouseTouches() const { return mouseTouches; }
  // Touch and pointer events the game had from the finger.
  int GetFingerTouches() const { return fingerTouches; }
  int GetFingerPointerEvents() const { return fingerPointer; }

 private:
  static std::vector<int> SeatedIds(TGameFloor& floor) {
    std::vector<int> ids;
    for (const TEatingStation* table : floor.GetEatingStations()) {
      if (const TParty* party = table->GetSeatedParty()) ids.push_back(party->GetPartyId());
    }
    return ids;
  }
  int PointerEvents() const {
    int count = 0;
    for (int type = FW51::TEvent::kPointerDown; type <= FW51::TEvent::kPointerQuery; ++type)
      count += run.GetEvents(type);
    return count;
  }

  TProgramRun& run;
  int from = -1;
  int scoreFrom = 0;
  std::vector<int> seatedBefore;
  int cursorFrom = 0;
  int seated = 0;
  int earned = 0;
  int mouseTouches = 0;
  int pointerFrom = 0;
  int fingerTouches = 0;
  int fingerPointer = 0;
  bool cursorChanged = false;
  bool over = false;
};

// The name typed on the keyboard into the name entry of the first Play, then its OK pressed; none
// on another screen.
std::optional<bool> TypeName(TRoadWalker& walker, TWindow* top, bool& typed) {
  TWindow* edit = Child(top, TEnterName::kNameEdit);
  if (!edit || !Shown(top, TEnterName::kNameEdit)) return std::nullopt;
  if (!screen_run::AcceptsInput()) return false;
  if (!typed) {
    kxtest::PushTextInput(kWidestName);
    typed = true;
    return false;
  }
  if (Label(top, TEnterName::kNameEdit) != kWidestName) return false;
  return walker.Press(top, TEnterName::kOkButton);
}

// The player's name as the near scoreboard draws it in play: the widest name cut with an
// ellipsis, on one line inside its field, at a legible size.
void CheckNameOnTheScoreBar(TGame& game) {
  TWindow* board = Child(game.GetParent(), "scoreboard0");
  ASSERT_NE(board, nullptr);
  auto* field = FW51::window_cast<FW51::TText>(Child(board, "nameval"));
  ASSERT_NE(field, nullptr);
  const FW51::TTextGraphic* graphic = field->GetGraphic();
  ASSERT_NE(graphic, nullptr);
  const std::string text = graphic->GetText().c_str();
  EXPECT_EQ(text.rfind("WWW", 0), 0u) << text;
  EXPECT_EQ(text.substr(text.size() - 3), "\xE2\x80\xA6") << text;
  EXPECT_GE(graphic->GetSize(), kLegibleSize) << text;
  ASSERT_EQ(graphic->GetLineCount(), 1) << text;
  EXPECT_LE(graphic->GetLines()[0]->runs.back().endX, graphic->GetWidth()) << text;
}

// From a fresh start, a player of the widest name typed at the first Play skips the tutorial; the
// name shows cut on the score bar, and the day is played to its end.
TEST(PlayerRoad, SkipEndsTheTutorialAtTheStartOfTheFirstLevelWhichIsPlayedToItsEnd) {
  TProgramRun run("player_road_skip", Frames(kFirstLevelsMinutes));
  TRoadWalker walker(run, {.skipTutorial = true});
  bool typed = false;
  walker.onLeave = [&](const std::string&, TWindow* top) { return TypeName(walker, top, typed); };
  bool nameRead = false;
  // What the player sees once Skip was pressed.
  int skippedAt = -1;
  bool tutorialOffAfterSkip = true;
  bool controlsGone = true;
  bool kept = false;
  // Then a stretch of play with a finger on the touch road: parties seated and money earned
  // while the mouse's cursor stays as it was.
  TTouchStretch touch(run);
  walker.onPlay = [&](TGame& game, bool seen) {
    const ITutorial* tutorial = game.GetFloor()->GetTutorial();
    if (walker.GetPlayer().GetSkipPresses() == 0) return false;
    if (skippedAt < 0) skippedAt = run.GetFrame();
    if (run.GetFrame() - skippedAt >= 10) touch.Look(*game.GetFloor(), run.GetFrame());
    // The press reaches the game a few frames after it was queued.
    if (run.GetFrame() - skippedAt < 10) return false;
    tutorialOffAfterSkip = tutorialOffAfterSkip && tutorial && !tutorial->IsEnabled();
    controlsGone = controlsGone && !Shown(game.GetParent(), "skiptutorial") &&
                   !Shown(game.GetParent(), "okButton");
    if (kept && (nameRead || !touch.IsOver())) return false;
    if (!seen) return true;
    if (!kept) {
      kept = true;
      walker.Keep("skipped");
    } else {
      // Once money came in: the score bar filled again since the day began.
      nameRead = true;
      SCOPED_TRACE("the name on the score bar");
      CheckNameOnTheScoreBar(game);
      walker.Keep("long_name");
    }
    return false;
  };
  walker.onLevelOver = [&](const TLevelResult&, TWindow*) { run.Stop(); };
  EXPECT_EQ(run.Run(kWallClocks[0]), 0);
  PrintScores("skipped tutorial", walker.GetResults());
  ExpectCleanRun(run, walker);
  EXPECT_EQ(walker.GetPlayer().GetSkipPresses(), 1);
  EXPECT_TRUE(typed) << "the name typed in the name entry";
  EXPECT_TRUE(nameRead) << "the name read on the score bar";
  EXPECT_TRUE(touch.IsOver()) << "the finger's stretch ended";
  EXPECT_GT(touch.GetSeated(), 0) << "parties seated by a finger";
  EXPECT_GT(touch.GetEarned(), 0) << "money earned by a finger";
  EXPECT_FALSE(touch.CursorChanged()) << "the touch road leaves the cursor alone";
  EXPECT_EQ(touch.GetMouseTouches(), 0) << "the mouse's presses raised no touch";
  EXPECT_GT(touch.GetFingerTouches(), 0);
  EXPECT_EQ(touch.GetFingerPointerEvents(), 0) << "the finger's raised no mouse event";
  EXPECT_TRUE(tutorialOffAfterSkip) << "Skip ends the tutorial";
  EXPECT_TRUE(controlsGone) << "Skip and OK are hidden once the tutorial is off";
  EXPECT_EQ(walker.GetPlayer().GetOkPresses(), 0);
  ASSERT_EQ(walker.GetResults().size(), 1u);
  const TLevelResult& level = walker.GetResults().front();
  EXPECT_EQ(level.level, 1);
  EXPECT_TRUE(level.scheduleDone) << "every group came";
  EXPECT_TRUE(level.allGone) << "and left";
  EXPECT_FALSE(level.tutorialOn);
}

}  // namespace
