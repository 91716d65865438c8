// The bundle's game screen (scripts/game.lua) on the diner's third level, as the build assembled
// it: the game window opens from the file, the intro fade leads into play, and a minute of play
// in frames of 100 ms follows a script of taps and drags (every party that comes is dragged to a
// free table, the heroine takes the orders and drops the tickets at the ticket station): parties
// sit, tickets reach the oven, and every file the screen asks for is there (the helpers' fragment
// included: the cook, the phone's panels). The room as it stands then is kept in
// build/test/artifacts/bundle_game_diner_level3.png for a person to look at, and the closing-time
// banner over it in bundle_game_closing_time.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/string_table.h"
#include "core/system.h"
#include "game/app/app_test_support.h"
#include "game/screens/screen_fade.h"
#include "game/session/game_session.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/granny.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/stations/carried_item.h"
#include "game/stations/dish.h"
#include "game/stations/eating_station.h"
#include "game/stations/food_station.h"
#include "game/stations/nelo.h"
#include "game/stations/phone_station.h"
#include "game/stations/plate_display.h"
#include "game/stations/service_test_support.h"
#include "game/stations/ticket_station.h"
#include "game/stations/tutorial_interface.h"
#include "render/texture.h"
#include "script/clock.h"
#include "sound/sound.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "sprites/text_graphic.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "windows/button.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

using FW51::TPoint;

TPoint Centre(const FW51::TRect& r) {
  return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

bool Near(const kxtest::TImage& image, int x, int y, int r, int g, int b) {
  const auto pixel = image.At(x, y);
  return std::abs(pixel[0] - r) < 30 && std::abs(pixel[1] - g) < 30 && std::abs(pixel[2] - b) < 30;
}

class BundleGameTest : public app_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_TRUE(session_test::UseBuiltBundle("scripts/game.lua"));
    platform->GetStringTable()->Load("strings.xml");
    // As the engine's start-up does: window files name their texts by label.
    windows->SetTranslateLabels(true);
  }

  // Drags the first party of the line that waits for a table to a free one that takes it.
  static void SeatNext(TGame& game, TGameFloor& floor) {
    for (TParty* party : floor.GetWaitingLine()) {
      if (game.GetCommandQueue().HasPendingSeat(party->GetPartyId())) continue;
      for (TEatingStation* table : floor.GetEatingStations()) {
        if (!floor.CanSeatParty(party, table, true)) continue;
        const TPoint drop = Centre(table->GetDropBounds());
        game.OnMouseDown(Centre(party->GetBounds()));
        game.OnMouseMove(drop);
        game.OnMouseUp(drop);
        return;
      }
      return;
    }
  }
  // While the heroine has nothing to do: tickets to the ticket station, else a ready table.
  static void Serve(TGame& game, TGameFloor& floor) {
    TNelo& nelo = *floor.GetHeroine(0);
    if (!nelo.GetVisits().empty() || !game.GetCommandQueue().GetPending().empty()) return;
    if (nelo.HasItem(eOrderTicket, -1)) {
      game.OnMouseDown(Centre(floor.GetTicketStation()->GetBounds()));
      return;
    }
    for (TEatingStation* table : floor.GetEatingStations()) {
      const TParty* party = table->GetSeatedParty();
      if (party && party->GetState() == eReady) {
        game.OnMouseDown(Centre(table->GetBounds()));
        return;
      }
    }
  }
};

