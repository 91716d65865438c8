/*
 * Exercises tile atlases from raw index bytes up to pixels on a GL target. The index tests work on
 * byte strings alone: they write a small valid index, damage it and expect a given error from
 * Read. The loading tests put such bytes into a memory file, load it through the asset manager and
 * look the tiles up by name, with page textures supplied by a test maker that reads a global map.
 * The drawing tests add a renderer and a real GL texture on top of that fixture, so a page must be
 * in the map before a tile that needs it is loaded or drawn.
 */
#include "render/tile_atlas.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_manager.h"
#include "core/file.h"
#include "core/file_test_fixture.h"
#include "core/system.h"
#include "render/gl_functions.h"
#include "render/gl_test_fakes.h"
#include "render/renderer.h"
#include "render/test_gl.h"
#include "render/test_texture.h"
#include "render/tile_texture.h"
#include "testing/gl_context.h"

namespace FW51 {
namespace {

using testing::TTestTexture;

// A piece of a 32-pixel page for a tile of the given size.
TTileAtlasPiece Piece(int16_t x, int16_t y, int16_t w, int16_t h, int16_t tileWidth,
                      int16_t tileHeight, int16_t page = 0, int16_t offsetX = 0,
                      int16_t offsetY = 0) {
  TTileAtlasPiece p;
  p.x = x;
  p.y = y;
  p.width = w;
  p.height = h;
  p.tileWidth = tileWidth;
  p.tileHeight = tileHeight;
  p.page = page;
  p.offsetX = offsetX;
  p.offsetY = offsetY;
  return p;
}

// One 32-pixel page "page0.png"; a 2 x 2 tile of 32 x 32 whose cells show the page's
// quadrants in the order bottom right, top left, top right, bottom left.
TTileAtlasIndex QuadrantIndex(const std::string& tileName) {
  TTileAtlasIndex index;
  index.rows = 2;
  index.columns = 2;
  index.tileNames = {tileName};
  // The cells name the pieces in order, so the shuffling of the quadrants comes from the piece
  // list alone: cell 0 takes piece 0, whose corner is (16, 16).
  index.cells = {0, 1, 2, 3};
  index.firstPageSizes = {32};
  index.pageSizes = {32};
  index.pageNames = {"page0.png"};
  index.pieces = {Piece(16, 16, 16, 16, 32, 32), Piece(0, 0, 16, 16, 32, 32),
                  Piece(16, 0, 16, 16, 32, 32), Piece(0, 16, 16, 16, 32, 32)};
  return index;
}

// The page textures the file-texture maker hands out, by path.
std::map<std::string, std::shared_ptr<TTexture>> gPages;

// Stands in for loading a page from a file. A path absent from the map gives null, which is how a
// test makes a tile's load fail; adding the page later lets a second load succeed.
std::shared_ptr<TTexture> MakePage(const str& name) {
  const auto it = gPages.find(name.c_str());
  return it == gPages.end() ? nullptr : it->second;
}

// A page that records the copies made from it.
class TCopyPage : public TTestTexture {
 public:
  using TTestTexture::TTestTexture;
  struct TCopy {
    int x;
    int y;
    TRect source;
  };
  // A null source is recorded as a default TRect, and the target texture is ignored, so a test may
  // pass null for both.
  void CopyTo(int x, int y, const TRect* source, const std::shared_ptr<TTexture>&) override {
    copies.push_back({x, y, source ? *source : TRect()});
  }
  std::vector<TCopy> copies;
};

// Gives each test its own asset manager, memory files and page maker. The registry of tile names
// is shared by the whole process, and a loaded atlas and its descriptors hold each other, so tiles
// outlive the test that loaded them. Tests that look up a tile therefore need a name that no
// earlier test left behind with other contents.
class TileAtlasTest : public testing::FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    TAssetManager::SetInstance(&manager);
    TTileAtlas::RegisterAssetLoader();
    // The maker is process-wide state, so the old one is kept and put back in TearDown.
    previousMaker = TTexture::SetFileTextureMaker(MakePage);
  }
  void TearDown() override {
    TTexture::SetFileTextureMaker(previousMaker);
    gPages.clear();
    // Must run while the map still owns the strings, because the names were registered with
    // pointers into them.
    for (const auto& [name, bytes] : files) AddMemoryFile(name.c_str(), nullptr, 0);
    // The manager is a member of the fixture, so the global pointer to it has to be cleared before
    // the fixture is destroyed.
    TAssetManager::SetInstance(nullptr);
    FileSystemTest::TearDown();
  }

