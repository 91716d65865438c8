/*
 * Feeds small COLLADA documents to the importer and checks the textures, samplers and effects it
 * makes of them. The string helpers build single elements, Libraries joins them into a whole
 * document, and Import from the fixture returns the importer to question. Reading is lazy, so a
 * test has to ask for a material effect before it looks at textures or samplers. Messages traced
 * on the way collect in the fixture's lines, which tests use to prove that something was, or was
 * not, reported.
 */
#include <gtest/gtest.h>

#include <string>

#include "models/3d_effect.h"
#include "models/dae_importer.h"
#include "models/dae_test_fixtures.h"
#include "render/texture.h"

namespace FW51 {
namespace {

using daetest::DaeTest;
using daetest::Document;

std::string Image(const std::string& id, const std::string& from) {
  return "<image id='" + id + "'><init_from>" + from + "</init_from></image>";
}

// An effect of the common profile with the given params and technique content.
std::string Effect(const std::string& id, const std::string& params, const std::string& technique) {
  // The params land directly in the profile, beside the technique and not inside it, because that
  // is where the importer looks for newparam elements.
  return "<effect id='" + id + "'><profile_COMMON>" + params + "<technique sid='t'>" + technique +
         "</technique></profile_COMMON></effect>";
}

// The surface is given by the sid of its newparam, not by an image id; the settings are raw filter
// and wrap elements, and may be empty.
std::string Sampler(const std::string& sid, const std::string& surface,
                    const std::string& settings) {
  return "<newparam sid='" + sid + "'><sampler2D><source>" + surface + "</source>" + settings +
         "</sampler2D></newparam>";
}

std::string Surface(const std::string& sid, const std::string& image) {
  return "<newparam sid='" + sid + "'><surface type='2D'><init_from>" + image +
         "</init_from></surface></newparam>";
}

// Empty texts still give the three library elements, just without content.
std::string Libraries(const std::string& images, const std::string& effects,
                      const std::string& materials) {
  return Document("<library_images>" + images + "</library_images><library_effects>" + effects +
                  "</library_effects><library_materials>" + materials + "</library_materials>");
}

// The "#" belongs to the url alone; callers pass the bare effect id.
std::string Material(const std::string& id, const std::string& effect) {
  return "<material id='" + id + "'><instance_effect url='#" + effect + "'/></material>";
}

TEST_F(DaeTest, ImagesAreLookedForInTheTextureFolderByTheirFileName) {
  // Folders, drives and schemes are cut off with everything before the last slash, so the "%20" in
  // a folder needs no decoding. The refused rows leave "..", "C:wood.png" and, twice, an empty
  // name.
  const struct {
    const char* from;
    const char* path;  // null: refused
  } kCases[] = {{"C:\\art\\wood.png", "models/textures/wood.png"},
                {"maps/wood.png", "models/textures/wood.png"},
                {"file:///C:/My%20Art/wood.png", "models/textures/wood.png"},
                {"./skin.jpg", "models/textures/skin.jpg"},
                {"wood.png", "models/textures/wood.png"},
                {"../..", nullptr},
                {"C:wood.png", nullptr},
                {"art/", nullptr},
                {"", nullptr}};
  std::string images;
  for (size_t i = 0; i < std::size(kCases); ++i) {
    images += Image("img" + std::to_string(i), kCases[i].from);
  }
  TDaeImporter& read = Import(Libraries(images, "", ""), "models/chef");
  EXPECT_TRUE(read.GetTextures().empty());  // nothing asked for an effect yet
  // The id does not matter: asking for any effect is what makes the libraries load, and the
  // textures below exist only after this call.
  EXPECT_EQ(read.GetMaterialEffect("none"), nullptr);
  for (size_t i = 0; i < std::size(kCases); ++i) {
    // at() also proves that refused images have an entry, with null in it, since it throws for a
    // missing key.
    const std::shared_ptr<TTexture>& texture =
        read.GetTextures().at(("img" + std::to_string(i)).c_str());
    if (!kCases[i].path) {
      EXPECT_EQ(texture, nullptr) << kCases[i].from;
      continue;
    }
    ASSERT_NE(texture, nullptr) << kCases[i].from;
    EXPECT_EQ(texture->GetName(), str(kCases[i].path));
    // Importing creates the texture for its path but leaves it unloaded.
    EXPECT_EQ(texture->GetState(), TAsset::kNotLoaded);
  }
  EXPECT_TRUE(Traced("image img5 names \"../..\", which is no plain file name"));
  // One message for each refused row, img5 to img8, and none for the five accepted ones.
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_TRUE(read.GetSuccess());
}

TEST_F(DaeTest, SamplersTakeTheirFilterAndWrapFromTables) {
  // The numbers are the engine's codes: filter 0 is nearest and 1 linear; wrap 0 clamps, 1 repeats
  // and 2 mirrors. In the first row wrap_t is missing, so it falls back to 1 while wrap_s MIRROR
  // gives 2.
  const struct {
    const char* settings;
    int filter;
    int wrapS;
    int wrapT;
  } kCases[] = {
      {"<magfilter>LINEAR_MIPMAP_LINEAR</magfilter><wrap_s>MIRROR</wrap_s>", 1, 2, 1},
      {"<magfilter>NEAREST</magfilter><wrap_s>CLAMP</wrap_s><wrap_t>WRAP</wrap_t>", 0, 0, 1},
      {"<magfilter>NONE</magfilter><wrap_s>BORDER</wrap_s><wrap_t>NONE</wrap_t>", 0, 0, 0},
      {"<magfilter>NEAREST_MIPMAP_NEAREST</magfilter>", 0, 1, 1},
      {"<magfilter>NEAREST_MIPMAP_LINEAR</magfilter><wrap_t>MIRROR</wrap_t>", 1, 1, 2},
      {"<magfilter>LINEAR_MIPMAP_NEAREST</magfilter>", 1, 1, 1},
      {"<magfilter>linear</magfilter><wrap_s>wrap</wrap_s>", 1, 1, 1},  // texts are exact
      {"", 1, 1, 1},
  };
  int i = 0;
  for (const auto& row : kCases) {
    // Rows get their own sid, s0, s1 and so on, so the sampler looked up below belongs to the row
    // being tested.
    const std::string sid = "s" + std::to_string(i++);
    TDaeImporter& read = Import(
        Libraries(Image("img", "wood.png"),
                  Effect("fx", Surface("surf", "img") + Sampler(sid, "surf", row.settings),
                         "<lambert><diffuse><texture texture='" + sid + "'/></diffuse></lambert>"),
                  Material("Wood", "fx")));
    std::shared_ptr<T3dEffect> effect = read.GetMaterialEffect("Wood");
    ASSERT_NE(effect, nullptr) << row.settings;
    // The values are checked twice, in the recorded sampler and in the effect, so a failure shows
    // whether reading or passing on went wrong.
    const TDaeSampler& sampler = read.GetSamplers().at(sid.c_str());
    EXPECT_EQ(sampler.filter, row.filter) << row.settings;
    EXPECT_EQ(sampler.wrapS, row.wrapS) << row.settings;
    EXPECT_EQ(sampler.wrapT, row.wrapT) << row.settings;
    EXPECT_EQ(effect->GetTextureFilter(), row.filter) << row.settings;
    EXPECT_EQ(effect->GetWrapS(), row.wrapS) << row.settings;
    EXPECT_EQ(effect->GetWrapT(), row.wrapT) << row.settings;
    // The texture comes through the surface from the image.
    EXPECT_EQ(effect->GetTexture(), read.GetTextures().at("img"));
    // The surface sid is a second name for the same texture object, not a copy.
    EXPECT_EQ(read.GetTextures().at("surf"), read.GetTextures().at("img"));
  }
}

TEST_F(DaeTest, EffectsOfTheFourShadings) {
  // The ambient color has two numbers split by a newline, to show that line breaks separate words
  // and that the rest is filled up. Specular is left out on purpose for the check of a missing
  // channel.
  const std::string colors =
      "<emission><color>0.1 0.2 0.3 0.4</color></emission>"
      "<ambient><color>0.5\n0.6</color></ambient>"
      "<diffuse><color>0.137255 0.403922 0.870588 1</color></diffuse>"
      "<shininess><float>16</float></shininess>";
  TDaeImporter& read = Import(
      Libraries("",
                Effect("flat", "", "<constant>" + colors + "</constant>") +
                    Effect("soft", "", "<blinn>" + colors + "</blinn>") +
                    Effect("lam", "", "<lambert/>") + Effect("pho", "", "<phong/>") +
                    // Of several shadings the first of lambert, constant, phong, blinn.
                    Effect("both", "", "<blinn/><constant/>"),
                Material("Flat", "flat") + Material("Soft", "soft") + Material("Lam", "lam") +
                    Material("Pho", "pho") + Material("Both", "both")));
  std::shared_ptr<T3dEffect> flat = read.GetMaterialEffect("Flat");
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->GetShadeModel(), T3dEffect::kShadeFlat);
  EXPECT_EQ(read.GetMaterialEffect("Soft")->GetShadeModel(), T3dEffect::kShadeSmooth);
  EXPECT_EQ(read.GetMaterialEffect("Lam")->GetShadeModel(), T3dEffect::kShadeSmooth);
  EXPECT_EQ(read.GetMaterialEffect("Pho")->GetShadeModel(), T3dEffect::kShadeSmooth);
  // Flat proves that constant was taken although blinn stands first in the document; blinn would
  // have given smooth.
  EXPECT_EQ(read.GetMaterialEffect("Both")->GetShadeModel(), T3dEffect::kShadeFlat);

