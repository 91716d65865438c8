#pragma once
// Test doubles shared by the render tests: a texture whose GL side the test controls, a device
// host over such textures, and a catcher of trace lines.
#include <GLES/gl.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/rect.h"
#include "core/system.h"
#include "render/gl_functions.h"
#include "render/gl_texture.h"
#include "render/gles_render_device.h"

namespace kxtest {

// A TGLTexture over a GL name; with a real context, Allocate makes an RGBA texture of the size.
class TFakeGLTexture final : public FW51::TGLTexture {
 public:
  TFakeGLTexture(uint32_t name, int width, int height, bool slow = false, std::string label = "")
      : mName(name), mWidth(width), mHeight(height), mSlow(slow), mLabel(std::move(label)) {}
  ~TFakeGLTexture() {
    if (mOwned) FW51::GL().glDeleteTextures(1, &mName);
  }

  // A real GL texture of the size, nearest filtering, no data.
  static std::unique_ptr<TFakeGLTexture> Allocate(int width, int height) {
    GLuint name = 0;
    const FW51::TGLFunctions& gl = FW51::GL();
    gl.glGenTextures(1, &name);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    nullptr);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    auto texture = std::make_unique<TFakeGLTexture>(name, width, height);
    texture->mOwned = true;
    return texture;
  }

  uint32_t GetGLName() const override { return mName; }
  bool IsSlow() const override { return mSlow; }
  FW51::str GetName() const override { return mLabel.c_str(); }
  int GetWidth() const override { return mWidth; }
  int GetHeight() const override { return mHeight; }
  void ApplyParameters() override { ++applyCount; }
  void SetFilter(int mode) override {
    filter = mode;
    filters.push_back(mode);
  }
  bool IsFilterLinear() const override { return filter == 1; }
  bool IsOpaque() const override { return opaque; }
  void SetWrap(int s, int t) override {
    wrapS = s;
    wrapT = t;
  }
  void FillRect(int left, int top, int right, int bottom, const FW51::TColor& color) override {
    fills.push_back({left, top, right, bottom});
    fillColor = color;
  }

  int applyCount = 0;
  int filter = -1;
  // Every filter set, in order.
  std::vector<int> filters;
  bool opaque = false;
  int wrapS = -1;
  int wrapT = -1;
  std::vector<FW51::TRect> fills;
  FW51::TColor fillColor;

 private:
  GLuint mName;
  int mWidth;
  int mHeight;
  bool mSlow;
  std::string mLabel;
  bool mOwned = false;
};

// The device's host in tests: engine textures are stand-in pointers that map to fake GL sides
// (the texture classes live elsewhere; the device only passes them to its host).
class TFakeHost : public FW51::TRenderDeviceHost {
 public:
  std::shared_ptr<FW51::TTexture> Add(TFakeGLTexture* gl) {
    auto key = std::make_shared<int>(0);
    std::shared_ptr<FW51::TTexture> texture(key, reinterpret_cast<FW51::TTexture*>(key.get()));
    mMap[texture.get()] = gl;
    return texture;
  }
  FW51::TGLTexture* GetGLTexture(FW51::TTexture& texture) override {
    auto it = mMap.find(&texture);
    return it == mMap.end() ? nullptr : it->second;
  }
  void PushViewport(const FW51::TRect& r) override {
    calls.push_back("PushViewport");
    viewports.push_back(r);
  }
  void PopViewport() override {
    calls.push_back("PopViewport");
    if (onPopViewport) onPopViewport();
  }
  void PushClipRect(const FW51::TRect& r) override {
    calls.push_back("PushClipRect");
    clips.push_back(r);
  }
  void PopClipRect() override { calls.push_back("PopClipRect"); }

  std::vector<std::string> calls;
  std::vector<FW51::TRect> viewports;
  std::vector<FW51::TRect> clips;
  std::function<void()> onPopViewport;

 private:
  std::map<const FW51::TTexture*, TFakeGLTexture*> mMap;
};

// Collects the trace lines written while it lives.
class TTraceCatcher {
 public:
  TTraceCatcher() : mHook([this](std::string_view line) { lines.emplace_back(line); }) {}
  std::vector<std::string> lines;

 private:
  FW51::TSystem::TDebugOutHook mHook;
};

}  // namespace kxtest
