#pragma once
// The registry of the core services: owns their settings and ticks every registered service
// four times a second from one task on the platform's main task list. Main thread only.
#include <vector>

#include "script/anim_task.h"

namespace FW51 {
class TPrefsBase;
}

class TCoreServicesSettings;

// A core service: does all its work in Update, one tick.
class TService {
 public:
  TService() = default;
  TService(const TService&) = delete;
  TService& operator=(const TService&) = delete;
  virtual ~TService() = default;

  // Begins the service's timed work; true.
  virtual bool Start() = 0;
  // Cancels its requests and returns it to idle; false.
  virtual bool Stop() = 0;
  virtual void Update() = 0;
};

// Runs TCoreServices::UpdateAll every 250 ms on the platform's millisecond time.
class TCoreServicesTask : public FW51::TAnimTask {
 public:
  TCoreServicesTask() = default;
  ~TCoreServicesTask() override;
  // False (the task ends) once there is no registry.
  bool Run() override;
};

class TCoreServices {
 public:
  static constexpr int kTickMs = 250;

  // Makes the settings over the store, the registry and its task (added to the platform's
  // main task list when there is a platform). Nothing when the registry exists.
  static void Create(FW51::TPrefsBase* prefs);
  // Takes the task off the task list and deletes it, then the settings and the registry. The
  // services are their owners' to delete.
  static void Destroy();
  // The registry, null before Create and after Destroy.
  static TCoreServices* GetInstance();

  TCoreServicesSettings* GetSettings() const { return settings; }
  // Appends the service unless it is registered already.
  void AddService(TService* service);
  // Removes the service; nothing when it is not registered.
  void RemoveService(TService* service);
  // Ticks every service in registration order.
  void UpdateAll();

  const std::vector<TService*>& GetServices() const { return services; }
  // The registry's task (null once the platform deleted it).
  TCoreServicesTask* GetTask() const { return task; }

  virtual ~TCoreServices();
  TCoreServices(const TCoreServices&) = delete;
  TCoreServices& operator=(const TCoreServices&) = delete;

 private:
  friend class TCoreServicesTask;
  explicit TCoreServices(TCoreServicesSettings* settings);

  TCoreServicesSettings* settings;
  std::vector<TService*> services;
  TCoreServicesTask* task = nullptr;
};
