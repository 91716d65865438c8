#pragma once
// A read-only entry of a mounted pack file, read through its own handle on the pack. Its native
// form is "@pack:offset,size" in decimal.
#include <cstdint>

#include "core/file.h"
#include "core/file_data.h"

namespace FW51 {

class TFlatFile : public TFileData {
 public:
  TFlatFile() = default;
  ~TFlatFile() override;

  // The native form of a pack entry: "@index:offset,size".
  static str MakeName(int packIndex, uint32_t offset, uint32_t size);

  // Opens the pack for reading whatever the mode; an entry opened for writing stores nothing.
  bool Open(str path, int mode) override;
  void Close() override;
  void Unget() override;
  void Seek(uint32_t offset, int origin) override;
  int GetLength() override;
  int Tell() override;
  // Clipped to the entry; counts only the bytes that came from the pack.
  int Read(void* buffer, unsigned count) override;
  int Write(const void* buffer, unsigned count) override;  // always 0
  bool IsEOF() override;

 private:
  TFile mPack;
  int mMode = 0;
  uint32_t mOffset = 0;
  uint32_t mSize = 0;
  uint32_t mPosition = 0;
  bool mEOF = false;
};

}  // namespace FW51
