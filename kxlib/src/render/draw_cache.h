#pragma once
// The draw cache: gathers consecutive triangle lists of one vertex kind (and four-vertex sprite
// fans, turned into two triangles) into one buffer and sends them to the device as one draw.
// Texture coordinates of the copies are mapped into the bound texture's source rectangle.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/color.h"
#include "core/vec.h"
#include "render/vertex_set.h"

namespace FW51 {

class TGLESRenderDevice;
struct TRendererData;

class TDrawCache {
 public:
  // Bytes of the vertex buffer once reset (910 sprites), and the most vertices or indices in
  // one batch.
  static constexpr int kBufferSize = 0x20000;
  static constexpr int kMaxBatch = 65535;

  // Primitive codes of the device.
  static constexpr int kPoints = 1;
  static constexpr int kLines = 2;
  static constexpr int kLineStrip = 3;
  static constexpr int kTriangles = 4;
  static constexpr int kTriangleStrip = 5;
  static constexpr int kTriangleFan = 6;

  TDrawCache(TRendererData* state, TGLESRenderDevice* device);
  virtual ~TDrawCache();
  TDrawCache(const TDrawCache&) = delete;
  TDrawCache& operator=(const TDrawCache&) = delete;

  // Batches triangle lists and sprite fans; draws anything else at once, and so a set larger
  // than the batch capacity. Every set before the first Reset and empty sets are dropped.
  void Add(int primitive, const TVertexSet& set);
  // Batches indexed triangle lists; draws anything else at once. A set with an index outside
  // its vertices is dropped with a trace line.
  void AddIndexed(int primitive, const TVertexSet& set, const uint16_t* indices, int indexCount);
  // Draws and empties the current batch.
  void Flush();
  // Allocates the buffers (once).
  void Reset();

  // The batch being gathered.
  int GetKind() const { return mBatchSet.kind; }
  int GetStride() const { return mStride; }
  int GetCapacity() const { return mCapacity; }
  int GetVertexCount() const { return static_cast<int>(mVertexCount); }
  int GetIndexCount() const { return mIndexCount; }
  bool IsIndexed() const { return mIndexed; }
  bool IsDirty() const { return mDirty; }

 private:
  void SwitchKind(int kind);
  void AddTriangles(const TVertexSet& set);
  void AddSpriteFan(const TColorTexturedVertex* fan);
  // Copies the set's vertices behind the batch and maps their texture coordinates.
  void AppendVertices(const TVertexSet& set);
  void MapTexCoords(uint8_t* vertices, int count);
  // Turns the copies' packed colours into GL's byte order once, as they are copied, so that
  // drawing the batch converts nothing.
  void ConvertColors(uint8_t* vertices, int count) const;
  // Finds, once per texture and batch, whether the device's texture maps coordinates.
  void UpdateTexMapping();
  // Copies the set to the start of the empty buffer (a block of its own when larger) and draws
  // it at once.
  void DrawCopy(int primitive, const TVertexSet& set, const uint16_t* indices, int indexCount);

  TRendererData* mState;
  TGLESRenderDevice* mDevice;
  std::unique_ptr<uint8_t[]> mVertices;
  unsigned mBufferSize = 0;
  int mStride = 0;
  int mCapacity = 0;
  unsigned mUsedBytes = 0;
  bool mDirty = false;
  unsigned mVertexCount = 0;
  std::unique_ptr<uint16_t[]> mIndices;
  int mIndexCapacity = 0;
  int mIndexCount = 0;
  bool mIndexed = false;
  // The texture whose source rectangle mMapRect holds (mMaps: it has one).
  const void* mMappedTexture = nullptr;
  bool mMapKnown = false;
  bool mMaps = false;
  float mMapRect[4] = {};  // u offset, v offset, u scale, v scale
  // Kind 5 matches no real kind, so the first set of any kind switches kinds. Its colours are
  // in GL's order.
  TVertexSet mBatchSet{5, nullptr, 0, 0, true};
};

// Fills four sprite (kind 2) vertices: corner i at z 0.1, with the texture coordinates of the
// rectangle uv[0] (top left) to uv[1] (bottom right) in the corner order top left, top right,
// bottom right, bottom left. The colour's red, green and blue and the alpha are each taken
// times 255, truncated and held to 0-255.
void BuildSpriteQuad(TColorTexturedVertex out[4], const TVec2 corners[4], const TVec2 uv[2],
                     float alpha, const TColor& color);

}  // namespace FW51