  // Registers the bytes as a memory file (kept alive by the fixture).
  void AddFile(const std::string& name, std::string bytes) {
    // A std::map never moves its elements, so the registered pointer stays valid when further
    // files are added. Adding the same name again replaces the bytes and registers the new
    // pointer.
    std::string& kept = files[name];
    kept = std::move(bytes);
    AddMemoryFile(name.c_str(), kept.data(), static_cast<unsigned>(kept.size()));
  }

  // Takes the same route as a game asset: the index is serialised, registered as a file and loaded
  // by its ".tal" name. Null means that no asset came back or that it is of another class. The
  // load state is not checked here, so a caller that depends on it has to ask the atlas.
  std::shared_ptr<TTileAtlas> LoadAtlas(const std::string& folder, const TTileAtlasIndex& index) {
    AddFile(folder + "/coords.tal", index.Write());
    std::shared_ptr<TAsset> asset =
        manager.LoadAsset((folder + "/coords.tal").c_str(), true, false);
    if (!asset || !asset->IsKindOf(TTileAtlas::ClassId())) return nullptr;
    // The class check above is what makes this unchecked cast valid.
    return std::static_pointer_cast<TTileAtlas>(asset);
  }

  std::map<std::string, std::string> files;
  std::vector<std::string> lines;
  // Collects trace output so that tests can tell a silent failure from a reported one. It is
  // declared after the vector it fills, and is therefore destroyed before it.
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
  TAssetManager manager;
  TTexture::TFileTextureMaker previousMaker = nullptr;
};

TEST(TileAtlasIndexTest, WriteThenReadGivesTheSameIndex) {
  TTileAtlasIndex index = QuadrantIndex("frame01.png");
  // These fields have no effect on drawing but must survive the round trip; the negative value
  // also shows that the sign is kept.
  index.pieces[1].extra = {7, -8};
  index.pieces[2].unused = 99;
  // The expected size adds up to 336 bytes. The single 4 after the page count is two tables of one
  // 2-byte page size each.
  const std::string bytes = index.Write();
  // Header, one name, four cells, page count and sizes, one page name, pieces, trailer.
  EXPECT_EQ(bytes.size(), 6u + 64 + 16 + 2 + 4 + 64 + 4 + 4 * 28 + 64);

  TTileAtlasIndex read;
  std::string error;
  ASSERT_TRUE(read.Read(bytes.data(), bytes.size(), error)) << error;
  EXPECT_EQ(read.rows, 2);
  EXPECT_EQ(read.columns, 2);
  EXPECT_EQ(read.tileNames, index.tileNames);
  EXPECT_EQ(read.cells, index.cells);
  EXPECT_EQ(read.pageSizes, index.pageSizes);
  EXPECT_EQ(read.firstPageSizes, index.firstPageSizes);
  EXPECT_EQ(read.pageNames, index.pageNames);
  EXPECT_EQ(read.pieces, index.pieces);
}

// Cuts the 336-byte file at each length from 0 to 335. Lengths that lose just part of the trailer
// must fail too, so the trailer is a required part of the file.
TEST(TileAtlasIndexTest, EveryShortenedFileIsRefused) {
  const std::string bytes = QuadrantIndex("a").Write();
  for (size_t size = 0; size < bytes.size(); ++size) {
    TTileAtlasIndex read;
    std::string error;
    EXPECT_FALSE(read.Read(bytes.data(), size, error)) << size;
    EXPECT_EQ(error, "the file ends early") << size;
  }
}

