// Tile atlas indexes ("coords.tal"): the input is read as an index. Beyond "no crash": what the
// reader accepts keeps every promise the descriptors and tile textures rely on (a grid of 1 to
// 127 cells per side, cells naming existing pieces, pieces naming existing pages, page sizes of
// at least 1), and writing an accepted index and reading it again gives the same index.
#include <cstddef>
#include <cstdint>
#include <string>

#include "render/tile_atlas.h"

using namespace FW51;

namespace {

bool Keeps(const TTileAtlasIndex& index) {
  if (index.rows < 1 || index.rows > TTileAtlasIndex::kMaxGrid || index.columns < 1 ||
      index.columns > TTileAtlasIndex::kMaxGrid) {
    return false;
  }
  if (index.cells.size() != index.tileNames.size() * index.GetCellCount()) return false;
  if (index.pageSizes.size() != index.pageNames.size()) return false;
  for (int32_t cell : index.cells) {
    if (cell < 0 || static_cast<size_t>(cell) >= index.pieces.size()) return false;
  }
  for (const TTileAtlasPiece& piece : index.pieces) {
    if (piece.page < 0 || static_cast<size_t>(piece.page) >= index.pageSizes.size()) return false;
    if (index.pageSizes[static_cast<size_t>(piece.page)] < 1) return false;
  }
  return true;
}

bool Same(const TTileAtlasIndex& a, const TTileAtlasIndex& b) {
  return a.rows == b.rows && a.columns == b.columns && a.tileNames == b.tileNames &&
         a.cells == b.cells && a.firstPageSizes == b.firstPageSizes && a.pageSizes == b.pageSizes &&
         a.pageNames == b.pageNames && a.pieces == b.pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  TTileAtlasIndex index;
  std::string error;
  if (!index.Read(data, size, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (!Keeps(index)) __builtin_trap();
  const std::string written = index.Write();
  TTileAtlasIndex again;
  if (!again.Read(written.data(), written.size(), error) || !Same(index, again)) __builtin_trap();
  return 0;
}
