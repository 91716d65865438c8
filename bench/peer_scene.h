#pragma once
// The content both programs of the peer comparison draw: screen size, the start screen's image
// and text, and the 2,000 sprites in their drawing order (16 runs of 125 sprites, each run from
// one of 8 textures), which move a pixel right and back every other frame. The engine's side reads
// it from here; "peer_bench content" writes it as scene.lua for the peer's side.
#include <cstdint>
#include <string>
#include <vector>

namespace kxbench {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

constexpr const char kImageName[] = "image";
constexpr int kImageSize = 256;
constexpr float kImageX = 512;  // centre
constexpr float kImageY = 300;
constexpr const char kText[] = "The quick brown fox jumps over the lazy dog";
constexpr int kTextSize = 20;
constexpr float kTextX = 40;  // top left
constexpr float kTextY = 560;

constexpr int kSprites = 2000;
constexpr int kTextures = 8;
constexpr int kRun = 125;
constexpr int kSpriteSizes[] = {64, 4};
constexpr int kWarmUpFrames = 10;
constexpr int kMeasuredFrames = 600;

constexpr const char kReportFdVariable[] = "KX_BENCH_FD";
constexpr const char kFirstFrameMarker[] = "first_frame";
// Set: each program saves its last frame there as a PNG.
constexpr const char kShotFolderVariable[] = "KX_BENCH_SHOT_DIR";

struct TQuad {
  float x;  // centre
  float y;
  int texture;
};

inline std::string TextureName(int size, int texture) {
  return "sprite" + std::to_string(size) + "_" + std::to_string(texture);
}

inline uint32_t TextureColor(int texture) {
  return 0xFF000000u | (0x1F1F1Fu * static_cast<uint32_t>(texture + 1));
}

// How far the sprites stand right of their places in a frame: 0 and 1 by turns, so that every
// frame moves them.
inline int MoveShift(int frame) { return frame % 2; }

// Spread over the screen, whole-pixel corners.
inline std::vector<TQuad> Quads(int size) {
  std::vector<TQuad> quads;
  for (int i = 0; i < kSprites; ++i) {
    const float x = static_cast<float>((i * 37) % (kWidth - size) + size / 2);
    const float y = static_cast<float>((i * 53) % (kHeight - size) + size / 2);
    quads.push_back({x, y, (i / kRun) % kTextures});
  }
  return quads;
}

}  // namespace kxbench
