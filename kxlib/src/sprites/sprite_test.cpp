/*
 * Exercises sprite trees from the outside: drawing order and depth limits, how parameters, bounds
 * and hits pass between parent and child, upkeep of the child list, name search, setup from Lua
 * tables, and the live count. Textures that append their names to a log held by the fixture turn
 * drawing into a comparable list, so the log has to be cleared between two draws in one test. A
 * depth of 0 means the sprite alone, and -1 sets no limit.
 */
#include "sprites/sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/platform.h"
#include "render/test_texture.h"
#include "script/lua_table.h"
#include "script/script.h"
#include "script/window_style.h"

namespace FW51 {
namespace {

using testing::TTestTexture;

// Draws go to one log, in order, by texture name.
class TLoggingTexture : public TTestTexture {
 public:
  TLoggingTexture(const str& name, std::vector<std::string>& log)
      : TTestTexture(10, 10, name), log(log) {}
  void Draw(const TDrawParams& params) override {
    TTestTexture::Draw(params);
    log.emplace_back(GetName().c_str());
  }
  std::vector<std::string>& log;
};

// GoogleTest makes a new fixture for each test, so the log and the Lua state start fresh every
// time.
class SpriteTest : public ::testing::Test {
 protected:
  std::shared_ptr<TSprite> Logged(int layer, const char* name) {
    auto sprite = TSprite::Create(layer, std::make_shared<TLoggingTexture>(name, log));
    sprite->SetName(name);
    return sprite;
  }
  // Init with the Lua table the text returns.
  void Init(TSprite& sprite, const char* table) {
    script.DoLuaString(str("return ") + table, -1, 1);
    TLuaTable attributes(script.GetLuaState());
    sprite.Init(TWindowStyle(&attributes));
  }

  std::vector<std::string> log;
  TScript script;
  // Neutral root parameters: no offset, full alpha, scale 1 and no flags, so results show the
  // sprites' own values alone.
  const TDrawParams origin{TVec2(0, 0), 1.0f, 1.0f, 0};
};

TEST_F(SpriteTest, ChildrenDrawAroundTheParentsTextureByLayer) {
  auto parent = Logged(0, "parent");
  // Added out of order, so the expected sequence has to come from sorting. Layers below 0 go
  // before the parent's own texture, 0 and above after it.
  for (const auto& [layer, name] : {std::pair{3, "3"}, {-1, "-1"}, {0, "0"}, {-2, "-2"}}) {
    parent->AddChild(Logged(layer, name));
  }
  parent->Draw(origin, -1);
  EXPECT_EQ(log, (std::vector<std::string>{"-2", "-1", "parent", "0", "3"}));

  // Depth 0: the sprite's own texture; depth 1: not the grandchildren.
  parent->FindChild("3", 1)->AddChild(Logged(-5, "grandchild"));
  log.clear();
  parent->Draw(origin, 0);
  EXPECT_EQ(log, std::vector<std::string>{"parent"});
  log.clear();
  parent->Draw(origin, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"-2", "-1", "parent", "0", "3"}));
  log.clear();
  // The grandchild's layer of -5 counts only among the children of "3": it comes right before "3",
  // not ahead of "-2".
  parent->Draw(origin, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"-2", "-1", "parent", "0", "grandchild", "3"}));

  // An invisible sprite hides its subtree.
  parent->FindChild("3", 1)->SetVisible(false);
  log.clear();
  parent->Draw(origin, -1);
  EXPECT_EQ(log, (std::vector<std::string>{"-2", "-1", "parent", "0"}));
}

TEST_F(SpriteTest, ParametersCombineWithTheParents) {
  auto parent = TSprite::Create(0);
  auto child = Logged(0, "child");
  parent->AddChild(child);
  parent->GetParams() = TDrawParams(TVec2(100, 50), 0.5f, 2.0f, TDrawParams::kFlipHorizontal);
  parent->GetParams().blendMode = 3;
  child->GetParams() = TDrawParams(TVec2(10, 0), 0.5f, 1.0f, TDrawParams::kFlipVertical);
  child->GetParams().tint = TColor(1, 0, 0, 1);
  TDrawParams root = origin;
  root.flags = TDrawParams::kFlipHorizontal | TDrawParams::kUseSourceRect;
  parent->Draw(root, -1);

  const auto& draws = static_cast<TTestTexture&>(*child->GetTexture()).draws;
  ASSERT_EQ(draws.size(), 1u);
  const TDrawParams& drawn = draws[0];
  // Own matrix first, then the parent's: (10, 0) scaled by 2 and moved to (100, 50).
  EXPECT_EQ(TransformPoint2d(TVec2(0, 0), drawn.matrix), TVec2(120, 50));
  // Root 1.0 times parent 0.5 times child 0.5.
  EXPECT_FLOAT_EQ(drawn.alpha, 0.25f);
  // The root's and the parent's flips in x cancel out; only flips are passed on.
  EXPECT_EQ(drawn.flags, TDrawParams::kFlipVertical);
  EXPECT_EQ(drawn.tint, TColor(1, 0, 0, 1));
  // The child sets no blend mode of its own, so the parent's 3 reaches it.
  EXPECT_EQ(drawn.blendMode, 3);
}

