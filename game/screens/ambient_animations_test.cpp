/*
 * Runs the five scenery layers in one dialog on an offscreen surface, with small generated
 * pictures in place of the real ones. Most tests fetch a layer by its window name and look
 * straight into its records. Step runs Animate, which sets the clock and may start records at
 * random, while DrawFrame runs Draw, which begins due plays and puts ended ones to rest; a test
 * that needs whole plays must do both, as Run does. Other tests use only one of the two, to keep
 * the countdown still or to keep random starts out.
 */
#include "game/screens/ambient_animations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/testing/screens_test_support.h"
#include "render/effect.h"
#include "render/gl_state.h"
#include "render/renderer.h"
#include "sound/sound_manager.h"
#include "sound/sound_test_fixtures.h"
#include "sprites/2d_animation_instance.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "testing/gl_context.h"
#include "testing/gl_recorder.h"
#include "windows/modal_window.h"

namespace {

using screens_test::ProgressScreensTest;
using TAnimation = TAmbientAnimations::TAnimation;

// Every animation the layers name but the grandmother's ".ani": frames of 16 x 16 pixels shown
// 100 ms each by "main".
constexpr const char* kAnimations[] = {"mainmenu/vidaduzivez3000_logo",
                                       "mainmenu/leaf",
                                       "mainmenu/birdanim",
                                       "mainmenu/sign",
                                       "mainmenu/grandmaeyes",
                                       "mainmenu/butterfly1",
                                       "mainmenu/butterfly2",
                                       "mainmenu/nelobody",
                                       "mainmenu/neloponytail",
                                       "mainmenu/nelowink",
                                       "mainmenu/neloblink",
                                       "mainmenu/sparkle1",
                                       "mainmenu/sparkle2",
                                       "mainmenu/sparkle3"};
// One play of a generated animation lasts 3 x 100 = 300 ms; the running times in the tests are
// chosen against that.
constexpr int kFrames = 3;
constexpr int kFrameMs = 100;

constexpr const char kMenuFile[] = R"(
MakeDialog{
  MainMenuBackgroundAnimations{ name = 'background', w = 1024, h = 768 },
  MainMenuMiddlegroundAnimations{ name = 'middleground', w = 1024, h = 768 },
  MainMenuTitleAnimations{ name = 'title', w = 1024, h = 768 },
  MainMenuVidadUzivezAnimations{ name = 'vidaduzivez', w = 1024, h = 768 },
  MainMenuForegroundAnimations{ name = 'foreground', w = 1024, h = 768 },
})";

