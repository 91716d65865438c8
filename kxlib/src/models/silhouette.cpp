/*
 * Finds where a mesh turns from facing the eye to facing away and turns each such place into a
 * flat strip of screen pixels. Build rates each vertex by the angle of its normal to the view,
 * interpolates the two points where a triangle's edges change sign, and hands them to EmitBand,
 * which projects them and writes six records. The constructor stores the full transform while
 * Build reads world and view again, so the renderer's matrices must stay the same between the two.
 * Both scratch buffers are shared, so a later Build overwrites earlier results.
 */
#include "models/silhouette.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "render/renderer.h"

namespace FW51 {
namespace {

// Shared by every silhouette; they only grow.
std::vector<float> gFacing;
std::vector<TColorTexturedVertex> gOutput;

TVec3 Position(const TNormalTexturedVertex& v) { return {v.x, v.y, v.z}; }
TVec3 Normal(const TNormalTexturedVertex& v) { return {v.nx, v.ny, v.nz}; }

// Old values may be dropped on growth because Build rewrites the first vertexCount entries. 24
// vertices on an empty buffer give 36 entries.
void ReserveFacing(int vertexCount) {
  const auto count = static_cast<size_t>(vertexCount);
  if (count > gFacing.size()) gFacing.assign(count * 3 / 2, 0.0f);
}

// Runs in the middle of a Build, so it resizes to keep the bands already written. Growth may move
// the storage, which is why EmitBand takes an index and not a pointer. 48 records fit the initial
// 50, while 54 grow it to 81.
void ReserveOutput(int records) {
  if (gOutput.empty()) gOutput.resize(TSilhouette::kInitialOutput);
  const auto needed = static_cast<size_t>(records);
  if (needed >= gOutput.size()) gOutput.resize(needed * 3 / 2);
}

}  // namespace

TSilhouette::TSilhouette(float lineWidth, const TColor& color)
    : mLineWidth(lineWidth), mColor(TColor32FromColor(color)) {
  if (const TRenderer* renderer = TRenderer::FindInstance()) {
    mTransform =
        renderer->GetWorldMatrix() * renderer->GetViewMatrix() * renderer->GetProjectionMatrix();
  }
}

TSilhouette::~TSilhouette() = default;

int TSilhouette::GetFacingCapacity() { return static_cast<int>(gFacing.size()); }

int TSilhouette::GetOutputCapacity() { return static_cast<int>(gOutput.size()); }

void TSilhouette::FreeBuffers() {
  // Swapping with an empty vector releases the memory, which clear() would not do.
  std::vector<float>().swap(gFacing);
  std::vector<TColorTexturedVertex>().swap(gOutput);
}

TColorTexturedVertex* TSilhouette::Build(const TNormalTexturedVertex* vertices, int vertexCount,
                                         const uint16_t* indices, int indexCount, int& outCount) {
  outCount = 0;
  if (!vertices || vertexCount <= 0) return nullptr;
  ReserveFacing(vertexCount);

  TMat4 worldView;
  if (const TRenderer* renderer = TRenderer::FindInstance()) {
    worldView = renderer->GetWorldMatrix() * renderer->GetViewMatrix();
  }
  TMat4 inverse;
  inverse.Inverse(worldView);
  // The eye is brought into the mesh's own space, so positions and normals can be used
  // untransformed.
  const TVec3 eye = TransformPoint(TVec3(), inverse);

  for (int i = 0; i < vertexCount; ++i) {
    // The direction runs from the eye to the vertex, so a negative facing means the normal points
    // back at the eye: (0, 0, -5) with normal (0, 0, 1) gives -1.
    const TVec3 d = Position(vertices[i]) - eye;
    const float length = d.Length();
    // A vertex at the eye has no view direction.
    gFacing[i] = length > 0.0f ? TVec3::Dot(d, Normal(vertices[i])) / length : 0.0f;
  }

  const int triangleCount = indices ? indexCount / 3 : vertexCount / 3;
  int k = 0;
  for (int t = 0; t < triangleCount; ++t) {
    int corner[3];
    bool inside = true;
    for (int c = 0; c < 3; ++c) {
      corner[c] = indices ? indices[3 * t + c] : 3 * t + c;
      inside = inside && corner[c] < vertexCount;
    }
    if (!inside) continue;

    TVec3 crossing[2];
    int crossings = 0;
    for (int edge = 0; edge < 3; ++edge) {
      const int a = corner[edge];
      const int b = corner[(edge + 1) % 3];
      const float fa = gFacing[a];
      const float fb = gFacing[b];
      // Zero counts as not negative. Differing signs therefore mean one facing is strictly below
      // zero, and the sum below cannot be 0.
      if ((fa < 0.0f) == (fb < 0.0f)) continue;
      const float sum = std::fabs(fa) + std::fabs(fb);
      // Each end is weighted by the other's facing: -1 at a and 3 at b give 0.75 a + 0.25 b.
      const TVec3 point = Position(vertices[a]) * (std::fabs(fb) / sum) +
                          Position(vertices[b]) * (std::fabs(fa) / sum);
      if (crossings < 2) crossing[crossings] = point;
      ++crossings;
    }
    // Going round three corners the sign changes either twice or not at all.
    if (crossings != 2) continue;
    ReserveOutput(k + 6);
    EmitBand(k, crossing[0], crossing[1]);
    k += 6;
  }
  outCount = k;
  return gOutput.empty() ? nullptr : gOutput.data();
}

void TSilhouette::EmitBand(int at, const TVec3& p0, const TVec3& p1) const {
  float width = 0.0f;
  float height = 0.0f;
  if (const TRenderer* renderer = TRenderer::FindInstance()) {
    const TRect* viewport = renderer->GetViewport();
    width = static_cast<float>(viewport->right - viewport->left);
    height = static_cast<float>(viewport->bottom - viewport->top);
  }
  // Divides by w, then maps -1..1 to pixels with y flipped: in a 100 x 100 viewport (0.25, 0.25)
  // lands at (62.5, 37.5).
  auto toScreen = [&](const TVec3& p) {
    const TVec4 clip = TransformVec4(TVec4(p, 1.0f), mTransform);
    const TVec3 n(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w);
    return TVec3((n.x + 1.0f) * 0.5f * width, (1.0f - n.y) * 0.5f * height, n.z);
  };
  const TVec3 s0 = toScreen(p0);
  const TVec3 s1 = toScreen(p1);
  TVec3 e = s0 - s1;
  // Depth is left out so that the direction has unit length in pixels and the band keeps its
  // width.
  e.z = 0.0f;
  e.Normalize();
  const TVec3 o = TVec3(-e.y, e.x, 0.0f) * (mLineWidth * 0.5f);

  const TVec3 corners[6] = {s0 - o, s0 + o, s1 + o, s1 + o, s1 - o, s0 - o};
  TColorTexturedVertex* out = gOutput.data() + at;
  for (const TVec3& corner : corners) {
    out->x = corner.x;
    out->y = corner.y;
    out->z = corner.z;
    out->color = mColor;
    ++out;
  }
}

}  // namespace FW51
