/*
 * Checks the slider's layout, messages and drawing with textures of known sizes, so that the
 * expected pixels can be worked out by hand. Each slider is built from a Lua table inside a
 * logging panel, and the tests compare its rectangles, its value and the logged messages. Most
 * pointer calls go straight to the slider; those about a pointer leaving or vanishing go through
 * the window manager, which decides what the slider hears. The drawing test adds a GL context and
 * a renderer.
 */
#include "windows/slider.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "render/effect.h"
#include "render/renderer.h"
#include "render/test_texture.h"
#include "script/lua_table.h"
#include "script/script.h"
#include "script/window_style.h"
#include "testing/gl_context.h"
#include "windows/image.h"
#include "windows/message.h"
#include "windows/window_test_support.h"

namespace FW51 {
namespace {

using FW51::testing::MakeEvent;
using FW51::testing::TLogWindow;
using FW51::testing::TTestTexture;

// Textures by name; sliders made from Lua tables inside a panel that keeps the messages it
// sees in the log ("panel:message <type> <name>").
class SliderTest : public FW51::testing::WindowManagerTest {
 protected:
  void SetUp() override {
    WindowManagerTest::SetUp();
    TAssetManager::SetInstance(&assets);
    // The order matters: tests refer to these by index, so textures[0] is thumb, [1] thumbover,
    // [2] cap, [3] mid and [4] wide.
    Add("thumb", 20, 12);
    Add("thumbover", 22, 14);
    Add("cap", 8, 6);
    Add("mid", 8, 1);
    Add("wide", 30, 4);
    panel = new TLogWindow(&log, "panel", 0, 0, 1024, 768);
    // The panel is the sliders' parent, where their messages start their way up, so it logs each
    // one first.
    panel->consumeMessages = true;
    root->AddChild(panel, true);
  }
  // The asset manager is a member of the fixture, so the global pointer to it must be cleared
  // before the fixture goes.
  void TearDown() override { TAssetManager::SetInstance(nullptr); }

  void Add(const char* name, unsigned w, unsigned h) {
    auto texture = TTestTexture::Make(w, h, name);
    // A copy is kept so that tests can check by pointer which texture is shown.
    textures.push_back(texture);
    assets.AddAsset(name, texture, false);
  }

  void Init(TSlider* slider, const std::string& table) {
    // The leading "return" makes the table literal a chunk whose result is the table, which
    // TLuaTable then reads from the script's state.
    script.DoLuaString(("return " + table).c_str(), -1, 1);
    TLuaTable spec(script.GetLuaState());
    TWindowStyle style(&spec);
    slider->Init(style);
    slider->PostChildrenInit(style);
  }

  // A new slider made from the table as the window script makes it, in the panel.
  TSlider* Make(const std::string& table) {
    auto* slider = static_cast<TSlider*>(TSlider::Create());
    slider->SetFlags(slider->GetFlags() | TWindow::kFlagBeforeInit |
                     TWindow::kFlagBeforePostChildrenInit);
    // The slider joins the panel before Init, so a message sent during Init would reach the log;
    // an empty log therefore proves that the initial value was set silently.
    panel->AddChild(slider, true);
    Init(slider, table);
    return slider;
  }

  // Must match the text TLogWindow writes, including the trailing space when the name is empty.
  static std::string Message(int type, const char* name) {
    return "panel:message " + std::to_string(type) + " " + name;
  }

