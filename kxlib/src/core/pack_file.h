#pragma once
// Pack files (".kxp"): many asset files in one, with a directory at its head. All integers are
// unsigned 32-bit little-endian:
//   "KXPK", entry count, then per entry: name length (1 byte), name (no terminator), offset of
//   the entry's first byte in the pack, size.
// Mounting puts every entry into the file map under its lower-cased name, leaving out excluded
// keys; a later entry or pack of the same name replaces the earlier one.
#include <cstdint>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/str.h"

namespace FW51 {

inline constexpr char kPackMagic[4] = {'K', 'X', 'P', 'K'};
inline constexpr const char* kPackExtension = ".kxp";

// Mounts, in byte order of their names, the files of the folder whose name holds ".kxp".
// The file map's scan calls it for the asset root only.
void MountPacks(str folder, TFileMap& map);
// Reads one pack's directory into the map. A pack that cannot be opened, has the wrong magic or
// a truncated directory mounts nothing. True when the pack was mounted.
bool MountPack(TFileMap& map, str packPath);
// The path a mounted pack was opened by; false for an index outside the pack list.
bool GetPackPath(int index, str& path);
// Number of packs mounted so far (a pack mounted twice counts once).
int GetPackCount();

// Building packs (the content tool and tests).
struct TPackSource {
  std::string name;   // the entry's key, at most 255 bytes
  std::string bytes;  // the entry's content
};
// The bytes of a pack holding the entries in order; false when a name is empty or too long or
// the pack would pass 4 GiB.
bool BuildPack(const std::vector<TPackSource>& entries, std::string& out);

}  // namespace FW51
