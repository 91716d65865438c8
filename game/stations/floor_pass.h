#pragma once
// The 2D pass of one floor object's drawing: opened unless the caller already has one open, and
// only inside a frame (outside one, nothing is drawn and nothing is traced). Closed at the end
// of the scope when this guard opened it.
#include "render/renderer.h"

class TFloorPass {
 public:
  TFloorPass() {
    FW51::TRenderer* renderer = FW51::TRenderer::FindInstance();
    if (!renderer || renderer->IsIn2d() || !renderer->IsDrawing()) return;
    opened = renderer->Begin2d() ? renderer : nullptr;
  }
  ~TFloorPass() {
    if (opened) opened->End2d();
  }
  TFloorPass(const TFloorPass&) = delete;
  TFloorPass& operator=(const TFloorPass&) = delete;

 private:
  FW51::TRenderer* opened = nullptr;
};
