// Every effect kind through model-file messages: the layers each writes and reads, and the
// kinds TEffect::CreateFromMessage makes.
#include "render/effect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_manager.h"
#include "core/file.h"
#include "core/system.h"
#include "models/3d_effect.h"
#include "models/f3d_test_fixtures.h"
#include "models/inking_effect.h"
#include "models/toon_shading_effect.h"
#include "render/test_images.h"
#include "render/texture.h"

namespace FW51 {
namespace {

constexpr const char* kLoneBasic =
    "An un-subclassed TBasicEffect was found in the f3d file.  TBasicEffects cannot be "
    "instantiated.";

// Gives each test its own asset manager and catches the trace lines, so a test can check both the
// effect built from a message and what was reported while building it.
class EffectMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override { TAssetManager::SetInstance(&manager); }
  // Drops the scanned file names, so that one test's pictures are not found by the next.
  void TearDown() override { ClearFileMap(); }

  // Small PNG files in the asset folder, visible to the file layer.
  void WritePictures(std::initializer_list<const char*> names) {
    testing::TPngSpec picture;
    picture.rows = {0, 0, 0, 255};
    // A failed ASSERT leaves only this helper; the calling test goes on.
    for (const char* name : names)
      ASSERT_TRUE(f3dtest::WriteAsset(name, testing::EncodePng(picture)));
    // The scan must follow the writes, since textures are found through the scanned names.
    ScanAssetFolder(kxtest::AssetDir().c_str(), ".");
  }

  // Writes the effect to a message and builds a new one from it. The result is typed as the base,
  // so callers cast it to the kind they wrote.
  static std::shared_ptr<TEffect> RoundTrip(const TEffect& effect, const char* container = "m") {
    FwProtoBuf::Effect message;
    effect.ToMessage(&message);
    return TEffect::CreateFromMessage(container, message);
  }

  // Declared before the hook, which appends to it, so that it is destroyed after the hook.
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
  TAssetManager manager;
};

TEST_F(EffectMessagesTest, TheFirstPresentLayerPicksTheKind) {
  // In each row the layer with the highest field number decides: {3, 4} gives a T3dEffect although
  // the 2D layer is present too.
  const struct {
    std::vector<int> layers;  // Effect field numbers present
    const void* (*kind)();
    const char* className;
  } kCases[] = {
      {{1, 2, 3, 4, 5, 6}, &TInkingEffect::ClassId, "TInkingEffect"},
      {{1, 2, 3, 4, 5}, &TToonShadingEffect::ClassId, "TToonShadingEffect"},
      {{3, 4}, &T3dEffect::ClassId, "T3dEffect"},
      {{2, 3}, &T2dEffect::ClassId, "T2dEffect"},
      {{1}, &TEffect::ClassId, "TEffect"},
  };
  for (const auto& row : kCases) {
    FwProtoBuf::Effect message;
    for (int field : row.layers) {
      // Calling a mutable_ accessor is enough to make a layer present, so the kind is picked by
      // presence alone, with no value set.
      switch (field) {
        case 1:
          message.mutable_abstract_effect();
          break;
        case 2:
          message.mutable_basic_effect();
          break;
        case 3:
          message.mutable_effect_2d();
          break;
        case 4:
          message.mutable_effect_3d();
          break;
        case 5:
          message.mutable_toon_shading_effect();
          break;
        case 6:
          message.mutable_inking_effect();
          break;
      }
    }
    std::shared_ptr<TEffect> effect = TEffect::CreateFromMessage("m", message);
    ASSERT_NE(effect, nullptr) << row.className;
    EXPECT_STREQ(effect->GetClassName(), row.className);
    EXPECT_TRUE(effect->IsKindOf(row.kind()));
  }
  EXPECT_TRUE(lines.empty());

  // A basic layer with nothing above it is refused with a trace line, and adding the abstract
  // layer does not turn it into a plain TEffect. The empty message gives null silently, so three
  // calls leave two lines.
  FwProtoBuf::Effect basic;
  basic.mutable_basic_effect();
  EXPECT_EQ(TEffect::CreateFromMessage("m", basic), nullptr);
  basic.mutable_abstract_effect();
  EXPECT_EQ(TEffect::CreateFromMessage("m", basic), nullptr);
  EXPECT_EQ(TEffect::CreateFromMessage("m", FwProtoBuf::Effect()), nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{kLoneBasic, kLoneBasic}));
}

