// kxpack: writes and lists ".kxp" pack files.
//   kxpack <pack.kxp> <folder>   packs every file below the folder under its path relative to it
//                                ('/' separators, byte order; ".svn" and ".cvs" left out)
//   kxpack -l <pack.kxp>         lists the entries as the engine mounts them: key, then form
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/file.h"
#include "core/pack_file.h"

namespace fs = std::filesystem;

namespace {

// Gathers a folder's files in memory, builds the pack there and writes it out in one go, or mounts
// an existing pack and prints its map. Write has Collect fill the entry list, hands that to
// BuildPack and opens the output only once both succeed, so a failed read or build leaves an older
// pack as it was. Faults go to stderr where they are found, and the status travels back through
// main.
constexpr const char* kUsage =
    "usage: kxpack <pack.kxp> <folder>\n"
    "       kxpack -l <pack.kxp>\n";

bool IsSkippedFolder(const fs::path& path) {
  const std::string name = path.filename().string();
  return name == ".svn" || name == ".cvs";
}

bool Collect(const fs::path& folder, std::vector<FW51::TPackSource>& entries) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory() && IsSkippedFolder(it->path())) {
      // Must be set before the loop's next increment, which would otherwise step into this folder.
      it.disable_recursion_pending();
    } else if (it->is_regular_file()) {
      files.push_back(it->path());
    }
  }
  // A failed increment yields the end iterator, so the loop simply stops; only ec tells a partial
  // walk from a finished one.
  if (ec) {
    fprintf(stderr, "kxpack: cannot list %s: %s\n", folder.c_str(), ec.message().c_str());
    return false;
  }
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty file passes: inserting no characters sets the fail bit on bytes, not on in.
    if (!in) {
      fprintf(stderr, "kxpack: cannot read %s\n", file.c_str());
      return false;
    }
    entries.push_back({fs::relative(file, folder).generic_string(), bytes.str()});
  }
  // Directory order is unspecified, so sorting makes the result repeatable. '.' sorts before '/',
  // so "a.txt" comes ahead of "a/b.txt".
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  return true;
}

int Write(const char* packPath, const char* folder) {
  std::vector<FW51::TPackSource> entries;
  if (!Collect(folder, entries)) return 1;
  std::string bytes;
  if (!FW51::BuildPack(entries, bytes)) {
    fprintf(stderr, "kxpack: a name is longer than 255 bytes or the pack passes 4 GiB\n");
    return 1;
  }
  std::ofstream out(packPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing pushes out buffered bytes so that a full disk shows here; a failed open also ends up
  // in this test.
  if (!out.flush()) {
    fprintf(stderr, "kxpack: cannot write %s\n", packPath);
    return 1;
  }
  printf("%s: %zu entries, %zu bytes\n", packPath, entries.size(), bytes.size());
  return 0;
}

int List(const char* packPath) {
  FW51::TFileMap map;
  if (!FW51::MountPack(map, FW51::str("::") + packPath)) {
    fprintf(stderr, "kxpack: %s is not a readable pack\n", packPath);
    return 1;
  }
  for (const auto& [key, entry] : map) printf("%s %s\n", key.c_str(), entry.native.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "-l") return List(argv[2]);
  // A leading '-' is refused, so a mistyped option such as "-x" prints the usage instead of
  // becoming a pack's name.
  if (argc == 3 && argv[1][0] != '-') return Write(argv[1], argv[2]);
  fputs(kUsage, stderr);
  return 2;
}
