// A frame of 2,000 textured quads from 8 textures, drawn through the renderer and its draw
// cache, against the same quads drawn by a minimal direct GL ES 1.1 path with client arrays.
// The quads come in 16 runs of 125, each run from one texture (every texture twice a frame),
// so both paths change textures 16 times a frame and the direct path draws once per run.
// Reports CPU time per frame of both, their ratio, and GL draw calls per frame; and the same
// with draw calls that reach no driver (each path's own work alone).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/platform.h"
#include "platform/gl_view.h"
#include "platform/iphone_display.h"
#include "render/gl_functions.h"
#include "render/renderer.h"
#include "render/test_gl.h"

namespace {

using FW51::GL;
using FW51::TRenderer;
using FW51::testing::TDrawRecorder;
using FW51::testing::TPixelTexture;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kQuads = 2000;
constexpr int kTextures = 8;
constexpr int kRun = 125;
constexpr int kQuadSize = 16;

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct TQuad {
  float x;
  float y;
  int texture;
};

struct TScene {
  std::vector<std::shared_ptr<TPixelTexture>> textures;
  std::vector<TQuad> quads;
};

TScene& Scene() {
  static TScene scene = [] {
    TScene s;
    for (int t = 0; t < kTextures; ++t) {
      const uint32_t rgba = 0xFF000000u | (0x1F1F1Fu * static_cast<uint32_t>(t + 1));
      s.textures.push_back(TPixelTexture::Make(kQuadSize, kQuadSize, rgba));
      s.textures.back()->recordDraws = false;
      // Sampled alike on both paths: linear, clamped (what the engine's 2D mode asks for).
      GL().glBindTexture(GL_TEXTURE_2D, s.textures.back()->GetGLName());
      for (GLenum filter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER}) {
        GL().glTexParameteri(GL_TEXTURE_2D, filter, GL_LINEAR);
      }
      for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) {
        GL().glTexParameteri(GL_TEXTURE_2D, wrap, GL_CLAMP_TO_EDGE);
      }
      const FW51::TGLTexture* bound = FW51::TGLState::Get().GetAppliedTexture();
      GL().glBindTexture(GL_TEXTURE_2D, bound ? bound->GetGLName() : 0);
    }
    for (int i = 0; i < kQuads; ++i) {
      const float x = static_cast<float>((i * 37) % (kWidth - kQuadSize) + kQuadSize / 2);
      const float y = static_cast<float>((i * 53) % (kHeight - kQuadSize) + kQuadSize / 2);
      s.quads.push_back({x, y, (i / kRun) % kTextures});
    }
    return s;
  }();
  return scene;
}

void EngineFrame() {
  TRenderer* renderer = TRenderer::GetInstance();
  if (!renderer->BeginDraw()) return;
  if (renderer->Begin2d()) {
    TScene& scene = Scene();
    for (const TQuad& q : scene.quads) scene.textures[q.texture]->DrawAt(q.x, q.y, 1, 1, 0, 0);
    renderer->End2d();
  }
  renderer->EndDraw();
  GL().glFinish();
}

// What a hand-written sprite loop does: one client-array draw per texture run.
struct TDirectVertex {
  float x, y, z;
  uint8_t rgba[4];
  float u, v;
};

void DirectFrame() {
  static std::vector<TDirectVertex> vertices(kRun * 6);
  const auto& gl = GL();
  gl.glViewport(0, 0, kWidth, kHeight);
  gl.glMatrixMode(GL_PROJECTION);
  gl.glLoadIdentity();
  gl.glOrthof(0, kWidth, kHeight, 0, -1, 1);
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glLoadIdentity();
  gl.glEnable(GL_TEXTURE_2D);
  gl.glEnable(GL_BLEND);
  gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  gl.glEnableClientState(GL_COLOR_ARRAY);
  gl.glVertexPointer(3, GL_FLOAT, sizeof(TDirectVertex), &vertices[0].x);
  gl.glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TDirectVertex), vertices[0].rgba);
  gl.glTexCoordPointer(2, GL_FLOAT, sizeof(TDirectVertex), &vertices[0].u);

  TScene& scene = Scene();
  const float half = kQuadSize / 2.0f;
  for (int start = 0; start < kQuads; start += kRun) {
    TDirectVertex* out = vertices.data();
    for (int i = start; i < start + kRun; ++i) {
      const TQuad& q = scene.quads[i];
      const TDirectVertex tl{q.x - half, q.y - half, 0.1f, {255, 255, 255, 255}, 0, 0};
      const TDirectVertex tr{q.x + half, q.y - half, 0.1f, {255, 255, 255, 255}, 1, 0};
      const TDirectVertex br{q.x + half, q.y + half, 0.1f, {255, 255, 255, 255}, 1, 1};
      const TDirectVertex bl{q.x - half, q.y + half, 0.1f, {255, 255, 255, 255}, 0, 1};
      *out++ = tl;
      *out++ = tr;
      *out++ = br;
      *out++ = tl;
      *out++ = br;
      *out++ = bl;
    }
    gl.glBindTexture(GL_TEXTURE_2D, scene.textures[scene.quads[start].texture]->GetGLName());
    gl.glDrawArrays(GL_TRIANGLES, 0, kRun * 6);
  }
  gl.glDisableClientState(GL_COLOR_ARRAY);
  gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  gl.glDisableClientState(GL_VERTEX_ARRAY);
  gl.glBindTexture(GL_TEXTURE_2D, 0);
  gl.glFinish();
}

