/*
 * Checks which sets the draw cache gathers, which it sends on at once and which it drops, by
 * looking at the draws that come out. The cache tests run a cache over a device in a small GL
 * context, while a recorder keeps the draws. Texture coordinates that count upwards show where a
 * source vertex ended up. Batched sets wait until something flushes them, so the order of Add,
 * Flush and expectations matters. The last tests check the sprite quad builder alone.
 */
#include "render/draw_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/system.h"
#include "render/gles_render_device.h"
#include "render/test_gl.h"
#include "testing/gl_context.h"

namespace FW51 {
namespace {

// Vertices of the sprite (24 bytes) and lit (32 bytes) kinds that fit the buffer.
constexpr int kSprites = TDrawCache::kBufferSize / 24;
// 131072 / 24 is 5461 with 8 bytes left over, and 131072 / 32 is exactly 4096.
constexpr int kLit = TDrawCache::kBufferSize / 32;

using testing::TDrawRecorder;
using testing::TTestTexture;

// Sprite vertices whose texture coordinates count up from a start, so draws can be told apart.
std::vector<TColorTexturedVertex> Sprites(int count, float start = 0.0f) {
  std::vector<TColorTexturedVertex> vertices(count);
  for (int i = 0; i < count; ++i) {
    // v is u plus a half, so the two cannot be mistaken for each other, and small values like
    // these are exact in a float, which lets the tests compare for equality. White reads the same
    // with red and blue swapped, so the cache's colour conversion does not alter it.
    vertices[i] = {static_cast<float>(i), 0, 0, 0xFFFFFFFFu, start + i, start + i + 0.5f};
  }
  return vertices;
}

class DrawCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mContext.IsValid()); }

  TVertexSet Set(int kind, void* data, int count) { return TVertexSet{kind, data, count, 0}; }

  // Members are built in this order and destroyed in reverse: the context exists before the device
  // and outlasts it, and the device outlasts the cache that points to it.
  kxtest::TScopedGLContext mContext{64, 64};
  TGLESRenderDevice mDevice;
  TDrawCache mCache{nullptr, &mDevice};
};

TEST_F(DrawCacheTest, SetsAreDroppedUntilTheFirstReset) {
  TDrawRecorder recorder;
  auto sprites = Sprites(6);
  // The kind is taken even while there is no buffer: stride 24 over a buffer of 0 bytes gives
  // capacity 0, and Add drops the set at that check.
  mCache.Add(TDrawCache::kTriangles, Set(TVertexSet::kSprite, sprites.data(), 6));
  mCache.Add(TDrawCache::kTriangleStrip, Set(TVertexSet::kSprite, sprites.data(), 4));
  mCache.Flush();
  EXPECT_TRUE(recorder.draws.empty());
  EXPECT_EQ(mCache.GetCapacity(), 0);

  // Kind 4 lives in a GL buffer and is drawn at once.
  mCache.Add(TDrawCache::kTriangleFan, *mDevice.GetScreenQuad());
  ASSERT_EQ(recorder.draws.size(), 1u);
  EXPECT_EQ(recorder.draws[0].count, 4);

  // The kind taken before the reset gets its room with the reset.
  mCache.Reset();
  // The raw screen quad did not switch the batch kind, so the stride is still 24 and Reset works
  // out 131072 / 24 = 5461.
  EXPECT_EQ(mCache.GetCapacity(), TDrawCache::kBufferSize / 24);
  mCache.Add(TDrawCache::kTriangles, Set(TVertexSet::kSprite, sprites.data(), 6));
  mCache.Flush();
  EXPECT_EQ(recorder.draws.size(), 2u);
}

