#pragma once
// An owned GL vertex buffer, bound through the GL state cache's wanted array buffer.
#include <cstdint>

namespace FW51 {

class TGLVertexBuffer {
 public:
  TGLVertexBuffer() = default;
  // Deletes the GL buffer inside the GL context guard.
  ~TGLVertexBuffer();
  TGLVertexBuffer(const TGLVertexBuffer&) = delete;
  TGLVertexBuffer& operator=(const TGLVertexBuffer&) = delete;

  // Makes a buffer of size bytes without data (dynamic: GL_DYNAMIC_DRAW, else GL_STATIC_DRAW).
  // False with "ERROR: Vertex buffer is invalid and will not render." when GL gives no name.
  bool Create(bool dynamic, int size);
  // Copies size bytes to the byte offset of the buffer.
  void Update(int offset, const void* bytes, int size);
  // Set or clear the state cache's wanted array buffer (applied with the next draw).
  void Bind();
  void Unbind();

  uint32_t GetName() const { return mName; }
  int GetSize() const { return mSize; }

 private:
  uint32_t mName = 0;
  int mSize = 0;
};

}  // namespace FW51