// The GL state the direct path changes, saved before it and put back after it, so that the
// engine's state cache stays true to GL between the two paths.
class TSavedGLState {
 public:
  TSavedGLState() {
    const auto& gl = GL();
    gl.glGetIntegerv(GL_VIEWPORT, mViewport);
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &mTexture);
    gl.glGetIntegerv(GL_BLEND_SRC, &mBlendSrc);
    gl.glGetIntegerv(GL_BLEND_DST, &mBlendDst);
    for (int i = 0; i < kSwitches; ++i) mOn[i] = gl.glIsEnabled(kSwitchEnums[i]);
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW}) {
      gl.glMatrixMode(mode);
      gl.glPushMatrix();
    }
  }
  ~TSavedGLState() {
    const auto& gl = GL();
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW}) {
      gl.glMatrixMode(mode);
      gl.glPopMatrix();
    }
    gl.glViewport(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
    gl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(mTexture));
    gl.glBlendFunc(static_cast<GLenum>(mBlendSrc), static_cast<GLenum>(mBlendDst));
    for (int i = 0; i < kSwitches; ++i) {
      const bool client = i >= 2;
      if (mOn[i]) {
        client ? gl.glEnableClientState(kSwitchEnums[i]) : gl.glEnable(kSwitchEnums[i]);
      } else {
        client ? gl.glDisableClientState(kSwitchEnums[i]) : gl.glDisable(kSwitchEnums[i]);
      }
    }
  }
  TSavedGLState(const TSavedGLState&) = delete;
  TSavedGLState& operator=(const TSavedGLState&) = delete;

 private:
  static constexpr int kSwitches = 5;
  static constexpr GLenum kSwitchEnums[kSwitches] = {GL_TEXTURE_2D, GL_BLEND, GL_VERTEX_ARRAY,
                                                     GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY};
  GLint mViewport[4] = {};
  GLint mTexture = 0;
  GLint mBlendSrc = GL_ONE;
  GLint mBlendDst = GL_ZERO;
  bool mOn[kSwitches] = {};
};

void TimedDirectFrame(double& cpuSeconds) {
  TSavedGLState saved;
  const double start = ThreadCpuSeconds();
  DirectFrame();
  cpuSeconds += ThreadCpuSeconds() - start;
}

void TimedEngineFrame(double& cpuSeconds) {
  const double start = ThreadCpuSeconds();
  EngineFrame();
  cpuSeconds += ThreadCpuSeconds() - start;
}

int DrawCallsPerFrame(void (*frame)(double&)) {
  TDrawRecorder recorder;
  double unused = 0;
  frame(unused);
  return static_cast<int>(recorder.draws.size());
}

// Draw calls that reach no driver: what is left is each path's own CPU work.
void NoDrawArrays(GLenum, GLint, GLsizei) {}
void NoDrawElements(GLenum, GLsizei, GLenum, const void*) {}

// Each iteration draws one engine frame and one direct frame, so that both meet the same
// conditions on a busy machine; each is timed on the thread's CPU clock.
void BM_EngineAgainstDirect(benchmark::State& state, bool driverDraws) {
  double engine = 0;
  double direct = 0;
  TimedEngineFrame(engine);  // warm up: first uses, texture uploads, buffers
  TimedDirectFrame(direct);
  const int engineDraws = DrawCallsPerFrame(TimedEngineFrame);
  const int directDraws = DrawCallsPerFrame(TimedDirectFrame);

  FW51::TGLFunctions table = GL();
  table.glDrawArrays = NoDrawArrays;
  table.glDrawElements = NoDrawElements;
  const FW51::TGLFunctions* previous = driverDraws ? nullptr : FW51::SetGLFunctions(&table);
  engine = 0;
  direct = 0;
  for (auto _ : state) {
    TimedEngineFrame(engine);
    TimedDirectFrame(direct);
  }
  if (!driverDraws) FW51::SetGLFunctions(previous);

  const double frames = static_cast<double>(state.iterations());
  state.counters["engine_us"] = engine * 1e6 / frames;
  state.counters["direct_us"] = direct * 1e6 / frames;
  state.counters["ratio"] = direct > 0 ? engine / direct : 0;
  state.counters["engine_draws"] = engineDraws;
  state.counters["direct_draws"] = directDraws;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // As the game's bundle draws: without a depth buffer, so no frame waits for its clear.
  FW51::TPlatform::SetSetting("DepthBufferDisable", "1");
  TIPhoneDisplay::Create();
  std::unique_ptr<TGLView> view = TGLView::Create(kWidth, kHeight);
  if (!view) {
    std::fprintf(stderr, "renderer_bench: no OpenGL ES 1.1 context\n");
    return 1;
  }
  TIPhoneDisplay::AcquireGLContext();
  FW51::TPlatform::TDisplayMode mode;
  mode.width = kWidth;
  mode.height = kHeight;
  TIPhoneDisplay::GetInstance()->SetScreenMode(mode);

  TRenderer* renderer = TRenderer::GetInstance();
  renderer->OnSetting("initcache", "1");
  renderer->SetViewport(FW51::TRect(0, 0, kWidth, kHeight));
  renderer->PushClipRect(FW51::TRect(0, 0, kWidth, kHeight));

  // CPU time per frame of both paths, their ratio (target: at most 1.25) and GL draw calls
  // per frame; then the same without the driver's draws, the paths' own work alone.
  benchmark::RegisterBenchmark("EngineAgainstDirect", BM_EngineAgainstDirect, true)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(5.0);
  benchmark::RegisterBenchmark("EngineAgainstDirectNoDriverDraws", BM_EngineAgainstDirect, false)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  Scene().textures.clear();
  TRenderer::DeleteInstance();
  TIPhoneDisplay::ReleaseGLContext();
  view.reset();
  TIPhoneDisplay::Destroy();
  return 0;
}
