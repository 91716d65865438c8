#pragma once
// Messages: small heap objects with a kind, a name and an optional target window, through which
// windows, widgets and scripts talk. A message is posted to the window manager's queue and
// delivered later, or sent at once up a window's chain of parents; one that no window consumes
// ends in the window script.
#include "core/str.h"

namespace FW51 {

class TWindow;

class TMessage {
 public:
  // Message kinds (the Lua globals of the same names hold the same numbers).
  static constexpr int kGeneric = 0;
  static constexpr int kCloseWindow = 1;    // close the modal window named by the message
  static constexpr int kDefaultAction = 2;  // Enter or Escape in a dialog
  static constexpr int kButtonPress = 3;    // name: the button's name
  static constexpr int kPressAnyKey = 4;    // "mouse:up", "key:" + key name, "raw:" + char
  static constexpr int kQuitNow = 5;        // turned into an exit request, never delivered
  static constexpr int kModalClosed = 6;    // name: the closed modal window's id text
  static constexpr int kTextEditChanged = 7;
  static constexpr int kCommandOnly = 8;  // carries a script command only
  static constexpr int kSliderValChanged = 9;
  static constexpr int kSliderMouseUp = 10;
  static constexpr int kSliderPageUp = 11;
  static constexpr int kSliderPageDown = 12;
  static constexpr int kLowMemoryWarning = 13;
  static constexpr int kUserMessageBase = 1000;  // first kind of the game's own messages

  TMessage(int type, const str& name, TWindow* target);
  TMessage(const TMessage&) = delete;
  TMessage& operator=(const TMessage&) = delete;

  virtual const char* ClassName() const;
  virtual bool IsKindOf(const void* classId) const;
  virtual bool IsA(const void* classId) const;
  virtual ~TMessage();

  // The creation function: a default message (kind 0, empty name, no target). Its address is
  // the class id.
  static TMessage* Create();
  static const void* ClassId();

  int type;
  str name;
  TWindow* target;
};

// An observer of every untargeted message, offered each one before the windows. The window
// manager owns a listener once it is added.
class TMessageListener {
 public:
  virtual ~TMessageListener() = default;
  // True consumes the message (the delivery path deletes it).
  virtual bool OnMessage(TMessage* message) = 0;
};

// The message a message stands for on the way to listeners and default-focus windows: the
// message a Lua message wrapper carries, else the message itself.
TMessage* GetInnerMessage(TMessage* message);

}  // namespace FW51
