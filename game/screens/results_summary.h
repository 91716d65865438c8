#pragma once
// The results summary (window type "ResultsSummary"): the saved results of the current level
// of the current restaurant, written at every update of its dialog into the named windows
// "level", "goal", "expert", "restaurant_name", "best_score_val", "customers_served_val",
// "customers_lost_val", "results_max_chain_val", "results_color_matches_val" and
// "results_orders_val" under the top dialog.
#include "game/screens/screen_identity.h"

class TResultsSummary : public TScreenIdentity<TResultsSummary> {
 public:
  static constexpr const char* kClassName = "TResultsSummary";
  static constexpr const char* kTypeName = "ResultsSummary";

  // Steps at every update of the dialog.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // Fills the page; true.
  bool Animate() override;
};
