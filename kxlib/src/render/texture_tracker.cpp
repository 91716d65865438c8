/*
 * Keeps a running byte total of the surfaces in use and drops the least recently used from the
 * accounts when it passes the budget. The list holds the order of use, oldest at the front, and
 * the index maps each surface to its list node; the two and the total must change together. Only
 * weak references are held, so dropping an entry frees no texture.
 */
#include "render/texture_tracker.h"

#include <algorithm>
#include <cstdint>

#include "core/platform.h"
#include "render/surface_texture.h"

namespace FW51 {
namespace {
constexpr const char* kSettingBudget = "virtualvram";

int64_t SurfaceBytes(TSurfaceTexture& surface) {
  const auto [width, height] = surface.GetSurfaceSize();
  return int64_t{width} * height * 4;
}
}  // namespace

TTextureTracker::~TTextureTracker() = default;

TTextureTracker& TTextureTracker::GetInstance() {
  static TNullTextureTracker instance;
  return instance;
}

void TTextureTracker::DropReleased() {
  for (auto it = mEntries.begin(); it != mEntries.end();) {
    if (!it->surface.expired()) {
      ++it;
      continue;
    }
    mUsed -= it->size;
    // The index compares by owner, so an expired reference still finds its key. This must come
    // before the list erase, which destroys the reference used as key.
    mIndex.erase(it->surface);
    it = mEntries.erase(it);
  }
}

void TTextureTracker::BeginFrame() {
  DropReleased();
  const int budget = TPlatform::GetSetting(kSettingBudget, "0").ToInt();
  if (budget != mBudget) {
    mBudget = budget;
    Reset();
  }
  mAddedThisFrame = 0;
}

void TTextureTracker::Touch(const std::shared_ptr<TTexture>& texture) {
  std::shared_ptr<TSurfaceTexture> surface = TSurfaceTexture::FromTexture(texture);
  if (!surface) return;
  DropReleased();
  const auto found = mIndex.find(surface);
  if (found != mIndex.end()) {
    // Already the most recently used, so nothing has to move.
    if (std::next(found->second) == mEntries.end()) return;
    // Measured again: the surface may have been reloaded at another size; the total keeps
    // the size it was added with.
    TEntry moved{surface, found->second->size};
    mEntries.erase(found->second);
    found->second = mEntries.insert(mEntries.end(), moved);
    return;
  }
  // Sizes beyond int are held at its maximum so the total cannot overflow.
  const int64_t bytes = SurfaceBytes(*surface);
  const int size = static_cast<int>(std::min<int64_t>(bytes, INT32_MAX / 2));
  mIndex[surface] = mEntries.insert(mEntries.end(), TEntry{surface, size});
  mUsed += size;
  mAddedThisFrame += size;
  // A surface larger than the whole budget pushes out everything, itself last, and the loop ends
  // on the empty list. It still counts as added this frame.
  while (mUsed > mBudget && !mEntries.empty()) {
    // A reference into the front node, so it is used up before pop_front.
    const TEntry& oldest = mEntries.front();
    mUsed -= oldest.size;
    mIndex.erase(oldest.surface);
    mEntries.pop_front();
  }
}

int TTextureTracker::GetAddedThisFrame() { return mAddedThisFrame; }

void TTextureTracker::Reset() {
  mUsed = 0;
  mEntries.clear();
  mIndex.clear();
}

}  // namespace FW51