// Each case starts from a valid index and spoils one thing, so the error text shows which check
// fired. The grid cases also fix the order of checks: 2 rows of 128 columns would need 256 cells
// where the index holds 4, yet the grid error must be reported and not a short file.
TEST(TileAtlasIndexTest, CountsAndIndexesAreCheckedAgainstTheFile) {
  const struct {
    const char* what;
    void (*spoil)(TTileAtlasIndex&);
    const char* error;
  } cases[] = {
      {"page size 0", [](TTileAtlasIndex& i) { i.pageSizes[0] = 0; }, "a page size below 1"},
      {"negative page size", [](TTileAtlasIndex& i) { i.pageSizes[0] = -32; },
       "a page size below 1"},
      {"no rows", [](TTileAtlasIndex& i) { i.rows = 0; }, "rows and columns must be 1 to 127"},
      {"too many columns", [](TTileAtlasIndex& i) { i.columns = 128; },
       "rows and columns must be 1 to 127"},
      {"cell past the pieces", [](TTileAtlasIndex& i) { i.cells[3] = 4; },
       "a cell names a piece that does not exist"},
      {"negative cell", [](TTileAtlasIndex& i) { i.cells[0] = -1; },
       "a cell names a piece that does not exist"},
      {"piece past the pages", [](TTileAtlasIndex& i) { i.pieces[2].page = 1; },
       "a piece names a page that does not exist"},
      {"negative page", [](TTileAtlasIndex& i) { i.pieces[2].page = -1; },
       "a piece names a page that does not exist"},
      {"name without NUL", [](TTileAtlasIndex&) {}, "a name record without its terminating NUL"},
  };
  for (const auto& c : cases) {
    TTileAtlasIndex index = QuadrantIndex("a");
    c.spoil(index);
    // The name record begins right after the 6-byte header. Swapping 64 bytes for 64 others keeps
    // the file length, so the missing NUL is the sole defect.
    std::string bytes = index.Write();
    // The writer always ends a name; this record fills all 64 bytes.
    if (std::string_view(c.what) == "name without NUL") bytes.replace(6, 64, std::string(64, 'x'));
    TTileAtlasIndex read;
    std::string error;
    EXPECT_FALSE(read.Read(bytes.data(), bytes.size(), error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST(TileAtlasIndexTest, NegativeCountsAreRefused) {
  std::string bytes = QuadrantIndex("a").Write();
  std::string tiles = bytes;
  // The tile count is the first 16-bit value of the file; two 0xff bytes make it -1.
  tiles[0] = '\xff';
  tiles[1] = '\xff';
  TTileAtlasIndex read;
  std::string error;
  EXPECT_FALSE(read.Read(tiles.data(), tiles.size(), error));
  EXPECT_EQ(error, "a negative count");
  // The piece count sits after the header, the name, the cells, the page tables and name.
  const size_t pieceCount = 6 + 64 + 16 + 2 + 4 + 64;
  std::string pieces = bytes;
  // The count is a 32-bit little-endian value at offset 156, so its byte 3 holds the sign bit: 4
  // becomes 0x80000004, a negative number.
  pieces[pieceCount + 3] = '\x80';
  EXPECT_FALSE(read.Read(pieces.data(), pieces.size(), error));
  EXPECT_EQ(error, "a negative count");
}

TEST_F(TileAtlasTest, TilesRegisterUnderTheirNameWithoutExtension) {
  auto atlas = LoadAtlas("atlas", QuadrantIndex("frame01.png"));
  ASSERT_NE(atlas, nullptr);
  EXPECT_TRUE(atlas->IsLoaded());
  // The folder keeps its trailing slash, and the same spelling is the cache key used further down.
  EXPECT_EQ(atlas->GetFolder(), str("atlas/"));
  ASSERT_EQ(atlas->GetDescriptors().size(), 1u);

  auto byFile = TTileTextureDescriptor::FindByName("frame01.png");
  auto byName = TTileTextureDescriptor::FindByName("frame01");
  ASSERT_NE(byFile, nullptr);
  EXPECT_EQ(byFile, byName);
  EXPECT_EQ(byFile->GetName(), str("frame01"));
  EXPECT_EQ(byFile->GetWidth(), 32);
  EXPECT_EQ(byFile->GetHeight(), 32);
  EXPECT_EQ(byFile->GetRows(), 2);
  EXPECT_EQ(byFile->GetColumns(), 2);
  EXPECT_EQ(byFile->GetAtlas(), atlas);
  EXPECT_EQ(byFile->GetPagePath(0), str("atlas/page0.png"));
  // Cell 0 shows the bottom-right quadrant: texture coordinates are pixels / page size.
  const TTileTextureDescriptor::TCell& cell = byFile->GetCells()[0];
  // Piece 0 starts at pixel 16 and is 16 wide on a 32-pixel page: 16 / 32 = 0.5 and (16 + 16) / 32
  // = 1. The vertical pair works out the same way.
  EXPECT_FLOAT_EQ(cell.left, 0.5f);
  EXPECT_FLOAT_EQ(cell.right, 1.0f);
  EXPECT_FLOAT_EQ(cell.top, 0.5f);
  EXPECT_FLOAT_EQ(cell.bottom, 1.0f);
  EXPECT_EQ(TTileTextureDescriptor::FindByName("frame02"), nullptr);

  // The atlas is cached under its folder; asking again gives the same one.
  EXPECT_EQ(manager.GetAsset("atlas/"), atlas);
  EXPECT_EQ(TTileAtlas::Load("atlas/coords.tal"), atlas);
  EXPECT_TRUE(lines.empty());
}

// Registration cuts "walk 3.png" at the blank, which comes before the dot, so the tile is stored
// as "walk".
TEST_F(TileAtlasTest, TileNamesEndAtABlankOrADot) {
  auto atlas = LoadAtlas("names", QuadrantIndex("walk 3.png"));
  ASSERT_NE(atlas, nullptr);
  ASSERT_NE(TTileTextureDescriptor::FindByName("walk"), nullptr);
  EXPECT_EQ(TTileTextureDescriptor::FindByName("walk")->GetName(), str("walk"));
}

TEST_F(TileAtlasTest, TheLaterAtlasWinsATileName) {
  auto first = LoadAtlas("first", QuadrantIndex("shared"));
  TTileAtlasIndex other = QuadrantIndex("shared");
  // The tile's size is stored in its pieces. Changing it in each of them gives the second tile a
  // width of 64, which tells it apart from the first whichever piece the descriptor reads.
  for (TTileAtlasPiece& piece : other.pieces) piece.tileWidth = 64;
  auto second = LoadAtlas("second", other);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  auto found = TTileTextureDescriptor::FindByName("shared");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetAtlas(), second);
  EXPECT_EQ(found->GetWidth(), 64);
}

TEST_F(TileAtlasTest, AMissingIndexFailsSilentlyAndABadOneWithATraceLine) {
  // Even a failed load returns an asset, so callers must look at its state and not just at the
  // pointer.
  std::shared_ptr<TAsset> missing = TTileAtlas::Load("nowhere/coords.tal");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->GetState(), TAsset::kLoadFailed);
  EXPECT_TRUE(lines.empty());

  TTileAtlasIndex index = QuadrantIndex("badtile");
  // A zero page size would be a divisor for the texture coordinates. The index is rejected before
  // a tile is registered, which the last check confirms.
  index.pageSizes[0] = 0;
  AddFile("bad/coords.tal", index.Write());
  std::shared_ptr<TAsset> bad = TTileAtlas::Load("bad/coords.tal");
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->GetState(), TAsset::kLoadFailed);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "TTileAtlas: bad/coords.tal is not a valid tile atlas index: a page size "
            "below 1");
  EXPECT_EQ(TTileTextureDescriptor::FindByName("badtile"), nullptr);
}

