/*
 * Draws the outline of a mesh in place of the mesh itself. Apply puts the ink colour into the
 * lighting state and passes it on through T3dEffect; Draw then turns the vertex set into coloured
 * bands and sends them through the renderer's draw cache under a pixel projection. Line width and
 * ink colour are the state both work from, and the layer methods carry them to and from effect
 * messages.
 */
#include "models/inking_effect.h"

#include "core/f3d/effect.pb.h"
#include "models/silhouette.h"
#include "render/draw_cache.h"
#include "render/f3d_conversions.h"
#include "render/renderer.h"
#include "render/vertex_set.h"

namespace FW51 {

TInkingEffect::TInkingEffect() {
  TBasicEffect::SetDefaults();
  // Clears the changed flag, so that setting the defaults does not count as a change.
  TakeDirty();
}

const void* TInkingEffect::ClassId() {
  // The function's own address serves as the id, unique to the class; IsKindOf compares it and
  // then asks the base class.
  return reinterpret_cast<const void*>(&TInkingEffect::ClassId);
}

const char* TInkingEffect::GetClassName() const { return "TInkingEffect"; }

bool TInkingEffect::IsKindOf(const void* classId) const {
  return classId == ClassId() || T3dEffect::IsKindOf(classId);
}

bool TInkingEffect::IsA(const void* classId) const { return IsKindOf(classId); }

std::shared_ptr<TEffect> TInkingEffect::Clone() const {
  // The copy constructor is protected, so make_shared could not call it.
  return std::shared_ptr<TEffect>(new TInkingEffect(*this));
}

bool TInkingEffect::Apply(TGLESRenderDevice& device, TRendererData& data) {
  TMaterial ink;
  ink.diffuse = ink.ambient = ink.specular = ink.emission = mInkColor;
  ink.shininess = 0.0f;
  // The ink must be in place before T3dEffect::Apply, which would otherwise send the previous
  // material and ambient colour.
  SetMaterial(ink);
  SetAmbientColor(mInkColor);
  SetOwnAmbient(true);
  T3dEffect::Apply(device, data);
  // These come after the base class so that they win over the shading and culling it applied.
  device.SetShadeModel(kShadeFlat);
  device.SetCullMode(kCullNone);
  return true;
}

void TInkingEffect::Draw(TRendererData& data, int /*primitive*/, const TVertexSet& set,
                         const uint16_t* indices, int indexCount) {
  TRenderer* renderer = TRenderer::FindInstance();
  if (!renderer || !data.drawCache) return;

  TSilhouette silhouette(mLineWidth, mInkColor);
  int count = 0;
  TColorTexturedVertex* bands = nullptr;
  // Facing needs normals: only lit vertices have them, and only their records are 32 bytes.
  if (set.kind == TVertexSet::kNormalTextured) {
    bands = silhouette.Build(static_cast<const TNormalTexturedVertex*>(set.data), set.count,
                             indices, indexCount, count);
  }
  const TVertexSet outline{TVertexSet::kSprite, bands, count, 0};

  // Copies, because the renderer's own matrices are replaced below and must be put back.
  const TMat4 world = renderer->GetWorldMatrix();
  const TMat4 view = renderer->GetViewMatrix();
  const TMat4 projection = renderer->GetProjectionMatrix();
  const TRect* viewport = renderer->GetViewport();
  TMat4 pixels;
  // One unit is one pixel, with y growing downwards from 0 at the top. Using the differences puts
  // the origin at the viewport's corner even when its left or top is not 0.
  pixels.SetOrtho(0.0f, static_cast<float>(viewport->right - viewport->left),
                  static_cast<float>(viewport->bottom - viewport->top), 0.0f, 0.0f, 1.0f);
  renderer->SetWorldMatrix(TMat4::Identity);
  renderer->SetViewMatrix(TMat4::Identity);
  renderer->SetProjectionMatrix(pixels);
  data.drawCache->Add(TRenderer::kTriangles, outline);
  // Setting a matrix flushes the draw cache: the outline is drawn under the pixel matrices.
  renderer->SetWorldMatrix(world);
  renderer->SetViewMatrix(view);
  renderer->SetProjectionMatrix(projection);
}


void TInkingEffect::WriteLayers(FwProtoBuf::Effect* message) const {
  T3dEffect::WriteLayers(message);
  FwProtoBuf::InkingEffect* layer = message->mutable_inking_effect();
  layer->set_outline_width(GetLineWidth());
  TColorToColor(GetInkColor(), layer->mutable_outline_color());
}

void TInkingEffect::ReadLayers(const str& containerName, const FwProtoBuf::Effect& message) {
  T3dEffect::ReadLayers(containerName, message);
  // When the layer is absent, protobuf returns its default instance: width and colour then take
  // the message's defaults, not the constructor's.
  const FwProtoBuf::InkingEffect& layer = message.inking_effect();
  SetLineWidth(layer.outline_width());
  SetInkColor(ColorToTColor(layer.outline_color()));
}

void TInkingEffect::RegisterMessageKind() {
  TEffect::RegisterMessageKind(
      {0, [](const FwProtoBuf::Effect& m) { return m.has_inking_effect(); },
       []() -> std::shared_ptr<TEffect> { return std::make_shared<TInkingEffect>(); }});
}

}  // namespace FW51
