#pragma once
// A sound asset: a named sound file with its sound type (volume group) and whether its decoded
// data is kept in memory.
#include <memory>

#include "core/asset.h"
#include "core/str.h"

namespace FW51 {

class TSound : public TAsset {
 public:
  // The sound of a name with options ("group=<n>": the sound type, "inmemory"); a cached sound
  // of the same full name is shared. Null for an empty name or when no file is found. Loaded
  // at once only when loadNow, else at its first use.
  static std::shared_ptr<TSound> Get(const str& name, bool loadNow);

  // fileName: the sound file found for the name.
  TSound(const str& fileName, int type, bool inMemory);

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  bool DoLoad() override;

  static const void* ClassId();

  // The sound file's name, with its extension.
  const str& GetName() const { return name; }
  int GetType() const { return type; }
  bool IsInMemory() const { return inMemory; }

  // The file a sound name stands for: the name itself when it exists, else "".
  static str FindFile(const str& name);

 private:
  int type = 0;
  str name;
  bool inMemory = false;
};

}  // namespace FW51
