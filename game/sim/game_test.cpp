#include "game/sim/game.h"

#include <gtest/gtest.h>

#include "game/session/game_session.h"
#include "game/session/profiles_module.h"
#include "game/session/session_test_support.h"
#include "game/stations/station.h"

namespace {

using FW51::str;
using session_test::SessionTest;

constexpr const char kUpgrades[] = R"(<upgrades>
  <upgrade id="shoes"><level name="shoes1"><props Speed="1.25"/></level><level name="s2"/></upgrade>
  <upgrade id="podium"><level name="podium1">
    <props chargeMS="20000" activeMS="5000" delayMS="1500" moodPoints="2.9" parties="3"/>
  </level></upgrade>
  <upgrade id="bench"><level name="b1"><props patienceMultiplier="1.5"/></level>
    <level name="b2"><props patienceMultiplier="2"/></level></upgrade>
  <upgrade id="drinks"><level name="d1"><props drinkRefreshMS="8000" moodPoints="4"/></level></upgrade>
  <upgrade id="stereo"><level name="st1"><props patienceMultiplier="1.2"/></level></upgrade>
  <upgrade id="maitred"><level name="m1"><props patienceMultiplier="0.5"/></level></upgrade>
</upgrades>)";

class GameTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    Write(TUpgradeCatalog::kFile, kUpgrades);
    TProfilesModule::Create();
    TGameSession::Create();
  }
  void TearDown() override {
    TGameSession::Destroy();
    TProfilesModule::Destroy();
    SessionTest::TearDown();
  }
};

TEST_F(GameTest, TheWindowOwnsACatalogueOfTheSessionsModeAtItsMaking) {
  TGame story;
  EXPECT_TRUE(story.GetUpgradeCatalog().GetUpgrades().empty());
  TGameSession::GetInstance()->SetCurrentGameMode(TGameSession::kEndlessMode);
  TGame endless;
  EXPECT_EQ(endless.GetUpgradeCatalog().GetUpgrades().size(), 6u);
  EXPECT_TRUE(endless.GetUpgradeCatalog().HasUpgradesLeft());
  EXPECT_STREQ(endless.ClassName(), "TGame");
  EXPECT_EQ(FW51::window_cast<TGame>(&endless), &endless);
}

TEST_F(GameTest, PurchasesReachTheHeroineAndTheKeptTuning) {
  TGameSession::GetInstance()->SetCurrentGameMode(TGameSession::kEndlessMode);
  TGame game;
  TUpgradeCatalog& catalog = game.GetUpgradeCatalog();
  catalog.BuyUpgrade("shoes", &game);
  EXPECT_EQ(game.GetCurrentHeroine()->GetSpeedMultiplier(), 1.25f);
  catalog.BuyUpgrade("shoes", &game);
  EXPECT_EQ(game.GetCurrentHeroine()->GetSpeedMultiplier(), 0.0f);
  game.GetCurrentHeroine()->ResetForLevel();
  EXPECT_EQ(game.GetCurrentHeroine()->GetSpeedMultiplier(), 1.0f);

  for (const char* id : {"podium", "bench", "drinks", "stereo", "maitred", "table", "table"}) {
    catalog.BuyUpgrade(id, &game);
  }
  const TGame::TUpgradeTuning& tuning = game.GetUpgradeTuning();
  EXPECT_TRUE(tuning.podiumEnabled);
  EXPECT_EQ(tuning.podiumChargeSeconds, 20.0f);
  EXPECT_EQ(tuning.podiumActiveSeconds, 5.0f);
  EXPECT_EQ(tuning.podiumDelaySeconds, 1.5f);
  EXPECT_EQ(tuning.podiumMoodPoints, 2);
  EXPECT_EQ(tuning.podiumParties, 3);
  EXPECT_TRUE(tuning.benchEnabled);
  EXPECT_FALSE(tuning.benchLuxury);
  EXPECT_EQ(tuning.benchMultiplier, 1.5f);
  EXPECT_TRUE(tuning.drinkStationEnabled);
  EXPECT_EQ(tuning.drinkRefreshSeconds, 8.0f);
  EXPECT_EQ(tuning.drinkMoodPoints, 4);
  EXPECT_EQ(tuning.patienceMultiplier, 1.2f);
  EXPECT_EQ(tuning.linePatienceMultiplier, 0.5f);
  EXPECT_TRUE(tuning.maitreD);
  EXPECT_EQ(tuning.layoutsAdded, 2);

  catalog.BuyUpgrade("bench", &game);
  EXPECT_TRUE(game.GetUpgradeTuning().benchLuxury);
  EXPECT_EQ(game.GetUpgradeTuning().benchMultiplier, 2.0f);
}

TEST_F(GameTest, EachGameWindowNumbersItsFloorsStationsFromZero) {
  // A station of no use but its number.
  struct TPlainStation : IStation {
    int GetSortKey() override { return 0; }
    void Draw() override {}
    FW51::TRect GetBounds() override { return FW51::TRect(); }
    FW51::TPoint GetStandPoint() override { return FW51::TPoint(); }
    bool HitTest(int, const FW51::TPoint&, ITutorial*, int*) override { return false; }
    bool Use(TNelo*, TScoreManager*, ITutorial*, int) override { return false; }
  };
  {
    TGame game;
    TPlainStation first;
    TPlainStation second;
    EXPECT_EQ(first.GetStationId(), 0u);
    EXPECT_EQ(second.GetStationId(), 1u);
  }
  TGame next;
  TPlainStation first;
  EXPECT_EQ(first.GetStationId(), 0u);
}

}  // namespace
