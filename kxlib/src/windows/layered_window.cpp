/*
 * Sorts a window's children into layer lists kept beside the base child list, and shows one layer
 * at a time. AddChild files a child under the current layer, so a caller selects the layer with
 * SetLayer before adding. The lists hold bare pointers, so AddChild and RemoveChild keep them in
 * step with the base list.
 */
#include "windows/layered_window.h"

#include <algorithm>

#include "core/format.h"
#include "core/system.h"
#include "windows/window_clear_flags.h"

namespace FW51 {
namespace {

constexpr const char* kWarnBadLayer =
    "Warning: TLayeredWindow[%p:%s]::SetLayer(%d) ignored: the layers are -1 to %d";

}  // namespace

TLayeredWindow::TLayeredWindow(int layerCount)
    : layers(static_cast<size_t>(std::max(layerCount, 0))) {}

const void* TLayeredWindow::ClassId() {
  return reinterpret_cast<const void*>(&TLayeredWindow::ClassId);
}

const char* TLayeredWindow::ClassName() const { return "TLayeredWindow"; }

bool TLayeredWindow::IsKindOf(const void* classId) const {
  return classId == ClassId() || TWindow::IsKindOf(classId);
}

bool TLayeredWindow::IsA(const void* classId) const { return IsKindOf(classId); }

bool TLayeredWindow::AddChild(TWindow* child, bool activate) {
  if (!TWindow::AddChild(child, activate)) {
    // A child that refused activation is on its way to deletion: no layer may keep it.
    for (std::list<TWindow*>& layer : layers) layer.remove(child);
    return false;
  }
  const auto join = [child](std::list<TWindow*>& layer) {
    // Added again: it moves to the front rather than standing twice.
    layer.remove(child);
    layer.push_front(child);
  };
  if (currentLayer == kAllLayers) {
    for (std::list<TWindow*>& layer : layers) join(layer);
  } else if (currentLayer >= 0 && currentLayer < GetLayerCount()) {
    join(layers[static_cast<size_t>(currentLayer)]);
  }
  return true;
}

bool TLayeredWindow::RemoveChild(TWindow* child) {
  bool removed = TWindow::RemoveChild(child);
  // Runs even when the base did not know the child, so that no layer keeps a pointer to it.
  for (std::list<TWindow*>& layer : layers) {
    const size_t before = layer.size();
    layer.remove(child);
    removed = removed || layer.size() != before;
  }
  return removed;
}

const std::list<TWindow*>* TLayeredWindow::GetLayerWindows(int layer) const {
  if (layer < 0 || layer >= GetLayerCount()) return nullptr;
  return &layers[static_cast<size_t>(layer)];
}

void TLayeredWindow::SetLayer(int layer) {
  if (layer == currentLayer) return;
  if (layer < kAllLayers || layer >= GetLayerCount()) {
    TSystem::DebugOut(
        Format(kWarnBadLayer, static_cast<const void*>(this), name, layer, GetLayerCount() - 1));
    return;
  }
  currentLayer = layer;
  // Hiding goes through the child list rather than the old layer, so children that stand in no
  // layer are hidden too.
  TWindowClearFlags hide(~kFlagVisible, false);
  ForEachChild(hide, false);
  // The result is null when the window has no layers, and then nothing is shown.
  if (const std::list<TWindow*>* shown = GetLayerWindows(layer == kAllLayers ? 0 : layer)) {
    // A copy: showing a window may reach code that changes the tree.
    const std::vector<TWindow*> windows(shown->begin(), shown->end());
    for (TWindow* window : windows) window->SetFlags(window->GetFlags() | kFlagVisible);
  }
  InvalidateScreen();
}

}  // namespace FW51
