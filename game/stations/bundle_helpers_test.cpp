// The bundle's helpers, as the build assembled them: the diner's floor finds the art of the bus
// boy and the drink server, the hostess, the podium, the phone, the entertainer's stereo and
// notes, the noise ring and its kiss, the helper robot and the cook of "GrannyConfig", with every
// pose and point they ask for; the fragment scripts/game_helpers.lua makes the phone's panels.
// The helpers at work on the diner's floor are left in build/test/artifacts/bundle_helpers.png
// for a person to look at.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/xml_document.h"
#include "game/session/lua_helpers.h"
#include "game/sim/game_floor.h"
#include "game/sim/noise_ring.h"
#include "game/sim/restaurant_layout.h"
#include "game/sim/restaurant_list.h"
#include "game/stations/bus_boy.h"
#include "game/stations/dish.h"
#include "game/stations/drink_server.h"
#include "game/stations/entertainer.h"
#include "game/stations/globals_file.h"
#include "game/stations/hostess.h"
#include "game/stations/nelo.h"
#include "game/stations/nelo_helper.h"
#include "game/stations/phone_station.h"
#include "game/stations/podium.h"
#include "game/stations/station.h"
#include "game/testing/service_test_support.h"
#include "game/testing/session_test_support.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/null_art.h"
#include "testing/test_support.h"

namespace {

using FW51::str;

bool IsEmpty(const FW51::TRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Whether the animation file has the timeline.
bool HasPose(const std::shared_ptr<FW51::TAnimatedSprite>& sprite, const char* pose) {
  const auto art = sprite ? sprite->GetAnimatedTexture() : nullptr;
  return art && art->GetAnimation(pose) != nullptr;
}

class BundleHelpersTest : public session_test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(session_test::UseBuiltBundle("scripts/game_helpers.lua"));
    TProfilesModule::Create();
    TGameSession::Create();
    Session().SetCurrentRestaurant("diner");
    Session().SetCurrentGameMode(TGameSession::kStoryMode);
    globals.LoadFileByName(kGlobalsFile);
    RegisterLuaHelpers(script->GetLuaState());
    Eval("Helpers = ReadFile('scripts/game_helpers.lua')");
  }
  void TearDown() override {
    floor.reset();
    TRestaurantLayout::GetInstance()->Clear();
    TRestaurantList::DestroyInstance();
    TGameSession::Destroy();
    TProfilesModule::Destroy();
    SessionTest::TearDown();
  }
  static TGameSession& Session() { return *TGameSession::GetInstance(); }

  void OpenFloor() {
    IStation::ResetIdCounter();
    floor = std::make_unique<TGameFloor>(&globals);
    floor->ResetForLevel(&globals);
  }

  FW51::TXmlDocument globals;
  std::unique_ptr<TGameFloor> floor;
};

