#pragma once
// A comic panel (window type "ComicPanel"). So far a plain window: its figures come with the
// panel's own work.
#include "game/screens/screen_identity.h"

class TComic : public TScreenIdentity<TComic> {
 public:
  static constexpr const char* kClassName = "TComic";
  static constexpr const char* kTypeName = "ComicPanel";
};
