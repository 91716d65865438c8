#pragma once
// The outline of a lit triangle mesh as the inking pass draws it: where the angle between a
// vertex normal and the view direction changes sign inside a triangle, one straight segment,
// emitted as a band of fixed pixel width in screen space (two triangles of sprite vertices).
// A silhouette lives for one draw and captures the renderer's matrices when it is made.
#include <cstdint>

#include "core/color.h"
#include "core/color32.h"
#include "core/matrix.h"
#include "core/vec.h"
#include "render/vertex_set.h"

namespace FW51 {

class TSilhouette {
 public:
  // Records of the output buffer when it is first made.
  static constexpr int kInitialOutput = 50;

  // Width in viewport pixels; the colour packed; world x view x projection of the renderer.
  TSilhouette(float lineWidth, const TColor& color);
  virtual ~TSilhouette();
  TSilhouette(const TSilhouette&) = delete;
  TSilhouette& operator=(const TSilhouette&) = delete;

  // The bands of the mesh, six sprite records each, in viewport pixels (y downward) with the
  // projected depth as z; outCount is the number of records. Triangles come from the indices,
  // else from the vertices three at a time; a triangle naming a vertex past the count is
  // skipped. Null and 0 without vertices. The records stay valid until the next Build.
  TColorTexturedVertex* Build(const TNormalTexturedVertex* vertices, int vertexCount,
                              const uint16_t* indices, int indexCount, int& outCount);

  // The scratch buffers every silhouette shares (main thread only): their sizes, and freeing
  // them (the platform object's teardown).
  static int GetFacingCapacity();
  static int GetOutputCapacity();
  static void FreeBuffers();

 private:
  void EmitBand(int at, const TVec3& p0, const TVec3& p1) const;

  float mLineWidth;
  TMat4 mTransform;
  TColor32 mColor;
};

}  // namespace FW51
