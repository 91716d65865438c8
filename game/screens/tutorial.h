#pragma once
// The tutorial overlay of a level, owned by the restaurant floor: it walks through a table of
// steps, each waiting for one game event, shows the step's text in a box with up to three
// bouncing arrows, and tells the floor, the stations and the game window what the player may do
// meanwhile. The table holds the tutorials of the first two levels of "diner"; a level reset
// switches the overlay on there. While off, or once no step is left, it allows everything and
// ignores events. Arrows at a table or at the waiting guests are placed from the floor each
// frame, clear of every party's hearts and of the box; the box and the Skip button keep clear of
// the open cooking window. Main thread only.
//
// Lua globals, bound to the newest overlay; once it is gone they do nothing: TutorialOkPress()
// (event 18), AdvanceCookingGestureTutorial() (event 24), ResetTutorial(), SkipTutorial().
#include <lua.hpp>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "core/rect.h"
#include "core/str.h"
#include "core/vec.h"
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
  // Played when a drop on a table or a click on a station is refused by the current step.
  static constexpr const char* kRefuseSound = "audio/sfx/order_combine_reject?group=0";
  static constexpr const char* kTwoPlayerWindow = "twoplayer";
  // Game modes a step stops in.
  static constexpr int kAnyMode = 0;
  static constexpr int kStoryOnly = 1;
  static constexpr int kEndlessOnly = 2;
  // A step key and an arrow target: the table the player seated the first party at (any table
  // until then).
  static constexpr int kChosenTable = -3;
  // Arrow targets besides a table id: the arrow's own point, the party at the head of the
  // waiting line, the cooking window's toggle button.
  static constexpr int kAtPoint = -1;
  static constexpr int kAtGuests = -2;
  static constexpr int kAtCookButton = -4;
  // Where the box picture's board holds the text, inside its dashed border, in the picture's
  // pixels; and where the OK button stands on its tray, from the picture's middle.
  static constexpr int kTextLeft = 24;
  static constexpr int kTextTop = 16;
  static constexpr int kTextRight = 396;
  static constexpr int kTextBottom = 136;
  static constexpr int kOkButtonDx = -29;
  static constexpr int kOkButtonDy = 53;

  // An arrow; one at its own point (target kAtPoint) whose x is below 0 is not drawn. The angle
  // is in radians; the arrow picture points down at angle 0. An arrow with another target is
  // placed at it each frame (x, y and angle are not used) and not drawn while the target is not
  // there.
  struct TTutorialArrow {
    float x = -1;
    float y = -1;
    float angle = 0;
    int target = kAtPoint;
  };

  // One row of the step table: the event it waits for and the key that event must carry (-1 for
  // any key; the level number, 1-based, for a level marker; kChosenTable), where its box and
  // arrows stand (a box x below 0 draws nothing), its text's label, whether its event has
  // happened and with which key, and the game modes it stops in.
  struct TTutorialStep {
    int event = 0;
    int key = -1;
    float boxX = -1;
    float boxY = -1;
    std::array<TTutorialArrow, 3> arrows;
    const char* textKey = "";
    bool done = false;
    int mode = kAnyMode;
    int doneKey = -1;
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
  // Looks past the current step over the click steps that follow it (a station's click: an
  // order, a ticket, food, a check, dishes, the cart), up to the first step of another kind.
  bool AllowsClick(int event, int key) const override;
  bool AllowsSeating() const override;
  bool AllowsTable(int tableId) const override;
  void StepBack(int event) override;
  // Both keep the current step, play the refusal sound and shake the box.
  void RefuseTable() override;
  void RefuseClick() override;
  void SetFloor(TGameFloor* gameFloor) override { floor = gameFloor; }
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
  // The table the player seated the first party at; -1 before.
  int GetChosenTable() const { return chosenTable; }
  // The text shown now.
  FW51::str GetText() const;
  // The text laid out for the board, kTextRight - kTextLeft by kTextBottom - kTextTop.
  const FW51::TTextGraphic* GetTextGraphic() const { return text.get(); }
  // Where the current step's box is drawn on the screen (at rest), its text laid out and the OK
  // button placed; empty rectangles when the step draws nothing.
  FW51::TRect GetBoxRect() const;
  FW51::TRect GetTextRect() const;
  FW51::TPoint GetOkButtonPoint() const;
  // The current step's arrows as they are drawn now (at rest), each at its point and angle.
  std::vector<TTutorialArrow> GetShownArrows() const;
  // What an arrow covers at every point of its bounce.
  FW51::TRect GetArrowBounds(const TTutorialArrow& shown) const;
  // Seconds the box still shakes after a refusal.
  float GetShakeTime() const { return shake; }

 private:
  // tutorial_lua.cpp
  void RegisterLuaFunctions(lua_State* state);
  void OkPressed();
  void CookingStepDone();

  // The step waited for now; null past the table.
  const TTutorialStep* CurrentStep() const;
  // On, and the current step waits for the event.
  bool Waits(int event) const;
  // The step's key matches the event's (a step key of -1 matches any key).
  bool KeyMatches(int stepKey, int key) const;
  // The row's text goes into the text graphic.
  void ShowText(int row);
  // The row stops in the session's game mode.
  static bool StopsInCurrentMode(const TTutorialStep& step);
  // The overlay's controls in the game screen follow its state: "okButton" shown, enabled and
  // placed by the box while the current step waits for it, hidden otherwise; "skiptutorial"
  // shown while the overlay is on (and placed, PlaceSkip).
  void ShowControls();
  // "skiptutorial" stands where the game screen put it, or beside the open cooking window on
  // the side with more room while the window would lie under it.
  void PlaceSkip();
  // The step refuses what the player did: it stays, and says so.
  void Refuse();
  // The middle of the current step's box: its place, moved aside from the open cooking window,
  // or else clear of what the step's arrows point at (ClearOfTargets).
  FW51::TVec2 BoxCentre(const TTutorialStep& step) const;
  // The place, or the nearest place beside one of the tables or guests that the step's arrows
  // point at which covers none of them (nor the guests in line, whom the player drags there) and
  // lies on the screen; the place itself when none does.
  FW51::TVec2 ClearOfTargets(const TTutorialStep& step, FW51::TVec2 centre) const;
  // What an arrow with a target points at on the floor now; none while it is not there (or,
  // for a table, once the step's event has happened there on the row before).
  bool FindTarget(const TTutorialStep& step, int target, FW51::TRect& out) const;
  // An arrow at the target (the guests in line, or a table or a button), clear of the
  // rectangles and on the screen; false when none fits.
  bool PlaceArrow(const FW51::TRect& target, bool guests, const std::vector<FW51::TRect>& avoid,
                  TTutorialArrow& out) const;

  std::shared_ptr<FW51::TTexture> box;
  std::shared_ptr<FW51::TTexture> arrow;
  std::unique_ptr<FW51::TTextGraphic> text;
  std::shared_ptr<FW51::TSound> refuseSound;
  TGameFloor* floor = nullptr;
  int stepIndex = 0;
  bool enabled = false;
  float stepTime = 0;
  int chosenTable = -1;
  float shake = 0;
  // Where the game screen put "skiptutorial", in its parent's coordinates, once seen.
  std::optional<FW51::TPoint> skipHome;
  FW51::TLuaBindingOwner luaOwner;
};
