#pragma once
// A growable buffer in memory, the back end of a handle opened on "buffer:". Its content is
// reached through GetBuffer (GetLength bytes) while the handle is open.
#include <cstdint>

#include "core/file_data.h"

namespace FW51 {

class TStringFileData : public TFileData {
 public:
  TStringFileData() = default;
  ~TStringFileData() override;

  // Discards any earlier content; the path is not used.
  bool Open(str path, int mode) override;
  void Close() override;
  void Unget() override;
  void Seek(uint32_t offset, int origin) override;
  int GetLength() override;
  int Tell() override;
  int Read(void* buffer, unsigned count) override;
  // Grows the buffer to twice its size (plus twice count when that is still too small).
  int Write(const void* buffer, unsigned count) override;
  bool IsEOF() override;
  char* GetBuffer() override;

  uint32_t GetCapacity() const { return mCapacity; }

 private:
  int mMode = 0;
  char* mBuffer = nullptr;  // owned, null while empty
  uint32_t mCapacity = 0;
  uint32_t mLength = 0;    // never more than the capacity
  uint32_t mPosition = 0;  // never more than the length
  bool mEOF = true;
};

}  // namespace FW51
