// COLLADA images, effects and materials: images become textures beside the model file, common-
// profile effects become lit 3D effects, materials name those effects. Read on first need.
#include <map>
#include <string>

#include "core/format.h"
#include "models/3d_effect.h"
#include "models/dae_importer.h"
#include "models/dae_text.h"
#include "render/f3d_conversions.h"
#include "render/surface_texture.h"

namespace FW51 {

using namespace dae;

namespace {

constexpr const char* kRefusedImage = "image %1% names \"%2%\", which is no plain file name";

// Sampler texts and the engine's codes; a missing element or an unknown text gives 1.
int FilterOf(const TiXmlElement* element) {
  // Texts match exactly, case included. The mipmap variants fold into the two plain filters;
  // NEAREST_MIPMAP_LINEAR counts as linear, while LINEAR_MIPMAP_NEAREST and LINEAR_MIPMAP_LINEAR
  // follow their first word.
  static const std::map<std::string, int> kFilters = {
      {"NONE", TBasicEffect::kFilterNearest},
      {"NEAREST", TBasicEffect::kFilterNearest},
      {"LINEAR", TBasicEffect::kFilterLinear},
      {"NEAREST_MIPMAP_NEAREST", TBasicEffect::kFilterNearest},
      {"LINEAR_MIPMAP_NEAREST", TBasicEffect::kFilterLinear},
      {"NEAREST_MIPMAP_LINEAR", TBasicEffect::kFilterLinear},
      {"LINEAR_MIPMAP_LINEAR", TBasicEffect::kFilterLinear}};
  auto it = kFilters.find(Text(element));
  return it == kFilters.end() ? TBasicEffect::kFilterLinear : it->second;
}

int WrapOf(const TiXmlElement* element) {
  // BORDER and NONE have no code of their own here and clamp; a text outside the table repeats.
  static const std::map<std::string, int> kWraps = {{"WRAP", TBasicEffect::kWrapRepeat},
                                                    {"MIRROR", TBasicEffect::kWrapMirror},
                                                    {"CLAMP", TBasicEffect::kWrapClamp},
                                                    {"BORDER", TBasicEffect::kWrapClamp},
                                                    {"NONE", TBasicEffect::kWrapClamp}};
  auto it = kWraps.find(Text(element));
  return it == kWraps.end() ? TBasicEffect::kWrapRepeat : it->second;
}

// Red, green, blue and alpha of a "color" element; what it lacks is 0.
TColor ColorOf(const TiXmlElement* color) {
  // Starting from zeros lets a short list end the loop early: "0.5 0.6" gives (0.5, 0.6, 0, 0).
  // Words after the fourth are not read.
  float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  TWords words(Text(color));
  std::string_view word;
  for (float& value : values) {
    if (!words.Next(word)) break;
    value = ParseFloat(word);
  }
  return {values[0], values[1], values[2], values[3]};
}

// A shading without the channel, or a channel without a "color" child, comes out as all zeros.
TColor ChannelColor(const TiXmlElement* shading, const char* channel) {
  return ColorOf(Child(Child(shading, channel), "color"));
}

}  // namespace

// The first call reads the libraries, later ones only look up. Effects and materials share
// mEffects, so the id of an effect finds it as well. Using find keeps unknown ids from adding
// entries; null is returned both for those and for materials whose effect was not made.
std::shared_ptr<T3dEffect> TDaeImporter::GetMaterialEffect(const str& materialId) {
  if (!mMaterialsLoaded) LoadMaterialLibraries();
  auto it = mEffects.find(materialId);
  return it == mEffects.end() ? nullptr : it->second;
}

// The order matters: effects look up textures by image id, and materials look up finished effects.
// A material read before its effect would store null for good, since nothing resolves it again.
void TDaeImporter::LoadMaterialLibraries() {
  for (const TiXmlElement* library : TChildren(mRoot, "library_images")) {
    for (const TiXmlElement* image : TChildren(library, "image")) ReadImage(image);
  }
  for (const TiXmlElement* library : TChildren(mRoot, "library_effects")) {
    for (const TiXmlElement* effect : TChildren(library, "effect")) ReadEffect(effect);
  }
  for (const TiXmlElement* library : TChildren(mRoot, "library_materials")) {
    for (const TiXmlElement* material : TChildren(library, "material")) ReadMaterial(material);
  }
  mMaterialsLoaded = true;
}

// Serves the image library as well as images inside an effect or its profile. A later image with
// the same id replaces the earlier entry; one without init_from leaves the map as it was.
void TDaeImporter::ReadImage(const TiXmlElement* image) {
  const TiXmlElement* init = Child(image, "init_from");
  if (!init) return;
  const str id = Attribute(image, "id");
  // Only the file name counts: the image is looked for in the texture folder.
  std::string reference = Text(init);
  // With one kind of slash a single rfind cuts the folder off: "C:\art\wood.png" becomes
  // "C:/art/wood.png" and then "wood.png". A text ending in a slash leaves an empty name.
  for (char& c : reference) {
    if (c == '\\') c = '/';
  }
  const size_t slash = reference.rfind('/');
  const str file(slash == std::string::npos ? reference.c_str() : reference.c_str() + slash + 1);
  // The entry exists from here on, so a refused image is present in the map with a null texture.
  std::shared_ptr<TTexture>& entry = mTextures[id];
  if (!IsPlainAssetName(file)) {
    Trace(Format(kRefusedImage, id, reference.c_str()));
    entry = nullptr;
    return;
  }
  const str path = mTextureFolder + "/" + file;
  // A texture already found under this path is shared instead of created twice, and is reloaded
  // unless it is loaded.
  std::shared_ptr<TTexture> texture = TTexture::Get(path);
  if (!texture) {
    texture = TSurfaceTexture::CreateForFile(path);
  } else if (texture->GetState() != TAsset::kLoaded) {
    texture->Reload(false);
  }
  entry = texture;
}

void TDaeImporter::ReadEffect(const TiXmlElement* element) {
  for (const TiXmlElement* image : TChildren(element, "image")) ReadImage(image);
  const TiXmlElement* profile = Child(element, "profile_COMMON");
  if (!profile) return;
  for (const TiXmlElement* image : TChildren(profile, "image")) ReadImage(image);

  // Surfaces go first, in a pass of their own, so a sampler may stand before its surface in the
  // document. A surface becomes one more name in mTextures for its image's texture, which is how a
  // sampler's source finds it.
  for (const TiXmlElement* param : TChildren(profile, "newparam")) {
    if (const TiXmlElement* surface = Child(param, "surface")) {
      std::shared_ptr<TTexture> texture = mTextures[Text(Child(surface, "init_from"))];
      mTextures[Attribute(param, "sid")] = texture;
    }
  }
  for (const TiXmlElement* param : TChildren(profile, "newparam")) {
    if (const TiXmlElement* sampler = Child(param, "sampler2D")) {
      TDaeSampler read;
      // An unknown source gives a null texture; the sampler is still recorded with its filter and
      // wraps.
      read.texture = mTextures[Text(Child(sampler, "source"))];
      read.filter = FilterOf(Child(sampler, "magfilter"));
      read.wrapS = WrapOf(Child(sampler, "wrap_s"));
      read.wrapT = WrapOf(Child(sampler, "wrap_t"));
      mSamplers[Attribute(param, "sid")] = read;
    }
  }

  const TiXmlElement* technique = Child(profile, "technique");
  const TiXmlElement* shading = nullptr;
  // The order of this list decides, not the order in the document: with both blinn and constant
  // present, constant is taken.
  for (const char* name : {"lambert", "constant", "phong", "blinn"}) {
    if ((shading = Child(technique, name))) break;
  }
  // Without a shading there is nothing to make an effect of.
  if (!shading) return;

  auto effect = std::make_shared<T3dEffect>();
  effect->SetShadeModel(std::string_view(shading->Value()) == "constant" ? T3dEffect::kShadeFlat
                                                                         : T3dEffect::kShadeSmooth);
  TMaterial material;
  material.emission = ChannelColor(shading, "emission");
  material.ambient = ChannelColor(shading, "ambient");
  material.specular = ChannelColor(shading, "specular");
  material.shininess = ParseFloatText(Text(Child(Child(shading, "shininess"), "float")), 0.0f);
  const TiXmlElement* diffuse = Child(shading, "diffuse");
  // A texture wins over a color beside it, which is then not read.
  if (const TiXmlElement* texture = Child(diffuse, "texture")) {
    material.diffuse = TColor(1.0f, 1.0f, 1.0f, 1.0f);
    // A name without a sampler adds a default TDaeSampler here, so the effect is still made, with
    // no texture.
    const TDaeSampler& sampler = mSamplers[Attribute(texture, "texture")];
    effect->SetTexture(sampler.texture);
    effect->SetTextureFilter(sampler.filter);
    effect->SetWrapS(sampler.wrapS);
    effect->SetWrapT(sampler.wrapT);
  } else {
    material.diffuse = ChannelColor(shading, "diffuse");
  }
  effect->SetMaterial(material);
  effect->SetCullMode(TEffect::kCullNone);
  mEffects[Attribute(element, "id")] = effect;
}

// The url "#fx" is reduced to "fx" before the lookup. Materials naming the same effect share one
// object, so a change made through one shows in the others. An unknown effect leaves the material
// with a null entry.
void TDaeImporter::ReadMaterial(const TiXmlElement* material) {
  std::shared_ptr<T3dEffect> effect =
      mEffects[Reference(Attribute(Child(material, "instance_effect"), "url"))];
  mEffects[Attribute(material, "id")] = effect;
}

}  // namespace FW51
