/*
 * Translates drawing effects to and from their protobuf form in model files. A table lists the
 * effect classes from most to least derived, each row pairing a writer with a reader, and the
 * first row that matches an effect decides which layers are handled. Writing recurses through the
 * abstract layer into the next pass. Reading takes the next pass up only after the layers, through
 * the factory, which calls back into the reader. The layers present are the only record of an
 * effect's class, so the writers and the factory must agree on them.
 */
#include "models/effect_messages.h"

#include <cstddef>

#include "core/format.h"
#include "core/system.h"
#include "models/3d_effect.h"
#include "models/f3d_conversions.h"
#include "models/inking_effect.h"
#include "models/toon_shading_effect.h"
#include "render/texture.h"

namespace FW51 {
namespace {

constexpr const char* kLoneBasicEffect =
    "An un-subclassed TBasicEffect was found in the f3d file.  TBasicEffects cannot be "
    "instantiated.";
constexpr const char* kRefusedTextureName =
    "Model file %1%: texture name \"%2%\" is not a plain asset name; no texture";

// Passes written below one effect: deeper chains would not parse again (and a chain that
// loops would not end).
constexpr int kMaxWrittenPasses = 60;

// An engine code and the message enumeration value that stands for it.
struct TCode {
  // Both sides are plain ints so that one table type and one pair of lookups serve all the
  // enumerations below; the writers cast the result back to the message's enum type.
  int engine;
  int message;
};

// BLEND_KEEP has no row, which makes it the fallback in both directions: an engine mode without a
// row is written as BLEND_KEEP and read back as -1, while kBlendAdd becomes BLEND_ADD and returns
// as kBlendAdd. A new engine mode needs a row here or it is lost on the way through a file.
constexpr TCode kBlendModes[] = {
    {TEffect::kBlendAlpha, FwProtoBuf::BLEND_ALPHA},
    {TEffect::kBlendOff, FwProtoBuf::BLEND_OFF},
    {TEffect::kBlendAdd, FwProtoBuf::BLEND_ADD},
    {TEffect::kBlendMultiplyInverse, FwProtoBuf::BLEND_INVERSE_MULTIPLY},
    {TEffect::kBlendMultiply, FwProtoBuf::BLEND_MULTIPLY}};
constexpr TCode kCullModes[] = {{TEffect::kCullNone, FwProtoBuf::CULL_NONE},
                                {TEffect::kCullCounterClockwise, FwProtoBuf::CULL_CCW},
                                {TEffect::kCullClockwise, FwProtoBuf::CULL_CW}};
constexpr TCode kFilters[] = {{TBasicEffect::kFilterNearest, FwProtoBuf::FILTER_NEAREST},
                              {TBasicEffect::kFilterLinear, FwProtoBuf::FILTER_LINEAR}};
constexpr TCode kWraps[] = {{TBasicEffect::kWrapClamp, FwProtoBuf::WRAP_CLAMP},
                            {TBasicEffect::kWrapRepeat, FwProtoBuf::WRAP_REPEAT},
                            {TBasicEffect::kWrapMirror, FwProtoBuf::WRAP_MIRROR}};
constexpr TCode kShadeModels[] = {{T3dEffect::kShadeFlat, FwProtoBuf::SHADE_FLAT},
                                  {T3dEffect::kShadeSmooth, FwProtoBuf::SHADE_SMOOTH}};

// The message value of an engine code; `other` (the "keep" value) for codes it lacks.
template <size_t N>
int ToMessageCode(const TCode (&table)[N], int engine, int other) {
  for (const TCode& code : table) {
    if (code.engine == engine) return code.message;
  }
  return other;
}

// The engine code of a message value; -1 (keep) for the "keep" value.
template <size_t N>
int FromMessageCode(const TCode (&table)[N], int message) {
  for (const TCode& code : table) {
    if (code.message == message) return code.engine;
  }
  return -1;
}

// A texture name from a model file stays inside the asset folders: no native root, no virtual
// root, no parent folder.
bool IsPlainAssetName(const str& name) {
  // The search for ".." covers the whole name, so "a..b.png" is refused as well as "../b.png". A
  // slash is refused only in first place: "skins/b.png" passes. The empty check stands first so
  // that GetChar(0) is reached only when there is a character to look at.
  return !name.IsEmpty() && name.GetChar(0) != '/' && name.Find("..") < 0 &&
         name.FindChar(':') < 0 && name.FindChar('\\') < 0;
}

// The texture of a name from a model file, looked up in the container's folder first when
// asked; null for names that are not plain asset names.
std::shared_ptr<TTexture> GetModelTexture(const str& containerName, const std::string& bytes,
                                          bool besideContainer) {
  // For container "models/chef" and texture "skin.png" the first try is "models/skin.png" and, if
  // that gives nothing, the second is "skin.png". Without besideContainer only the second is made.
  const str name = TextFromMessage(bytes);
  if (!IsPlainAssetName(name)) {
    TSystem::DebugOut(Format(kRefusedTextureName, containerName, name));
    return nullptr;
  }
  if (besideContainer) {
    // A container without a folder part is in the assets' top folder: the bare name below.
    const int slash = containerName.FindChar('/', str::kBackward);
    // A slash at index 0 has no folder name before it either, so the folder lookup is skipped for
    // it too.
    if (slash > 0) {
      if (std::shared_ptr<TTexture> texture =
              TTexture::Get(containerName.Mid(0, slash) + "/" + name)) {
        return texture;
      }
    }
  }
  return TTexture::Get(name);
}

// The layers, one writer and one reader each.

void WriteChain(const TEffect& effect, FwProtoBuf::Effect* message, int depth);

// Each row of kKinds calls this function, so every written effect carries an abstract layer and
// its next pass is written in this one place.
void WriteAbstract(const TEffect& effect, FwProtoBuf::Effect* message, int depth) {
  FwProtoBuf::AbstractEffect* layer = message->mutable_abstract_effect();
  layer->set_depth_write(effect.GetDepthWrite());
  layer->set_depth_test(effect.GetDepthTest());
  layer->set_color_write(effect.GetColorWrite());
  layer->set_blend_mode(static_cast<FwProtoBuf::BlendMode>(
      ToMessageCode(kBlendModes, effect.GetBlendMode(), FwProtoBuf::BLEND_KEEP)));
  layer->set_cull_mode(static_cast<FwProtoBuf::CullMode>(
      ToMessageCode(kCullModes, effect.GetCullMode(), FwProtoBuf::CULL_UNSPECIFIED)));
  // The first effect has depth 0 and a pass is added while the depth is below 60, so at most 60
  // passes follow it; the remainder of a longer chain is left out.
  if (effect.GetNextPass() && depth < kMaxWrittenPasses) {
    WriteChain(*effect.GetNextPass(), message->mutable_next_pass(), depth + 1);
  }
}

// The next pass is not read here; EffectFromMessage does that after the layers. An absent layer or
// field reads as its protobuf default, so these setters always run and overwrite what the effect
// had.
void ReadAbstract(TEffect& effect, const FwProtoBuf::Effect& message) {
  const FwProtoBuf::AbstractEffect& layer = message.abstract_effect();
  effect.SetDepthWrite(layer.depth_write());
  effect.SetDepthTest(layer.depth_test());
  effect.SetColorWrite(layer.color_write());
  // The keep value has no row in the table, so the setter then receives -1.
  effect.SetBlendMode(FromMessageCode(kBlendModes, layer.blend_mode()));
  effect.SetCullMode(FromMessageCode(kCullModes, layer.cull_mode()));
}

void WriteBasic(const TBasicEffect& effect, FwProtoBuf::Effect* message) {
  FwProtoBuf::BasicEffect* layer = message->mutable_basic_effect();
  layer->set_filter(static_cast<FwProtoBuf::TextureFilter>(
      ToMessageCode(kFilters, effect.GetTextureFilter(), FwProtoBuf::FILTER_KEEP)));
  layer->set_wrap_s(static_cast<FwProtoBuf::TextureWrap>(
      ToMessageCode(kWraps, effect.GetWrapS(), FwProtoBuf::WRAP_KEEP)));
  layer->set_wrap_t(static_cast<FwProtoBuf::TextureWrap>(
      ToMessageCode(kWraps, effect.GetWrapT(), FwProtoBuf::WRAP_KEEP)));
  // Only the name is stored, so a reader has to look the texture up again. Without a texture the
  // field stays unset, which ReadBasic tells apart from a name.
  if (effect.GetTexture()) layer->set_texture(effect.GetTexture()->GetName().c_str());
}

void ReadBasic(TBasicEffect& effect, const str& containerName, const FwProtoBuf::Effect& message) {
  const FwProtoBuf::BasicEffect& layer = message.basic_effect();
  effect.SetTextureFilter(FromMessageCode(kFilters, layer.filter()));
  effect.SetWrapS(FromMessageCode(kWraps, layer.wrap_s()));
  effect.SetWrapT(FromMessageCode(kWraps, layer.wrap_t()));
  // With no texture field the effect keeps the texture it had. A refused name is different:
  // GetModelTexture returns null and the setter receives that null.
  if (layer.has_texture()) effect.SetTexture(GetModelTexture(containerName, layer.texture(), true));
}

void Write3d(const T3dEffect& effect, FwProtoBuf::Effect* message) {
  FwProtoBuf::Effect3d* layer = message->mutable_effect_3d();
  TMaterialToMaterial(effect.GetMaterial(), layer->mutable_material());
  layer->set_use_own_ambient(effect.GetOwnAmbient());
  layer->set_shade_model(static_cast<FwProtoBuf::ShadeModel>(
      ToMessageCode(kShadeModels, effect.GetShadeModel(), FwProtoBuf::SHADE_UNSPECIFIED)));
  TColorToColor(effect.GetAmbientColor(), layer->mutable_ambient());
}

void Read3d(T3dEffect& effect, const FwProtoBuf::Effect& message) {
  const FwProtoBuf::Effect3d& layer = message.effect_3d();
  effect.SetMaterial(MaterialToTMaterial(layer.material()));
  effect.SetOwnAmbient(layer.use_own_ambient());
  effect.SetShadeModel(FromMessageCode(kShadeModels, layer.shade_model()));
  effect.SetAmbientColor(ColorToTColor(layer.ambient()));
}

void WriteToon(const TToonShadingEffect& effect, FwProtoBuf::Effect* message) {
  // Toon shading keeps its textures, ambient colour and material in a layer of its own, so its row
  // in kKinds writes neither a basic nor a 3D layer.
  FwProtoBuf::ToonShadingEffect* layer = message->mutable_toon_shading_effect();
  if (effect.GetTexture()) layer->set_texture(effect.GetTexture()->GetName().c_str());
  if (effect.GetSecondTexture()) {
    layer->set_shading_texture(effect.GetSecondTexture()->GetName().c_str());
  }
  layer->set_use_own_ambient(effect.GetOwnAmbient());
  TColorToColor(effect.GetAmbientColor(), layer->mutable_ambient());
  TMaterialToMaterial(effect.GetMaterial(), layer->mutable_material());
}

void ReadToon(TToonShadingEffect& effect, const str& containerName,
              const FwProtoBuf::Effect& message) {
  const FwProtoBuf::ToonShadingEffect& layer = message.toon_shading_effect();
  // Passing false skips the container's folder: for container "models/chef" the name "ramp.png" is
  // looked up as it stands, not as "models/ramp.png". An absent field leaves the effect's texture
  // alone.
  if (layer.has_texture())
    effect.SetTexture(GetModelTexture(containerName, layer.texture(), false));
  if (layer.has_shading_texture()) {
    effect.SetSecondTexture(GetModelTexture(containerName, layer.shading_texture(), false));
  }
  effect.SetOwnAmbient(layer.use_own_ambient());
  effect.SetAmbientColor(ColorToTColor(layer.ambient()));
  effect.SetMaterial(MaterialToTMaterial(layer.material()));
}

void WriteInking(const TInkingEffect& effect, FwProtoBuf::Effect* message) {
  FwProtoBuf::InkingEffect* layer = message->mutable_inking_effect();
  layer->set_outline_width(effect.GetLineWidth());
  TColorToColor(effect.GetInkColor(), layer->mutable_outline_color());
}

void ReadInking(TInkingEffect& effect, const FwProtoBuf::Effect& message) {
  const FwProtoBuf::InkingEffect& layer = message.inking_effect();
  effect.SetLineWidth(layer.outline_width());
  effect.SetInkColor(ColorToTColor(layer.outline_color()));
}

// Each kind writes and reads its own layers in the order its class does.
struct TKind {
  // Held as a function and called by KindOf during the lookup, so the table can be constexpr
  // whatever the id is made from.
  const void* (*classId)();
  void (*write)(const TEffect& effect, FwProtoBuf::Effect* message, int depth);
  // There is no depth here because a row's reader does not follow the next pass. The nesting of a
  // parsed file is already bounded by the limit set in TF3dFile::Parse.
  void (*read)(TEffect& effect, const str& containerName, const FwProtoBuf::Effect& message);
};

template <class T>
const T& As(const TEffect& effect) {
  // The cast is unchecked. It holds because a row's functions run only after KindOf has matched
  // the effect to that row, and a row casts only to its own class or to a base of it.
  return static_cast<const T&>(effect);
}
template <class T>
T& As(TEffect& effect) {
  return static_cast<T&>(effect);
}

// Most derived kinds first: an effect takes the first row whose class it is a kind of.
constexpr TKind kKinds[] = {
    {&TInkingEffect::ClassId,
     [](const TEffect& e, FwProtoBuf::Effect* m, int depth) {
       WriteBasic(As<TBasicEffect>(e), m);
       WriteAbstract(e, m, depth);
       Write3d(As<T3dEffect>(e), m);
       WriteInking(As<TInkingEffect>(e), m);
     },
     [](TEffect& e, const str& container, const FwProtoBuf::Effect& m) {
       ReadBasic(As<TBasicEffect>(e), container, m);
       ReadAbstract(e, m);
       Read3d(As<T3dEffect>(e), m);
       ReadInking(As<TInkingEffect>(e), m);
     }},
    {&TToonShadingEffect::ClassId,
     [](const TEffect& e, FwProtoBuf::Effect* m, int depth) {
       WriteToon(As<TToonShadingEffect>(e), m);
       WriteAbstract(e, m, depth);
     },
     [](TEffect& e, const str& container, const FwProtoBuf::Effect& m) {
       ReadToon(As<TToonShadingEffect>(e), container, m);
       ReadAbstract(e, m);
     }},
    {&T3dEffect::ClassId,
     [](const TEffect& e, FwProtoBuf::Effect* m, int depth) {
       WriteBasic(As<TBasicEffect>(e), m);
       WriteAbstract(e, m, depth);
       Write3d(As<T3dEffect>(e), m);
     },
     [](TEffect& e, const str& container, const FwProtoBuf::Effect& m) {
       ReadBasic(As<TBasicEffect>(e), container, m);
       ReadAbstract(e, m);
       Read3d(As<T3dEffect>(e), m);
     }},
    {&T2dEffect::ClassId,
     [](const TEffect& e, FwProtoBuf::Effect* m, int depth) {
       WriteBasic(As<TBasicEffect>(e), m);
       WriteAbstract(e, m, depth);
       // Touching the submessage marks it present although it gets no values. That mark is all
       // that tells a 2D effect from a lone basic layer, which the factory would refuse.
       m->mutable_effect_2d();
     },
     [](TEffect& e, const str& container, const FwProtoBuf::Effect& m) {
       ReadBasic(As<TBasicEffect>(e), container, m);
       ReadAbstract(e, m);
     }},
    {&TBasicEffect::ClassId,
     [](const TEffect& e, FwProtoBuf::Effect* m, int depth) {
       // Basic and abstract layers without a more derived one are what the factory refuses, so the
       // output of this row can be read into an existing effect but not turned into a new one.
       WriteBasic(As<TBasicEffect>(e), m);
       WriteAbstract(e, m, depth);
     },
     [](TEffect& e, const str& container, const FwProtoBuf::Effect& m) {
       ReadBasic(As<TBasicEffect>(e), container, m);
       ReadAbstract(e, m);
     }},
    {&TEffect::ClassId,
     [](const TEffect& e, FwProtoBuf::Effect* m, int depth) { WriteAbstract(e, m, depth); },
     [](TEffect& e, const str& /*container*/, const FwProtoBuf::Effect& m) { ReadAbstract(e, m); }},
};

const TKind& KindOf(const TEffect& effect) {
  for (const TKind& kind : kKinds) {
    // A class without a row is handled as the first listed class it reports itself to be. A
    // further subclass of T3dEffect would thus be written with the 3D layers and come back as a
    // T3dEffect.
    if (effect.IsKindOf(kind.classId())) return kind;
  }
  // Reached only when no row matched. The TEffect row has to stay last, since this fallback takes
  // whatever row is there.
  return kKinds[std::size(kKinds) - 1];
}

void WriteChain(const TEffect& effect, FwProtoBuf::Effect* message, int depth) {
  KindOf(effect).write(effect, message, depth);
}

}  // namespace

void EffectToMessage(const TEffect& effect, FwProtoBuf::Effect* message) {
  WriteChain(effect, message, 0);
}

void EffectFromMessage(TEffect& effect, const str& containerName,
                       const FwProtoBuf::Effect& message) {
  // Reading a file's values is not a change of drawing state; a new next pass is.
  const bool wasDirty = effect.IsDirty();
  KindOf(effect).read(effect, containerName, message);
  // Takes back only the mark that the read itself caused; an effect that was already dirty stays
  // so, and its earlier change is not lost. This has to happen before the next pass is set, or the
  // mark for a new pass would be removed as well.
  if (!wasDirty && effect.IsDirty()) effect.TakeDirty();
  if (message.has_next_pass()) {
    // The factory makes a new object on each call, so the two pointers are equal only when both
    // are null. A nested message that describes no effect gives null, which removes the pass the
    // effect had.
    std::shared_ptr<TEffect> next = CreateEffectFromMessage(containerName, message.next_pass());
    if (next != effect.GetNextPass()) effect.SetNextPass(next);
  }
}

std::shared_ptr<TEffect> CreateEffectFromMessage(const str& containerName,
                                                 const FwProtoBuf::Effect& message) {
  std::shared_ptr<TEffect> effect;
  // The order of these tests matters because layers overlap: an inking effect also has a 3D and a
  // basic layer, 3D and 2D effects also have a basic one, and all kinds have the abstract one.
  // Testing for the 3D layer first would turn inking effects into plain 3D effects.
  if (message.has_inking_effect()) {
    effect = std::make_shared<TInkingEffect>();
  } else if (message.has_toon_shading_effect()) {
    effect = std::make_shared<TToonShadingEffect>();
  } else if (message.has_effect_3d()) {
    effect = std::make_shared<T3dEffect>();
  } else if (message.has_effect_2d()) {
    effect = std::make_shared<T2dEffect>();
  } else if (message.has_basic_effect()) {
    TSystem::DebugOut(kLoneBasicEffect);
    return nullptr;
  } else if (message.has_abstract_effect()) {
    effect = std::make_shared<TEffect>();
  } else {
    // A message without layers gives null with no trace line, and a next pass nested in it is not
    // looked at.
    return nullptr;
  }
  // The new object's class selects the row in KindOf, so the layers read are those of the kind
  // chosen above. Later passes return to this function, one call for each nested message.
  EffectFromMessage(*effect, containerName, message);
  return effect;
}

}  // namespace FW51
