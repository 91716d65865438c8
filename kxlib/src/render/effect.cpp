/*
 * Keeps the render state of a drawing effect, hands it to the device and carries it to and from
 * model file messages. Apply sets the state for one pass, and Draw passes geometry to the draw
 * cache. TEffect, TBasicEffect and T2dEffect each handle their own part and call their base for
 * the rest; in a message each has its own layer, and the layers present decide which class is
 * created again. Further passes form a linked chain, written and read recursively.
 */
#include "render/effect.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/f3d/effect.pb.h"
#include "core/system.h"
#include "render/draw_cache.h"
#include "render/f3d_conversions.h"
#include "render/gles_render_device.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace FW51 {
namespace {

constexpr const char* kLoneBasicEffect =
    "An un-subclassed TBasicEffect was found in the f3d file.  TBasicEffects cannot be "
    "instantiated.";

// Passes written below one effect: deeper chains would not parse again (and a chain that
// loops would not end).
constexpr int kMaxWrittenPasses = 60;

constexpr TMessageCode kBlendModes[] = {
    {TEffect::kBlendAlpha, FwProtoBuf::BLEND_ALPHA},
    {TEffect::kBlendOff, FwProtoBuf::BLEND_OFF},
    {TEffect::kBlendAdd, FwProtoBuf::BLEND_ADD},
    {TEffect::kBlendMultiplyInverse, FwProtoBuf::BLEND_INVERSE_MULTIPLY},
    {TEffect::kBlendMultiply, FwProtoBuf::BLEND_MULTIPLY}};
constexpr TMessageCode kCullModes[] = {{TEffect::kCullNone, FwProtoBuf::CULL_NONE},
                                       {TEffect::kCullCounterClockwise, FwProtoBuf::CULL_CCW},
                                       {TEffect::kCullClockwise, FwProtoBuf::CULL_CW}};
constexpr TMessageCode kFilters[] = {{TBasicEffect::kFilterNearest, FwProtoBuf::FILTER_NEAREST},
                                     {TBasicEffect::kFilterLinear, FwProtoBuf::FILTER_LINEAR}};
constexpr TMessageCode kWraps[] = {{TBasicEffect::kWrapClamp, FwProtoBuf::WRAP_CLAMP},
                                   {TBasicEffect::kWrapRepeat, FwProtoBuf::WRAP_REPEAT},
                                   {TBasicEffect::kWrapMirror, FwProtoBuf::WRAP_MIRROR}};

// The kinds CreateFromMessage makes, by rank.
struct TMessageKinds {
  std::mutex lock;
  // Kept in ascending rank, at most one row per rank; the first row that matches a message wins.
  std::vector<TEffect::TMessageKind> rows;
};

// Created on first use and never freed, so registration works while static objects are being set
// up and lookups still work while they are destroyed.
TMessageKinds& MessageKinds() {
  static TMessageKinds* kinds = new TMessageKinds;
  return *kinds;
}

}  // namespace

// TEffect

TEffect::~TEffect() = default;

const void* TEffect::ClassId() { return reinterpret_cast<const void*>(&TEffect::ClassId); }

const char* TEffect::GetClassName() const { return "TEffect"; }

bool TEffect::IsKindOf(const void* classId) const { return classId == ClassId(); }

bool TEffect::IsA(const void* classId) const { return IsKindOf(classId); }

std::shared_ptr<TEffect> TEffect::Clone() const {
  return std::shared_ptr<TEffect>(new TEffect(*this));
}

bool TEffect::Apply(TGLESRenderDevice& device, TRendererData& /*data*/) {
  device.SetBlendMode(mBlendMode);
  device.SetColorWrite(mColorWrite);
  device.SetAlphaWrite(mAlphaWrite);
  device.SetAlphaTest(mAlphaTest);
  device.SetCullMode(mCullMode);
  device.SetDepthTest(mDepthTest);
  device.SetDepthWrite(mDepthWrite);
  return true;
}

// Does nothing without a draw cache. Batched triangles reach the device only when the cache is
// flushed, which may be well after this returns.
void TEffect::Draw(TRendererData& data, int primitive, const TVertexSet& set,
                   const uint16_t* indices, int indexCount) {
  if (!data.drawCache) return;
  if (indices) {
    data.drawCache->AddIndexed(primitive, set, indices, indexCount);
  } else {
    data.drawCache->Add(primitive, set);
  }
}

// Clears one flag per call, that of the first changed pass in the chain. With two changed passes,
// two calls return true and the third returns false.
bool TEffect::TakeDirty() {
  if (mDirty) {
    mDirty = false;
    return true;
  }
  return mNextPass ? mNextPass->TakeDirty() : false;
}