  TAssetManager assets;
  std::vector<std::shared_ptr<TTexture>> textures;
  TScript script;
  TLogWindow* panel = nullptr;
};

TEST_F(SliderTest, TheThumbSitsAtTheValueAlongTheRail) {
  TSlider* slider = Make("{name = 'vol', w = 200, h = 10, sliderimage = 'thumb', value = 0.5}");
  ASSERT_TRUE(slider->IsHorizontal());
  EXPECT_EQ(slider->GetThumb()->GetParent(), slider);
  // The thumb is 20 long on a rail of 200, so the value 0.5 gives 0.5 * 180 = 90. Across the rail
  // its 12 pixels replace the specified height of 10.
  EXPECT_EQ(slider->GetThumb()->GetRect(), TRect(90, 0, 110, 12));
  EXPECT_EQ(slider->GetRect(), TRect(0, 0, 200, 12)) << "the thumb sets the thickness";

  TSlider* vertical =
      Make("{w = 40, h = 300, sliderimage = 'thumb', value = 0.25, yoffset = -3, scale = 2}");
  ASSERT_FALSE(vertical->IsHorizontal());
  // The thumb is 40 x 24 at scale 2; (300 - 24) / 4 truncates to 69.
  EXPECT_EQ(vertical->GetThumb()->GetRect(), TRect(-3, 69, 37, 93));
  // The scaled thumb is 40 across and the offset of -3 adds 3, giving a width of 43; the length of
  // 300 is kept.
  EXPECT_EQ(vertical->GetRect(), TRect(0, 0, 43, 300));

  // A value from outside 0 .. 1 is clamped and set silently.
  TSlider* over = Make("{w = 200, h = 10, sliderimage = 'thumb', value = 1.7}");
  EXPECT_EQ(over->GetValue(), 1.0f);
  // At the value 1 the thumb starts at 200 - 20 = 180, so its end meets the slider's end.
  EXPECT_EQ(over->GetThumb()->GetRect().left, 180);
  over->SetValue(-2.0f, true);
  EXPECT_EQ(over->GetValue(), 0.0f);
  over->SetValue(std::nanf(""), true);
  EXPECT_EQ(over->GetValue(), 0.0f);
  // Covers the initial values of all three sliders as well as the two silent calls.
  EXPECT_TRUE(log.empty());
  over->SetValue(0.5f, false);
  EXPECT_EQ(log, (std::vector<std::string>{Message(TMessage::kSliderValChanged, "")}));
}

// The cases pin down the edges: a square is vertical, true and 1 both mean horizontal, false
// overrides a wide shape, and -1 is treated like a missing key.
TEST_F(SliderTest, TheOrientationComesFromHsliderElseTheShape) {
  const struct {
    const char* table;
    bool horizontal;
  } cases[] = {
      {"{w = 300, h = 40}", true},
      {"{w = 40, h = 300}", false},
      {"{w = 40, h = 40}", false},
      {"{w = 40, h = 300, hslider = true}", true},
      {"{w = 300, h = 40, hslider = false}", false},
      {"{w = 40, h = 300, hslider = 1}", true},
      {"{w = 300, h = 40, hslider = -1}", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Make(c.table)->IsHorizontal(), c.horizontal) << c.table;
}

TEST_F(SliderTest, TheRailSetsTheThicknessAndIsDrawnInThreePieces) {
  TSlider* slider = Make(
      "{w = 200, h = 5, railtop = 'cap', railmid = 'mid', railbot = 'cap', "
      "sliderimage = 'thumb', yoffset = 2}");
  // The thumb's 12 plus the offset's 2 beat the rail's 8.
  EXPECT_EQ(slider->GetThickness(), 14);
  // The specified height of 5 gives way to the computed thickness.
  EXPECT_EQ(slider->GetHeight(), 14);
  const std::vector<TSlider::TRailPiece> pieces = slider->GetRailPieces();
  ASSERT_EQ(pieces.size(), 3u);
  // Along x: the caps as long as their texture's height, the middle stretched between them;
  // across: centred, (14 - 8) / 2 = 3.
  const struct { float along0, along1; } spans[] = {{0, 6}, {6, 194}, {194, 200}};
  // Vertices 0, 1, 2 and 4 are the corners (0, 0), (1, 0), (0, 1) and (1, 1), so 0 to 2 runs along
  // the rail and 0 to 1 across it.
  for (size_t i = 0; i < pieces.size(); ++i) {
    const auto& v = pieces[i].vertices;
    EXPECT_EQ(v[0].x, spans[i].along0) << i;
    EXPECT_EQ(v[2].x, spans[i].along1) << i;
    EXPECT_EQ(v[0].y, 3.0f) << i;
    EXPECT_EQ(v[1].y, 11.0f) << i;
    EXPECT_EQ(v[4].x, spans[i].along1) << i;
    EXPECT_EQ(v[4].y, 11.0f) << i;
    EXPECT_EQ(v[4].u, 1.0f);
    EXPECT_EQ(v[4].v, 1.0f);
    EXPECT_EQ(v[0].z, 0.1f);
    EXPECT_EQ(v[0].color, 0xffffffffu);
  }
  EXPECT_EQ(pieces[1].texture, textures[3]);

  // Vertical: across is x; a wide rail texture at scale 2 beats the thumb.
  TSlider* vertical = Make("{w = 10, h = 100, railmid = 'wide', sliderimage = 'thumb', scale = 2}");
  // The rail's 30 * 2 = 60 beats the thumb's 20 * 2 = 40.
  EXPECT_EQ(vertical->GetThickness(), 60);
  const std::vector<TSlider::TRailPiece> middle = vertical->GetRailPieces();
  ASSERT_EQ(middle.size(), 1u);
  // The piece is laid out at the texture's own width of 30, centred in 60: (60 - 30) / 2 = 15, and
  // 15 + 30 = 45.
  EXPECT_EQ(middle[0].vertices[0].x, 15.0f);
  EXPECT_EQ(middle[0].vertices[1].x, 45.0f);
  EXPECT_EQ(middle[0].vertices[0].y, 0.0f);
  // With no caps the middle covers the whole length.
  EXPECT_EQ(middle[0].vertices[2].y, 100.0f);

  // Caps longer than the slider leave no middle to turn over.
  TSlider* stubby = Make("{w = 10, h = 5, railtop = 'cap', railmid = 'mid', railbot = 'cap'}");
  const auto stub = stubby->GetRailPieces();
  ASSERT_EQ(stub.size(), 3u);
  // Two caps of 6 on a length of 10 would leave -2, which is held at 0. The middle piece is still
  // returned, with no extent along the rail.
  EXPECT_EQ(stub[1].vertices[2].x, stub[1].vertices[0].x);
}

TEST_F(SliderTest, TappingTheRailPagesWithoutMovingTheThumb) {
  TSlider* slider = Make("{name = 's', w = 200, h = 10, sliderimage = 'thumb', value = 0.5}");
  // The thumb covers 90 to 110, so x = 10 lies before it and x = 150 after it.
  EXPECT_TRUE(slider->OnMouseDown(TPoint(10, 5)));
  EXPECT_TRUE(slider->OnMouseDown(TPoint(150, 5)));
  EXPECT_EQ(log, (std::vector<std::string>{Message(TMessage::kSliderPageUp, "s"),
                                           Message(TMessage::kSliderPageDown, "s")}));
  EXPECT_EQ(slider->GetValue(), 0.5f);
  EXPECT_FALSE(slider->IsDragging());

  log.clear();
  TSlider* vertical = Make("{name = 'v', w = 20, h = 300, sliderimage = 'thumb', value = 1}");
  // At the value 1 the thumb starts at 300 - 12 = 288, so y = 10 lies before it.
  EXPECT_TRUE(vertical->OnMouseDown(TPoint(5, 10)));
  EXPECT_EQ(log, (std::vector<std::string>{Message(TMessage::kSliderPageUp, "v")}));

  // Without a thumb the slider takes no press.
  TSlider bare;
  // Init never ran, so the thumb has no parent. When bare goes out of scope, its destructor takes
  // the branch that deletes the thumb.
  EXPECT_FALSE(bare.OnMouseDown(TPoint(0, 0)));
}

TEST_F(SliderTest, DraggingTheThumbPostsEveryMoveAndTheRelease) {
  TSlider* slider =
      Make("{name = 's', w = 200, h = 10, sliderimage = 'thumb', sliderrollimage = 'thumbover'}");
  TImage* thumb = slider->GetThumb();
  // The point is on the slider but not on the thumb, which covers 0 to 20: the picture stays plain
  // and the move is not consumed.
  EXPECT_FALSE(slider->OnMouseMove(TPoint(100, 5)));
  EXPECT_EQ(thumb->GetTexture(), textures[0]);
  EXPECT_FALSE(slider->OnMouseMove(TPoint(5, 5)));  // over the thumb: the roll-over picture
  EXPECT_EQ(thumb->GetTexture(), textures[1]);

  ASSERT_TRUE(slider->OnMouseDown(TPoint(5, 5)));  // grabbed 5 pixels into the thumb
  EXPECT_TRUE(slider->IsDragging());
  EXPECT_TRUE(root->IsMouseTracker(slider));
  EXPECT_TRUE(slider->OnMouseMove(TPoint(95, 5)));
  // The grab offset of 5 is taken off the pointer's 95, and the travel is 200 - 22 = 178.
  EXPECT_FLOAT_EQ(slider->GetValue(), 90.0f / 178.0f) << "the roll-over thumb is 22 wide";
  // Far past the end, outside: the slider hears the held pointer leave and drags on.
  manager.HandleEvent(MakeEvent(TEvent::kPointerMove, 900, 500));
  EXPECT_EQ(slider->GetValue(), 1.0f);
  EXPECT_TRUE(slider->IsDragging());
  EXPECT_TRUE(slider->OnMouseMove(TPoint(1000, 5)));
  // (1000 - 5) / 178 is far above 1 and is clamped.
  EXPECT_EQ(slider->GetValue(), 1.0f);
  EXPECT_TRUE(root->IsMouseTracker(slider));
  EXPECT_EQ(thumb->GetTexture(), textures[1]);

  EXPECT_TRUE(slider->OnMouseUp(TPoint(1000, 5)));
  EXPECT_FALSE(slider->IsDragging());
  EXPECT_FALSE(root->IsMouseTracker(slider)) << "released outside the slider";
  EXPECT_EQ(thumb->GetTexture(), textures[0]);
  // The drag is already over, so a second release is not consumed and sends nothing.
  EXPECT_FALSE(slider->OnMouseUp(TPoint(5, 5)));
  // Three value messages for three moves, though the last one left the value at 1; hovering before
  // the press logged nothing.
  EXPECT_EQ(
      log, (std::vector<std::string>{
               Message(TMessage::kSliderValChanged, "s"), Message(TMessage::kSliderValChanged, "s"),
               Message(TMessage::kSliderValChanged, "s"), Message(TMessage::kSliderMouseUp, "s")}));

  // Leaving without dragging shows the plain thumb and ends tracking.
  slider->OnMouseMove(TPoint(190, 5));
  // The thumb was last placed while 22 wide, at 200 - 22 = 178. Going back to the plain picture
  // doesn't move it, so x = 190 is still on it.
  EXPECT_EQ(thumb->GetTexture(), textures[1]);
  EXPECT_TRUE(root->IsMouseTracker(slider));
  EXPECT_TRUE(slider->OnMouseLeave());
  EXPECT_EQ(thumb->GetTexture(), textures[0]);
  EXPECT_FALSE(root->IsMouseTracker(slider));
}

// A drag that loses its pointer (the window lost the focus, a modal window came over it) ends
// where it is, with the release's message; a press that follows is no drag.
TEST_F(SliderTest, ADragEndsWhenThePointerGoes) {
  TSlider* slider = Make("{name = 's', w = 200, h = 10, sliderimage = 'thumb', value = 0}");
  ASSERT_TRUE(slider->OnMouseDown(TPoint(5, 5)));
  EXPECT_TRUE(slider->OnMouseMove(TPoint(95, 5)));
  const float value = slider->GetValue();
  // Drops the value message of the move above, so that only what the lost pointer causes is
  // compared.
  log.clear();
  manager.HandleEvent(MakeEvent(TEvent::kPointerGone));
  EXPECT_FALSE(slider->IsDragging());
  EXPECT_FALSE(root->IsMouseTracker(slider));
  // Losing the pointer neither resets the value nor puts back the one from before the drag.
  EXPECT_EQ(slider->GetValue(), value);
  EXPECT_EQ(log, std::vector<std::string>{Message(TMessage::kSliderMouseUp, "s")});
  // This point is on the slider, so a drag flag left set would show as a changed value.
  EXPECT_FALSE(slider->OnMouseMove(TPoint(150, 5))) << "no drag";
  EXPECT_EQ(slider->GetValue(), value);
}

TEST_F(SliderTest, AThumbAsLongAsTheSliderStaysAtTheStart) {
  TSlider* slider = Make("{w = 20, h = 10, sliderimage = 'thumb', value = 0.5}");
  // The travel is 20 - 20 = 0, so the value of 0.5 still places the thumb at 0.
  EXPECT_EQ(slider->GetThumb()->GetRect().left, 0);
  ASSERT_TRUE(slider->OnMouseDown(TPoint(3, 3)));
  EXPECT_TRUE(slider->OnMouseMove(TPoint(15, 3)));
  // With no travel OnMouseMove reports 0 instead of dividing by zero, so the drag replaces the
  // initial 0.5.
  EXPECT_EQ(slider->GetValue(), 0.0f);
}

TEST_F(SliderTest, ASecondInitChangesNothing) {
  TSlider* slider = Make("{name = 'a', w = 200, h = 10, sliderimage = 'thumb', value = 0.25}");
  // Each key differs from the first table's, so any that was read again would show below.
  Init(slider, "{name = 'b', w = 10, h = 300, sliderimage = 'wide', value = 0.75, scale = 3}");
  EXPECT_TRUE(slider->IsHorizontal());
  EXPECT_EQ(slider->GetValue(), 0.25f);
  EXPECT_EQ(slider->GetScale(), 1.0f);
  EXPECT_EQ(slider->GetThumb()->GetTexture(), textures[0]);
  // The thumb must not be added as a child a second time.
  EXPECT_EQ(slider->GetChildren().size(), 1u);
}

TEST_F(SliderTest, TheWindowManagerKnowsTheSliderType) {
  EXPECT_EQ(manager.FindWindowClass("Slider"), &TSlider::Create);
  // This slider never gets a parent, so the test has to delete it; those from Make belong to the
  // panel.
  std::unique_ptr<TWindow> made(manager.FindWindowClass("Slider")());
  EXPECT_NE(window_cast<TSlider>(made.get()), nullptr);
  EXPECT_STREQ(made->ClassName(), "TSlider");
}

// Adds a GL context for the tests that really draw. As a member it exists before SetUp and
// outlives TearDown, which deletes the renderer while the context is still there.
class SliderDrawTest : public SliderTest {
 protected:
  void TearDown() override {
    TRenderer::DeleteInstance();
    SliderTest::TearDown();
  }
  kxtest::TScopedGLContext context{64, 64};
};

TEST_F(SliderDrawTest, DrawingUsesAlphaBlendingWithoutCulling) {
  ASSERT_TRUE(context.IsValid());
  TSlider* slider = Make(
      "{w = 60, h = 5, railtop = 'cap', railmid = 'mid', railbot = 'cap', sliderimage = "
      "'thumb'}");
  TRenderer* renderer = TRenderer::GetInstance();
  const std::shared_ptr<T2dEffect> effect = renderer->Get2dEffect();
  // Both modes start out different from the ones expected, so the checks below prove that Draw
  // sets them itself.
  effect->SetBlendMode(TEffect::kBlendAdd);
  effect->SetCullMode(TEffect::kCullClockwise);
  ASSERT_TRUE(renderer->BeginDraw());
  slider->Draw();
  // Draw must have closed its own 2D section by the time it returns.
  EXPECT_FALSE(renderer->IsIn2d());
  renderer->EndDraw();
  EXPECT_EQ(effect->GetBlendMode(), TEffect::kBlendAlpha);
  EXPECT_EQ(effect->GetCullMode(), TEffect::kCullNone);
  // Start cap, middle and end cap are drawn in that order, and the effect keeps the last texture
  // it was given; both caps use textures[2].
  EXPECT_EQ(effect->GetTexture(), textures[2]) << "the end cap was drawn last";
}

}  // namespace
}  // namespace FW51
