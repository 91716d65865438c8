#pragma once
// A texture whose image is one tile of a tile atlas: a grid of cells, each filled by a piece of
// a page texture. Drawn and copied piece by piece.
#include <memory>
#include <vector>

#include "core/rect.h"
#include "core/str.h"
#include "core/vec.h"
#include "render/texture.h"

namespace FW51 {

class TTileTextureDescriptor;

class TTileTexture : public TTexture {
 public:
  // Where the cells of a draw lie: the grid starts at origin and moves by the steps per column
  // and row; the signs (+1 or -1) mirror the pieces with the quad.
  struct TGrid {
    TPoint origin;
    int columnStep = 0;
    int rowStep = 0;
    float xSign = 1.0f;
    float ySign = 1.0f;
  };

  TTileTexture(const str& name, std::shared_ptr<TTileTextureDescriptor> descriptor);
  ~TTileTexture() override;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  // Loads the page texture of every cell; fails when any page does not load (the others stay
  // loaded).
  bool DoLoad() override;
  // Draws each cell's piece at its grid position; only in the renderer's 2D mode. Only the
  // position of the quad's first corner follows the parameters' transform: pieces keep their
  // pixel size and are only mirrored.
  void Draw(const TDrawParams& params) override;
  // Copies each cell's piece to its place from (x, y) on; the source rectangle is not used.
  void CopyTo(int x, int y, const TRect* sourceRect,
              const std::shared_ptr<TTexture>& destination) override;
  // A tile has no pixels of its own to lend: always false.
  bool Lock(TColor32** pixels, int* pitch, int mode) override;
  void Unlock() override {}
  // The tile's size from the index, known before the pages load.
  unsigned GetWidth() override;
  unsigned GetHeight() override;
  str GetName() const override { return name; }
  bool IsSlow() override { return false; }
  bool IsRenderTarget() const override { return false; }
  bool HasAlpha() override { return true; }
  void Clear() override {}
  bool Save(const str&, float) override { return false; }
  bool GetSourceRect(TUvRect*, bool*) override { return false; }

  // The cached tile texture of the name cut at its last ".", loaded first when asked; null when
  // the cache holds none.
  static std::shared_ptr<TTileTexture> Find(const str& name, bool load);
  // Find, else a new tile texture of the descriptor, cached under the name cut at its last ".".
  static std::shared_ptr<TTileTexture> Get(
      const str& name, const std::shared_ptr<TTileTextureDescriptor>& descriptor, bool load);
  // The cell grid of a draw whose quad has these corners (top left, top right, bottom right,
  // bottom left): a step is the tile size divided by the cells (integer division), negative
  // when the quad is mirrored on that axis.
  static TGrid GetGrid(const TVec2 corners[4], int width, int height, int rows, int columns);

  const std::shared_ptr<TTileTextureDescriptor>& GetDescriptor() const { return descriptor; }
  const std::vector<std::shared_ptr<TTexture>>& GetPageTextures() const { return pageTextures; }

 private:
  str name;
  std::vector<std::shared_ptr<TTexture>> pageTextures;
  std::shared_ptr<TTileTextureDescriptor> descriptor;
};

}  // namespace FW51
