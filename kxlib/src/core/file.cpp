/*
 * Turns virtual paths into pack, memory or disk files, opens them through one handle type, and
 * changes files below the user and cache roots. Resolve is the centre: it asks the file map first,
 * then tries native paths, root prefixes and the asset prefix. BuildFileMap fills the map by
 * scanning the roots, which have to be set before it; operations that remove or move files drop
 * the entries that no longer hold. The shared state sits in one object behind FS(), with the map
 * and roots under one lock and the exclusion names under another. Where both are held, the map
 * lock is taken first.
 */
#include "core/file.h"

#include <dirent.h>
#include <json/json.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/directory_iterator.h"
#include "core/disk_file_data.h"
#include "core/flat_file.h"
#include "core/memory_file.h"
#include "core/mutex.h"
#include "core/pack_file.h"
#include "core/platform.h"
#include "core/string_file_data.h"
#include "core/system.h"

namespace FW51 {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNativePrefix = "::";
constexpr std::string_view kBufferPath = "buffer:";
constexpr std::string_view kUserPrefix = "user:";
constexpr std::string_view kCachePrefix = "cache:";
constexpr std::string_view kAssetsName = "assets";
constexpr const char* kAssetMapName = "asset_map.json";
constexpr const char* kAssetMapList = "asset";
constexpr const char* kAssetMapDest = "dest";
constexpr const char* kAssetMapSrc = "src";
constexpr const char* kExclusionList = "final.txt";
constexpr const char* kFirstPeekExclusionList = "firstpeek.txt";
constexpr const char* kActiveXSetting = "activex";
constexpr long kMaxExclusionListBytes = 100000;
// Folders the engine creates hold the player's data: only the player may enter them.
constexpr mode_t kCreatedFolderMode = 0700;

// Root prefixes in the order GetNativePath tries them.
struct TRootPrefix {
  std::string_view prefix;
  str TFolderRoots::*root;
};
// No prefix begins like another, so at most one entry can match a path.
constexpr TRootPrefix kRootPrefixes[] = {
    {"user:", &TFolderRoots::user},
    {"cache:", &TFolderRoots::cache},
    {"common:", &TFolderRoots::common},
    {"desktop:", &TFolderRoots::desktop},
};

// The roots files may be written under.
constexpr str TFolderRoots::*kWritableRoots[] = {&TFolderRoots::user, &TFolderRoots::cache};

// Folder names below an asset root that are never scanned.
constexpr std::string_view kSkippedFolders[] = {".svn", ".cvs"};

struct TFileSystem {
  // Guards map, roots and firstPeek. BuildFileMap holds it while ScanAssetFolder, LoadAssetMap and
  // FileExists lock it again on the same thread, so the mutex has to allow nested locking.
  TMutex mapMutex;
  TMutex exclusionMutex;
  TFileMap map;
  // Lower-cased keys, as ParseExclusionList adds them; lookups compare exactly.
  std::set<str> exclusions;
  TFolderRoots roots{.assets = str(kAssetsName.data())};
  bool firstPeek = false;
};

// Created on first use by any operation of this layer, destroyed at process exit.
TFileSystem& FS() {
  static TFileSystem fileSystem;
  return fileSystem;
}

// Holds a mutex for one scope, so the many early returns below cannot leave it locked.
class TLock {
 public:
  explicit TLock(TMutex& mutex) : mMutex(mutex) { mMutex.Lock(-1); }
  ~TLock() { mMutex.Unlock(); }
  TLock(const TLock&) = delete;
  TLock& operator=(const TLock&) = delete;

