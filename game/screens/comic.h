#pragma once
// A comic panel (window type "ComicPanel"). The panel named "comic_6_1" floats three figures
// over its page: the heroine, Velda and Velda's cup, each at a fixed x and a y that swings with
// the platform clock; every other panel draws nothing of its own.
#include <array>
#include <memory>

#include "core/vec.h"
#include "game/screens/screen_identity.h"

namespace FW51 {
class TTexture;
}

class TComic : public TScreenIdentity<TComic> {
 public:
  static constexpr const char* kClassName = "TComic";
  static constexpr const char* kTypeName = "ComicPanel";
  // The one panel with figures.
  static constexpr const char* kFigurePanel = "comic_6_1";
  static constexpr int kStepMs = 50;

  // The figure panel loads its figures, places them for the clock's time and moves them every
  // 50 ms; other panels do nothing more.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // The figures in order, each over the one before; a figure without texture is left out.
  void Draw() override;
  // Places the figures for the platform clock's time; true.
  bool Animate() override;

  struct TFigure {
    std::shared_ptr<FW51::TTexture> texture;
    FW51::TVec2 position;
  };
  const std::array<TFigure, 3>& GetFigures() const { return figures; }

 private:
  std::array<TFigure, 3> figures{};
};
