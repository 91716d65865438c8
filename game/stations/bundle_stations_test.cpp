// The bundle's stations, kitchen tickets and cooking window, as the build assembled them: every
// picture, animation and sound the stations, the bar, the bench and the oven ask for is there
// with the points the game reads, the game screen's cooking fragment sets the ticket places and
// the move button, and the diner with every station switched on, a bar, the bench and a kitchen
// of cooking and waiting orders is left in build/test/artifacts/bundle_stations.png for a person
// to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/string_table.h"
#include "core/xml_document.h"
#include "game/sim/game_floor.h"
#include "game/sim/restaurant_layout.h"
#include "game/sim/restaurant_list.h"
#include "game/sim/restaurant_scene.h"
#include "game/stations/bar.h"
#include "game/stations/cooking_gesture_ingredient.h"
#include "game/stations/cooking_gesture_window.h"
#include "game/stations/cooking_step.h"
#include "game/stations/dessert_station.h"
#include "game/stations/dish.h"
#include "game/stations/dish_cart.h"
#include "game/stations/drink_station.h"
#include "game/stations/eating_station.h"
#include "game/stations/globals_file.h"
#include "game/stations/oven.h"
#include "game/stations/rose_station.h"
#include "game/stations/snack_station.h"
#include "game/stations/station.h"
#include "game/testing/service_test_support.h"
#include "game/testing/session_test_support.h"
#include "render/texture.h"
#include "sound/sound.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/null_art.h"
#include "testing/test_support.h"
#include "windows/event.h"

namespace {

using FW51::str;

// The cooking window with its edge set by the test.
class TEdgeWindow : public TCookingGestureWindow {
 public:
  void SetEdge(EDock edge) { dock = edge; }
};

class BundleStationsTest : public session_test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(session_test::UseBuiltBundle("scripts/game_cooking.lua"));
    platform->GetStringTable()->Load("strings.xml");
    TProfilesModule::Create();
    TGameSession::Create();
    Session().SetCurrentRestaurant("diner");
    Session().SetCurrentGameMode(TGameSession::kStoryMode);
    Session().SetCurrentLevel(5);
    ASSERT_TRUE(TDish::LoadDishTables());
    windows->RegisterWindowClass(TCookingGestureWindow::kTypeName, &TCookingGestureWindow::Create);
    Eval("ReadFile('scripts/game_cooking.lua')");
    globals.LoadFileByName(kGlobalsFile);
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
  // The floor of the diner's sixth level, as the game window makes it; its art loads over the
  // null art or on a GL context, whichever the test holds.
  void MakeFloor() {
    IStation::ResetIdCounter();
    floor = std::make_unique<TGameFloor>(&globals);
    floor->ResetForLevel(&globals);
    floor->RebuildStationLists();
  }
  static std::unique_ptr<TDish> Dish(const char* name) {
    auto dish = std::make_unique<TDish>();
    dish->Load(name);
    return dish;
  }
  static void ExpectPoints(const char* animation, const char* format, int count) {
    const auto art = FW51::TAnimatedTexture::Get(animation, true);
    ASSERT_NE(art, nullptr) << animation;
    for (int n = 1; n <= count; ++n)
      EXPECT_TRUE(art->GetFramePointAt(0, FW51::Format(format, n))) << animation << " " << n;
  }

  // The game screen's cooking window, as its window file places it.
  TCookingGestureWindow* PlaceCookingWindow() {
    Write("windows/game.lua",
          "local Cooking = ReadFile('scripts/game_cooking.lua')\n"
          "MakeDialog{ Cooking.Window }");
    Eval("ReadFile('windows/game.lua')");
    return TCookingGestureWindow::FindCurrent();
  }
  // A pointer event at a screen point, through the window manager's event entry.
  void Send(int type, const FW51::TPoint& at) {
    FW51::TEvent event;
    event.type = type;
    event.x = at.x;
    event.y = at.y;
    windows->HandleEvent(event);
  }
  // A press at the first point, a move to each point after it, the release at the last.
  void Stroke(const std::vector<FW51::TPoint>& path) {
    Send(FW51::TEvent::kPointerDown, path.front());
    for (size_t i = 1; i < path.size(); ++i) Send(FW51::TEvent::kPointerMove, path[i]);
    Send(FW51::TEvent::kPointerUp, path.back());
  }

