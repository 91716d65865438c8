#pragma once
// Test support of the floor objects: their drawing without a GL driver (the renderer in a frame
// over the recording GL table, and pictures that record every draw, its place and alpha,
// registered under the names the stations ask for) and touches of one finger through the touch
// dispatcher.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/kx_vector_list.h"
#include "core/rect.h"
#include "render/renderer.h"
#include "render/test_texture.h"
#include "testing/gl_recorder.h"
#include "windows/event.h"
#include "windows/touch_dispatcher.h"

namespace floor_test {

using TRecordedPicture = std::shared_ptr<FW51::testing::TTestTexture>;

// A picture of that size found under the name from now on; it records its draws.
inline TRecordedPicture RecordedPicture(FW51::TAssetManager& manager, const std::string& name,
                                        unsigned w, unsigned h) {
  auto picture = FW51::testing::TTestTexture::Make(w, h, name.c_str());
  manager.AddAsset(name.c_str(), picture, false);
  return picture;
}

// The alphas of the picture's draws at the point, in order.
inline std::vector<float> AlphasAt(const TRecordedPicture& picture, float x, float y) {
  std::vector<float> alphas;
  for (const FW51::TDrawParams& draw : picture->draws) {
    if (draw.matrix[2].x == x && draw.matrix[2].y == y) alphas.push_back(draw.alpha);
  }
  return alphas;
}

// A frame of the renderer on the recording GL table for as long as it lives; the drawing runs
// outside any 2D pass, as the floor objects are drawn.
class TRecordedFrame {
 public:
  TRecordedFrame() {
    renderer = FW51::TRenderer::GetInstance();
    renderer->OnSetting("initcache", "1");
    renderer->SetViewport(FW51::TRect(0, 0, 1024, 768));
    drawing = renderer->BeginDraw();
  }
  ~TRecordedFrame() {
    if (drawing) renderer->EndDraw();
    FW51::TRenderer::DeleteInstance();
  }
  TRecordedFrame(const TRecordedFrame&) = delete;
  TRecordedFrame& operator=(const TRecordedFrame&) = delete;

  bool IsDrawing() const { return drawing; }
  kxtest::TGLRecorder& GetGL() { return gl; }

 private:
  kxtest::TGLRecorder gl;
  FW51::TRenderer* renderer = nullptr;
  bool drawing = false;
};

// The touch dispatcher without touches or pending handler changes.
inline void ResetTouches() {
  FW51::TTouchDispatcher* dispatcher = FW51::TTouchDispatcher::GetInstance();
  dispatcher->CancelAllTouches();
  FW51::TKxVectorList<FW51::TEvent::TTouchInfo> none;
  dispatcher->Dispatch(none);
  dispatcher->ApplyPendingChanges();
}

// One event of a finger (1 unless given) at the screen point (TTouchInfo's phases); true when a
// handler took it.
inline bool Touch(int phase, const FW51::TPoint& at, int finger = 1) {
  FW51::TEvent::TTouchInfo info;
  info.id = finger;
  info.phase = phase;
  info.x = at.x;
  info.y = at.y;
  FW51::TKxVectorList<FW51::TEvent::TTouchInfo> touches;
  touches.Add(info);
  return FW51::TTouchDispatcher::GetInstance()->Dispatch(touches);
}

}  // namespace floor_test
