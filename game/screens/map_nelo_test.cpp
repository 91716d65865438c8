/*
 * Drives the heroine through a window script, made-up art and hand-fed times, then checks her
 * fields, the figure's flourish, the sounds started or the pixels drawn. Most tests call Step with
 * times 16 ms apart and Animate by hand, so each delay can be counted exactly. A first Step at
 * 1000 usually sets her clock, so that the next one measures 16 ms. The fixtures build on each
 * other: the base runs without GL, the tap fixture adds a display for the orientation, and the
 * drawing fixture uses real pictures and a renderer.
 */
#include "game/screens/map_nelo.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "core/platform.h"
#include "game/screens/level_intro.h"
#include "game/stations/nelo.h"
#include "game/testing/screens_test_support.h"
#include "platform/platform_services.h"
#include "render/display.h"
#include "render/renderer.h"
#include "sound/sound.h"
#include "sound/sound_manager.h"
#include "sound/sound_test_fixtures.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "testing/display_frames.h"
#include "testing/gl_context.h"
#include "testing/null_art.h"
#include "windows/message.h"

namespace {

using screens_test::ProgressScreensTest;

// She asks for (50, 60) here but has to end up at (0, 0) of a parent that itself lies at (30, 40),
// so a position taken from the script would show up in the first test.
constexpr const char kMapFile[] = R"(MakeDialog{
  Window{ name = 'map', x = 30, y = 40, w = 1024, h = 768,
    MapNelo{ name = 'mapnelo', x = 50, y = 60, w = 1024, h = 768 } } })";

// One frame of 20 x 40 standing on its point, and the poses and flourishes as its timelines.
std::string Animation(const std::string& sheet, const std::vector<std::string>& timelines) {
  // The registration point (10, 40) is the middle of the frame's bottom edge, which is why the
  // drawing tests can work out her pixels from her feet. Each timeline holds that one frame for
  // 100 ms.
  std::string text = "<sequence name=\"art\"><img name=\"" + sheet +
                     ".png\" w=\"20\" h=\"40\"/><framelist><frame name=\"f\" x=\"0\" y=\"0\" "
                     "w=\"20\" h=\"40\" regx=\"10\" regy=\"40\"/></framelist>";
  for (const std::string& name : timelines) {
    text += "<timeline name=\"" + name + "\"><keyframe frame=\"1\" time=\"100\"/></timeline>";
  }
  return text + "</sequence>";
}

// Only the orientation differs between calls; the size stays 1024 x 768 both ways, so a change in
// CheckTap's result comes from the orientation alone.
void SetOrientation(int orientation) {
  TScaledDisplayMode mode;
  mode.mode.width = 1024;
  mode.mode.height = 768;
  mode.scaling = TScaledDisplayMode::kScaleFixed;
  mode.orientation = orientation;
  FW51::TPlatformServices::SetDisplayMode(mode);
}

class MapNeloTest : public ProgressScreensTest {
 protected:
  explicit MapNeloTest(bool nullArt = true) {
    if (nullArt) art.emplace();
  }
  void SetUp() override {
    ProgressScreensTest::SetUp();
    WritePng("nelo/base", 20, 40, {255, 0, 0, 255});
    Write("nelo/base.xml", Animation("base", {"IdleForward", "Idle1", "Idle2", "Idle3"}));
    for (const char* flourish : {"backflip", "cartwheel", "oneleggedhop", "twoleggedjumpdown"}) {
      Write(std::string("nelo/") + flourish + ".xml", Animation("base", {"main"}));
    }
    // The map of files is built again after the art is written, so that lookups by name can find
    // it.
    FW51::ClearFileMap();
    FW51::BuildFileMap();
    SetOrientation(1);
  }
  void TearDown() override {
    // The display mode is set through a static call and outlives the fixture, so the orientation
    // goes back to 1 for the next test.
    SetOrientation(1);
    ProgressScreensTest::TearDown();
  }

  TMapNelo* OpenMap() {
    Open("windows/map.lua", kMapFile);
    return Find<TMapNelo>("mapnelo");
  }

  // Pictures know their sizes without GL; the drawing test draws real ones.
  std::optional<kxtest::TNullArt> art;