TEST_F(DrawCacheTest, TwoSpriteFansBecomeOneDrawOfTwelveVertices) {
  mCache.Reset();
  TDrawRecorder recorder;
  auto first = Sprites(4, 0);
  auto second = Sprites(4, 10);
  mCache.Add(TDrawCache::kTriangleFan, Set(TVertexSet::kSprite, first.data(), 4));
  mCache.Add(TDrawCache::kTriangleFan, Set(TVertexSet::kSprite, second.data(), 4));
  EXPECT_TRUE(recorder.draws.empty());
  EXPECT_EQ(mCache.GetVertexCount(), 12);
  mCache.Flush();
  ASSERT_EQ(recorder.draws.size(), 1u);
  EXPECT_EQ(recorder.draws[0].mode, static_cast<GLenum>(GL_TRIANGLES));
  EXPECT_EQ(recorder.draws[0].count, 12);
  // Triangles (0, 1, 2) and (0, 2, 3) of each fan, told apart by their u.
  std::vector<float> us;
  for (size_t i = 0; i < recorder.draws[0].texCoords.size(); i += 2) {
    us.push_back(recorder.draws[0].texCoords[i]);
  }
  EXPECT_EQ(us, (std::vector<float>{0, 1, 2, 0, 2, 3, 10, 11, 12, 10, 12, 13}));
  // Nothing is left to draw.
  mCache.Flush();
  EXPECT_EQ(recorder.draws.size(), 1u);
}

TEST_F(DrawCacheTest, OtherPrimitivesAreDrawnAtOnce) {
  mCache.Reset();
  TDrawRecorder recorder;
  auto sprites = Sprites(5);
  // A fan is batched only with exactly four vertices of the sprite kind, and each fan here misses
  // one of the two conditions. Colour and texture coordinates sit at bytes 12 and 16 in both kinds
  // used, so one array serves all cases.
  struct TCase {
    const char* what;
    int kind;
    int primitive;
    int count;
    GLenum mode;
  } cases[] = {
      {"fan of three", TVertexSet::kSprite, TDrawCache::kTriangleFan, 3, GL_TRIANGLE_FAN},
      {"fan of five", TVertexSet::kSprite, TDrawCache::kTriangleFan, 5, GL_TRIANGLE_FAN},
      {"kind 1 fan", TVertexSet::kColorTextured, TDrawCache::kTriangleFan, 4, GL_TRIANGLE_FAN},
      {"strip", TVertexSet::kSprite, TDrawCache::kTriangleStrip, 4, GL_TRIANGLE_STRIP},
      {"lines", TVertexSet::kSprite, TDrawCache::kLines, 4, GL_LINES},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    recorder.draws.clear();
    mCache.Add(c.primitive, Set(c.kind, sprites.data(), c.count));
    ASSERT_EQ(recorder.draws.size(), 1u);
    EXPECT_EQ(recorder.draws[0].mode, c.mode);
    EXPECT_EQ(recorder.draws[0].count, c.count);
    EXPECT_FALSE(mCache.IsDirty());
  }
}

