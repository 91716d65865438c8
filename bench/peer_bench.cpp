// The engine's side of the comparison with the peer engine (bench/compare): a small program
// that runs the engine as a game does (platform shell on SDL, renderer, textures, sprites,
// text) and reports to the parent through the pipe named by KX_BENCH_FD.
//
//   peer_bench content <folder>   writes the test images (PNG) into the folder
//   peer_bench startup            one image and one line of text; "first_frame" after the
//                                 first presented frame, then exits
//   peer_bench sprites <size>     2,000 sprites of size x size from 8 textures, moving a
//                                 pixel right and back every other frame; after 10 frames to
//                                 warm up, "cpu_seconds <s> frames <n>" over 600 frames
//                                 (process CPU time, llvmpipe's threads included)
//
// The content is read from KX_ASSET_DIR (the folder written by "content").
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/peer_scene.h"
#include "core/color.h"
#include "core/file.h"
#include "core/platform.h"
#include "core/rect.h"
#include "core/vec.h"
#include "platform/app_delegate.h"
#include "platform/engine_platform.h"
#include "platform/iphone_display.h"
#include "platform/platform_main.h"
#include "platform/platform_services.h"
#include "render/draw_params.h"
#include "render/gl_functions.h"
#include "render/png_image.h"
#include "render/renderer.h"
#include "render/surface_texture.h"
#include "sprites/sprite.h"
#include "sprites/text_graphic.h"

namespace {

using FW51::str;
using FW51::TRenderer;
using FW51::TSprite;
using FW51::TSurfaceTexture;
using namespace kxbench;

enum class TMode { kStartup, kSprites };

struct TBench {
  TMode mode = TMode::kStartup;
  int spriteSize = 64;
  int frames = 0;
  int ticks = 0;
  double cpuStart = 0;
  std::shared_ptr<TSurfaceTexture> image;
  std::unique_ptr<FW51::TTextGraphic> text;
  std::shared_ptr<TSprite> root;
  std::vector<TQuad> quads;
};

TBench gBench;

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void Report(const std::string& line) {
  const char* fd = getenv(kReportFdVariable);
  if (!fd) {
    std::printf("%s\n", line.c_str());
    return;
  }
  const std::string text = line + "\n";
  if (write(std::atoi(fd), text.data(), text.size()) < 0) std::perror("peer_bench: report");
}

void RequestExit() {
  if (FW51::TPlatform* platform = FW51::TPlatform::GetInstance()) platform->RequestExit();
}

// Solid colour with a lighter border, so that the sampled texels differ across the quad.
bool WriteImage(const std::filesystem::path& path, int size, uint32_t bgra) {
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * size, bgra);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (x == 0 || y == 0 || x == size - 1 || y == size - 1) pixels[y * size + x] |= 0x00808080u;
    }
  }
  // Written through the file layer into its user folder, which is the content folder here.
  const std::string name = "user:" + path.filename().string();
  return FW51::SavePng(name.c_str(), 1.0f, size, size, size * 4, pixels.data());
}

// The same scene for the peer's side; quads as flat lists x, y, texture (0-based).
bool WriteSceneLua(const std::filesystem::path& path) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return false;
  std::fprintf(file,
               "return {\n  width = %d, height = %d,\n"
               "  image = \"%s.png\", imageX = %g, imageY = %g,\n"
               "  text = \"%s\", textSize = %d, textX = %g, textY = %g,\n"
               "  textures = %d, warmUpFrames = %d, measuredFrames = %d,\n"
               "  reportFdVariable = \"%s\", firstFrameMarker = \"%s\",\n"
               "  shotFolderVariable = \"%s\",\n  quads = {\n",
               kWidth, kHeight, kImageName, kImageX, kImageY, kText, kTextSize, kTextX, kTextY,
               kTextures, kWarmUpFrames, kMeasuredFrames, kReportFdVariable, kFirstFrameMarker,
               kShotFolderVariable);
  for (int size : kSpriteSizes) {
    std::fprintf(file, "    [%d] = {", size);
    for (const TQuad& q : Quads(size)) std::fprintf(file, "%g,%g,%d,", q.x, q.y, q.texture);
    std::fprintf(file, "},\n");
  }
  std::fprintf(file, "  },\n}\n");
  return std::fclose(file) == 0;
}

