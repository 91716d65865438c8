/*
 * Checks the geometry a texture computes for drawing, its class identity, the lookup of textures
 * by name and the table of texture flags. The geometry tests need no renderer: they pass draw
 * parameters to GetQuad and compare four corners and the texture coordinates. The lookup and flags
 * tests touch process-wide state, namely the asset manager instance, the file texture maker and
 * the working folder, so their fixtures install it before each test and put it back afterwards.
 */
#include "render/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/platform.h"
#include "render/test_texture.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

using testing::TTestTexture;

// What GetQuad fills in. An unflipped, unrotated quad lists its corners as top left, top right,
// bottom right, bottom left, with y growing downwards.
struct TQuad {
  TVec2 corners[4];
  TUvRect uv;
};

TQuad QuadOf(TTexture& texture, const TDrawParams& params) {
  TQuad quad;
  texture.GetQuad(params, quad.corners, &quad.uv);
  return quad;
}

// Compares in order, so a mirrored quad that covers the same area still differs. The tolerance of
// 1e-4 absorbs float rounding, such as that from the sine and cosine of a rotation.
void ExpectCorners(const TQuad& quad, std::vector<TVec2> expected) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(quad.corners[i].x, expected[i].x, 1e-4) << "corner " << i;
    EXPECT_NEAR(quad.corners[i].y, expected[i].y, 1e-4) << "corner " << i;
  }
}

TEST(DrawParamsTest, ConstructorPlacesAndScales) {
  const TDrawParams plain(TVec2(100, 50), 0.5f, 1.0f, 0x08);
  EXPECT_EQ(plain.matrix[0], TVec3(1, 0, 0));
  EXPECT_EQ(plain.matrix[1], TVec3(0, 1, 0));
  // The position sits in the third row of the matrix.
  EXPECT_EQ(plain.matrix[2], TVec3(100, 50, 1));
  EXPECT_EQ(plain.alpha, 0.5f);
  EXPECT_EQ(plain.flags, 0x08);
  EXPECT_EQ(plain.tint, TColor(1, 1, 1, 1));
  EXPECT_EQ(plain.registration, TVec2(0, 0));
  EXPECT_EQ(plain.sourceRect, TRect(0, 0, 0, 0));
  EXPECT_EQ(plain.blendMode, -1);

  const TDrawParams scaled(TVec2(-3, 4), 1.0f, 2.5f, 0);
  // The scale goes into the first two rows only; the translation row stays (-3, 4), so scaling
  // does not move the position.
  EXPECT_EQ(scaled.matrix[0], TVec3(2.5f, 0, 0));
  EXPECT_EQ(scaled.matrix[1], TVec3(0, 2.5f, 0));
  EXPECT_EQ(scaled.matrix[2], TVec3(-3, 4, 1));
}

TEST(TextureTest, QuadIsCentredOnThePosition) {
  auto texture = TTestTexture::Make(64, 32);
  const TQuad quad = QuadOf(*texture, TDrawParams(TVec2(100, 50), 1, 1, 0));
  // Half of 64 x 32 is taken off and added around (100, 50): x runs from 68 to 132 and y from 34
  // to 66.
  ExpectCorners(quad, {{68, 34}, {132, 34}, {132, 66}, {68, 66}});
  EXPECT_EQ(quad.uv, (TUvRect{0, 0, 1, 1}));
}

