#pragma once
// The record of everything that reaches the GL device: a vertex layout (the kind), the caller's
// vertex data, a count and, for prebuilt GL buffers, one colour for the whole set.
#include <cstdint>
#include <memory>

#include "core/color32.h"

namespace FW51 {

class TGLVertexBuffer;

// Vertex layouts, one per kind.
struct TNormalTexturedVertex {  // kind 0: lit meshes
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
struct TColorTexturedVertex {  // kinds 1 and 2: coloured meshes, sprites
  float x, y, z;
  uint32_t color;  // TColor32, 0xAARRGGBB
  float u, v;
};
struct TScreenVertex {  // kind 3: pixels of the whole target; w is carried, not used
  float x, y, z, w;
  uint32_t color;
  float u, v;
};
struct TRawVertex {  // kind 4: in a GL vertex buffer
  float x, y, z;
  float u, v;
};
static_assert(sizeof(TNormalTexturedVertex) == 32 && sizeof(TColorTexturedVertex) == 24 &&
              sizeof(TScreenVertex) == 28 && sizeof(TRawVertex) == 20);

struct TVertexSet {
  static constexpr int kNormalTextured = 0;
  static constexpr int kColorTextured = 1;
  static constexpr int kSprite = 2;
  static constexpr int kScreen = 3;
  static constexpr int kRaw = 4;

  int kind = kSprite;
  // The caller's vertex array (not owned); for kind 4 the TGLVertexBuffer.
  void* data = nullptr;
  int count = 0;
  // The colour of a kind-4 set; 0 for the others.
  TColor32 color;
  // The vertices' colours are already in GL's byte order (red, green, blue, alpha), not packed
  // TColor32 words: the draw cache's own copies.
  bool glColorOrder = false;

  static std::unique_ptr<TVertexSet> CreateNormalTextured(void* data, int count);
  static std::unique_ptr<TVertexSet> CreateColorTextured(void* data, int count);
  static std::unique_ptr<TVertexSet> CreateSprite(void* data, int count);
  static std::unique_ptr<TVertexSet> CreateScreen(void* data, int count);
  // Kind 4 over a GL buffer: count = byteSize / 20; when source is given, its byteSize bytes
  // are uploaded into the buffer at byteOffset.
  static std::unique_ptr<TVertexSet> CreateRaw(TGLVertexBuffer* buffer, int byteOffset,
                                               const void* source, int byteSize, TColor32 color);
  // The model's kind and count over new data, colour 0.
  static std::unique_ptr<TVertexSet> CreateCopy(const TVertexSet& model, void* data);

  int GetCount() const { return count; }
  void SetCount(int n) { count = n; }
  // The GL buffer of a kind-4 set; null for the other kinds.
  TGLVertexBuffer* GetBuffer() const {
    return kind == kRaw ? static_cast<TGLVertexBuffer*>(data) : nullptr;
  }
  // Bytes per vertex of the kind; 0 for an unknown kind.
  static int GetStride(int kind);
};

}  // namespace FW51
