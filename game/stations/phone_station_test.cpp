/*
 * Plays the phone through a running floor: a level is built with or without its marks, the heroine
 * is sent to the phone, and the panel's buttons are pressed by calling the Lua global as a
 * button's script would. The results are read back from the panel windows, the slot kinds, the
 * helpers' duty state and the phone itself. The order matters in nearly every test: the slots call
 * somebody only once she has picked up, and one press uses the phone up until the level starts
 * again. A few tests call the phone directly, to check its score effect, its bounds and its
 * switched-off state without the walk.
 */
#include "game/stations/phone_station.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/stations/bus_boy.h"
#include "game/stations/dish_cart.h"
#include "game/stations/drink_server.h"
#include "game/stations/entertainer.h"
#include "game/stations/hostess.h"
#include "game/testing/helpers_test_support.h"
#include "render/texture.h"
#include "sprites/2d_animation_instance.h"
#include "sprites/animated_sprite.h"
#include "windows/image.h"

namespace {

using FW51::TVec2;

// Holds the phone and the first heroine of the current floor. Both pointers belong to the floor,
// so a test that starts another level must fetch them again, as Start does.
class PhoneTest : public helpers_test::HelpersTest {
 protected:
  // A level with the marks; the panels of the fixture's window file under the dialog.
  void Start(const std::string& features, int gameMode = TGameSession::kStoryMode) {
    // The marks in features decide what the day offers: "p" alone gives the bus boy and the
    // entertainer, "pdo" gives all four helpers.
    Level({"", "", "..r2b"}, features);
    StartLevel(0, gameMode);
    // Read only when the panels are not there yet, because some tests call Start more than once.
    if (!Window("phonebox2")) Eval("ReadFile('scripts/phone.lua')");
    phone = &floor->GetPhoneStation();
    nelo = floor->GetHeroine(0);
    Reset();
  }
  FW51::TWindow* Window(const char* name) { return dialog->FindChild(name, -1); }
  // A missing window counts as not shown, and one flag alone is not enough: the panel must be both
  // visible and enabled.
  static bool Shown(const FW51::TWindow* window) {
    return window && (window->GetFlags() & FW51::TWindow::kFlagVisible) &&
           (window->GetFlags() & FW51::TWindow::kFlagEnabled);
  }
  // The picture of a button's image window.
  std::string Picture(const char* panel, const char* button, const char* image) {
    // A missing panel, button, image or texture gives an empty name, so the comparison in the test
    // fails with a readable message instead of a crash on a null pointer.
    FW51::TWindow* parent = Window(panel);
    FW51::TWindow* found = parent ? parent->FindChild(button, -1) : nullptr;
    auto* picture = FW51::window_cast<FW51::TImage>(found ? found->FindChild(image, -1) : nullptr);
    return picture && picture->GetTexture() ? picture->GetTexture()->GetName().c_str() : "";
  }
  // The heroine walks to the phone and picks up.
  void PickUp() {
    Send(phone->GetStationId());
    ASSERT_TRUE(StepUntil([&] { return nelo->IsOnPhone(); }, 1000));
  }

