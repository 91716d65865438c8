#pragma once
// The engine's push, toggle and radio button: a layered window whose layers are the pictures of
// its visual states, driven by the window manager's pointer calls and by touches through its own
// touch handler. A click plays a sound, runs the button's action and sends its command, a
// kButtonPress message named with the button's name; dialogs press their default and cancel
// buttons on Enter and Escape, and hot keys click buttons by name.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/color32.h"
#include "windows/layered_window.h"
#include "windows/touch_dispatcher.h"

namespace FW51 {

class TLuaFunction;
class TSound;
class TText;
class TTexture;

class TButton : public TLayeredWindow {
 public:
  // Button types (the Lua constants kPush, kToggle, kRadio).
  static constexpr int kPush = 0;
  static constexpr int kToggle = 1;
  static constexpr int kRadio = 2;
  // Visual states; kClicked is only announced to OnStateChanged, never stored.
  static constexpr int kNormal = 0;
  static constexpr int kPressed = 1;
  static constexpr int kHover = 2;
  static constexpr int kClicked = 3;
  // Sound slots.
  static constexpr int kClickSound = 1;
  static constexpr int kRolloverSound = 2;
  // Layers: one per state picture.
  static constexpr int kLayerCount = 4;

  // What a click runs before the command is sent.
  class Action {
   public:
    virtual ~Action() = default;
    virtual void Run(TButton* button) = 0;
  };

  // Runs a Lua function of the window script: queued there with a kCommandOnly message named
  // "LuaAction:" + the button's name, with the Lua global GetButtonName answering that name.
  class LuaAction : public Action {
   public:
    // Takes the function over.
    explicit LuaAction(TLuaFunction* function);
    ~LuaAction() override;
    void Run(TButton* button) override;

    TLuaFunction* GetFunction() const { return function.get(); }

   private:
    std::unique_ptr<TLuaFunction> function;
  };

  // Presses the button with touches: one button at a time holds a finger (the touch grab).
  class TButtonTouchHandler : public TTouchHandler {
   public:
    explicit TButtonTouchHandler(TButton* button) : button(button) {}
    // Gives up the touch grab when this handler holds it.
    ~TButtonTouchHandler() override;
    // Claims a finger that begins on the live button of the top screen, with the grab free.
    bool OnTouchBegan(TTrackedTouch* touch) override;
    // Moves press and un-press the button, the end clicks it; the touch is always kept.
    bool OnTouchChanged(TTrackedTouch* touch) override;

    bool HoldsGrab() const { return holdsGrab; }
    // True while some button holds a finger.
    static bool IsGrabTaken();

   private:
    // The touch in the window manager's root coordinates (the device point for device-relative
    // buttons), and in the button's own coordinates.
    TPoint GlobalPoint(const TTrackedTouch& touch) const;
    TPoint LocalPoint(const TTrackedTouch& touch) const;
    void ReleaseGrab();

    TButton* button;
    bool holdsGrab = false;
  };

  TButton();
  ~TButton() override;

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  // Shows the normal state.
  bool Activate() override;
  // Reads the button keys: sounds, mask, type, flags, pictures, command.
  void Init(const TWindowStyle& style) override;
  // Then shows the normal state's layer.
  void PostChildrenInit(const TWindowStyle& style) override;
  bool OnMouseDown(const TPoint& point) override;
  bool OnMouseUp(const TPoint& point) override;
  bool OnMouseMove(const TPoint& point) override;
  bool OnMouseLeave() override;

  // Clicks the button: sound, command, toggle. True when the click came from the top modal
  // window and the button is still in the window tree.
  virtual bool Click();
  // Plays the state's sound and shows the state's layer.
  virtual void OnStateChanged(int newState, int oldState);
  // Stores the visual state (state AND 7) and announces the change.
  virtual void SetButtonState(int newState);

  // The creation function (the window type "Button"); its address is the class id.
  static TWindow* Create();
  static const void* ClassId();

  // Sends the command: with the close flag a kCloseWindow message names the dialog's id text
  // and gReturnValue becomes the button's name; the action runs; then kButtonPress is posted to
  // the parent (with sendToParent, to the parent of the top modal window). True when the action
  // took the button out of the window tree.
  bool Press();
  // Low 4 bits.
  void SetType(int type);
  int GetType() const { return state & kTypeMask; }
  int GetButtonState() const { return (state & kVisualMask) >> kVisualShift; }
  bool GetToggleState() const { return (state & kToggledBit) != 0; }
  // Turns a toggle or radio button on or off; a radio button turned on turns off the other
  // buttons of its group (from the last beginGroup sibling at or before it to the next one).
  void SetToggleState(bool on);
  // Replaces (and deletes) the action; null for none.
  void SetAction(Action* newAction);
  Action* GetAction() const { return action.get(); }
  // The caption: the text window named "label" among the button's descendants. Without one,
  // SetLabel does nothing and GetLabel answers "".
  void SetLabel(const str& text);
  str GetLabel() const;
  // Slot 1 click, 2 rollover; other slots are ignored.
  void SetSound(int index, const str& soundName);
  // Copies the texture's pixels as the hit mask; a missing or unlockable texture keeps the old.
  void SetMask(const std::shared_ptr<TTexture>& texture);
  // True (after OnMouseLeave) when the point misses the button or lands on a dark mask cell
  // (red, green and blue all at most 19).
  bool IsOutside(const TPoint& point);

  TButtonTouchHandler* GetTouchHandler() const { return touchHandler.get(); }

 private:
  static constexpr uint8_t kTypeMask = 0x0F;
  static constexpr uint8_t kVisualMask = 0x70;
  static constexpr int kVisualShift = 4;
  static constexpr uint8_t kToggledBit = 0x80;

  // Reads the "graphics" pictures into layers 0 to 2 (push) or 0 to 3.
  void MakePictures(const TWindowStyle& style, float scale);
  void PlaySound(int index);
  // The caption's text window, or null.
  TText* FindLabel() const;

  uint8_t state = 0;
  std::unique_ptr<Action> action;
  std::array<std::shared_ptr<TSound>, 3> sounds;
  std::vector<TColor32> maskPixels;
  int maskWidth = 0;
  int maskHeight = 0;
  std::unique_ptr<TButtonTouchHandler> touchHandler;
};

}  // namespace FW51
