/*
 * Lists one folder through opendir and readdir: the constructor opens it and each Next call reads
 * on to an entry it can give, closing the listing when none is left.
 */
#include "core/directory_iterator.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

namespace FW51 {

TDirectoryIterator::TDirectoryIterator(const str& folder)
    : folder(folder), listing(opendir(folder.c_str())) {}

TDirectoryIterator::~TDirectoryIterator() { Close(); }

void TDirectoryIterator::Close() {
  if (listing) closedir(static_cast<DIR*>(listing));
  // Null marks the listing closed, so Next at the end and the destructor cannot close it twice.
  listing = nullptr;
}

bool TDirectoryIterator::Next(str& name, bool* isFolder) {
  while (listing) {
    const dirent* entry = readdir(static_cast<DIR*>(listing));
    if (!entry) break;
    const std::string_view entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    bool folderEntry = entry->d_type == DT_DIR;
    // Links and file systems that don't give the type are asked through the path.
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      const std::string path = std::string(folder.c_str()) + "/" + entry->d_name;
      struct stat info;
      // A link whose target is gone fails stat and counts as a file.
      folderEntry = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    if (folderEntry && !isFolder) continue;
    if (isFolder) *isFolder = folderEntry;
    name = str(entryName.data(), static_cast<int>(entryName.size()));
    return true;
  }
  Close();
  return false;
}

}  // namespace FW51
