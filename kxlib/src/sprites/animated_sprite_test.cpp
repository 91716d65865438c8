/*
 * Tests sprites that show and play frames of an animated texture, partly against recorded draws
 * and partly against pixels read back from a GL context. Strip writes an XML file and registers a
 * sheet that records its draws, the time hook moves the clock by hand, and LastDrawn tells which
 * part of the sheet was drawn last. AnimatedSpriteDrawTest adds a renderer to the same fixture, so
 * a colour on the screen names the frame. Timelines move on when a sprite is drawn or advanced, so
 * a test has to do one of these after changing the time.
 */
#include "sprites/animated_sprite.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/color32.h"
#include "render/renderer.h"
#include "render/surface_texture.h"
#include "render/test_images.h"
#include "script/clock.h"
#include "sprites/2d_animation_instance.h"
#include "sprites/animated_texture.h"
#include "sprites/key_framed_animation.h"
#include "sprites/sprites_test_support.h"
#include "sprites/test_sheet_texture.h"
#include "testing/gl_context.h"

namespace FW51 {
namespace {

using testing::TSheetMaker;
using testing::TSheetTexture;
using testing::TTestTexture;

constexpr TColor32 kRed = TColor32FromRGBA(255, 0, 0, 255);
constexpr TColor32 kGreen = TColor32FromRGBA(0, 255, 0, 255);
constexpr TColor32 kBlue = TColor32FromRGBA(0, 0, 255, 255);
constexpr TColor32 kWhite = TColor32FromRGBA(255, 255, 255, 255);

// Eight 8 × 8 frames side by side, registration points at their centres; "main" shows frames
// 1, 2, 3 for 100 ms each (frames of the file count from 1), "hop" switches to
// "anims/other.xml<run>".
constexpr const char* kStripXml = R"X(<s><img name="strip.png"/><framelist>
  <frame x="0" w="8" h="8" regx="4" regy="4"/><frame x="8" w="8" h="8"/>
  <frame x="16" w="8" h="8"/><frame x="24" w="8" h="8"/><frame x="32" w="8" h="8"/>
  <frame x="40" w="8" h="8"/><frame x="48" w="8" h="8"/><frame x="56" w="8" h="8"/>
  </framelist>
  <timeline name="main"><keyframe frame="2" time="100"/><keyframe frame="3" time="100"/>
    <keyframe frame="4" time="100"/></timeline>
  <timeline name="hop"><keyframe frame="2" time="100"/>
    <keyframe switchtotimeline="anims/other.xml&lt;run&gt;"/></timeline>
  </s>)X";

class AnimatedSpriteTest : public testing::SpritesTest {
 protected:
  void SetUp() override {
    SpritesTest::SetUp();
    // The tests expect timelines to follow time.Advance, so the clock has to be running.
    clock->Start();
  }

  // The strip animation over a sheet whose frames are red, green, blue, white, then black.
  std::shared_ptr<TAnimatedTexture> Strip() {
    Write("anims/strip.xml", kStripXml);
    std::vector<TColor32> colours = {kRed, kGreen, kBlue, kWhite};
    colours.resize(8, TColor32FromRGBA(0, 0, 0, 255));
    sheet = TSheetTexture::Strips(8, 8, colours, "strip");
    // The name is the image path from the XML, taken from the XML's folder, with ?noqueue added;
    // it must be registered before Get, as the texture is expected to be loaded at once.
    sheets.Add("anims/strip.png?noqueue", sheet);
    auto texture = TAnimatedTexture::Get("anims/strip", true);
    EXPECT_EQ(texture->GetState(), TAsset::kLoaded);
    return texture;
  }
  // The source rectangle of the sheet's last draw, or an empty one.
  TRect LastDrawn() const {
    // Frame n covers x from 8n to 8n + 8, so frame 3 reads as (24, 0, 32, 8).
    return sheet->draws.empty() ? TRect() : sheet->draws.back().sourceRect;
  }
  void Draw(TSprite& sprite) { sprite.Draw(origin, -1); }