 private:
  TMutex& mMutex;
};

std::string ToStd(const str& text) { return std::string(text.c_str(), text.ByteLength()); }
str ToStr(std::string_view text) { return str(text.data(), static_cast<int>(text.size())); }

// Changes ASCII letters only, whatever the locale; the bytes of UTF-8 sequences pass through
// unchanged.
std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr stops at the end of the text, so a text shorter than the prefix compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

// A path below a root: not absolute, no backslash, no ".." part, so it cannot leave the root.
bool IsSafeRelative(std::string_view rest) {
  if (StartsWith(rest, "/") || rest.find('\\') != std::string_view::npos) return false;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    // Only a whole part counts: a/../b is refused, a..b/c passes. An empty rest passes too and
    // stands for the root itself.
    if (rest.substr(0, slash) == "..") return false;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return true;
}

// Strips trailing separators, keeping "/" itself.
str NormalizeRoot(str root) {
  std::string text = ToStd(root);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return ToStr(text);
}

bool IsRegularFile(const std::string& native) {
  struct stat info;
  // stat follows links, so a link to a regular file counts as one.
  return stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsExcludedLocked(const str& key) {
  // Takes the exclusion lock itself. Resolve and the scans come here with the map lock held, so
  // code holding the exclusion lock must not go on to take the map lock.
  TLock lock(FS().exclusionMutex);
  return FS().exclusions.count(key) != 0;
}

// The map entry of a virtual path; the caller holds the file-map lock.
bool Resolve(const str& path, int applyExclusions, TFileEntry& out) {
  TFileSystem& fileSystem = FS();
  const auto hit = fileSystem.map.find(path);
  // A mapped entry wins over everything below, so the exclusion check is reached only by paths
  // that are not in the map. An entry with an empty native path counts as absent.
  if (hit != fileSystem.map.end() && !hit->second.native.IsEmpty()) {
    out = hit->second;
    return true;
  }
  const std::string text = ToStd(path);
  if (StartsWith(text, kNativePrefix)) {
    const std::string native = text.substr(kNativePrefix.size());
    // A native path has to be readable now; one that does not exist yet does not resolve in any
    // mode, and it is not entered in the map.
    if (native.empty() || access(native.c_str(), R_OK) != 0) return false;
    out = {TFileKind::kDisk, ToStr(native)};
    return true;
  }
  if (applyExclusions == 1 && IsExcludedLocked(path)) return false;
  for (const TRootPrefix& root : kRootPrefixes) {
    if (!StartsWith(text, root.prefix)) continue;
    const std::string rootFolder = ToStd(fileSystem.roots.*root.root);
    const std::string_view rest = std::string_view(text).substr(root.prefix.size());
    if (rootFolder.empty() || !IsSafeRelative(rest)) return false;
    // With the user root /data/u, user:save/a.dat becomes /data/u/save/a.dat.
    const std::string native = rootFolder + "/" + std::string(rest);
    // With applyExclusions 1 the file must be there, readable and writable. With 0 a missing file
    // resolves as well, which is what lets Open and PrepareWritePath create new ones.
    if (applyExclusions == 1 && access(native.c_str(), R_OK | W_OK) != 0) return false;
    out = {TFileKind::kDisk, ToStr(native)};
    // Remembered only for files that are there, so the map never lists a file that is not.
    if (IsRegularFile(native)) fileSystem.map[path] = out;
    return true;
  }
  if (text.size() > kAssetsName.size() && StartsWith(text, kAssetsName) &&
      (text[kAssetsName.size()] == '/' || text[kAssetsName.size()] == '\\')) {
    // Scans key the files below the asset root without its name, so assets/ui/a.png is looked up
    // as ui/a.png. The exclusion check was made on the full path, and each step shortens the text,
    // so the recursion ends.
    return Resolve(ToStr(std::string_view(text).substr(kAssetsName.size() + 1)), 0, out);
  }
  return false;
}

// The writable root a native path lies under ("" when none), and the part below it.
bool SplitWritable(const std::string& native, std::string& root, std::string& rest) {
  for (str TFolderRoots::*member : kWritableRoots) {
    const std::string folder = ToStd(FS().roots.*member);
    // The added slash keeps /data/user2 from matching the root /data/user. The root without a
    // trailing slash does not match itself either.
    if (folder.empty() || !StartsWith(native, folder + "/")) continue;
    rest = native.substr(folder.size() + 1);
    if (!IsSafeRelative(rest)) return false;
    root = folder;
    return true;
  }
  return false;
}

bool MakeFolder(const std::string& folder) {
  // EEXIST counts as success, so a folder made by someone else between the access check and mkdir
  // does no harm.
  return mkdir(folder.c_str(), kCreatedFolderMode) == 0 || errno == EEXIST;
}

// Creates the root (and any missing parents of it) and every folder between it and the file.
bool CreateFoldersFor(const std::string& root, const std::string& rest) {
  std::string folder;
  // For the root /data/u the first step gives an empty name and is passed over, the second makes
  // /data, and the root itself follows after the loop.
  for (size_t slash = 0; slash != std::string::npos; slash = root.find('/', slash + 1)) {
    folder = root.substr(0, slash);
    if (!folder.empty() && access(folder.c_str(), F_OK) != 0 && !MakeFolder(folder)) return false;
  }
  if (access(root.c_str(), F_OK) != 0 && !MakeFolder(root)) return false;
  // Stops at the last slash: a/b/c.dat makes a and a/b, while c.dat is left to the open call.
  for (size_t slash = rest.find('/'); slash != std::string::npos;
       slash = rest.find('/', slash + 1)) {
    folder = root + "/" + rest.substr(0, slash);
    if (access(folder.c_str(), R_OK | W_OK) != 0 && !MakeFolder(folder)) return false;
  }
  return true;
}

// Erases the disk entries at or below a native path whose files are gone, so that the map
// lists no file that is not there.
void EraseGoneFiles(const std::string& native) {
  TFileMap& map = FS().map;
  for (auto it = map.begin(); it != map.end();) {
    const std::string value = ToStd(it->second.native);
    // The slash keeps the neighbour save2 out when save is removed.
    const bool below = value == native || StartsWith(value, native + "/");
    const bool gone =
        it->second.kind == TFileKind::kDisk && below && access(value.c_str(), F_OK) != 0;
    // erase gives the following entry, so the loop must not advance again after it.
    it = gone ? map.erase(it) : std::next(it);
  }
}

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Reads errno, so it has to be called directly after the call that failed.
void TraceRemovalError(const std::string& path) {
  TSystem::DebugOut(str::Format("%s: %s", path.c_str(), strerror(errno)));
}

// Removes a tree depth first without following links, tracing each removed path; false when
// any removal failed.
bool RemoveTree(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) {
    TraceRemovalError(path);
    return false;
  }
  bool ok = true;
  if (S_ISDIR(info.st_mode)) {
    // The names are collected before anything is removed, as changing a folder during readdir may
    // make it miss entries.
    std::vector<std::string> names;
    TDirectoryIterator listing(path.c_str());
    str entry;
    bool isFolder = false;
    while (listing.Next(entry, &isFolder)) names.emplace_back(ToStd(entry));
    // The recursive call stands before ok, so the remaining entries are still tried after one has
    // failed.
    for (const std::string& name : names) ok = RemoveTree(path + "/" + name) && ok;
  }
  // remove takes files, links and empty folders alike; a folder that kept an entry fails here as
  // well.
  if (remove(path.c_str()) != 0) {
    TraceRemovalError(path);
    return false;
  }
  TSystem::DebugOut(ToStr(path));
  return ok;
}

struct TAssetRootName {
  std::string native;   // the folder on disk
  std::string logical;  // the name asset maps use for it
};

// The asset root and its resolution variants, longer names first since they begin alike.
std::vector<TAssetRootName> AssetRootNames() {
  const std::string root = ToStd(FS().roots.assets);
  const std::string logical(kAssetsName);
  return {{root + "_lowres", logical + "_lowres"},
          {root + "_highres", logical + "_highres"},
          {root, logical}};
}

// Keys of a folder scanned with an empty prefix: its place below an asset root.
std::string DeriveKeyPrefix(const std::string& folder) {
  // With the asset root /g/assets, the folder /g/assets/UI/Icons gives ui/icons/. The folder
  // /g/assets_lowres gives an empty prefix, so files of a variant share their keys with those of
  // the main root, and the folder scanned later wins. A folder outside these roots also gets an
  // empty prefix.
  for (const TAssetRootName& name : AssetRootNames()) {
    if (!StartsWith(folder, name.native)) continue;
    if (folder.size() == name.native.size()) return "";
    const char separator = folder[name.native.size()];
    if (separator != '/' && separator != '\\') continue;
    const std::string relative = LowerCase(std::string_view(folder).substr(name.native.size() + 1));
    return relative.empty() ? "" : relative + "/";
  }
  return "";
}

using TFolderId = std::pair<dev_t, ino_t>;

// Enters a folder and everything below it in the map; the caller holds the map lock. openFolders
// holds the folders between the start of the scan and the current one, by device and inode, so a
// folder is recognised under whatever path a link reaches it.
void ScanLocked(const std::string& folder, const std::string& prefix,
                std::set<TFolderId>& openFolders) {
  TFileSystem& fileSystem = FS();
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) return;
  // A folder link pointing back up the tree would otherwise recurse for ever.
  const TFolderId id{info.st_dev, info.st_ino};
  if (!openFolders.insert(id).second) return;

