#pragma once
// Whole-file saves that a crash, a kill or a second writer cannot tear: a reader always finds
// the old file or the new one, never a mix and never an empty file.
#include <sys/types.h>

#include <string>
#include <string_view>

#include "core/str.h"

namespace FW51 {

// Replaces the file at the native path by the bytes: they go to a temporary file with a unique
// name in the same folder, which is synced and renamed over the file; then the folder is
// synced. Saves into one folder are serialised by an advisory lock (flock) on the folder, so two
// programs saving one file end with one writer's file whole. A file made new gets the mode; a
// replaced one keeps its own. False, with the old file untouched, when any step fails.
bool WriteFileAtomically(const std::string& nativePath, std::string_view bytes, mode_t mode = 0600);
// The same for a writable path of the file layer ("user:prefs.dat", "cache:promo/x.json"),
// making its missing folders first. False for a path the file layer does not write.
bool WriteFileAtomically(const str& path, std::string_view bytes, mode_t mode = 0600);

// True for the name of a temporary file WriteFileAtomically leaves behind when the program is
// killed in the middle of a save.
bool IsAtomicWriteLeftover(std::string_view fileName);
// Deletes such leftovers in the folder and every folder below it; a folder that another program
// is saving into right now is skipped. The number of files deleted.
int RemoveAtomicWriteLeftovers(const std::string& nativeFolder);

}  // namespace FW51
