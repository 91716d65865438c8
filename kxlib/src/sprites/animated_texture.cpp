#include "sprites/animated_texture.h"

#include "core/asset_manager.h"
#include "core/file.h"
#include "core/format.h"
#include "platform/platform_data.h"

namespace FW51 {
namespace {

constexpr const char* kCannotRead =
    "TAnimatedTexture: cannot load %s: no animation file reader is available";

// The value of "key" ("image=") in the options after the first "?", up to "," or "?".
str OptionValue(const str& name, const str& key) {
  const int question = name.FindChar('?');
  if (question < 0) return str();
  const int at = name.Find(key, 0, question);
  if (at < 0) return str();
  const str rest = name.Mid(at + key.Length());
  const int end = rest.FindFirstOf(",?");
  return end < 0 ? rest : rest.Mid(0, end);
}

bool HasOption(const str& name, const char* option) {
  const int question = name.FindChar('?');
  return question >= 0 && name.Find(option, 0, question) >= 0;
}

bool EndsWith(const str& text, const char* suffix) {
  const str tail(suffix);
  const int length = text.Length();
  return length >= tail.Length() && text.Mid(length - tail.Length()) == tail;
}

}  // namespace

const void* TAnimatedTexture::ClassId() {
  return reinterpret_cast<const void*>(&TAnimatedTexture::ClassId);
}

TAnimatedTexture::TAnimatedTexture(const str& textureName) : textureName(textureName) {}

const char* TAnimatedTexture::GetClassName() const { return "TAnimatedTexture"; }

bool TAnimatedTexture::IsKindOf(const void* classId) const {
  return classId == ClassId() || TAsset::IsKindOf(classId);
}

bool TAnimatedTexture::IsA(const void* classId) const { return IsKindOf(classId); }

str TAnimatedTexture::ResolveName(const str& name) {
  const int question = name.FindChar('?');
  str base = question < 0 ? name : name.Mid(0, question);
  const str options = question < 0 ? str() : name.Mid(question);
  base.ToLower();
  if (!EndsWith(base, ".xml") && !EndsWith(base, ".ani")) base.Append(".xml");
  if (!FileExists(base)) {
    base.Replace(".xml", ".ani");
    if (!FileExists(base)) return str();
  }
  return base + options;
}

std::shared_ptr<TAsset> TAnimatedTexture::Get(const str& name, bool load) {
  const str resolved = ResolveName(name);
  if (resolved.IsEmpty()) return nullptr;
  if (TAssetManager* manager = TAssetManager::GetInstance()) {
    if (std::shared_ptr<TAsset> cached = manager->GetAsset(resolved)) return cached;
  }
  return Create(resolved, load);
}

std::shared_ptr<TAnimatedTexture> TAnimatedTexture::Create(const str& name, bool load) {
  auto texture = std::make_shared<TAnimatedTexture>(name);
  if (TAssetManager* manager = TAssetManager::GetInstance()) {
    manager->AddAsset(name, texture, true);
  }
  texture->noRotate = HasOption(name, "norotate");
  texture->useFrameNames = HasOption(name, "useframename");
  texture->imageName = OptionValue(name, "image=");
  if (!HasOption(name, "proxyload")) texture->Reload(load);
  return texture;
}

bool TAnimatedTexture::DoLoad() {
  TPlatformData::DebugOut(Format(kCannotRead, textureName));
  return false;
}

}  // namespace FW51