TEST_F(SpriteTest, BoundsAndHits) {
  auto parent = TSprite::Create(0);
  EXPECT_EQ(parent->GetBounds(origin, -1), TSprite::kEmptyBounds);
  EXPECT_FALSE(parent->HitTest(0, 0, origin, -1, -1));

  // A 10 × 10 texture centred on (20, 30): 15 to 25, 25 to 35.
  auto child = TSprite::Create(0, TTestTexture::Make(10, 10));
  child->SetPosition(TVec2(20, 30));
  parent->AddChild(child);
  EXPECT_EQ(parent->GetBounds(origin, -1), TRect(15, 25, 25, 35));
  EXPECT_EQ(parent->GetBounds(origin, 0), TSprite::kEmptyBounds);
  // Left and top edges belong to the box, right and bottom edges do not: x = 24 hits and x = 25
  // misses, y = 34 hits and y = 35 misses.
  const struct {
    int x;
    int y;
    bool hit;
  } points[] = {{15, 25, true}, {24, 34, true}, {25, 30, false}, {20, 35, false}, {14, 30, false}};
  for (const auto& p : points) {
    EXPECT_EQ(parent->HitTest(p.x, p.y, origin, -1, -1), p.hit) << p.x << "," << p.y;
  }
  // Invisible: never hit, but still counted in its parent's bounds.
  child->SetVisible(false);
  EXPECT_FALSE(child->HitTest(20, 30, origin, -1, -1));
  EXPECT_EQ(parent->GetBounds(origin, -1), TRect(15, 25, 25, 35));
  // The parent is still hit at a point that only its invisible child covers, in line with the
  // bounds above.
  EXPECT_TRUE(parent->HitTest(20, 30, origin, -1, -1));
}

TEST_F(SpriteTest, ChildList) {
  auto a = TSprite::Create(0);
  auto b = TSprite::Create(0);
  auto child = TSprite::Create(1);
  a->AddChild(child);
  a->AddChild(child);
  EXPECT_EQ(a->GetChildren().size(), 1u);
  // A sprite has one parent at a time: joining b takes it out of a's list.
  b->AddChild(child);
  EXPECT_TRUE(a->GetChildren().empty());
  EXPECT_EQ(child->GetParent(), b.get());
  // A sprite cannot become its own ancestor's child.
  child->AddChild(b);
  EXPECT_TRUE(child->GetChildren().empty());
  child->AddChild(child);
  EXPECT_TRUE(child->GetChildren().empty());

  auto low = TSprite::Create(0);
  b->AddChild(low);
  EXPECT_EQ(b->GetChildren().front(), low);
  low->SetLayer(5, true);  // stale until the next sort
  EXPECT_EQ(b->GetChildren().front(), low);
  b->SortChildren();
  EXPECT_EQ(b->GetChildren().back(), low);
  // Without the second argument the parent sorts at once, so no SortChildren call is needed.
  low->SetLayer(-1);
  EXPECT_EQ(b->GetChildren().front(), low);
  TSprite::Create(0)->SetLayer(4);  // no parent: nothing to sort

  EXPECT_FALSE(a->RemoveChild(child));
  EXPECT_TRUE(b->RemoveChild(child));
  EXPECT_EQ(child->GetParent(), nullptr);
}

TEST_F(SpriteTest, FindChild) {
  auto root = TSprite::Create(0);
  auto child = TSprite::Create(0);
  auto grandchild = TSprite::Create(0);
  root->SetName("root");
  child->SetName("child");
  grandchild->SetName("deep");
  root->AddChild(child);
  child->AddChild(grandchild);
  EXPECT_EQ(root->FindChild("root", 0), root);
  // Depth 0 compares only the sprite itself, and each level down uses up one step, so 1 reaches
  // "child" but not "deep".
  EXPECT_EQ(root->FindChild("child", 0), nullptr);
  EXPECT_EQ(root->FindChild("child", 1), child);
  EXPECT_EQ(root->FindChild("deep", 1), nullptr);
  EXPECT_EQ(root->FindChild("deep", -1), grandchild);
  EXPECT_EQ(root->FindChild("Deep", -1), nullptr);
}

