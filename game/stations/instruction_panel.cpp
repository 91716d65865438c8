/*
 * Shows how an ingredient is handled, as a looping sprite and a text that both move with the
 * gesture window's screen edge. Load reads whichever of the two the Lua table names and looks up
 * the window once; Draw then asks for the edge each time, so a window that changes edge moves the
 * panel at once. Either part may be absent, and its pointer then stays null.
 */
#include "game/stations/instruction_panel.h"

#include "core/platform.h"
#include "core/string_table.h"
#include "game/stations/cooking_gesture_window.h"
#include "game/stations/cooking_support.h"
#include "platform/platform_services.h"
#include "script/lua_table.h"
#include "sprites/animated_sprite.h"
#include "sprites/text_graphic.h"

using FW51::str;

namespace {

constexpr const char kMainSequence[] = "main";
constexpr const char kOutlineOpen[] = "<outline color='000000' size='2'>";
constexpr const char kOutlineClose[] = "</outline>";
constexpr const char kEnglish[] = "en";
// Centred across and down.
constexpr int kCentred = 5;

str LocalText(const str& label) {
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  // Without a string table the label itself becomes the text.
  return strings ? strings->GetString(label) : label;
}

}  // namespace

TInstructionPanel::TInstructionPanel() = default;

TInstructionPanel::~TInstructionPanel() = default;

void TInstructionPanel::Load(const FW51::TLuaTable& instructions) {
  const str anim = instructions.GetString("anim", "");
  if (!anim.IsEmpty()) {
    animation = MakeAnimation(anim);
    hasAnimation = true;
    const TLuaTablePtr offsets(instructions.GetTable("animOffsets"));
    animationLayout.Read(offsets.get());
  }
  const str label = instructions.GetString("text", "");
  if (!label.IsEmpty()) {
    const str markup = str(kOutlineOpen) + LocalText(label) + kOutlineClose;
    const int size =
        FW51::TPlatformServices::GetLanguage() == str(kEnglish) ? kEnglishTextSize : kOtherTextSize;
    text = FW51::TTextGraphic::Create(markup, kTextBox, kTextBox, kCentred, kFont, size, kTextColor,
                                      false);
    const TLuaTablePtr offsets(instructions.GetTable("textOffsets"));
    textLayout.Read(offsets.get());
  }
  window = TCookingGestureWindow::FindCurrent();
}

void TInstructionPanel::Update() {
  if (animation && !animation->IsAnimating(0)) animation->PlayAnimation(kMainSequence);
}

int TInstructionPanel::GetDock() const {
  // The window is a plain pointer kept since Load and the panel does not own it, so it has to pass
  // IsLive before it is read.
  return TCookingGestureWindow::IsLive(window) ? window->GetDock() : eDockTop;
}

void TInstructionPanel::Draw(const FW51::TPoint& point) {
  const int dock = GetDock();
  const FW51::TPoint& at = animationLayout.GetPoint(dock);
  DrawSpriteAt(animation, static_cast<float>(point.x + at.x), static_cast<float>(point.y + at.y),
               1.0f, animationLayout.GetOrientation(dock));
  if (!text) return;
  const FW51::TPoint& tp = textLayout.GetPoint(dock);
  // The layout point is the middle of the box, while the text is drawn from its top left corner.
  // For a panel point of (100, 100) and an offset of (1, 2), the corner is (11, 12).
  const float half = kTextBox / 2;
  text->Draw(FW51::TVec2(static_cast<float>(point.x + tp.x) - half,
                         static_cast<float>(point.y + tp.y) - half),
             kTextBox, 1.0f, 1.0f, nullptr);
}
