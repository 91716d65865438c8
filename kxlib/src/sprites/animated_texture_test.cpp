#include "sprites/animated_texture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/file.h"
#include "render/proxy_texture.h"
#include "render/tile_atlas.h"
#include "render/tile_texture.h"
#include "sprites/animation_file.h"
#include "sprites/key_framed_animation.h"
#include "sprites/sprites_test_support.h"
#include "sprites/test_sheet_texture.h"

namespace FW51 {
namespace {

using testing::TSheetMaker;
using testing::TSheetTexture;

// Three 16 × 32 frames of a 64 × 32 sheet: registration points (8, 30), (8, 30) inherited,
// (7, 29); frame 1 at half alpha and moved by its transform; frame 0 with a named point.
constexpr const char* kWalkXml = R"(<sequence name="walk">
  <img name="walk.png" w="64" h="32"/>
  <framelist>
    <frame name="step1" x="0" y="0" w="16" h="32" regx="8" regy="30">
      <anchor name="hand" x="3" y="-12"/><anchor name="hand" x="9" y="9"/>
    </frame>
    <frame name="step2" x="16" y="0" w="16" h="32" alpha="0.5" xform="2 0 0 2 5 6"/>
    <frame name="step3" x="32" y="0" w="16" h="32" regx="7" regy="29" xform="1 0 0 1 0 0"/>
  </framelist>
</sequence>)";

// Adds the walk animation and its sheet to the shared sprite fixture. Sheets are found by the full
// name asked for, options included, so a test with other options must add a sheet under that
// longer name.
class AnimatedTextureTest : public testing::SpritesTest {
 protected:
  static void MakeFiles(std::initializer_list<const char*> names) {
    // The content is no valid animation. It is enough for tests that look at names and options and
    // do not load the file.
    for (const char* name : names) Write(name, "x");
  }

  // The walk animation with its sheet available as "anims/walk.png?noqueue".
  std::shared_ptr<TSheetTexture> WalkWithSheet(const char* file = "anims/walk.xml") {
    // Whatever the file is called, the sheet answers for "anims/walk.png", so an animation in
    // another folder would not find it there.
    Write(file, kWalkXml);
    auto sheet = std::make_shared<TSheetTexture>(64, 32, std::vector<TColor32>(64 * 32), "sheet");
    sheets.Add("anims/walk.png?noqueue", sheet);
    return sheet;
  }

  TSheetMaker sheets;
};

TEST_F(AnimatedTextureTest, ResolveName) {
  // Walk exists in both forms, run only as ".ani" and old only as ".anm", so the cases can tell
  // the order of the lookup.
  MakeFiles({"anims/walk.xml", "anims/walk.ani", "anims/run.ani", "anims/old.anm"});
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"Anims/Walk", "anims/walk.xml"},
      {"anims/run", "anims/run.ani"},
      {"anims/walk.ani?norotate", "anims/walk.ani?norotate"},
      {"anims/walk.xml?Mask=A", "anims/walk.xml?Mask=A"},  // options keep their case
      {"anims/none", ""},
      {"anims/old.anm", ""},  // without the setting: looked for as old.anm.xml, old.anm.ani
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TAnimatedTexture::ResolveName(c.name), str(c.expected)) << c.name;
  }
  // Switched on after the table, whose last case expects the same file not to be found.
  SetOldScript(true);
  EXPECT_EQ(TAnimatedTexture::ResolveName("Anims/Old.anm?x"), str("anims/old.anm?x"));
}

