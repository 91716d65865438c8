#pragma once
// A window standing for the platform's busy spinner (window type "ActivityIndicator"): while
// the window is enabled the spinner spins at the window's left and top, otherwise it stops; it
// follows the window on every update. Every indicator window drives the one spinner: the last
// to start or stop it wins, and deleting any of them stops it.
#include "game/screens/screen_identity.h"

class TActivityIndicator : public TScreenIdentity<TActivityIndicator> {
 public:
  static constexpr const char* kClassName = "TActivityIndicator";
  static constexpr const char* kTypeName = "ActivityIndicator";
  static constexpr int kSpinnerStyle = 2;

  // Starts the spinner (a new window is enabled).
  TActivityIndicator();
  // Stops the spinner.
  ~TActivityIndicator() override;

  // Steps the window on every update.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // Follows the enabled flag and the position; always true.
  bool Animate() override;

 private:
  void FollowWindow();
};
