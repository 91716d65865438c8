/*
 * Draws and copies an image that is stored as a grid of pieces cut from page textures. The
 * descriptor gives the grid, the cells and the page paths, and DoLoad fills pageTextures with one
 * entry per cell in the same order, so Draw and CopyTo walk cells and pages with one index. Both
 * start a load when none has been tried and give up unless the two lists have equal length. Find
 * and Get share tiles through the asset manager, under names without their extension.
 */
#include "render/tile_texture.h"

#include <utility>

#include "core/asset_manager.h"
#include "core/color32.h"
#include "render/effect.h"
#include "render/renderer.h"
#include "render/tile_atlas.h"
#include "render/vertex_set.h"

namespace FW51 {
namespace {

// Makes the cache key: "a/b.png" becomes "a/b", and a name without a dot stays whole. Find and Get
// must both use it, or a cached tile would not be found again.
str CutAtLastDot(const str& name) {
  const int dot = name.FindChar('.', str::kBackward);
  return dot < 0 ? name : name.Mid(0, dot);
}

}  // namespace

TTileTexture::TTileTexture(const str& name_, std::shared_ptr<TTileTextureDescriptor> descriptor_)
    : name(name_), descriptor(std::move(descriptor_)) {}

TTileTexture::~TTileTexture() = default;

// The function's own address is the class id, so it differs from other classes' ids without a
// central list of numbers.
const void* TTileTexture::ClassId() {
  return reinterpret_cast<const void*>(&TTileTexture::ClassId);
}

const char* TTileTexture::GetClassName() const { return "TTileTexture"; }

// Compares the own id first, then asks the base class, so a tile also answers to the ids its base
// accepts.
bool TTileTexture::IsKindOf(const void* classId) const {
  return classId == ClassId() || TTexture::IsKindOf(classId);
}

bool TTileTexture::IsA(const void* classId) const { return IsKindOf(classId); }

unsigned TTileTexture::GetWidth() {
  return descriptor ? static_cast<unsigned>(descriptor->GetWidth()) : 0;
}

unsigned TTileTexture::GetHeight() {
  return descriptor ? static_cast<unsigned>(descriptor->GetHeight()) : 0;
}

bool TTileTexture::Lock(TColor32**, int*, int) { return false; }

// Goes through all cells even after a failure, so one bad page costs only its own piece.
bool TTileTexture::DoLoad() {
  if (!descriptor) return false;
  const int cells = descriptor->GetCellCount();
  // Sized before any page is fetched: the list has one slot per cell even when pages fail, which
  // is what the length checks in Draw and CopyTo look for.
  pageTextures.assign(static_cast<size_t>(cells), nullptr);
  bool allLoaded = true;
  for (int i = 0; i < cells; ++i) {
    std::shared_ptr<TTexture> page = TTexture::Get(descriptor->GetPagePath(i));
    // Cells may name the same page. Only a page that was never loaded is loaded here, so a page in
    // another state is not tried again.
    if (page && page->GetState() == kNotLoaded) page->Load();
    if (!page || !page->IsLoaded()) allLoaded = false;
    pageTextures[static_cast<size_t>(i)] = std::move(page);
  }
  return allLoaded;
}

// Example: a 256 wide tile with 4 columns has a column step of 64. With the top left corner at x
// 300 and the top right at x 44 the quad is mirrored, so the step becomes -64 and xSign -1. Zero
// rows or columns give a step of 0 instead of a division by zero.
TTileTexture::TGrid TTileTexture::GetGrid(const TVec2 corners[4], int width, int height, int rows,
                                          int columns) {
  TGrid grid;
  grid.origin = TPoint(static_cast<int32_t>(corners[0].x), static_cast<int32_t>(corners[0].y));
  grid.columnStep = columns > 0 ? width / columns : 0;
  grid.rowStep = rows > 0 ? height / rows : 0;
  if (corners[1].x < corners[0].x) {
    grid.columnStep = -grid.columnStep;
    grid.xSign = -1.0f;
  }
  // Corners 1 and 2 are the ends of the right edge, so this compares bottom with top.
  if (corners[2].y < corners[1].y) {
    grid.rowStep = -grid.rowStep;
    grid.ySign = -1.0f;
  }
  return grid;
}

void TTileTexture::Draw(const TDrawParams& params) {
  TRenderer* renderer = TRenderer::FindInstance();
  if (!renderer || !renderer->IsIn2d() || !descriptor || descriptor->GetCellCount() == 0) return;
  if (GetState() == kNotLoaded) Load();
  // A load with failed pages still leaves a full list, so the remaining pieces are drawn. The
  // check also keeps pageTextures[i] below within range.
  if (pageTextures.size() != static_cast<size_t>(descriptor->GetCellCount())) return;

  TVec2 corners[4];
  GetQuad(params, corners, nullptr);
  const int columns = descriptor->GetColumns();
  const TGrid grid = GetGrid(corners, descriptor->GetWidth(), descriptor->GetHeight(),
                             descriptor->GetRows(), columns);

  const TColor& tint = params.tint;
  const uint32_t color = TColor32FromColor(TColor(tint.r, tint.g, tint.b, tint.a * params.alpha));
  const std::shared_ptr<T2dEffect>& effect = renderer->Get2dEffect();
  // Read once before the loop, since each piece may change the mode and has to put this one back.
  const int previousBlend = effect->GetBlendMode();

  const std::vector<TTileTextureDescriptor::TCell>& cells = descriptor->GetCells();
  for (size_t i = 0; i < cells.size(); ++i) {
    const std::shared_ptr<TTexture>& page = pageTextures[i];
    if (!page) continue;
    const TTileTextureDescriptor::TCell& cell = cells[i];
    // Cells are stored row by row: with 4 columns, index 6 is row 1, column 2.
    const int row = static_cast<int>(i) / columns;
    const int column = static_cast<int>(i) % columns;
    // The offset follows the mirroring too: origin 300, step -64, column 1 and offset 5 with xSign
    // -1 give 300 - 64 - 5 = 231. A 20 wide piece then reaches left to 211.
    const float x = static_cast<float>(grid.origin.x + column * grid.columnStep) +
                    static_cast<float>(cell.offsetX) * grid.xSign;
    const float y = static_cast<float>(grid.origin.y + row * grid.rowStep) +
                    static_cast<float>(cell.offsetY) * grid.ySign;
    const float w = static_cast<float>(cell.width) * grid.xSign;
    const float h = static_cast<float>(cell.height) * grid.ySign;
    // The corners run round the piece, as a triangle fan needs. Texture coordinates are not
    // swapped for a mirrored quad: the negative w or h already flips the image.
    TColorTexturedVertex vertices[4] = {
        {x, y, 0.0f, color, cell.left, cell.top},
        {x + w, y, 0.0f, color, cell.right, cell.top},
        {x + w, y + h, 0.0f, color, cell.right, cell.bottom},
        {x, y + h, 0.0f, color, cell.left, cell.bottom},
    };

    effect->SetTexture(page);
    if (params.blendMode != TDrawParams::kKeepBlendMode) effect->SetBlendMode(params.blendMode);
    // The vertex set only points at the local array, so the draw has to happen while vertices is
    // in scope.
    renderer->DrawVertices(TRenderer::kTriangleFan, *TVertexSet::CreateSprite(vertices, 4));
    // The old mode comes back after every piece, unless it was itself the "keep" value, which is
    // no mode to set.
    if (params.blendMode != TDrawParams::kKeepBlendMode &&
        previousBlend != TDrawParams::kKeepBlendMode) {
      effect->SetBlendMode(previousBlend);
    }
  }
}

// Uses the same whole-pixel cell steps as GetGrid, but without mirroring or scaling.
void TTileTexture::CopyTo(int x, int y, const TRect*,
                          const std::shared_ptr<TTexture>& destination) {
  if (!descriptor || descriptor->GetCellCount() == 0) return;
  if (GetState() == kNotLoaded) Load();
  if (pageTextures.size() != static_cast<size_t>(descriptor->GetCellCount())) return;

  const int columns = descriptor->GetColumns();
  const int cellWidth = descriptor->GetWidth() / columns;
  const int cellHeight = descriptor->GetHeight() / descriptor->GetRows();
  const std::vector<TTileTextureDescriptor::TCell>& cells = descriptor->GetCells();
  for (size_t i = 0; i < cells.size(); ++i) {
    const std::shared_ptr<TTexture>& page = pageTextures[i];
    if (!page) continue;
    const TTileTextureDescriptor::TCell& cell = cells[i];
    const int row = static_cast<int>(i) / columns;
    const int column = static_cast<int>(i) % columns;
    const auto pageWidth = static_cast<float>(page->GetWidth());
    const auto pageHeight = static_cast<float>(page->GetHeight());
    // Cell edges are fractions of the page, turned into pixels here: 0.25 on a 256 wide page is
    // pixel 64. The casts drop any fraction.
    const TRect source(static_cast<int32_t>(cell.left * pageWidth),
                       static_cast<int32_t>(cell.top * pageHeight),
                       static_cast<int32_t>(cell.right * pageWidth),
                       static_cast<int32_t>(cell.bottom * pageHeight));
    page->CopyTo(x + column * cellWidth + cell.offsetX, y + row * cellHeight + cell.offsetY,
                 &source, destination);
  }
}

std::shared_ptr<TTileTexture> TTileTexture::Find(const str& name, bool load) {
  const TAssetManager* manager = TAssetManager::GetInstance();
  if (!manager) return nullptr;
  std::shared_ptr<TAsset> asset = manager->GetAsset(CutAtLastDot(name));
  // The cache holds assets of other classes as well, and the static cast below is valid only after
  // this check.
  if (!asset || !asset->IsKindOf(ClassId())) return nullptr;
  auto tile = std::static_pointer_cast<TTileTexture>(std::move(asset));
  // The result of Load is not looked at, so a tile whose pages failed is still returned.
  if (load && tile->GetState() == kNotLoaded) tile->Load();
  return tile;
}

std::shared_ptr<TTileTexture> TTileTexture::Get(
    const str& name, const std::shared_ptr<TTileTextureDescriptor>& descriptor, bool load) {
  // A cached tile wins: it keeps the descriptor it was made with, and the one passed in is
  // ignored.
  if (std::shared_ptr<TTileTexture> cached = Find(name, load)) return cached;
  auto tile = std::make_shared<TTileTexture>(name, descriptor);
  // Without a manager the tile is still made and returned, just not shared.
  if (TAssetManager* manager = TAssetManager::GetInstance()) {
    manager->AddAsset(CutAtLastDot(name), tile, false);
  }
  if (load) tile->Load();
  return tile;
}

}  // namespace FW51
