#pragma once
// The inking effect: an outline pass. It lights with its ink colour only (material and ambient),
// flat and without culling, and instead of the mesh it draws the mesh's silhouette as bands of
// a fixed pixel width in the ink colour. Typically the next pass of a shading effect.
#include <memory>

#include "core/color.h"
#include "models/3d_effect.h"

namespace FW51 {

class TInkingEffect : public T3dEffect {
 public:
  // Ink opaque black, bands 3 pixels wide; not marked changed.
  TInkingEffect();

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  std::shared_ptr<TEffect> Clone() const override;
  // Material and ambient colour become the ink colour (marking the effect changed when they
  // differ), then T3dEffect's state, flat shading and no culling.
  bool Apply(TGLESRenderDevice& device, TRendererData& data) override;
  // Draws the silhouette of a set of lit (normal-textured) vertices in screen space, with the
  // renderer's matrices restored afterwards; other vertex kinds draw nothing.
  void Draw(TRendererData& data, int primitive, const TVertexSet& set, const uint16_t* indices,
            int indexCount) override;

  const TColor& GetInkColor() const { return mInkColor; }
  void SetInkColor(const TColor& color) { Change(mInkColor, color); }
  // Viewport pixels.
  float GetLineWidth() const { return mLineWidth; }
  void SetLineWidth(float width) { Change(mLineWidth, width); }

  // CreateFromMessage's row for messages with an inking layer.
  static void RegisterMessageKind();

 protected:
  TInkingEffect(const TInkingEffect& other) = default;

  // T3dEffect's layers, then the inking layer (line width, ink colour).
  void WriteLayers(FwProtoBuf::Effect* message) const override;
  void ReadLayers(const str& containerName, const FwProtoBuf::Effect& message) override;

 private:
  TColor mInkColor{0, 0, 0, 1};
  float mLineWidth = 3.0f;
};

}  // namespace FW51