TEST(TextureTest, QuadFlagsTable) {
  auto texture = TTestTexture::Make(64, 32);
  // Flag bits as the cases use them: 0x01 and 0x02 mirror, 0x04 uses the source rectangle, 0x08
  // takes the registration point as origin, 0x10 flips in place and 0x20 marks a rotated source.
  // With registration (10, 4) the left edge is 100 - 10 = 90 and the right 90 + 64 = 154.
  // Mirroring about that point turns the offsets -10 and 54 into 10 and -54, giving 110 and 46,
  // while in place the 90 to 154 span is kept and only the corner order changes.
  struct TCase {
    const char* what;
    int flags;
    TRect source;
    TVec2 registration;
    std::vector<TVec2> corners;
  } cases[] = {
      // Mirroring about a centred origin swaps left and right.
      {"flip h", 0x01, {}, {}, {{132, 34}, {68, 34}, {68, 66}, {132, 66}}},
      {"flip v", 0x02, {}, {}, {{68, 66}, {132, 66}, {132, 34}, {68, 34}}},
      // With the registration point as origin, mirroring happens about that point...
      {"registration", 0x08, {}, {10, 4}, {{90, 46}, {154, 46}, {154, 78}, {90, 78}}},
      {"registration flip h", 0x09, {}, {10, 4}, {{110, 46}, {46, 46}, {46, 78}, {110, 78}}},
      // ...unless the flip is in place.
      {"in place flip h", 0x19, {}, {10, 4}, {{154, 46}, {90, 46}, {90, 78}, {154, 78}}},
      {"in place flip v", 0x1A, {}, {10, 4}, {{90, 78}, {154, 78}, {154, 46}, {90, 46}}},
      {"source rect", 0x04, {16, 0, 48, 32}, {}, {{84, 34}, {116, 34}, {116, 66}, {84, 66}}},
      // A rotated source rectangle is drawn with width and height exchanged, starting top right.
      {"rotated source", 0x24, {0, 0, 10, 20}, {}, {{110, 45}, {110, 55}, {90, 55}, {90, 45}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TDrawParams params(TVec2(100, 50), 1, 1, c.flags);
    params.sourceRect = c.source;
    params.registration = c.registration;
    ExpectCorners(QuadOf(*texture, params), c.corners);
  }
}

TEST(TextureTest, SourceRectGivesItsTextureCoordinates) {
  auto texture = TTestTexture::Make(64, 32);
  TDrawParams params(TVec2(0, 0), 1, 1, 0x04);
  params.sourceRect = TRect(16, 0, 48, 32);
  const TQuad quad = QuadOf(*texture, params);
  // The rectangle is divided by the texture size: 16 / 64 = 0.25, 48 / 64 = 0.75 and 32 / 32 = 1.
  EXPECT_EQ(quad.uv, (TUvRect{0.25f, 0, 0.75f, 1}));
  EXPECT_FLOAT_EQ(quad.corners[1].x - quad.corners[0].x, 32);
  EXPECT_FLOAT_EQ(quad.corners[2].y - quad.corners[1].y, 32);

  TVec2 corners[4];
  texture->GetQuad(params, corners, nullptr);  // no uv wanted
  // The quad is centred on the rectangle's own width of 32, not on the texture's 64, so it starts
  // at -16.
  EXPECT_FLOAT_EQ(corners[0].x, -16);
}

TEST(TextureTest, ScaleAndRotationTransformTheCorners) {
  auto texture = TTestTexture::Make(20, 10);
  TDrawParams params(TVec2(50, 50), 1, 2.0f, 0);
  // The rotation acts on the scaled offsets and leaves the position at (50, 50). The first
  // corner's offset (-20, -10) becomes (10, -20), which lands on (60, 30).
  params.matrix.Rotate(std::numbers::pi_v<float> / 2);
  // (-10, -5) scaled to (-20, -10), turned a quarter: (x, y) -> (-y, x).
  ExpectCorners(QuadOf(*texture, params), {{60, 30}, {60, 70}, {40, 70}, {40, 30}});
}

TEST(TextureTest, DrawAtDrawsOnlyInside2dMode) {
  auto texture = TTestTexture::Make(8, 8);
  // There is no renderer at all here, so no 2D mode either.
  texture->DrawAt(1, 2, 0.5f, 1, 0, 0);
  EXPECT_TRUE(texture->draws.empty());
}

TEST(TextureTest, ClassIdentity) {
  auto texture = TTestTexture::Make(8, 8);
  // The qualified call bypasses virtual dispatch, so the base class answers even though the object
  // is of a derived test class.
  EXPECT_STREQ(texture->TTexture::GetClassName(), "TTexture");
  EXPECT_TRUE(texture->IsKindOf(TTexture::ClassId()));
  EXPECT_TRUE(texture->IsKindOf(TAsset::ClassId()));
  EXPECT_TRUE(texture->IsA(TTexture::ClassId()));
  // Class ids are compared as plain addresses; the address of an unrelated function stands for a
  // class the texture does not belong to.
  EXPECT_FALSE(texture->IsKindOf(reinterpret_cast<const void*>(&QuadOf)));
  EXPECT_FALSE(texture->IsProxy());
  EXPECT_FALSE(texture->IsSurface());
  EXPECT_FALSE(texture->IsRotated());
  EXPECT_FALSE(texture->IsRotationDisabled());
  EXPECT_FALSE(texture->IsLocked());
}

// Runs each test with its own asset manager installed as the process-wide instance. TearDown has
// to uninstall it, since the manager is a member and dies with the fixture, which would leave the
// instance pointer dangling.
class TextureLookupTest : public ::testing::Test {
 protected:
  void SetUp() override { TAssetManager::SetInstance(&mManager); }
  void TearDown() override {
    TTexture::SetFileTextureMaker(mSavedMaker);
    TAssetManager::SetInstance(nullptr);
  }

  // Stands in for reading a file: records the name asked for and returns a 4 x 4 texture carrying
  // that name.
  static std::shared_ptr<TTexture> MakeFromFile(const str& name) {
    sMade.push_back(name.c_str());
    return TTestTexture::Make(4, 4, name);
  }

  TAssetManager mManager;
  // The initialiser removes the current maker and keeps it for TearDown, so each test starts with
  // none installed.
  TTexture::TFileTextureMaker mSavedMaker = TTexture::SetFileTextureMaker(nullptr);
  // Static because the maker is a static function with no fixture to reach. It outlives a single
  // test, so tests clear it before comparing its contents.
  static inline std::vector<std::string> sMade;
};

TEST_F(TextureLookupTest, FindAndGetUseTheCacheFirst) {
  auto cached = TTestTexture::Make(4, 4, "hero.png");
  mManager.AddAsset("hero.png", cached, false);
  mManager.AddAsset("sound", std::make_shared<TAsset>(), false);

  EXPECT_EQ(TTexture::Find("hero.png"), cached);
  EXPECT_EQ(TTexture::Find("hero"), nullptr);   // exact names only
  EXPECT_EQ(TTexture::Find("sound"), nullptr);  // not a texture
  EXPECT_EQ(TTexture::Get("hero.png"), cached);
  // Nothing makes file textures: an uncached name gives none.
  EXPECT_EQ(TTexture::Get("villain.png"), nullptr);

  sMade.clear();
  TTexture::SetFileTextureMaker(MakeFromFile);
  EXPECT_EQ(TTexture::Get("hero.png"), cached);
  // The part after "?" is passed on with the name; the maker sees the whole string. The cached
  // "hero.png" asked for before it must not reach the maker, which is why a single name is
  // recorded.
  std::shared_ptr<TTexture> made = TTexture::Get("villain.png?slow");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetName(), "villain.png?slow");
  EXPECT_EQ(sMade, std::vector<std::string>{"villain.png?slow"});
}

TEST_F(TextureLookupTest, TextureFilesLoadThroughTheAssetManager) {
  TTexture::SetFileTextureMaker(MakeFromFile);
  // Every extension must have a loader registered, and each loader must end in the installed
  // maker, so no image data is needed.
  for (const char* extension : {"jpg", "png", "jp2", "pvr", "pvz", "pv7", "wbp"}) {
    SCOPED_TRACE(extension);
    const TAssetManager::TLoader loader = TAssetManager::FindLoader(extension);
    ASSERT_NE(loader, nullptr);
    std::shared_ptr<TAsset> asset = loader(str("a.") + extension);
    ASSERT_NE(asset, nullptr);
    EXPECT_TRUE(asset->IsKindOf(TTexture::ClassId()));
  }
  // The file has to exist so that a name without an extension can be resolved to ".png". Its
  // contents do not matter because the maker never opens it.
  ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/pics/hero.png", "not read here"));
  sMade.clear();
  const str base = str("::") + kxtest::AssetDir().c_str() + "/pics/hero";
  std::shared_ptr<TAsset> hero = mManager.LoadAsset(base + "?mipmap", false, true);
  ASSERT_NE(hero, nullptr);
  // The extension found is inserted before the options: base + "?mipmap" becomes base +
  // ".png?mipmap".
  EXPECT_EQ(sMade, std::vector<std::string>{(base + ".png?mipmap").c_str()});
  // The cache key is the name as asked for without its options, and without the extension that was
  // found.
  EXPECT_EQ(TTexture::Find(base), hero);
}

// The flags file is read from "assets/" below the working folder (the resource folder).
class TextureFlagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The working folder belongs to the whole process, so it is saved here and restored in
    // TearDown to keep later tests from resolving relative paths elsewhere.
    mSaved = std::filesystem::current_path();
    std::filesystem::current_path(kxtest::TempRoot());
  }
  void TearDown() override { std::filesystem::current_path(mSaved); }

  std::filesystem::path mSaved;
};