  FW51::TXmlDocument globals;
  std::unique_ptr<TGameFloor> floor;
};

TEST_F(BundleStationsTest, EveryStationsArtAndSoundIsThereWithItsPoints) {
  kxtest::TNullArt nullArt;
  MakeFloor();
  for (const auto& picture :
       {floor->GetDrinkStation()->GetBounds(), floor->GetRoseStation()->GetBounds(),
        floor->GetDessertStation()->GetBounds(), floor->GetDishCart()->GetBounds()})
    EXPECT_GT(picture.right - picture.left, 20);
  EXPECT_NE(floor->GetSnackStation(0)->GetArt(), nullptr);
  EXPECT_NE(floor->GetSnackStation(1)->GetArt(), nullptr);
  const str folder = Session().GetCurrentRestaurantFolder();
  for (const char* name :
       {"furniture/drinkstation_a", "furniture/drinkstation_b", "furniture/drinkstation_c",
        "furniture/rosestation", "furniture/dessert_shelf_a", "furniture/dessert_shelf_b",
        "furniture/snackstation_a", "furniture/snackstation_b", "furniture/snackstation2_a",
        "furniture/snackstation2_b"})
    EXPECT_NE(FW51::TTexture::Get(folder + name), nullptr) << name;
  for (const char* name :
       {TMopStation::kMopArt, TMopStation::kHighlightArt, TMopStation::kBucketArt,
        THighChairStation::kStackArt, THighChairStation::kHighlightArt, TBar::kDividerArt,
        TOven::kSmallTicketArt, TOven::kBigTicketArt})
    EXPECT_NE(FW51::TTexture::Get(name), nullptr) << name;
  for (const char* colour : {"red", "blue", "green", "yellow", "purple", "none", "grey"})
    EXPECT_NE(FW51::TTexture::Get(str(TBar::kStoolFolder) + "chair_" + colour), nullptr);
  EXPECT_EQ(floor->GetDishCart()->GetArt()->GetFrameCount(), 6);

  std::vector<const char*> sounds = {TMopStation::kPickupSound, TRoseStation::kSound,
                                     TOven::kAcceptSound, TOven::kComboSound, TOven::kRejectSound};
  for (const char* const* group :
       {TDrinkStation::kSounds, TDishCart::kDishSounds, TDishCart::kDrinkSounds}) {
    sounds.push_back(group[0]);
    sounds.push_back(group[1]);
  }
  sounds.push_back(TDrinkStation::kSounds[2]);
  for (const char* sound : sounds) EXPECT_NE(FW51::TSound::Get(sound, false), nullptr) << sound;

  ExpectPoints(TBar::kArt, "chair%d", 8);
  ExpectPoints(TBar::kArt, "divider%d", 8);
  ExpectPoints(TBar::kArt, "plate%d", 8);
  ExpectPoints(TWaitingBench::kBenchArt, "seat%d", 6);
  ExpectPoints(TWaitingBench::kLuxuryArt, "seat%d", 6);
}

