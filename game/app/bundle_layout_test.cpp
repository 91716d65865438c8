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
// The checks themselves are in game/testing/layout_*_test_support.h.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform.h"
#include "game/app/game_main.h"
#include "game/app/upgrade_picker.h"
#include "game/screens/cross_sell.h"
#include "game/screens/game_loader.h"
#include "game/screens/level_intro.h"
#include "game/screens/level_over.h"
#include "game/screens/tutorial.h"
#include "game/session/game_session.h"
#include "game/session/profiles_module.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/party_state.h"
#include "game/stations/eating_station.h"
#include "game/testing/app_test_support.h"
#include "game/testing/layout_check_test_support.h"
#include "game/testing/layout_floor_signs_test_support.h"
#include "game/testing/layout_game_screen_test_support.h"
#include "game/testing/screen_run_test_support.h"
#include "windows/window_manager.h"

namespace {

using app_test::kWidestName;
using FW51::str;
using FW51::TWindow;
using layout_check::CheckBench;
using layout_check::CheckClosedSign;
using layout_check::CheckCookingTexts;
using layout_check::CheckDrawnFloor;
using layout_check::CheckEveryFloorsSigns;
using layout_check::CheckGameScreen;
using layout_check::CheckStop;
using layout_check::CheckTutorialRowBothWays;
using layout_check::FileStop;
using layout_check::FillScoreboards;
using layout_check::gRun;
using layout_check::Intro;
using layout_check::kClosedLevel;
using layout_check::kFolder;
using layout_check::kWidestPoints;
using layout_check::MenuStop;
using layout_check::OpenInStory;
using layout_check::PlaceFullestFloor;
using layout_check::Playing;
using layout_check::PressLetsPlay;
using layout_check::SeatEveryStation;
using layout_check::Session;
using layout_check::ShowEveryFlag;
using layout_check::Story;
using layout_check::StringTable;
using layout_check::TextsOf;
using layout_check::TFault;
using layout_check::TFill;
using layout_check::TLayoutCheck;
using layout_check::TRun;
using layout_check::TStop;
using layout_check::WalkTutorialTo;
using layout_check::WidestStats;
using screen_run::FindKind;
using screen_run::GameWindow;
using screen_run::IsRunFaultLine;
using screen_run::Lua;
using screen_run::OpenFile;
using screen_run::Top;
using screen_run::Windows;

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
