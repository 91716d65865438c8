#pragma once
// The main menu's ambient animation layers: TAmbientAnimations is their common base (no window
// type of its own); each layer has its window type. A layer's kind tests accept its own class
// id and FW51::TWindow's only, never the base's. So far plain windows: the animations come with
// the layers' own work.
#include "game/screens/screen_identity.h"

class TAmbientAnimations : public TScreenIdentity<TAmbientAnimations> {
 public:
  static constexpr const char* kClassName = "TAmbientAnimations";
};

class TMainMenuForegroundAnimations
    : public TScreenIdentity<TMainMenuForegroundAnimations, TAmbientAnimations> {
 public:
  static constexpr const char* kClassName = "TMainMenuForegroundAnimations";
  static constexpr const char* kTypeName = "MainMenuForegroundAnimations";
};

class TMainMenuMiddlegroundAnimations
    : public TScreenIdentity<TMainMenuMiddlegroundAnimations, TAmbientAnimations> {
 public:
  static constexpr const char* kClassName = "TMainMenuMiddlegroundAnimations";
  static constexpr const char* kTypeName = "MainMenuMiddlegroundAnimations";
};

class TMainMenuBackgroundAnimations
    : public TScreenIdentity<TMainMenuBackgroundAnimations, TAmbientAnimations> {
 public:
  static constexpr const char* kClassName = "TMainMenuBackgroundAnimations";
  static constexpr const char* kTypeName = "MainMenuBackgroundAnimations";
};

class TMainMenuTitleAnimations
    : public TScreenIdentity<TMainMenuTitleAnimations, TAmbientAnimations> {
 public:
  static constexpr const char* kClassName = "TMainMenuTitleAnimations";
  static constexpr const char* kTypeName = "MainMenuTitleAnimations";
};

class TMainMenuVidadUzivezAnimations
    : public TScreenIdentity<TMainMenuVidadUzivezAnimations, TAmbientAnimations> {
 public:
  static constexpr const char* kClassName = "TMainMenuVidadUzivezAnimations";
  static constexpr const char* kTypeName = "MainMenuVidadUzivezAnimations";
};