// On the offscreen surface, so that the animations' pictures load and draw.
class AmbientAnimationsTest : public ProgressScreensTest {
 protected:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    ProgressScreensTest::SetUp();
    StartRenderer(kWidth, kHeight);
    // A grey of 0.2 x 255 = 51 in each channel, the base to which the sparkle test adds the
    // sprite's colour.
    root->color = FW51::TColor(0.2f, 0.2f, 0.2f, 1.0f);
    // The pictures must be on disk before a menu opens, because the layers ask for their textures
    // in their constructors.
    for (const char* name : kAnimations) WriteAnimation(name);
  }
  void TearDown() override {
    ProgressScreensTest::TearDown();
    FW51::TRenderer::DeleteInstance();
  }

  // Writes a one-coloured strip of 48 x 16 pixels and its description, with frames at x 0, 16 and
  // 32. The registration point (8, 8) is the middle of a frame, so a sprite is centred on the
  // position it is drawn at. The keyframes number the frames from 1.
  static void WriteAnimation(const std::string& name) {
    WritePng(name, 16 * kFrames, 16, {200, 180, 40, 255});
    const std::string file = name.substr(name.rfind('/') + 1);
    std::string xml = "<sequence name=\"" + file + "\"><img name=\"" + file + ".png\" w=\"" +
                      std::to_string(16 * kFrames) + "\" h=\"16\"/><framelist>";
    for (int i = 0; i < kFrames; ++i) {
      xml += "<frame name=\"f" + std::to_string(i) + "\" x=\"" + std::to_string(16 * i) +
             "\" y=\"0\" w=\"16\" h=\"16\" regx=\"8\" regy=\"8\"/>";
    }
    xml += "</framelist><timeline name=\"main\" frametime=\"" + std::to_string(kFrameMs) + "\">";
    for (int i = 1; i <= kFrames; ++i) xml += "<keyframe frame=\"" + std::to_string(i) + "\"/>";
    Write(name + ".xml", xml + "</timeline></sequence>");
  }

  template <class Layer>
  Layer* OpenMenu(const char* name) {
    // Opens all five layers whichever one is asked for, so the constructors of the others run too.
    // The result is null when the named window is not of the asked kind.
    Open("windows/menu.lua", kMenuFile);
    return FW51::window_cast<Layer>(Find(name));
  }
  static TAnimation& Record(TAmbientAnimations* layer, const char* name) {
    for (const auto& animation : layer->GetAnimations()) {
      if (animation->name == name) return *animation;
    }
    // A missing name fails the test but still returns a valid reference, which needs a layer with
    // at least one record.
    ADD_FAILURE() << name;
    return *layer->GetAnimations().front();
  }
  static bool Playing(const TAnimation& animation) { return animation.sprite->IsAnimating(-1); }
  // Offers a touch at the screen point to the layer's handler.
  static bool Tap(TAmbientAnimations* layer, int x, int y, int phase = 0) {
    FW51::TTrackedTouch touch;
    touch.phase = phase;
    touch.x = x;
    touch.y = y;
    return layer->GetTouchHandler()->OnTouchBegan(&touch);
  }
  // One frame of the layer.
  void DrawFrame(TAmbientAnimations* layer) {
    FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
    ASSERT_TRUE(renderer->BeginDraw());
    layer->Draw();
    renderer->EndDraw();
  }
  // Frames 50 ms apart for the milliseconds given, the second clock set by each step.
  void Run(TAmbientAnimations* layer, int milliseconds) {
    // The step comes first so that the draw sees the new time. The count rounds up to whole
    // frames: 400 ms gives eight, and 1 ms would give one.
    for (int t = 0; t < milliseconds; t += 50) {
      Step(50);
      DrawFrame(layer);
    }
  }

  // As a member of the fixture it outlives TearDown, so the renderer is deleted while the context
  // still exists.
  kxtest::TScopedGLContext context{kWidth, kHeight};
};

TEST_F(AmbientAnimationsTest, TheLayersAreTheirOwnKindsOnlyAndHoldTheirTables) {
  // The sound file has to be in the file map before the menu opens, as the sign looks up its sound
  // while its layer is constructed.
  FW51::soundtest::MakeOgg("audio/sfx/main_amb_street_sign.ogg", 0.1);
  FW51::ClearFileMap();
  FW51::BuildFileMap();
  auto* background = OpenMenu<TMainMenuBackgroundAnimations>("background");
  ASSERT_NE(background, nullptr);
  EXPECT_STREQ(background->ClassName(), "TMainMenuBackgroundAnimations");
  EXPECT_TRUE(background->IsKindOf(TMainMenuBackgroundAnimations::ClassId()));
  EXPECT_TRUE(background->IsKindOf(FW51::TWindow::ClassId()));
  EXPECT_FALSE(background->IsKindOf(TAmbientAnimations::ClassId()));
  EXPECT_EQ(background->GetLayoutOffset(), FW51::TPoint(128, 0));

  struct TExpected {
    const char* layer;
    std::vector<int> kinds;
  };
  const TExpected layers[] = {{"background", {1, 2, 17, 18, 10, 11, 13}},
                              {"middleground", {5, 4, 6, 7}},
                              {"title", {3}},
                              {"vidaduzivez", {5}},
                              {"foreground", {19, 20, 21}}};
  for (const TExpected& expected : layers) {
    // A dynamic_cast, because the layers' kind tests do not accept the id of their common base, as
    // checked above.
    auto* layer = dynamic_cast<TAmbientAnimations*>(Find(expected.layer));
    ASSERT_NE(layer, nullptr) << expected.layer;
    std::vector<int> kinds;
    for (const auto& animation : layer->GetAnimations()) {
      kinds.push_back(animation->kindId);
      // One placement each also shows that no id occurs twice within a layer, since a repeated id
      // would give its first record two.
      EXPECT_EQ(animation->placements.size(), 1u) << expected.layer << " " << animation->kindId;
    }
    EXPECT_EQ(kinds, expected.kinds) << expected.layer;
  }
  // Taken by index: this is kind 11, and Record would return kind 10, the first with the same
  // name.
  const TAnimation& butterfly = *background->GetAnimations()[5];
  EXPECT_EQ(butterfly.placements[0]->scale, 0.9f);
  EXPECT_EQ(butterfly.placements[0]->rotation, -0.8f);
  EXPECT_EQ(Record(background, "mainmenu/sign").startChance, 0.002f);
  EXPECT_TRUE(Record(background, "mainmenu/sign").sound != nullptr);
  EXPECT_EQ(Record(background, "mainmenu/grandmaeyes").sound, nullptr);
  // The grandmother's ".ani" is missing here: a sprite without animation, only resting.
  EXPECT_FALSE(Playing(Record(background, "mainmenu/grandma.ani")));
  auto* foreground = FW51::window_cast<TMainMenuForegroundAnimations>(Find("foreground"));
  for (const auto& sparkle : foreground->GetAnimations()) {
    EXPECT_EQ(sparkle->placements[0]->blendMode, FW51::TEffect::kBlendAdd);
    EXPECT_EQ(sparkle->restFrame, -1);
    EXPECT_TRUE(Playing(*sparkle)) << "started at construction";
  }
}