TEST_F(TileAtlasTest, ATileTextureKnowsItsSizeBeforeItsPagesLoad) {
  LoadAtlas("sized", QuadrantIndex("sizedtile"));
  auto descriptor = TTileTextureDescriptor::FindByName("sizedtile");
  ASSERT_NE(descriptor, nullptr);
  // The descriptor remembers the tile texture weakly, so this pointer is what keeps it alive for
  // the identity checks below.
  std::shared_ptr<TTileTexture> tile = descriptor->GetTileTexture();
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->GetState(), TAsset::kNotLoaded);
  EXPECT_EQ(tile->GetWidth(), 32u);
  EXPECT_EQ(tile->GetHeight(), 32u);
  EXPECT_EQ(tile->GetName(), str("sizedtile"));
  EXPECT_TRUE(tile->IsKindOf(TTexture::ClassId()));
  EXPECT_TRUE(tile->IsKindOf(TAsset::ClassId()));
  // One tile texture per live descriptor, also found by name with an extension.
  EXPECT_EQ(descriptor->GetTileTexture(), tile);
  EXPECT_EQ(TTileTexture::Find("sizedtile.png", false), tile);
  // A tile lends no pixels.
  TColor32* pixels = nullptr;
  int pitch = 0;
  EXPECT_FALSE(tile->Lock(&pixels, &pitch, TTexture::kLockRead));
  EXPECT_EQ(pixels, nullptr);

  // Without its page the tile fails to load; the pages that exist stay loaded.
  tile->Load();
  EXPECT_EQ(tile->GetState(), TAsset::kLoadFailed);
  // The key is the atlas folder plus the page name from the index. Calling Load again after a
  // failure makes a fresh attempt.
  gPages["sized/page0.png"] = TTestTexture::Make(32, 32, "sized/page0.png");
  tile->Load();
  EXPECT_EQ(tile->GetState(), TAsset::kLoaded);
  // There is one entry per cell and not per page: the four cells share a single page here.
  ASSERT_EQ(tile->GetPageTextures().size(), 4u);
  EXPECT_EQ(tile->GetPageTextures()[0], gPages["sized/page0.png"]);
}