TEST_F(AnimatedTextureTest, GetFindsTheXmlFormFirstAndSharesOneTexture) {
  // This second form must lose to the ".xml" file of the same base name.
  MakeFiles({"anims/walk.ani"});
  Write("anims/walk.xml", kWalkXml);
  std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get("Anims/Walk", false);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetName(), str("anims/walk.xml"));
  EXPECT_TRUE(texture->IsKindOf(TTexture::ClassId()));
  EXPECT_TRUE(texture->IsKindOf(TAsset::ClassId()));
  EXPECT_STREQ(texture->GetClassName(), "TAnimatedTexture");
  // Nothing so far has needed the frames, so the file is still unread.
  EXPECT_EQ(texture->GetState(), TAsset::kNotLoaded);
  EXPECT_EQ(TAnimatedTexture::Get("Anims/Walk", false), texture);
  // The texture is also registered under its name without the extension.
  EXPECT_EQ(manager.GetAsset("anims/walk"), texture);

  // Still the one texture once its frames are registered.
  sheets.Add("anims/walk.png?noqueue",
             std::make_shared<TSheetTexture>(64, 32, std::vector<TColor32>(64 * 32), "sheet"));
  // Asking for the count triggers the load, which is why the sheet has to be added before this.
  EXPECT_EQ(texture->GetFrameCount(), 3);
  EXPECT_EQ(texture->GetState(), TAsset::kLoaded);
  // Loading has by now registered "anims/walk.xml[0]" to "[2]" as well; none of them may take the
  // animation's own name.
  EXPECT_EQ(TAnimatedTexture::Get("anims/walk.xml", false), texture);
  EXPECT_EQ(manager.GetAsset("anims/walk.xml"), texture);
  EXPECT_EQ(TAnimatedTexture::Get("anims/none", false), nullptr);

  // A name cached for another kind of asset is not an animated texture.
  MakeFiles({"anims/run.ani"});
  // The file exists, so the null below comes from the kind of the cached asset and not from a
  // missing file.
  const auto other = std::make_shared<TSheetTexture>(1, 1, std::vector<TColor32>(1), "x");
  manager.AddAsset("anims/run.ani", other, false);
  EXPECT_EQ(TAnimatedTexture::Get("anims/run.ani", false), nullptr);
  EXPECT_TRUE(lines.empty());
}

TEST_F(AnimatedTextureTest, OptionsAreRead) {
  MakeFiles({"anims/walk.ani"});
  // The image= value sits between two other options, which shows that it ends at the comma. The
  // file is not loaded, so the flags can only come from the name.
  const std::shared_ptr<TAnimatedTexture> texture =
      TAnimatedTexture::Get("anims/walk.ani?norotate,image=sheet.png,useframename", false);
  ASSERT_NE(texture, nullptr);
  EXPECT_TRUE(texture->IsRotationDisabled());
  EXPECT_TRUE(texture->GetData().useFrameNames);
  EXPECT_EQ(texture->GetData().imageName, str("sheet.png"));
  EXPECT_EQ(texture->GetName(), str("anims/walk.ani?norotate,image=sheet.png,useframename"));
  // Found without its options too, through the shortened name.
  EXPECT_EQ(manager.GetAsset("anims/walk.ani"), texture);
}

TEST_F(AnimatedTextureTest, AMaskThatDoesNotExistGivesNothing) {
  MakeFiles({"anims/walk.xml", "masks/m.png"});
  EXPECT_EQ(TAnimatedTexture::Get("anims/walk.xml?mask=masks/none", false), nullptr);
  // The mask may be named without its extension; the file on disk is "masks/m.png".
  EXPECT_NE(TAnimatedTexture::Get("anims/walk.xml?mask=masks/m", false), nullptr);
  // Here the value stops before ",slow", which would otherwise become part of the file name.
  EXPECT_NE(TAnimatedTexture::Get("anims/walk.xml?mask=masks/m.png,slow", false), nullptr);
}

