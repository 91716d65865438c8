#pragma once
// A window whose children are sorted into a fixed number of layers, one layer shown at a time
// by switching the children's visible flag. The base of buttons, whose visual states are layers.
#include <list>
#include <vector>

#include "windows/window.h"

namespace FW51 {

class TLayeredWindow : public TWindow {
 public:
  // Current layer -1: children added join every layer.
  static constexpr int kAllLayers = -1;

  explicit TLayeredWindow(int layerCount);

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  // The child also joins the current layer (every layer while the current one is -1); one the
  // base refuses leaves every layer.
  bool AddChild(TWindow* child, bool activate) override;
  // The child also leaves every layer; true when it was a child or stood in a layer.
  bool RemoveChild(TWindow* child) override;

  static const void* ClassId();

  // Hides every direct child, then shows the children of the layer (layer 0's for -1). The
  // current layer again changes nothing; a layer outside -1 .. count - 1 is traced and ignored.
  void SetLayer(int layer);
  int GetLayer() const { return currentLayer; }
  int GetLayerCount() const { return static_cast<int>(layers.size()); }
  // The windows of a layer, front first; null for a layer outside 0 .. count - 1.
  const std::list<TWindow*>* GetLayerWindows(int layer) const;

 private:
  int currentLayer = 0;
  // Not owning: the children stay owned by the child list. A child may stand in several.
  std::vector<std::list<TWindow*>> layers;
};

}  // namespace FW51