TEST_F(EffectMessagesTest, CodesMapBothWaysAndUnknownOnesKeepTheDevicesState) {
  // Codes 0 to 4 survive the trip; 5 and 6 come back as -1.
  for (int blend = 0; blend <= 6; ++blend) {
    T2dEffect effect;
    effect.SetBlendMode(blend);
    EXPECT_EQ(RoundTrip(effect)->GetBlendMode(), blend <= 4 ? blend : -1) << blend;
  }
  // Only 1 to 3 are cull codes here; 7 comes back as -1, just as -1 itself does.
  for (int cull : {-1, 1, 2, 3, 7}) {
    TEffect effect;
    effect.SetCullMode(cull);
    EXPECT_EQ(RoundTrip(effect)->GetCullMode(), cull >= 1 && cull <= 3 ? cull : -1) << cull;
  }
  // The ranges differ: code 2 is a wrap mode but no filter, so that round gives filter -1 and wrap
  // S 2.
  for (int mode : {-1, 0, 1, 2, 3}) {
    T2dEffect effect;
    effect.SetTextureFilter(mode);
    effect.SetWrapS(mode);
    // T differs from S in every round but mode 1, so swapping the two in the message would show.
    effect.SetWrapT(mode == 2 ? 0 : 1);
    const auto back = std::static_pointer_cast<TBasicEffect>(RoundTrip(effect));
    EXPECT_EQ(back->GetTextureFilter(), mode == 0 || mode == 1 ? mode : -1) << mode;
    EXPECT_EQ(back->GetWrapS(), mode >= 0 && mode <= 2 ? mode : -1) << mode;
    EXPECT_EQ(back->GetWrapT(), mode == 2 ? 0 : 1);
  }
  // Shade codes 1 and 2 are kept, and 3 falls back to -1.
  for (int shade : {-1, 1, 2, 3}) {
    T3dEffect effect;
    effect.SetShadeModel(shade);
    const auto back = std::static_pointer_cast<T3dEffect>(RoundTrip(effect));
    EXPECT_EQ(back->GetShadeModel(), shade == 1 || shade == 2 ? shade : -1) << shade;
  }
}

// Builds a chain of three passes, flat to lit to ink, and checks it first as a message and then as
// effects read back.
TEST_F(EffectMessagesTest, StatesAndPassChainsComeBackAsTheyWere) {
  T2dEffect flat;
  flat.SetDepthTest(true);
  flat.SetColorWrite(false);
  flat.SetAlphaWrite(false);  // not written: comes back as the constructor's
  auto lit = std::make_shared<T3dEffect>();
  TMaterial material;
  material.diffuse = TColor(1, 0, 0, 1);
  material.shininess = 8;
  lit->SetMaterial(material);
  lit->SetOwnAmbient(true);
  lit->SetAmbientColor(TColor(0, 0, 1, 1));
  auto ink = std::make_shared<TInkingEffect>();
  ink->SetInkColor(TColor(0, 1, 0, 1));
  ink->SetLineWidth(2.5f);
  lit->SetNextPass(ink);
  flat.SetNextPass(lit);

  FwProtoBuf::Effect message;
  flat.ToMessage(&message);
  EXPECT_TRUE(message.has_effect_2d());
  EXPECT_TRUE(message.next_pass().has_effect_3d());
  EXPECT_TRUE(message.next_pass().next_pass().has_inking_effect());
  // The inking layer has a 3D field of its own, which the writer leaves unset.
  EXPECT_FALSE(message.next_pass().next_pass().inking_effect().has_effect_3d());

  std::shared_ptr<TEffect> back = TEffect::CreateFromMessage("m", message);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->GetClassName(), "T2dEffect");
  EXPECT_TRUE(back->GetDepthTest());
  EXPECT_FALSE(back->GetColorWrite());
  EXPECT_TRUE(back->GetAlphaWrite());
  ASSERT_NE(back->GetNextPass(), nullptr);
  // The cast itself checks nothing; the class name on the next line confirms the kind.
  const auto& lit2 = static_cast<const T3dEffect&>(*back->GetNextPass());
  EXPECT_STREQ(lit2.GetClassName(), "T3dEffect");
  EXPECT_EQ(lit2.GetMaterial(), material);
  EXPECT_TRUE(lit2.GetOwnAmbient());
  EXPECT_EQ(lit2.GetAmbientColor(), TColor(0, 0, 1, 1));
  ASSERT_NE(lit2.GetNextPass(), nullptr);
  const auto& ink2 = static_cast<const TInkingEffect&>(*lit2.GetNextPass());
  EXPECT_STREQ(ink2.GetClassName(), "TInkingEffect");
  EXPECT_EQ(ink2.GetInkColor(), TColor(0, 1, 0, 1));
  EXPECT_EQ(ink2.GetLineWidth(), 2.5f);
  EXPECT_EQ(ink2.GetNextPass(), nullptr);

  // Reading is no change of drawing state; only the new next pass marks the effect.
  EXPECT_TRUE(back->TakeDirty());
  // TakeDirty handed over the mark and cleared it.
  EXPECT_FALSE(back->IsDirty());
  // The ink has no next pass, so nothing marks it when it is read.
  EXPECT_FALSE(RoundTrip(*ink)->IsDirty());
}

