/*
 * Keeps an image either as a GL texture with power-of-two sides or, when flagged slow, as 32-bit
 * pixels in main memory, and copies between both kinds and the display. Create picks a pixel
 * format and passes it to Allocate, which settles the storage; the other operations then branch on
 * the slow flag. CPU pixels enter GL through UploadRect, while copies, fills and read-backs of GL
 * textures run inside a TTargetScope, which redirects the thread's shared GL state and puts it
 * back. Filter and wrap settings are only recorded until ApplyParameters sends them with the
 * texture bound.
 */
#include "render/gles_texture_data.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/format.h"
#include "core/platform.h"
#include "core/system.h"
#include "render/display.h"
#include "render/frame_buffer.h"
#include "render/gl_functions.h"
#include "render/gl_state.h"
#include "render/gles_render_device.h"
#include "render/image_size.h"
#include "render/raw_memory_cache.h"
#include "render/webp_image.h"

namespace FW51 {

namespace {

constexpr const char* kDefaultPixelFormatSetting = "DefaultPixelFormat";
constexpr const char* kDefaultPixelFormat = "8888";

constexpr const char* kLockWithoutOutputs = "ERROR: Called Lock() with NULL data or pitch.";
constexpr const char* kIllegalParameter = "Illegal enum %d requested in GlTexParamToIdx";
constexpr const char* kRegionOutside =
    "ERROR : TSlowTextureSubRegion() called with source rect outside of slow texture.";
constexpr const char* kBadSize = "ERROR: Texture %s cannot have the size %d x %d.";
constexpr const char* kNoPVRTC =
    "ERROR: Texture %s is PVRTC compressed, which this GL cannot take; not uploaded.";
constexpr const char* kNoUpload =
    "ERROR: Texture %s has a GL format 0x%04X and type 0x%04X that cannot be uploaded.";
constexpr const char* kNoTarget = "ERROR: Texture %s cannot be drawn into or read back.";
constexpr const char* kWebPTooLarge =
    "ERROR: Webp image %s is larger than the maximum texture size.";

// Names of the pixel formats of the options and the setting, with their GL format and type.
struct TFormatName {
  std::string_view name;
  uint32_t format;
  uint32_t type;
};
// The first entry doubles as the last fallback in Create, so it must stay a format that suits
// every texture.
constexpr TFormatName kFormatNames[] = {
    {"8888", GL_RGBA, GL_UNSIGNED_BYTE},
    {"565", GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {"5551", GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
    {"4444", GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
};

const TFormatName* FindFormatName(std::string_view name) {
  for (const TFormatName& f : kFormatNames) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// The first comma-separated token of the specification's options that names a pixel format.
const TFormatName* FormatFromOptions(const str& specification) {
  const std::string_view text = specification.c_str();
  const size_t question = text.find('?');
  if (question == std::string_view::npos) return nullptr;
  std::string_view options = text.substr(question + 1);
  // Each pass tests the text before the next comma and then drops it, so unknown options are
  // skipped: "wall?x,565,4444" gives 565. The last token has no comma after it; substr takes npos
  // as "to the end", so it is still tested before the loop gives up.
  while (true) {
    const size_t comma = options.find(',');
    if (const TFormatName* f = FindFormatName(options.substr(0, comma))) return f;
    if (comma == std::string_view::npos) return nullptr;
    options.remove_prefix(comma + 1);
  }
}

// The position in this table is the index into mWanted and mApplied, so the order here must match
// every use of those arrays.
constexpr uint32_t kParameterNames[4] = {GL_TEXTURE_MAG_FILTER, GL_TEXTURE_MIN_FILTER,
                                         GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T};

// The smallest power of two, from 2, not below n nor below 4.
int AllocatedSide(int n) {
  // Doubling from 2 gives 4 for n = 0 to 4, 8 for n = 5 and 128 for n = 100.
  int side = 2;
  while (side < std::max(n, 4)) side *= 2;
  return side;
}

bool HasMirroredRepeat() {
  // The extension string is searched once, on the first call, and the answer is kept for the rest
  // of the process. That first call needs a current GL context; without a string the answer would
  // stay false.
  static const bool has = [] {
    const auto* extensions = reinterpret_cast<const char*>(GL().glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_OES_texture_mirrored_repeat");
  }();
  return has;
}

// Unknown modes come back as kUnsetParameter, which SetParameter ignores, so the axis keeps its
// earlier setting.
int32_t WrapMode(int mode) {
  switch (mode) {
    case 0:
      return GL_CLAMP_TO_EDGE;
    case 1:
      return GL_REPEAT;
    case 2:
      return HasMirroredRepeat() ? GL_MIRRORED_REPEAT_OES : GL_REPEAT;
    default:
      return TGLESTextureData::kUnsetParameter;
  }
}

// Draws into a target for the length of a scope: the render target (null: the display), a
// viewport and projection of the target's size (y downward on the display, by pixel row on a
// texture), an identity model-view and a scissor rectangle, all pushed on the thread's GL
// state and popped, then applied, on leaving.
class TTargetScope {
 public:
  // The old scissor bit is read in the initializer list, before the body switches it on, because
  // it is saved here by hand rather than on a stack.
  TTargetScope(TGLESTextureData* target, int width, int height, const TRect& scissor)
      : mState(TGLState::Get()), mScissorOn(mState.GetBit(TGLState::kScissorTest)) {
    mState.PushRenderTarget(target);
    mState.PushViewport(TRect(0, 0, width, height));
    // GL's scissor rows count from the bottom of the display, from row 0 of a texture.
    mState.PushScissor(
        target ? scissor
               : TRect(scissor.left, height - scissor.bottom, scissor.right, height - scissor.top));
    // With a display 480 high, a rectangle with top 10 and bottom 30 has become rows 450 to 470 at
    // this point.
    mState.SetBit(TGLState::kScissorTest, true);
    mState.PushModelView(TMat4::Identity);
    if (target) {
      mState.PushOrtho(0, static_cast<float>(width), 0, static_cast<float>(height), -1, 1);
    } else {
      mState.PushOrtho(0, static_cast<float>(width), static_cast<float>(height), 0, -1, 1);
    }
    mState.Apply();
    // Whether the framebuffer took the texture is known only after Apply has made the pushed
    // render target current. The display needs no attachment and is always ready.
    mReady = !target || mState.GetFrameBuffer().IsAttached();
    if (!mReady) TSystem::DebugOut(Format(kNoTarget, target->GetName()));
  }
  ~TTargetScope() {
    // The pops mirror the pushes in reverse. The final Apply also carries out whatever the user of
    // the scope restored just before it ended.
    mState.PopProjection();
    mState.PopModelView();
    mState.SetBit(TGLState::kScissorTest, mScissorOn);
    mState.PopScissor();
    mState.PopViewport();
    mState.PopRenderTarget();
    mState.Apply();
  }
  TTargetScope(const TTargetScope&) = delete;
  TTargetScope& operator=(const TTargetScope&) = delete;

  // False when the target texture could not be attached: nothing must be drawn or read.
  bool IsReady() const { return mReady; }
  TGLState& State() { return mState; }

 private:
  TGLState& mState;
  bool mScissorOn;
  bool mReady = false;
};

// Forces colour and alpha writes on for a scope.
class TWritesOn {
 public:
  explicit TWritesOn(TGLState& state)
      : mState(state), mColor(state.GetColorWrite()), mAlpha(state.GetAlphaWrite()) {
    state.SetColorWrite(true);
    state.SetAlphaWrite(true);
  }
  ~TWritesOn() {
    mState.SetColorWrite(mColor);
    mState.SetAlphaWrite(mAlpha);
  }
  TWritesOn(const TWritesOn&) = delete;
  TWritesOn& operator=(const TWritesOn&) = delete;

 private:
  TGLState& mState;
  bool mColor;
  bool mAlpha;
};

// The channels the GL state's write masks let through.
uint32_t WriteMask() {
  const TGLState& state = TGLState::Get();
  return (state.GetColorWrite() ? kColorChannels : 0) | (state.GetAlphaWrite() ? kAlphaChannel : 0);
}

}  // namespace

TGLESTextureData::TGLESTextureData() : mGLFormat(GL_RGBA), mGLType(GL_UNSIGNED_BYTE) {
  if (TGLESRenderDevice* device = TGLESRenderDevice::GetInstance()) quad = device->GetScreenQuad();
}

TGLESTextureData::~TGLESTextureData() { DeleteGLTexture(); }

void TGLESTextureData::DeleteGLTexture() {
  // An object without a GL texture, such as a slow one, leaves here and never touches the GL
  // context.
  if (!mGLName) return;
  TDisplay::AcquireGLContext();
  // The state cache must not keep this texture as wanted or applied once it is gone.
  TGLState& state = TGLState::Get();
  if (state.GetTexture() == this) state.SetTexture(nullptr);
  state.Apply();
  GL().glDeleteTextures(1, &mGLName);
  TDisplay::ReleaseGLContext();
  mGLName = 0;
  // A texture generated later starts with GL's own defaults. Were the old values kept,
  // ApplyParameters would take them as already set and skip them.
  std::fill(std::begin(mApplied), std::end(mApplied), kUnsetParameter);
}

int TGLESTextureData::GlTexParamToIdx(uint32_t name) {
  const auto* found = std::find(std::begin(kParameterNames), std::end(kParameterNames), name);
  if (found != std::end(kParameterNames)) return static_cast<int>(found - kParameterNames);
  TSystem::DebugOut(Format(kIllegalParameter, static_cast<int>(name)));
  return -1;
}

void TGLESTextureData::SetParameter(uint32_t name, int32_t value) {
  const int index = GlTexParamToIdx(name);
  // Only the wanted table changes here; no GL call is made, so this works without the texture
  // being bound or even existing.
  if (index >= 0 && value != kUnsetParameter) mWanted[index] = value;
}

void TGLESTextureData::SetFilter(int mode) {
  if (mode != 0 && mode != 1) return;
  const int32_t filter = mode == 1 ? GL_LINEAR : GL_NEAREST;
  SetParameter(GL_TEXTURE_MAG_FILTER, filter);
  SetParameter(GL_TEXTURE_MIN_FILTER, filter);
}

bool TGLESTextureData::IsFilterLinear() const {
  // Looks at the magnification filter alone, which SetFilter keeps equal to the minification
  // filter. It is false while no filter has been set.
  return mWanted[GlTexParamToIdx(GL_TEXTURE_MAG_FILTER)] == GL_LINEAR;
}

// Judges by the stored format, not by the alpha flag: a texture without alpha in a packed 4-4-4-4
// or 5-5-5-1 type stays RGBA and answers false.
bool TGLESTextureData::IsOpaque() const { return mGLFormat == GL_RGB; }

void TGLESTextureData::SetWrap(int s, int t) {
  SetParameter(GL_TEXTURE_WRAP_S, WrapMode(s));
  SetParameter(GL_TEXTURE_WRAP_T, WrapMode(t));
}

void TGLESTextureData::ApplyParameters() {
  // glTexParameteri acts on whichever texture is bound, so this one must be bound before the call.
  // Values already applied are skipped to save GL calls.
  for (int i = 0; i < 4; ++i) {
    if (mWanted[i] == kUnsetParameter || mWanted[i] == mApplied[i]) continue;
    GL().glTexParameteri(GL_TEXTURE_2D, kParameterNames[i], mWanted[i]);
    mApplied[i] = mWanted[i];
  }
}

bool TGLESTextureData::Create(int w, int h, bool clear) {
  // The texture's own options win over the setting, and an unknown name in the setting falls
  // through to 8888.
  const TFormatName* format = FormatFromOptions(specification);
  if (!format) {
    format = FindFormatName(
        TPlatform::GetSetting(kDefaultPixelFormatSetting, kDefaultPixelFormat).c_str());
  }
  if (!format) format = &kFormatNames[0];
  return Allocate(w, h, clear, format->format, format->type);
}

bool TGLESTextureData::Allocate(int w, int h, bool clear, uint32_t glFormat, uint32_t glType) {
  // The product is taken in 64 bits because two large sides could overflow an int. Zero sides pass
  // this test. A refused size returns before any member changes, so the old storage stays valid.
  if (w < 0 || h < 0 || w > kMaxImageSide || h > kMaxImageSide ||
      int64_t{w} * h > kMaxImagePixels) {
    TSystem::DebugOut(Format(kBadSize, specification, w, h));
    return false;
  }
  PixelsChanged();
  width = w;
  height = h;
  const int maxSize = TTexture::GetMaxTextureSize();
  // A maximum of 0 or less sets no limit. The flag is only raised here, never lowered, so later,
  // smaller allocations of the same object stay slow until something else clears it, as LoadWebP
  // does.
  if (maxSize > 0 && (w > maxSize || h > maxSize)) flags.slow = true;

  if (flags.slow) {
    DeleteGLTexture();
    allocatedWidth = w;
    allocatedHeight = h;
    // Slow storage has no padding, so allocated and image sides are equal. The pixels already hold
    // the default colour, which is why the clear argument is not consulted on this path.
    mSlowPixels.assign(static_cast<size_t>(w) * h, TColor32());
    mGLFormat = GL_RGBA;
    mGLType = GL_UNSIGNED_BYTE;
    mPixelFormat = kPixelFormat8888;
    return true;
  }

  mSlowPixels = {};
  TGLState& state = TGLState::Get();
  // An existing name is reused; glTexImage2D below replaces its storage.
  if (!mGLName) GL().glGenTextures(1, &mGLName);
  TGLTexture* previous = state.GetTexture();
  state.SetTexture(this);
  // GL's default minification filter expects mipmaps, and only level 0 is defined here, so a plain
  // filter is needed for the texture to be usable. This also resets any filter and wrap chosen
  // before a reallocation.
  SetFilter(1);
  SetWrap(0, 0);
  state.Apply();

  allocatedWidth = AllocatedSide(w);
  allocatedHeight = AllocatedSide(h);
  mGLType = glType;
  // Only byte textures drop an unused alpha channel: GL has no RGB form of the packed
  // 4-4-4-4 and 5-5-5-1 types, which keep RGBA with full alpha.
  mGLFormat =
      glFormat == GL_RGBA && !flags.hasAlpha && glType == GL_UNSIGNED_BYTE ? GL_RGB : glFormat;
  mPixelFormat = PixelFormatOf(mGLType, mGLFormat);
  // OpenGL ES 1.1 wants the internal format and the pixel format to be the same, hence mGLFormat
  // twice. The null pointer reserves storage with undefined contents, which stay so until a clear
  // or an upload.
  GL().glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(mGLFormat), allocatedWidth,
                    allocatedHeight, 0, mGLFormat, mGLType, nullptr);
  state.SetTexture(previous);
  state.Apply();
  if (clear) Clear();
  return true;
}

bool TGLESTextureData::Upload(int w, int h, const TColor32* pixels) {
  if (!pixels || w <= 0 || h <= 0) return false;
  if (flags.slow) {
    PixelsChanged();
    // All channels are written, whatever the GL write masks say, since an upload replaces the
    // image.
    CopyPixels(0, 0, TRect(0, 0, w, h), pixels, w, h, GetSlowPixels(), width, height, kAllChannels);
    return true;
  }
  return UploadRect(0, 0, w, h, pixels, w);
}

bool TGLESTextureData::UploadRect(int x, int y, int w, int h, const TColor32* pixels,
                                  int sourcePitch) {
  if (IsPVRTCFormat(mPixelFormat)) {
    TSystem::DebugOut(Format(kNoPVRTC, specification));
    return false;
  }
  const int bytesPerPixel = GetUploadBytesPerPixel(mGLFormat, mGLType);
  if (!mGLName || bytesPerPixel == 0) {
    TSystem::DebugOut(Format(kNoUpload, specification, mGLFormat, mGLType));
    return false;
  }
  TRect r(0, 0, w, h);
  // Clipping shifts x, y and r together. A rectangle wholly outside counts as success, as there is
  // nothing to send.
  if (!ClipCopy(x, y, r, w, h, allocatedWidth, allocatedHeight)) return true;
  PixelsChanged();
  const int cw = r.right - r.left;
  const int ch = r.bottom - r.top;
  // The scratch rows are packed without gaps: 3 RGB byte pixels take 9 bytes. GL's default unpack
  // alignment of 4 would step 12 bytes per row and skew the image, so the alignment is set to 1
  // before the upload.
  TRawMemoryLease scratch(static_cast<size_t>(cw) * ch * bytesPerPixel);
  ConvertPixels(pixels + static_cast<size_t>(sourcePitch) * r.top + r.left, cw, ch, sourcePitch,
                mGLFormat, mGLType, !flags.hasAlpha, scratch.Get());
  TGLState& state = TGLState::Get();
  TGLTexture* previous = state.GetTexture();
  state.SetTexture(this);
  state.Apply();
  GL().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GL().glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, cw, ch, mGLFormat, mGLType, scratch.Get());
  state.SetTexture(previous);
  state.Apply();
  return true;
}

void TGLESTextureData::CopyTo(int x, int y, const TRect* sourceRect, TTextureData* destination) {
  TRect r = sourceRect ? *sourceRect : TRect(0, 0, width, height);
  auto* target = dynamic_cast<TGLESTextureData*>(destination);
  // A null destination means the display; a destination of some other texture class is ignored.
  if (destination && !target) return;

  if (!target) {
    const TDisplay* display = TDisplay::GetInstance();
    if (!display) return;
    const auto [screenWidth, screenHeight] = display->GetScreenSize();
    if (!flags.slow) {
      DrawAsQuad(x, y, r, nullptr, screenWidth, screenHeight);
      return;
    }
    // A slow image reaches the display through a GL texture of the region's size.
    if (!ClipCopy(x, y, r, width, height, screenWidth, screenHeight)) return;
    TGLESTextureData region;
    region.flags.renderTarget = true;
    // The alpha flag must be set before Allocate, which reads it to choose between RGB and RGBA.
    region.flags.hasAlpha = flags.hasAlpha;
    if (!region.Allocate(r.right - r.left, r.bottom - r.top, false, GL_RGBA, GL_UNSIGNED_BYTE) ||
        region.flags.slow) {
      return;
    }
    // The first call takes the slow-to-GL path and uploads the clipped part; the second draws that
    // texture on the display. Since the region is not slow, the recursion ends there. Its GL
    // texture is deleted when it goes out of scope.
    CopyTo(0, 0, &r, &region);
    region.CopyTo(x, y, nullptr, nullptr);
    return;
  }

  if (flags.slow && target->flags.slow) {
    target->PixelsChanged();
    CopyPixels(x, y, r, GetSlowPixels(), width, height, target->GetSlowPixels(), target->width,
               target->height, WriteMask());
    return;
  }
  if (flags.slow) {
    // The region of the slow pixels, as rows allocatedWidth apart.
    const TRect inside = TRect::Intersection(r, TRect(0, 0, width, height));
    // Only a rectangle that misses the source image gets a trace line; one that merely misses the
    // target is dropped silently below.
    if (inside.right <= inside.left || inside.bottom <= inside.top) {
      TSystem::DebugOut(kRegionOutside);
      return;
    }
    if (!ClipCopy(x, y, r, width, height, target->allocatedWidth, target->allocatedHeight)) {
      return;
    }
    target->UploadRect(x, y, r.right - r.left, r.bottom - r.top,
                       GetSlowPixels() + static_cast<size_t>(allocatedWidth) * r.top + r.left,
                       allocatedWidth);
    return;
  }
  if (target->flags.slow) {
    if (!ClipCopy(x, y, r, width, height, target->width, target->height)) return;
    // The source, not the target, becomes the render target here, because GL reads pixels back
    // from the current framebuffer.
    TTargetScope scope(this, allocatedWidth, allocatedHeight,
                       TRect(0, 0, allocatedWidth, allocatedHeight));
    if (!scope.IsReady()) return;
    // Placed after the readiness test so that a failed attachment leaves the target untouched and
    // unmarked.
    target->PixelsChanged();
    // Rows land allocatedWidth apart, starting at the clipped position: in a target 100 wide, (5,
    // 2) is pixel 205.
    GLReadPixels(r.left, r.top, r.right - r.left, r.bottom - r.top, target->allocatedWidth,
                 target->GetSlowPixels() + static_cast<size_t>(target->allocatedWidth) * y + x);
    return;
  }
  DrawAsQuad(x, y, r, target, target->allocatedWidth, target->allocatedHeight);
}

void TGLESTextureData::DrawAsQuad(int x, int y, const TRect& r, TGLESTextureData* target,
                                  int targetWidth, int targetHeight) {
  if (!mGLName || allocatedWidth <= 0 || allocatedHeight <= 0) return;
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  const TRect drawn =
      TRect::Intersection(TRect(x, y, x + w, y + h), TRect(0, 0, targetWidth, targetHeight));
  if (drawn.right <= drawn.left || drawn.bottom <= drawn.top) return;

  // Only the scissor is clipped, not the quad, so texels keep their place: a quad 10 wide at x =
  // 60 on a target 64 wide writes columns 60 to 63.
  TTargetScope scope(target, targetWidth, targetHeight, drawn);
  if (!scope.IsReady()) return;
  if (target) target->PixelsChanged();
  TGLState& state = scope.State();
  const bool blend = state.GetBit(TGLState::kBlend);
  TGLTexture* previous = state.GetTexture();
  const TColor32 color = state.GetColor();
  // With blending off and a white colour, the texels arrive unchanged, alpha included. Nearest
  // filtering keeps neighbouring texels from mixing.
  state.SetBit(TGLState::kBlend, false);
  state.SetColor(0xFFFFFFFF);
  SetFilter(0);
  SetWrap(0, 0);
  state.SetTexture(this);
  // The whole quad is drawn; the scissor keeps it inside the target. Texture coordinates count
  // in the allocated texture, so the copy is pixel for pixel.
  const float aw = static_cast<float>(allocatedWidth);
  const float ah = static_cast<float>(allocatedHeight);
  // Dividing by the allocated sides matters for padded textures: an image 100 wide in storage 128
  // wide ends at 0.78125, not at 1.
  GLDrawTexturedQuad(x, y, x + w, y + h, r.left / aw, r.top / ah, r.right / aw, r.bottom / ah);
  state.SetBit(TGLState::kBlend, blend);
  state.SetColor(color);
  state.SetTexture(previous);
}

void TGLESTextureData::Clear() {
  PixelsChanged();
  if (flags.slow) {
    std::fill(mSlowPixels.begin(), mSlowPixels.end(), TColor32());
    return;
  }
  if (!mGLName) return;
  TTargetScope scope(this, allocatedWidth, allocatedHeight,
                     TRect(0, 0, allocatedWidth, allocatedHeight));
  if (!scope.IsReady()) return;
  TWritesOn writes(scope.State());
  // glClear is called directly and obeys the write masks, so the forced masks must reach GL first.
  // The scissor already spans the whole storage, padding included.
  scope.State().Apply();
  GL().glClearColor(0, 0, 0, 0);
  GL().glClear(GL_COLOR_BUFFER_BIT);
}

void TGLESTextureData::FillRect(int left, int top, int right, int bottom, const TColor& color) {
  // The inclusive right and bottom edges become exclusive ones by adding 1: left 2 to right 5
  // fills 4 columns. The limit is the image size, so the padding of a GL texture is not filled.
  const TRect r =
      TRect::Intersection(TRect(left, top, right + 1, bottom + 1), TRect(0, 0, width, height));
  if (r.right <= r.left || r.bottom <= r.top) return;
  PixelsChanged();
  TColor fill = color;
  if (!flags.hasAlpha) fill.a = 1.0f;
  const TColor32 packed = TColor32FromColor(fill);

  if (flags.slow) {
    for (int row = r.top; row < r.bottom; ++row) {
      TColor32* line = mSlowPixels.data() + static_cast<size_t>(allocatedWidth) * row;
      std::fill(line + r.left, line + r.right, packed);
    }
    return;
  }
  if (!mGLName) return;
  TTargetScope scope(this, allocatedWidth, allocatedHeight, r);
  if (!scope.IsReady()) return;
  TGLState& state = scope.State();
  // A fill must write both colour and alpha whatever masks the caller had set; the masks come back
  // when this object is destroyed, before the scope is.
  TWritesOn writes(state);
  const TColor32 previousColor = state.GetColor();
  const bool blend = state.GetBit(TGLState::kBlend);
  TGLTexture* previous = state.GetTexture();
  state.SetColor(packed);
  state.SetBit(TGLState::kBlend, false);
  state.SetTexture(nullptr);
  GLDrawFilledQuad(r.left, r.top, r.right, r.bottom);
  state.SetColor(previousColor);
  state.SetBit(TGLState::kBlend, blend);
  state.SetTexture(previous);
}

bool TGLESTextureData::Lock(TColor32** pixels, int* pitch, int mode) {
  if (!pixels || !pitch) {
    TSystem::DebugOut(kLockWithoutOutputs);
    return false;
  }
  mLockMode = mode;
  *pitch = allocatedWidth;
  if (flags.slow) {
    // A slow texture hands out its own pixels, so writes take effect at once, even under a read
    // lock.
    mLocked = GetSlowPixels();
    *pixels = mLocked;
    return true;
  }
  if (!mGLName) return false;
  // The buffer covers the padded storage, and its pitch counts pixels, not bytes. A write-only
  // lock skips the read-back and starts from default pixels; as Unlock uploads the whole buffer,
  // the caller must write every pixel it wants to keep.
  mLockBuffer.assign(static_cast<size_t>(allocatedWidth) * allocatedHeight, TColor32());
  if (mode != kLockWrite) {
    TTargetScope scope(this, allocatedWidth, allocatedHeight,
                       TRect(0, 0, allocatedWidth, allocatedHeight));
    if (!scope.IsReady()) {
      mLockBuffer = {};
      return false;
    }
    GLReadPixels(0, 0, allocatedWidth, allocatedHeight, allocatedWidth, mLockBuffer.data());
  }
  mLocked = mLockBuffer.data();
  *pixels = mLocked;
  return true;
}

void TGLESTextureData::Unlock() {
  if (!mLocked) return;
  // After a read lock on a GL texture nothing is uploaded, and changes made to the buffer are
  // dropped.
  if (mLockMode != kLockRead) {
    PixelsChanged();
    if (!flags.hasAlpha) {
      const size_t count = static_cast<size_t>(allocatedWidth) * allocatedHeight;
      // Keeps the rule that a texture without alpha is opaque, even if the caller left other alpha
      // values in the pixels.
      for (size_t i = 0; i < count; ++i) mLocked[i].SetAlpha(0xFF);
    }
    if (!flags.slow) UploadRect(0, 0, allocatedWidth, allocatedHeight, mLocked, allocatedWidth);
  }
  mLockBuffer = {};
  mLocked = nullptr;
}

bool TGLESTextureData::LoadWebP(const str& file, bool sixteenBit) {
  width = height = allocatedWidth = allocatedHeight = 0;
  flags.hasAlpha = false;
  flags.slow = false;
  mPixelFormat = kPixelFormatOther;
  mGLFormat = 0;
  mGLType = 0;
  mSlowPixels = {};

  TWebPImage image;
  if (!ReadWebPImage(file, sixteenBit, true, image)) return false;
  // Set before Allocate, which would otherwise turn an RGBA byte format into RGB and no longer
  // match the decoded pixels.
  flags.hasAlpha = image.hasAlpha;
  uint32_t format = image.hasAlpha ? GL_RGBA : GL_RGB;
  uint32_t type = GL_UNSIGNED_BYTE;
  if (sixteenBit) {
    // libwebp writes the high byte first; GL reads 16-bit words in the machine's order.
    const size_t rowBytes = static_cast<size_t>(image.allocatedWidth) * 2;
    // Pure red in 5-6-5 is 0xF800, stored as bytes F8 00; a little-endian machine would read
    // 0x00F8 without the swap. Rows are stepped by the allocated width, as the decoded image may
    // be padded.
    for (int y = 0; y < image.height; ++y) {
      uint8_t* row = image.pixels + rowBytes * y;
      for (int x = 0; x < image.width; ++x) std::swap(row[x * 2], row[x * 2 + 1]);
    }
    type = image.hasAlpha ? GL_UNSIGNED_SHORT_4_4_4_4 : GL_UNSIGNED_SHORT_5_6_5;
  }
  // Decoded straight into GL's layout, the image cannot be kept as slow pixels.
  const bool ok = Allocate(image.width, image.height, false, format, type) && !flags.slow;
  if (ok) {
    TGLState& state = TGLState::Get();
    TGLTexture* previous = state.GetTexture();
    state.SetTexture(this);
    state.Apply();
    GL().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The padded image is sent whole, so its allocated sides must not exceed those Allocate chose;
    // GL rejects a larger rectangle.
    GL().glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.allocatedWidth, image.allocatedHeight,
                         mGLFormat, mGLType, image.pixels);
    state.SetTexture(previous);
    state.Apply();
  } else if (flags.slow) {
    // Undoes the slow storage Allocate has just made. A size that Allocate refused needs nothing
    // here: it has had its trace line and the sides are still 0.
    TSystem::DebugOut(Format(kWebPTooLarge, file));
    flags.slow = false;
    mSlowPixels = {};
    width = height = allocatedWidth = allocatedHeight = 0;
  }
  // Reached on success and failure alike once decoding has worked; glTexSubImage2D has copied the
  // pixels by the time it returns.
  FreeWebPPixels(image.pixels);
  return ok;
}

}  // namespace FW51