void TEffect::SetDefaults() {
  SetCullMode(kCullClockwise);
  SetDepthTest(true);
  SetDepthWrite(true);
}

const std::shared_ptr<TTexture>& TEffect::GetTexture() const {
  static const std::shared_ptr<TTexture> none;
  return none;
}

void TEffect::SetNextPass(const std::shared_ptr<TEffect>& next) { Change(mNextPass, next); }

// TBasicEffect

const void* TBasicEffect::ClassId() {
  return reinterpret_cast<const void*>(&TBasicEffect::ClassId);
}

const char* TBasicEffect::GetClassName() const { return "TBasicEffect"; }

bool TBasicEffect::IsKindOf(const void* classId) const {
  return classId == ClassId() || TEffect::IsKindOf(classId);
}

bool TBasicEffect::IsA(const void* classId) const { return IsKindOf(classId); }

std::shared_ptr<TEffect> TBasicEffect::Clone() const {
  return std::shared_ptr<TEffect>(new TBasicEffect(*this));
}

// mTexture is not bound here: filter and wrap go to whichever texture the device already has, so
// binding has to come first.
bool TBasicEffect::Apply(TGLESRenderDevice& device, TRendererData& data) {
  // The device leaves the sampling alone without a bound texture and for kKeep.
  device.SetTextureFilter(mTextureFilter);
  device.SetTextureWrap(mWrapS, mWrapT);
  return TEffect::Apply(device, data);
}

void TBasicEffect::SetDefaults() {
  SetWrapS(kWrapRepeat);
  SetWrapT(kWrapRepeat);
  TEffect::SetDefaults();
}

const std::shared_ptr<TTexture>& TBasicEffect::GetTexture() const { return mTexture; }

// Assigns directly, so unlike SetNextPass a new texture does not mark the effect as changed.
void TBasicEffect::SetTexture(const std::shared_ptr<TTexture>& texture) { mTexture = texture; }

// T2dEffect

const void* T2dEffect::ClassId() { return reinterpret_cast<const void*>(&T2dEffect::ClassId); }

const char* T2dEffect::GetClassName() const { return "T2dEffect"; }

bool T2dEffect::IsKindOf(const void* classId) const {
  return classId == ClassId() || TBasicEffect::IsKindOf(classId);
}

bool T2dEffect::IsA(const void* classId) const { return IsKindOf(classId); }

std::shared_ptr<TEffect> T2dEffect::Clone() const {
  return std::shared_ptr<TEffect>(new T2dEffect(*this));
}

// Model files.

void TEffect::ToMessage(FwProtoBuf::Effect* message) const { WriteChain(message, 0); }

// Writes the effect at depth 0 and up to 60 below it. An effect that is its own next pass is thus
// written 61 times before the chain ends.
void TEffect::WriteChain(FwProtoBuf::Effect* message, int depth) const {
  WriteLayers(message);
  if (mNextPass && depth < kMaxWrittenPasses) {
    mNextPass->WriteChain(message->mutable_next_pass(), depth + 1);
  }
}

void TEffect::FromMessage(const str& containerName, const FwProtoBuf::Effect& message) {
  // Reading a file's values is not a change of drawing state; a new next pass is.
  const bool wasDirty = IsDirty();
  ReadLayers(containerName, message);
  // Takes back just a flag that ReadLayers raised; a change that was pending before still has to
  // be reported.
  if (!wasDirty && IsDirty()) TakeDirty();
  if (message.has_next_pass()) {
    std::shared_ptr<TEffect> next = CreateFromMessage(containerName, message.next_pass());
    // next can be null, for instance for a lone basic effect, and then removes a pass the effect
    // already had. A newly made pass always differs, so the comparison matters only when both are
    // null.
    if (next != GetNextPass()) SetNextPass(next);
  }
}

std::shared_ptr<TEffect> TEffect::CreateFromMessage(const str& containerName,
                                                    const FwProtoBuf::Effect& message) {
  std::shared_ptr<TEffect> effect;
  {
    // The lock is released before FromMessage below, which comes back here for the next pass and
    // would otherwise lock a non-recursive mutex twice.
    TMessageKinds& kinds = MessageKinds();
    std::lock_guard<std::mutex> hold(kinds.lock);
    for (const TMessageKind& kind : kinds.rows) {
      if (kind.hasLayer(message)) {
        effect = kind.make();
        break;
      }
    }
  }
  if (!effect) {
    // Tested before the abstract layer, because TBasicEffect writes both; the other way round such
    // a message would quietly become a plain TEffect without its texture.
    if (message.has_basic_effect()) {
      TSystem::DebugOut(kLoneBasicEffect);
      return nullptr;
    }
    if (!message.has_abstract_effect()) return nullptr;
    effect = std::make_shared<TEffect>();
  }
  effect->FromMessage(containerName, message);
  return effect;
}

