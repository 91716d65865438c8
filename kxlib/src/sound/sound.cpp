#include "sound/sound.h"

#include "core/asset_manager.h"
#include "core/file.h"
#include "core/format.h"
#include "platform/platform_data.h"

namespace FW51 {
namespace {

constexpr const char* kNoValidSoundFile = "TSound Loader: No valid sound file found: %s";
constexpr const char* kGroupOption = "group=";
constexpr const char* kInMemoryOption = "inmemory";

}  // namespace

const void* TSound::ClassId() { return reinterpret_cast<const void*>(&TSound::ClassId); }

TSound::TSound(const str& fileName, int type, bool inMemory)
    : type(type), name(fileName), inMemory(inMemory) {}

const char* TSound::GetClassName() const { return "TSound"; }

bool TSound::IsKindOf(const void* classId) const {
  return classId == ClassId() || TAsset::IsKindOf(classId);
}

bool TSound::IsA(const void* classId) const { return IsKindOf(classId); }

str TSound::FindFile(const str& name) { return FileExists(name) ? name : str(); }

std::shared_ptr<TSound> TSound::Get(const str& fullName, bool loadNow) {
  if (fullName.IsEmpty()) return nullptr;

  int type = 0;
  bool inMemory = false;
  str baseName = fullName;
  const int question = fullName.FindChar('?');
  if (question >= 0) {
    const str options = fullName.Mid(question + 1);
    const str group(kGroupOption);
    const int at = options.Find(group);
    if (at >= 0) type = options.ToInt(at + group.Length());
    inMemory = options.Find(kInMemoryOption) >= 0;
    baseName = fullName.Mid(0, question);
  }

  TAssetManager* manager = TAssetManager::GetInstance();
  if (manager) {
    std::shared_ptr<TAsset> cached = manager->GetAsset(fullName);
    if (cached && cached->IsKindOf(ClassId())) return std::static_pointer_cast<TSound>(cached);
  }

  const str fileName = FindFile(baseName);
  if (fileName.IsEmpty()) return nullptr;
  auto sound = std::make_shared<TSound>(fileName, type, inMemory);
  if (manager) manager->AddAsset(fullName, sound, false);
  if (!loadNow) {
    sound->Reload(false);
  } else if (sound->GetState() == kNotLoaded) {
    sound->Load();
  }
  return sound;
}

bool TSound::DoLoad() {
  // The decoders come as sound data sources; until one accepts the file, nothing can load.
  TPlatformData::DebugOut(Format(kNoValidSoundFile, name));
  return false;
}

}  // namespace FW51
