#pragma once
// Small files of the player's own in the user's data folder: folders only the player may
// enter, files only the player may read, written whole so a crash leaves the old or the new.
#include <cstddef>
#include <string>

namespace FW51 {

// Makes the folder and its missing parents, mode 0700; true when it exists afterwards.
bool MakePrivateFolders(const std::string& folder);
// Writes the text through a synced temporary file renamed over the old one, mode 0600.
bool StorePrivateFile(const std::string& path, const std::string& text);
// The file's first maxBytes bytes; "" when it cannot be read.
std::string ReadFileText(const std::string& path, size_t maxBytes);

}  // namespace FW51
