/*
 * Creates, fills and deletes one GL array buffer. Bind and Unbind only record a wish in the state
 * cache, so Create and Update call Apply before they pass data; without it GL would write to
 * whichever buffer was bound last.
 */
#include "render/gl_vertex_buffer.h"

#include "core/system.h"
#include "render/display.h"
#include "render/gl_functions.h"
#include "render/gl_state.h"

namespace FW51 {
namespace {

constexpr const char* kInvalidBuffer = "ERROR: Vertex buffer is invalid and will not render.";

}  // namespace

TGLVertexBuffer::~TGLVertexBuffer() {
  if (mName == 0) return;
  TDisplay::AcquireGLContext();
  // GL may hand out a deleted name again. The cache must drop it first, or it could take a new
  // buffer for one already bound.
  if (TGLState* state = TGLState::Find()) state->ForgetArrayBuffer(mName);
  GL().glDeleteBuffers(1, &mName);
  TDisplay::ReleaseGLContext();
}

bool TGLVertexBuffer::Create(bool dynamic, int size) {
  GLuint name = 0;
  GL().glGenBuffers(1, &name);
  if (name == 0) {
    TSystem::DebugOut(kInvalidBuffer);
    return false;
  }
  mName = name;
  mSize = size;
  TGLState& state = TGLState::Get();
  state.SetArrayBuffer(mName);
  state.Apply();
  GL().glBufferData(GL_ARRAY_BUFFER, size, nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  state.SetArrayBuffer(0);
  return true;
}

void TGLVertexBuffer::Update(int offset, const void* bytes, int size) {
  if (mName == 0) return;
  Bind();
  TGLState::Get().Apply();
  GL().glBufferSubData(GL_ARRAY_BUFFER, offset, size, bytes);
  Unbind();
}

void TGLVertexBuffer::Bind() { TGLState::Get().SetArrayBuffer(mName); }

void TGLVertexBuffer::Unbind() { TGLState::Get().SetArrayBuffer(0); }

}  // namespace FW51
