#pragma once
// The tutorial overlay of a level, owned by the restaurant floor: it walks through a table of
// steps, each waiting for one game event, and tells the floor, the stations and the game window
// what the player may do meanwhile. Off unless switched on; while off, or once no step is left,
// it allows everything and ignores events. Main thread only.
#include "game/stations/tutorial_interface.h"

class TTutorial : public ITutorial {
 public:
  // One row of the step table: the event it waits for and the key that event must carry (-1 for
  // any key).
  struct TTutorialStep {
    int event = 0;
    int key = -1;
  };

  TTutorial();
  ~TTutorial() override;

  // Makes this the tutorial the floor makes (ITutorial::SetMaker); the game's start-up calls it.
  static void Register();

  // Back to the first step, its time 0.
  void ResetForLevel() override;
  void SetEnabled(bool on) override { enabled = on; }
  bool IsEnabled() const override { return enabled; }
  void OnEvent(int event, int key) override;
  bool AllowsEvent(int event, int key) const override;
  bool AllowsSeating() const override;
  bool AllowsTable(int tableId) const override;
  void StepBack(int event) override;
  bool IsWaitingForStart() const override;
  // True while off away from the first level; otherwise true exactly outside "diner".
  bool IsOutsideTutorialLevel() const override;
  bool IsOutsideCookingSteps() const override;
  // Adds the seconds to the current step's time while on.
  void Update(float seconds) override;
  void Draw() override;

  int GetStepIndex() const { return stepIndex; }
  float GetStepTime() const { return stepTime; }

 private:
  // The step waited for now; null past the table.
  const TTutorialStep* CurrentStep() const;
  // On, and the current step waits for the event.
  bool Waits(int event) const;

  int stepIndex = 0;
  bool enabled = false;
  float stepTime = 0;
};
