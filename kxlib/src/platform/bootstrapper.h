#pragma once
// The record of the engine's core services made at start-up: the application delegate owns
// the record, the platform object owns the services.

namespace FW51 {

class TAssetManager;
class TPlatform;
class TPlatformData;
class TSoundManager;
class TStringTable;
class TWindowManager;

struct TBootstrapper {
  TWindowManager* windowManager = nullptr;
  TAssetManager* assetManager = nullptr;
  TStringTable* stringTable = nullptr;
  TPlatformData* platformData = nullptr;
  TPlatform* platform = nullptr;
  TSoundManager* soundManager = nullptr;

  // Makes, in order, the window manager, asset manager, string table, platform data (with the
  // command line), platform object, the game-state folders, the metrics manager ("metricsfile"),
  // the analytics handler when its events file gives a key, the sound manager and the renderer.
  static void Init(TBootstrapper& record);
  // Closes the windows, ends the game state, deletes the platform object (and with it every
  // service), zeroes the record and destroys the display.
  static void Shutdown(TBootstrapper& record);
};

}  // namespace FW51
