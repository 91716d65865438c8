/*
 * Serves reads, writes and seeks from one heap array, with a single position shared by reading and
 * writing. The position never passes the length, nor the length the capacity; the clipping and
 * copying below rely on both. Open starts with Close, so an opened handle is empty with the end
 * flag clear, while a closed one has it set.
 */
#include "core/string_file_data.h"

#include <climits>
#include <cstring>

namespace FW51 {

TStringFileData::~TStringFileData() { delete[] mBuffer; }

bool TStringFileData::Open(str, int mode) {
  Close();
  mEOF = false;
  mMode = mode;
  return true;
}

void TStringFileData::Close() {
  delete[] mBuffer;
  mBuffer = nullptr;
  mMode = 0;
  mCapacity = 0;
  mLength = 0;
  mPosition = 0;
  mEOF = true;
}

void TStringFileData::Unget() {
  // The offset wraps in 32 bits to a step of minus one: position 3 becomes 2. From 0 it wraps past
  // the length, and Seek clips it to the end.
  Seek(static_cast<uint32_t>(-1), kSeekFromCurrent);
  mEOF = false;
}

void TStringFileData::Seek(uint32_t offset, int origin) {
  uint32_t position = mPosition;
  switch (origin) {
    case kSeekFromCurrent:
      position = mPosition + offset;
      break;
    case kSeekFromStart:
      position = offset;
      break;
    case kSeekFromEnd:
      position = mLength + offset;
      break;
    default:
      break;
  }
  if (position > mLength) {
    mPosition = mLength;
  } else {
    mPosition = position;
    mEOF = false;
  }
}

int TStringFileData::GetLength() { return static_cast<int>(mLength > INT_MAX ? INT_MAX : mLength); }

int TStringFileData::Tell() { return static_cast<int>(mPosition > INT_MAX ? INT_MAX : mPosition); }

int TStringFileData::Read(void* buffer, unsigned count) {
  // The flag is set only when more is asked for than remains: with 3 bytes left, reading exactly 3
  // leaves it clear.
  if (uint64_t{mPosition} + count > mLength) {
    mEOF = true;
    count = mLength - mPosition;
  }
  if (count > INT_MAX) count = INT_MAX;
  if (count == 0 || !buffer) return 0;
  memcpy(buffer, mBuffer + mPosition, count);
  mPosition += count;
  return static_cast<int>(count);
}

int TStringFileData::Write(const void* buffer, unsigned count) {
  if (count == 0 || !buffer) return 0;
  if (count > INT_MAX) count = INT_MAX;
  // In 64 bits: a buffer of 4 GiB or more is refused rather than wrapped.
  const uint64_t need = uint64_t{mPosition} + count;
  if (need > UINT32_MAX) return 0;
  if (need > mCapacity) {
    uint64_t capacity = uint64_t{mCapacity} * 2;
    // With capacity 20, a write of 100 at position 12 needs 112; 40 is too small, so the capacity
    // becomes 240.
    if (capacity < need) capacity += uint64_t{count} * 2;
    if (capacity > UINT32_MAX) capacity = UINT32_MAX;
    char* grown = new char[capacity];
    if (mLength) memcpy(grown, mBuffer, mLength);
    delete[] mBuffer;
    mBuffer = grown;
    mCapacity = static_cast<uint32_t>(capacity);
  }
  memcpy(mBuffer + mPosition, buffer, count);
  mPosition += count;
  if (mPosition > mLength) mLength = mPosition;
  return static_cast<int>(count);
}

bool TStringFileData::IsEOF() { return mEOF; }

char* TStringFileData::GetBuffer() { return mBuffer; }

}  // namespace FW51
