/*
 * Gives assets their load state and default hooks, and edits the option words written after "?" in
 * a name. Load and Reload reset the state, then hand the asset to the asset manager's LoadHook,
 * which calls DoLoad and stores the outcome. The base hooks do nothing and the base DoLoad fails,
 * so a subclass that loads data must override it.
 */
#include "core/asset.h"

#include <set>
#include <string>
#include <string_view>

#include "core/asset_manager.h"

namespace FW51 {

const void* TAsset::ClassId() { return reinterpret_cast<const void*>(&TAsset::ClassId); }

const char* TAsset::GetClassName() const { return "TAsset"; }

bool TAsset::IsKindOf(const void* classId) const { return classId == ClassId(); }

bool TAsset::IsA(const void* classId) const { return classId == ClassId(); }

TAsset::~TAsset() = default;

void TAsset::Unload() {}

void TAsset::Release() {}

void TAsset::Restore() {}

bool TAsset::DoLoad() { return false; }

std::shared_ptr<TAsset> TAsset::GetSubAsset(const str&) { return nullptr; }

void TAsset::Load() { Reload(true); }

void TAsset::Reload(bool doLoad) {
  mState = kNotLoaded;
  // Holding the shared pointer here also keeps the asset alive until the hook returns.
  std::shared_ptr<TAsset> self = weak_from_this().lock();
  TAssetManager* manager = TAssetManager::GetInstance();
  if (manager && self) {
    manager->LoadHook(self, doLoad);
    return;
  }
  // Without a manager, or before a shared pointer owns the asset, it loads itself the way the
  // manager's hook would.
  if (doLoad) mState = DoLoad() ? kLoaded : kLoadFailed;
}

namespace {

// Option words of an options text, split at "," and "?"; empty words are dropped.
void CollectWords(std::string_view options, std::set<std::string>& words) {
  size_t start = 0;
  // With "x,,y" the words are at 0 and 3, and the empty one at 2 is skipped. After the last word
  // start becomes size + 1, which ends the loop.
  while (start <= options.size()) {
    size_t end = options.find_first_of(",?", start);
    if (end == std::string_view::npos) end = options.size();
    if (end > start) words.emplace(options.substr(start, end - start));
    start = end + 1;
  }
}

// Borrows the bytes of the text, so the str must outlive the view.
std::string_view View(const str& text) {
  return std::string_view(text.c_str(), static_cast<size_t>(text.ByteLength()));
}

}  // namespace

str StripAssetParams(const str& name) {
  const int question = name.FindChar('?');
  return question < 0 ? name : name.Mid(0, question);
}

str AddAssetParams(const str& name, const str& extra) {
  std::set<std::string> words;
  const std::string_view whole = View(name);
  const size_t question = whole.find('?');
  if (question != std::string_view::npos) CollectWords(whole.substr(question + 1), words);
  CollectWords(View(extra), words);

  str result = StripAssetParams(name);
  char separator = '?';
  // The set iterates sorted, so "?" precedes the smallest word and "," the others.
  for (const std::string& word : words) {
    result.AppendChar(separator);
    result.Append(str(word.c_str()));
    separator = ',';
  }
  return result;
}

}  // namespace FW51
