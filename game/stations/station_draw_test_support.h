#pragma once
// Test support of the floor objects' drawing without a GL driver: the renderer in a frame's 2D
// pass over the recording GL table, and pictures that record every draw (its place and alpha)
// registered under the names the stations ask for.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "render/renderer.h"
#include "render/test_texture.h"
#include "testing/gl_recorder.h"

namespace station_draw_test {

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

}  // namespace station_draw_test
