#pragma once
// The tutorial overlay of a level, owned by the restaurant floor: it walks through a table of
// steps, each waiting for one game event, shows the step's text in a box with up to three
// bouncing arrows, and tells the floor, the stations and the game window what the player may do
// meanwhile. The table holds the tutorials of the first two levels of "diner"; a level reset
// switches the overlay on there. While off, or once no step is left, it allows everything and
// ignores events. Main thread only.
//
// Lua globals, bound to the newest overlay; once it is gone they do nothing: TutorialOkPress()
// (event 18), AdvanceCookingGestureTutorial() (event 24), ResetTutorial(), SkipTutorial().
#include <lua.hpp>

#include <array>
#include <memory>

#include "core/str.h"
#include "game/stations/tutorial_interface.h"
#include "script/lua_owned_binding.h"

namespace FW51 {
class TSound;
class TTexture;
class TTextGraphic;
}  // namespace FW51

class TTutorial : public ITutorial {
 public:
  static constexpr const char* kBoxTexture = "ui/tutorial_box";
  static constexpr const char* kArrowTexture = "ui/tutorial_arrow";
  static constexpr const char* kFont = "assets/fonts/vagrounded.mvec";
  static constexpr const char* kOkButton = "okButton";
  static constexpr const char* kSkipButton = "skiptutorial";
  // Played when a drop on a table is refused by the current step.
  static constexpr const char* kRefuseSound = "audio/sfx/order_combine_reject?group=0";
  static constexpr const char* kTwoPlayerWindow = "twoplayer";
  // Game modes a step stops in.
  static constexpr int kAnyMode = 0;
  static constexpr int kStoryOnly = 1;
  static constexpr int kEndlessOnly = 2;

  // An arrow; one whose x is below 0 is not drawn. The angle is in radians.
  struct TTutorialArrow {
    float x = -1;
    float y = -1;
    float angle = 0;
  };

  // One row of the step table: the event it waits for and the key that event must carry (-1 for
  // any key; the level number, 1-based, for a level marker), where its box and arrows stand (a
  // box x below 0 draws nothing), its text's label, whether its event has happened, and the game
  // modes it stops in.
  struct TTutorialStep {
    int event = 0;
    int key = -1;
    float boxX = -1;
    float boxY = -1;
    std::array<TTutorialArrow, 3> arrows;
    const char* textKey = "";
    bool done = false;
    int mode = kAnyMode;
  };

  TTutorial();
  ~TTutorial() override;

  // Makes this the tutorial the floor makes (ITutorial::SetMaker); the game's start-up calls it.
  static void Register();

  // The rows of the step table, shared by every overlay; only their done flags change.
  static int GetStepCount();
  static const TTutorialStep& GetStep(int row);

  // Switches itself on in the first two levels of "diner" (never off), clears every done flag
  // and moves to the row after the current level's marker, marking the rows before it done.
  void ResetForLevel() override;
  void SetEnabled(bool on) override;
  bool IsEnabled() const override { return enabled; }
  void OnEvent(int event, int key) override;
  bool AllowsEvent(int event, int key) const override;
  bool AllowsSeating() const override;
  bool AllowsTable(int tableId) const override;
  void StepBack(int event) override;
  // Keeps the current step and plays the refusal sound.
  void RefuseTable() override;
  bool IsWaitingForStart() const override;
  // True while off away from the first level; otherwise true exactly outside "diner".
  bool IsOutsideTutorialLevel() const override;
  bool IsOutsideCookingSteps() const override;
  // Adds the seconds to the current step's time while on, and sends the timed events.
  void Update(float seconds) override;
  // The current step's box, arrows and text.
  void Draw() override;
  // The player's Skip: the tutorial ends here, its end row current, and switches off; play goes
  // on as in a level without one. Lua "SkipTutorial".
  void Skip();

  int GetStepIndex() const { return stepIndex; }
  float GetStepTime() const { return stepTime; }
  // The text shown now.
  FW51::str GetText() const;
  // The text laid out in the box; null without a box picture's size to lay it out in.
  const FW51::TTextGraphic* GetTextGraphic() const { return text.get(); }

 private:
  // tutorial_lua.cpp
  void RegisterLuaFunctions(lua_State* state);
  void OkPressed();
  void CookingStepDone();

  // The step waited for now; null past the table.
  const TTutorialStep* CurrentStep() const;
  // On, and the current step waits for the event.
  bool Waits(int event) const;
  // The row's text goes into the text graphic.
  void ShowText(int row);
  // The row stops in the session's game mode.
  static bool StopsInCurrentMode(const TTutorialStep& step);
  // The overlay's controls in the game screen follow its state: "okButton" shown, enabled and
  // placed by the box while the current step waits for it, hidden otherwise; "skiptutorial"
  // shown while the overlay is on.
  void ShowControls();

  std::shared_ptr<FW51::TTexture> box;
  std::shared_ptr<FW51::TTexture> arrow;
  std::unique_ptr<FW51::TTextGraphic> text;
  std::shared_ptr<FW51::TSound> refuseSound;
  int stepIndex = 0;
  bool enabled = false;
  float stepTime = 0;
  FW51::TLuaBindingOwner luaOwner;
};