  // Comes before the listing, so a loose file takes the place of an entry made here under the same
  // key.
  if (folder == ToStd(fileSystem.roots.assets)) MountPacks(ToStr(folder), fileSystem.map);
  // An empty prefix derives the keys from the place below an asset root, "." gives keys without a
  // prefix, and other text is put in front: user: and Save.dat make user:save.dat.
  const std::string keyPrefix = prefix.empty()  ? DeriveKeyPrefix(folder)
                                : prefix == "." ? std::string()
                                                : LowerCase(prefix);
  TDirectoryIterator listing(ToStr(folder));
  str entry;
  bool isFolder = false;
  while (listing.Next(entry, &isFolder)) {
    // Only the key is lower-cased: the native path keeps the name as listed.
    const std::string name = ToStd(entry);
    const std::string lower = LowerCase(name);
    const std::string key = keyPrefix + lower;
    // The test covers folders too, so excluding ui leaves out the whole tree below it.
    if (IsExcludedLocked(ToStr(key))) continue;
    if (isFolder) {
      bool skipped = false;
      for (std::string_view skip : kSkippedFolders) skipped = skipped || lower == skip;
      if (skipped) continue;
      // An empty prefix is handed on empty, so each level derives its own from the folder.
      // Otherwise it grows: user: and Saves make user:saves/.
      ScanLocked(folder + "/" + name, prefix.empty() ? std::string() : keyPrefix + lower + "/",
                 openFolders);
    } else {
      // Replaces an earlier entry with the same key, so of two names that differ only in case the
      // one listed last stays.
      fileSystem.map[ToStr(key)] = {TFileKind::kDisk, ToStr(folder + "/" + name)};
    }
  }
  // Comes after the listing, so the entries of the asset map override scanned files, and the map
  // file itself can be found by its key.
  LoadAssetMap(ToStr(folder));
  // Only folders still being scanned are kept, so a folder reached by two separate links is
  // scanned under both keys.
  openFolders.erase(id);
}

