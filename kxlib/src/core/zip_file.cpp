// Zip extraction into the writable areas. The archive is read through the file layer, so it may
// be a disk file, a memory file or a pack entry.
#include <minizip/unzip.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/file.h"

namespace FW51 {
namespace {

constexpr unsigned kNameBufferBytes = 1024;
// Caps against archives that unpack to far more than they hold.
constexpr uint64_t kMaxEntryBytes = 64u << 20;
constexpr uint64_t kMaxArchiveBytes = 512u << 20;

voidpf ZipOpen(voidpf, const char* path, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  return FileOpenCStr(path, kFileModeRead);
}

uLong ZipRead(voidpf, voidpf stream, void* buffer, uLong size) {
  if (size > INT_MAX) size = INT_MAX;
  const int got = FileRead(static_cast<TFile*>(stream), buffer, static_cast<unsigned>(size));
  return got > 0 ? static_cast<uLong>(got) : 0;
}

uLong ZipWrite(voidpf, voidpf, const void*, uLong) { return 0; }

long ZipTell(voidpf, voidpf stream) { return FileTell(static_cast<TFile*>(stream)); }

long ZipSeek(voidpf, voidpf stream, uLong offset, int origin) {
  TFile* file = static_cast<TFile*>(stream);
  if (offset > INT_MAX) return -1;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      FileSeek(file, static_cast<int>(offset), kSeekFromStart);
      return FileTell(file) == static_cast<long>(offset) ? 0 : -1;
    case ZLIB_FILEFUNC_SEEK_CUR:
      FileSeek(file, static_cast<int>(offset), kSeekFromCurrent);
      return 0;
    case ZLIB_FILEFUNC_SEEK_END:
      FileSeek(file, static_cast<int>(offset), kSeekFromEnd);
      return 0;
    default:
      return -1;
  }
}

int ZipClose(voidpf, voidpf stream) {
  FileClose(static_cast<TFile*>(stream));
  return 0;
}

int ZipError(voidpf, voidpf stream) { return FileError(static_cast<TFile*>(stream)) ? 1 : 0; }

class TZipReader {
 public:
  explicit TZipReader(const str& archive) {
    zlib_filefunc_def io{ZipOpen, ZipRead, ZipWrite, ZipTell, ZipSeek, ZipClose, ZipError, nullptr};
    mZip = unzOpen2(archive.c_str(), &io);
  }
  ~TZipReader() {
    if (mZip) unzClose(mZip);
  }
  TZipReader(const TZipReader&) = delete;
  TZipReader& operator=(const TZipReader&) = delete;

  unzFile Get() const { return mZip; }

 private:
  unzFile mZip = nullptr;
};

struct TEntryInfo {
  std::string name;
  uint64_t size = 0;
  bool isFolder = false;
};

bool ReadEntryInfo(unzFile zip, TEntryInfo& out) {
  unz_file_info64 info;
  char name[kNameBufferBytes];
  if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return false;
  }
  // A name cut short by the buffer would be written under another name.
  if (info.size_filename >= sizeof name) return false;
  out.name.assign(name, info.size_filename);
  out.size = info.uncompressed_size;
  out.isFolder = !out.name.empty() && out.name.back() == '/';
  return true;
}

// Entry names stay below the destination: relative, '/' separated, without "..".
bool IsSafeEntryName(std::string_view name) {
  return !name.empty() && name.front() != '/' && name.find('\\') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Checks every entry before anything is written: names, sizes, and the whole.
bool CheckEntries(unzFile zip) {
  uint64_t total = 0;
  for (int status = unzGoToFirstFile(zip); status != UNZ_END_OF_LIST_OF_FILE;
       status = unzGoToNextFile(zip)) {
    TEntryInfo entry;
    if (status != UNZ_OK || !ReadEntryInfo(zip, entry)) return false;
    if (entry.isFolder) continue;
    if (!IsSafeEntryName(entry.name) || entry.size > kMaxEntryBytes) return false;
    total += entry.size;
    if (total > kMaxArchiveBytes) return false;
  }
  return true;
}

// The path as the file system will see it, links followed as far as the path exists.
std::string RealPath(const std::string& native) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::weakly_canonical(native, ec);
  return ec ? std::string() : path.string();
}

// The joined path must stay below the destination even through links.
bool StaysBelow(const std::string& destinationNative, const str& target) {
  const std::string destination = RealPath(destinationNative);
  const std::string native = RealPath(GetNativePath(target, 0).c_str());
  return !destination.empty() && !native.empty() && native.size() > destination.size() &&
         native.compare(0, destination.size(), destination) == 0;
}

// Reads the current entry whole; true only when every byte arrived and the checksum matched.
bool ReadEntry(unzFile zip, uint64_t size, std::vector<char>& buffer) {
  if (buffer.size() < size) buffer.resize(size);
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  uint64_t done = 0;
  while (done < size) {
    const unsigned chunk = static_cast<unsigned>(std::min<uint64_t>(size - done, INT_MAX));
    const int got = unzReadCurrentFile(zip, buffer.data() + done, chunk);
    if (got <= 0) break;
    done += static_cast<uint64_t>(got);
  }
  // Closing checks the CRC once the whole entry was read.
  const int closed = unzCloseCurrentFile(zip);
  return done == size && closed == UNZ_OK;
}

bool WriteEntry(const str& target, const std::vector<char>& buffer, uint64_t size) {
  TFile out;
  if (!out.Open(target, kFileModeWrite)) return false;
  return size == 0 ||
         out.Write(buffer.data(), static_cast<unsigned>(size)) == static_cast<int>(size);
}

}  // namespace

bool UnzipFile(str archive, str destination) {
  if (GetNativePath(archive, 1).IsEmpty() || !IsWritablePath(destination)) return false;
  const std::string destinationNative = GetNativePath(destination, 0).c_str();
  if (destinationNative.empty()) return false;
  TZipReader reader(archive);
  unzFile zip = reader.Get();
  if (!zip || !CheckEntries(zip)) return false;

  std::vector<char> buffer;
  for (int status = unzGoToFirstFile(zip); status != UNZ_END_OF_LIST_OF_FILE;
       status = unzGoToNextFile(zip)) {
    TEntryInfo entry;
    if (status != UNZ_OK || !ReadEntryInfo(zip, entry)) return false;
    if (entry.isFolder) continue;
    const str target = destination + str(entry.name.c_str());
    if (!StaysBelow(destinationNative, target)) return false;
    if (!ReadEntry(zip, entry.size, buffer)) return false;
    if (!WriteEntry(target, buffer, entry.size)) return false;
  }
  return true;
}

}  // namespace FW51
