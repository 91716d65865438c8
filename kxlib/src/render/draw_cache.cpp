#include "render/draw_cache.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/color32.h"
#include "core/format.h"
#include "core/system.h"
#include "render/gles_render_device.h"
#include "render/texture.h"

namespace FW51 {
namespace {

constexpr const char* kIndexOutOfRange =
    "TDrawCache: index %1% is outside the %2% vertices of the set; the set is not drawn";

// Byte offset of the texture coordinates inside a vertex of a kind; -1 for none.
int TexCoordOffset(int kind) {
  switch (kind) {
    case TVertexSet::kNormalTextured:
      return 24;
    case TVertexSet::kColorTextured:
    case TVertexSet::kSprite:
      return 16;
    case TVertexSet::kScreen:
      return 20;
    default:
      return -1;
  }
}

bool IsBatchKind(int kind) { return kind >= 0 && kind < TVertexSet::kRaw; }

// Byte offset of the colour inside a vertex of a kind; -1 for none.
int ColorOffset(int kind) {
  switch (kind) {
    case TVertexSet::kColorTextured:
    case TVertexSet::kSprite:
      return 12;
    case TVertexSet::kScreen:
      return 16;
    default:
      return -1;
  }
}

// A packed TColor32 (0xAARRGGBB) as the word whose bytes in memory are red, green, blue and
// alpha, the order GL reads: red and blue trade places.
uint32_t ToGLColorOrder(uint32_t argb) {
  static_assert(std::endian::native == std::endian::little);
  return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

// A float times 255, truncated toward zero and held to 0-255 (NaN gives 0).
int ToByte(float value) {
  const float scaled = value * 255.0f;
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<int>(scaled);
}

}  // namespace

TDrawCache::TDrawCache(TRendererData* state, TGLESRenderDevice* device)
    : mState(state), mDevice(device) {}

TDrawCache::~TDrawCache() = default;

void TDrawCache::SwitchKind(int kind) {
  if (kind == mBatchSet.kind) return;
  Flush();
  mBatchSet.kind = kind;
  mStride = IsBatchKind(kind) ? TVertexSet::GetStride(kind) : 0;
  mCapacity = mStride > 0 ? std::min<int>(mBufferSize / mStride, kMaxBatch) : 0;
}

void TDrawCache::Add(int primitive, const TVertexSet& set) {
  if (set.kind == TVertexSet::kRaw) {
    Flush();
    if (set.count > 0) mDevice->DrawVertices(primitive, set, nullptr, 0);
    return;
  }
  SwitchKind(set.kind);
  if (set.count <= 0 || mCapacity == 0 || !set.data) return;
  if (set.count > mCapacity) {
    // Too large for a batch: drawn on its own, whole triangles only as in a batch.
    Flush();
    TVertexSet whole = set;
    if (primitive == kTriangles) whole.count -= whole.count % 3;
    if (whole.count > 0) DrawCopy(primitive, whole, nullptr, 0);
    return;
  }

  if (primitive == kTriangles) {
    AddTriangles(set);
  } else if (primitive == kTriangleFan && set.count == 4 && set.kind == TVertexSet::kSprite) {
    AddSpriteFan(static_cast<const TColorTexturedVertex*>(set.data));
  } else {
    Flush();
    TUvRect rect;
    const std::shared_ptr<TTexture>& texture = mDevice->GetTexture();
    if (texture && texture->GetSourceRect(&rect, nullptr)) {
      DrawCopy(primitive, set, nullptr, 0);
    } else {
      mDevice->DrawVertices(primitive, set, nullptr, 0);
    }
  }
}

void TDrawCache::AddSpriteFan(const TColorTexturedVertex* fan) {
  // A sprite's fan becomes two triangles so that sprites batch with each other; written
  // straight behind the batch, the commonest draw of all.
  if (mIndexed) {
    Flush();
    mIndexed = false;
  }
  if (mVertexCount + 6 > static_cast<unsigned>(mCapacity)) Flush();
  if (!mMapKnown || mDevice->GetTexture().get() != mMappedTexture) UpdateTexMapping();
  auto* out = reinterpret_cast<TColorTexturedVertex*>(mVertices.get() + mUsedBytes);
  // Triangles (0, 1, 2) and (0, 2, 3) of the fan.
  static constexpr int kCorner[6] = {0, 1, 2, -1, -1, 3};
  for (int i : {0, 1, 2, 5}) {
    TColorTexturedVertex& v = out[i];
    v = fan[kCorner[i]];
    v.color = ToGLColorOrder(v.color);
    if (mMaps) {
      v.u = mMapRect[2] * v.u + mMapRect[0];
      v.v = mMapRect[3] * v.v + mMapRect[1];
    }
  }
  out[3] = out[0];
  out[4] = out[2];
  mUsedBytes += 6 * sizeof(TColorTexturedVertex);
  mVertexCount += 6;
  mDirty = true;
}

void TDrawCache::AddTriangles(const TVertexSet& set) {
  // Vertices after the last whole triangle are not drawn, as with a draw of their own; in a
  // batch they would pair up with the next set's vertices.
  TVertexSet whole = set;
  whole.count -= whole.count % 3;
  if (whole.count == 0) return;
  if (mIndexed) {
    Flush();
    mIndexed = false;
  }
  if (mVertexCount + whole.count > static_cast<unsigned>(mCapacity)) Flush();
  AppendVertices(whole);
}

void TDrawCache::AddIndexed(int primitive, const TVertexSet& set, const uint16_t* indices,
                            int indexCount) {
  if (set.kind == TVertexSet::kRaw) {
    // Vertices in a GL buffer cannot join a batch.
    Flush();
    if (set.count > 0) mDevice->DrawVertices(primitive, set, indices, indexCount);
    return;
  }
  SwitchKind(set.kind);
  if (set.count <= 0 || mCapacity == 0 || !set.data) return;
  if (indexCount <= 0 || !indices) return;
  for (int i = 0; i < indexCount; ++i) {
    if (indices[i] >= set.count) {
      TSystem::DebugOut(Format(kIndexOutOfRange, static_cast<int>(indices[i]), set.count));
      return;
    }
  }

  if (primitive != kTriangles || indexCount > mIndexCapacity || set.count > mCapacity) {
    Flush();
    DrawCopy(primitive, set, indices, indexCount);
    return;
  }
  indexCount -= indexCount % 3;  // whole triangles only, as for plain triangle lists
  if (indexCount == 0) return;
  if (!mIndexed) {
    Flush();
    mIndexed = true;
  }
  if (mVertexCount + set.count > static_cast<unsigned>(mCapacity) ||
      mIndexCount + indexCount > mIndexCapacity) {
    Flush();
  }
  const auto base = static_cast<uint16_t>(mVertexCount);
  uint16_t* out = mIndices.get() + mIndexCount;
  for (int i = 0; i < indexCount; ++i) out[i] = static_cast<uint16_t>(indices[i] + base);
  mIndexCount += indexCount;
  AppendVertices(set);
}

void TDrawCache::AppendVertices(const TVertexSet& set) {
  uint8_t* destination = mVertices.get() + mUsedBytes;
  const unsigned bytes = static_cast<unsigned>(set.count) * mStride;
  std::memcpy(destination, set.data, bytes);
  MapTexCoords(destination, set.count);
  ConvertColors(destination, set.count);
  mUsedBytes += bytes;
  mVertexCount += set.count;
  mDirty = true;
}

void TDrawCache::DrawCopy(int primitive, const TVertexSet& set, const uint16_t* indices,
                          int indexCount) {
  const size_t bytes = static_cast<size_t>(set.count) * mStride;
  // A set larger than the buffer is copied once into a block of its own.
  std::vector<uint8_t> large(set.count > mCapacity ? bytes : 0);
  uint8_t* into = large.empty() ? mVertices.get() : large.data();
  std::memcpy(into, set.data, bytes);
  MapTexCoords(into, set.count);
  ConvertColors(into, set.count);
  TVertexSet copy{set.kind, into, set.count, 0};
  copy.glColorOrder = true;
  mDevice->DrawVertices(primitive, copy, indices, indexCount);
}

void TDrawCache::UpdateTexMapping() {
  const std::shared_ptr<TTexture>& texture = mDevice->GetTexture();
  if (mMapKnown && texture.get() == mMappedTexture) return;
  mMappedTexture = texture.get();
  mMapKnown = true;
  TUvRect rect;
  mMaps = texture && texture->GetSourceRect(&rect, nullptr);
  if (!mMaps) return;
  mMapRect[0] = rect.left;
  mMapRect[1] = rect.top;
  mMapRect[2] = rect.right - rect.left;
  mMapRect[3] = rect.bottom - rect.top;
}

void TDrawCache::ConvertColors(uint8_t* vertices, int count) const {
  const int offset = ColorOffset(mBatchSet.kind);
  if (offset < 0) return;
  uint8_t* at = vertices + offset;
  for (int i = 0; i < count; ++i, at += mStride) {
    uint32_t color;
    std::memcpy(&color, at, sizeof color);
    color = ToGLColorOrder(color);
    std::memcpy(at, &color, sizeof color);
  }
}

void TDrawCache::MapTexCoords(uint8_t* vertices, int count) {
  const int offset = TexCoordOffset(mBatchSet.kind);
  if (offset < 0) return;
  UpdateTexMapping();
  if (!mMaps) return;
  uint8_t* at = vertices + offset;
  for (int i = 0; i < count; ++i, at += mStride) {
    float uv[2];
    std::memcpy(uv, at, sizeof uv);
    uv[0] = mMapRect[2] * uv[0] + mMapRect[0];
    uv[1] = mMapRect[3] * uv[1] + mMapRect[1];
    std::memcpy(at, uv, sizeof uv);
  }
}

void TDrawCache::Flush() {
  // A texture's placement is looked up again in the next batch (it may have been reloaded).
  mMapKnown = false;
  if (!mDirty) return;
  mDirty = false;
  mBatchSet.count = static_cast<int>(mVertexCount);
  if (mIndexed) {
    mDevice->DrawVertices(kTriangles, mBatchSet, mIndices.get(), mIndexCount);
    mIndexCount = 0;
  } else {
    mDevice->DrawVertices(kTriangles, mBatchSet, nullptr, 0);
  }
  mUsedBytes = 0;
  mVertexCount = 0;
}

void TDrawCache::Reset() {
  if (mBufferSize == kBufferSize) return;
  mVertices = std::make_unique<uint8_t[]>(kBufferSize);
  mBufferSize = kBufferSize;
  mBatchSet.data = mVertices.get();
  mUsedBytes = 0;
  mVertexCount = 0;
  mDirty = false;
  if (mIndexCapacity == 0) {
    mIndices = std::make_unique<uint16_t[]>(kMaxBatch);
    mIndexCapacity = kMaxBatch;
  }
  // A kind taken before the buffers existed has no room yet; give it the room now.
  if (mStride > 0) mCapacity = std::min<int>(mBufferSize / mStride, kMaxBatch);
}

void BuildSpriteQuad(TColorTexturedVertex out[4], const TVec2 corners[4], const TVec2 uv[2],
                     float alpha, const TColor& color) {
  // Every field of the four vertices is written below: nothing to clear first.
  static_assert(sizeof(TColorTexturedVertex) == 24);
  // Most sprites are drawn untinted and opaque.
  const bool white = alpha >= 1.0f && color.r >= 1.0f && color.g >= 1.0f && color.b >= 1.0f;
  const uint32_t packed =
      white ? 0xFFFFFFFFu
            : static_cast<uint32_t>(TColor32FromRGBA(ToByte(color.r), ToByte(color.g),
                                                     ToByte(color.b), ToByte(alpha)));
  // Corner i takes u from uv[kCorners[i][0]] and v from uv[kCorners[i][1]].
  static constexpr int kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    out[i].x = corners[i].x;
    out[i].y = corners[i].y;
    out[i].z = 0.1f;
    out[i].color = packed;
    out[i].u = uv[kCorners[i][0]].x;
    out[i].v = uv[kCorners[i][1]].y;
  }
}

}  // namespace FW51