bool ReadWhole(const str& path, std::string& out) {
  TFile file;
  if (!file.Open(path, kFileModeRead)) return false;
  const int length = file.GetLength();
  if (length <= 0) return false;
  out.resize(static_cast<size_t>(length));
  // Cuts the text down to the bytes really read; a failed or empty read ends as false below.
  out.resize(static_cast<size_t>(std::max(0, file.Read(out.data(), out.size()))));
  return !out.empty();
}

// The folder holding the asset root, where the exclusion lists lie.
std::string ResourceFolder() {
  // For /g/assets this gives /g/. The plain default name has no parent, so the lists are then
  // looked for in the working directory.
  const fs::path parent = fs::path(ToStd(FS().roots.assets)).parent_path();
  return parent.empty() ? std::string() : parent.string() + "/";
}

void ReadExclusionList() {
  const std::string path =
      ResourceFolder() + (FS().firstPeek ? kFirstPeekExclusionList : kExclusionList);
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return;
  std::string text(kMaxExclusionListBytes, '\0');
  const size_t got = fread(text.data(), 1, text.size(), file);
  fclose(file);
  // A full buffer may mean that the file goes on, so the list is ignored as a whole rather than
  // cut in mid-name; 99999 bytes are the most it can hold.
  if (got >= static_cast<size_t>(kMaxExclusionListBytes)) return;
  text.resize(got);
  ParseExclusionList(text.c_str(), 1);
}

std::string FolderRootFromEnv(const char* override, const char* xdgVariable,
                              const char* xdgDefault) {
  // The override is used as it stands, while the XDG folder and the home folder get the game name
  // added. With HOME at /home/p and nothing else set, the user root is /home/p/.local/share/ and
  // the game name.
  if (const char* value = getenv(override); value && *value) return value;
  const std::string game = KX_GAME_NAME;
  // Relative XDG values are invalid and ignored.
  if (const char* value = getenv(xdgVariable); value && *value == '/') {
    return std::string(value) + "/" + game;
  }
  std::string home;
  if (const char* value = getenv("HOME"); value && *value) {
    home = value;
  } else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
    home = entry->pw_dir;
  }
  // The root stays empty, and Resolve then refuses its prefix.
  if (home.empty()) return "";
  return home + "/" + xdgDefault + "/" + game;
}

}  // namespace

// The file handle.

TFile::TFile() { InitFileSystem(); }

TFile::~TFile() { Close(); }

// The source is left null, so only one handle deletes the data object.
TFile::TFile(TFile&& other) noexcept : mData(std::exchange(other.mData, nullptr)) {}

TFile& TFile::operator=(TFile&& other) noexcept {
  // Moving a handle onto itself would otherwise close the file it is about to take.
  if (this != &other) {
    Close();
    mData = std::exchange(other.mData, nullptr);
  }
  return *this;
}

