#pragma once
// A window showing one image (window type "SpriteWindow"): sized to the image and growing its
// parent to hold it, or with "fittoparent" stretched over its parent's size.
//
// Spec keys: "image" (texture name), "x", "y" (position), "flags" (kept; the drawing does not
// use it), "fittoparent" (boolean).
#include <cstdint>
#include <memory>

#include "game/screens/screen_identity.h"

namespace FW51 {
class TTexture;
}

class TSpriteWindow : public TScreenIdentity<TSpriteWindow> {
 public:
  static constexpr const char* kClassName = "TSpriteWindow";
  static constexpr const char* kTypeName = "SpriteWindow";

  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // The image at the window's origin, scaled by the window's scales.
  void Draw() override;
  // Its own local rectangle (0, 0, width, height).
  virtual bool GetDesignRect(FW51::TRect* rect);

  const std::shared_ptr<FW51::TTexture>& GetImage() const { return image; }
  int32_t GetSpecFlags() const { return specFlags; }
  float GetScaleX() const { return scaleX; }
  float GetScaleY() const { return scaleY; }

 private:
  std::shared_ptr<FW51::TTexture> image;
  int32_t specFlags = 0;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
};
