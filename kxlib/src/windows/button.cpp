/*
 * Turns pointer and touch calls into the visual states, sounds and commands of push, toggle and
 * radio buttons. Type, visual state and toggled bit share one byte; SetButtonState stores the
 * visual part and OnStateChanged then picks the sound and the layer. A release over a pressed
 * button goes from OnMouseUp through Click to Press, which posts the messages and runs the action.
 * Touches take the same path, with one process-wide flag that lets a single button hold the
 * finger. Init must know the type and flags before it makes the pictures, and PostChildrenInit
 * must follow once the children are in.
 */
#include "windows/button.h"

#include <lua.hpp>

#include "core/format.h"
#include "render/texture.h"
#include "script/lua_call_dispatcher.h"
#include "script/lua_function.h"
#include "script/lua_table.h"
#include "script/window_style.h"
#include "sound/sound.h"
#include "windows/image.h"
#include "windows/message.h"
#include "windows/modal_window.h"
#include "windows/text.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace FW51 {
namespace {

// Specification keys.
constexpr const char* kKeySound = "sound";
constexpr const char* kKeyRolloverSound = "rolloversound";
constexpr const char* kKeyMask = "mask";
constexpr const char* kKeyType = "type";
constexpr const char* kKeyScale = "scale";
constexpr const char* kKeyOn = "on";
constexpr const char* kKeyGraphics = "graphics";
constexpr const char* kKeyHFlip = "hflip";
constexpr const char* kKeyVFlip = "vflip";
constexpr const char* kKeyRotate = "rotate";
constexpr const char* kKeyCommand = "command";

// The flag keys and the window flags they set.
struct TFlagKey {
  const char* key;
  uint32_t flag;
};
constexpr TFlagKey kFlagKeys[] = {
    {"sendToParent", TWindow::kFlagSendToParent},
    {"beginGroup", TWindow::kFlagBeginGroup},
    {"close", TWindow::kFlagClose},
    {"default", TWindow::kFlagDefault},
    {"cancel", TWindow::kFlagCancel},
};

constexpr const char* kPictureNameFormat = "image%d";
constexpr const char* kLabelName = "label";
constexpr const char* kSoundOptions = "?inmemory";
constexpr const char* kLuaActionPrefix = "LuaAction:";
constexpr const char* kReturnValueGlobal = "gReturnValue";

// Lowest red, green or blue byte of a mask cell that hits.
constexpr uint32_t kMaskThreshold = 20;

// Shared by the touch handlers of all buttons. The handler that set it also has holdsGrab set, and
// the two are cleared together in ReleaseGrab.
bool gTouchGrab = false;

// Can be null, so the callers below test the result before using it.
TWindowManager* Manager() { return TWindowManager::GetInstance(); }

// False without a manager and for a null modal, so a button outside a modal window neither takes
// touches nor reports a successful click.
bool IsTopModal(const TModalWindow* modal) {
  const TWindowManager* manager = Manager();
  return manager && modal && manager->GetTopModal() == modal;
}

// The layer of a visual state: push buttons show layers 0-2, toggle and radio buttons their off
// and on pictures (t is the toggled bit); -2 for no change.
int LayerOf(int type, int visual, int t) {
  constexpr int kUnchanged = -2;
  if (type == TButton::kPush) return visual <= TButton::kHover ? visual : kUnchanged;
  if (type != TButton::kToggle && type != TButton::kRadio) return kUnchanged;
  // Off (t = 0) gives layers 0, 1 and 2 for normal, pressed and hover; on (t = 1) gives 1, 0 and
  // 3. Pressing a toggle button thus already shows the picture it will have after the click.
  switch (visual) {
    case TButton::kNormal:
      return t;
    case TButton::kPressed:
      return 1 - t;
    case TButton::kHover:
      return t + 2;
    default:
      return kUnchanged;
  }
}

// Turns off the other buttons of a radio button's group, over the parent's children oldest
// first: pass 0 finds the group start (the last beginGroup child at or before the button), pass 1
// turns off the buttons from there to the next beginGroup child.
class TRadioButtonSpider : public TWindowSpider {
 public:
  explicit TRadioButtonSpider(TButton* button) : button(button) {}

