#pragma once
// A horizontal or vertical slider: a rail drawn from three textures (a start cap, a stretched
// middle and an end cap) and a thumb image the player drags along it. Its value runs from 0 to
// 1. Dragging sends kSliderValChanged and, on release (or when the pointer goes away or a modal
// window comes over the drag), kSliderMouseUp; tapping the rail before or after the thumb sends
// kSliderPageUp or kSliderPageDown; each message is named with the slider's name and goes up the
// window tree from the slider's parent. Window type "Slider".
#include <array>
#include <memory>
#include <vector>

#include "render/vertex_set.h"
#include "windows/window.h"

namespace FW51 {

class TImage;
class TTexture;

class TSlider : public TWindow {
 public:
  // One piece of the rail as drawn: its texture and two triangles in slider coordinates.
  struct TRailPiece {
    std::shared_ptr<TTexture> texture;
    std::array<TColorTexturedVertex, 6> vertices;
  };

  TSlider();
  // Deletes the thumb when it never joined the children.
  ~TSlider() override;

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  // The window keys, then (the first time only) orientation, textures, name, scale, thumb
  // offset and the initial value, set silently.
  void Init(const TWindowStyle& style) override;
  void Draw() override;
  bool OnMouseDown(const TPoint& point) override;
  bool OnMouseUp(const TPoint& point) override;
  bool OnMouseMove(const TPoint& point) override;
  bool OnMouseLeave() override;

  // The creation function (the window type "Slider"); its address is the class id.
  static TWindow* Create();
  static const void* ClassId();

  // Clamps the value to 0 .. 1 (not a number: 0), moves the thumb and, unless silent, sends
  // kSliderValChanged.
  void SetValue(float newValue, bool silent);
  float GetValue() const { return value; }
  // Rail textures along the rail: start cap, middle, end cap (any may be null).
  void SetRail(const std::shared_ptr<TTexture>& start, const std::shared_ptr<TTexture>& middle,
               const std::shared_ptr<TTexture>& end);
  // The thumb shows the thumb texture at the slider's scale and joins the children.
  void SetThumbImages(const std::shared_ptr<TTexture>& thumbTexture,
                      const std::shared_ptr<TTexture>& rollOverTexture);
  void SetHorizontal(bool on) { horizontal = on; }
  bool IsHorizontal() const { return horizontal; }
  TImage* GetThumb() const { return thumb; }
  bool IsDragging() const { return dragging; }
  float GetScale() const { return scale; }
  int GetThumbOffset() const { return thumbOffset; }
  int GetThickness() const { return thickness; }
  // The rail pieces that have a texture, as Draw hands them to the renderer.
  std::vector<TRailPiece> GetRailPieces() const;

 private:
  void PositionThumb();
  void UpdateSize();
  // The thumb shows the roll-over texture (when there is one) or the thumb texture.
  void ShowThumb(bool rollOver);
  // Sends a message of the kind, named with the slider's name, from the parent up.
  void Notify(int type);
  bool HasThumb() const;
  // Position and extent along the rail, and the slider's length.
  int Along(const TPoint& point) const { return horizontal ? point.x : point.y; }
  int Length() const { return horizontal ? GetWidth() : GetHeight(); }
  int ThumbStart() const;
  int ThumbLength() const;

  bool dragging = false;
  bool initialised = false;
  TImage* thumb;
  std::shared_ptr<TTexture> thumbImage;
  std::shared_ptr<TTexture> thumbRollImage;
  std::shared_ptr<TTexture> railStart;
  std::shared_ptr<TTexture> railMiddle;
  std::shared_ptr<TTexture> railEnd;
  float value = 0.0f;
  float scale = 1.0f;
  float railAlpha = 1.0f;
  int thumbOffset = 0;
  int thickness = 0;
  int dragOffsetX = 0;
  int dragOffsetY = 0;
  bool horizontal = false;
};

}  // namespace FW51
