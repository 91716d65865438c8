// Loads the input as "user:prefs.dat" in its chunk form, reads every value, saves the store and
// checks that loading the saved file gives the same store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/prefs_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs that begin like XML take the import path, the other target's business.
  if (size > 0 && data[0] == '<') return 0;
  prefs_fuzz::UseKey(true);
  prefs_fuzz::WritePrefsFile(data, size);
  FW51::TPrefs prefs(true);
  prefs_fuzz::ReadEverything(prefs);
  if (!prefs.Save()) std::abort();
  prefs_fuzz::CheckReloadGivesTheSameStores(prefs);
  return 0;
}
