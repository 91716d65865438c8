/*
 * Keeps two sprites in a list shared by the whole process, then closes the loading screen through
 * a timed task. The constructor puts the task on the top modal window, and each run of it calls
 * Step until that returns false. Preloader and task hold raw pointers to each other, and the
 * destructor of either clears the other's.
 */
#include "game/screens/pre_loader.h"

#include "core/str.h"
#include "core/system.h"
#include "platform/platform_services.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "windows/modal_window.h"
#include "windows/window_manager.h"

namespace {

constexpr const char kNoModal[] = "TPreLoader: no modal window for its task; the screen stays";

// Filled by every preloader, emptied only by ReleaseAssets.
std::vector<std::shared_ptr<FW51::TAnimatedSprite>> gPreloadedSprites;

}  // namespace

TUpdatePeloaderTask::~TUpdatePeloaderTask() {
  if (preLoader && preLoader->task == this) {
    preLoader->task = nullptr;
    preLoader->taskOwner = nullptr;
  }
}

bool TUpdatePeloaderTask::Run() { return preLoader && preLoader->Step(); }

TPreLoader::TPreLoader() {
  for (const char* spriteName : kSpriteNames) {
    std::shared_ptr<FW51::TAnimatedSprite> sprite = FW51::TAnimatedSprite::Create(0);
    sprite->SetTexture(FW51::TAnimatedTexture::Get(spriteName, false));
    gPreloadedSprites.push_back(sprite);
  }
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  auto* modal = FW51::window_cast<FW51::TModalWindow>(manager ? manager->GetTopModal() : nullptr);
  // The sprites are already kept by now; with task left null, the destructor has nothing to undo.
  if (!modal || !modal->GetTaskList()) {
    FW51::TSystem::DebugOut(kNoModal);
    return;
  }
  task = new TUpdatePeloaderTask(this);
  task->Schedule(kStepMs, FW51::TAnimTask::kAfterRun);
  taskOwner = modal;
  modal->AddTask(task);
}

TPreLoader::~TPreLoader() {
  if (!task) return;
  // Cut first, so that the task's destructor does not write into this dying preloader, and a task
  // still on the list ends at its next run.
  task->preLoader = nullptr;
  if (taskOwner && taskOwner->RemoveTask(task)) delete task;
  task = nullptr;
  taskOwner = nullptr;
}

bool TPreLoader::Step() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  // Runs one and two raise the state from 0 to 2; run three, 48 ms after the start, closes the
  // screen.
  if (loadState < 2) {
    ++loadState;
    if (manager) manager->Invalidate();
    return true;
  }
  FW51::TPlatformServices::StopActivityIndicator();
  // Without a modal parent nothing is closed: an empty name could match another, unnamed
  // modal window.
  FW51::TModalWindow* modal = GetModalParent();
  if (manager && modal) manager->DoPopModal(modal->GetName());
  return false;
}

bool TPreLoader::IsPreloaded() { return !gPreloadedSprites.empty(); }

void TPreLoader::ReleaseAssets() { gPreloadedSprites.clear(); }

const std::vector<std::shared_ptr<FW51::TAnimatedSprite>>& TPreLoader::GetPreloadedSprites() {
  return gPreloadedSprites;
}