// Closes what was open first, so a failed call leaves the handle closed and not on the old file.
bool TFile::Open(str path, int mode) {
  Close();
  if (ToStd(path) == kBufferPath) {
    mData = new TStringFileData;
    mData->Open(path, mode);
    return true;
  }
  TFileEntry entry;
  {
    TLock lock(FS().mapMutex);
    // Reading has to find the file; the other modes also accept a path below a root where nothing
    // exists yet.
    if (!Resolve(path, mode == kFileModeRead ? 1 : 0, entry)) return false;
  }
  TFileData* data = nullptr;
  switch (entry.kind) {
    case TFileKind::kPack:
      data = new TFlatFile;
      break;
    case TFileKind::kMemory:
      data = new TMemoryFile;
      break;
    case TFileKind::kDisk: {
      // The writing modes need a disk path below the user or cache root, so native paths elsewhere
      // and asset files can only be read. The folders are made here because opening the file does
      // not create them.
      if (mode >= kFileModeWrite && mode <= kFileModeReadUpdate) {
        const std::string native = ToStd(entry.native);
        std::string root;
        std::string rest;
        bool writable = false;
        {
          // The lock covers the look at the roots only; making folders and opening the file happen
          // without it.
          TLock lock(FS().mapMutex);
          writable = SplitWritable(native, root, rest);
        }
        if (!writable || !CreateFoldersFor(root, rest)) return false;
      }
      data = new TDiskFileData;
      break;
    }
  }
  // The object becomes the handle's only on success and is deleted here otherwise.
  if (!data->Open(entry.native, mode)) {
    delete data;
    return false;
  }
  mData = data;
  return true;
}

void TFile::Close() {
  // The destructor of the data object closes the stream; deleting null does nothing, so Close can
  // be repeated.
  delete mData;
  mData = nullptr;
}

// A closed handle counts as being at the end, so loops that read until EOF stop.
bool TFile::IsEOF() const { return !mData || mData->IsEOF(); }

void TFile::Seek(int offset, int origin) {
  // The cast keeps the bits, so the disk stream gets -1 back when it reads a relative offset as
  // signed.
  if (mData) mData->Seek(static_cast<uint32_t>(offset), origin);
}

int TFile::GetLength() const { return mData ? mData->GetLength() : 0; }

// -1 tells a closed handle from one at the start of its file.
int TFile::Tell() const { return mData ? mData->Tell() : -1; }

int TFile::Read(void* buffer, unsigned count) { return mData ? mData->Read(buffer, count) : 0; }

int TFile::Write(const void* buffer, unsigned count) {
  return mData ? mData->Write(buffer, count) : 0;
}

void TFile::Unget() {
  if (mData) mData->Unget();
}

char* TFile::GetBuffer() const { return mData ? mData->GetBuffer() : nullptr; }

// Resolution and the file map.

void InitFileSystem() { (void)FS(); }

// The result is a disk path only for disk entries: for a memory file it is the name MakeName
// built. An unresolved path gives an empty string.
str GetNativePath(str path, int applyExclusions) {
  TLock lock(FS().mapMutex);
  TFileEntry entry;
  return Resolve(path, applyExclusions, entry) ? entry.native : str();
}

bool FileExists(str path) {
  TFileEntry entry;
  {
    TLock lock(FS().mapMutex);
    if (!Resolve(path, 1, entry)) return false;
  }
  // A disk entry may have outlived its file, so the disk is asked again; pack and memory entries
  // count as present.
  return entry.kind != TFileKind::kDisk || access(entry.native.c_str(), F_OK) == 0;
}

bool FileExistsCStr(const char* path) { return path && FileExists(str(path)); }

bool FolderExists(str path) {
  std::string text = ToStd(path);
  {
    TLock lock(FS().mapMutex);
    const TFolderRoots& roots = FS().roots;
    const struct {
      std::string_view prefix;
      const str& root;
    } mapped[] = {{kUserPrefix, roots.user},
                  {kCachePrefix, roots.cache},
                  {"assets/", roots.assets},
                  {"assets\\", roots.assets}};
    // The first prefix that fits is replaced by its root. A path with none of them goes on as a
    // native path, which is also the case for common: and desktop: here.
    for (const auto& m : mapped) {
      if (!StartsWith(text, m.prefix)) continue;
      const std::string rest = text.substr(m.prefix.size());
      if (m.root.IsEmpty() || !IsSafeRelative(rest)) return false;
      text = ToStd(m.root) + "/" + rest;
      break;
    }
  }
  if (text.empty()) return false;
  text.pop_back();
  DIR* dir = opendir(text.c_str());
  if (!dir) return false;
  closedir(dir);
  return true;
}