TEST_F(BundleHelpersTest, EveryHelperFindsItsArtPosesAndPoints) {
  kxtest::TNullArt nullArt;
  OpenFloor();

  // The cook of the diner's kitchen, from "GrannyConfig".
  TGranny& granny = floor->GetGranny();
  EXPECT_EQ(granny.GetAnimationCount(), 4u);
  for (const char* gesture : {"idle", "chop", "stir", "toss"}) {
    const TGrannyAnim* entry = granny.Find(gesture);
    ASSERT_NE(entry, nullptr) << gesture;
    EXPECT_TRUE(HasPose(entry->sprite, "main")) << gesture;
    EXPECT_EQ(entry->position, FW51::TVec2(780, 166));
  }
  EXPECT_EQ(granny.GetCurrent(), granny.Find("idle"));

  // The bus boy and the drink server share their halves and idle figure.
  for (THelperBody* body : std::vector<THelperBody*>{floor->GetBusBoy(), floor->GetDrinkServer()}) {
    for (const char* pose :
         {"IdleForwardUpper", "ForwardUpper", "SideUpper", "BackwardUpper", "OneHandForwardUpper",
          "OneHandSideUpperWalk", "OneHandBackwardUpper", "TwoHandForwardUpper",
          "TwoHandSideUpperWalk", "TwoHandBackwardUpper", "OneHandIdleForwardUpper",
          "TwoHandIdleForwardUpper"})
      EXPECT_TRUE(HasPose(body->GetUpper(), pose)) << pose;
    for (const char* pose : {"IdleForwardLower", "ForwardLower", "SideLower", "BackwardLower"})
      EXPECT_TRUE(HasPose(body->GetLower(), pose)) << pose;
    EXPECT_TRUE(HasPose(body->GetIdle(), "Idle1"));
    EXPECT_TRUE(HasPose(body->GetPoof(), "main"));
    EXPECT_NE(body->GetProp(), nullptr);
    const auto upper = body->GetUpper()->GetAnimatedTexture();
    for (int frame = 0; frame < upper->GetFrameCount(); ++frame) {
      for (const char* hand : {"hand1", "hand2"})
        EXPECT_TRUE(upper->GetFramePointAt(frame, hand)) << frame << " " << hand;
    }
  }

  // The hostess, the podium and the phone.
  THostess* hostess = floor->GetHostess();
  hostess->StartDuty(1);
  hostess->Tick();
  EXPECT_TRUE(HasPose(hostess->GetPoof(), "main"));
  TPodium& podium = floor->GetPodium();
  EXPECT_FALSE(IsEmpty(podium.GetBounds()));
  EXPECT_GE(podium.GetChargeSprite()->GetFrameCount(), 5);
  TPhoneStation& phone = floor->GetPhoneStation();
  EXPECT_TRUE(HasPose(phone.GetArt(), "Idle"));
  EXPECT_TRUE(HasPose(phone.GetArt(), "Charge1"));
  EXPECT_TRUE(HasPose(phone.GetPoof(), "main"));
  for (const char* helper : {"busser", "drinkserver", "hostess"}) {
    for (const char* state : {"_a", "_b"}) {
      const std::string name = std::string("ui/phone_") + helper + state;
      EXPECT_NE(FW51::TTexture::Get(name.c_str()), nullptr) << name;
    }
  }

  // The entertainer's stereo and notes; the diner has no performer, so the phone offers none.
  TEntertainer* entertainer = floor->GetEntertainer();
  EXPECT_FALSE(entertainer->HasArt());
  EXPECT_FALSE(IsEmpty(entertainer->GetBounds()));

  // The noise ring and its kiss.
  TNoiseRing ring(FW51::TVec2(500, 500), 100, 60, 1, true);
  ring.Tick();

  // The helper robot of a restaurant that has one.
  TNeloHelper robot;
  for (const char* pose :
       {"IdleForward", "OneHandForward", "TwoHandForward", "WalkForward", "WalkSideways",
        "WalkBackward", "OneHandWalkForward", "OneHandWalkSideways", "OneHandWalkBackward",
        "TwoHandWalkForward", "TwoHandWalkSideways", "TwoHandWalkBackward", "Idle1", "Idle2"})
    EXPECT_TRUE(HasPose(robot.GetSprite(), pose)) << pose;
  const auto art = robot.GetSprite()->GetAnimatedTexture();
  for (int frame = 0; frame < art->GetFrameCount(); ++frame) {
    for (const char* point : {"hand1", "hand2", "shadow", "bottom"})
      EXPECT_TRUE(art->GetFramePointAt(frame, point)) << frame << " " << point;
  }

  for (const std::string& name : nullArt.GetMissing()) {
    for (const char* mine :
         {"people/", "ui/personpoof", "ui/podiumheart", "ui/notes/", "ui/noisering", "ui/smooch",
          "ui/phone_", "furniture/podium", "furniture/phone", "furniture/stereo", "robot/",
          "granny/", "props/cup_prop", "accessories/heart", "accessories/dirty_dishes"})
      EXPECT_EQ(name.find(mine), std::string::npos) << name;
  }
}

TEST_F(BundleHelpersTest, TheFragmentMakesThePhonesPanelsAndHidesThem) {
  Eval("MakeDialog{ Helpers.PhonePanel(2), Helpers.PhonePanel(3), Helpers.PhonePanel(4) }");
  Eval("Helpers.HidePhonePanels()");
  for (int buttons = 2; buttons <= 4; ++buttons) {
    FW51::TWindow* panel = dialog->FindChild(("phonebox" + std::to_string(buttons)).c_str(), -1);
    ASSERT_NE(panel, nullptr) << buttons;
    EXPECT_FALSE(panel->GetFlags() & FW51::TWindow::kFlagVisible);
    for (int slot = 1; slot <= 4; ++slot) {
      FW51::TWindow* button = panel->FindChild(("phone" + std::to_string(slot)).c_str(), -1);
      EXPECT_EQ(button != nullptr, slot <= buttons) << buttons << " " << slot;
      for (const char* image : {"image0", "image1", "image2"})
        if (button) EXPECT_NE(button->FindChild(image, -1), nullptr) << image;
    }
    const FW51::TRect rect = panel->GetRect();
    EXPECT_GE(rect.left, 0);
    EXPECT_LE(rect.right, 1024);
  }
  // A restaurant without a cook leaves the table unset.
  Session().SetCurrentRestaurant("nowhere");
  Eval("ReadFile('scripts/game_helpers.lua')");
  EXPECT_EQ(Eval("return GrannyConfig"), "nil");
}