  // Built before the clock and destroyed after it, because members follow their order of
  // declaration; the clock is thus created with the hook in place.
  TClock::TPlatformTimeHook time{1000};
  std::shared_ptr<TClock> clock = TClock::Create();
  TSheetMaker sheets;
  std::shared_ptr<TSheetTexture> sheet;
  const TDrawParams origin{TVec2(0, 0), 1.0f, 1.0f, 0};
};

TEST_F(AnimatedSpriteTest, FramesOfItsOwn) {
  auto sprite = TAnimatedSprite::Create(0);
  EXPECT_EQ(sprite->GetFrameCount(), 1);
  const auto texture = Strip();
  sprite->SetTexture(texture);
  EXPECT_EQ(sprite->GetAnimatedTexture(), texture);
  EXPECT_EQ(sprite->GetFrameCount(), 8);
  EXPECT_EQ(sprite->GetFrame(), 0);
  sprite->SetFrame(5);
  // Setting the texture it already has still takes the frame from 5 back to 0.
  sprite->SetTexture(texture);
  EXPECT_EQ(sprite->GetFrame(), 0);

  Draw(*sprite);
  EXPECT_EQ(LastDrawn(), TRect(0, 0, 8, 8));
  // A frame of -2 is refused and leaves 0 in place, while -1 is accepted and draws nothing.
  sprite->SetFrame(-2);
  EXPECT_EQ(sprite->GetFrame(), 0);
  sprite->SetFrame(-1);
  const size_t draws = sheet->draws.size();
  Draw(*sprite);
  EXPECT_EQ(sheet->draws.size(), draws);
  // Beyond the texture's frames: kept by the sprite only.
  sprite->SetFrame(9);
  EXPECT_EQ(sprite->GetFrame(), 9);
  // SetFrame(9) returns before it reaches the texture, since the count is 8, so the -1 set above
  // remains.
  EXPECT_EQ(texture->GetFrame(), -1);

  // A texture of another kind leaves no animated texture.
  sprite->SetTexture(TTestTexture::Make(4, 4));
  EXPECT_EQ(sprite->GetAnimatedTexture(), nullptr);
  EXPECT_EQ(sprite->GetFrameCount(), 1);
  sprite->SetTexture(nullptr);
  EXPECT_EQ(sprite->GetTexture(), nullptr);
}

TEST_F(AnimatedSpriteTest, SpritesSharingATextureDrawTheirOwnFrames) {
  const auto texture = Strip();
  auto a = TAnimatedSprite::Create(0);
  auto b = TAnimatedSprite::Create(0);
  a->SetTexture(texture);
  b->SetTexture(texture);
  a->SetFrame(3);
  b->SetFrame(7);
  Draw(*a);
  EXPECT_EQ(LastDrawn(), TRect(24, 0, 32, 8));
  Draw(*b);
  EXPECT_EQ(LastDrawn(), TRect(56, 0, 64, 8));
  // The last draw left the shared texture at frame 7; this sprite has to put its own 3 back.
  Draw(*a);
  EXPECT_EQ(LastDrawn(), TRect(24, 0, 32, 8));
  // The file gives a registration point for its first frame alone, yet frame 3 is expected to have
  // (4, 4) too, so its 8 × 8 square runs from -4 to 4.
  EXPECT_EQ(a->GetBounds(origin, -1), TRect(-4, -4, 4, 4));
}

TEST_F(AnimatedSpriteTest, PlaysTimelinesOnItsClock) {
  auto sprite = TAnimatedSprite::Create(0);
  sprite->SetTexture(Strip());
  sprite->SetClock(clock);
  sprite->PlayAnimation("main");
  ASSERT_NE(sprite->GetAnimationInstance(), nullptr);
  EXPECT_EQ(sprite->GetAnimationInstance()->GetClock(), clock);
  Draw(*sprite);
  // The file's frame 2 is frame 1 here, as the sprite counts from 0.
  EXPECT_EQ(sprite->GetFrame(), 1);
  EXPECT_TRUE(sprite->IsAnimating(0));
  time.Advance(100);
  Draw(*sprite);
  EXPECT_EQ(sprite->GetFrame(), 2);
  EXPECT_EQ(LastDrawn(), TRect(16, 0, 24, 8));
  // At 300 ms the three keyframes of 100 ms are over: the last frame stays and a second draw does
  // not change it.
  time.Advance(200);
  Draw(*sprite);
  Draw(*sprite);
  EXPECT_EQ(sprite->GetFrame(), 3);
  EXPECT_FALSE(sprite->IsAnimating(0));

  // An explicit frame is shown until a keyframe changes it.
  sprite->PlayAnimation("main");
  Draw(*sprite);
  // SetFrame also reaches the instance, otherwise the next draw would bring back its frame 1.
  sprite->SetFrame(6);
  Draw(*sprite);
  EXPECT_EQ(LastDrawn(), TRect(48, 0, 56, 8));
  time.Advance(100);
  Draw(*sprite);
  EXPECT_EQ(sprite->GetFrame(), 2);

  // A paused clock holds the animation.
  clock->Pause();
  // With a running clock these 500 ms would pass the end and show frame 3.
  time.Advance(500);
  Draw(*sprite);
  EXPECT_EQ(sprite->GetFrame(), 2);
}

TEST_F(AnimatedSpriteTest, AdvanceMovesTheAnimationOnWithoutDrawing) {
  auto sprite = TAnimatedSprite::Create(0);
  const auto texture = Strip();
  sprite->SetTexture(texture);
  sprite->SetClock(clock);
  sprite->PlayAnimation("main");
  sprite->Advance();
  EXPECT_EQ(sprite->GetFrame(), 1);
  EXPECT_EQ(texture->GetFrame(), 1) << "the frame reached is shown";
  time.Advance(100);
  sprite->Advance();
  EXPECT_EQ(sprite->GetFrame(), 2);
  time.Advance(200);
  sprite->Advance();
  EXPECT_EQ(sprite->GetFrame(), 3);
  EXPECT_FALSE(sprite->IsAnimating(0));
  EXPECT_TRUE(sheet->draws.empty()) << "nothing drawn";

  // At an unchanged clock, advancing or drawing again changes nothing.
  sprite->PlayAnimation("main");
  sprite->Advance();
  // Mixing both calls shows that neither counts steps: the position comes from the clock, which
  // stands still here.
  for (int i = 0; i < 100; ++i) {
    sprite->Advance();
    Draw(*sprite);
  }
  EXPECT_EQ(sprite->GetFrame(), 1);
  EXPECT_TRUE(sprite->IsAnimating(0));
  EXPECT_EQ(LastDrawn(), TRect(8, 0, 16, 8));
}

TEST_F(AnimatedSpriteTest, StartingAndStopping) {
  auto sprite = TAnimatedSprite::Create(0);
  const auto texture = Strip();
  sprite->StartAnimation(texture->GetAnimation("main"));  // no texture needed to start
  // Held outside the sprite so that the instance can be looked at after the sprite lets go of it.
  const std::shared_ptr<T2dAnimationInstance> first = sprite->GetAnimationInstance();
  ASSERT_NE(first, nullptr);
  sprite->SetTexture(texture);
  sprite->PlayAnimation("main");
  const std::shared_ptr<T2dAnimationInstance> second = sprite->GetAnimationInstance();
  EXPECT_NE(second, first);
  EXPECT_NE(first->GetAnimation(), nullptr);  // replaced, not stopped
  sprite->StopAnimation();
  // A stopped instance gives up its animation, which is how these tests tell stopped from
  // replaced.
  EXPECT_EQ(second->GetAnimation(), nullptr);
  EXPECT_EQ(sprite->GetAnimationInstance(), nullptr);

  sprite->PlayAnimation("main");
  const std::shared_ptr<T2dAnimationInstance> third = sprite->GetAnimationInstance();
  // No timeline has this name, so StartAnimation gets null and stops the third instance.
  sprite->PlayAnimation("nothing");
  EXPECT_EQ(sprite->GetAnimationInstance(), nullptr);
  EXPECT_EQ(third->GetAnimation(), nullptr);

  // The sprite's end stops its animation.
  sprite->PlayAnimation("main");
  const std::shared_ptr<T2dAnimationInstance> last = sprite->GetAnimationInstance();
  sprite.reset();
  EXPECT_EQ(last->GetAnimation(), nullptr);
}

TEST_F(AnimatedSpriteTest, IsAnimatingLooksAtChildrenToTheDepthAsked) {
  const auto texture = Strip();
  auto parent = TAnimatedSprite::Create(0);
  auto child = TAnimatedSprite::Create(0);
  auto grandchild = TAnimatedSprite::Create(0);
  parent->AddChild(child);
  parent->AddChild(TSprite::Create(0));
  child->AddChild(grandchild);
  grandchild->SetTexture(texture);
  grandchild->PlayAnimation("main");
  EXPECT_FALSE(parent->IsAnimating(0));
  // Depth 1 ends at the child, depth 2 reaches the grandchild, and -1 sets no limit.
  EXPECT_FALSE(parent->IsAnimating(1));
  EXPECT_TRUE(parent->IsAnimating(2));
  EXPECT_TRUE(parent->IsAnimating(-1));
}

TEST_F(AnimatedSpriteTest, ASwitchToAnotherFileBringsItsTexture) {
  const auto texture = Strip();
  // The second file uses the same strip.png, so its draws land in the same record. Its run
  // timeline starts at the file's frame 3, which is frame 2 here.
  Write("anims/other.xml", R"X(<s><img name="strip.png"/><framelist>
    <frame w="8" h="8"/><frame x="8" w="8" h="8"/><frame x="16" w="8" h="8"/></framelist>
    <timeline name="run"><keyframe frame="3" time="100"/></timeline></s>)X");
  auto sprite = TAnimatedSprite::Create(0);
  sprite->SetTexture(texture);
  sprite->SetClock(clock);
  sprite->PlayAnimation("hop");
  Draw(*sprite);
  EXPECT_EQ(sprite->GetFrame(), 1);
  // At 100 ms the next keyframe is the switch, and the one draw has to bring the new texture and
  // its frame together.
  time.Advance(100);
  Draw(*sprite);
  ASSERT_NE(sprite->GetAnimatedTexture(), texture);
  EXPECT_EQ(sprite->GetAnimatedTexture()->GetName(), str("anims/other.xml"));
  // The new file's first keyframe, not the reset to 0.
  EXPECT_EQ(sprite->GetFrame(), 2);
  EXPECT_EQ(LastDrawn(), TRect(16, 0, 24, 8));
}

TEST_F(AnimatedSpriteTest, BoundsFollowTheFrame) {
  Write("anims/moved.xml", R"X(<s><img name="strip.png"/><framelist>
    <frame w="8" h="8" regx="2" regy="6"/><frame w="8" h="4" regx="0" regy="0" xform="2 0 0 2 10 0"/>
    </framelist></s>)X");
  sheets.Add("anims/strip.png?noqueue", TSheetTexture::Strips(8, 8, {kRed}, "s"));
  auto sprite = TAnimatedSprite::Create(0);
  sprite->SetTexture(TAnimatedTexture::Get("anims/moved", true));
  sprite->SetPosition(TVec2(100, 100));
  // The point (2, 6) lies at the position (100, 100), so the square starts at (98, 94) and is 8
  // wide and high.
  EXPECT_EQ(sprite->GetBounds(origin, -1), TRect(98, 94, 106, 102));
  EXPECT_FALSE(sprite->GetParams().flags & TDrawParams::kUseRegistration);
  EXPECT_TRUE(sprite->HitTest(98, 94, origin, -1, -1));
  EXPECT_FALSE(sprite->HitTest(106, 94, origin, -1, -1));
  // The frame's transform applies before the sprite's matrix, as in drawing.
  sprite->SetFrame(1);
  // The transform doubles the 8 × 4 frame to 16 × 8 and moves it 10 to the right; with the
  // position added, x runs from 110 to 126 and y from 100 to 108.
  EXPECT_EQ(sprite->GetBounds(origin, -1), TRect(110, 100, 126, 108));
}

TEST_F(AnimatedSpriteTest, ClassIdentity) {
  std::shared_ptr<TSprite> sprite = TSprite::CreateFromClassId(TAnimatedSprite::ClassId());
  ASSERT_NE(sprite, nullptr);
  EXPECT_TRUE(sprite->IsKindOf(TAnimatedSprite::ClassId()));
  EXPECT_TRUE(sprite->IsKindOf(TSprite::ClassId()));
  EXPECT_TRUE(sprite->IsA(TSprite::ClassId()));
  // The relation goes one way: a plain sprite is not an animated one.
  EXPECT_FALSE(TSprite::Create(0)->IsKindOf(TAnimatedSprite::ClassId()));
  EXPECT_STREQ(sprite->ClassName(), "TAnimatedSprite");
}

// On the offscreen GL context: what the timeline shows is what is on the screen.
class AnimatedSpriteDrawTest : public AnimatedSpriteTest {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;