// Walks the keys that begin with folder, one per call: start with an empty name and pass back the
// name just given. It reads only the map, so files that no scan or Resolve has entered are not
// listed.
bool FindNextFile(str folder, str& name, int recursive) {
  TLock lock(FS().mapMutex);
  const TFileMap& map = FS().map;
  const std::string prefix = ToStd(folder);
  auto it = map.lower_bound(name.IsEmpty() ? folder : name);
  // Steps past the name given last. If that entry was erased since, lower_bound already stands on
  // the next one, so a caller may delete files while it walks.
  if (it != map.end() && !name.IsEmpty() && it->first == name) ++it;
  for (; it != map.end(); ++it) {
    const std::string key = ToStd(it->first);
    // The map is sorted, so keys with the same beginning lie together and the first other key ends
    // the walk.
    if (!StartsWith(key, prefix)) return false;
    // The folder itself is no file of it.
    if (key.size() == prefix.size()) continue;
    // The search starts one past the prefix, so the slash after a folder named without one is not
    // counted: for ui, ui/a.png is given and ui/x/b.png is passed over.
    if (recursive == 0 && key.find('/', prefix.size() + 1) != std::string::npos) continue;
    name = it->first;
    return true;
  }
  return false;
}

bool IsExcluded(str key) { return IsExcludedLocked(key); }

bool ParseExclusionList(const char* text, int add) {
  if (!text) return false;
  TLock lock(FS().exclusionMutex);
  std::set<str>& exclusions = FS().exclusions;
  bool clearedAll = false;
  const std::string_view separators = " \t\n\r";
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t start = rest.find_first_not_of(separators);
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const size_t end = rest.find_first_of(separators);
    const std::string token = LowerCase(rest.substr(0, end));
    // rest starts with the token here, so end is also its length; the last token has no separator
    // after it and uses up the text.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    if (token == "-*") {
      exclusions.clear();
      clearedAll = true;
    } else if (add == 1) {
      exclusions.insert(ToStr(token));
    } else {
      exclusions.erase(ToStr(token));
    }
  }
  return clearedAll;
}

void AddMemoryFile(str name, const void* data, unsigned size) {
  TLock lock(FS().mapMutex);
  if (!data) {
    FS().map.erase(name);
    return;
  }
  // Takes the place of a disk or pack entry with the same key, so Open gives the memory data from
  // then on.
  FS().map[ToStr(LowerCase(ToStd(name)))] = {TFileKind::kMemory, TMemoryFile::MakeName(data, size)};
}

void ScanAssetFolder(str folder, str prefix) {
  TLock lock(FS().mapMutex);
  std::set<TFolderId> openFolders;
  ScanLocked(ToStd(folder), ToStd(prefix), openFolders);
}

void ForgetGoneFiles(str native) {
  TLock lock(FS().mapMutex);
  // Without trailing slashes the path compares equal to the entry itself and, with one slash
  // added, to those below it.
  EraseGoneFiles(StripTrailingSlashes(ToStd(native)));
}

void LoadAssetMap(str folder) {
  const std::string folderText = ToStd(folder);
  std::string logical;
  {
    TLock lock(FS().mapMutex);
    for (const TAssetRootName& name : AssetRootNames()) {
      // Only an asset root or one of its variants has an asset map; a scan of another folder ends
      // here.
      if (folderText == name.native) {
        logical = name.logical;
        break;
      }
    }
  }
  // Looked up by its key and not in the folder directly, so the folder has to be scanned before.
  if (logical.empty() || !FileExists(kAssetMapName)) return;
  std::string text;
  if (!ReadWhole(kAssetMapName, text)) return;

  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  Json::Value root;
  std::string errors;
  // jsoncpp throws when the nesting goes beyond its limit; that leaves the file map unchanged,
  // like a text that does not parse.
  try {
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return;
  } catch (const std::exception&) {
    return;
  }
  if (!root.isObject() || !root.isMember(kAssetMapList) || !root[kAssetMapList].isArray()) return;

  TLock lock(FS().mapMutex);
  const std::string rootPrefix = logical + "/";
  for (const Json::Value& element : root[kAssetMapList]) {
    if (!element.isObject()) continue;
    // Reading a missing member of a const value gives a null value, which fails the string test
    // below and skips just this element.
    const Json::Value& dest = element[kAssetMapDest];
    const Json::Value& src = element[kAssetMapSrc];
    if (!dest.isString() || !src.isString()) continue;
    std::string key = LowerCase(dest.asString());
    // The key is lower-cased like every key; the native path is used as written.
    const std::string native = src.asString();
    if (key.empty() || native.empty()) continue;
    // assets/UI/a.png is entered as ui/a.png, the form in which Resolve looks for it.
    if (StartsWith(key, rootPrefix)) key.erase(0, rootPrefix.size());
    if (!key.empty()) FS().map[ToStr(key)] = {TFileKind::kDisk, ToStr(native)};
  }
}