  // The flourish the figure plays, by its file.
  static bool Plays(const TMapNelo& nelo, const char* flourish) {
    // Compares texture objects, not names: it relies on Get handing back the same object for the
    // same path. A figure without a flourish counts as not playing.
    const auto& sprite = nelo.GetFigure()->GetFlourish();
    return sprite && sprite->GetAnimatedTexture() ==
                         FW51::TAnimatedTexture::Get(FW51::str("nelo/") + flourish, false);
  }
};

TEST_F(MapNeloTest, SheLiesAtTheCornerOfHerParentAndStepsOnThePlatformsTaskList) {
  TMapNelo* nelo = OpenMap();
  ASSERT_NE(nelo, nullptr);
  EXPECT_EQ(nelo->GetRect().left, 0);
  EXPECT_EQ(nelo->GetRect().top, 0);
  ASSERT_NE(nelo->GetTask(), nullptr);
  EXPECT_TRUE(FW51::TPlatform::GetInstance()->GetTaskList()->Contains(nelo->GetTask()));
  // She has no position yet, so this step only records the time. The next one then has a short
  // span to work with: at 180 px/s, 16 ms reach 2.88 px, more than the single pixel to her target.
  Step(16);
  nelo->SetPosition(FW51::TVec2(100, 100));
  nelo->SetTarget(101, 100, 180);
  Step(16);
  EXPECT_EQ(nelo->GetPosition().x, 101.0f) << "within a step's reach she snaps onto it";
  EXPECT_EQ(nelo->GetBusy(), 0) << "no flourish for that";

  // Kept only to look up its address in the list; the task itself is gone once she is deleted. The
  // last Step would run it if it were still listed.
  const FW51::TTask* task = nelo->GetTask();
  nelo->GetParent()->RemoveChild(nelo);
  delete nelo;
  EXPECT_FALSE(FW51::TPlatform::GetInstance()->GetTaskList()->Contains(task));
  Step(16);
}

TEST_F(MapNeloTest, AWalkDownJumpsFasterAfterTwoStillStepsAndSoundsOnThe11thTick) {
  FW51::soundtest::MakeOgg("audio/sfx/meta_nelo_anim_jump_down.ogg", 2.0);
  FW51::ClearFileMap();
  FW51::BuildFileMap();
  // The sound thread reads the clocks: nothing holds the time; steps get their own.
  now.reset();
  auto sound = std::make_unique<FW51::TSoundManager>();
  TMapNelo* nelo = OpenMap();
  ASSERT_NE(nelo, nullptr);
  nelo->Step(1000);
  EXPECT_EQ(nelo->GetPosition().x, 0.0f) << "not placed: nothing moves";

  nelo->SetPosition(FW51::TVec2(100, 100));
  nelo->SetTarget(100, 200, 180);
  lines.clear();
  // Straight down picks the row with a delay of 2 and the raised speed. The delay falls to 1 here
  // and to 0 at 1032, so 1048 is the first step that moves her, by 225 x 0.016 = 3.6 px.
  nelo->Step(1016);
  EXPECT_TRUE(Plays(*nelo, "twoleggedjumpdown"));
  EXPECT_EQ(nelo->GetSpeed(), 225.0f);
  EXPECT_EQ(nelo->GetBusy(), 1);
  EXPECT_TRUE(Traced("Setting to eMoving"));
  EXPECT_EQ(nelo->GetPosition().y, 100.0f);
  nelo->Step(1032);
  EXPECT_EQ(nelo->GetPosition().y, 100.0f) << "still in the second step";
  nelo->Step(1048);
  EXPECT_FLOAT_EQ(nelo->GetPosition().y, 103.6f) << "225 px/s from the third";
  EXPECT_EQ(nelo->GetPosition().x, 100.0f);
  nelo->Step(1064);
  EXPECT_FLOAT_EQ(nelo->GetPosition().y, 107.2f);

  ASSERT_NE(nelo->GetFlourishSound(), nullptr);
  EXPECT_EQ(nelo->GetFlourishSound(),
            FW51::TSound::Get("audio/sfx/meta_nelo_anim_jump_down?group=0", true));
  EXPECT_EQ(nelo->GetSoundCountdown(), 10);
  // Ten ticks bring the countdown from 10 to 0 without a sound; the next one finds the 0, plays
  // and leaves -1, so the tick after that stays silent.
  for (int tick = 1; tick <= 10; ++tick) nelo->Animate();
  EXPECT_EQ(sound->GetInstanceCount(), 0u);
  nelo->Animate();
  EXPECT_EQ(sound->GetInstanceCount(), 1u) << "the 11th tick";
  EXPECT_EQ(nelo->GetSoundCountdown(), -1);
  nelo->Animate();
  EXPECT_EQ(sound->GetInstanceCount(), 1u);
  // The window goes first because it shares the sound, which should be let go while the manager
  // still exists.
  windows.reset();
  sound.reset();
}