int WriteContent(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const str root(std::filesystem::absolute(folder).c_str());
  FW51::SetFolderRoots(root, root, root, root);
  bool ok = WriteImage(folder / (std::string(kImageName) + ".png"), kImageSize, 0xFF3060C0u);
  for (int size : kSpriteSizes) {
    for (int t = 0; t < kTextures; ++t) {
      ok = ok && WriteImage(folder / (TextureName(size, t) + ".png"), size, TextureColor(t));
    }
  }
  ok = ok && WriteSceneLua(folder / "scene.lua");
  if (!ok) std::fprintf(stderr, "peer_bench: cannot write the content into %s\n", folder.c_str());
  return ok ? 0 : 1;
}

std::shared_ptr<TSurfaceTexture> LoadTexture(const std::string& name) {
  std::shared_ptr<TSurfaceTexture> texture = TSurfaceTexture::Get(str(name.c_str()), true);
  if (!texture) std::fprintf(stderr, "peer_bench: no image %s\n", name.c_str());
  return texture;
}

bool Init(const char*) {
  TScaledDisplayMode mode;
  mode.mode.width = kWidth;
  mode.mode.height = kHeight;
  mode.scaling = TScaledDisplayMode::kScaleFit;
  mode.orientation = 1;
  // The display, the root window and the renderer follow the mode.
  FW51::TPlatformServices::SetDisplayMode(mode);

  if (gBench.mode == TMode::kStartup) {
    gBench.image = LoadTexture(kImageName);
    gBench.text = FW51::TTextGraphic::Create(str(kText), kWidth, kTextSize * 2, FW51::kTextNoWrap,
                                             str(), kTextSize, FW51::TColor(1, 1, 1, 1), false);
    return gBench.image != nullptr && gBench.text != nullptr;
  }
  std::vector<std::shared_ptr<TSurfaceTexture>> textures;
  for (int t = 0; t < kTextures; ++t) {
    textures.push_back(LoadTexture(TextureName(gBench.spriteSize, t)));
    if (!textures.back()) return false;
  }
  gBench.root = TSprite::Create(0);
  gBench.quads = Quads(gBench.spriteSize);
  for (const TQuad& q : gBench.quads) {
    std::shared_ptr<TSprite> sprite = TSprite::Create(0, textures[q.texture]);
    sprite->SetPosition(FW51::TVec2(q.x, q.y));
    // Kept in the order made: the drawing order is the content's.
    gBench.root->AddChild(sprite, true);
  }
  return true;
}

int Event(const FW51::TEvent*) { return 0; }

// The sprites move as a game's do, each move marking the screen for the next frame.
void Update(float) {
  if (gBench.mode != TMode::kSprites || !gBench.root) return;
  const float shift = static_cast<float>(MoveShift(++gBench.ticks));
  const std::vector<std::shared_ptr<TSprite>>& sprites = gBench.root->GetChildren();
  for (size_t i = 0; i < sprites.size(); ++i) {
    sprites[i]->SetPosition(FW51::TVec2(gBench.quads[i].x + shift, gBench.quads[i].y));
  }
}

void DrawStartup() {
  gBench.image->DrawAt(kImageX, kImageY, 1, 1, 0, 0);
  gBench.text->Draw(FW51::TVec2(kTextX, kTextY), -1, 1.0f, 1.0f, nullptr);
}

