#pragma once
// The game's process entry and the five callbacks through which the engine drives the game:
// initialise, handle an event, draw, update and notify. Each forwards to one game or engine
// operation; the game's work lives in InitGame, ShutdownGame (game_init.h) and HandleAppEvent
// (app_events.h).
namespace FW51 {
struct TEvent;
}

// The engine's start (the settings file loaded) and the data encryption, then the platform main
// with the callbacks; the platform main's exit status.
int GameMain(int argc, char** argv);
// What must hold before the platform main: the engine's start-up, then ConfigureDataEncryption.
void PrepareGameMain();

// Keys the saved data: "encryptionkey" is the build's data key, "encryption" selects the whole
// key text; then every XML document parsed from here on condenses its white space. The key is
// never traced.
void ConfigureDataEncryption();

// The callbacks. The command line is not used; init always answers true.
bool GameInitCallback(const char* commandLine);
int GameEventCallback(const FW51::TEvent* event);
void GameDrawCallback();
// The window manager's frame, then the promotional network's step.
void GameUpdateCallback(float seconds);
// Whatever the code and value: the game's shutdown.
void GameShutdownCallback(int code, int value);

// What one update tick runs, in order. Tests put recorders in to watch it.
struct TUpdateSteps {
  void (*windowManager)(float seconds);
  void (*promotionalNetwork)();
};
TUpdateSteps& GetUpdateSteps();
