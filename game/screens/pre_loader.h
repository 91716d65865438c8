#pragma once
// The preloader (window type "PreLoader"): the invisible window of the short loading screen the
// main menu opens once per run. It creates the heroine's two animated sprites and keeps them
// for the rest of the run, so that their animations stay loaded, and closes its loading screen
// on the third run of its task, 16 ms apart.
#include <memory>
#include <vector>

#include "game/screens/screen_identity.h"
#include "script/anim_task.h"

namespace FW51 {
class TAnimatedSprite;
class TModalWindow;
}  // namespace FW51

class TPreLoader;

// The preloader's step, on the task list of the modal window that was on top when the
// preloader was made.
class TUpdatePeloaderTask : public FW51::TAnimTask {
 public:
  explicit TUpdatePeloaderTask(TPreLoader* preLoader) : preLoader(preLoader) {}
  // Tells its preloader that the task is gone.
  ~TUpdatePeloaderTask() override;
  // Load states 0 and 1 move on and redraw; state 2 closes the loading screen and ends.
  bool Run() override;

 private:
  friend class TPreLoader;
  TPreLoader* preLoader;
};

class TPreLoader : public TScreenIdentity<TPreLoader> {
 public:
  static constexpr const char* kClassName = "TPreLoader";
  static constexpr const char* kTypeName = "PreLoader";
  // The sprites kept, in order.
  static constexpr const char* kSpriteNames[] = {"nelo/upper", "nelo/lower"};
  static constexpr int kStepMs = 16;

  // Creates and keeps the two sprites, then schedules its task on the top modal window.
  TPreLoader();
  // Takes its task off the modal window when the loading screen closes before the task ended.
  ~TPreLoader() override;

  // Nothing to see.
  void Draw() override {}

  // Whether any sprite has been kept.
  static bool IsPreloaded();
  // Releases every kept sprite.
  static void ReleaseAssets();
  static const std::vector<std::shared_ptr<FW51::TAnimatedSprite>>& GetPreloadedSprites();

  int GetLoadState() const { return loadState; }
  const TUpdatePeloaderTask* GetTask() const { return task; }

 private:
  friend class TUpdatePeloaderTask;

  bool Step();

  int loadState = 0;
  // The running task and the modal window whose list owns it; null once the task is gone.
  TUpdatePeloaderTask* task = nullptr;
  FW51::TModalWindow* taskOwner = nullptr;
};
