#pragma once
// The engine's process entry and its contract with the game: the five callbacks the game hands
// to PlatformMain, the command line, and the application loop started with the application
// delegate. The shell reaches the game only through TPlatformData's entry points (SendEvent,
// Tick, Draw, Init, Shutdown), which call these callbacks inside the GL guard.
#include "core/str.h"

namespace FW51 {

struct TEvent;

// init: the command line; false ends the process. event: every engine event, answered with an
// int. draw: one frame. update: the seconds since the previous active frame. notify: code 0,
// value 5 at termination.
using TInitCallback = bool (*)(const char* commandLine);
using TEventCallback = int (*)(const TEvent* event);
using TDrawCallback = void (*)();
using TUpdateCallback = void (*)(float seconds);
using TNotifyCallback = void (*)(int code, int value);

struct TPlatformCallbacks {
  TInitCallback init = nullptr;
  TEventCallback event = nullptr;
  TDrawCallback draw = nullptr;
  TUpdateCallback update = nullptr;
  TNotifyCallback notify = nullptr;
  // Kept for the game; the engine never reads it.
  int flag = 0;
};

// Sets "nojit", keeps the callbacks, builds the command line and "cheatcode", then runs the
// application loop with the delegate named by "applicationdelegate" (default "TAppDelegate")
// and answers its exit status: 0 after a quit or a requested exit.
int PlatformMain(int argc, char** argv, TInitCallback init, TEventCallback event,
                 TDrawCallback draw, TUpdateCallback update, TNotifyCallback notify, int flag);

// The steps of PlatformMain before the loop: keeps the callbacks, joins the arguments after
// the program's path with single blanks into the command line and sets "cheatcode" from every
// argument holding
// "--cheat" (the text one separator after it; empty when the argument ends there).
void SetUpPlatformMain(int argc, char** argv, const TPlatformCallbacks& callbacks);

// The callback table (all null before PlatformMain) and the command line ("" before it).
const TPlatformCallbacks& GetPlatformCallbacks();
const str& GetPlatformCommandLine();
// Empties the table and the command line (tests).
void ResetPlatformMain();

}  // namespace FW51
