#pragma once
// Null art for headless runs: while a TNullArt lives, every image file the engine asks for
// becomes a texture that knows the image's size (read from a PNG, JPEG or WebP header; 0 x 0 for
// other kinds) and draws nothing,
// so animation files load over it with their frames, points and timelines and the simulation
// runs without GL. It records the names it was asked for whose image file is missing.
#include <memory>
#include <string>
#include <vector>

#include "core/str.h"
#include "render/texture.h"

namespace kxtest {

// A texture of a known size that draws nothing.
class TNullArtTexture : public FW51::TTexture {
 public:
  TNullArtTexture(unsigned width, unsigned height, const FW51::str& name);

  void Draw(const FW51::TDrawParams&) override {}
  void CopyTo(int, int, const FW51::TRect*, const std::shared_ptr<FW51::TTexture>&) override {}
  bool Lock(FW51::TColor32**, int*, int) override { return false; }
  void Unlock() override {}
  unsigned GetWidth() override { return width; }
  unsigned GetHeight() override { return height; }
  FW51::str GetName() const override { return name; }
  bool IsSlow() override { return false; }
  bool IsRenderTarget() const override { return false; }
  bool HasAlpha() override { return true; }
  void Clear() override {}
  bool Save(const FW51::str&, float) override { return false; }
  bool GetSourceRect(FW51::TUvRect*, bool*) override { return false; }
  bool DoLoad() override { return true; }

 private:
  unsigned width;
  unsigned height;
  FW51::str name;
};

// The pixel size in the header of a PNG, JPEG or WebP image (virtual path); false when the file
// cannot be read or its kind is not known.
bool ReadImageSize(const FW51::str& file, unsigned* width, unsigned* height);

// The start of a PNG file of that size (signature and header chunk, no pixels): all the null
// art reads of it, so fixtures of many pictures stay small.
std::string PngHeader(unsigned width, unsigned height);

class TNullArt {
 public:
  TNullArt();
  // Puts the texture maker that was installed before back.
  ~TNullArt();
  TNullArt(const TNullArt&) = delete;
  TNullArt& operator=(const TNullArt&) = delete;

  // Names asked for (options cut off) whose image file does not exist, in order, once each.
  const std::vector<std::string>& GetMissing() const { return missing; }

 private:
  static std::shared_ptr<FW51::TTexture> Make(const FW51::str& name);

  FW51::TTexture::TFileTextureMaker previous;
  std::vector<std::string> missing;
};

}  // namespace kxtest