TEST_F(MapNeloTest, TheFlourishFollowsTheWalksDirection) {
  // Each bound is tested with its own value to pin the strict comparison: -2.0944 already belongs
  // to the backflip and 0 to the hop. Both ends of the range point nearly left, yet -3.0 gives the
  // mirrored cartwheel and pi the mirrored hop.
  const struct {
    float angle;
    const char* animation;
    int mirrored;
    int delay;
    bool speedUp;
  } cases[] = {
      {-3.0f, "cartwheel", 1, 3, false},      {-2.0944f, "backflip", 0, 2, false},
      {-1.5f, "backflip", 0, 2, false},       {-1.0472f, "cartwheel", 0, 3, false},
      {-0.1f, "cartwheel", 0, 3, false},      {0.0f, "oneleggedhop", 0, 2, true},
      {1.0f, "oneleggedhop", 0, 2, true},     {1.0472f, "twoleggedjumpdown", 0, 2, true},
      {2.0944f, "oneleggedhop", 1, 2, false}, {3.1415927f, "oneleggedhop", 1, 2, false},
  };
  for (const auto& c : cases) {
    const TMapNelo::TFlourish& row = TMapNelo::FindFlourish(c.angle);
    EXPECT_STREQ(row.animation, c.animation) << c.angle;
    EXPECT_EQ(row.mirrored, c.mirrored) << c.angle;
    EXPECT_EQ(row.startDelay, c.delay) << c.angle;
    EXPECT_EQ(row.speedUp, c.speedUp) << c.angle;
  }
  // Left at 180: the mirrored hop, the speed kept.
  TMapNelo* nelo = OpenMap();
  ASSERT_NE(nelo, nullptr);
  nelo->Step(1000);
  nelo->SetPosition(FW51::TVec2(100, 100));
  // Straight left has dy 0 and a negative dx, so the angle is pi and lands in the last row, which
  // does not raise the speed.
  nelo->SetTarget(0, 100, 180);
  nelo->Step(1016);
  EXPECT_TRUE(Plays(*nelo, "oneleggedhop"));
  EXPECT_EQ(nelo->GetSpeed(), 180.0f);
}

TEST_F(MapNeloTest, TheSlowGameEndWalkKeepsItsSpeedEveryWay) {
  TMapNelo* nelo = OpenMap();
  ASSERT_NE(nelo, nullptr);
  // Right and down choose rows that raise the speed, up and left one that does not. A speed of 3
  // is not the default 180, so even the first two must leave it alone.
  for (const auto& [x, y] : {std::pair{500, 100}, std::pair{100, 500}, std::pair{0, 0}}) {
    // A new heroine each round, since a busy one would choose no flourish. She never went through
    // PostChildrenInit, so she has no task and only the steps below move her.
    TMapNelo fresh;
    fresh.Step(1000);
    fresh.SetPosition(FW51::TVec2(100, 100));
    fresh.SetTarget(x, y, 3);
    fresh.Step(1016);
    EXPECT_EQ(fresh.GetSpeed(), 3.0f) << x << "," << y;
  }
}

TEST_F(MapNeloTest, PlacedFivePixelsAboveHerTargetSheJumpsDownAndSettles) {
  TMapNelo* nelo = OpenMap();
  ASSERT_NE(nelo, nullptr);
  nelo->Step(1000);
  nelo->SetPosition(FW51::TVec2(240, 195));
  // Five pixels are more than the 2.88 of one step, so even this short way counts as a walk. After
  // two still steps she moves 3.6 px to 198.6; the 1.4 px left are within reach and she snaps to
  // 200.
  nelo->SetTarget(240, 200, 180);
  nelo->Step(1016);
  EXPECT_TRUE(Plays(*nelo, "twoleggedjumpdown"));
  nelo->Step(1032);
  nelo->Step(1048);
  EXPECT_FLOAT_EQ(nelo->GetPosition().y, 198.6f);
  nelo->Step(1064);
  EXPECT_EQ(nelo->GetPosition().y, 200.0f);
  EXPECT_EQ(nelo->GetFigure()->GetPosition().y, 200.0f) << "the figure follows";
}

