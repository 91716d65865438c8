#pragma once
// The texture of a 2D animation file (.xml, .ani): one frame of the animation at a time.
#include <memory>

#include "core/asset.h"
#include "core/str.h"

namespace FW51 {

class TAnimatedTexture : public TAsset {
 public:
  // The texture of the animation file a name resolves to (options after "?" kept): the cached
  // asset of that name, else a new texture registered with the asset manager. Null when there
  // is no such file. Loaded at once only when load is true, else at its first use.
  static std::shared_ptr<TAsset> Get(const str& name, bool load);
  // Makes, registers (with the shortened names) and, unless "proxyload", hands over for
  // loading a texture of a resolved name.
  static std::shared_ptr<TAnimatedTexture> Create(const str& name, bool load);
  // The animation file of a name: lower-cased, ".xml" added unless it ends in ".xml" or
  // ".ani", then the ".ani" form when no ".xml" file exists; options kept; "" when none exists.
  static str ResolveName(const str& name);

  explicit TAnimatedTexture(const str& textureName);

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  bool DoLoad() override;

  static const void* ClassId();

  // The full name with options it was created under.
  const str& GetName() const { return textureName; }
  // The image named by the option "image=", else "".
  const str& GetImageName() const { return imageName; }
  bool IsRotationDisabled() const { return noRotate; }
  bool UsesFrameNames() const { return useFrameNames; }
  int GetFrameCount() const { return frameCount; }

 private:
  str textureName;
  str imageName;
  int frameCount = 0;
  bool noRotate = false;
  bool useFrameNames = false;
};

}  // namespace FW51