  bool Visit(TWindow* window) override {
    if (pass == 0) {
      if (window->HasFlags(TWindow::kFlagBeginGroup)) groupStart = window;
      // Stopping at the button itself makes groupStart the last group start up to it; later groups
      // are not looked at in this pass.
      return window != button;
    }
    // The group's first child carries the beginGroup flag too. Until it has been seen the flag is
    // not tested, or the pass would end on its own start; after that the same flag marks the next
    // group.
    if (!seen) {
      if (window != groupStart) return true;
      seen = true;
    } else if (window->HasFlags(TWindow::kFlagBeginGroup)) {
      return false;
    }
    if (window == button) return true;
    // Children that are no buttons are passed over. Turning a button off starts no group walk of
    // its own, so this cannot recurse.
    if (TButton* other = window_cast<TButton>(window)) other->SetToggleState(false);
    return true;
  }

  int pass = 0;
  bool seen = false;
  TWindow* groupStart = nullptr;

 private:
  TButton* button;
};

}  // namespace

// LuaAction

TButton::LuaAction::LuaAction(TLuaFunction* function) : function(function) {}

// Defined here, where TLuaFunction is a complete type: the unique_ptr member needs that to delete
// it, and the header only declares the class.
TButton::LuaAction::~LuaAction() = default;

// Without a manager nobody takes the message, so it is deleted here. Otherwise the manager gets it
// with a plain pointer to the function, which this action goes on owning.
void TButton::LuaAction::Run(TButton* button) {
  auto* message =
      new TMessage(TMessage::kCommandOnly, str(kLuaActionPrefix) + button->GetName(), nullptr);
  TWindowManager* manager = Manager();
  if (!manager) {
    delete message;
    return;
  }
  // The name reaches Lua as a value, never inside source text.
  if (TWindowScript* script = manager->GetScript()) script->SetButtonName(button->GetName());
  manager->OnScriptMessage(message, function.get());
}

// TButtonTouchHandler

TButton::TButtonTouchHandler::~TButtonTouchHandler() { ReleaseGrab(); }

bool TButton::TButtonTouchHandler::IsGrabTaken() { return gTouchGrab; }

// Does nothing for a handler without the grab, so destroying or cancelling one button cannot free
// the finger another one holds. The destructor relies on it too: a grab left behind would keep
// other buttons from taking touches.
void TButton::TButtonTouchHandler::ReleaseGrab() {
  if (!holdsGrab) return;
  holdsGrab = false;
  gTouchGrab = false;
}

TPoint TButton::TButtonTouchHandler::GlobalPoint(const TTrackedTouch& touch) const {
  return button->HasFlags(kFlagDeviceRelative) ? GetTouchDevicePoint(touch)
                                               : TPoint(touch.x, touch.y);
}

TPoint TButton::TButtonTouchHandler::LocalPoint(const TTrackedTouch& touch) const {
  TPoint point = GlobalPoint(touch);
  button->GlobalToLocal(point);
  return point;
}

bool TButton::TButtonTouchHandler::OnTouchBegan(TTrackedTouch* touch) {
  if (touch->phase != TEvent::TTouchInfo::kBegan) return false;
  // The handler that holds the grab passes this test, so a further finger on the same button goes
  // on to the checks below.
  if (gTouchGrab && !holdsGrab) return false;
  if (!button->IsActive() || !IsTopModal(button->GetModalParent())) return false;
  // The visible part of the button, in the coordinates of the point the button takes (the
  // device point only for device-relative buttons, whose rectangles lie on the render surface).
  const TPoint point = GlobalPoint(*touch);
  const TRect visible = button->GetClippedRect();
  // Left and top edges belong to the button, right and bottom do not: with a visible part from 100
  // to 120, x = 119 is taken and x = 120 is not.
  if (point.x < visible.left || point.x >= visible.right || point.y < visible.top ||
      point.y >= visible.bottom) {
    return false;
  }
  // A miss on a dark mask cell is found out here. OnMouseDown has then already returned the button
  // to normal, and the grab must stay free, so it is taken only afterwards.
  if (!button->OnMouseDown(LocalPoint(*touch))) return false;
  gTouchGrab = true;
  holdsGrab = true;
  return true;
}