TEST_F(AnimatedTextureTest, LoadingMakesAProxyPerFrame) {
  const std::shared_ptr<TSheetTexture> sheet = WalkWithSheet();
  const std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get("anims/walk", true);
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(texture->GetState(), TAsset::kLoaded);
  // A single request: the image is found in the animation's folder, so the bare name is not tried,
  // and the frames ask for nothing of their own.
  EXPECT_EQ(sheets.asked, std::vector<std::string>{"anims/walk.png?noqueue"});
  // Three frames share one sheet, loaded once.
  EXPECT_EQ(sheet->loads, 1);
  EXPECT_EQ(texture->GetData().sourceImage, sheet);
  EXPECT_EQ(texture->GetData().folder, str("anims/"));
  const std::vector<std::shared_ptr<TTexture>>& frames = texture->GetData().frameTextures;
  ASSERT_EQ(frames.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(frames[i], nullptr);
    EXPECT_TRUE(frames[i]->IsProxy());
    const str name = str("anims/walk.xml[") + str::Format("%d", i) + "]";
    EXPECT_EQ(frames[i]->GetName(), name + "?proxyload,slow");
    // The proxy answers to its name without the options as well.
    EXPECT_EQ(TTexture::Find(name), frames[i]);
    // Frame i starts at 16 * i: the rectangles run 0 to 16, 16 to 32 and 32 to 48.
    EXPECT_EQ(std::static_pointer_cast<TProxyTexture>(frames[i])->GetPixelRect(),
              TRect(16 * i, 0, 16 * i + 16, 32));
  }
  EXPECT_EQ(texture->GetCurrentFrameTexture(), frames[0]);
  EXPECT_EQ(texture->GetWidth(), 16u);
  EXPECT_EQ(texture->GetHeight(), 32u);
  EXPECT_TRUE(texture->HasAlpha());
  EXPECT_TRUE(lines.empty());
}

TEST_F(AnimatedTextureTest, DrawingShowsTheCurrentFrame) {
  const std::shared_ptr<TSheetTexture> sheet = WalkWithSheet();
  const std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get("anims/walk", false);
  const TDrawParams at(TVec2(100, 50), 0.8f, 1.0f, 0);

  // The texture was fetched unloaded, so this first Draw also loads it.
  texture->Draw(at);
  ASSERT_EQ(sheet->draws.size(), 1u);
  TDrawParams drawn = sheet->draws[0];
  // The registration flag comes from FrameDraw; the source rectangle is added by the frame's proxy
  // on the way to the sheet.
  EXPECT_EQ(drawn.flags, TDrawParams::kUseRegistration | TDrawParams::kUseSourceRect);
  EXPECT_EQ(drawn.sourceRect, TRect(0, 0, 16, 32));
  EXPECT_EQ(drawn.registration, TVec2(8, 30));
  EXPECT_FLOAT_EQ(drawn.alpha, 0.8f);
  EXPECT_EQ(drawn.matrix[2], TVec3(100, 50, 1));

  // Frame 1: half alpha, its transform applied before the drawing's.
  texture->SetFrame(1);
  texture->Draw(at);
  drawn = sheet->draws.back();
  EXPECT_EQ(drawn.sourceRect, TRect(16, 0, 32, 32));
  // The file gives step2 no registration point, so it carries on step1's.
  EXPECT_EQ(drawn.registration, TVec2(8, 30));
  // The caller's 0.8 times the frame's 0.5.
  EXPECT_FLOAT_EQ(drawn.alpha, 0.4f);
  EXPECT_EQ(drawn.matrix[0], TVec3(2, 0, 0));
  // The frame's shift (5, 6) is added to the position (100, 50). Had the drawing's matrix come
  // first, the scale of 2 would have doubled the position.
  EXPECT_EQ(drawn.matrix[2], TVec3(105, 56, 1));

  // Parameters with a registration point keep it.
  TDrawParams registered = at;
  registered.flags |= TDrawParams::kUseRegistration;
  registered.registration = TVec2(1, 2);
  // This frame has a point of its own, (7, 29), which must give way to the caller's.
  texture->SetFrame(2);
  texture->Draw(registered);
  EXPECT_EQ(sheet->draws.back().registration, TVec2(1, 2));
  EXPECT_EQ(sheet->draws.back().sourceRect, TRect(32, 0, 48, 32));

  // -1 shows nothing; frames the texture has not are ignored.
  const size_t draws = sheet->draws.size();
  texture->SetFrame(-1);
  texture->Draw(at);
  EXPECT_EQ(sheet->draws.size(), draws);
  EXPECT_EQ(texture->GetCurrentFrameTexture(), nullptr);
  EXPECT_EQ(texture->GetWidth(), 0u);
  // One past the last frame, then one below -1: both calls are ignored and the frame stays -1.
  texture->SetFrame(3);
  texture->SetFrame(-2);
  EXPECT_EQ(texture->GetFrame(), -1);
}

