// A tour of every screen of the game, on the program's own start-up with the assembled bundle,
// headless: the main menu, the player choice, the options, the high scores, the restaurant map;
// for each restaurant of the tour its first level's intro over the restaurant, the level in
// play and the level's end; the results, the two comics and the credits. No line of the run says
// a string, a picture or a sound is missing, and none is an ERROR. Each screen is kept in
// build/test/artifacts/screen_tour/ for a person to look at. The platform's time moves 20 ms a
// frame, so the run comes out alike on a fast or a loaded machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform.h"
#include "core/system.h"
#include "game/app/credits.h"
#include "game/app/game_init.h"
#include "game/app/game_main.h"
#include "game/screens/buttons_slide.h"
#include "game/screens/choose_player.h"
#include "game/screens/choose_restaurant.h"
#include "game/screens/comic.h"
#include "game/screens/game_loader.h"
#include "game/screens/hiscore.h"
#include "game/screens/level_intro.h"
#include "game/screens/level_over.h"
#include "game/screens/main_menu.h"
#include "game/screens/results_summary.h"
#include "game/screens/screen_fade.h"
#include "game/session/game_session.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/testing/app_test_support.h"
#include "game/testing/screen_run_test_support.h"
#include "platform/gl_view.h"
#include "script/clock.h"
#include "sprites/text_graphic.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"
#include "windows/button.h"
#include "windows/text.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

using app_test::ExpectNear;
using app_test::Rgb;
using FW51::str;
using FW51::TPoint;
using FW51::TWindow;
using screen_run::Centre;
using screen_run::Child;
using screen_run::FindKind;
using screen_run::GameWindow;
using screen_run::IsRunFaultLine;
using screen_run::KeepScreen;
using screen_run::Label;
using screen_run::Lua;
using screen_run::MenuSettled;
using screen_run::OpenFile;
using screen_run::Shown;
using screen_run::Top;
using screen_run::Windows;

// The restaurants whose first level the tour plays, in catalogue order.
constexpr const char* kTourRestaurants[] = {"diner", "toshiros", "karmas", "museum"};

constexpr uint32_t kFrameMs = 20;
// Frames after a screen opened or a pointer event before the screen is kept.
constexpr int kSettleFrames = 3;
// Frames a stop may take to come up before the test gives up and ends the program itself.
constexpr int kStopFrames = 1000;
constexpr int kPressFrames = 2;
constexpr const char* kFolder = "screen_tour";

using TStop = screen_run::TStopRun::TStop;
using TCheck = std::function<void(TWindow* top, const kxtest::TImage& image)>;
screen_run::TStopRun* gTour = nullptr;

// One stop of the tour: opened, kept once ready, checked on the kept picture, then left.
TStop Stop(std::string name, std::function<void()> open, std::function<bool(TWindow* top)> ready,
           TCheck check, std::function<void(TWindow* top)> leave) {
  TStop stop{name, std::move(open), std::move(ready), nullptr, std::move(leave)};
  stop.check = [name, check = std::move(check)](TWindow* top) {
    const kxtest::TImage image = KeepScreen(kFolder, gTour->GetChecked(), name);
    if (check) check(top, image);
  };
  return stop;
}

// A tap on the middle of the named window of the top modal window.
void Tap(TWindow* top, const char* name) {
  TWindow* window = Child(top, name);
  ASSERT_NE(window, nullptr) << name;
  gTour->GetPointer().Stroke(gTour->GetFrame(), {Centre(window->GetGlobalRect())}, kPressFrames);
}

// A screen opened from its window file over the menu, closed again once kept.
TStop FileStop(const char* name, const char* file, TCheck check,
               std::function<bool(TWindow* top)> ready = nullptr) {
  return Stop(
      name, [file] { OpenFile(file); },
      [file, ready](TWindow* top) { return top->GetName() == str(file) && (!ready || ready(top)); },
      std::move(check), [](TWindow*) { Windows()->PopModal(); });
}

// The brightness of a pixel: the sum of its channels.
int Brightness(const kxtest::TImage& image, int x, int y) {
  const auto rgb = Rgb(image, x, y);
  return rgb[0] + rgb[1] + rgb[2];
}