bool TButton::TButtonTouchHandler::OnTouchChanged(TTrackedTouch* touch) {
  const TPoint point = LocalPoint(*touch);
  switch (touch->phase) {
    case TEvent::TTouchInfo::kMoved:
      // Out of the button un-presses it, back in presses it again.
      button->OnMouseDown(point);
      // Does not turn a finger into a hover: inside, the call before has left the button pressed,
      // and outside, IsOutside ends this call first.
      button->OnMouseMove(point);
      break;
    case TEvent::TTouchInfo::kEnded:
      // Marked before OnMouseUp, which may run the button's action, so the dispatcher already
      // counts the finger as gone when that code runs.
      TTouchDispatcher::GetInstance()->MarkTouchRemoved(touch->id);
      button->OnMouseUp(point);
      button->OnMouseLeave();
      ReleaseGrab();
      break;
    case TEvent::TTouchInfo::kCancelled:
      // No OnMouseUp here, so a cancelled touch does not click.
      button->OnMouseLeave();
      ReleaseGrab();
      break;
    default:
      break;
  }
  return true;
}

// TButton

TButton::TButton()
    : TLayeredWindow(kLayerCount), touchHandler(std::make_unique<TButtonTouchHandler>(this)) {}

TButton::~TButton() {
  // Gives up pointer tracking while the button is still whole. In a destructor the virtual calls
  // reach TButton's own versions, not those of a derived class.
  OnMouseLeave();
  touchHandler.reset();
}

TWindow* TButton::Create() { return new TButton(); }

// The address of Create is unique to this class and needs no separate id object.
const void* TButton::ClassId() { return reinterpret_cast<const void*>(&TButton::Create); }

const char* TButton::ClassName() const { return "TButton"; }

bool TButton::IsKindOf(const void* classId) const {
  return classId == ClassId() || TLayeredWindow::IsKindOf(classId);
}

bool TButton::IsA(const void* classId) const { return IsKindOf(classId); }

void TButton::SetType(int type) {
  // The mask keeps the type out of the visual and toggled bits: 17 is stored as 1.
  state = static_cast<uint8_t>((state & ~kTypeMask) | (type & kTypeMask));
}

// The new state is stored before it is announced, so an override of OnStateChanged already reads
// it. The announcement is made even for an unchanged state, which SetToggleState uses to refresh
// the layer.
void TButton::SetButtonState(int newState) {
  const int old = GetButtonState();
  const int visual = newState & 7;
  state = static_cast<uint8_t>((state & ~kVisualMask) | (visual << kVisualShift));
  OnStateChanged(visual, old);
}

// The index is not checked here; the callers pass 0 to 2. An empty slot or a button that is not
// active stays silent.
void TButton::PlaySound(int index) {
  if (sounds[static_cast<size_t>(index)] && IsActive()) {
    sounds[static_cast<size_t>(index)]->Play(false, 0.0f);
  }
}

void TButton::OnStateChanged(int newState, int oldState) {
  // The state number doubles as the sound slot: hover is 2, the rollover slot. Pressed would be 1,
  // the click slot, and is left out because Click plays that sound itself on release. Going back
  // to normal asks for slot 0, which Init leaves empty.
  if (newState != oldState && newState != kPressed && oldState != kClicked && newState >= 0 &&
      newState <= kHover) {
    PlaySound(newState);
  }
  const int layer = LayerOf(GetType(), newState, GetToggleState() ? 1 : 0);
  if (layer >= 0) SetLayer(layer);
}