TEST_F(BundleStationsTest, TheCookingFragmentPlacesTheTicketsAndTheMoveButton) {
  kxtest::TNullArt nullArt;
  MakeFloor();
  // The game screen's window file places the cooking window and its toggle.
  Write("windows/game.lua",
        "local Cooking = ReadFile('scripts/game_cooking.lua')\n"
        "MakeDialog{ Cooking.Window, Cooking.ToggleButton }");
  Eval("ReadFile('windows/game.lua')");
  TCookingGestureWindow* placed = TCookingGestureWindow::FindCurrent();
  ASSERT_NE(placed, nullptr);
  const FW51::TRect first = placed->GetRect();
  EXPECT_EQ(first, FW51::TRect(874, 0, 874 + 150, 330));
  EXPECT_EQ(placed->GetLandscapePosition(), FW51::TPoint(874, 0)) << "where it first opens";
  EXPECT_FALSE(placed->IsOpen());
  // There it covers none of what the player works while it cooks: the stations' points, the
  // food counters, the tables (below: the tickets).
  FW51::TXmlDocument* setup = TRestaurantLayout::GetInstance();
  const auto covers = [&first](const FW51::TVec2& point) {
    return first.Contains(FW51::TPoint(static_cast<int>(point.x), static_cast<int>(point.y)));
  };
  for (const int type :
       {eDessertStation, eDishCart, eDrinkStation, eRoseStation, eEntertainer, eSnackStation,
        eSnackStation2, eTicketStation, eHighChairStation, eMopStation}) {
    if (!TRestaurantLayout::HasStation(setup, type)) continue;
    EXPECT_FALSE(covers(TRestaurantLayout::GetStationPos(setup, type)))
        << TRestaurantLayout::StationTypeName(type).c_str();
  }
  std::vector<FW51::TVec2> counters;
  std::vector<FW51::TVec2> stands;
  TRestaurantLayout::GetFoodStations(setup, counters, stands);
  ASSERT_FALSE(counters.empty());
  for (const FW51::TVec2& counter : counters) EXPECT_FALSE(covers(counter)) << "a food counter";
  ASSERT_FALSE(floor->GetEatingStations().empty());
  for (TEatingStation* table : floor->GetEatingStations()) {
    const FW51::TRect both = FW51::TRect::Intersection(first, table->GetBounds());
    EXPECT_TRUE(both.right <= both.left || both.bottom <= both.top) << "a table";
  }
  EXPECT_NE(windows->GetTopModal()->FindChild(TOven::kToggleButton, -1), nullptr);
  TOven& oven = floor->GetOven();
  lines.clear();
  oven.Init(nullptr, nullptr, nullptr);
  EXPECT_EQ(oven.GetTicketPositions().size(), 7u);
  for (const FW51::TVec2& ticket : oven.GetTicketPositions())
    EXPECT_FALSE(covers(ticket)) << "a ticket";
  for (int timer = 0; timer < 2; ++timer) EXPECT_EQ(oven.GetTimer(timer)->GetFrameCount(), 9);
  EXPECT_EQ(oven.GetMultiplier()->GetFrameCount(), 4);
  ASSERT_NE(oven.GetSparkles()->GetAnimatedTexture(), nullptr);
  EXPECT_NE(oven.GetSparkles()->GetAnimatedTexture()->GetAnimation(TOven::kSparklesSequence),
            nullptr);

  TEdgeWindow window;
  window.SetSize(150, 330);
  window.GetMoveButton().Init(&window);
  ASSERT_NE(window.GetMoveButton().GetSprite(), nullptr);
  EXPECT_EQ(window.GetMoveButton().GetSprite()->GetFrameCount(), 2);
  // On every edge the button lies on the cooking step, where a touch can press it.
  auto dish = Dish("SoupDish");
  window.SetDish(dish.get());
  for (const EDock edge : {eDockTop, eDockBottom, eDockLeft, eDockRight}) {
    window.SetEdge(edge);
    if (edge == eDockLeft || edge == eDockRight) {
      dish->SetLandscape();
    } else {
      dish->SetPortrait();
    }
    const FW51::TRect button = window.GetMoveButton().GetBounds();
    const FW51::TRect step = dish->GetStepRect();
    EXPECT_TRUE(step.Contains(FW51::TPoint(button.left, button.top)) &&
                step.Contains(FW51::TPoint(button.right - 1, button.bottom - 1)))
        << "edge " << edge;
  }
  window.SetDish(nullptr);
  for (const std::string& line : lines) ADD_FAILURE() << "trace: " << line;
}