  const TMaterial& material = flat->GetMaterial();
  EXPECT_EQ(material.emission, TColor(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(material.ambient, TColor(0.5f, 0.6f, 0.0f, 0.0f));  // missing numbers are 0
  EXPECT_EQ(material.specular, TColor());
  EXPECT_EQ(material.diffuse, TColor(0.137255f, 0.403922f, 0.870588f, 1.0f));
  EXPECT_EQ(material.shininess, 16.0f);
  // An empty shading reads as zeros in every channel, which equals a default material.
  EXPECT_EQ(read.GetMaterialEffect("Lam")->GetMaterial(), TMaterial());
  // No culling; the other defaults of model effects stay; changed states mark it.
  EXPECT_EQ(flat->GetCullMode(), TEffect::kCullNone);
  EXPECT_TRUE(flat->GetDepthTest());
  EXPECT_TRUE(flat->TakeDirty());
  EXPECT_EQ(flat->GetTexture(), nullptr);
}

TEST_F(DaeTest, ADiffuseTextureMakesTheDiffuseColourOpaqueWhite) {
  // The color beside the texture is all zeros, so a diffuse of white can only come from the
  // texture rule. The "lost" effect names a sampler that does not exist.
  TDaeImporter& read = Import(Libraries(
      Image("img", "wood.png"),
      Effect("fx", Surface("surf", "img") + Sampler("smp", "surf", ""),
             "<phong><diffuse><texture texture='smp'/><color>0 0 0 0</color></diffuse></phong>") +
          Effect("lost", "", "<phong><diffuse><texture texture='nosuch'/></diffuse></phong>"),
      Material("Wood", "fx") + Material("Lost", "lost")));
  std::shared_ptr<T3dEffect> wood = read.GetMaterialEffect("Wood");
  ASSERT_NE(wood, nullptr);
  EXPECT_EQ(wood->GetMaterial().diffuse, TColor(1, 1, 1, 1));
  ASSERT_NE(wood->GetTexture(), nullptr);
  EXPECT_EQ(wood->GetTexture()->GetName(), str("models/textures/wood.png"));
  // A sampler no one defined: no texture, nearest, clamped.
  std::shared_ptr<T3dEffect> lost = read.GetMaterialEffect("Lost");
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->GetTexture(), nullptr);
  EXPECT_EQ(lost->GetTextureFilter(), TBasicEffect::kFilterNearest);
  EXPECT_EQ(lost->GetWrapS(), TBasicEffect::kWrapClamp);
  EXPECT_EQ(lost->GetWrapT(), TBasicEffect::kWrapClamp);
  // White depends on the texture element being there, not on a texture being found.
  EXPECT_EQ(lost->GetMaterial().diffuse, TColor(1, 1, 1, 1));
}

TEST_F(DaeTest, MaterialsNameEffects) {
  // Each failing effect stops at a different point: "bare" has a technique without a shading,
  // "other" has no common profile, and "untechnical" has its lambert directly in the profile.
  // "Missing" names an effect the document lacks.
  TDaeImporter& read = Import(
      Libraries("",
                Effect("fx", "", "<lambert/>") + Effect("bare", "", "") +
                    "<effect id='other'><profile_GLSL/></effect>"
                    "<effect id='untechnical'><profile_COMMON><lambert/></profile_COMMON></effect>",
                Material("A", "fx") + Material("B", "fx") + Material("Bare", "bare") +
                    Material("Other", "other") + Material("Untechnical", "untechnical") +
                    Material("Missing", "nowhere")));
  ASSERT_NE(read.GetMaterialEffect("A"), nullptr);
  // This compares pointers: two materials of one effect share the object.
  EXPECT_EQ(read.GetMaterialEffect("A"), read.GetMaterialEffect("B"));
  // Effects stay reachable under their own id as well.
  EXPECT_EQ(read.GetMaterialEffect("fx"), read.GetMaterialEffect("A"));
  // Effects without a shading, without the common profile or its technique make nothing.
  for (const char* id : {"Bare", "Other", "Untechnical", "Missing", "bare", "Nobody"}) {
    // The last two ids are no materials: "bare" is an effect that was not made, and "Nobody"
    // appears nowhere.
    EXPECT_EQ(read.GetMaterialEffect(id), nullptr) << id;
  }
  // Leaving out such effects is silent; no message is traced.
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace FW51