TEST_F(BundleGameTest, GameLuaPlaysAMinuteOfTheDinersThirdLevel) {
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  std::vector<std::string> missing;
  FW51::TSystem::TDebugOutHook hook([&](std::string_view line) {
    if (line.find("Failed to find") != std::string_view::npos ||
        line.find("No valid sound file") != std::string_view::npos ||
        line.find("Lua error") != std::string_view::npos)
      missing.emplace_back(line);
  });
  StartGame();
  TGameSession& session = *TGameSession::GetInstance();
  session.SetCurrentGameMode(TGameSession::kStoryMode);
  session.SetCurrentRestaurant("diner");
  session.SetCurrentLevel(2);
  session.GetRandom().Seed(26);
  FW51::TClock::TPlatformTimeHook now(5000);

  script->DoLuaString("PushModal('scripts/game.lua') ReadFile('scripts/game.lua')", -1, 0);
  // The level intro opens over the game screen, the game paused behind it.
  FW51::TWindow* intro = windows->GetTopModal();
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(intro->GetName(), FW51::str("scripts/levelintro.lua"));
  ASSERT_GE(windows->GetModalStack().size(), 2u);
  FW51::TWindow* top = *std::next(windows->GetModalStack().begin());
  auto* game = FW51::window_cast<TGame>(top->FindChild("maingamewindow", -1));
  ASSERT_NE(game, nullptr);
  TGameFloor& floor = *game->GetFloor();
  EXPECT_EQ(floor.GetLevelPhase(), ePhaseIntro);
  auto* fade = FW51::window_cast<TScreenFade>(top->FindChild("screenfade", -1));
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(floor.GetTables().size(), 4u) << "the third level's tables";
  EXPECT_FALSE(floor.GetTutorial() && floor.GetTutorial()->IsEnabled());
  const FW51::TWindow* skip = top->FindChild("skiptutorial", -1);
  ASSERT_NE(skip, nullptr);
  EXPECT_FALSE(skip->HasFlags(FW51::TWindow::kFlagVisible)) << "no tutorial on this level";
  // The helpers' part: the diner's cook in the kitchen, the phone's panels made and hidden.
  EXPECT_GT(floor.GetGranny().GetAnimationCount(), 0u);
  for (const char* name : TPhoneStation::kPanels) {
    const FW51::TWindow* panel = top->FindChild(name, -1);
    ASSERT_NE(panel, nullptr) << name;
    EXPECT_FALSE(panel->HasFlags(FW51::TWindow::kFlagVisible)) << name;
  }

  // "letsplay" lets the game run on; the intro's fade, then play. The fade, named after the game
  // window to lie over it, is found when first needed.
  EXPECT_TRUE(TGameSession::GetInstance()->GetSessionClock()->IsPaused());
  auto* letsPlay = FW51::window_cast<FW51::TButton>(intro->FindChild("letsplay", -1));
  ASSERT_NE(letsPlay, nullptr);
  letsPlay->Press();
  windows->DispatchMessages();
  EXPECT_FALSE(TGameSession::GetInstance()->GetSessionClock()->IsPaused());
  for (int frame = 0; frame < 20 && floor.GetLevelPhase() != ePhasePlaying; ++frame) {
    now.Advance(100);
    game->Animate();
    if (frame == 1) {
      EXPECT_EQ(game->GetScreenFade(), fade);
      EXPECT_NEAR(fade->GetFade(), 0.4f, 1e-4f) << "half black, clearing";
    }
  }
  ASSERT_EQ(floor.GetLevelPhase(), ePhasePlaying);
  EXPECT_EQ(fade->GetFade(), 0.0f);

  std::set<int> seated;
  size_t ordersInOven = 0;
  bool foodOut = false;
  for (int frame = 0; frame < 600; ++frame) {
    SeatNext(*game, floor);
    Serve(*game, floor);
    now.Advance(100);
    game->Animate();
    for (TEatingStation* table : floor.GetEatingStations()) {
      if (const TParty* party = table->GetSeatedParty()) seated.insert(party->GetPartyId());
    }
    const TOven& oven = floor.GetOven();
    ordersInOven = std::max(ordersInOven, oven.GetWaitingChainCount() +
                                              (oven.IsCooking() ? 1u : 0u) +
                                              oven.GetCookedOrderCount());
    for (const TFoodStation* counter : floor.GetFoodCounters()) foodOut |= counter->HasFood();
  }
  EXPECT_EQ(session.GetGameClock()->GetTime(), 60000u);
  EXPECT_GE(seated.size(), 3u) << "parties sat";
  EXPECT_GE(ordersInOven, 2u) << "tickets reached the oven";
  EXPECT_TRUE(foodOut) << "the oven cooked and put food on the counter";

  // The files of the screen and its stations.
  EXPECT_NE(floor.GetTicketStation()->GetArt()->GetAnimatedTexture(), nullptr);
  EXPECT_NE(floor.GetFoodCounters()[0]->GetPoof()->GetAnimatedTexture(), nullptr);
  EXPECT_NE(FW51::TTexture::Get(TNelo::kCheckmarkArt), nullptr);
  for (const char* sound :
       {TGame::kGoalSound, TGame::kExpertSound, TTicketStation::kDeliverSounds[0],
        TTicketStation::kDeliverSounds[1], TFoodStation::kReadySounds[0],
        TFoodStation::kReadySounds[1], TFoodStation::kPickupSound})
    EXPECT_NE(FW51::TSound::Get(sound, false), nullptr) << sound;
  for (int banner = 0; banner < TGame::kBannerCount; ++banner)
    EXPECT_TRUE(platform->GetStringTable()->HasString(TGame::kBannerLabels[banner]));
  EXPECT_TRUE(platform->GetStringTable()->HasString(TGame::kOpenLabel));
  EXPECT_TRUE(missing.empty()) << missing.front();

  // For the picture: cooked food on two counter slots, one still steaming, and two visits
  // queued, which show their check marks.
  const auto& gameClock = session.GetGameClock();
  for (int slot = 0; slot < 2; ++slot) {
    auto dish = std::make_unique<TDish>();
    dish->Load(TDish::kFallbackDish);
    dish->GetPlate().SetTableNumber(slot + 1);
    floor.GetFoodCounters()[static_cast<size_t>(slot)]->PutFood(slot, std::move(dish));
    // In steps, as the floor's tick moves the steam on.
    for (int step = 0; step < (slot == 0 ? 50 : 6); ++step) {
      gameClock->SetTime(gameClock->GetTime() + 20);
      for (TFoodStation* counter : floor.GetFoodCounters()) counter->Tick();
    }
  }
  floor.SendHeroineToStation(0, floor.GetEatingStations()[0]->GetStationId(), 0);
  floor.SendHeroineToStation(0, floor.GetFoodCounters()[0]->GetStationId(), 0);
  const kxtest::TImage image =
      service_test::ServiceTest::Frame(kScreenWidth, kScreenHeight, [&] { top->DrawTree(); });
  kxtest::SavePng(kxtest::ArtifactDir() + "/bundle_game_diner_level3.png", image);
  EXPECT_TRUE(Near(image, 10, 24, 0xf4, 0xdf, 0xb4)) << "the wall";
  // The ticket station on the counter (alone: the heroine may stand in front of it).
  const kxtest::TImage station = service_test::ServiceTest::Frame(
      kScreenWidth, kScreenHeight, [&] { floor.GetTicketStation()->Draw(); });
  EXPECT_TRUE(Near(station, 520, 227, 0xc9, 0x8b, 0x4e)) << "its wooden block";

  // Closing time: its banner stands over the middle of the room for its first half second.
  floor.GetLevelState().perLevel.closingTimer = 0.2f;
  const kxtest::TImage closing =
      service_test::ServiceTest::Frame(kScreenWidth, kScreenHeight, [&] { top->DrawTree(); });
  kxtest::SavePng(kxtest::ArtifactDir() + "/bundle_game_closing_time.png", closing);
  FW51::TTextGraphic* banner = game->GetBannerGraphic(TGame::eBannerClosingTime);
  ASSERT_NE(banner, nullptr);
  const FW51::TRect bounds = banner->GetTextBounds(1.0f);
  const int w = bounds.right - bounds.left;
  const int h = bounds.bottom - bounds.top;
  ASSERT_GT(w, 100) << "the banner has its text";
  int changed = 0;
  for (int y = 384 - h / 2; y < 384 + h / 2; ++y) {
    for (int x = 512 - w / 2; x < 512 + w / 2; ++x) {
      const auto before = image.At(x, y);
      const auto after = closing.At(x, y);
      changed += std::abs(before[0] - after[0]) + std::abs(before[1] - after[1]) +
                     std::abs(before[2] - after[2]) > 60;
    }
  }
  EXPECT_GT(changed, w * h / 20) << "the banner's letters over the room";
  EXPECT_TRUE(Near(closing, 10, 24, 0xf4, 0xdf, 0xb4)) << "the wall, untouched";
}

}  // namespace
