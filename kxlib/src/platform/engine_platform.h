#pragma once
// The platform object of this shell: it assembles the engine. StartUp registers every
// subsystem's pieces with the lower folders and loads the settings file; the instance
// initialises the engine over the platform data and tears it down in a fixed order; the
// instance services forward to the platform data and the display.
#include <memory>

#include "core/platform.h"
#include "script/task_list.h"

namespace FW51 {

class TEnginePlatform final : public TPlatform {
 public:
  // Registers with the lower folders what they reach only through registrations: the asset
  // loaders of every file kind, the texture maker for image files, the sound data sources, and
  // the start-up steps. Idempotent; StartUp calls it, and tests that start no engine.
  static void RegisterSubsystems();

  // The engine's start before the platform object exists: registers the subsystems, marks the
  // main thread, writes the device settings, traces the build banner and loads the settings
  // file of the asset folder (one setting per child of its root), then the texture flags. A
  // missing or malformed settings file is a trace line, and nothing after it is done.
  static void StartUp();
  // Installs the reactions to setting writes (cheat mode, the platform data); StartUp and the
  // constructor do it.
  static void InstallSettingReactions();
  // The engine's side of a display mode change: the root window (a screen, made when there is
  // none) takes the render size, which also becomes the renderer's clip rectangle; the renderer
  // sizes its draw cache for the mode. Nothing for a mode whose render size is unset.
  static void SetScreenMode(const TDisplayMode& mode);

  // Initialises the engine over the platform data, which it owns from now on.
  explicit TEnginePlatform(TPlatformData* data);
  // Tears the engine down: services, platform data, settings and the file map.
  ~TEnginePlatform() override;

  TWindowManager* GetWindowManager() const override;
  TStringTable* GetStringTable() const override;
  TAssetManager* GetAssetManager() const override;
  TMetricsManager* GetMetricsManager() const override;
  TTaskList* GetTaskList() const override;
  void AddTask(TTask* task) override;
  bool RemoveTask(TTask* task) override;
  void AddListenerTask(TTask* task) override;
  bool RemoveListenerTask(TTask* task) override;
  uint32_t GetTime() const override;
  void RequestExit() override;
  uint32_t Random() override;
  int RandomRange(int low, int high) override;
  str GetClipboardText() const override;
  int SetClipboardText(const str& text) override;
  str FormatTime(const str& format) const override;
  void OpenBrowser(const char* url) override;
  void SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY) override;
  void ShowCursor(bool show) override;
  void SetIgnoreInteraction(bool ignore) override;
  TDisplayMode GetScreenMode() const override;
  int GetPointerMode() const override;

 private:
  TTaskList listenerTasks;
};

}  // namespace FW51
