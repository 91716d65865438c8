#pragma once
// The container of a COLLADA document (".dae"): the file is parsed as XML, its "COLLADA" root
// imported, and every camera, mesh, model and animation the import built is registered as
// "base<name>". A document that imports only in part is kept in part, in the failed state.
#include <cstddef>

#include "models/container_file.h"

namespace FW51 {

class TDaeFile : public TContainerFileImpl {
 public:
  // Larger files are refused unread.
  static constexpr size_t kMaxFileBytes = 32u << 20;

  explicit TDaeFile(const str& fileName);
  ~TDaeFile() override;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  // Reads and imports the file (the name without its options) after emptying the lists; true
  // when the whole import succeeded. A file that cannot be opened, is too large, has no root
  // element or no "COLLADA" root builds nothing and traces a line. Called directly on a
  // container already loaded or failed, answers from its state.
  bool DoLoad() override;
};

}  // namespace FW51
