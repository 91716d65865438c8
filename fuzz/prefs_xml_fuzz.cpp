// Loads the input as "user:prefs.dat" in the older XML form, once without a key (a plain
// document) and once with one (the wrapped document), reads every value, and checks that the
// chunk file the import writes loads again as the same store.
#include <cstddef>
#include <cstdint>

#include "fuzz/prefs_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || data[0] != '<') return 0;
  for (bool key : {false, true}) {
    prefs_fuzz::UseKey(key);
    prefs_fuzz::WritePrefsFile(data, size);
    FW51::TPrefs prefs(true);
    prefs_fuzz::ReadEverything(prefs);
    prefs_fuzz::CheckReloadGivesTheSameStores(prefs);
  }
  return 0;
}