TEST_F(TileAtlasTest, CopyPlacesEachPieceInItsCell) {
  TTileAtlasIndex index;
  index.rows = 2;
  index.columns = 3;
  index.tileNames = {"copytile"};
  // Two pieces fill six cells in a chequered pattern: 0, 1, 0 in the first row and 1, 0, 1 in the
  // second.
  index.cells = {0, 1, 0, 1, 0, 1};
  index.firstPageSizes = {64};
  index.pageSizes = {64};
  index.pageNames = {"p.png"};
  index.pieces = {Piece(0, 0, 32, 32, 96, 64), Piece(32, 16, 30, 20, 96, 64, 0, 2, 6)};
  LoadAtlas("copy", index);
  auto page = std::make_shared<TCopyPage>(64, 64, "copy/p.png");
  gPages["copy/p.png"] = page;
  auto tile = TTileTextureDescriptor::FindByName("copytile")->GetTileTexture();
  // No Load comes first, so the copy has to fetch the page itself. The target of a piece is the
  // start point plus the cell's corner plus the piece's offset. For the first cell of the second
  // row that is x = 100 + 0 + 2 = 102 and y = 200 + 32 + 6 = 238. Its source runs from (32, 16) to
  // (32 + 30, 16 + 20) = (62, 36).
  tile->CopyTo(100, 200, nullptr, nullptr);
  ASSERT_EQ(page->copies.size(), 6u);
  // Cells are 32 wide and 32 high; the second piece sits at (2, 6) in its cell.
  const TCopyPage::TCopy expected[] = {
      {100, 200, {0, 0, 32, 32}},   {134, 206, {32, 16, 62, 36}}, {164, 200, {0, 0, 32, 32}},
      {102, 238, {32, 16, 62, 36}}, {132, 232, {0, 0, 32, 32}},   {166, 238, {32, 16, 62, 36}},
  };
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(page->copies[i].x, expected[i].x) << i;
    EXPECT_EQ(page->copies[i].y, expected[i].y) << i;
    EXPECT_EQ(page->copies[i].source, expected[i].source) << i;
  }
}

TEST(TileTextureGridTest, StepsAreTheCellSizeAndFollowMirroring) {
  // A 2 x 3 tile of 96 x 64: 32 pixels per column and per row.
  const TVec2 plain[4] = {{10, 20}, {106, 20}, {106, 84}, {10, 84}};
  // The size is passed as width then height, but the grid as rows then columns: 96 / 3 = 32 and 64
  // / 2 = 32. Swapping the last two would give 48 pixels per column.
  TTileTexture::TGrid grid = TTileTexture::GetGrid(plain, 96, 64, 2, 3);
  EXPECT_EQ(grid.origin, TPoint(10, 20));
  EXPECT_EQ(grid.columnStep, 32);
  EXPECT_EQ(grid.rowStep, 32);
  EXPECT_EQ(grid.xSign, 1.0f);
  EXPECT_EQ(grid.ySign, 1.0f);

  const TVec2 mirrored[4] = {{106, 20}, {10, 20}, {10, 84}, {106, 84}};
  // The first corner now lies on the right, so the way to the second corner is 10 - 106 = -96, or
  // -32 for each of the three columns.
  grid = TTileTexture::GetGrid(mirrored, 96, 64, 2, 3);
  EXPECT_EQ(grid.columnStep, -32);
  EXPECT_EQ(grid.rowStep, 32);
  EXPECT_EQ(grid.xSign, -1.0f);

  const TVec2 upsideDown[4] = {{10, 84}, {106, 84}, {106, 20}, {10, 20}};
  // Here the edge from the first corner to the last one runs upwards: 20 - 84 = -64, or -32 for
  // each of the two rows.
  grid = TTileTexture::GetGrid(upsideDown, 96, 64, 2, 3);
  EXPECT_EQ(grid.columnStep, 32);
  EXPECT_EQ(grid.rowStep, -32);
  EXPECT_EQ(grid.ySign, -1.0f);
}