  void SetUp() override {
    AnimatedSpriteTest::SetUp();
    ASSERT_TRUE(context.IsValid());
    renderer = TRenderer::GetInstance();
    renderer->OnSetting("initcache", "1");
    renderer->SetViewport(TRect(0, 0, kWidth, kHeight));
    renderer->PushClipRect(TRect(0, 0, kWidth, kHeight));
  }
  void TearDown() override {
    // The sheet and the sprite are dropped while the renderer still exists; the base's TearDown
    // comes last.
    sheet.reset();
    sprite.reset();
    TRenderer::DeleteInstance();
    AnimatedSpriteTest::TearDown();
  }

  // The colour at the sprite's centre after one frame drawn.
  std::array<uint8_t, 4> Frame() {
    EXPECT_TRUE(renderer->BeginDraw());
    renderer->Clear();
    {
      TBegin2dGuard in2d(renderer->Begin2d());
      EXPECT_TRUE(in2d);
      renderer->FillRect(TRect(0, 0, kWidth - 1, kHeight - 1), TColor(0, 0, 0, 1), nullptr);
      sprite->Draw(TDrawParams(TVec2(0, 0), 1.0f, 1.0f, 0), -1);
    }
    renderer->EndDraw();
    const kxtest::TImage image = kxtest::ReadPixels(0, 0, kWidth, kHeight, true);
    // Only the sprite's 8 × 8 square around (20, 30) is lit.
    int lit = 0;
    // Any colour above black counts, so this helper suits the strip's first four frames; a black
    // one would give 0 instead of 64.
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const auto p = image.At(x, y);
        if (p[0] + p[1] + p[2] > 0) ++lit;
      }
    }
    EXPECT_EQ(lit, 64);
    // The square spans x 16 to 23, so 15 is the first column to its left.
    EXPECT_EQ(image.At(15, 30)[0] + image.At(15, 30)[1] + image.At(15, 30)[2], 0);
    return image.At(20, 30);
  }

  // As a member the context is made before SetUp and lasts beyond TearDown, where the renderer is
  // deleted.
  kxtest::TScopedGLContext context{kWidth, kHeight};
  TRenderer* renderer = nullptr;
  std::shared_ptr<TAnimatedSprite> sprite;
};