TEST(ScreenTour, EveryScreenOfTheGameShowsWithItsTextsAndPictures) {
  ASSERT_TRUE(screen_run::PrepareFreshRun(kFolder));
  const std::filesystem::path assets = app_test::BuiltAssets();
  for (const char* name : kTourRestaurants) {
    ASSERT_TRUE(std::filesystem::exists(assets / "restaurants" / (std::string(name) + ".xml")))
        << name << " has no catalogue record";
  }
  FW51::TPlatform::SetSetting("alert.autoanswer", "0");

  screen_run::TStopRun tour(kFrameMs, kSettleFrames, kStopFrames);
  TGameSession* session = nullptr;
  const auto story = [&](const char* restaurant, int level) {
    session = TGameSession::GetInstance();
    session->SetCurrentGameMode(TGameSession::kStoryMode);
    session->SetCurrentRestaurant(restaurant);
    session->SetCurrentLevel(level);
  };
  uint32_t menuOpen = 0;
  // The restaurant's first level under its intro, and in play: the same points of the floor.
  std::map<std::string, kxtest::TImage> intros;

  tour.stops = {
      Stop("mainmenu", nullptr,
       [&](TWindow* top) {
         auto* menu = FindKind<TMainMenu>(top);
         if (!menu || !MenuSettled(top)) return false;
         if (menuOpen == 0) menuOpen = FW51::TClock::GetPlatformTime();
         return FW51::TClock::GetPlatformTime() - menuOpen >= 2000;
       },
       [](TWindow* top, const kxtest::TImage& image) {
         EXPECT_TRUE(Shown(top, "play"));
         EXPECT_TRUE(Shown(top, "quit"));
         ExpectNear(Rgb(image, 300, 230), {0xa9, 0xdc, 0xf2}, "sky", 10);
       },
       nullptr),
      FileStop("chooseplayer", "scripts/chooseplayer.lua",
               [](TWindow* top, const kxtest::TImage&) {
                 EXPECT_NE(FindKind<TChoosePlayer>(top), nullptr);
                 EXPECT_TRUE(Shown(top, "newplayer0") || Shown(top, "buttonon0"));
               }),
      FileStop("options", "scripts/options.lua",
               [](TWindow* top, const kxtest::TImage&) {
                 for (const char* name : {"musicmute", "effectsmute"}) {
                   EXPECT_NE(FW51::window_cast<FW51::TButton>(Child(top, name)), nullptr) << name;
                 }
               }),
      FileStop(
          "highscores", "scripts/highscores.lua",
          [](TWindow* top, const kxtest::TImage&) { EXPECT_NE(FindKind<THiscore>(top), nullptr); }),
      Stop("chooserestaurant",
       [&] {
         story("diner", 0);
         OpenFile("scripts/chooserestaurant.lua");
       },
       [&](TWindow* top) {
         return FindKind<TChooseRestaurant>(top) != nullptr && gTour->GetFrame() - gTour->GetOpenedAt() > 25;
       },
       [](TWindow* top, const kxtest::TImage& image) {
         auto* map = FindKind<TChooseRestaurant>(top);
         ASSERT_NE(map, nullptr);
         EXPECT_EQ(map->GetRestaurants().size(), std::size(kTourRestaurants))
             << "the map shows the story's restaurants";
         EXPECT_TRUE(Shown(top, "level0"));
         ExpectNear(Rgb(image, 700, 500), {0xa6, 0xd2, 0x7a}, "grass", 10);
       },
       [](TWindow*) { Windows()->PopModal(); }),
  };

  for (const char* restaurant : kTourRestaurants) {
    const std::string name = restaurant;
    tour.stops.push_back(
        Stop(name + "_levelintro",
         [&story, restaurant] {
           story(restaurant, 0);
           // The game screen, as the loading screen starts it.
           Lua(TGameLoader::kLaunchLua);
         },
         [](TWindow* top) { return FindKind<TLevelIntro>(top) != nullptr && GameWindow(); },
         [&intros, name](TWindow* top, const kxtest::TImage& image) {
           intros[name] = image;
           EXPECT_NE(Label(top, "level").find(">1<"), std::string::npos) << Label(top, "level");
           EXPECT_TRUE(Shown(top, "letsplay"));
           // The restaurant half dark under the first intro, as under every later one, and the
           // cooking toggle hidden.
           TGame* game = GameWindow();
           auto* fade = FW51::window_cast<TScreenFade>(game->GetScreenFade());
           ASSERT_NE(fade, nullptr) << "the game window found its fade";
           EXPECT_EQ(fade->GetFade(), 0.5f);
           TWindow* toggle = Child(game->GetParent(), "CookingGestureToggleButton");
           ASSERT_NE(toggle, nullptr);
           EXPECT_FALSE(toggle->HasFlags(TWindow::kFlagVisible));
         },
         [](TWindow* top) { Tap(top, "letsplay"); }));
    tour.stops.push_back(
        Stop(name + "_play", nullptr,
         [](TWindow* top) {
           TGame* game = FindKind<TGame>(top);
           auto* fade = game ? FW51::window_cast<TScreenFade>(game->GetScreenFade()) : nullptr;
           return game && game->GetFloor()->GetLevelPhase() == ePhasePlaying && fade &&
                  fade->GetFade() == 0.0f;
         },
         [&intros, name](TWindow*, const kxtest::TImage& image) {
           // Where the intro board leaves the floor in view, the floor under the intro is half
           // as bright as in play: the wall at the top left, and where the cooking toggle
           // stands when it shows.
           const auto intro = intros.find(name);
           ASSERT_NE(intro, intros.end());
           TWindow* toggle = Child(GameWindow()->GetParent(), "CookingGestureToggleButton");
           ASSERT_NE(toggle, nullptr);
           const TPoint button = Centre(toggle->GetGlobalRect());
           for (const TPoint& point : {TPoint(10, 24), button}) {
             const int lit = Brightness(image, point.x, point.y);
             const int dim = Brightness(intro->second, point.x, point.y);
             EXPECT_NEAR(dim, lit / 2, 12) << "at " << point.x << ", " << point.y;
           }
         },
         [](TWindow*) { Lua("ActivateCheat('winlevel')"); }));
    tour.stops.push_back(Stop(name + "_levelover", nullptr,
                          [](TWindow* top) {
                            auto* over = FindKind<TLevelOver>(top);
                            return over && over->GetPhase() == TLevelOver::kDone;
                          },
                          [](TWindow* top, const kxtest::TImage&) {
                            EXPECT_TRUE(Shown(top, "continue"));
                            EXPECT_TRUE(Shown(top, "nelowin"));
                            EXPECT_FALSE(Shown(top, "tryagain"));
                            auto* fade =
                                FW51::window_cast<TScreenFade>(GameWindow()->GetScreenFade());
                            ASSERT_NE(fade, nullptr);
                            EXPECT_EQ(fade->GetFade(), 0.5f);
                          },
                          // Back to the main menu, as the pause screen's Menu leaves the game.
                          [](TWindow* top) {
                            Lua("PopModal('" + std::string(top->GetName().c_str()) +
                                "') SwapToModal('scripts/mainmenu.lua')");
                          }));
  }

  tour.stops.push_back(
      FileStop("results", "scripts/results.lua", [](TWindow* top, const kxtest::TImage&) {
        EXPECT_NE(FindKind<TResultsSummary>(top), nullptr);
        EXPECT_NE(Label(top, "level").find(">1<"), std::string::npos) << Label(top, "level");
      }));
  tour.stops.back().open = [&] {
    story("diner", 0);
    OpenFile("scripts/results.lua");
  };
  tour.stops.push_back(FileStop("comic_intro_01", "scripts/comic_intro_01.lua",
                                [](TWindow* top, const kxtest::TImage& image) {
                                  for (const char* caption : {"caption1", "caption2", "caption3"}) {
                                    EXPECT_FALSE(Label(top, caption).empty()) << caption;
                                  }
                                  EXPECT_TRUE(Shown(top, "letsgo"));
                                  // The page is drawn: its frame and paper, not the backdrop's
                                  // black.
                                  EXPECT_GT(Brightness(image, 12, 12), 600) << "the page's paper";
                                }));
  tour.stops.push_back(FileStop(
      "comic_end_01", "scripts/comic_end_01.lua", [](TWindow* top, const kxtest::TImage& image) {
        auto* panel = FindKind<TComic>(top);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->GetName(), str("comic_6_1"));
        for (const auto& figure : panel->GetFigures()) {
          ASSERT_NE(figure.texture, nullptr);
          // Each figure, centred on its place, covers the night there.
          const int x = static_cast<int>(figure.position.x);
          const int y = static_cast<int>(figure.position.y);
          EXPECT_NE(Rgb(image, x, y), Rgb(image, 980, 220)) << x << ", " << y;
        }
        EXPECT_FALSE(Label(top, "caption").empty());
        EXPECT_TRUE(Shown(top, "continue"));
      }));
  tour.stops.push_back(FileStop(
      "credits", "scripts/credits.lua",
      [](TWindow* top, const kxtest::TImage&) {
        auto* credits = FindKind<TCredits>(top);
        ASSERT_NE(credits, nullptr);
        const FW51::TTextGraphic* text = credits->GetTextGraphic();
        ASSERT_NE(text, nullptr);
        // Every line of the file is shown, in the text's box, and has left the screen's top
        // before the scroll starts again.
        std::ifstream file(app_test::BuiltAssets() / "credits.txt");
        const std::string whole{std::istreambuf_iterator<char>(file), {}};
        EXPECT_LT(whole.size(), static_cast<size_t>(TCredits::kMaxFileBytes));
        const auto lines = std::count(whole.begin(), whole.end(), '\n');
        EXPECT_EQ(text->GetLineCount(), lines);
        EXPECT_LE(text->GetBlockHeight(), TCredits::kTextHeight);
        EXPECT_LE(credits->GetScrollOffsetWrap() + static_cast<float>(text->GetBlockHeight()),
                  0.0f);
        EXPECT_LT(credits->GetScrollOffset(), credits->GetStartScrollOffset()) << "it scrolls";
      },
      [](TWindow* top) {
        auto* credits = FindKind<TCredits>(top);
        return credits && credits->GetStartScrollOffset() - credits->GetScrollOffset() > 150;
      }));

  gTour = &tour;
  std::vector<std::string> errors;
  const int status = tour.Run([&](std::string_view line) {
    if (IsRunFaultLine(line) || line.find("TCredits:") != std::string_view::npos)
      errors.emplace_back(line);
  });
  gTour = nullptr;

  EXPECT_EQ(status, 0);
  if (const TStop* stuck = tour.GetStuck())
    ADD_FAILURE() << "stopped before \"" << stuck->name << "\" at frame " << tour.GetFrame();
  for (const std::string& error : errors) ADD_FAILURE() << error;
  EXPECT_EQ(tour.GetChecked(), tour.stops.size());
}

}  // namespace