TEST_F(MapNeloTest, SheIdlesAfterStandingStillAndTheFirstEventOnlyFreesHerAfterAWalk) {
  TMapNelo* nelo = OpenMap();
  ASSERT_NE(nelo, nullptr);
  // IdleForward shares the prefix with the numbered idle animations but is not one of them, so it
  // is ruled out by name.
  const auto idling = [&] {
    return std::string(nelo->GetFigure()->GetBodyAnimation().c_str()).rfind("Idle", 0) == 0 &&
           nelo->GetFigure()->GetBodyAnimation() != FW51::str("IdleForward");
  };
  // Never walked: 2 s after the start the first idle animation plays.
  now->Advance(2000);
  nelo->Animate();
  EXPECT_EQ(nelo->GetIdleTimer(), 5000);
  EXPECT_FALSE(idling());
  now->Advance(1);
  nelo->Animate();
  EXPECT_EQ(nelo->GetIdleTimer(), 0);
  EXPECT_TRUE(idling());

  // A backflip: the next event only frees her, the one 5 s later plays an idle animation.
  nelo->DoBackflip();
  EXPECT_EQ(nelo->GetBusy(), 3);
  EXPECT_EQ(nelo->GetIdleTimer(), 3000);
  EXPECT_EQ(nelo->GetSoundCountdown(), 15);
  EXPECT_TRUE(Plays(*nelo, "backflip"));
  // The held clock does not move in this loop, so 16 ticks run the sound's countdown from 15 to -1
  // while the idle timer stays at 3000.
  for (int tick = 0; tick < 16; ++tick) nelo->Animate();
  EXPECT_EQ(nelo->GetSoundCountdown(), -1);
  nelo->DoBackflip();
  EXPECT_EQ(nelo->GetSoundCountdown(), -1) << "busy: nothing";
  // 3000 + 2001 makes 5001, the first event after the backflip: it clears busy and starts the
  // timer from 0, so the next one needs the full 5001 ms.
  now->Advance(2001);
  nelo->Animate();
  EXPECT_EQ(nelo->GetBusy(), 0);
  EXPECT_EQ(nelo->GetIdleTimer(), 0);
  now->Advance(5001);
  nelo->Animate();
  EXPECT_EQ(nelo->GetIdleTimer(), 0) << "fired again";
  EXPECT_EQ(nelo->GetBusy(), 0);
  // Her animations run on the session's game clock, set to the platform time.
  EXPECT_EQ(Session().GetGameClock()->GetTime(), FW51::TClock::GetPlatformTime());
}

// With a display, whose mode gives the orientation.
class MapNeloTapTest : public MapNeloTest {
 protected:
  kxtest::TScopedGLContext context{64, 64};
};

TEST_F(MapNeloTapTest, ATapOnHerShiftedBoundsStartsABackflip) {
  TMapNelo* nelo = OpenMap();
  ASSERT_NE(nelo, nullptr);
  // Target and position are the same, so the step starts no walk and leaves her free for a
  // backflip. It is still needed, because it hands the position to the figure whose bounds are
  // read next.
  nelo->SetTarget(230, 400, 180);
  nelo->SetPosition(FW51::TVec2(230, 400));
  nelo->Step(1000);
  const FW51::TRect bounds = nelo->GetFigure()->GetBounds();
  ASSERT_LT(bounds.left, bounds.right);
  ASSERT_LT(bounds.top, bounds.bottom);

  SetOrientation(0);
  ASSERT_EQ(GetDisplayOrientation(), 0);
  nelo->CheckTap(FW51::TPoint(bounds.left + 1, bounds.top + 1));
  EXPECT_EQ(nelo->GetBusy(), 0) << "portrait: the bounds lie 128 to the right";
  // The shifted bounds leave out their right edge, so right + 128 is the first x that misses.
  nelo->CheckTap(FW51::TPoint(bounds.right + 128, bounds.top + 1));
  EXPECT_EQ(nelo->GetBusy(), 0) << "the right edge is outside";
  nelo->CheckTap(FW51::TPoint(bounds.left + 128, bounds.top + 1));
  EXPECT_EQ(nelo->GetBusy(), 3);

  // The first heroine is busy with her backflip and would ignore more taps, so a second one stands
  // at the same point and the bounds read above hold for her too.
  TMapNelo other;
  other.SetTarget(230, 400, 180);
  other.SetPosition(FW51::TVec2(230, 400));
  other.Step(1000);
  SetOrientation(1);
  ASSERT_EQ(GetDisplayOrientation(), 1);
  other.CheckTap(FW51::TPoint(bounds.left + 1, bounds.top + 1));
  EXPECT_EQ(other.GetBusy(), 0) << "landscape: 128 lower";
  // The shifted bottom edge is left out as well, which makes bottom + 127 the last row that hits.
  // The x needs no shift in this orientation.
  other.CheckTap(FW51::TPoint(bounds.left + 1, bounds.bottom + 127));
  EXPECT_EQ(other.GetBusy(), 3);
}