// Fills the map from the asset root and then from the user, common and cache roots. Entries
// already there stay unless a scan gives the same key, so ClearFileMap comes first when a fresh
// map is wanted.
void BuildFileMap() {
  // Read before the file-map lock is taken, so the settings lock is never waited for under it.
  const bool assetsOnly = ToStd(TPlatform::GetSetting(kActiveXSetting, "")) == "1";
  TLock lock(FS().mapMutex);
  // The scans test every key against the exclusions, so the list has to be read before them.
  ReadExclusionList();
  const TFolderRoots roots = FS().roots;
  ScanAssetFolder(roots.assets, str());
  // The other roots are then not listed, but their files still resolve by prefix when asked for.
  if (assetsOnly) return;
  const std::pair<const str&, const char*> userRoots[] = {
      {roots.user, "user:"}, {roots.common, "common:"}, {roots.cache, "cache:"}};
  for (const auto& [root, prefix] : userRoots) {
    if (!root.IsEmpty()) ScanAssetFolder(root, prefix);
  }
}

// Drops memory files too, which no scan brings back; roots and exclusions stay.
void ClearFileMap() {
  TLock lock(FS().mapMutex);
  FS().map.clear();
}

// Root folders.

TFolderRoots GetDefaultFolderRoots() {
  // Only works out values from the environment and sets nothing; desktop is left at its default.
  TFolderRoots roots;
  roots.user = FolderRootFromEnv("KX_USER_DIR", "XDG_DATA_HOME", ".local/share").c_str();
  roots.common = FolderRootFromEnv("KX_COMMON_DIR", "XDG_CONFIG_HOME", ".config").c_str();
  roots.cache = FolderRootFromEnv("KX_CACHE_DIR", "XDG_CACHE_HOME", ".cache").c_str();
  const char* assets = getenv("KX_ASSET_DIR");
  roots.assets = assets && *assets ? str(assets) : str(kAssetsName.data());
  return roots;
}

// Entries already in the map keep the native paths built from the old roots.
void SetFolderRoots(str user, str common, str desktop, str cache) {
  TLock lock(FS().mapMutex);
  TFolderRoots& roots = FS().roots;
  roots.user = NormalizeRoot(user);
  roots.common = NormalizeRoot(common);
  roots.desktop = NormalizeRoot(desktop);
  roots.cache = NormalizeRoot(cache);
}

void SetAssetRoot(str folder) {
  TLock lock(FS().mapMutex);
  // Scans compare a folder with this root as text, so /g/assets/ has to be stored as /g/assets to
  // match. An empty folder brings back the default name.
  FS().roots.assets = folder.IsEmpty() ? str(kAssetsName.data()) : NormalizeRoot(folder);
}

TFolderRoots GetFolderRoots() {
  TLock lock(FS().mapMutex);
  return FS().roots;
}

void SetFirstPeek(bool on) {
  TLock lock(FS().mapMutex);
  // Chooses which exclusion list is read, so it takes effect at the next BuildFileMap.
  FS().firstPeek = on;
}

// Changing files.

bool IsWritablePath(str path) {
  // Judges the text alone, and more strictly than IsSafeRelative: two dots anywhere refuse the
  // path, even in user:a..b.
  const std::string text = ToStd(path);
  return (StartsWith(text, kUserPrefix) || StartsWith(text, kCachePrefix)) &&
         text.find("..") == std::string::npos;
}

namespace {

// A disk file that a changing operation may touch: a writable virtual path whose native path
// also lies under the user or cache root (a map key may name any native path).
bool IsChangeable(const str& path, const TFileEntry& entry) {
  // user: resolves to the root plus a slash. Stripping that slash keeps the root from counting as
  // a path below itself, so the root cannot be deleted or renamed.
  std::string root;
  std::string rest;
  return IsWritablePath(path) && entry.kind == TFileKind::kDisk &&
         SplitWritable(StripTrailingSlashes(ToStd(entry.native)), root, rest);
}

}  // namespace

