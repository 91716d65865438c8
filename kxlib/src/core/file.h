#pragma once
// The virtual file system: virtual paths, the file map, the file handle and a stdio-like
// function set over heap handles.
//
// Virtual paths, tried in this order:
//   - a key of the file map: a lower-case relative name ("scripts/mainloop.lua") or a prefixed
//     name the map already holds ("user:prefs.dat");
//   - "::" + a native path, read as is;
//   - "user:", "cache:", "common:", "desktop:" + a relative path under that root folder (a rest
//     that is absolute, holds a backslash or a ".." part is refused);
//   - "assets/" (or "assets\") + a relative path: the same as the relative path;
//   - exactly "buffer:": a new growable memory file known only to its handle (TFile::Open).
// Files are written only under the "user:" and "cache:" roots.
//
// Failures are results (false, empty, null, 0, -1); only DeleteFolder writes lines.
#include <cstdint>
#include <map>

#include "core/file_data.h"
#include "core/str.h"

namespace FW51 {

// Which back end a file of the map is read through.
enum class TFileKind : uint8_t {
  kDisk = 0,    // native path of a disk file
  kMemory = 1,  // "&address,size": a block of memory registered with AddMemoryFile
  kPack = 2,    // "@pack:offset,size": an entry of a mounted pack file
};

// One value of the file map: the back end and its native form.
struct TFileEntry {
  TFileKind kind = TFileKind::kDisk;
  str native;

  bool operator==(const TFileEntry& other) const = default;
};

// Virtual key -> native form, ordered by byte comparison.
using TFileMap = std::map<str, TFileEntry>;

// The engine's file handle: owns at most one back end; closed when it has none. Every operation
// is safe on a closed handle. Handles are not shared between threads.
class TFile {
 public:
  TFile();
  ~TFile();
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;
  TFile(TFile&& other) noexcept;
  TFile& operator=(TFile&& other) noexcept;

  // Closes any open file first. mode: kFileModeRead, Write, Append or ReadUpdate. Writing modes
  // create the missing folders under "user:" or "cache:" and refuse every other place.
  bool Open(str path, int mode = kFileModeRead);
  void Close();
  bool IsOpen() const { return mData != nullptr; }

  bool IsEOF() const;                             // true when closed
  void Seek(int offset, int origin);              // origin kSeekFrom...; nothing when closed
  int GetLength() const;                          // 0 when closed
  int Tell() const;                               // -1 when closed
  int Read(void* buffer, unsigned count);         // bytes read, 0 when closed
  int Write(const void* buffer, unsigned count);  // bytes written, 0 when closed
  // Steps back over the last byte read.
  void Unget();
  // The bytes of a "buffer:" file (GetLength of them); null for every other file.
  char* GetBuffer() const;

  // The back end, null when closed.
  TFileData* GetData() const { return mData; }

 private:
  TFileData* mData = nullptr;
};

// Resolution and the file map.

// The native form of a virtual path, "" when it cannot be resolved. applyExclusions 1 refuses
// excluded keys and root paths that are not readable and writable.
str GetNativePath(str path, int applyExclusions);
// The file resolves (exclusions applied) and, for a disk file, is there.
bool FileExists(str path);
bool FileExistsCStr(const char* path);
// True when the folder can be listed. The path's last character (the caller's trailing
// separator) is dropped; "user:", "cache:" and "assets/" paths are mapped to their folders,
// any other path is native.
bool FolderExists(str path);
// Lists the map's keys under folder in byte order: start with name "", call until false.
// recursive 0 skips keys inside sub-folders.
bool FindNextFile(str folder, str& name, int recursive);
bool IsExcluded(str key);
// Adds (add 1) or removes (add 0) the white-space separated keys of the text; "-*" empties the
// set. True when the text held "-*".
bool ParseExclusionList(const char* text, int add);
// Registers a read-only memory file under the lower-cased name; a null data pointer erases the
// entry under the name as passed. The caller keeps the block alive while it is registered.
void AddMemoryFile(str name, const void* data, unsigned size);
// Adds a native folder tree to the map. prefix "" derives keys from the folder's place below
// the asset root; "." gives keys relative to the folder; any other prefix is put before them.
void ScanAssetFolder(str folder, str prefix);
// Forgets the disk entries at or below a native path whose files are gone, so that no key
// points at a file that is not there.
void ForgetGoneFiles(str native);
// Reads the alias list "asset_map.json" of an asset root folder into the map.
void LoadAssetMap(str folder);
// The start-up scan: exclusion list, the asset root, then the user, common and cache roots.
// Memory files registered before it stay unless a scanned file of the same key replaces them.
void BuildFileMap();
void ClearFileMap();
// Creates the file map's locks; every operation of this layer calls it, so callers need not.
void InitFileSystem();

// Root folders.

struct TFolderRoots {
  str user;
  str common;
  str desktop;
  str cache;
  str assets;  // the asset root, "assets" relative to the resource folder by default
};

// The Linux folders: user $XDG_DATA_HOME/<game> (~/.local/share/<game>), common
// $XDG_CONFIG_HOME/<game> (~/.config/<game>), cache $XDG_CACHE_HOME/<game> (~/.cache/<game>),
// desktop empty, assets "assets"; KX_USER_DIR, KX_COMMON_DIR, KX_CACHE_DIR and KX_ASSET_DIR
// override them. Nothing is created.
TFolderRoots GetDefaultFolderRoots();
// Sets the four roots; an empty root resolves nothing.
void SetFolderRoots(str user, str common, str desktop, str cache);
// The asset root folder scanned by BuildFileMap and holding the pack files.
void SetAssetRoot(str folder);
TFolderRoots GetFolderRoots();
// Selects "firstpeek.txt" instead of "final.txt" as the exclusion list of BuildFileMap.
void SetFirstPeek(bool on);

// Changing files: only under "user:" or "cache:", never through a "..". True on success.

// The path begins with "user:" or "cache:" and holds no "..".
bool IsWritablePath(str path);

bool DeleteFile(str path);
// The native path of a writable path, with the folders it needs made; "" when the path is not
// writable or a folder cannot be made. The file itself is neither made nor opened.
str PrepareWritePath(str path);
// Removes the folder and everything in it, depth first, without following links: each removed
// path goes to the standard output, each failed removal to the trace. False when any failed.
bool DeleteFolder(str path);
bool RenameFile(str from, str to);
// Extracts every file of a zip archive to destination + entry name (no separator inserted).
bool UnzipFile(str archive, str destination);

// Stdio-like functions over heap handles.

// A new handle opened on the path, or null.
TFile* FileOpen(str path, int mode);
TFile* FileOpenCStr(const char* path, int mode);
// Deletes the handle; null is allowed.
void FileClose(TFile* file);
void FileSeek(TFile* file, int offset, int origin);
int FileTell(TFile* file);  // -1 when not open
int FileRead(TFile* file, void* buffer, unsigned count);
int FileWrite(TFile* file, const void* buffer, unsigned count);
bool FileEof(TFile* file);  // true when not open
// The next byte as 0..255, -1 when not open, at the end or when nothing could be read.
int FileGetc(TFile* file);
// Steps back over the last byte read (no byte is taken: the back end restores its own).
void FileUngetc(TFile* file);
// True when the handle is null or not open.
bool FileError(TFile* file);

}  // namespace FW51