// Drawing on the offscreen GL context.
class TileDrawTest : public TileAtlasTest {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    TileAtlasTest::SetUp();
    // A fatal failure in SetUp makes the test framework skip the test body, so no drawing is tried
    // without a context.
    ASSERT_TRUE(context.IsValid());
    renderer = TRenderer::GetInstance();
    // What the platform does when it sets the display mode.
    renderer->OnSetting("initcache", "1");
    renderer->SetViewport(TRect(0, 0, kSize, kSize));
    renderer->PushClipRect(TRect(0, 0, kSize, kSize));

    // The page: red top left, green top right, blue bottom left, white bottom right.
    pageGL = kxtest::TFakeGLTexture::Allocate(32, 32);
    std::vector<uint8_t> pixels(32 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // The first uploaded row is texture coordinate 0, so y < 16 is the top half in the index's
        // coordinates as well.
        const std::array<uint8_t, 4> colour =
            y < 16 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kBlue : kWhite);
        std::copy(colour.begin(), colour.end(), pixels.begin() + (y * 32 + x) * 4);
      }
    }
    const TGLFunctions& gl = GL();
    gl.glBindTexture(GL_TEXTURE_2D, pageGL->GetGLName());
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 32, 32, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    auto page = TTestTexture::Make(32, 32, "draw/page0.png");
    // This is a plain pointer; pageGL keeps the ownership and has to outlive the page's use.
    page->gl = pageGL.get();
    gPages["draw/page0.png"] = page;
  }
  void TearDown() override {
    // The order matters: the page that points at the GL texture goes first, then the renderer,
    // then the texture itself, while the GL context, a member of the fixture, still exists.
    gPages.clear();
    TRenderer::DeleteInstance();
    pageGL.reset();
    TileAtlasTest::TearDown();
  }

  // Draws the tile with its first corner at (x, y) and reads the target back, top row first.
  kxtest::TImage DrawAt(TTileTexture& tile, float x, float y, int flags) {
    const TGLFunctions& gl = GL();
    // Opaque black, so that untouched pixels equal kBlack including its alpha.
    gl.glClearColor(0, 0, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(renderer->BeginDraw());
    {
      // The inner block destroys the guard, and with it ends the 2D section, before EndDraw is
      // called.
      TBegin2dGuard in2d(renderer->Begin2d());
      TDrawParams params(TVec2(x, y), 1.0f, 1.0f, flags | TDrawParams::kUseRegistration);
      tile.Draw(params);
    }
    renderer->EndDraw();
    return kxtest::ReadPixels(0, 0, kSize, kSize, true);
  }

  static constexpr std::array<uint8_t, 4> kRed{255, 0, 0, 255};
  static constexpr std::array<uint8_t, 4> kGreen{0, 255, 0, 255};
  static constexpr std::array<uint8_t, 4> kBlue{0, 0, 255, 255};
  static constexpr std::array<uint8_t, 4> kWhite{255, 255, 255, 255};
  static constexpr std::array<uint8_t, 4> kBlack{0, 0, 0, 255};

  // Declared before pageGL, so it is destroyed after it.
  kxtest::TScopedGLContext context{kSize, kSize};
  TRenderer* renderer = nullptr;
  std::unique_ptr<kxtest::TFakeGLTexture> pageGL;
};

TEST_F(TileDrawTest, CellsShowTheirPiecesInTheGrid) {
  LoadAtlas("draw", QuadrantIndex("drawtile"));
  auto tile = TTileTextureDescriptor::FindByName("drawtile")->GetTileTexture();
  const kxtest::TImage image = DrawAt(*tile, 8, 8, 0);
  // Cells of 16 pixels from (8, 8): white, red / green, blue.
  EXPECT_EQ(image.At(16, 16), kWhite);
  EXPECT_EQ(image.At(32, 16), kRed);
  EXPECT_EQ(image.At(16, 32), kGreen);
  EXPECT_EQ(image.At(32, 32), kBlue);
  EXPECT_EQ(image.At(4, 4), kBlack);
  EXPECT_EQ(image.At(44, 44), kBlack);
  // Nothing here called Load, so drawing the tile loaded it.
  EXPECT_TRUE(tile->IsLoaded());
}

