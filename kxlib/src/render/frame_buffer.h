#pragma once
// The framebuffer object of one drawing thread: attaches a render-target texture, or returns
// drawing to the display's framebuffer. Owned by the thread's TGLState, whose Apply calls
// SetTarget when the top of its render-target stack changes.
#include <cstdint>

namespace FW51 {

class TGLTexture;

class TFrameBuffer {
 public:
  // Generates the GL framebuffer and records the creating thread.
  TFrameBuffer();
  // Deletes the GL framebuffer (inside the GL context guard).
  ~TFrameBuffer();
  TFrameBuffer(const TFrameBuffer&) = delete;
  TFrameBuffer& operator=(const TFrameBuffer&) = delete;

  // Attaches the texture as colour attachment and binds this framebuffer, or (null) detaches
  // and binds the display's framebuffer. Failures are traced and leave the attached flag.
  void SetTarget(TGLTexture* target);

  uint32_t GetName() const { return mName; }
  bool IsAttached() const { return mAttached; }
  TGLTexture* GetTarget() const { return mTarget; }
  int GetThreadIndex() const { return mThreadIndex; }

 private:
  void ReturnToDisplay();

  uint32_t mName = 0;
  bool mAttached = false;
  TGLTexture* mTarget = nullptr;
  int mThreadIndex = 0;
};

}  // namespace FW51