// The diner's burger in the cooking window where it first opens, worked with the mouse alone:
// upward flicks on the pan turn the patty, a drag from the spice jar toward the step's middle
// (the mouse's pinch) seasons it and lets clicks stack the burger.
TEST_F(BundleStationsTest, TheBurgerIsFlickedSeasonedAndStackedWithTheMouse) {
  kxtest::TNullArt nullArt;
  TCookingGestureWindow* window = PlaceCookingWindow();
  ASSERT_NE(window, nullptr);
  auto burger = Dish("BurgerDish");
  window->SetDish(burger.get());
  window->Open();
  ASSERT_EQ(window->GetRect().left, 874);
  ASSERT_EQ(window->GetRect().top, 0);
  float seconds = 0;
  const auto cook = [&](int ticks) {
    for (int i = 0; i < ticks && !burger->IsFinished(); ++i) {
      burger->Update(0.02f);
      seconds += 0.02f;
    }
  };

  // The griddle: the pan at (75, 225) of the window, the step's middle at (75, 165). Each flick
  // runs from the pan up past the middle, ten moves a tenth of a second apart.
  TCookingGestureIngredient* patty = burger->GetCurrentStep()->GetSlot(0);
  ASSERT_EQ(patty->GetGestureMask(), eFlickLeftUp);
  int flicks = 0;
  while (burger->GetCurrentStepIndex() == 0 && flicks < 50) {
    std::vector<FW51::TPoint> path;
    for (int k = 0; k <= 10; ++k) path.emplace_back(874 + 75, 200 - 6 * k);
    Stroke(path);
    ++flicks;
    cook(5);
  }
  EXPECT_EQ(burger->GetCurrentStepIndex(), 1);
  EXPECT_LE(flicks, 5) << "about a frame a flick";
  EXPECT_LT(seconds, 1.0f) << "the patty alone takes 7 s";

  // The board: the jar high, the burger below it, both above the middle.
  TCookingStep* board = burger->GetCurrentStep();
  TCookingGestureIngredient* food = board->GetSlot(0);
  auto* spice = dynamic_cast<TPowerUpIngredient*>(board->GetSlot(1));
  ASSERT_NE(spice, nullptr);
  EXPECT_EQ(food->GetGestureMask(), 0);
  EXPECT_EQ(spice->GetGestureMask(), ePinch);
  const auto onScreen = [](const TCookingGestureIngredient& ingredient) {
    const TSlotLayout& at = ingredient.GetCurrentLayout();
    return FW51::TPoint(874 + static_cast<int>(at.x), static_cast<int>(at.y));
  };
  const FW51::TPoint bun = onScreen(*food);
  const FW51::TPoint jar = onScreen(*spice);
  ASSERT_LT(jar.y, bun.y);
  ASSERT_LT(bun.y, 165);
  Stroke({bun});
  EXPECT_EQ(food->GetAnimation()->GetFrame(), 0) << "unseasoned, a click stacks nothing";
  // A drag from the jar that ends away from the middle is no pinch.
  Stroke({jar, FW51::TPoint(jar.x - 40, jar.y), FW51::TPoint(jar.x - 60, jar.y - 10)});
  EXPECT_EQ(spice->GetAnimation()->GetFrame(), 0);
  Stroke({jar, FW51::TPoint(jar.x, jar.y + 25), FW51::TPoint(jar.x, jar.y + 50),
          FW51::TPoint(jar.x, bun.y)});
  EXPECT_EQ(spice->GetAnimation()->GetFrame(), 1) << "tipped: the spice is in";
  EXPECT_EQ(spice->GetGestureMask(), 0) << "used once";
  EXPECT_EQ(food->GetGestureMask(), eTap) << "the burger takes clicks now";
  for (int click = 1; click <= 3; ++click) {
    Stroke({bun});
    EXPECT_EQ(food->GetAnimation()->GetFrame(), click);
    cook(1);
  }
  Stroke({bun});
  cook(1);
  EXPECT_TRUE(burger->IsFinished()) << "the fourth click puts its top on";
  EXPECT_LT(seconds, 1.5f) << "untouched it takes " << burger->GetTotalTime() << " s";
  EXPECT_FALSE(spice->IsFinished());
  window->Close();
  window->SetDish(nullptr);
}

// The window dragged by its move button with the mouse and dropped on the other half of the
// screen, where it keeps to the nearer side edge: the button stays under the pointer that let it
// go, on either half.
TEST_F(BundleStationsTest, TheMoveButtonStaysUnderThePointerThatDropsTheWindow) {
  kxtest::TNullArt nullArt;
  TCookingGestureWindow* window = PlaceCookingWindow();
  ASSERT_NE(window, nullptr);
  auto soup = Dish("SoupDish");
  window->SetDish(soup.get());
  window->Open();
  ASSERT_EQ(window->GetDock(), eDockRight);
  const auto button = [&] {
    const FW51::TRect local = window->GetMoveButton().GetBounds();
    const FW51::TRect frame = window->GetGlobalRect();
    return FW51::TRect(local.left + frame.left, local.top + frame.top, local.right + frame.left,
                       local.bottom + frame.top);
  };
  const struct {
    const char* where;
    FW51::TPoint drop;
    EDock dock;
  } kDrops[] = {{"the left half", {300, 420}, eDockLeft},
                {"the right half", {760, 300}, eDockRight},
                {"the left half again", {420, 560}, eDockLeft}};
  for (const auto& drop : kDrops) {
    SCOPED_TRACE(drop.where);
    const FW51::TRect grabbed = button();
    const FW51::TPoint from((grabbed.left + grabbed.right) / 2, (grabbed.top + grabbed.bottom) / 2);
    std::vector<FW51::TPoint> path;
    for (int k = 0; k <= 4; ++k) {
      path.emplace_back(from.x + (drop.drop.x - from.x) * k / 4,
                        from.y + (drop.drop.y - from.y) * k / 4);
    }
    Stroke(path);
    EXPECT_FALSE(window->GetMoveButton().IsPressed());
    EXPECT_EQ(window->GetDock(), drop.dock);
    EXPECT_TRUE(button().Contains(drop.drop))
        << "the button at (" << button().left << ", " << button().top << ")";
  }
  window->Close();
  window->SetDish(nullptr);
}