TEST_F(TileDrawTest, AMirroredTileRunsItsColumnsBackwards) {
  LoadAtlas("draw", QuadrantIndex("mirrortile"));
  auto tile = TTileTextureDescriptor::FindByName("mirrortile")->GetTileTexture();
  // Mirrored about its first corner at (40, 8): the columns run leftwards from x = 40.
  const kxtest::TImage image = DrawAt(*tile, 40, 8, TDrawParams::kFlipHorizontal);
  // Column 0 now covers x from 24 to 40 and column 1 from 8 to 24, so the white cell is sampled at
  // 32 and the red one at 16. The rows keep their order.
  EXPECT_EQ(image.At(32, 16), kWhite);
  EXPECT_EQ(image.At(16, 16), kRed);
  EXPECT_EQ(image.At(32, 32), kGreen);
  EXPECT_EQ(image.At(16, 32), kBlue);
  EXPECT_EQ(image.At(48, 16), kBlack);
}

// Ten one-cell tiles, each a 16 x 16 piece of the one page.
TTileAtlasIndex TenTilesIndex() {
  TTileAtlasIndex index;
  index.rows = 1;
  index.columns = 1;
  index.firstPageSizes = {32};
  index.pageSizes = {32};
  index.pageNames = {"page0.png"};
  for (int i = 0; i < 10; ++i) {
    index.tileNames.push_back("tile" + std::to_string(i));
    index.cells.push_back(i);
    // The corners cycle through the four quadrants. For tile 7, x = 7 % 2 * 16 = 16 and y = 7 / 2
    // % 2 * 16 = 3 % 2 * 16 = 16.
    index.pieces.push_back(Piece(static_cast<int16_t>(i % 2 * 16),
                                 static_cast<int16_t>(i / 2 % 2 * 16), 16, 16, 16, 16));
  }
  return index;
}

TEST_F(TileDrawTest, TwoHundredQuadsFromTenTilesOfOneAtlasAreOneDraw) {
  LoadAtlas("draw", TenTilesIndex());
  std::vector<std::shared_ptr<TTileTexture>> tiles;
  for (int i = 0; i < 10; ++i) {
    tiles.push_back(
        TTileTextureDescriptor::FindByName(("tile" + std::to_string(i)).c_str())->GetTileTexture());
    ASSERT_NE(tiles.back(), nullptr);
  }
  // Has to exist before drawing starts, and is read after EndDraw, when the batched quads have
  // been sent.
  testing::TDrawRecorder recorder;
  ASSERT_TRUE(renderer->BeginDraw());
  {
    TBegin2dGuard in2d(renderer->Begin2d());
    for (int i = 0; i < 200; ++i) {
      TDrawParams params(TVec2(static_cast<float>(i % 4), static_cast<float>(i / 4 % 4)), 1.0f,
                         1.0f, TDrawParams::kUseRegistration);
      // The tile changes with every quad, but the page stays the same, which is what lets the
      // quads share one draw.
      tiles[static_cast<size_t>(i % 10)]->Draw(params);
    }
  }
  renderer->EndDraw();
  ASSERT_EQ(recorder.draws.size(), 1u);
  // Each quad is two triangles of three vertices, so one draw covers 200 * 6 = 1200.
  EXPECT_EQ(recorder.draws[0].count, 200 * 6);
}

TEST_F(TileDrawTest, NothingIsDrawnOutside2dMode) {
  LoadAtlas("draw", QuadrantIndex("outsidetile"));
  auto tile = TTileTextureDescriptor::FindByName("outsidetile")->GetTileTexture();
  // There is no BeginDraw or Begin2d around this call. The fixture has supplied the page, so a
  // load attempt would show up as a changed state.
  tile->Draw(TDrawParams(TVec2(8, 8), 1.0f, 1.0f, TDrawParams::kUseRegistration));
  // Not even loaded: the draw returned before anything else.
  EXPECT_EQ(tile->GetState(), TAsset::kNotLoaded);
}

}  // namespace
}  // namespace FW51