TEST_F(DrawCacheTest, IndexedAndPlainTrianglesFlushEachOther) {
  mCache.Reset();
  TDrawRecorder recorder;
  auto sprites = Sprites(4);
  const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
  const TVertexSet set = Set(TVertexSet::kSprite, sprites.data(), 4);

  mCache.Add(TDrawCache::kTriangles, Set(TVertexSet::kSprite, sprites.data(), 3));
  // A batch is drawn either with indices or without, so the three waiting plain vertices have to
  // go out before the first indexed set joins.
  mCache.AddIndexed(TDrawCache::kTriangles, set, quad, 6);
  ASSERT_EQ(recorder.draws.size(), 1u);  // the plain triangles went first
  EXPECT_FALSE(recorder.draws[0].indexed);
  mCache.AddIndexed(TDrawCache::kTriangles, set, quad, 6);
  EXPECT_EQ(mCache.GetIndexCount(), 12);

  mCache.Add(TDrawCache::kTriangles, Set(TVertexSet::kSprite, sprites.data(), 3));
  ASSERT_EQ(recorder.draws.size(), 2u);
  const TDrawRecorder::TDraw& indexed = recorder.draws[1];
  EXPECT_TRUE(indexed.indexed);
  EXPECT_EQ(indexed.count, 12);
  // The second set's indices point at its own vertices, behind the first set's four.
  EXPECT_EQ(indexed.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
  EXPECT_FALSE(mCache.IsIndexed());
  mCache.Flush();
  EXPECT_EQ(recorder.draws.size(), 3u);
}

TEST_F(DrawCacheTest, IndexedOtherPrimitivesAndBadIndices) {
  mCache.Reset();
  TDrawRecorder recorder;
  auto sprites = Sprites(4);
  const TVertexSet set = Set(TVertexSet::kSprite, sprites.data(), 4);
  const uint16_t strip[4] = {0, 1, 3, 2};
  // Strips joined in one draw would connect to each other, so this one goes out at once, its
  // indices unshifted.
  mCache.AddIndexed(TDrawCache::kTriangleStrip, set, strip, 4);
  ASSERT_EQ(recorder.draws.size(), 1u);
  EXPECT_EQ(recorder.draws[0].mode, static_cast<GLenum>(GL_TRIANGLE_STRIP));
  EXPECT_EQ(recorder.draws[0].indices, (std::vector<uint16_t>{0, 1, 3, 2}));

  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
  const uint16_t outside[3] = {0, 1, 4};
  // Valid indices for four vertices are 0 to 3. The check runs before anything is copied, so one
  // bad index drops the whole set and the flush below finds nothing to draw; it stops at the first
  // bad index, hence a single line.
  mCache.AddIndexed(TDrawCache::kTriangles, set, outside, 3);
  mCache.Flush();
  EXPECT_EQ(recorder.draws.size(), 1u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "TDrawCache: index 4 is outside the 4 vertices of the set; the set is not "
            "drawn");
}

TEST_F(DrawCacheTest, KindSwitchFlushesAndChangesTheStride) {
  mCache.Reset();
  TDrawRecorder recorder;
  auto sprites = Sprites(3);
  mCache.Add(TDrawCache::kTriangles, Set(TVertexSet::kSprite, sprites.data(), 3));
  EXPECT_EQ(mCache.GetStride(), 24);
  EXPECT_EQ(mCache.GetCapacity(), kSprites);

  TNormalTexturedVertex lit[3] = {};
  // Vertices of 24 and 32 bytes cannot share a draw, so the sprites are flushed before stride and
  // capacity change.
  mCache.Add(TDrawCache::kTriangles, Set(TVertexSet::kNormalTextured, lit, 3));
  EXPECT_EQ(recorder.draws.size(), 1u);
  EXPECT_EQ(mCache.GetKind(), TVertexSet::kNormalTextured);
  EXPECT_EQ(mCache.GetStride(), 32);
  EXPECT_EQ(mCache.GetCapacity(), kLit);

  // A set larger than the capacity is drawn on its own, its whole triangles, mapped into the
  // texture's source rectangle like any copy; plain or indexed.
  std::vector<TNormalTexturedVertex> many(kLit + 2);
  for (size_t i = 0; i < many.size(); ++i) many[i].u = static_cast<float>(i);
  auto atlasPart = TTestTexture::Make(16, 16);
  atlasPart->sourceRect = TUvRect{0.5f, 0.0f, 1.0f, 1.0f};
  mDevice.SetTexture(atlasPart);
  // Draws the lit vertices still waiting; otherwise they would join the next three and the first
  // draw checked below would count 6.
  mCache.Flush();
  mCache.Add(TDrawCache::kTriangles, Set(TVertexSet::kNormalTextured, lit, 3));
  recorder.draws.clear();
  mCache.Add(TDrawCache::kTriangles, Set(TVertexSet::kNormalTextured, many.data(), kLit + 2));
  ASSERT_EQ(recorder.draws.size(), 2u) << "the batch before it, then the set";
  EXPECT_EQ(recorder.draws[0].count, 3);
  EXPECT_EQ(recorder.draws[1].count, kLit + 2 - (kLit + 2) % 3);
  ASSERT_EQ(recorder.draws[1].texCoords.size(), 2u * recorder.draws[1].count);
  // This is u of vertex 4096: 0.5 + 0.5 * 4096 = 2048.5, which a float holds exactly.
  EXPECT_EQ(recorder.draws[1].texCoords[2 * kLit], 0.5f + 0.5f * kLit);
  EXPECT_EQ(many[kLit].u, static_cast<float>(kLit)) << "the caller's vertices are as they were";
  // 4096 and 4097 lie beyond the batch capacity but inside the set's 4098 vertices, so the index
  // check accepts them; the vertex count then rules out batching, and the indices pass through
  // unchanged.
  std::vector<uint16_t> indices = {0, static_cast<uint16_t>(kLit), static_cast<uint16_t>(kLit + 1)};
  mCache.AddIndexed(TDrawCache::kTriangles, Set(TVertexSet::kNormalTextured, many.data(), kLit + 2),
                    indices.data(), 3);
  ASSERT_EQ(recorder.draws.size(), 3u);
  EXPECT_EQ(recorder.draws[2].indices, indices);
  mCache.Flush();
  EXPECT_EQ(recorder.draws.size(), 3u);
  mDevice.SetTexture(nullptr);
  TScreenVertex screen[3] = {};
  mCache.Add(TDrawCache::kTriangles, Set(TVertexSet::kScreen, screen, 3));
  EXPECT_EQ(mCache.GetCapacity(), TDrawCache::kBufferSize / 28);
}

TEST_F(DrawCacheTest, OnlyWholeTrianglesJoinABatch) {
  mCache.Reset();
  TDrawRecorder recorder;
  auto first = Sprites(4, 0);
  auto second = Sprites(3, 10);
  const uint16_t indices[5] = {0, 1, 2, 2, 1};
  // Vertex 3 is left out. Had it been copied, it would form a triangle with vertices of the next
  // set and shift all later ones.
  mCache.Add(TDrawCache::kTriangles, Set(TVertexSet::kSprite, first.data(), 4));
  mCache.Add(TDrawCache::kTriangles, Set(TVertexSet::kSprite, second.data(), 3));
  mCache.Add(TDrawCache::kTriangles, Set(TVertexSet::kSprite, first.data(), 2));
  // The indexed set first flushes the six plain vertices; its five indices are cut to three.
  mCache.AddIndexed(TDrawCache::kTriangles, Set(TVertexSet::kSprite, second.data(), 3), indices, 5);
  mCache.AddIndexed(TDrawCache::kTriangles, Set(TVertexSet::kSprite, second.data(), 3), indices, 2);
  mCache.Flush();
  ASSERT_EQ(recorder.draws.size(), 2u);
  std::vector<float> us;
  for (size_t i = 0; i < recorder.draws[0].texCoords.size(); i += 2) {
    us.push_back(recorder.draws[0].texCoords[i]);
  }
  EXPECT_EQ(us, (std::vector<float>{0, 1, 2, 10, 11, 12}));
  EXPECT_EQ(recorder.draws[1].indices, (std::vector<uint16_t>{0, 1, 2}));
}

TEST_F(DrawCacheTest, FullBatchIsDrawnBeforeMoreJoins) {
  mCache.Reset();
  TDrawRecorder recorder;
  // 5461 is one more than a multiple of 3, so kWhole is 5460.
  constexpr int kWhole = kSprites - kSprites % 3;
  auto sprites = Sprites(kWhole);
  mCache.Add(TDrawCache::kTriangles, Set(TVertexSet::kSprite, sprites.data(), kWhole));
  // 5460 + 6 exceeds the capacity of 5461, so the full batch is drawn first and these six start a
  // new one.
  mCache.Add(TDrawCache::kTriangles, Set(TVertexSet::kSprite, sprites.data(), 6));
  ASSERT_EQ(recorder.draws.size(), 1u);
  EXPECT_EQ(recorder.draws[0].count, kWhole);
  mCache.Flush();
  ASSERT_EQ(recorder.draws.size(), 2u);
  EXPECT_EQ(recorder.draws[1].count, 6);
}

TEST_F(DrawCacheTest, CopiesAreMappedIntoTheTexturesSourceRect) {
  mCache.Reset();
  auto atlasPart = TTestTexture::Make(16, 16);
  // The offset is (0.5, 0.25) and the scale (0.5, 0.5): corner (1, 1) lands on (0.5 * 1 + 0.5, 0.5
  // * 1 + 0.25) = (1, 0.75).
  atlasPart->sourceRect = TUvRect{0.5f, 0.25f, 1.0f, 0.75f};
  mDevice.SetTexture(atlasPart);
  TDrawRecorder recorder;
  TColorTexturedVertex fan[4] = {
      {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 1, 0}, {1, 1, 0, 0, 1, 1}, {0, 1, 0, 0, 0, 1}};
  mCache.Add(TDrawCache::kTriangleFan, Set(TVertexSet::kSprite, fan, 4));
  mCache.Add(TDrawCache::kTriangleStrip, Set(TVertexSet::kSprite, fan, 3));
  mCache.Flush();
  ASSERT_EQ(recorder.draws.size(), 2u);
  // The strip, drawn at once, first flushed the batched fan.
  EXPECT_EQ(recorder.draws[0].texCoords, (std::vector<float>{0.5f, 0.25f, 1, 0.25f, 1, 0.75f, 0.5f,
                                                             0.25f, 1, 0.75f, 0.5f, 0.75f}));
  EXPECT_EQ(recorder.draws[1].texCoords, (std::vector<float>{0.5f, 0.25f, 1, 0.25f, 1, 0.75f}));
  // The caller's vertices are as they were.
  EXPECT_EQ(fan[2].u, 1.0f);
  EXPECT_EQ(fan[2].v, 1.0f);

  // Without a source rectangle the coordinates stay.
  atlasPart->sourceRect.reset();
  recorder.draws.clear();
  // The same texture is still bound, but a set drawn at once asks it for its rectangle again, so
  // the change shows here; with none, the device gets the caller's vertices directly.
  mCache.Add(TDrawCache::kTriangleStrip, Set(TVertexSet::kSprite, fan, 3));
  ASSERT_EQ(recorder.draws.size(), 1u);
  EXPECT_EQ(recorder.draws[0].texCoords, (std::vector<float>{0, 0, 1, 0, 1, 1}));
}

TEST(SpriteQuadTest, CornersColoursAndTextureCoordinates) {
  const TVec2 corners[4] = {{1, 2}, {3, 2}, {3, 4}, {1, 4}};
  const TVec2 uv[2] = {{0.25f, 0.5f}, {0.75f, 1.0f}};
  TColorTexturedVertex out[4];
  BuildSpriteQuad(out, corners, uv, 0.5f, TColor(1.0f, 0.5f, 0.0f, 0.1f));
  const float expectedUv[4][2] = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 1.0f}, {0.25f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out[i].x, corners[i].x);
    EXPECT_EQ(out[i].y, corners[i].y);
    EXPECT_EQ(out[i].z, 0.1f);
    // The colour's own alpha is not used; 0.5 * 255 truncates to 127.
    EXPECT_EQ(out[i].color, TColor32FromRGBA(255, 127, 0, 127));
    EXPECT_EQ(out[i].u, expectedUv[i][0]);
    EXPECT_EQ(out[i].v, expectedUv[i][1]);
  }
}

TEST(SpriteQuadTest, ChannelsAreHeldToOneByte) {
  const TVec2 corners[4] = {};
  const TVec2 uv[2] = {};
  TColorTexturedVertex out[4];
  // An alpha above 1 counts as opaque, so the first case takes the shortcut for opaque white. A
  // negative alpha becomes 0. In the third case 2.0 and 1e30 are held to 255 and -1.0 to 0, before
  // the conversion to int, which is undefined for values out of range.
  struct TCase {
    float alpha;
    TColor color;
    uint32_t packed;
  } cases[] = {
      {1.5f, TColor(1, 1, 1, 1), 0xFFFFFFFFu},
      {-0.2f, TColor(1, 1, 1, 1), 0x00FFFFFFu},
      {1.0f, TColor(2.0f, -1.0f, 1e30f, 0), 0xFFFF00FFu},
  };
  for (const TCase& c : cases) {
    BuildSpriteQuad(out, corners, uv, c.alpha, c.color);
    EXPECT_EQ(out[3].color, c.packed) << c.alpha;
  }
}

}  // namespace
}  // namespace FW51