TEST_F(AnimatedTextureTest, FrameAccessors) {
  WalkWithSheet();
  const std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get("anims/walk", false);
  int x = 0;
  int y = 0;
  // The file has two anchors called "hand", at (3, -12) and (9, 9).
  EXPECT_TRUE(texture->GetFramePoint("hand", &x, &y));  // the first of that name
  EXPECT_EQ(TPoint(x, y), TPoint(3, -12));
  // Called without x and y, the lookup only tells whether the point exists.
  EXPECT_TRUE(texture->GetFramePointAt(0, "hand"));
  EXPECT_FALSE(texture->GetFramePointAt(0, "Hand"));
  // Unlike the registration point, anchors are not carried over to the next frame.
  EXPECT_FALSE(texture->GetFramePointAt(1, "hand"));
  EXPECT_FALSE(texture->GetFramePointAt(3, "hand"));
  EXPECT_EQ(texture->GetFrameRegistration(1), TPoint(8, 30));
  EXPECT_EQ(texture->GetFrameRegistration(3), TPoint(0, 0));
  // From the registration point (8, 30) of a 16 × 32 frame: 0 - 8, 0 - 30, 16 - 8 and 32 - 30.
  EXPECT_EQ(texture->GetFrameRect(0), TRect(-8, -30, 8, 2));
  EXPECT_EQ(texture->GetFrameRect(1), texture->GetFrameRect(0));
  EXPECT_EQ(texture->GetFrameRect(2), TRect(-7, -29, 9, 3));
  EXPECT_EQ(texture->GetFrameRect(-1), TRect());
  // Left and top come from frames 0 and 1, right and bottom from frame 2.
  EXPECT_EQ(texture->GetBounds(), TRect(-8, -30, 9, 3));
  // The file defines no timeline, yet "main" exists after loading; names are matched with their
  // case.
  EXPECT_NE(texture->GetAnimation("main"), nullptr);
  EXPECT_EQ(texture->GetAnimation("Main"), nullptr);
}

TEST_F(AnimatedTextureTest, TheImageOptionReplacesTheFilesImage) {
  Write("anims/walk.xml", kWalkXml);
  auto other = std::make_shared<TSheetTexture>(64, 32, std::vector<TColor32>(64 * 32), "other");
  // Added under the bare name alone, so the attempt in the animation's folder has to fail first.
  // The option itself follows "noqueue" because a texture's options go along with its image.
  sheets.Add("other.png?noqueue,image=other.png", other);
  const std::shared_ptr<TAnimatedTexture> texture =
      TAnimatedTexture::Get("anims/walk.xml?image=other.png", true);
  EXPECT_EQ(texture->GetState(), TAsset::kLoaded);
  // The texture's folder first, then the name alone.
  EXPECT_EQ(sheets.asked, (std::vector<std::string>{"anims/other.png?noqueue,image=other.png",
                                                    "other.png?noqueue,image=other.png"}));
  EXPECT_EQ(texture->GetData().sourceImage, other);
  texture->Draw(TDrawParams(TVec2(0, 0), 1, 1, 0));
  EXPECT_EQ(other->draws.size(), 1u);
}