bool DeleteFile(str path) {
  TLock lock(FS().mapMutex);
  TFileEntry entry;
  if (!Resolve(path, 1, entry)) return false;
  switch (entry.kind) {
    case TFileKind::kPack:
      return false;
    case TFileKind::kMemory:
      FS().map.erase(path);
      return true;
    case TFileKind::kDisk:
      break;
  }
  // The check stands before remove, so a file outside the writable roots is never touched.
  if (!IsChangeable(path, entry) || remove(entry.native.c_str()) != 0) return false;
  FS().map.erase(path);
  // Other keys may name the same file; their entries go as well.
  EraseGoneFiles(ToStd(entry.native));
  return true;
}

bool DeleteFolder(str path) {
  TLock lock(FS().mapMutex);
  TFileEntry entry;
  if (!IsWritablePath(path) || !Resolve(path, 1, entry) || !IsChangeable(path, entry)) {
    return false;
  }
  const std::string native = StripTrailingSlashes(ToStd(entry.native));
  const bool removed = RemoveTree(native);
  // Runs even when the removal failed, since part of the tree may already be gone.
  EraseGoneFiles(native);
  return removed;
}

// Gives the native path for code that writes the file itself, with its folders made but the file
// not created. Anything that cannot be written gives an empty string.
str PrepareWritePath(str path) {
  TFileEntry entry;
  {
    TLock lock(FS().mapMutex);
    if (!IsWritablePath(path) || !Resolve(path, 0, entry) || entry.kind != TFileKind::kDisk) {
      return str();
    }
  }
  const std::string native = ToStd(entry.native);
  std::string root;
  std::string rest;
  bool writable = false;
  {
    TLock lock(FS().mapMutex);
    writable = SplitWritable(native, root, rest);
  }
  if (!writable || !CreateFoldersFor(root, rest)) return str();
  return entry.native;
}

bool RenameFile(str from, str to) {
  TLock lock(FS().mapMutex);
  TFileEntry source;
  TFileEntry target;
  // Both paths are resolved without asking for the files, since the target usually does not exist
  // yet.
  if (!IsWritablePath(from) || !IsWritablePath(to) || !Resolve(from, 0, source) ||
      !Resolve(to, 0, target) || !IsChangeable(from, source) || !IsChangeable(to, target)) {
    return false;
  }
  const std::string nativeFrom = StripTrailingSlashes(ToStd(source.native));
  const std::string nativeTo = StripTrailingSlashes(ToStd(target.native));
  // rename replaces an existing target file, but fails when the target's folder is missing or the
  // two places lie on different file systems. Nothing in the map has changed by then.
  if (rename(nativeFrom.c_str(), nativeTo.c_str()) != 0) return false;
  // Keys of the old place are gone; files below a renamed folder resolve again on first use.
  EraseGoneFiles(nativeFrom);
  if (IsRegularFile(nativeTo)) FS().map[to] = {TFileKind::kDisk, ToStr(nativeTo)};
  return true;
}

// Stdio-like functions.

TFile* FileOpen(str path, int mode) {
  // The caller owns the handle and gives it back through FileClose; a failed open leaves nothing
  // to free.
  TFile* file = new TFile;
  if (file->Open(path, mode)) return file;
  delete file;
  return nullptr;
}

TFile* FileOpenCStr(const char* path, int mode) {
  return path ? FileOpen(str(path), mode) : nullptr;
}

void FileClose(TFile* file) { delete file; }

void FileSeek(TFile* file, int offset, int origin) {
  if (file) file->Seek(offset, origin);
}

int FileTell(TFile* file) { return file ? file->Tell() : -1; }

int FileRead(TFile* file, void* buffer, unsigned count) {
  return file ? file->Read(buffer, count) : 0;
}

int FileWrite(TFile* file, const void* buffer, unsigned count) {
  return file ? file->Write(buffer, count) : 0;
}

bool FileEof(TFile* file) { return !file || file->IsEOF(); }

int FileGetc(TFile* file) {
  // The EOF flag is set only by a read that hits the end, so the call after the last byte may pass
  // this test and get its -1 from the empty read.
  if (!file || !file->IsOpen() || file->IsEOF()) return -1;
  unsigned char byte = 0;
  // The byte is unsigned, so 0xFF comes back as 255 and cannot be taken for the -1 of the end.
  return file->Read(&byte, 1) == 1 ? byte : -1;
}

void FileUngetc(TFile* file) {
  if (file) file->Unget();
}

// Tells only whether the handle is open; a failed read or write does not show here.
bool FileError(TFile* file) { return !file || !file->IsOpen(); }

}  // namespace FW51
