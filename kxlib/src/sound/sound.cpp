/*
 * Turns a sound name with options into a shared asset, opens its data source when first needed,
 * and starts playing instances on it. Get looks in the asset manager's cache before it searches
 * for a file, and stores what it creates there. Play makes one instance per call and hands it to
 * the sound manager, through which Pause and Stop later reach it.
 */
#include "sound/sound.h"

#include "core/asset_manager.h"
#include "core/format.h"
#include "core/system.h"
#include "sound/sound_data_source.h"
#include "sound/sound_instance.h"
#include "sound/sound_manager.h"

namespace FW51 {
namespace {

constexpr const char* kNoValidSoundFile = "TSound Loader: No valid sound file found: %s";
constexpr const char* kGroupOption = "group=";
constexpr const char* kInMemoryOption = "inmemory";

}  // namespace

// The function's own address serves as the type tag: it is unique to this class and needs no table
// of ids.
const void* TSound::ClassId() { return reinterpret_cast<const void*>(&TSound::ClassId); }

TSound::TSound(const str& fileName, int type, bool inMemory)
    : type(type), name(fileName), inMemory(inMemory) {}

TSound::~TSound() = default;

const char* TSound::GetClassName() const { return "TSound"; }

bool TSound::IsKindOf(const void* classId) const {
  return classId == ClassId() || TAsset::IsKindOf(classId);
}

bool TSound::IsA(const void* classId) const { return IsKindOf(classId); }

str TSound::FindFile(const str& name) { return TSoundDataSourceBuilder::FindFile(name); }

void TSound::RegisterAssetLoaders() {
  for (const char* extension : {"ogg", "spx", "caf"}) {
    TAssetManager::RegisterLoader(extension, [](const str& fileName) -> std::shared_ptr<TAsset> {
      return Get(fileName, false);
    });
  }
}

std::shared_ptr<TSound> TSound::Get(const str& fullName, bool loadNow) {
  if (fullName.IsEmpty()) return nullptr;

  int type = 0;
  bool inMemory = false;
  str baseName = fullName;
  // For "hit?group=3,inmemory" the base name is "hit", and the type is read from index 6 of the
  // options, just after "group=". Without a group the type stays 0.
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
    // The key is the full name with its options, so "hit" and "hit?inmemory" are two separate
    // sounds on one file. A cached asset of another class is passed over.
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
  // The second argument asks for streaming, the opposite of inMemory.
  dataSource = TSoundDataSourceBuilder::CreateSource(name, !inMemory);
  if (dataSource) return true;
  TSystem::DebugOut(Format(kNoValidSoundFile, name));
  return false;
}

std::shared_ptr<TSoundInstance> TSound::Play(bool loop, float fadeIn) {
  if (GetState() == kNotLoaded) Load();
  if (GetState() == kLoadFailed || !dataSource) return nullptr;
  // The instance shares ownership of the sound, so playing needs a TSound held by a shared_ptr;
  // for one that is not, the lock gives null and nothing plays.
  std::shared_ptr<TSound> self = std::static_pointer_cast<TSound>(weak_from_this().lock());
  if (!self) return nullptr;

  auto instance = std::make_shared<TSoundInstance>(self, loop);
  instance->AttachToVoice();
  TSoundManager* manager = TSoundManager::GetInstance();
  // Set before Play, so the sound starts at its type's level. Without a manager the volume is 1
  // and the instance goes unregistered, out of reach of Pause and Stop.
  instance->SetVolume(manager ? manager->GetTypeVolume(type) : 1.0f);
  instance->Play(fadeIn);
  if (manager) manager->AddInstance(instance);
  return instance;
}

void TSound::Pause(bool pause) {
  TSoundManager* manager = TSoundManager::GetInstance();
  std::shared_ptr<TSound> self = std::static_pointer_cast<TSound>(weak_from_this().lock());
  if (manager && self) manager->PauseSound(pause, self);
}

void TSound::Stop() {
  TSoundManager* manager = TSoundManager::GetInstance();
  std::shared_ptr<TSound> self = std::static_pointer_cast<TSound>(weak_from_this().lock());
  if (manager && self) manager->StopSound(self);
}

float TSound::GetDuration() {
  if (GetState() == kNotLoaded && !dataSource) Load();
  if (GetState() == kLoadFailed || !dataSource) return 0.0f;
  return static_cast<float>(dataSource->GetDuration());
}

}  // namespace FW51
