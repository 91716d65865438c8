#include "core/flat_file.h"

#include <climits>
#include <cstdlib>

#include "core/pack_file.h"

namespace FW51 {

str TFlatFile::MakeName(int packIndex, uint32_t offset, uint32_t size) {
  return str::Format("@%d:%ld,%ld", packIndex, static_cast<long>(offset), static_cast<long>(size));
}

TFlatFile::~TFlatFile() { mPack.Close(); }

bool TFlatFile::Open(str path, int mode) {
  Close();
  const char* text = path.c_str();
  if (*text != '@') return false;
  char* end = nullptr;
  const long index = strtol(text + 1, &end, 10);
  if (*end != ':' || index < 0 || index > INT_MAX) return false;
  // The pack-list lock is left inside GetPackPath, before the pack's path is resolved.
  str packPath;
  if (!GetPackPath(static_cast<int>(index), packPath)) return false;
  if (!mPack.Open(packPath, kFileModeRead)) return false;
  const unsigned long long offset = strtoull(end + 1, &end, 10);
  if (*end != ',') {
    Close();
    return false;
  }
  const unsigned long long size = strtoull(end + 1, nullptr, 10);
  mOffset = static_cast<uint32_t>(offset > UINT32_MAX ? UINT32_MAX : offset);
  mSize = static_cast<uint32_t>(size > UINT32_MAX ? UINT32_MAX : size);
  mMode = mode;
  mEOF = false;
  mPack.Seek(static_cast<int>(mOffset), kSeekFromStart);
  mPosition = 0;
  return true;
}

void TFlatFile::Close() {
  mSize = 0;
  mPosition = 0;
  mPack.Close();
  mEOF = true;
}

void TFlatFile::Unget() {
  if (mPosition == 0) return;
  --mPosition;
  // Seeking the pack again gives the right byte even when the pack handle has no byte to push
  // back (after a seek).
  mPack.Seek(static_cast<int>(uint64_t{mOffset} + mPosition), kSeekFromStart);
  mEOF = false;
}

void TFlatFile::Seek(uint32_t offset, int origin) {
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
  if (position > mSize) {
    mPosition = mSize;
  } else {
    mPosition = position;
    mEOF = false;
  }
  mPack.Seek(static_cast<int>(uint64_t{mOffset} + mPosition), kSeekFromStart);
}

int TFlatFile::GetLength() { return static_cast<int>(mSize > INT_MAX ? INT_MAX : mSize); }

int TFlatFile::Tell() { return static_cast<int>(mPosition > INT_MAX ? INT_MAX : mPosition); }

int TFlatFile::Read(void* buffer, unsigned count) {
  if (uint64_t{mPosition} + count > mSize) {
    mEOF = true;
    count = mSize - mPosition;
  }
  if (count > INT_MAX) count = INT_MAX;
  if (count == 0 || !buffer) return 0;
  // An entry reaching past the end of its pack delivers what the pack has.
  // A short read ends the entry there, so that read loops waiting for the end stop.
  const int got = mPack.Read(buffer, count);
  if (got < static_cast<int>(count)) mEOF = true;
  if (got <= 0) return 0;
  mPosition += static_cast<uint32_t>(got);
  return got;
}

int TFlatFile::Write(const void*, unsigned) { return 0; }

bool TFlatFile::IsEOF() { return mEOF; }

}  // namespace FW51
