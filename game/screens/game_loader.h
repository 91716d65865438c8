#pragma once
// The game loader (window type "GameLoader"): the invisible window of the loading screen shown
// between the restaurant map and a level. A few at a time it obtains the sounds, textures and
// animations the coming level of the current restaurant needs and keeps them in one
// process-wide asset map, so that the level's set-up finds them present; then it closes every
// open modal window and starts the game screen with "DoModal('scripts/game.lua')". The game
// window empties the map once its level is set up (ReleaseAssets). Only the first loader of a
// run preloads: every later one launches the game at its task's first run. Main thread only.
#include <list>

#include "core/asset_map.h"
#include "core/str.h"
#include "game/screens/screen_identity.h"
#include "game/screens/screen_task.h"

class TGameLoader;

// The loader's step, on the task list of the modal window that was on top when the loader was
// made: up to five entries a run, 16 ms after the previous run, then the launch.
class TUpdateGameloaderTask : public TScreenTask {
 public:
  explicit TUpdateGameloaderTask(TGameLoader* loader) : loader(loader) {}
  bool Run() override;

 private:
  TGameLoader* loader;
};

class TGameLoader : public TScreenIdentity<TGameLoader> {
 public:
  static constexpr const char* kClassName = "TGameLoader";
  static constexpr const char* kTypeName = "GameLoader";
  static constexpr int kStepMs = 16;
  static constexpr int kEntriesPerRun = 5;
  static constexpr const char* kLaunchLua = "DoModal('scripts/game.lua')";

  // What the loader is obtaining.
  enum ELoadState {
    kLoadingSounds = 0,
    kLoadingTextures = 1,
    kLoadingAnimations = 2,
    kFinished = 3
  };

  // Schedules its task on the top modal window, then lists the current restaurant's assets.
  // Closed before the launch, it takes its task along.
  TGameLoader();

  // Nothing to see.
  void Draw() override {}

  // The level assets kept for the game window.
  static FW51::TAssetMap& GetLevelAssets();
  // Lets go of every kept level asset.
  static void ReleaseAssets();
  // Set once a loader started the game screen, and kept for the rest of the run.
  static bool HasLaunched();
  // Tests start each case as a fresh run.
  static void ResetLaunchedForTests();

  // Handles at most one entry: gets the front name's asset and keeps it (a name that yields no
  // asset is dropped). False once every list is done.
  bool Step();

  int GetLoadState() const { return loadState; }
  const std::list<FW51::str>& GetSoundNames() const { return soundNames; }
  const std::list<FW51::str>& GetTextureNames() const { return textureNames; }
  const std::list<FW51::str>& GetAnimationNames() const { return animationNames; }
  const TScreenTask* GetTask() const { return task.Get(); }

 private:
  friend class TUpdateGameloaderTask;

  void FillLists();
  // One task run: up to five entries, or the launch.
  bool Run();
  // Closes every modal window that has a parent and starts the game screen.
  void Launch();

  int loadState = kLoadingSounds;
  std::list<FW51::str> soundNames;
  std::list<FW51::str> textureNames;
  std::list<FW51::str> animationNames;
  TScreenTaskHold task;
};