TEST_F(AnimatedSpriteDrawTest, ShowsTheFrameTheTimelineIsOn) {
  sprite = TAnimatedSprite::Create(0);
  sprite->SetTexture(Strip());
  sprite->SetPosition(TVec2(20, 30));
  sprite->SetClock(clock);
  sprite->PlayAnimation("main");
  const std::array<uint8_t, 4> green{0, 255, 0, 255}, blue{0, 0, 255, 255},
      white{255, 255, 255, 255};
  EXPECT_EQ(Frame(), green);
  // One millisecond short of the keyframe's 100 the first colour must still show; the next one
  // completes it.
  time.Advance(99);
  EXPECT_EQ(Frame(), green);
  time.Advance(1);
  EXPECT_EQ(Frame(), blue);
  time.Advance(100);
  EXPECT_EQ(Frame(), white);
  // An explicit frame of the sprite.
  sprite->StopAnimation();
  sprite->SetFrame(0);
  EXPECT_EQ(Frame(), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

TEST_F(AnimatedSpriteDrawTest, TheFilesMaskMakesTheSheetsAlpha) {
  // A red 8 × 4 sheet and a mask whose left half is black (transparent).
  testing::TPngSpec image;
  image.width = 8;
  image.height = 4;
  image.colorType = PNG_COLOR_TYPE_RGB;
  for (int i = 0; i < 32; ++i) image.rows.insert(image.rows.end(), {255, 0, 0});
  testing::TPngSpec mask = image;
  mask.rows.clear();
  for (int i = 0; i < 32; ++i) {
    // The column is i % 8: 0 to 3 become black, 4 to 7 white.
    const uint8_t level = i % 8 < 4 ? 0 : 255;
    mask.rows.insert(mask.rows.end(), {level, level, level});
  }
  Write("anims/red.png", testing::EncodePng(image));
  Write("anims/redmask.png", testing::EncodePng(mask));
  Write("anims/masked.xml", R"X(<s><img name="red.png" mask="redmask.png"/>
    <framelist><frame w="8" h="4" regx="4" regy="2"/></framelist></s>)X");
  const auto texture = TAnimatedTexture::Get("anims/masked", true);
  ASSERT_EQ(texture->GetState(), TAsset::kLoaded);
  const auto source = std::dynamic_pointer_cast<TSurfaceTexture>(texture->GetData().sourceImage);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->GetData()->maskPath, str("anims/redmask.png"));
  EXPECT_TRUE(texture->HasAlpha());

  sprite = TAnimatedSprite::Create(0);
  sprite->SetTexture(texture);
  sprite->SetPosition(TVec2(20, 30));
  EXPECT_TRUE(renderer->BeginDraw());
  {
    TBegin2dGuard in2d(renderer->Begin2d());
    renderer->FillRect(TRect(0, 0, kWidth - 1, kHeight - 1), TColor(0, 0, 1, 1), nullptr);
    sprite->Draw(origin, -1);
  }
  renderer->EndDraw();
  const kxtest::TImage pixels = kxtest::ReadPixels(0, 0, kWidth, kHeight, true);
  // The image starts at (20 - 4, 30 - 2) = (16, 28), so x = 17 is column 1 under the black half
  // and shows the blue ground, and x = 22 is column 6 and shows red.
  EXPECT_EQ(pixels.At(17, 29), (std::array<uint8_t, 4>{0, 0, 255, 255}));  // masked out
  EXPECT_EQ(pixels.At(22, 29), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

TEST_F(AnimatedSpriteDrawTest, IsDrawnWhereItsPixelsShow) {
  // Whole scales at whole pixels, as the floor draws: a texel then covers whole pixels.
  // A white 16 x 8 sheet of two frames, its mask opaque in an L (the left column and the bottom
  // rows of the first frame, the top row and a dot of the second), transparent elsewhere.
  testing::TPngSpec image;
  image.width = 16;
  image.height = 8;
  image.colorType = PNG_COLOR_TYPE_RGB;
  testing::TPngSpec mask = image;
  // Here x runs over the whole sheet, so the second frame's dot at 13 is its own column 5. The
  // first frame has 28 opaque pixels: 16 in the left two columns and 12 more in the bottom two
  // rows.
  const auto opaque = [](int x, int y) {
    return x < 8 ? x < 2 || y >= 6 : y == 0 || (x == 13 && y == 4);
  };
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t level = opaque(x, y) ? 255 : 0;
      image.rows.insert(image.rows.end(), {255, 255, 255});
      mask.rows.insert(mask.rows.end(), {level, level, level});
    }
  }
  Write("anims/ell.png", testing::EncodePng(image));
  Write("anims/ellmask.png", testing::EncodePng(mask));
  Write("anims/ell.xml", R"X(<s><img name="ell.png" mask="ellmask.png"/><framelist>
    <frame x="0" w="8" h="8" regx="3" regy="7"/><frame x="8" w="8" h="8" regx="4" regy="0"/>
    </framelist></s>)X");
  const auto texture = TAnimatedTexture::Get("anims/ell", true);
  ASSERT_EQ(texture->GetState(), TAsset::kLoaded) << ::testing::PrintToString(lines);
  ASSERT_EQ(texture->GetFrameCount(), 2);
  sprite = TAnimatedSprite::Create(0);
  sprite->SetTexture(texture);
  // The cases cover both frames, a scale of 2 and the flips, single and combined with
  // kFlipInPlace, since the lookup must undo what drawing applies.
  const struct {
    int frame;
    TVec2 at;
    float scale;
    int flags;
  } draws[] = {
      {0, TVec2(10, 12), 1.0f, 0},
      {0, TVec2(30, 20), 2.0f, TDrawParams::kFlipHorizontal},
      {1, TVec2(50, 30), 1.0f, TDrawParams::kFlipVertical},
      {1, TVec2(20, 36), 1.0f,
       TDrawParams::kFlipHorizontal | TDrawParams::kFlipVertical | TDrawParams::kFlipInPlace},
  };
  for (const auto& draw : draws) {
    SCOPED_TRACE(::testing::Message() << "drawn at " << draw.at.x << ", " << draw.at.y);
    sprite->SetFrame(draw.frame);
    const TDrawParams params(draw.at, 1.0f, draw.scale, draw.flags);
    EXPECT_TRUE(renderer->BeginDraw());
    {
      TBegin2dGuard in2d(renderer->Begin2d());
      renderer->FillRect(TRect(0, 0, kWidth - 1, kHeight - 1), TColor(0, 0, 0, 1), nullptr);
      sprite->Draw(params, -1);
    }
    renderer->EndDraw();
    const kxtest::TImage pixels = kxtest::ReadPixels(0, 0, kWidth, kHeight, true);
    int shown = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // The sheet is white and the ground black, so the red channel alone decides.
        const bool lit = pixels.At(x, y)[0] > 127;
        shown += lit;
        // Asking at the pixel's centre keeps the point off texel edges, where rounding could pick
        // either side.
        const TVec2 centre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        EXPECT_EQ(sprite->IsDrawnAt(centre, TDrawParams(draw.at, 1.0f, draw.scale, draw.flags), -1),
                  lit)
            << "at " << x << ", " << y;
      }
    }
    // Without this a blank screen would agree with an IsDrawnAt that is false everywhere.
    EXPECT_GT(shown, 0);
  }
  // Nothing is drawn by an invisible sprite, nor by a draw with no alpha.
  sprite->SetFrame(0);
  // The frame's corner is at (10 - 3, 12 - 7) = (7, 5), so the point falls in texel (0, 6), which
  // the mask leaves opaque; the two checks after it turn false by alpha and visibility alone.
  EXPECT_TRUE(sprite->IsDrawnAt(TVec2(7.5f, 11.5f), TDrawParams(TVec2(10, 12), 1.0f, 1.0f, 0), -1));
  EXPECT_FALSE(
      sprite->IsDrawnAt(TVec2(7.5f, 11.5f), TDrawParams(TVec2(10, 12), 0.0f, 1.0f, 0), -1));
  sprite->SetVisible(false);
  EXPECT_FALSE(
      sprite->IsDrawnAt(TVec2(7.5f, 11.5f), TDrawParams(TVec2(10, 12), 1.0f, 1.0f, 0), -1));
}

