#pragma once
// A listing of one folder's entries, in the order the operating system gives them.
#include "core/str.h"

namespace FW51 {

class TDirectoryIterator {
 public:
  // A folder that cannot be opened lists nothing.
  explicit TDirectoryIterator(const str& folder);
  ~TDirectoryIterator();
  TDirectoryIterator(const TDirectoryIterator&) = delete;
  TDirectoryIterator& operator=(const TDirectoryIterator&) = delete;

  // The next entry's name, never "." or "..". With isFolder given it tells whether the entry is
  // a folder (a link counts as what it points to); without it folders are skipped. False, with
  // the listing closed, at the end.
  bool Next(str& name, bool* isFolder = nullptr);

 private:
  void Close();

  str folder;
  // The open DIR listing; null once closed.
  void* listing = nullptr;
};

}  // namespace FW51