TEST_F(AnimatedTextureTest, TheFilesMaskGoesWithTheImage) {
  Write("anims/masked.xml", R"(<s><img name="walk.png" mask="walkmask.png"/>
    <framelist><frame w="4" h="4"/></framelist></s>)");
  // Without the mask's file there is no source image.
  Write("anims/walk.png", "not decoded here");
  // The image file exists but its mask does not, in the folder or by the bare name, so both
  // attempts fail and the load with them.
  std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get("anims/masked", true);
  EXPECT_EQ(texture->GetState(), TAsset::kLoadFailed);
  EXPECT_EQ(manager.GetAsset("anims/walk.png?alpha,noqueue?mask=anims/walkmask.png"), nullptr);
}

TEST_F(AnimatedTextureTest, FramesNamedAfterTheirFrames) {
  Write("ui/buttons.xml", R"(<s><img name="buttons.png"/><framelist>
    <frame name="buttons:play.png" w="8" h="8"/><frame name="stop" x="8" w="8" h="8"/>
    </framelist></s>)");
  // The animation's option is part of the image's name here as well, so the sheet must be added
  // with it.
  sheets.Add("ui/buttons.png?noqueue,useframename",
             std::make_shared<TSheetTexture>(16, 8, std::vector<TColor32>(16 * 8), "buttons"));
  const std::shared_ptr<TAnimatedTexture> texture =
      TAnimatedTexture::Get("ui/buttons.xml?useframename", true);
  ASSERT_EQ(texture->GetState(), TAsset::kLoaded);
  // The ":" became a "/" and the extension was cut off, with the animation's folder in front.
  EXPECT_EQ(TTexture::Get("ui/buttons/play"), texture->GetData().frameTextures[0]);
  // Without a dot in the frame's name there is nothing to cut.
  EXPECT_EQ(TTexture::Get("ui/stop"), texture->GetData().frameTextures[1]);
  // The record keeps the replaced separator but also its extension; only the texture's name loses
  // that.
  EXPECT_EQ(texture->GetData().frames[0].name, str("buttons/play.png"));
}

TEST_F(AnimatedTextureTest, ProxyLoadMakesNoFrameTextures) {
  WalkWithSheet();
  // The texture's options go with the image.
  sheets.Add("anims/walk.png?noqueue,proxyload",
             std::make_shared<TSheetTexture>(64, 32, std::vector<TColor32>(64 * 32), "sheet"));
  // Create is used directly, since Get with load true would load the texture at once and hide the
  // state checked next.
  const std::shared_ptr<TAnimatedTexture> texture =
      TAnimatedTexture::Create("anims/walk.xml?proxyload", true);
  EXPECT_EQ(texture->GetState(), TAsset::kNotLoaded);
  EXPECT_EQ(texture->GetFrameCount(), 3);
  EXPECT_EQ(texture->GetState(), TAsset::kLoaded);
  // The frames were read and the sheet loaded, but "proxyload" skips the step that builds the
  // textures.
  EXPECT_TRUE(texture->GetData().frameTextures.empty());
  EXPECT_EQ(texture->GetCurrentFrameTexture(), nullptr);
}

TEST_F(AnimatedTextureTest, FailedLoadsKeepWhatWasRead) {
  Write("anims/walk.xml", kWalkXml);  // no sheet for it
  const std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get("anims/walk", true);
  EXPECT_EQ(texture->GetState(), TAsset::kLoadFailed);
  // The file was read before the image failed, so its frames remain; asking for them does not
  // start another load.
  EXPECT_EQ(texture->GetFrameCount(), 3);
  EXPECT_EQ(texture->GetCurrentFrameTexture(), nullptr);
  // There is a frame record but no texture for it, so drawing must quietly do nothing.
  texture->Draw(TDrawParams(TVec2(0, 0), 1, 1, 0));

  Write("anims/broken.xml", "<s/>");
  const std::shared_ptr<TAnimatedTexture> broken = TAnimatedTexture::Get("anims/broken", true);
  EXPECT_EQ(broken->GetState(), TAsset::kLoadFailed);
  // One message in total: the missing sheet of the first animation adds none.
  EXPECT_EQ(lines,
            std::vector<std::string>{"Animation anims/broken.xml does not contain an img node"});
}

