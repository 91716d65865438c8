/*
 * Turns file masks into a sorted queue of asset names, then loads that queue in one go. AddFiles
 * walks the file map through GetNextFile and adds or removes a queue entry per match; AttachFlags
 * writes the options into the name as it is queued. Options must therefore be set before the files
 * they apply to are added. Start takes the queue over, drops images that an animation covers, and
 * keeps what the asset manager returns until the loader is destroyed.
 */
#include "script/asset_loader.h"

#include <algorithm>
#include <string_view>

#include "core/asset_manager.h"
#include "core/file.h"
#include "core/format.h"
#include "core/system.h"

namespace FW51 {
namespace {

constexpr const char* kFailedToLoad = "TAssetLoader Failed to load %s";
constexpr std::string_view kAnimationExtension = ".xml";

// The view borrows the characters of text, so the str has to outlive it; Start keeps stripped
// names in a local for that reason.
std::string_view View(const str& text) {
  return std::string_view(text.c_str(), static_cast<size_t>(text.ByteLength()));
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The queued entry for a file: the name itself or the name with options.
std::set<str>::iterator FindQueued(std::set<str>& queue, const str& fileName) {
  const std::string_view name = View(fileName);
  // Longer names can lie between the start and the entry with options: for "x/a" the scan steps
  // over "x/a.png" to reach "x/a?slow", as '.' sorts before '?'.
  for (auto it = queue.lower_bound(fileName); it != queue.end(); ++it) {
    const std::string_view entry = View(*it);
    if (!StartsWith(entry, name)) break;
    if (entry.size() == name.size() || entry[name.size()] == '?') return it;
  }
  return queue.end();
}

}  // namespace

TAssetLoader::TAssetLoader() : data(std::make_unique<TData>()) {}

TAssetLoader::~TAssetLoader() = default;

str TAssetLoader::GetNextFile(const str& folder, const str& previous, bool recurse) {
  // The file map's listing gives what lies under a name, not the name itself: a mask that
  // names one file lists that file first.
  if (previous.IsEmpty() && !folder.IsEmpty() && folder.GetChar(-1) != '/' && FileExists(folder)) {
    return folder;
  }
  // FindNextFile moves the name on in place, so it works on a copy of previous.
  str name = previous;
  return FindNextFile(folder, name, recurse ? 1 : 0) ? name : str();
}

int TAssetLoader::AddFiles(const str& name, bool exclude, bool recurse) {
  const auto apply = [this, exclude](const str& match) {
    auto queued = FindQueued(data->queue, match);
    if (exclude) {
      if (queued != data->queue.end()) data->queue.erase(queued);
    } else if (queued == data->queue.end()) {
      // A file already queued keeps the options it got first, since the lookup ignores them.
      data->queue.insert(AttachFlags(match));
    }
  };
  str match;
  while (!(match = GetNextFile(name, match, recurse)).IsEmpty()) apply(match);
  return 0;
}

void TAssetLoader::SetFlags(const str& prefix, const str& options) {
  data->flags[prefix] = options;
}

str TAssetLoader::AttachFlags(const str& fileName) const {
  str result = fileName;
  const std::string_view name = View(fileName);
  // Every prefix sorts before the name; one equal to the whole name is not used.
  for (auto it = data->flags.lower_bound(fileName); it != data->flags.begin();) {
    // Going backwards meets longer prefixes before shorter ones: with "textures/" = slow and
    // "textures/ui/" = noalpha, "textures/ui/c.png" becomes "textures/ui/c.png?noalpha,slow".
    --it;
    if (!StartsWith(name, View(it->first))) continue;
    result.Append(result.FindChar('?') < 0 ? "?" : ",");
    result.Append(it->second);
  }
  return result;
}

void TAssetLoader::Start() {
  if (data->queue.empty()) return;
  // An animation file "x.xml" brings its own images: queued names beginning with "x" go.
  std::vector<str> animations;
  for (const str& name : data->queue) {
    const str file = StripAssetParams(name);
    const std::string_view view = View(file);
    if (view.size() >= kAnimationExtension.size() &&
        view.substr(view.size() - kAnimationExtension.size()) == kAnimationExtension) {
      animations.push_back(file);
    }
  }
  const auto broughtByAnimation = [&animations](const str& name) {
    const str file = StripAssetParams(name);
    return std::any_of(animations.begin(), animations.end(), [&file](const str& animation) {
      const std::string_view base =
          View(animation).substr(0, View(animation).size() - kAnimationExtension.size());
      // "anims/hero.xml" gives the base "anims/hero", which covers "anims/hero_01.png" too; the
      // comparison keeps the animation from removing itself.
      return !(file == animation) && StartsWith(View(file), base);
    });
  };

  std::set<str> queue;
  // Emptied before loading, so a name that fails is not tried again by the next Start.
  queue.swap(data->queue);
  TAssetManager* manager = TAssetManager::GetInstance();
  for (const str& name : queue) {
    if (broughtByAnimation(name)) continue;
    std::shared_ptr<TAsset> asset = manager ? manager->LoadAsset(name, false, false) : nullptr;
    if (asset) {
      data->loaded.push_back(std::move(asset));
    } else {
      TSystem::DebugOut(Format(kFailedToLoad, name));
    }
  }
}

std::vector<str> TAssetLoader::GetQueue() const {
  return std::vector<str>(data->queue.begin(), data->queue.end());
}

size_t TAssetLoader::GetLoadedCount() const { return data->loaded.size(); }

}  // namespace FW51
