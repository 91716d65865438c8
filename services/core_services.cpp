/*
 * Keeps one registry for the program and ticks its services from a scheduled task. Create makes
 * the settings, the registry and the task; the task's Run calls UpdateAll. Registry and task point
 * at each other, so whichever goes first clears the link: Destroy, or the task's destructor.
 */
#include "services/core_services.h"

#include <algorithm>

#include "core/platform.h"
#include "services/core_services_settings.h"

namespace {

TCoreServices* gRegistry = nullptr;

}  // namespace

TCoreServicesTask::~TCoreServicesTask() {
  // Deleted by the platform's task list at its end: the registry no longer holds it.
  if (gRegistry && gRegistry->task == this) gRegistry->task = nullptr;
}

bool TCoreServicesTask::Run() {
  if (!gRegistry) return false;
  gRegistry->UpdateAll();
  return true;
}

TCoreServices::TCoreServices(TCoreServicesSettings* settings) : settings(settings) {}

TCoreServices::~TCoreServices() = default;

void TCoreServices::Create(FW51::TPrefsBase* prefs) {
  if (gRegistry) return;
  auto* newSettings = new TCoreServicesSettings(prefs);
  gRegistry = new TCoreServices(newSettings);
  auto* task = new TCoreServicesTask();
  task->Schedule(kTickMs, FW51::TAnimTask::kAfterRun);
  gRegistry->task = task;
  if (FW51::TPlatform* platform = FW51::TPlatform::GetInstance()) platform->AddTask(task);
}

void TCoreServices::Destroy() {
  if (!gRegistry) return;
  // The task leaves the list before it is deleted, so the platform keeps no dangling pointer to
  // it.
  if (TCoreServicesTask* task = gRegistry->task) {
    FW51::TPlatform* platform = FW51::TPlatform::GetInstance();
    if (platform) platform->RemoveTask(task);
    gRegistry->task = nullptr;
    delete task;
  }
  delete gRegistry->settings;
  gRegistry->settings = nullptr;
  delete gRegistry;
  gRegistry = nullptr;
}

TCoreServices* TCoreServices::GetInstance() { return gRegistry; }

void TCoreServices::AddService(TService* service) {
  if (!service || std::find(services.begin(), services.end(), service) != services.end()) return;
  services.push_back(service);
}

void TCoreServices::RemoveService(TService* service) {
  const auto it = std::find(services.begin(), services.end(), service);
  if (it != services.end()) services.erase(it);
}

// The size is read again on each turn: if the first of two services adds a third, that one is
// ticked in the same pass. An iterator could be invalidated by such a change.
void TCoreServices::UpdateAll() {
  // By index: a service may add or remove services while it runs.
  for (size_t i = 0; i < services.size(); ++i) services[i]->Update();
}
