#pragma once
// A disk file through the standard buffered streams.
#include <cstdio>

#include "core/file_data.h"

namespace FW51 {

class TDiskFileData : public TFileData {
 public:
  TDiskFileData() = default;
  ~TDiskFileData() override;

  // path is native. Files created by a writing mode get permissions 0600.
  bool Open(str path, int mode) override;
  void Close() override;
  // Pushes the last byte read back onto the stream; a second Unget in a row does nothing.
  void Unget() override;
  void Seek(uint32_t offset, int origin) override;
  int GetLength() override;
  int Tell() override;
  int Read(void* buffer, unsigned count) override;
  int Write(const void* buffer, unsigned count) override;
  bool IsEOF() override;

 private:
  FILE* mFile = nullptr;
  int mLastByte = -1;  // final byte of the last read, -1 when none
};

}  // namespace FW51
