/*
 * Finds a registered atlas that can show a text and draws the text from it as one triangle strip.
 * A search returns the first live atlas that matches and drops the expired entries it passes.
 * Measuring and drawing look characters up in the same map and leave an empty rectangle there for
 * a missing one, so either call can change what a later search matches. Drawing borrows the
 * renderer's 2D effect and, when given one, a render target, and hands both back at the end.
 */
#include "sprites/character_atlas.h"

#include <vector>

#include "core/system.h"
#include "render/effect.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "render/vertex_set.h"

namespace FW51 {

namespace {

constexpr const char* kTargetFailed =
    "Failed to set offscreen RenderTarget in TCharacterAtlas::DrawText";
constexpr float kQuadZ = 0.1f;
constexpr int kQuadVertices = 4;
// Degenerate vertices joining two quads of the strip.
constexpr int kJoinVertices = 4;

std::vector<std::weak_ptr<TCharacterAtlas>>& Registry() {
  // A function-local static is built at its first use, so registering does not depend on the order
  // in which globals are constructed.
  static std::vector<std::weak_ptr<TCharacterAtlas>> registry;
  return registry;
}

}  // namespace

void TCharacterAtlas::Register(const std::shared_ptr<TCharacterAtlas>& atlas) {
  // An atlas registered twice gets two entries.
  if (atlas) Registry().push_back(atlas);
}

std::shared_ptr<TCharacterAtlas> TCharacterAtlas::FindAtlas(const str& fontName, int size,
                                                            const str& text) {
  auto& registry = Registry();
  for (auto it = registry.begin(); it != registry.end();) {
    std::shared_ptr<TCharacterAtlas> atlas = it->lock();
    if (!atlas) {
      it = registry.erase(it);
      continue;
    }
    // The walk stops at the first match, so expired entries behind it stay in the list and in its
    // count.
    if (atlas->Covers(fontName, size, text)) return atlas;
    ++it;
  }
  return nullptr;
}

int TCharacterAtlas::GetRegisteredCount() { return static_cast<int>(Registry().size()); }

bool TCharacterAtlas::Covers(const str& name, int pixels, const str& text) const {
  if (name != fontName || pixels != size) return false;
  for (int i = 0; i < text.Length(); ++i) {
    // Unlike the operator[] used for measuring and drawing, find leaves the map as it is.
    if (characters.find(str(text.GetChar(i))) == characters.end()) return false;
  }
  return true;
}

std::pair<int, int> TCharacterAtlas::MeasureText(const str& text) {
  int width = 0;
  int height = 0;
  for (int i = 0; i < text.Length(); ++i) {
    const TRect& r = characters[str(text.GetChar(i))];
    width += r.right - r.left;
    height = std::max(height, r.bottom - r.top);
  }
  return {width, height};
}

void TCharacterAtlas::DrawText(const str& text, const TRect& box, const TPoint& start, float alpha,
                               TColor32 color, const std::shared_ptr<TTexture>& target) {
  TRenderer* renderer = TRenderer::GetInstance();
  // A failed begin returns before anything is changed, so there is no target to end.
  if (target && !renderer->BeginRenderTarget(target)) {
    TSystem::DebugOut(kTargetFailed);
    return;
  }
  color.SetAlpha(static_cast<int>(alpha * static_cast<float>(color.GetAlpha())));
  const int count = text.Length();
  // Room for the longest case: 3 characters need 3 * 8 - 4 = 20 vertices, as the first quad has no
  // join. Empty text is kept apart because the formula would give -4.
  std::vector<TColorTexturedVertex> vertices(
      count > 0 ? static_cast<size_t>(count * (kQuadVertices + kJoinVertices) - kJoinVertices) : 0);
  std::shared_ptr<T2dEffect>& effect = renderer->Get2dEffect();
  std::shared_ptr<TTexture> previous = effect ? effect->GetTexture() : nullptr;
  if (effect) effect->SetTexture(texture);
  const float textureWidth = texture ? static_cast<float>(texture->GetWidth()) : 0.0f;
  const float textureHeight = texture ? static_cast<float>(texture->GetHeight()) : 0.0f;
  auto u = [&](int v) { return textureWidth > 0.0f ? static_cast<float>(v) / textureWidth : 0.0f; };
  auto v = [&](int t) {
    return textureHeight > 0.0f ? static_cast<float>(t) / textureHeight : 0.0f;
  };
  const int boxWidth = box.right - box.left;
  const int boxHeight = box.bottom - box.top;
  int x = start.x;
  int y = start.y;
  size_t used = 0;
  for (int i = 0; i < count; ++i) {
    const TRect r = characters[str(text.GetChar(i))];
    const int cw = r.right - r.left;
    const int ch = r.bottom - r.top;
    // In a box 10 wide, cells 5 wide start at 0 and 4; the third would reach 8 + 5 = 13 and wraps.
    if (boxWidth < x + cw) {
      x = 0;
      y += ch;
    }
    if (boxHeight < y) break;
    const float left = static_cast<float>(box.left + x);
    const float top = static_cast<float>(box.top + y);
    const float right = left + static_cast<float>(cw);
    const float bottom = top + static_cast<float>(ch);
    const TColorTexturedVertex quad[kQuadVertices] = {
        {left, top, kQuadZ, color, u(r.left), v(r.top)},
        {right, top, kQuadZ, color, u(r.right), v(r.top)},
        {left, bottom, kQuadZ, color, u(r.left), v(r.bottom)},
        {right, bottom, kQuadZ, color, u(r.right), v(r.bottom)}};
    // The repeated vertices make triangles without area. Adding four keeps every quad at an even
    // index (0, 8, 16), so all have the same winding.
    if (used > 0) {
      // The previous quad's last vertex twice and this quad's first twice.
      vertices[used] = vertices[used - 1];
      vertices[used + 1] = vertices[used - 1];
      vertices[used + 2] = quad[0];
      vertices[used + 3] = quad[0];
      used += kJoinVertices;
    }
    for (const TColorTexturedVertex& corner : quad) vertices[used++] = corner;
    x += cw - 1;
  }
  if (used > 0) {
    std::unique_ptr<TVertexSet> set =
        TVertexSet::CreateSprite(vertices.data(), static_cast<int>(used));
    renderer->DrawVertices(TRenderer::kTriangleStrip, *set);
  }
  if (effect) effect->SetTexture(previous);
  if (target) renderer->EndRenderTarget();
}

}  // namespace FW51