// Without a parent, or without a window named chooserestaurant under it, the answer is false. In
// the last case she returns what that window answers, so the true comes from the intro beside her.
TEST_F(MapNeloTest, HerMessagesGoToTheMap) {
  TMapNelo loose;
  FW51::TMessage press(FW51::TMessage::kButtonPress, "letsplay", nullptr);
  EXPECT_FALSE(loose.OnMessage(&press)) << "no parent";
  TMapNelo* nelo = OpenMap();
  ASSERT_NE(nelo, nullptr);
  EXPECT_FALSE(nelo->OnMessage(&press)) << "no map";
  // Beside her, a window of that name that takes the press (an intro without its board).
  Open("windows/map2.lua", R"(MakeDialog{
    Window{ name = 'map2', x = 0, y = 0, w = 1024, h = 768,
      MapNelo{ name = 'nelo2', w = 1024, h = 768 },
      LevelIntro{ name = 'chooserestaurant', w = 10, h = 10 } } })");
  auto* second = Find<TMapNelo>("nelo2");
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->OnMessage(&press));
}

// Drawing: the heroine on a 1024 x 768 surface over a white screen.
class MapNeloDrawTest : public MapNeloTest {
 protected:
  MapNeloDrawTest() : MapNeloTest(false) {}
  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    MapNeloTest::SetUp();
    StartRenderer(1024, 768);
    // A white background tells her red figure apart from a frame without her.
    root->color = FW51::TColor(1, 1, 1, 1);
  }
  void TearDown() override {
    // The windows and their pictures are torn down first, while the renderer is still there.
    MapNeloTest::TearDown();
    FW51::TRenderer::DeleteInstance();
  }
  kxtest::TImage Frame() {
    windows->Draw();
    return kxtest::ReadPixels(0, 0, 1024, 768, true);
  }
  kxtest::TScopedGLContext context{1024, 768};
};

TEST_F(MapNeloDrawTest, SkipFirstFrameLeavesHerOutOfOneFrame) {
  TMapNelo* nelo = OpenMap();
  ASSERT_NE(nelo, nullptr);
  nelo->SetTarget(200, 300, 180);
  nelo->SetPosition(FW51::TVec2(200, 300));
  nelo->Step(1000);
  const std::array<uint8_t, 4> red{255, 0, 0, 255};
  const std::array<uint8_t, 4> white{255, 255, 255, 255};
  // Her figure stands on her point, 20 pixels lifted, in her parent's coordinates (30, 40).
  const int x = 30 + 200;
  // Her point is at 340 on the screen and her feet are drawn at 320. Ten pixels higher is 310,
  // well inside a figure that reaches from 280 to 320.
  const int y = 40 + 300 - 20 - 10;
  EXPECT_EQ(Frame().At(x, y), red);
  Call("SkipFirstFrame");
  EXPECT_EQ(Frame().At(x, y), white);
  // The draw that left her out also set the flag back, so she returns without another call.
  EXPECT_EQ(Frame().At(x, y), red);
}

