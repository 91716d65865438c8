#pragma once
// A sound asset: a named sound file with its sound type (volume group) and whether its decoded
// data is kept in memory rather than streamed from the file.
#include <memory>

#include "core/asset.h"
#include "core/str.h"

namespace FW51 {

class TSoundDataSource;
class TSoundInstance;

class TSound : public TAsset {
 public:
  // The sound of a name with options ("group=<n>": the sound type, "inmemory"); a cached sound
  // of the same full name is shared. Null for an empty name or when no file is found. Loaded
  // at once only when loadNow, else at its first use.
  static std::shared_ptr<TSound> Get(const str& name, bool loadNow);
  // The asset manager's rows for sound files: "ogg", "spx" and "caf".
  static void RegisterAssetLoaders();

  // fileName: the sound file found for the name.
  TSound(const str& fileName, int type, bool inMemory);
  ~TSound() override;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  // Makes the data source; a file no source reads fails with a trace line.
  bool DoLoad() override;

  static const void* ClassId();

  // A new playing instance (loaded first when needed), registered with the sound manager and
  // at the volume of its type; fadeIn in seconds, 0 none. Null when the sound failed to load.
  std::shared_ptr<TSoundInstance> Play(bool loop, float fadeIn);
  // Pauses or resumes every live instance of this sound.
  void Pause(bool pause);
  // Stops and unregisters every live instance of this sound.
  void Stop();
  // Seconds; loads the sound first when needed; 0 when it failed to load.
  float GetDuration();

  // The sound file's name, with its extension.
  const str& GetName() const { return name; }
  int GetType() const { return type; }
  bool IsInMemory() const { return inMemory; }
  // Null before loading and after a failed load.
  const std::shared_ptr<TSoundDataSource>& GetDataSource() const { return dataSource; }

  // The file a sound name stands for (TSoundDataSourceBuilder::FindFile).
  static str FindFile(const str& name);

 private:
  int type = 0;
  str name;
  bool inMemory = false;
  std::shared_ptr<TSoundDataSource> dataSource;
};

}  // namespace FW51