TEST_F(SpriteTest, InitReadsTheAttributeTable) {
  auto parent = TSprite::Create(0);
  auto sprite = TSprite::Create(0);
  parent->AddChild(sprite);
  // A sibling on layer 1 gives the new layer something to pass: the sprite must move behind it
  // once Init sets layer 2.
  parent->AddChild(TSprite::Create(1));
  Init(*sprite, R"({ name = "hero", layer = 2.7, visible = false, alpha = 0.5, flags = 3,
                     tint = { 1, 0.5 }, x = 10, y = 20, scale = 2, rotate = 0 })");
  EXPECT_EQ(sprite->GetName(), str("hero"));
  EXPECT_EQ(sprite->GetLayer(), 2);
  EXPECT_EQ(parent->GetChildren().back(), sprite);
  EXPECT_FALSE(sprite->IsVisible());
  EXPECT_EQ(sprite->GetParams().alpha, 0.5f);
  EXPECT_EQ(sprite->GetParams().flags, 3);
  EXPECT_EQ(sprite->GetParams().tint, TColor(1, 0.5f, 1, 1));
  EXPECT_EQ(sprite->GetPosition(), TVec2(10, 20));
  EXPECT_EQ(sprite->GetParams().matrix[0], TVec3(2, 0, 0));

  // Scale and rotation add to the matrix there is; the position is written last.
  Init(*sprite, R"({ rotate = 1.5707963 })");
  // A quarter turn carries the scaled row (2, 0) to (0, 2). The tolerance covers the rounded half
  // pi and float error.
  EXPECT_NEAR(sprite->GetParams().matrix[0].y, 2.0f, 1e-5);
  // The table gives no x or y, and they count as 0, so the earlier (10, 20) is overwritten;
  // visible likewise falls back to true.
  EXPECT_EQ(sprite->GetPosition(), TVec2(0, 0));
  EXPECT_TRUE(sprite->IsVisible());

  // A matrix table replaces everything, also the position.
  Init(*sprite, R"({ matrix = { 1, 2, 3, 4 }, x = 50 })");
  EXPECT_EQ(sprite->GetParams().matrix[0], TVec3(1, 2, 0));
  EXPECT_EQ(sprite->GetParams().matrix[1], TVec3(3, 4, 0));
  EXPECT_EQ(sprite->GetPosition(), TVec2(0, 0));
}

TEST_F(SpriteTest, GeometryPlacesTheSpriteAtTheRectanglesCentre) {
  // The centre is the offset plus half the size: 100x50+10+20 gives (10 + 50, 20 + 25) = (60, 45).
  // A number may be hexadecimal: 0x10x8 is 16 by 8, so +1+2 gives (1 + 8, 2 + 4) = (9, 6). Missing
  // parts count as 0, so 7y is a width of 7 centred at 3.5.
  const struct {
    const char* geometry;
    TVec2 position;
  } cases[] = {
      {"100x50+10+20", {60, 45}},
      {"100", {50, 0}},
      {"100x50-10-20", {40, 5}},
      {"0x10x8+1+2", {9, 6}},
      {"100x50", {50, 25}},
      {"7y", {3.5f, 0}},
      {"", {0, 0}},
      {"x", {0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(GeometryCentre(c.geometry), c.position) << c.geometry;
  auto sprite = TSprite::Create(0);
  Init(*sprite, R"({ geometry = "100x50+10+20", x = 1, y = 2 })");
  EXPECT_EQ(sprite->GetPosition(), TVec2(60, 45));
}

TEST_F(SpriteTest, InitSetsTheImageOfThatName) {
  TAssetManager manager;
  TAssetManager::SetInstance(&manager);
  auto texture = TTestTexture::Make(4, 4, "hero");
  // Registered with an extension but asked for without one; the sprite must end up with this very
  // object.
  manager.AddAsset("hero.png", texture, true);
  auto sprite = TSprite::Create(0);
  Init(*sprite, R"({ image = "hero" })");
  EXPECT_EQ(sprite->GetTexture(), texture);
  // The manager is a local, so the global pointer has to be cleared before it goes out of scope.
  TAssetManager::SetInstance(nullptr);
}

TEST_F(SpriteTest, TheLiveCountFollowsSprites) {
  // Counts are compared with the starting value, as the count covers the whole class and need not
  // be 0 here.
  const int before = TSprite::GetLiveCount();
  {
    auto parent = TSprite::Create(0);
    // Only the parent holds this child, so the end of the block destroys both.
    parent->AddChild(TSprite::Create(0));
    EXPECT_EQ(TSprite::GetLiveCount(), before + 2);
    EXPECT_EQ(TPlatform::GetSetting("current_sprite_count", ""), str::Format("%d", before + 2));
  }
  EXPECT_EQ(TSprite::GetLiveCount(), before);
  EXPECT_EQ(TPlatform::GetSetting("current_sprite_count", ""), str::Format("%d", before));
}

TEST_F(SpriteTest, ClassIds) {
  std::shared_ptr<TSprite> sprite = TSprite::CreateFromClassId(TSprite::ClassId());
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->GetLayer(), 0);
  EXPECT_STREQ(sprite->ClassName(), "TSprite");
  EXPECT_TRUE(sprite->IsKindOf(TSprite::ClassId()));
  EXPECT_EQ(TSprite::CreateFromClassId(nullptr), nullptr);
}

}  // namespace
}  // namespace FW51