TEST_F(AmbientAnimationsTest, ATapOnTheWinkPlaysItOnceAndIsNotClaimedAgainWhileItPlays) {
  auto* middle = OpenMenu<TMainMenuMiddlegroundAnimations>("middleground");
  ASSERT_NE(middle, nullptr);
  TAnimation& wink = Record(middle, "mainmenu/nelowink");
  EXPECT_FALSE(Playing(wink));
  // Its rectangle (81, 282)-(191, 392) lies 128 further right.
  EXPECT_FALSE(Tap(middle, 208, 300));
  // Right and bottom are exclusive: x 191 + 128 = 319 and y 392 are already outside, while x 318
  // with y 391 is the last point inside.
  EXPECT_FALSE(Tap(middle, 319, 300));
  EXPECT_FALSE(Tap(middle, 250, 392));
  // The same point is accepted on the next line, so here only the phase can be the cause of the
  // refusal.
  EXPECT_FALSE(Tap(middle, 209, 282, FW51::TEvent::TTouchInfo::kMoved));
  EXPECT_TRUE(Tap(middle, 209, 282));
  EXPECT_TRUE(Playing(wink));
  // The tap sets the countdown to the wink's repeat count of 0 and starts the play itself; when it
  // ends, the draw goes to -1 and rests.
  EXPECT_EQ(wink.countdown, 0) << "once";
  EXPECT_FALSE(Tap(middle, 318, 391)) << "not while it plays";
  EXPECT_TRUE(middle->GetTouchHandler()->OnTouchChanged(nullptr));

  // After it ended, another tap plays it again; not while a pop-up is on top.
  Run(middle, kFrames * kFrameMs + 100);
  // The 400 ms cover one play of 300 ms and leave time for the draw that sets the rest frame. The
  // wink's start chance is 0, so no random start can interfere.
  EXPECT_FALSE(Playing(wink));
  EXPECT_EQ(wink.sprite->GetFrame(), 0) << "resting";
  auto* popup = new FW51::TModalWindow();
  windows->PushModal(popup);
  // The point lies on the idle wink, but the top dialog is now the pop-up and no longer the
  // layer's own.
  EXPECT_FALSE(Tap(middle, 250, 300));
  windows->PopModal();
  windows->Update();
  EXPECT_TRUE(Tap(middle, 250, 300));
}

TEST_F(AmbientAnimationsTest, TheTapPlaysTheWinksSoundOnce) {
  FW51::soundtest::MakeOgg("audio/sfx/main_int_nelo_wink.ogg", 0.2);
  FW51::ClearFileMap();
  FW51::BuildFileMap();
  // The sound thread reads the clocks: no held time; the second clock stays where it is.
  now.reset();
  auto sound = std::make_unique<FW51::TSoundManager>();
  auto* middle = OpenMenu<TMainMenuMiddlegroundAnimations>("middleground");
  ASSERT_NE(middle, nullptr);
  // The leaf and the grandmother ask for their sounds at construction, but only the wink's file
  // was made, so the count begins at zero.
  EXPECT_EQ(sound->GetInstanceCount(), 0u);
  EXPECT_TRUE(Tap(middle, 250, 300));
  EXPECT_EQ(sound->GetInstanceCount(), 1u);
  EXPECT_FALSE(Tap(middle, 250, 300));
  EXPECT_EQ(sound->GetInstanceCount(), 1u);
  // The records hold their sounds, so the windows go before the sound manager.
  windows.reset();
  sound.reset();
}

