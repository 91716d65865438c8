#pragma once
// The display: the current mode with its render-surface size, the display kind and content
// scale, the render-view stack, the window's title and cursor, and the GL context guard that
// makes the GL view's context current around engine calls.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/kx_vector_list.h"
#include "core/platform.h"
#include "core/str.h"
#include "render/display.h"

class TGLView;
struct SDL_Cursor;

namespace FW51 {
class TTexture;
}

class TIPhoneDisplay : public TDisplay {
 public:
  // Display kinds of GetDisplayKind.
  static constexpr int kKindNormal = 0;
  static constexpr int kKindDualLow = 1;
  static constexpr int kKindDualHigh = 2;
  static constexpr int kKindTabletDouble = 3;

  // What the screen tells: its size in points and how many pixels a point has.
  struct TScreenInfo {
    int pointWidth = 0;
    int pointHeight = 0;
    float scale = 1.0f;
  };
  // Makes the single display, unless one is there (a display of a kind derived from this one
  // may have been made the engine's display before); GetInstance answers it, null before Create
  // and after Destroy, which deletes it.
  static void Create();
  static TIPhoneDisplay* GetInstance();
  static void Destroy();

  // The GL context guard, counted per thread: the outermost acquire makes the GL view's context
  // current when none is, the outermost release clears it when it is the view's.
  static void AcquireGLContext();
  static void ReleaseGLContext();

  // Draws and shows a frame through the GL view; nothing without one. A frame is drawn only
  // when something changed: the window manager has the screen marked for redrawing (or there
  // is no manager), an animation shown in the last frame reached its next keyframe, or the
  // spinner moved on. A still screen keeps its last picture, shown or not. Frames that only
  // animations ask for come at least kAnimationFrameMs apart. Without a display (SDL's
  // offscreen or dummy driver) nobody sees a frame: every frame waits kHeadlessRefreshMs after
  // the last, the marked ones too, unless a picture was asked for.
  void Present() override;
  static constexpr uint32_t kAnimationFrameMs = 33;
  static constexpr uint32_t kHeadlessRefreshMs = 1000;
  // Asks for a picture at the next Present, display or not: the system lost the window's
  // picture, input arrived, or someone reads the frame back.
  void RequestRedraw() { mRedrawAsked = true; }
  // Whether the last Present drew a frame, and how many frames Present has drawn.
  bool DrewLastFrame() const { return mDrewLastFrame; }
  uint64_t GetFramesPresented() const { return mFramesPresented; }
  // Drops the touches that began before now (the GL view controller's); nothing without it.
  void IgnoreTouchesPriorToNow() override;

  // Replaces the current mode's size, depth and flags, keeping scaling and orientation.
  bool SetScreenMode(const FW51::TPlatform::TDisplayMode& mode) override;
  // The current mode; its render size is the size of the display target.
  const FW51::TPlatform::TDisplayMode* GetScreenMode() const override { return &mMode.mode; }
  // False for a mode without a size or without a GL view; true (no change) for the current one.
  bool SetScaledDisplayMode(const TScaledDisplayMode& mode) override;
  const TScaledDisplayMode* GetScaledDisplayMode() const override { return &mMode; }
  // The modes a desktop offers to choose from: none. A new list, owned by the caller.
  std::unique_ptr<FW51::TKxVectorList<FW51::TPlatform::TDisplayMode>> GetDisplayModes()
      const override;

  // 3 on a tablet with scaling kind 4; otherwise, with the setting "dualresolution" on, 1 for a
  // content scale below 2 and 2 from 2 up; otherwise 0.
  static int GetDisplayKind();
  // Pixels per point: on a phone the screen's scale (1 without a screen); on a tablet 2 with
  // scaling kind 4 once the platform object exists, else 1.
  static float GetContentScale();
  // The setting "dualresolution".
  static bool IsDualResolution();

  // The screen the display shows on: the first SDL desktop display with the GL view's pixels per
  // point; none without SDL's video. The screen facts here ask the single display's (the
  // desktop's without a display); a test's display answers a screen of the test's.
  virtual std::optional<TScreenInfo> QueryScreen() const;
  // The screen's size in points and in pixels, the longer side first for orientation 1;
  // (0, 0) without a screen.
  static std::pair<int, int> GetScreenPointSize(int orientation);
  static std::pair<int, int> GetScreenPixelSize(int orientation);
  // The display size in pixels: the current mode's render size, (0, 0) when unset.
  std::pair<int, int> GetScreenSize() const override;
  // The GL view's framebuffer; 0 without a GL view.
  uint32_t GetViewFramebuffer() const override;

  // The GL view's window title.
  void SetTitle(const FW51::str& title) override;
  // The mouse cursor: the texture's pixels with the hot spot; null goes back to the arrow.
  void SetCursor(const std::shared_ptr<FW51::TTexture>& texture, int hotX, int hotY) override;
  void ShowCursor(bool show) override;

  // The render-view stack. Only the GL view is drawn to on this platform; another view is
  // pushed all the same, with a trace line. Popping an empty stack answers null.
  void PushRenderView(TGLView* view) override;
  TGLView* PopRenderView() override;

  ~TIPhoneDisplay() override;

 protected:
  TIPhoneDisplay() = default;
  // Whether the frames presented are seen on a display, which paces Present: the GL view's
  // driver tells (SDL's offscreen and dummy drivers show nothing).
  virtual bool ShowsFrames(const TGLView& view) const;

 private:
  void AcquireContext() override { AcquireGLContext(); }
  void ReleaseContext() override { ReleaseGLContext(); }

  TScaledDisplayMode mMode;
  std::vector<TGLView*> mRenderViews;
  SDL_Cursor* mCursor = nullptr;
  bool mDrewLastFrame = false;
  uint64_t mFramesPresented = 0;
  // When the last frame was drawn (engine ms), and whether one was.
  uint32_t mLastDrawMs = 0;
  bool mDrewAny = false;
  bool mRedrawAsked = false;
};