// An empty inking layer is enough to make the effect; its numbers then read as zero.
TEST_F(EffectMessagesTest, AnInkingLayerWithoutValuesGivesNoWidthAndNoColour) {
  FwProtoBuf::Effect message;
  message.mutable_inking_effect();
  auto ink = std::static_pointer_cast<TInkingEffect>(TEffect::CreateFromMessage("m", message));
  ASSERT_NE(ink, nullptr);
  EXPECT_EQ(ink->GetLineWidth(), 0.0f);
  EXPECT_EQ(ink->GetInkColor(), TColor(0, 0, 0, 0));
  // The 3D layer's absent values: keep-the-device codes and a black material.
  EXPECT_EQ(ink->GetShadeModel(), -1);
  EXPECT_EQ(ink->GetCullMode(), -1);
  EXPECT_EQ(ink->GetMaterial(), TMaterial());
}

TEST_F(EffectMessagesTest, TexturesAreLookedUpBesideTheContainerFirst) {
  // Both names exist in both folders, so a lookup finds a picture either way and the texture's
  // name tells which one was taken.
  WritePictures({"models/skin.png", "skin.png", "ramp.png", "models/ramp.png"});
  FwProtoBuf::Effect message;
  message.mutable_effect_3d();
  message.mutable_basic_effect()->set_texture("skin");
  auto beside = TEffect::CreateFromMessage("models/chef", message);
  ASSERT_NE(beside->GetTexture(), nullptr);
  EXPECT_EQ(beside->GetTexture()->GetName(), str("models/skin"));
  // Without a folder part the bare name is the container's own folder.
  auto top = TEffect::CreateFromMessage("chef", message);
  // models/skin.png exists as well but is not taken, as "chef" names no folder.
  ASSERT_NE(top->GetTexture(), nullptr);
  EXPECT_EQ(top->GetTexture()->GetName(), str("skin"));
  // Found nowhere: no texture.
  message.mutable_basic_effect()->set_texture("nothing");
  EXPECT_EQ(TEffect::CreateFromMessage("models/chef", message)->GetTexture(), nullptr);

  // Toon textures by the bare name only.
  FwProtoBuf::Effect toon;
  toon.mutable_toon_shading_effect()->set_texture("ramp");
  toon.mutable_toon_shading_effect()->set_shading_texture("skin");
  auto shaded =
      std::static_pointer_cast<TToonShadingEffect>(TEffect::CreateFromMessage("models/chef", toon));
  // models/ramp.png lies beside the container and is passed over, unlike in the lookup for the 3D
  // effect above.
  ASSERT_NE(shaded->GetTexture(), nullptr);
  EXPECT_EQ(shaded->GetTexture()->GetName(), str("ramp"));
  ASSERT_NE(shaded->GetSecondTexture(), nullptr);
  EXPECT_EQ(shaded->GetSecondTexture()->GetName(), str("skin"));
  FwProtoBuf::Effect written;
  shaded->ToMessage(&written);
  EXPECT_EQ(written.toon_shading_effect().texture(), "ramp");
  EXPECT_EQ(written.toon_shading_effect().shading_texture(), "skin");
  // The toon layer carries its textures itself, so no basic layer is written.
  EXPECT_TRUE(written.has_abstract_effect());
  EXPECT_FALSE(written.has_basic_effect());
  // Even the texture found nowhere left no trace line.
  EXPECT_TRUE(lines.empty());
}

// A refused name costs the effect only its texture: the effect is still made, and one trace line
// reports the name.
TEST_F(EffectMessagesTest, TextureNamesLeadingOutOfTheAssetsAreRefused) {
  // Put beside models/chef, "../skin" would lead back to this picture, so the missing texture
  // comes from the refusal and not from a missing file.
  WritePictures({"skin.png"});
  // A step to the parent, an absolute path, a colon prefix, backslashes and an empty name.
  for (const char* name : {"../skin", "/etc/skin", "user:skin", "models\\..\\skin", ""}) {
    SCOPED_TRACE(name);
    // Emptied for each name, so that the count below covers this name alone.
    lines.clear();
    FwProtoBuf::Effect message;
    message.mutable_effect_3d();
    message.mutable_basic_effect()->set_texture(name);
    std::shared_ptr<TEffect> effect = TEffect::CreateFromMessage("models/chef", message);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetTexture(), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("is not a plain asset name"), std::string::npos);
  }
}

TEST_F(EffectMessagesTest, ToonShadingValuesRoundTrip) {
  TToonShadingEffect toon;
  TMaterial material;
  material.ambient = TColor(0, 0, 1, 1);
  material.shininess = 4;
  toon.SetMaterial(material);
  toon.SetAmbientColor(TColor(1, 1, 1, 1));
  toon.SetOwnAmbient(true);
  // The blend code comes back although, as the texture test shows, a toon effect is written
  // without a basic layer.
  toon.SetBlendMode(TEffect::kBlendAdd);
  auto back = std::static_pointer_cast<TToonShadingEffect>(RoundTrip(toon));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetMaterial(), material);
  EXPECT_EQ(back->GetAmbientColor(), TColor(1, 1, 1, 1));
  EXPECT_TRUE(back->GetOwnAmbient());
  EXPECT_EQ(back->GetBlendMode(), TEffect::kBlendAdd);
  // No texture was set, and none appears on reading.
  EXPECT_EQ(back->GetTexture(), nullptr);
}

}  // namespace
}  // namespace FW51
