#pragma once
// The name entry (window type "EnterNameWindow"): a panel with a text edit "nameedit" and an OK
// button "enterok" that is shown and enabled only while the typed name is not empty. Whether the
// name is already in use is not its concern.
#include "game/screens/screen_identity.h"

class TEnterName : public TScreenIdentity<TEnterName> {
 public:
  static constexpr const char* kClassName = "TEnterName";
  static constexpr const char* kTypeName = "EnterNameWindow";
  static constexpr const char* kNameEdit = "nameedit";
  static constexpr const char* kOkButton = "enterok";

  // Hides "enterok" unless "nameedit" is a text edit with a text.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // A text change (consumed) shows or hides "enterok" by the text of "nameedit"; a hidden
  // button also leaves its pressed or hover state. Other messages go on.
  bool OnMessage(FW51::TMessage* message) override;
};
