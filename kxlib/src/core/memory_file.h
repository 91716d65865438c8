#pragma once
// A read-only block of memory registered under a name (AddMemoryFile). Its native form is
// "&address,size" in decimal.
#include <cstdint>

#include "core/file_data.h"

namespace FW51 {

class TMemoryFile : public TFileData {
 public:
  TMemoryFile() = default;

  // The native form of a block: "&address,size".
  static str MakeName(const void* data, unsigned size);

  // Fails for the writing modes and for a malformed name or a null address.
  bool Open(str path, int mode) override;
  void Close() override;
  void Unget() override;
  void Seek(uint32_t offset, int origin) override;
  int GetLength() override;
  int Tell() override;
  int Read(void* buffer, unsigned count) override;
  int Write(const void* buffer, unsigned count) override;  // always 0
  bool IsEOF() override;

 private:
  const uint8_t* mData = nullptr;  // not owned
  uint32_t mPosition = 0;
  uint32_t mSize = 0;
  int mMode = 0;
};

}  // namespace FW51
