#pragma once
// A window that shows the heroine in menu screens (window type "NeloWindow"). So far a plain
// window: the figure and its pose come with the heroine's drawing.
#include "game/session/window_identity.h"

class TNeloWindow : public TWindowIdentity<TNeloWindow> {
 public:
  static constexpr const char* kClassName = "TNeloWindow";
  static constexpr const char* kTypeName = "NeloWindow";
};
