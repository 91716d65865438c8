#pragma once
// Vector-font text rendered once into a texture of its own and then drawn as one quad, until
// something that changes the picture changes. Every live one is registered so that the cache
// textures can all be dropped when memory runs low. Main thread only.
#include <memory>

#include "sprites/text_graphic.h"

namespace FW51 {

class TCachedTextGraphic : public TTextGraphic {
 public:
  TCachedTextGraphic(const str& text, int width, int height, int flags, const str& fontName,
                     int size, const TColor& color);
  ~TCachedTextGraphic() override;

  // Draws the cache texture (rendering it first when it is out of date). Into a target with an
  // out-of-date cache, the text is drawn straight into the target instead.
  void Draw(const TVec2& position, int clipHeight, float scale, float alpha,
            const std::shared_ptr<TTexture>& target) override;

  // Drops every cache texture; the next draw of each renders again.
  static void ReleaseAllCaches();
  // Live cached text graphics.
  static int GetLiveCount();

  // The texture the text was last rendered into; null before the first render or after
  // ReleaseAllCaches.
  const std::shared_ptr<TTexture>& GetCacheTexture() const { return cacheTexture; }

 private:
  bool IsCacheValid(int clipHeight, float scale) const;
  void RebuildCache(int clipHeight, float scale);
  void DrawCache(const TVec2& position, float alpha, const std::shared_ptr<TTexture>& target);

  std::shared_ptr<TTexture> cacheTexture;
  int cachedLineSpacing = 0;
  float cachedScroll = 0.0f;
  str cachedText;
  TColor cachedColor;
  str cachedFontName;
  int cachedFlags = 0;
  int cachedWidth = 0;
  int cachedHeight = 0;
  int cachedSize = 0;
  int cachedClipHeight = -1;
  float cachedScale = 0.0f;
};

}  // namespace FW51