void TEffect::RegisterMessageKind(const TMessageKind& kind) {
  TMessageKinds& kinds = MessageKinds();
  std::lock_guard<std::mutex> hold(kinds.lock);
  auto same = std::find_if(kinds.rows.begin(), kinds.rows.end(),
                           [&](const TMessageKind& row) { return row.rank == kind.rank; });
  if (same != kinds.rows.end()) kinds.rows.erase(same);
  // Searched after the erase, which invalidates iterators. Ranks 3 and 7 with a new 5 become 3, 5,
  // 7; with none higher, the row goes to the end.
  const auto at = std::find_if(kinds.rows.begin(), kinds.rows.end(),
                               [&](const TMessageKind& row) { return row.rank > kind.rank; });
  kinds.rows.insert(at, kind);
}

void TEffect::WriteLayers(FwProtoBuf::Effect* message) const {
  FwProtoBuf::AbstractEffect* layer = message->mutable_abstract_effect();
  layer->set_depth_write(GetDepthWrite());
  layer->set_depth_test(GetDepthTest());
  layer->set_color_write(GetColorWrite());
  layer->set_blend_mode(static_cast<FwProtoBuf::BlendMode>(
      ToMessageCode(kBlendModes, GetBlendMode(), FwProtoBuf::BLEND_KEEP)));
  layer->set_cull_mode(static_cast<FwProtoBuf::CullMode>(
      ToMessageCode(kCullModes, GetCullMode(), FwProtoBuf::CULL_UNSPECIFIED)));
}

void TEffect::ReadLayers(const str&, const FwProtoBuf::Effect& message) {
  // An absent layer reads as protobuf's default message, so the setters still run, with the
  // schema's defaults.
  const FwProtoBuf::AbstractEffect& layer = message.abstract_effect();
  SetDepthWrite(layer.depth_write());
  SetDepthTest(layer.depth_test());
  SetColorWrite(layer.color_write());
  SetBlendMode(FromMessageCode(kBlendModes, layer.blend_mode()));
  SetCullMode(FromMessageCode(kCullModes, layer.cull_mode()));
}

void TBasicEffect::WriteLayers(FwProtoBuf::Effect* message) const {
  FwProtoBuf::BasicEffect* layer = message->mutable_basic_effect();
  layer->set_filter(static_cast<FwProtoBuf::TextureFilter>(
      ToMessageCode(kFilters, GetTextureFilter(), FwProtoBuf::FILTER_KEEP)));
  layer->set_wrap_s(static_cast<FwProtoBuf::TextureWrap>(
      ToMessageCode(kWraps, GetWrapS(), FwProtoBuf::WRAP_KEEP)));
  layer->set_wrap_t(static_cast<FwProtoBuf::TextureWrap>(
      ToMessageCode(kWraps, GetWrapT(), FwProtoBuf::WRAP_KEEP)));
  // Only the name is stored. Without a texture the field stays unset, and ReadLayers then keeps
  // the texture the effect has.
  if (GetTexture()) layer->set_texture(GetTexture()->GetName().c_str());
  TEffect::WriteLayers(message);
}

void TBasicEffect::ReadLayers(const str& containerName, const FwProtoBuf::Effect& message) {
  const FwProtoBuf::BasicEffect& layer = message.basic_effect();
  SetTextureFilter(FromMessageCode(kFilters, layer.filter()));
  SetWrapS(FromMessageCode(kWraps, layer.wrap_s()));
  SetWrapT(FromMessageCode(kWraps, layer.wrap_t()));
  if (layer.has_texture()) SetTexture(TextureFromMessage(containerName, layer.texture(), true));
  TEffect::ReadLayers(containerName, message);
}

void T2dEffect::WriteLayers(FwProtoBuf::Effect* message) const {
  TBasicEffect::WriteLayers(message);
  // No values are set in this layer; creating it is what makes has_effect_2d true when the message
  // is read.
  message->mutable_effect_2d();
}

// Has to run before files with 2D effects are read: without this row their basic layer leads to
// the lone basic effect trace and a null result. The TEffect:: prefix is needed because this
// function hides the base one of the same name.
void T2dEffect::RegisterMessageKind() {
  TEffect::RegisterMessageKind(
      {3, [](const FwProtoBuf::Effect& m) { return m.has_effect_2d(); },
       []() -> std::shared_ptr<TEffect> { return std::make_shared<T2dEffect>(); }});
}

}  // namespace FW51
