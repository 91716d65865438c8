#pragma once
// The engine host: the five engine callbacks of a program that runs the content bundle's first
// screen script on the engine, with nothing of the game's own. The game's main replaces it
// once the game application exists.
#include "core/str.h"

namespace FW51 {
struct TEvent;
}

class TEngineHost {
 public:
  // The first screen script, run in the root window once the engine has started.
  static constexpr const char kFirstScreenScript[] = "scripts/firstscreen.lua";
  // The logical screen.
  static constexpr int kScreenWidth = 1024;
  static constexpr int kScreenHeight = 768;

  // The engine's start-up and the settings file, then the platform main with the callbacks.
  static int Main(int argc, char** argv);

  // The five callbacks.
  static bool Init(const char* commandLine);
  static int HandleEvent(const FW51::TEvent* event);
  static void Draw();
  static void Update(float seconds);
  static void Notify(int code, int value);
};