TEST_F(BundleHelpersTest, TheHelpersAtWorkAreDrawnForAPersonToLookAt) {
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  std::shared_ptr<FW51::TClock> clock = Session().GetGameClock();
  OpenFloor();
  const auto tick = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      clock->SetTime(clock->GetTime() + 20);
      floor->Tick();
    }
  };
  // The bus boy walking, the drink server standing, the hostess on the podium as its hearts
  // fly, the phone ringing, the cook chopping, a kiss's ring, the robot with dishes and a tray.
  TBusBoy* boy = floor->GetBusBoy();
  boy->StartDuty(520, 420, 60);
  TDrinkServer* server = floor->GetDrinkServer();
  server->StartDuty(640, 520, 60);
  TPodium& podium = floor->GetPodium();
  podium.SetTuning(0.1f, 2, 0.1f, 1, 8);
  floor->GetHostess()->StartDuty(60);
  floor->GetPhoneStation().SetEnabled(true);
  floor->GetPhoneStation().GetArt()->PlayAnimation("Charge1");
  floor->GetGranny().PlayGesture("chop");
  std::vector<TParty*> line;
  for (int i = 0; i < 30; ++i) {
    clock->SetTime(clock->GetTime() + 20);
    floor->GetHostess()->Update(0.02f);
    podium.Update(0.02f, line);
    floor->Tick();
  }
  tick(10);
  boy->GetIdle()->StopAnimation();
  boy->GetUpper()->PlayAnimation("TwoHandSideUpperWalk");
  boy->GetLower()->PlayAnimation("SideLower");
  server->GetIdle()->StopAnimation();
  server->GetUpper()->PlayAnimation("OneHandIdleForwardUpper");
  TNoiseRing ring(FW51::TVec2(420, 620), 90, 50, 1, true);
  for (int i = 0; i < 15; ++i) ring.Update(0.02f, {});
  TNeloHelper robot;
  robot.SetPosition(FW51::TVec2((880 - 35) / TNelo::kWideArtScale, 640 / TNelo::kWideArtScale));
  std::array<TCarriedItem, 2> hands;
  hands[0].kind = eDirtyDishes;
  hands[0].prop = floor->GetBusBoy()->GetProp();
  hands[1].kind = eDrinks;
  hands[1].prop = floor->GetDrinkServer()->GetProp();
  robot.SetLoad(2, hands.data());
  robot.ChooseCarryAnimation(true, 2);
  tick(2);
  robot.Tick();

  const kxtest::TImage image = service_test::ServiceTest::Frame(1024, 768, [&] {
    floor->GetScene().Draw();
    floor->GetGranny().Draw();
    podium.Draw();
    floor->GetPhoneStation().Draw();
    floor->GetHostess()->Draw();
    boy->Draw();
    server->Draw();
    robot.Draw();
    ring.Draw();
  });
  kxtest::SavePng(kxtest::ArtifactDir() + "/bundle_helpers.png", image);
  const auto near = [](const auto& pixel, int r, int g, int b) {
    return std::abs(pixel[0] - r) < 40 && std::abs(pixel[1] - g) < 40 && std::abs(pixel[2] - b) < 40;
  };
  // The phone's red box (its shaded side, on the left as it is drawn mirrored, wherever the
  // restaurant stands the phone), the cook's purple dress in the kitchen pass.
  const FW51::TRect phone = floor->GetPhoneStation().GetBounds();
  EXPECT_TRUE(near(image.At(phone.left + 21, phone.top + 30), 0xa8, 0x2e, 0x26))
      << "the phone at " << phone.left << "," << phone.top;
  EXPECT_TRUE(near(image.At(750, 158), 0x8e, 0x63, 0xb8));
}

}  // namespace
