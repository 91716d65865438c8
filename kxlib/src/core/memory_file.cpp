#include "core/memory_file.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace FW51 {

str TMemoryFile::MakeName(const void* data, unsigned size) {
  return str::Format("&%lu,%lu", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(data)),
                     static_cast<unsigned long>(size));
}

bool TMemoryFile::Open(str path, int mode) {
  Close();
  mMode = mode;
  if (mode >= kFileModeWrite) return false;
  const char* text = path.c_str();
  if (*text != '&') return false;
  char* end = nullptr;
  const unsigned long long address = strtoull(text + 1, &end, 10);
  if (address == 0) return false;
  if (*end != ',') {
    Close();
    return false;
  }
  const unsigned long long size = strtoull(end + 1, nullptr, 10);
  mData = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
  mSize = static_cast<uint32_t>(size > UINT32_MAX ? UINT32_MAX : size);
  mPosition = 0;
  return true;
}

void TMemoryFile::Close() {
  mData = nullptr;
  mPosition = 0;
  mSize = 0;
}

void TMemoryFile::Unget() { Seek(static_cast<uint32_t>(-1), kSeekFromCurrent); }

void TMemoryFile::Seek(uint32_t offset, int origin) {
  uint32_t position = mPosition;
  switch (origin) {
    case kSeekFromCurrent:
      position = mPosition + offset;
      break;
    case kSeekFromStart:
      position = offset;
      break;
    case kSeekFromEnd:
      position = mSize + offset;
      break;
    default:
      break;
  }
  mPosition = position > mSize ? mSize : position;
}

int TMemoryFile::GetLength() { return static_cast<int>(mSize > INT_MAX ? INT_MAX : mSize); }

int TMemoryFile::Tell() { return static_cast<int>(mPosition > INT_MAX ? INT_MAX : mPosition); }

int TMemoryFile::Read(void* buffer, unsigned count) {
  // Compared in 64 bits: position + count must not wrap past the clip.
  if (uint64_t{mPosition} + count > mSize) count = mSize - mPosition;
  if (count > INT_MAX) count = INT_MAX;
  if (count == 0 || !buffer || !mData) return 0;
  memcpy(buffer, mData + mPosition, count);
  mPosition += count;
  return static_cast<int>(count);
}

int TMemoryFile::Write(const void*, unsigned) { return 0; }

bool TMemoryFile::IsEOF() { return mPosition == mSize; }

}  // namespace FW51