TEST_F(AnimatedSpriteTest, WithoutReadablePixelsItIsDrawnOverItsWholeQuad) {
  // The expected quad is centred on the position: 10 × 6 at (20, 20) covers x from 15 to 25 and y
  // from 17 to 23.
  const auto texture = TTestTexture::Make(10, 6);
  EXPECT_TRUE(texture->IsDrawnAt(TDrawParams(TVec2(20, 20), 1.0f, 1.0f, 0), TVec2(15.5f, 17.5f)));
  EXPECT_TRUE(texture->IsDrawnAt(TDrawParams(TVec2(20, 20), 1.0f, 1.0f, 0), TVec2(24.5f, 22.5f)));
  // The quad's right and bottom edges are outside it.
  EXPECT_FALSE(texture->IsDrawnAt(TDrawParams(TVec2(20, 20), 1.0f, 1.0f, 0), TVec2(25.0f, 20.0f)));
  EXPECT_FALSE(texture->IsDrawnAt(TDrawParams(TVec2(20, 20), 1.0f, 1.0f, 0), TVec2(20.0f, 23.0f)));
  EXPECT_FALSE(texture->IsDrawnAt(TDrawParams(TVec2(20, 20), 1.0f, 1.0f, 0), TVec2(14.5f, 20.0f)));
}

}  // namespace
}  // namespace FW51
