#pragma once
// The texture of a 2D animation file (.xml, .ani, .anm): one frame of the animation at a time.
// Loading reads the file (frames, named points, timelines), loads its source image and makes a
// proxy texture per frame. Every sprite showing it sets the current frame before drawing; the
// timelines of the file are found here by name. Main thread only.
#include <map>
#include <memory>
#include <vector>

#include "core/rect.h"
#include "core/str.h"
#include "render/texture.h"

namespace FW51 {

class TKeyFramedAnimation;

// A named point of a frame (an anchor), in the coordinates of its registration point.
struct TFramePoint {
  str name;
  int32_t x = 0;
  int32_t y = 0;
};

struct TAnimationFrame {
  // t0 of a frame without a transform.
  static constexpr float kNoTransform = -10000000.0f;

  str name;
  // The frame's rectangle in the source image, in pixels.
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
  // Measured from the frame's top-left corner.
  int32_t regX = 0;
  int32_t regY = 0;
  std::vector<TFramePoint> points;
  // Rows (t0, t1, 0), (t2, t3, 0), (t4, t5, 1) applied before the drawing transform.
  float transform[6] = {kNoTransform, 0, 0, 0, 0, 0};
  float alpha = 1.0f;

  bool HasTransform() const { return transform[0] != kNoTransform; }
};

struct TAnimatedTextureData {
  str name;    // the animation's name in the file
  str source;  // the file's source text (kept, not read)
  str textureName;
  str imageName;  // the source image, later with the texture's options
  str maskName;
  str folder;  // the texture name's folder, up to and including its last '/' or '\'
  str script;  // the file's script text, kept with "animreadoldscript" (never run)
  int32_t currentFrame = 0;
  int32_t regX = 0;
  int32_t regY = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<TAnimationFrame> frames;
  std::vector<std::shared_ptr<TTexture>> frameTextures;  // entry i is frame i's (may be null)
  bool hasAlpha = false;
  bool noRotate = false;
  bool useFrameNames = false;
  std::shared_ptr<TTexture> sourceImage;  // null when the frames are atlas tiles
  std::map<str, std::shared_ptr<TKeyFramedAnimation>> timelines;
};

class TAnimatedTexture : public TTexture {
 public:
  // Setting: read the script text of animation files and the ".anm" form.
  static constexpr const char* kOldScriptSetting = "animreadoldscript";

  // The texture of the animation file a name resolves to (options after "?" kept): the cached
  // one of that name, else a new one, registered with the asset manager. Null when there is no
  // such file, or a "mask=" option names an image that does not exist. Loaded at once only
  // when load is true, else at its first use.
  static std::shared_ptr<TAnimatedTexture> Get(const str& name, bool load);
  // The asset manager's rows for animation files: "xml", "anm" and "ani".
  static void RegisterAssetLoaders();
  // Makes and registers (also under the shortened names) a texture of a resolved name and,
  // unless "proxyload", hands it over for loading.
  static std::shared_ptr<TAnimatedTexture> Create(const str& name, bool load);
  // The animation file of a name: lower-cased, ".xml" added unless it ends in ".xml" or ".ani",
  // then the ".ani" form when no ".xml" file exists; options kept; "" when none exists. With
  // "animreadoldscript" on, a name ending in ".anm" stands for itself.
  static str ResolveName(const str& name);
  // The setting "animreadoldscript", read once; tests may forget the value read.
  static bool ReadsOldScript();
  static void ForgetOldScriptSetting();

  // The readers of the three file forms; they fill the texture's data and timelines and trace
  // why a file cannot be read. path: the file without the texture's options.
  static bool ReadXml(TAnimatedTexture& texture, const str& path);
  static bool ReadAni(TAnimatedTexture& texture, const str& path);
  static bool ReadAnm(TAnimatedTexture& texture, const str& path);
  // Timeline "main" at 50 ms a frame showing every frame in order.
  static void AddDefaultTimeline(TAnimatedTexture& texture);

  explicit TAnimatedTexture(const str& textureName);
  ~TAnimatedTexture() override;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  void Release() override;
  void Restore() override;
  bool DoLoad() override;

  // Draws the current frame's texture at the frame's registration point (unless the params
  // give one), through its transform, at its alpha. Nothing for frame -1.
  void Draw(const TDrawParams& params) override;
  // Whether drawing the current frame with these parameters shows a texel at the point.
  bool IsDrawnAt(const TDrawParams& params, const TVec2& point) override;
  void CopyTo(int x, int y, const TRect* sourceRect,
              const std::shared_ptr<TTexture>& destination) override;
  // The source image's pixels, else the frame texture's.
  bool Lock(TColor32** pixels, int* pitch, int mode) override;
  void Unlock() override;
  // The current frame's size; 0 when it is out of range.
  unsigned GetWidth() override;
  unsigned GetHeight() override;
  str GetName() const override;
  bool IsSlow() override;
  bool IsRenderTarget() const override;
  bool HasAlpha() override;
  void Clear() override;
  bool Save(const str& path, float quality) override;
  bool IsRotated() const override;
  bool IsRotationDisabled() const override;
  bool GetSourceRect(TUvRect* rect, bool* rotated) override;

  bool IsAnimated() const override { return true; }
  // The current frame's texture; null for frame -1, a frame out of range or without texture.
  std::shared_ptr<TTexture> GetCurrentFrameTexture() override;
  int GetFrameCount();
  // Below -1 and at or past the frame count: ignored. -1 shows nothing.
  void SetFrame(int frame);
  int GetFrame() const { return data.currentFrame; }
  // A named point of the current frame, or of frame index; false when there is none. x and y
  // may be null.
  bool GetFramePoint(const str& name, int* x = nullptr, int* y = nullptr);
  bool GetFramePointAt(int frame, const str& name, int* x = nullptr, int* y = nullptr);
  // (0, 0) out of range.
  TPoint GetFrameRegistration(int frame);
  // The frame's extent around its registration point; empty out of range.
  TRect GetFrameRect(int frame);
  // The union of every frame's extent; empty without frames.
  TRect GetBounds();
  // The timeline of that name; null when the file has none.
  std::shared_ptr<TKeyFramedAnimation> GetAnimation(const str& name);

  // The data as the last read left it (not loading it first).
  const TAnimatedTextureData& GetData() const { return data; }
  TAnimatedTextureData& GetData() { return data; }
  // The current frame's record, or null.
  const TAnimationFrame* GetCurrentFrame() const;

 private:
  // Loads the texture when it has not been loaded yet (also not failed).
  void EnsureLoaded();
  bool LoadData();
  bool LoadSourceImage();
  void BuildFrameTextures();
  // The texture Lock used: the source image, else the frame texture.
  std::shared_ptr<TTexture> PixelOwner();
  // The current frame's texture and the parameters it is drawn with; null when no frame shows.
  std::shared_ptr<TTexture> FrameDraw(const TDrawParams& params, TDrawParams& out);

  TAnimatedTextureData data;
  bool loading = false;
  std::shared_ptr<TTexture> lockedTexture;
};

}  // namespace FW51