// A tree of the map's scenery (her child, 30 x 30, its foot at y 290 of her parent): with her feet
// as drawn (20 pixels over her point) above its foot she is behind it and the tree covers her;
// with them below it she is in front and her figure shows over its place; walking up from one to
// the other she passes behind it.
TEST_F(MapNeloDrawTest, SheWalksBehindATreeOrInFrontOfItByTheLineOfHerFeet) {
  WritePng("map/tree", 30, 30, {0, 160, 0, 255});
  // The tree gives no size of its own and takes the picture's 30 x 30, so its bottom edge lies at
  // 260 + 30 = 290.
  Open("windows/map.lua", R"(MakeDialog{
    Window{ name = 'map', x = 30, y = 40, w = 1024, h = 768,
      MapNelo{ name = 'mapnelo', w = 1024, h = 768,
        Bitmap{ name = 'tree', x = 190, y = 260, image = 'map/tree' } } } })");
  auto* nelo = Find<TMapNelo>("mapnelo");
  ASSERT_NE(nelo, nullptr);
  const std::array<uint8_t, 4> red{255, 0, 0, 255};
  const std::array<uint8_t, 4> green{0, 160, 0, 255};
  // Her figure (20 x 40) at y 305 reaches down to 285, at 315 to 295: both cover the tree's
  // middle at (200, 275).
  const int x = 30 + 200;
  const int y = 40 + 275;
  // Her feet at 305 - 20 = 285 are above the tree's 290, so it shows over her. At 315 they are at
  // 295 and it is hidden, which bares her red at the same pixel.
  nelo->SetTarget(200, 305, 180);
  nelo->SetPosition(FW51::TVec2(200, 305));
  nelo->Step(1000);
  EXPECT_EQ(Frame().At(x, y), green) << "behind the tree";
  nelo->SetTarget(200, 315, 180);
  nelo->SetPosition(FW51::TVec2(200, 315));
  nelo->Step(1000);
  EXPECT_EQ(Frame().At(x, y), red) << "in front of it";
  nelo->SetTarget(200, 200, 180);
  bool passedBehind = false;
  // From 315 up to 200 are 115 px, about 40 steps of 2.88 after two still ones, so she arrives
  // long before 3000. The tree must come back once her point is above 310, where her drawn feet
  // cross 290.
  for (uint32_t now = 1016; now < 3000 && nelo->GetPosition().y > 200.0f; now += 16) {
    nelo->Step(now);
    passedBehind = passedBehind || (nelo->GetPosition().y < 310.0f &&
                                    (Find<FW51::TWindow>("tree")->GetFlags() &
                                     FW51::TWindow::kFlagVisible) != 0);
  }
  EXPECT_TRUE(passedBehind) << "walking up, her feet pass the tree's foot";
}

// The map on a desktop's window: every step of her 900-pixel walk asks for a frame; standing,
// the flourish over, she asks for none.
TEST_F(MapNeloDrawTest, EveryStepOfHerWalkAsksForAFrameAndStandingForNone) {
  TMapNelo* nelo = OpenMap();
  ASSERT_NE(nelo, nullptr);
  kxtest::TDisplayFrames frames(*now);
  nelo->SetTarget(50, 300, TMapNelo::kDefaultSpeed);
  nelo->SetPosition(FW51::TVec2(50, 300));
  // Under 2 s of standing each time: then she starts an idle animation, which asks for frames.
  for (int frame = 0; frame < 10; ++frame) frames.Frame(17);
  int drawn = frames.GetDrawn();
  for (int frame = 0; frame < 60; ++frame) frames.Frame(17);
  EXPECT_EQ(frames.GetDrawn(), drawn) << "standing";

  nelo->SetTarget(950, 300, TMapNelo::kDefaultSpeed);
  int steps = 0;
  int stepsDrawn = 0;
  // Walking right raises her speed to 225, or about 3.8 px in 17 ms, so 900 px take some 236
  // steps. The limit of 600 frames only ends the loop if she never arrives.
  for (int frame = 0; frame < 600 && nelo->GetPosition().x != 950.0f; ++frame) {
    const FW51::TVec2 before = nelo->GetFigure()->GetPosition();
    const bool drew = frames.Frame(17);
    // Frames in which the figure stays put, such as those of the start delay, are not counted as
    // steps.
    if (nelo->GetFigure()->GetPosition().x == before.x) continue;
    ++steps;
    stepsDrawn += drew ? 1 : 0;
  }
  EXPECT_EQ(nelo->GetPosition().x, 950.0f) << "she arrived";
  EXPECT_GT(steps, 200);
  EXPECT_EQ(stepsDrawn, steps) << "every step drawn";

  for (int frame = 0; frame < 10; ++frame) frames.Frame(17);
  drawn = frames.GetDrawn();
  for (int frame = 0; frame < 60; ++frame) frames.Frame(17);
  EXPECT_EQ(frames.GetDrawn(), drawn) << "standing again";
}

}  // namespace
