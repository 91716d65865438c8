#pragma once
// A window that shows one texture, scaled, faded, optionally mirrored and turned a quarter
// turn; the window type "Bitmap", the state pictures of buttons and the parts of sliders.
#include <memory>

#include "windows/window.h"

namespace FW51 {

class TTexture;

class TImage : public TWindow {
 public:
  // Draw flags the window-file keys set (mirror inside the quad).
  static constexpr int kDrawFlipHorizontal = 0x11;
  static constexpr int kDrawFlipVertical = 0x12;

  // Creation flag 1 (the factory's and the buttons' pictures) marks the window unclipped by its
  // ancestors (the screen flag).
  explicit TImage(int creationFlag);

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  // Reads the texture keys, takes the scaled texture size, then the base keys (so position and
  // size keys apply after the texture size).
  void Init(const TWindowStyle& style) override;
  void Draw() override;

  // The creation function (the window type "Bitmap"); its address is the class id.
  static TWindow* Create();
  static const void* ClassId();

  // Null draws nothing; the window takes the scaled size of a texture.
  void SetTexture(const std::shared_ptr<TTexture>& newTexture, float newScale);
  // Sizes the window to the texture's size times the scale, rounded (sides swapped when
  // rotated); without a texture only the scale is stored.
  void SetScale(float newScale);
  // Opaque only at exactly 1.0 over a texture without an alpha channel.
  void SetAlpha(float newAlpha);
  // TDrawParams flag bits ORed into every draw.
  void SetDrawFlags(int newFlags);
  void SetRotated(bool newRotated);

  const std::shared_ptr<TTexture>& GetTexture() const { return texture; }
  float GetScale() const { return scale; }
  float GetAlpha() const { return alpha; }
  int GetDrawFlags() const { return drawFlags; }
  bool IsRotated() const { return rotated; }

 private:
  // The window size of the texture at the current scale and rotation.
  void Resize();

  std::shared_ptr<TTexture> texture;
  float scale = 1.0f;
  float alpha = 1.0f;
  int drawFlags = 0;
  bool rotated = false;
};

}  // namespace FW51
