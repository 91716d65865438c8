#include "core/disk_file_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace FW51 {
namespace {

// Files the engine creates hold the player's data: only the player may read them.
constexpr mode_t kCreatedFileMode = 0600;

struct TStreamMode {
  const char* stdioMode;
  int openFlags;
};

TStreamMode StreamModeOf(int mode) {
  switch (mode) {
    case kFileModeWrite:
      return {"w", O_WRONLY | O_CREAT | O_TRUNC};
    case kFileModeAppend:
      return {"a", O_WRONLY | O_CREAT | O_APPEND};
    case kFileModeReadUpdate:
      return {"r+", O_RDWR};
    default:
      return {"r", O_RDONLY};
  }
}

}  // namespace

TDiskFileData::~TDiskFileData() { Close(); }

bool TDiskFileData::Open(str path, int mode) {
  Close();
  if (path.IsEmpty()) return false;
  const TStreamMode streamMode = StreamModeOf(mode);
  const int fd = ::open(path.c_str(), streamMode.openFlags | O_CLOEXEC, kCreatedFileMode);
  if (fd < 0) return false;
  mFile = fdopen(fd, streamMode.stdioMode);
  if (!mFile) {
    ::close(fd);
    return false;
  }
  mLastByte = -1;
  return true;
}

void TDiskFileData::Close() {
  if (mFile) fclose(mFile);
  mFile = nullptr;
  mLastByte = -1;
}

void TDiskFileData::Unget() {
  if (mFile && mLastByte != -1) ungetc(mLastByte, mFile);
  mLastByte = -1;
}

void TDiskFileData::Seek(uint32_t offset, int origin) {
  if (!mFile) return;
  // Relative origins take the offset as signed, so that -1 steps back.
  switch (origin) {
    case kSeekFromCurrent:
      fseek(mFile, static_cast<int32_t>(offset), SEEK_CUR);
      break;
    case kSeekFromEnd:
      fseek(mFile, static_cast<int32_t>(offset), SEEK_END);
      break;
    default:
      fseek(mFile, static_cast<long>(offset), SEEK_SET);
      break;
  }
  // A seek drops pushed-back bytes; the byte before the new position is not the last one read.
  mLastByte = -1;
}

int TDiskFileData::GetLength() {
  if (!mFile) return 0;
  // A folder opens for reading but holds no bytes: its end offset is no size (on ext4 it is
  // 2 GiB), and a reader would allocate that much.
  struct stat info;
  if (fstat(fileno(mFile), &info) == 0 && S_ISDIR(info.st_mode)) return 0;
  const long here = ftell(mFile);
  fseek(mFile, 0, SEEK_END);
  const long length = ftell(mFile);
  if (here >= 0) fseek(mFile, here, SEEK_SET);
  return length < 0 ? 0 : static_cast<int>(length > INT_MAX ? INT_MAX : length);
}

int TDiskFileData::Tell() {
  if (!mFile) return 0;
  const long here = ftell(mFile);
  return here < 0 ? 0 : static_cast<int>(here > INT_MAX ? INT_MAX : here);
}

int TDiskFileData::Read(void* buffer, unsigned count) {
  if (!mFile || count == 0 || !buffer) return 0;
  if (count > INT_MAX) count = INT_MAX;
  const size_t got = fread(buffer, 1, count, mFile);
  if (got == 0) return 0;
  mLastByte = static_cast<const unsigned char*>(buffer)[got - 1];
  return static_cast<int>(got);
}

int TDiskFileData::Write(const void* buffer, unsigned count) {
  if (!mFile || count == 0 || !buffer) return 0;
  if (count > INT_MAX) count = INT_MAX;
  return static_cast<int>(fwrite(buffer, 1, count, mFile));
}

bool TDiskFileData::IsEOF() { return !mFile || feof(mFile) != 0; }

}  // namespace FW51
