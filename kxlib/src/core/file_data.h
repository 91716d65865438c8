#pragma once
// The back end of a file handle: whatever holds the bytes of an open TFile (a disk file, a block
// of memory, a growable buffer, an entry of a pack file). Positions, lengths and sizes are
// unsigned 32-bit byte counts; a seek never moves past the end, a read past the end delivers
// only what is there. Back ends write no messages: failures are results.
#include <cstdint>

#include "core/str.h"

namespace FW51 {

// Open modes of TFile::Open and the back ends.
inline constexpr int kFileModeRead = 0;        // read only
inline constexpr int kFileModeWrite = 1;       // create or truncate
inline constexpr int kFileModeAppend = 2;      // create, write at the end
inline constexpr int kFileModeReadUpdate = 3;  // read and write an existing file

// Seek origins, the same for every back end (not the stdio values).
inline constexpr int kSeekFromCurrent = 0;
inline constexpr int kSeekFromStart = 1;
inline constexpr int kSeekFromEnd = 2;

class TFileData {
 public:
  TFileData() = default;
  virtual ~TFileData();
  TFileData(const TFileData&) = delete;
  TFileData& operator=(const TFileData&) = delete;

  // Opens the back end on its native form (a path, "&address,size", "@pack:offset,size").
  virtual bool Open(str path, int mode) = 0;
  virtual void Close() = 0;
  // Steps back one byte so that the last byte read is read again.
  virtual void Unget() = 0;
  // offset is added in unsigned 32-bit arithmetic, so a negative offset passed as int wraps.
  virtual void Seek(uint32_t offset, int origin) = 0;
  virtual int GetLength() = 0;
  virtual int Tell() = 0;
  // Bytes delivered; fewer than count at the end, 0 when closed.
  virtual int Read(void* buffer, unsigned count) = 0;
  // Bytes stored; 0 for read-only back ends.
  virtual int Write(const void* buffer, unsigned count) = 0;
  virtual bool IsEOF() = 0;
  // The back end's own bytes; null for every back end but the growable memory file.
  virtual char* GetBuffer();
};

}  // namespace FW51
