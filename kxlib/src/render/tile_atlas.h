#pragma once
// Tile atlases: many small images packed into a few square page textures. An atlas is a folder
// holding the pages and an index "coords.tal" that names each tile and says, for a grid of cells
// over the tile, which rectangle of which page fills each cell. Loading an atlas registers every
// tile by name in a process-wide registry of weak references; TTileTexture draws them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/asset.h"
#include "core/str.h"

namespace FW51 {

class TTileTexture;

// One piece of a page: the picture that fills one cell.
struct TTileAtlasPiece {
  int32_t unused = 0;
  int16_t x = 0;  // top-left corner in its page
  int16_t y = 0;
  int16_t tileWidth = 0;  // the size of the whole tile
  int16_t tileHeight = 0;
  std::array<int16_t, 2> extra{};  // copied, not used
  int16_t offsetX = 0;             // where the piece sits inside its cell
  int16_t offsetY = 0;
  int16_t width = 0;
  int16_t height = 0;
  int16_t page = 0;

  friend bool operator==(const TTileAtlasPiece&, const TTileAtlasPiece&) = default;
};

// The contents of "coords.tal" (integers little-endian, signed).
struct TTileAtlasIndex {
  // Bytes of a name record, a piece record and the trailer.
  static constexpr size_t kNameBytes = 64;
  static constexpr size_t kPieceBytes = 28;
  static constexpr size_t kTrailerBytes = 64;
  // Rows and columns are kept in signed bytes by the tiles.
  static constexpr int kMaxGrid = 127;

  int16_t rows = 1;
  int16_t columns = 1;
  // The name records up to their first NUL.
  std::vector<std::string> tileNames;
  // Per tile, the piece index of each cell, row by row: tileNames.size() × rows × columns.
  std::vector<int32_t> cells;
  // Not read by the engine; the writer stores the page edges here as well.
  std::vector<int16_t> firstPageSizes;
  // The edge of each page in pixels; both texture coordinates are divided by it.
  std::vector<int16_t> pageSizes;
  // File names of the pages inside the atlas folder.
  std::vector<std::string> pageNames;
  std::vector<TTileAtlasPiece> pieces;

  int GetTileCount() const { return static_cast<int>(tileNames.size()); }
  int GetCellCount() const { return rows * columns; }
  // The piece of a tile's cell; the index must be valid.
  const TTileAtlasPiece& GetPiece(int tile, int cell) const {
    return pieces[static_cast<size_t>(cells[static_cast<size_t>(tile * GetCellCount() + cell)])];
  }

  // Reads the bytes of an index. Every count and index is checked against the data: a short
  // file, a negative count, a grid outside 1..127, a cell naming no piece, a piece naming no
  // page, a page size below 1 or a name without its NUL fails. On failure the reason is in
  // error and the index is unchanged.
  bool Read(const void* data, size_t size, std::string& error);
  // The bytes of the index, trailer included. The index must be consistent (as Read checks).
  std::string Write() const;
};

class TTileAtlas;

// One tile of an atlas: its cells' page rectangles and its size.
class TTileTextureDescriptor : public std::enable_shared_from_this<TTileTextureDescriptor> {
 public:
  struct TCell {
    int16_t page = 0;
    // Texture coordinates of the piece in its page.
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    std::array<int16_t, 2> extra{};
    int16_t width = 0;  // the piece
    int16_t height = 0;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
  };

  TTileTextureDescriptor() = default;
  virtual ~TTileTextureDescriptor() = default;
  TTileTextureDescriptor(const TTileTextureDescriptor&) = delete;
  TTileTextureDescriptor& operator=(const TTileTextureDescriptor&) = delete;

  // Fills the descriptor from tile number `tile` of the atlas's index and registers it under
  // its name (a later tile of the same name replaces the entry).
  void Init(const std::shared_ptr<TTileAtlas>& atlas, const TTileAtlasIndex& index, int tile,
            const str& tileName);

  // The registered descriptor of an image name cut at its last "." (the whole name when it has
  // none); null when none was registered or it is gone.
  static std::shared_ptr<TTileTextureDescriptor> FindByName(const str& imageName);
  // The live tile texture of this tile, or a new one (not loaded), remembered weakly.
  std::shared_ptr<TTileTexture> GetTileTexture();

  const str& GetName() const { return name; }
  int GetCellCount() const { return cellCount; }
  const std::vector<TCell>& GetCells() const { return cells; }
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  int GetRows() const { return rows; }
  int GetColumns() const { return columns; }
  const std::shared_ptr<TTileAtlas>& GetAtlas() const { return atlas; }
  // The page file of a cell: the atlas folder and the page name.
  str GetPagePath(int cell) const;

 private:
  friend class TTileAtlas;

  str name;
  int16_t cellCount = 0;
  std::vector<TCell> cells;
  int32_t width = 0;
  int32_t height = 0;
  int8_t rows = 0;
  int8_t columns = 0;
  std::weak_ptr<TTileTexture> tileTexture;
  std::shared_ptr<TTileAtlas> atlas;
};

class TTileAtlas : public TAsset {
 public:
  // The index file inside an atlas folder.
  static constexpr const char* kIndexFile = "coords.tal";

  explicit TTileAtlas(const str& folder);
  ~TTileAtlas() override;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  void Release() override {}
  void Restore() override {}
  // Reads "coords.tal" from the folder and makes a descriptor per tile. A missing index fails
  // silently; a malformed one fails with a trace line.
  bool DoLoad() override;

  // The asset manager's loader for ".tal" names: the atlas of the name's folder, made, cached
  // under the folder and loaded on first use.
  static std::shared_ptr<TAsset> Load(const str& name);
  // Adds the "tal" row to the asset manager's loader table (done once at start-up by itself;
  // calling it again changes nothing).
  static void RegisterAssetLoader();

  const str& GetFolder() const { return folder; }
  const TTileAtlasIndex& GetIndex() const { return index; }
  const std::vector<std::shared_ptr<TTileTextureDescriptor>>& GetDescriptors() const {
    return descriptors;
  }
  // The path of a file inside the folder.
  str GetFilePath(const str& fileName) const;
  // Drops the tiles (each holds the atlas): loaded atlases otherwise live until the process
  // ends.
  void ClearDescriptors();

 private:
  std::vector<std::shared_ptr<TTileTextureDescriptor>> descriptors;
  str folder;
  TTileAtlasIndex index;
};

}  // namespace FW51