void TButton::SetToggleState(bool on) {
  // Needs a parent, since the group is found among its children. If no beginGroup child comes at
  // or before this button, the second walk is skipped and the siblings keep their states.
  if (GetType() == kRadio && on && parent) {
    TRadioButtonSpider spider(this);
    parent->ForEachChild(spider, true);
    spider.pass = 1;
    if (spider.groupStart) parent->ForEachChild(spider, true);
  }
  state = static_cast<uint8_t>(on ? (state | kToggledBit) : (state & ~kToggledBit));
  // Sets the same visual state again so that the layer follows the changed bit; as old and new
  // state are equal, no sound plays.
  SetButtonState(GetButtonState());
  InvalidateScreen();
}

void TButton::SetAction(Action* newAction) { action.reset(newAction); }

TText* TButton::FindLabel() const {
  // Descendants only: a button itself named "label" is no caption.
  for (TWindow* child : GetChildren()) {
    // The first child with a match decides. If the window named "label" is no text window, the
    // cast gives null and the search does not go on.
    if (TWindow* found = child->FindChild(kLabelName, -1)) return window_cast<TText>(found);
  }
  return nullptr;
}

void TButton::SetLabel(const str& text) {
  if (TText* label = FindLabel()) label->SetLabel(text);
}

str TButton::GetLabel() const {
  const TText* label = FindLabel();
  return label ? label->GetLabel() : str();
}

void TButton::SetSound(int index, const str& soundName) {
  if (index < 0 || index >= static_cast<int>(sounds.size())) return;
  sounds[static_cast<size_t>(index)] = TSound::Get(soundName + kSoundOptions, false);
}

void TButton::SetMask(const std::shared_ptr<TTexture>& texture) {
  if (!texture) return;
  TColor32* pixels = nullptr;
  int pitch = 0;
  // From here on the texture is locked, so the size test below wraps the copying instead of
  // returning early past Unlock.
  if (!texture->Lock(&pixels, &pitch, TTexture::kLockRead)) return;
  const int width = static_cast<int>(texture->GetWidth());
  const int height = static_cast<int>(texture->GetHeight());
  if (pixels && width > 0 && height > 0 && pitch >= width) {
    maskWidth = width;
    maskHeight = height;
    maskPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), TColor32());
    for (int row = 0; row < height; ++row) {
      // The pitch counts pixels, not bytes, and may exceed the width. The copy drops the padding:
      // with width 4 and pitch 6, row 1 is read from index 6 and stored at index 4.
      const TColor32* source = pixels + static_cast<ptrdiff_t>(row) * pitch;
      std::copy(source, source + width, maskPixels.begin() + static_cast<ptrdiff_t>(row) * width);
    }
  }
  texture->Unlock();
}

bool TButton::IsOutside(const TPoint& point) {
  const int width = GetWidth();
  const int height = GetHeight();
  const bool inside = point.x >= 0 && point.y >= 0 && point.x < width && point.y < height;
  if (inside && (maskWidth < 1 || maskHeight < 1)) return false;
  if (inside) {
    // The mask is stretched over the button: 4 columns over 40 pixels make cells of 10, so x = 35
    // falls in column 3.
    const float cellWidth = static_cast<float>(width) / static_cast<float>(maskWidth);
    const float cellHeight = static_cast<float>(height) / static_cast<float>(maskHeight);
    const int column = static_cast<int>(static_cast<float>(point.x) / cellWidth);
    const int row = static_cast<int>(static_cast<float>(point.y) / cellHeight);
    // Rounding in the float division could give a column or row just past the mask; such a point
    // counts as outside instead of reading beyond the cells.
    if (column < maskWidth && row < maskHeight) {
      const uint32_t cell = maskPixels[static_cast<size_t>(row) * maskWidth + column];
      // The top byte, alpha, plays no part in the test.
      const uint32_t red = (cell >> 16) & 0xFF;
      const uint32_t green = (cell >> 8) & 0xFF;
      const uint32_t blue = cell & 0xFF;
      if (red >= kMaskThreshold || green >= kMaskThreshold || blue >= kMaskThreshold) {
        return false;
      }
    }
  }
  OnMouseLeave();
  return true;
}