// With KX_BENCH_SHOT_DIR set, the frame just drawn goes to <folder>/engine_<mode>.png, for a
// person to compare with the peer's.
void SaveShot() {
  const char* folder = getenv(kShotFolderVariable);
  if (!folder || !*folder) return;
  std::vector<uint32_t> rgba(static_cast<size_t>(kWidth) * kHeight);
  FW51::GL().glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // Bottom-up RGBA rows to top-down BGRA.
  std::vector<uint32_t> bgra(rgba.size());
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t p = rgba[static_cast<size_t>(kHeight - 1 - y) * kWidth + x];
      bgra[static_cast<size_t>(y) * kWidth + x] =
          (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    }
  }
  const std::string name =
      std::string(folder) + "/engine_" +
      (gBench.mode == TMode::kStartup ? std::string("startup")
                                      : "sprites" + std::to_string(gBench.spriteSize)) +
      ".png";
  const str root(folder);
  FW51::SetFolderRoots(root, root, root, root);
  const std::string file = "user:" + std::filesystem::path(name).filename().string();
  FW51::SavePng(file.c_str(), 1.0f, kWidth, kHeight, kWidth * 4, bgra.data());
}

void Draw() {
  TRenderer* renderer = TRenderer::FindInstance();
  if (!renderer || !renderer->BeginDraw()) return;
  ++gBench.frames;
  if (gBench.mode == TMode::kSprites && gBench.frames == kWarmUpFrames + 1) {
    gBench.cpuStart = ProcessCpuSeconds();
  }
  if (gBench.mode == TMode::kSprites && gBench.frames == kWarmUpFrames + kMeasuredFrames + 1) {
    // Everything up to here: the measured frames with their presents and the loop between.
    const double seconds = ProcessCpuSeconds() - gBench.cpuStart;
    Report("cpu_seconds " + std::to_string(seconds) + " frames " + std::to_string(kMeasuredFrames));
    SaveShot();
    RequestExit();
  }
  renderer->Clear();
  // What the root window does around its drawing: the screen as the viewport.
  renderer->PushViewport(FW51::TRect(0, 0, kWidth, kHeight));
  if (renderer->Begin2d()) {
    if (gBench.mode == TMode::kStartup) {
      DrawStartup();
    } else {
      gBench.root->Draw(FW51::TDrawParams(FW51::TVec2(0, 0), 1, 1, 0), -1);
    }
    renderer->End2d();
  }
  renderer->PopViewport();
  renderer->EndDraw();
  if (gBench.mode == TMode::kStartup && gBench.frames == 1) {
    SaveShot();
    // Runs on the loop's next pass, after this frame's swap.
    TAppDelegate::getInstance()->Schedule(0, [] {
      Report(kFirstFrameMarker);
      RequestExit();
    });
  }
}

void Notify(int, int) {
  gBench.root.reset();
  gBench.quads.clear();
  gBench.text.reset();
  gBench.image.reset();
}

int Usage() {
  std::fprintf(stderr,
               "usage: peer_bench content <folder> | startup | sprites <size>\n"
               "(content from KX_ASSET_DIR; reports to the fd in %s, else stdout)\n",
               kReportFdVariable);
  return 2;
}

// The display of a window on a desktop, on the offscreen driver: made the engine's display
// before the program starts, which keeps it.
class TDesktopDisplay : public TIPhoneDisplay {
 public:
  static void Install() { SetInstance(new TDesktopDisplay); }

 protected:
  bool ShowsFrames(const TGLView&) const override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string_view command = argv[1];
  if (command == "content") return argc == 3 ? WriteContent(argv[2]) : Usage();
  if (command == "sprites") {
    if (argc != 3) return Usage();
    gBench.mode = TMode::kSprites;
    gBench.spriteSize = std::atoi(argv[2]);
    if (gBench.spriteSize <= 0) return Usage();
  } else if (command != "startup") {
    return Usage();
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // Frames are paced as on a desktop's window: one drawn at each tick that changed the scene.
  TDesktopDisplay::Install();
  FW51::TEnginePlatform::StartUp();
  // A 2D scene needs no depth buffer: both programs run without one (LÖVE's default; the
  // engine's setting), since a bound depth buffer alone costs llvmpipe about a tenth here.
  FW51::TPlatform::SetSetting("DepthBufferDisable", "1");
  // The mode stays out of the engine's command line.
  char* engineArgv[] = {argv[0], nullptr};
  return FW51::PlatformMain(1, engineArgv, &Init, &Event, &Draw, &Update, &Notify, 1);
}
