#include "core/pack_file.h"

#include <algorithm>
#include <cstring>

#include "core/directory_iterator.h"
#include "core/flat_file.h"
#include "core/mutex.h"

namespace FW51 {
namespace {

// Each directory record takes at least its length byte, its offset and its size.
constexpr uint32_t kMinRecordBytes = 1 + 4 + 4;
constexpr uint32_t kHeaderBytes = 8;

struct TPackList {
  TMutex mutex;
  std::vector<str> paths;
};

// Created on first use, destroyed at process exit.
TPackList& Packs() {
  static TPackList packs;
  return packs;
}

class TPackLock {
 public:
  TPackLock() { Packs().mutex.Lock(-1); }
  ~TPackLock() { Packs().mutex.Unlock(); }
  TPackLock(const TPackLock&) = delete;
  TPackLock& operator=(const TPackLock&) = delete;
};

uint32_t ReadLE32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

void AppendLE32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

bool ReadExact(TFile& file, void* buffer, unsigned count) {
  return count == 0 || file.Read(buffer, count) == static_cast<int>(count);
}

struct TPackRecord {
  str name;
  uint32_t offset;
  uint32_t size;
};

// The whole directory, or false when the pack is not one or its directory is cut short.
bool ReadDirectory(TFile& pack, std::vector<TPackRecord>& records) {
  char magic[4] = {'X', 'X', 'X', 'X'};
  pack.Read(magic, sizeof magic);
  if (memcmp(magic, kPackMagic, sizeof magic) != 0) return false;
  uint8_t word[4];
  if (!ReadExact(pack, word, sizeof word)) return false;
  const uint32_t count = ReadLE32(word);
  // A count the file cannot hold is a damaged pack, not a reason to loop for ever.
  const uint32_t length = static_cast<uint32_t>(pack.GetLength());
  if (length < kHeaderBytes || count > (length - kHeaderBytes) / kMinRecordBytes) return false;
  records.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t nameLength = 0;
    char name[256];
    uint8_t range[8];
    if (!ReadExact(pack, &nameLength, 1) || !ReadExact(pack, name, nameLength) ||
        !ReadExact(pack, range, sizeof range)) {
      return false;
    }
    str key(name, nameLength);
    key.ToLower();
    records.push_back({key, ReadLE32(range), ReadLE32(range + 4)});
  }
  return true;
}

}  // namespace

void MountPacks(str folder, TFileMap& map) {
  std::vector<std::string> names;
  TDirectoryIterator listing(folder);
  str entry;
  while (listing.Next(entry)) {
    std::string name = entry.c_str();
    if (name.find(kPackExtension) != std::string::npos) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    MountPack(map, str("::") + folder + "/" + str(name.c_str()));
  }
}

bool MountPack(TFileMap& map, str packPath) {
  // The directory is read before the pack-list lock is taken: opening the pack resolves its
  // path through the file map, whose lock comes first.
  TFile pack;
  if (!pack.Open(packPath, kFileModeRead)) return false;
  std::vector<TPackRecord> records;
  if (!ReadDirectory(pack, records)) return false;
  pack.Close();

  int index = 0;
  {
    // A pack mounted again (a later scan of the same folder) keeps its index.
    TPackLock lock;
    std::vector<str>& paths = Packs().paths;
    const auto known = std::find(paths.begin(), paths.end(), packPath);
    index = static_cast<int>(known - paths.begin());
    if (known == paths.end()) paths.push_back(packPath);
  }
  for (const TPackRecord& record : records) {
    // Excluded keys stay hidden whether they come loose or packed.
    if (record.name.IsEmpty() || IsExcluded(record.name)) continue;
    map[record.name] = {TFileKind::kPack, TFlatFile::MakeName(index, record.offset, record.size)};
  }
  return true;
}

bool GetPackPath(int index, str& path) {
  TPackLock lock;
  if (index < 0 || index >= static_cast<int>(Packs().paths.size())) return false;
  path = Packs().paths[index];
  return true;
}

int GetPackCount() {
  TPackLock lock;
  return static_cast<int>(Packs().paths.size());
}

bool BuildPack(const std::vector<TPackSource>& entries, std::string& out) {
  out.clear();
  uint64_t directoryEnd = kHeaderBytes;
  for (const TPackSource& entry : entries) {
    if (entry.name.empty() || entry.name.size() > 255) return false;
    directoryEnd += 1 + entry.name.size() + 8;
  }
  uint64_t dataEnd = directoryEnd;
  for (const TPackSource& entry : entries) dataEnd += entry.bytes.size();
  if (dataEnd > UINT32_MAX) return false;

  out.reserve(dataEnd);
  out.append(kPackMagic, sizeof kPackMagic);
  AppendLE32(out, static_cast<uint32_t>(entries.size()));
  uint64_t offset = directoryEnd;
  for (const TPackSource& entry : entries) {
    out.push_back(static_cast<char>(entry.name.size()));
    out.append(entry.name);
    AppendLE32(out, static_cast<uint32_t>(offset));
    AppendLE32(out, static_cast<uint32_t>(entry.bytes.size()));
    offset += entry.bytes.size();
  }
  for (const TPackSource& entry : entries) out.append(entry.bytes);
  return true;
}

}  // namespace FW51