bool TButton::OnMouseDown(const TPoint& point) {
  // Tracking starts when the button leaves the normal state; from hover it is already on.
  if (GetButtonState() == kNormal) SetMouseTracking(true);
  SetButtonState(kPressed);
  // The press is shown first and taken back here on a miss, because IsOutside ends in
  // OnMouseLeave.
  return !IsOutside(point);
}

bool TButton::OnMouseMove(const TPoint& point) {
  if (IsOutside(point)) return false;
  // A pressed button stays pressed while the pointer moves over it; just the normal state turns to
  // hover.
  if (GetButtonState() == kNormal) {
    SetButtonState(kHover);
    SetMouseTracking(true);
  }
  return true;
}

bool TButton::OnMouseUp(const TPoint& point) {
  // Read before IsOutside, which resets the state on a miss. A release in hover skips the click
  // but still counts as handled on an active button.
  const int visual = GetButtonState();
  if (visual == kNormal || IsOutside(point)) return false;
  if (visual == kPressed && !Click()) return false;
  if (IsActive()) {
    SetButtonState(kNormal);
    return true;
  }
  OnMouseLeave();
  return false;
}

bool TButton::OnMouseLeave() {
  // A clicked button stays tracked in its normal state while the pointer rests on it; it lets
  // go here too, or once hidden it would still take the next press at its place.
  SetMouseTracking(false);
  SetButtonState(kNormal);
  return true;
}

bool TButton::Activate() {
  SetButtonState(kNormal);
  return true;
}

void TButton::PostChildrenInit(const TWindowStyle& style) {
  TWindow::PostChildrenInit(style);
  // Init ends with all layers selected; this narrows the view to the normal picture, now that the
  // children are in.
  SetButtonState(kNormal);
}

bool TButton::Click() {
  // In this class the call neither plays a sound nor changes the layer, since 3 lies past hover
  // and LayerOf answers -2; it tells overrides about the click.
  OnStateChanged(kClicked, kPressed);
  PlaySound(kClickSound);
  // The action runs before the toggle, so code that runs at once still sees the old toggle state.
  // When the action took the button out of the tree, the toggle is skipped altogether.
  if (!Press()) {
    if (GetType() == kToggle) {
      state ^= kToggledBit;
      SetButtonState(GetButtonState());
    } else if (GetType() == kRadio) {
      SetToggleState(true);
    }
    // Tested after the action, which may have opened another dialog on top; then the button lets
    // go of the pointer and the click reports false.
    if (IsTopModal(GetModalParent())) return true;
  }
  OnMouseLeave();
  return false;
}

bool TButton::Press() {
  TWindowManager* manager = Manager();
  if (!manager) return false;
  TModalWindow* modal = GetModalParent();
  if ((flags & kFlagClose) && modal) {
    // Queued ahead of the button press, so the dialog's close is handled first.
    manager->PostMessage(new TMessage(TMessage::kCloseWindow, modal->GetIdString(), nullptr));
    if (TWindowScript* script = manager->GetScript()) {
      script->SetGlobalString(kReturnValueGlobal, name);
    }
  }
  TWindow* target = parent;
  if (flags & kFlagSendToParent) {
    TWindow* top = manager->GetTopModal();
    target = top ? top->GetParent() : nullptr;
  }
  // Built before the action runs, with the target as it was then, because the action may change
  // the window tree.
  auto* message = new TMessage(TMessage::kButtonPress, name, target);
  if (!action) {
    manager->PostMessage(message);
    return false;
  }
  action->Run(this);
  bool inTree = false;
  // Climbs to the top and checks whether the manager's root is still among the ancestors.
  for (const TWindow* w = this; w; w = w->GetParent()) {
    if (w == manager->GetRootWindow()) inTree = true;
  }
  if (inTree) {
    manager->PostMessage(message);
    return false;
  }
  // With sendToParent the target was taken from above the top dialog and not from the button's own
  // parent, so the press is still sent. Otherwise it is dropped, and deleted here because no queue
  // takes it over.
  if (flags & kFlagSendToParent) {
    manager->PostMessage(message);
  } else {
    delete message;
  }
  return true;
}