TEST_F(TextureFlagsTest, LoadsOneEntryPerChild) {
  // The element name plays no part, as the "whatever" entry shows, and an entry without a name
  // attribute is stored under the empty name. Four entries with "hero" twice leave three in the
  // table.
  ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/textureflags.xml",
                                "<textures>\n"
                                "  <t name=\"hero\" flags=\"565\"/>\n"
                                "  <whatever name=\"map/bg\" flags=\"slow,noalpha\"/>\n"
                                "  <t flags=\"mipmap\"/>\n"
                                "  <t name=\"hero\" flags=\"4444\"/>\n"
                                "</textures>\n"));
  TTexture::LoadTextureFlags();
  EXPECT_EQ(TTexture::GetTextureFlags("hero"), "4444");  // the later entry wins
  EXPECT_EQ(TTexture::GetTextureFlags("map/bg"), "slow,noalpha");
  EXPECT_EQ(TTexture::GetTextureFlags(""), "mipmap");
  // An unknown name gives an empty string, the same answer as an entry with no flags.
  EXPECT_EQ(TTexture::GetTextureFlags("other"), "");
  EXPECT_EQ(TTexture::GetTextureFlagsTable().size(), 3u);
}

TEST_F(TextureFlagsTest, MissingOrBrokenFileReadsNothing) {
  // The table is static and can already hold entries from an earlier load, so the test compares
  // with the count before it instead of with zero.
  const size_t before = TTexture::GetTextureFlagsTable().size();
  TTexture::LoadTextureFlags();  // no file
  EXPECT_EQ(TTexture::GetTextureFlagsTable().size(), before);
  // The closing tag of the root is absent. The one complete child before the error must not be
  // taken over either.
  ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/textureflags.xml",
                                "<textures><t name=\"broken\" flags=\"x\"/>"));
  TTexture::LoadTextureFlags();
  EXPECT_EQ(TTexture::GetTextureFlags("broken"), "");
  EXPECT_EQ(TTexture::GetTextureFlagsTable().size(), before);
}

}  // namespace
}  // namespace FW51