TEST_F(AnimatedTextureTest, TheAssetManagerMakesAnimatedTextures) {
  WalkWithSheet();
  std::string ani;
  // Loaded at once because its data is written out below as the other two file forms.
  const std::shared_ptr<TAnimatedTexture> walk = TAnimatedTexture::Get("anims/walk", true);
  ASSERT_TRUE(BuildAni(walk->GetData(), ani));
  Write("anims/run.ani", ani);
  const std::shared_ptr<TAsset> asset = manager.LoadAsset("anims/run.ani", false, false);
  ASSERT_NE(asset, nullptr);
  // The manager returns a plain asset; this check is what makes the cast on the next line valid.
  ASSERT_TRUE(asset->IsKindOf(TAnimatedTexture::ClassId()));
  EXPECT_EQ(std::static_pointer_cast<TAnimatedTexture>(asset)->GetFrameCount(), 3);

  // The older form, with the setting on.
  SetOldScript(true);
  std::string anm;
  ASSERT_TRUE(BuildAnm(walk->GetData(), 2, anm));
  Write("anims/old.anm", anm);
  const std::shared_ptr<TAsset> old = manager.LoadAsset("anims/old.anm", false, false);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(std::static_pointer_cast<TAnimatedTexture>(old)->GetFrameCount(), 3);
}

TEST_F(AnimatedTextureTest, FramesOfAnAtlasAreItsTiles) {
  // The manager needs this loader before it can open the ".tal" file below.
  TTileAtlas::RegisterAssetLoader();
  TTileAtlasIndex index;
  index.tileNames = {"walk1", "walk2"};
  index.cells = {0, 1};
  index.firstPageSizes = {32};
  index.pageSizes = {32};
  index.pageNames = {"page0.png"};
  TTileAtlasPiece piece;
  piece.tileWidth = piece.width = 16;
  piece.tileHeight = piece.height = 32;
  TTileAtlasPiece second = piece;
  // Two 16 × 32 tiles side by side: the second begins where the first ends, on a page 32 wide.
  second.x = 16;
  index.pieces = {piece, second};
  Write("atlas/coords.tal", index.Write());
  // The atlas has to be in place before the animation loads, since the first frame's name is
  // looked up among its tiles then.
  const std::shared_ptr<TAsset> atlas = manager.LoadAsset("atlas/coords.tal", true, false);
  ASSERT_NE(atlas, nullptr);

  Write("anims/tiled.xml", R"(<s><img name="nowhere.png"/><framelist>
    <frame name="walk1.png" w="16" h="32"/><frame name="walk2.png" w="16" h="32"/>
    <frame name="nothing.png"/></framelist></s>)");
  // No sheet was added for "nowhere.png", so this load would fail if the source image were needed.
  const std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get("anims/tiled", true);
  ASSERT_EQ(texture->GetState(), TAsset::kLoaded);
  // No source image is asked for.
  for (const std::string& name : sheets.asked) EXPECT_EQ(name.find("nowhere"), std::string::npos);
  EXPECT_EQ(texture->GetData().sourceImage, nullptr);
  EXPECT_TRUE(texture->HasAlpha());
  const auto& frames = texture->GetData().frameTextures;
  ASSERT_EQ(frames.size(), 3u);
  // The frame is called "walk1.png" and the tile "walk1", yet both lead to the same texture.
  EXPECT_EQ(frames[0], TTileTextureDescriptor::FindByName("walk1")->GetTileTexture());
  EXPECT_EQ(frames[1], TTileTextureDescriptor::FindByName("walk2")->GetTileTexture());
  // This name is no tile. The frame keeps a null entry, so the list still has three.
  EXPECT_EQ(frames[2], nullptr);
}

}  // namespace
}  // namespace FW51