void TButton::MakePictures(const TWindowStyle& style, float scale) {
  std::unique_ptr<TLuaTable> graphics(style.GetTable(kKeyGraphics));
  if (!graphics) return;
  int drawFlags = 0;
  if (style.GetBool(kKeyHFlip, false)) drawFlags |= TImage::kDrawFlipHorizontal;
  if (style.GetBool(kKeyVFlip, false)) drawFlags |= TImage::kDrawFlipVertical;
  const bool rotate = style.GetBool(kKeyRotate, false);

  const int count = GetType() == kPush ? 3 : 4;
  TImage* latest = nullptr;
  for (int i = 0; i < count; ++i) {
    // Lua lists count from 1 and layers from 0, so entry 1 goes to layer 0.
    const str pictureName = graphics->GetStringAt(i + 1, str(""));
    if (!pictureName.IsEmpty()) {
      latest = new TImage(1);
      latest->SetTexture(TTexture::Get(pictureName), scale);
      latest->SetName(Format(kPictureNameFormat, i));
      latest->SetDrawFlags(drawFlags);
      latest->SetRotated(rotate);
      if (flags & kFlagDeviceRelative) {
        latest->SetFlags(latest->GetFlags() | kFlagDeviceRelative);
      }
    }
    // The layer must be chosen before AddChild, which puts the picture into the current one. With
    // {'a', '', 'c'} layers 0 and 1 hold the same image object and layer 2 its own.
    SetLayer(i);
    // An empty name repeats the nearest earlier picture in this layer.
    if (latest) AddChild(latest, true);
  }
  FitToChildren();
}

void TButton::Init(const TWindowStyle& style) {
  TWindow::Init(style);
  const str sound = style.GetString(kKeySound, str(""));
  const str rolloverSound = style.GetString(kKeyRolloverSound, str(""));
  const str mask = style.GetString(kKeyMask, str(""));
  // Set before the toggle state and the pictures, since both depend on it: the radio group walk
  // and the number of pictures.
  SetType(LPCD::ToInteger<int>(style.GetNumber(kKeyType, 0)));
  const float scale = LPCD::ToFloat(style.GetNumber(kKeyScale, 1.0));
  uint32_t collected = 0;
  for (const TFlagKey& entry : kFlagKeys) {
    if (style.GetBool(entry.key, false)) collected |= entry.flag;
  }
  if (style.GetBool(kKeyOn, false)) SetToggleState(true);
  SetFlags(flags | collected);

  if (!sound.IsEmpty()) SetSound(kClickSound, sound);
  if (!rolloverSound.IsEmpty()) SetSound(kRolloverSound, rolloverSound);
  if (!mask.IsEmpty()) SetMask(TTexture::Get(mask));

  MakePictures(style, scale);

  // The function arrives as an owned pointer: LuaAction takes it over, or it is deleted here when
  // the value is no Lua function.
  if (TLuaFunction* command = style.GetFunction(kKeyCommand)) {
    if (command->GetType() == LUA_TFUNCTION) {
      SetAction(new LuaAction(command));
    } else {
      delete command;
    }
  }
  // Children added between Init and PostChildrenInit go into all layers this way, so a caption
  // shows in every state.
  SetLayer(kAllLayers);
}

}  // namespace FW51
