#pragma once
// The container of an F3D model file: the whole file is one F3dFile message, read within fixed
// limits; its skeletal animations, cameras, meshes, skins and models (those with a skeleton)
// become the container's objects, each but the cameras registered as "base<name>".
#include <cstddef>
#include <cstdint>

#include "models/container_file.h"

namespace FwProtoBuf {
class F3dFile;
}

namespace FW51 {

class TF3dFile : public TContainerFileImpl {
 public:
  // Larger files are refused; so is nesting deeper than this many messages.
  static constexpr size_t kMaxFileBytes = 64u << 20;
  static constexpr int kMaxNesting = 64;

  explicit TF3dFile(const str& fileName);
  ~TF3dFile() override;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  // Reads the file (the name without its options) and builds its objects, after emptying the
  // lists; a failure (missing, short, too large or unparsable file) is traced and builds
  // nothing. Called directly on a container already loaded or failed, answers from its state.
  bool DoLoad() override;

  // Parses a whole file within the limits, required fields checked; false on any fault.
  static bool Parse(const uint8_t* data, size_t size, FwProtoBuf::F3dFile& file);
  // Builds the objects of a parsed file into the lists, in the order meshes rely on: skeletal
  // animations, cameras, meshes, skins, then models.
  void BuildObjects(const FwProtoBuf::F3dFile& file);
};

}  // namespace FW51