TEST_F(AmbientAnimationsTest, ARandomStartOfTheSignPlaysItTwiceThenRestsOnFrameZero) {
  auto* background = OpenMenu<TMainMenuBackgroundAnimations>("background");
  ASSERT_NE(background, nullptr);
  TAnimation& sign = Record(background, "mainmenu/sign");
  // The constructor seeded the generator with the platform time; a fixed seed makes the start come
  // at the same step in every run.
  background->GetRandom().Seed(7);
  int steps = 0;
  // Without draws the countdown keeps the value Animate gave it, 2 + 1 = 3. At a chance of 0.002 a
  // start is expected within some 500 steps, so the limit only ends a loop that would never
  // succeed.
  while (sign.countdown < 1 && steps < 100000) {
    background->Animate();
    ++steps;
  }
  ASSERT_EQ(sign.countdown, 3) << "no start in " << steps << " steps";
  EXPECT_FALSE(Playing(sign)) << "the next draw starts it";

  // Frames 50 ms apart, the clock set without a step, so no further random start.
  int starts = 0;
  bool playing = false;
  for (int frame = 0; frame < 40; ++frame) {
    DrawFrame(background);
    // A start counts only when the sprite stood still after the frame before. The 40 frames span
    // 2000 ms, well beyond two plays of 300 ms, so a third play would be counted too.
    if (Playing(sign) && !playing) {
      ++starts;
      EXPECT_EQ(sign.sprite->GetAnimationInstance()->GetAnimation(),
                sign.sprite->GetAnimatedTexture()->GetAnimation("main"));
    }
    playing = Playing(sign);
    now->Advance(50);
    Session().GetGameClock()->SetTime(now->Get());
  }
  EXPECT_EQ(starts, 2);
  EXPECT_FALSE(Playing(sign));
  EXPECT_EQ(sign.sprite->GetFrame(), 0);
}

TEST_F(AmbientAnimationsTest, TheSecondClockFollowsThePlatformTime) {
  auto* title = OpenMenu<TMainMenuTitleAnimations>("title");
  ASSERT_NE(title, nullptr);
  now->Set(123456);
  // A step of 0 runs the update without moving the held time, so the clock must show exactly the
  // value set.
  Step(0);
  EXPECT_EQ(Session().GetGameClock()->GetTime(), 123456u);
  EXPECT_EQ(Record(title, "mainmenu/leaf").sprite->GetClock(), Session().GetGameClock());
}

TEST_F(AmbientAnimationsTest, SparklesDrawAdditiveAndTheEffectIsBackToAlphaBlendingAfter) {
  auto* foreground = OpenMenu<TMainMenuForegroundAnimations>("foreground");
  ASSERT_NE(foreground, nullptr);
  // The first sparkle at ((104 + 128) / 0.8, 32 / 0.8): its colour added to the grey.
  windows->Draw();
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, kWidth, kHeight, true);
  kxtest::SavePng(kxtest::ArtifactDir() + "/ambient_sparkles.png", image);
  // The sums 251, 231 and 91 all stay below 255, so clipping cannot hide a wrong blend mode.
  const auto added = image.At(290, 40);
  EXPECT_NEAR(added[0], 51 + 200, 3);
  EXPECT_NEAR(added[1], 51 + 180, 3);
  EXPECT_NEAR(added[2], 51 + 40, 3);
  // The frame is 16 x 0.8 = 12.8 pixels high around y 40 and ends near 46, so y 60 shows only the
  // background.
  EXPECT_EQ(image.At(290, 60), (std::array<uint8_t, 4>{51, 51, 51, 255})) << "the grey";

  // Drawn again on the recording table from alpha blending: the additive blend is set for the
  // sparkles, and the 2D effect is back at alpha blending after the layer.
  FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
  kxtest::TGLRecorder gl;
  FW51::TGLState::Get().SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  FW51::TGLState::Get().Apply();
  // Drops the calls made while setting the state, so that the blend calls found below come from
  // the drawing.
  gl.Clear();
  ASSERT_TRUE(renderer->BeginDraw());
  foreground->Draw();
  EXPECT_EQ(renderer->Get2dEffect()->GetBlendMode(), FW51::TEffect::kBlendAlpha);
  renderer->EndDraw();
  const std::vector<std::string> blends = gl.CallsTo("glBlendFunc");
  EXPECT_NE(std::find(blends.begin(), blends.end(),
                      kxtest::TGLRecorder::Call("glBlendFunc", GL_SRC_ALPHA, GL_ONE)),
            blends.end());
}

