/*
 * Builds the small records that tell the renderer which vertex layout to read, from where and how
 * many. The creation functions all go through Make and differ in the kind they set; CreateRaw also
 * fills the GL buffer.
 */
#include "render/vertex_set.h"

#include "render/gl_vertex_buffer.h"

namespace FW51 {
namespace {

// Stores the pointer without copying, so the data must outlive the set's use.
std::unique_ptr<TVertexSet> Make(int kind, void* data, int count) {
  auto set = std::make_unique<TVertexSet>();
  set->kind = kind;
  set->data = data;
  set->count = count;
  return set;
}

}  // namespace

std::unique_ptr<TVertexSet> TVertexSet::CreateNormalTextured(void* data, int count) {
  return Make(kNormalTextured, data, count);
}
std::unique_ptr<TVertexSet> TVertexSet::CreateColorTextured(void* data, int count) {
  return Make(kColorTextured, data, count);
}
std::unique_ptr<TVertexSet> TVertexSet::CreateSprite(void* data, int count) {
  return Make(kSprite, data, count);
}
std::unique_ptr<TVertexSet> TVertexSet::CreateScreen(void* data, int count) {
  return Make(kScreen, data, count);
}

std::unique_ptr<TVertexSet> TVertexSet::CreateRaw(TGLVertexBuffer* buffer, int byteOffset,
                                                  const void* source, int byteSize,
                                                  TColor32 color) {
  // The division drops a partial vertex: 45 bytes at 20 each count as 2 vertices, though the
  // upload below still sends all 45.
  auto set = Make(kRaw, buffer, byteSize / static_cast<int>(sizeof(TRawVertex)));
  set->color = color;
  if (source && buffer) buffer->Update(byteOffset, source, byteSize);
  return set;
}

std::unique_ptr<TVertexSet> TVertexSet::CreateCopy(const TVertexSet& model, void* data) {
  return Make(model.kind, data, model.count);
}

int TVertexSet::GetStride(int kind) {
  // Indexed by kind, so the order must match the kind constants; kinds 1 and 2 share a layout.
  static constexpr int kStrides[] = {sizeof(TNormalTexturedVertex), sizeof(TColorTexturedVertex),
                                     sizeof(TColorTexturedVertex), sizeof(TScreenVertex),
                                     sizeof(TRawVertex)};
  return kind >= 0 && kind <= kRaw ? kStrides[kind] : 0;
}

}  // namespace FW51
