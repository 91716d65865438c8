#pragma once
// The results summary (window type "ResultsSummary"). So far a plain window: its figures come
// with the screen's own work.
#include "game/screens/screen_identity.h"

class TResultsSummary : public TScreenIdentity<TResultsSummary> {
 public:
  static constexpr const char* kClassName = "TResultsSummary";
  static constexpr const char* kTypeName = "ResultsSummary";
};