TEST_F(BundleStationsTest, TheDinerWithEveryStationIsDrawnForAPersonToLookAt) {
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  MakeFloor();
  floor->GetDrinkStation()->Configure(true, 10.0f, 2);
  floor->GetDrinkStation()->MakeReady();
  floor->GetRoseStation()->Configure(true, 10.0f, 2);
  floor->GetDessertStation()->SetEnabled(true);
  floor->GetSnackStation(0)->SetEnabled(true);
  floor->GetSnackStation(1)->SetEnabled(true);
  floor->GetMopStation().SetEnabled(true);
  floor->GetHighChairStation().SetEnabled(true);
  floor->GetBench().SetEnabled(true, false);
  floor->GetBench().SetPosition(FW51::TPoint(260, 640));
  floor->GetDishCart()->AddLoads(2);
  const int stools[TBar::kStools] = {0, 1, 2, 3, 4, 5, 6, 0};
  TBar bar(nullptr, stools, 700, 500);
  bar.AddSeatGroup(0, 3, stools, stools);
  TOven& oven = floor->GetOven();
  oven.Init(nullptr, nullptr, nullptr);
  oven.AddOrder(0, Dish("SoupDish"));
  oven.Update(0.02f, {}, nullptr, nullptr);
  for (int i = 0; i < 40; ++i) oven.Update(0.02f, {}, nullptr, nullptr);
  oven.AddOrder(1, Dish("SaladDish"));
  oven.AddOrder(2, Dish("SaladDish"));
  oven.AddOrder(3, Dish("MinestroneSoupDish"));
  oven.BeginTicketDrag(FW51::TPoint(615, 95));
  oven.DropTicket(FW51::TPoint(565, 95));
  const auto moveButton = FW51::TAnimatedSprite::Create(0);
  moveButton->SetTexture(FW51::TAnimatedTexture::Get("gestures/ui/move_button", false));

  const kxtest::TImage image = service_test::ServiceTest::Frame(1024, 768, [&] {
    floor->GetScene().Draw();
    for (IStation* station : floor->GetStationList()) station->Draw();
    floor->GetBench().Draw();
    bar.Draw();
    oven.Draw();
    FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
    FW51::TBegin2dGuard in2d(renderer->Begin2d());
    moveButton->Draw(FW51::TDrawParams(FW51::TVec2(940, 200), 1.0f, 1.0f, 0), -1);
  });
  kxtest::SavePng(kxtest::ArtifactDir() + "/bundle_stations.png", image);
  // The juice of the drink station's first glass, the big ticket's paper.
  const auto near = [](const auto& pixel, int r, int g, int b) {
    return std::abs(pixel[0] - r) < 30 && std::abs(pixel[1] - g) < 30 &&
           std::abs(pixel[2] - b) < 30;
  };
  const FW51::TVec2 drinks =
      TRestaurantLayout::GetStationPos(TRestaurantLayout::GetInstance(), eDrinkStation);
  EXPECT_TRUE(near(image.At(static_cast<int>(drinks.x) - 35 + 19,
                            static_cast<int>(drinks.y) - 42 + 28),
                   0xf5, 0x9a, 0x23));
  EXPECT_TRUE(near(image.At(490 - 30, 110 + 10), 0xff, 0xfa, 0xf0));
}

}  // namespace