TEST_F(AmbientAnimationsTest, SparklesPlayForGood) {
  auto* foreground = OpenMenu<TMainMenuForegroundAnimations>("foreground");
  ASSERT_NE(foreground, nullptr);
  // Together 2000 ms, enough for several plays in a row and so for several restarts.
  for (int i = 0; i < 40; ++i) {
    Run(foreground, 50);
    for (const auto& sparkle : foreground->GetAnimations()) {
      EXPECT_NE(sparkle->sprite->GetFrame(), -1) << "never resting on their empty frame";
      // Each ended play takes one off 9999999, which leaves room for eight. Sparkles that failed
      // to animate would lose one at each of the 40 draws and break the bound.
      EXPECT_GT(sparkle->countdown, 9999990);
    }
  }
}

TEST_F(AmbientAnimationsTest, PlacementsGoToEveryRecordOfTheKindAndTheOffsetFollowsTheLayout) {
  auto* layer = OpenMenu<TMainMenuTitleAnimations>("title");
  ASSERT_NE(layer, nullptr);
  // Two records share id 40 and must both get the one placement added for it; the layer's own
  // leaf, at index 0 with id 3, must not.
  layer->AddAnimation(40, "mainmenu/sign", 0, 0, false, false, 0, 0, 1, 1, 0.0f, "");
  layer->AddAnimation(40, "mainmenu/leaf", 0, 0, false, false, 0, 0, 1, 1, 0.0f, "");
  layer->AddPlacement(40, 5, 6, 2.0f, 0.5f, 2, 1);
  // No record has id 41, so this placement goes nowhere, as the sizes below confirm.
  layer->AddPlacement(41, 7, 8, 1.0f, 0.0f, 0, 0);
  const auto& animations = layer->GetAnimations();
  ASSERT_EQ(animations.size(), 3u);
  for (size_t i = 1; i < 3; ++i) {
    ASSERT_EQ(animations[i]->placements.size(), 1u);
    EXPECT_EQ(animations[i]->placements[0]->x, 5);
    EXPECT_EQ(animations[i]->placements[0]->blendMode, 2);
    // Flags 1 and blend mode 2 differ on purpose here: a mix-up of the two, whose order is not the
    // same in AddPlacement and TPlacement, would show.
    EXPECT_EQ(animations[i]->placements[0]->flags, 1);
    EXPECT_EQ(animations[i]->countdown, 0) << "not started";
  }
  EXPECT_EQ(animations[0]->placements.size(), 1u);
  layer->SetLandscape(false);
  EXPECT_EQ(layer->GetLayoutOffset(), FW51::TPoint(0, 128));
  layer->SetLandscape(true);
  EXPECT_EQ(layer->GetLayoutOffset(), FW51::TPoint(128, 0));
}

TEST_F(AmbientAnimationsTest, AStartChanceOfZeroNeverStartsAndOfOneAlmostAlways) {
  auto* layer = OpenMenu<TMainMenuVidadUzivezAnimations>("vidaduzivez");
  ASSERT_NE(layer, nullptr);
  TAnimation& logo = *layer->GetAnimations()[0];
  // The random number is compared as 1 - u, which is never 0, so a chance of 0 fails every time.
  // Nothing is drawn, so the countdown is not lowered either.
  for (int i = 0; i < 1000; ++i) layer->Animate();
  EXPECT_EQ(logo.countdown, 0);
  // A chance of 1 fails only when u is exactly 0, one case in 2^53, so a single step is enough.
  logo.startChance = 1.0f;
  layer->Animate();
  EXPECT_EQ(logo.countdown, 2) << "a repeat count below 1 plays once on a random start";
}

}  // namespace
