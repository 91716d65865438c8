#include "render/effect.h"

#include "render/draw_cache.h"
#include "render/gles_render_device.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace FW51 {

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

void TEffect::Draw(TRendererData& data, int primitive, const TVertexSet& set,
                   const uint16_t* indices, int indexCount) {
  if (!data.drawCache) return;
  if (indices) {
    data.drawCache->AddIndexed(primitive, set, indices, indexCount);
  } else {
    data.drawCache->Add(primitive, set);
  }
}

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

}  // namespace FW51