  TPhoneStation* phone = nullptr;
  TNelo* nelo = nullptr;
};

TEST_F(PhoneTest, WithoutDrinksAndPodiumTheBusBoyAndTheEntertainerTakeTwoSlots) {
  Start("p");
  ASSERT_TRUE(phone->IsEnabled());
  EXPECT_EQ(phone->GetDutyTime(), 60.0f);
  for (const char* panel : TPhoneStation::kPanels) EXPECT_FALSE(Shown(Window(panel))) << panel;
  PickUp();
  EXPECT_TRUE(Shown(Window("phonebox2")));
  EXPECT_FALSE(Shown(Window("phonebox3")));
  // Kinds 0 and 3 take the first two slots without a gap and 4 marks a slot that calls nobody. The
  // slot is therefore not the kind: here the second button, slot 1, calls the entertainer.
  EXPECT_EQ(phone->GetSlotKinds(), (std::array<int, 4>{0, 3, 4, 4}));
  EXPECT_EQ(Picture("phonebox2", "phone1", "image0"), "ui/phone_busser_a");
  EXPECT_EQ(Picture("phonebox2", "phone1", "image2"), "ui/phone_busser_b");
  // The entertainer's picture comes from the restaurant's own folder, while the other helpers'
  // pictures are shared by all restaurants.
  EXPECT_EQ(Picture("phonebox2", "phone2", "image0"), "restaurants/bistro/ui/phone_entertainer_a");
  EXPECT_EQ(Picture("phonebox2", "phone2", "image1"), "restaurants/bistro/ui/phone_entertainer_b");
  EXPECT_EQ(phone->GetArt()->GetAnimationInstance()->GetAnimation(),
            phone->GetArt()->GetAnimatedTexture()->GetAnimation("Charge1"));
}

TEST_F(PhoneTest, WithEveryHelperOnOfferFourSlotsInOrder) {
  Start("pdo");
  PickUp();
  EXPECT_TRUE(Shown(Window("phonebox4")));
  EXPECT_FALSE(Shown(Window("phonebox2")));
  // Only with all four columns does each slot number equal its helper's kind, which
  // EveryKindCallsItsHelper relies on.
  EXPECT_EQ(phone->GetSlotKinds(), (std::array<int, 4>{0, 1, 2, 3}));
  EXPECT_EQ(Picture("phonebox4", "phone2", "image0"), "ui/phone_drinkserver_a");
  EXPECT_EQ(Picture("phonebox4", "phone3", "image1"), "ui/phone_hostess_b");
  for (const char* button : {"phone1", "phone2", "phone3", "phone4"})
    EXPECT_TRUE(Shown(Window("phonebox4")->FindChild(button, -1))) << button;
}

TEST_F(PhoneTest, PressingAnEmptySlotStillClosesThePanelAndTakesThePhoneAway) {
  Start("p");
  PickUp();
  // Slot 2 holds kNoHelper on this floor, so nobody comes, yet the press still counts as the
  // level's one call.
  Eval("PhoneButton(2)");
  EXPECT_FALSE(Shown(Window("phonebox2")));
  EXPECT_FALSE(phone->IsEnabled());
  EXPECT_FALSE(nelo->IsOnPhone());
  EXPECT_TRUE(phone->GetPoof()->IsAnimating(-1));
  EXPECT_FALSE(floor->GetBusBoy()->IsOnDuty());
  EXPECT_FALSE(floor->GetEntertainer()->IsActive());
  // The tap is refused because the phone is switched off, wherever the point lies.
  EXPECT_FALSE(phone->HitTest(0, phone->GetStandPoint(), nullptr, nullptr));
  // One call per level: a second press reaches nobody.
  Eval("PhoneButton(0)");
  // Slot 0 held the bus boy while the panel was open; the first press has used that up.
  EXPECT_FALSE(floor->GetBusBoy()->IsOnDuty());
  // The next level brings it back.
  Reset();
  EXPECT_TRUE(phone->IsEnabled());
}

TEST_F(PhoneTest, WalkingAwayClosesThePanelAndKeepsThePhone) {
  Start("p");
  PickUp();
  // Sending her to another station is what makes her leave; one step is enough for the phone to
  // notice.
  Send(floor->GetDishCart()->GetStationId());
  Step();
  EXPECT_FALSE(Shown(Window("phonebox2")));
  EXPECT_FALSE(nelo->IsOnPhone());
  EXPECT_TRUE(phone->IsEnabled());
  EXPECT_EQ(phone->GetArt()->GetAnimationInstance()->GetAnimation(),
            phone->GetArt()->GetAnimatedTexture()->GetAnimation("Idle"));
  PickUp();
  EXPECT_TRUE(Shown(Window("phonebox2"))) << "usable again";
}

TEST_F(PhoneTest, UsingThePhoneEndsTheChainWhetherOrNotAHelperIsCalled) {
  Start("p");
  TScoreManager::TState& score = floor->GetScoreManager()->GetState();
  // Seeds a chain of four food actions, so that the reset to no kind and length 0 can be told from
  // the starting state.
  score.lastKind[0] = eActionFood;
  score.chain[0] = 4;
  EXPECT_TRUE(phone->Use(nelo, floor->GetScoreManager(), nullptr, 0));
  EXPECT_EQ(score.lastKind[0], eActionNone);
  EXPECT_EQ(score.chain[0], 0);
  // Switched off, the phone reports the use as not taken.
  phone->SetEnabled(false);
  EXPECT_FALSE(phone->Use(nelo, floor->GetScoreManager(), nullptr, 0));
}

TEST_F(PhoneTest, TheFirstButtonPutsTheBusBoyOnDutyForAMinute) {
  Start("p");
  PickUp();
  Eval("PhoneButton(0)");
  TBusBoy* boy = floor->GetBusBoy();
  EXPECT_TRUE(boy->IsOnDuty());
  // The entry point {720, 200} is in wide-art pixels and is scaled by 0.5333: 720 * 0.5333 =
  // 383.976 and 200 * 0.5333 = 106.66.
  EXPECT_FLOAT_EQ(boy->GetPosition().x, 383.976f);
  EXPECT_FLOAT_EQ(boy->GetPosition().y, 106.66f);
  EXPECT_EQ(boy->GetDutyTime(), 60.0f);
  EXPECT_FALSE(nelo->IsOnPhone());
}

TEST_F(PhoneTest, EveryKindCallsItsHelper) {
  struct TCase {
    int slot;
    const char* what;
  };
  for (const TCase& c : std::vector<TCase>{{1, "drink server"}, {2, "hostess"}, {3, "entertainer"}}) {
    SCOPED_TRACE(c.what);
    // A fresh level for each case, since a phone that has been used calls nobody else.
    Start("pdo");
    PickUp();
    Eval("PhoneButton(" + std::to_string(c.slot) + ")");
    // Each helper is compared with the slot pressed, so the test also fails when a helper comes on
    // duty who was not called.
    EXPECT_EQ(floor->GetDrinkServer()->IsOnDuty(), c.slot == 1);
    EXPECT_EQ(floor->GetHostess()->IsOnDuty(), c.slot == 2);
    EXPECT_EQ(floor->GetEntertainer()->IsActive(), c.slot == 3);
    if (c.slot == 1) {
      // Scaled like the bus boy's entry: 600 * 0.5333 = 319.98.
      EXPECT_FLOAT_EQ(floor->GetDrinkServer()->GetPosition().x, 319.98f);
      EXPECT_FLOAT_EQ(floor->GetDrinkServer()->GetPosition().y, 106.66f);
    }
  }
}

TEST_F(PhoneTest, WithoutItsPanelTheCallStillWorksAndAfterTheFloorTheGlobalIsHarmless) {
  // Sets the level up without Start, so that the window script is not read and no panel exists.
  // The slots are filled on picking up all the same.
  Level({"", "", "..r2b"}, "p");
  StartLevel(0);
  phone = &floor->GetPhoneStation();
  nelo = floor->GetHeroine(0);
  PickUp();
  EXPECT_EQ(phone->GetSlotKinds()[0], TPhoneStation::eCallBusBoy);
  Eval("PhoneButton(0)");
  EXPECT_TRUE(floor->GetBusBoy()->IsOnDuty());
  // Slot 7 lies outside the four slots; the call has to return without touching the slot array.
  Eval("PhoneButton(7)");

  CloseGame();
  // Emptied so that the trace found below can only come from the call after the game was closed.
  lines.clear();
  Eval("PhoneButton(0)");
  // The global outlives the phone in the Lua state. Its binding knows that the owner is gone and
  // writes a trace instead of calling into a destroyed object.
  EXPECT_TRUE(Traced("PhoneButton: called after its owner was destroyed"));
}

// A restaurant's setup may put the phone anywhere ("phone" with its stand offset): it is drawn
// and touched there, the heroine stands beside it, and its panel opens where its script puts it
// wherever the phone stands; a restaurant without one keeps the phone in its corner.
TEST_F(PhoneTest, ItsRestaurantsSetupPlacesItAndItsPanelOpensWhereItsScriptPutsIt) {
  Start("p");
  EXPECT_EQ(phone->GetStandPoint(), TPhoneStation::kDefaultStandPoint);
  PickUp();
  // The panel's place with the phone in its default corner, the measure for both moved phones
  // below.
  const FW51::TRect panel = Window("phonebox2")->GetRect();

  const std::string fixture = helpers_test::kFixture;
  const std::string setup = helpers_test::ReadText(kxtest::SourcePath(fixture + "/setup.xml"));
  // Each call starts from the unchanged setup text, so a second placement replaces the first
  // instead of adding another phone element.
  const auto placed = [&](const std::string& phone) {
    std::string text = setup;
    text.insert(text.find("</restaurant>"), phone + "\n");
    Put(std::string(sim_test::kFolder) + "setup.xml", text);
  };
  placed(R"(<phone x="900" y="600" standx="-42" standy="0"/>)");
  Start("p");
  // The stand point is the phone's point plus its stand offset: 900 - 42 = 858 and 600 + 0 = 600.
  EXPECT_EQ(phone->GetStandPoint(), FW51::TPoint(858, 600));
  // The art reaches 25 px to either side of the point, 50 px up and 10 px down: 900 - 25 = 875,
  // 600 - 50 = 550, 900 + 25 = 925, 600 + 10 = 610.
  EXPECT_EQ(phone->GetBounds(), FW51::TRect(875, 550, 925, 610));
  EXPECT_TRUE(phone->HitTest(0, FW51::TPoint(900, 590), nullptr, nullptr));
  EXPECT_FALSE(phone->HitTest(0, FW51::TPoint(760, 430), nullptr, nullptr)) << "not in the corner";
  PickUp();
  EXPECT_EQ(nelo->GetPosition(), FW51::TVec2(858, 600)) << "on her stand spot, her feet clear of it";
  EXPECT_EQ(Window("phonebox2")->GetRect(), panel) << "not moved over the phone";

  // A second place far from the first, with the stand point at (960, 320), well below the phone.
  placed(R"(<phone x="1000" y="100" standx="-40" standy="220"/>)");
  Start("p");
  PickUp();
  EXPECT_EQ(Window("phonebox2")->GetRect(), panel);
}

TEST_F(PhoneTest, InEndlessModeThePhoneIsNeverOn) {
  Start("p", TGameSession::kEndlessMode);
  EXPECT_FALSE(phone->IsEnabled());
  // Starts at a value that the hit test never leaves there, to show that the part is set to 0 even
  // when the tap is refused.
  int part = 3;
  const FW51::TRect bounds = phone->GetBounds();
  EXPECT_EQ(bounds, FW51::TRect(735, 390, 785, 450)) << "the art's 50 x 60 frames at (760, 440)";
  EXPECT_FALSE(phone->HitTest(0, FW51::TPoint(760, 430), nullptr, &part));
  EXPECT_EQ(part, 0);
  phone->SetEnabled(true);
  EXPECT_TRUE(phone->HitTest(0, FW51::TPoint(760, 430), nullptr, nullptr));
  // The right edge is exclusive: the bounds end at x = 785, so that column is already outside.
  EXPECT_FALSE(phone->HitTest(0, FW51::TPoint(785, 430), nullptr, nullptr));
}

}  // namespace
