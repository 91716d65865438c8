#pragma once
// A one-line editable text field: a text window that keeps its own text and cursor, blinks the
// cursor while it has the focus, masks passwords, filters input (maximum length, ignore list,
// the font's glyphs) through one hook subclasses override, and posts kTextEditChanged for every
// character it handled. The fields under one modal window share an edit list, the order Tab
// moves the focus in. Gaining the focus opens the on-screen keyboard.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/str.h"
#include "windows/text.h"

namespace FW51 {

class TClock;
class TTextEdit;

// The text edits under one modal window, in joining order.
using TEditList = std::vector<TTextEdit*>;

class TTextEdit : public TText {
 public:
  // Input kinds of OnEditInput.
  static constexpr int kInputInsert = 0;  // the character is about to be inserted
  static constexpr int kInputEdit = 1;    // a cursor move or a deletion
  static constexpr int kInputEnter = 2;
  static constexpr int kInputTab = 3;
  static constexpr int kInputPaste = 4;
  static constexpr int kInputRefused = 5;  // the input was refused or had nothing to act on

  static constexpr int kDefaultMaxLength = 10;
  // What the display shows for each character of a password.
  static constexpr int kPasswordChar = '*';
  // The markup the text graphic draws as the cursor.
  static constexpr const char* kCursorMarkup = "<cursor>";
  // Cursor blink: a period of 800 ms, hidden for its first 401.
  static constexpr uint32_t kBlinkPeriod = 800;
  static constexpr uint32_t kBlinkHiddenEnd = 400;
  // Milliseconds between two display updates.
  static constexpr int kAnimationDelay = 200;

  // Focus on click; the blink clock runs from construction.
  TTextEdit();
  // Hides the keyboard while editing and leaves the edit list.
  ~TTextEdit() override;

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  // The creation function (the window type "TextEdit"); its address is the class id.
  static TWindow* Create();
  static const void* ClassId();

  // Joins an edit list; true.
  bool Activate() override;
  // Reads "password", "length", "ignore", "utf8", "keyboard" and "capitalization", then the text
  // window's keys with the label taken literally.
  void Init(const TWindowStyle& style) override;
  void Draw() override;
  // Updates the display (the cursor blink); true.
  bool Animate() override;
  // One character (the first of the text); true only when the change message was posted.
  bool OnChar(const str& oneCharacter) override;
  bool OnKeyDown(int8_t key, int modifiers) override;
  // Starts editing and shows the on-screen keyboard.
  void OnGainFocus(TWindow* previous) override;
  void OnLoseFocus(TWindow* next) override;
  // The text becomes the value, the cursor goes to its end.
  void SetLabel(const str& text) override;
  // The edited text, never the masked or cursor-marked display.
  str GetLabel() const override;

  // The input hook: whether the input of the kind may go ahead. Inserting needs room below the
  // maximum length and a glyph for the character; a refused insert calls the hook again with
  // kInputRefused. Edits and pastes are allowed; Enter, Tab and refusals are not.
  virtual bool OnEditInput(int kind, int character);

  // Gives the focus to the next live field of the edit list after this one, wrapping around;
  // to this field when none is live.
  void FocusNextField();

  void SetMaxLength(int length) { maxLength = length; }
  int GetMaxLength() const { return maxLength; }
  void SetEditable(bool value) { editable = value; }
  bool IsEditable() const { return editable; }
  void SetPassword(bool value);
  bool IsPassword() const { return password; }
  void SetUtf8(bool value) { utf8 = value; }
  void SetIgnore(const str& characters) { ignore = characters; }
  int GetCursor() const { return cursor; }
  bool IsEditing() const { return editing; }
  const std::shared_ptr<TEditList>& GetEditList() const { return editList; }

  // The keyboard that every field opens (process-wide, written by each Init): type 0 plain
  // text, 1 number pad, 2 URL, 3 e-mail; capitalization 0 sentences, 1 none, 2 words, 3 all.
  static int GetKeyboardType();
  static int GetCapitalization();

  // A pasted text as the field takes it: cut to maxLength characters, then without the ignored
  // characters and without characters below 32.
  static str CleanPastedText(const str& text, int maxLength, const str& ignore);

 protected:
  friend class TextSpider;

  // Shows the text (masked for a password) with the blinking cursor while focused, and hands
  // it to the on-screen keyboard.
  void UpdateDisplay();
  // Joins the list of the first field under the modal window that has one, else starts one.
  void JoinEditList();
  void LeaveEditList();
  void PostChanged();
  // Inserts the clipboard's text, cleaned and cut to the room left, at the cursor.
  void Paste();

  int maxLength = kDefaultMaxLength;
  std::shared_ptr<TEditList> editList;
  str text;
  int cursor = 0;
  bool editable = true;
  bool utf8 = true;
  bool password = false;
  bool blinkShown = false;
  str ignore;
  std::shared_ptr<TClock> blinkClock;
  bool editing = false;
};

// Looks under a modal window for another text edit's list for the field to join.
class TextSpider : public TWindowSpider {
 public:
  explicit TextSpider(TTextEdit* edit) : edit(edit) {}
  bool Visit(TWindow* window) override;

  TTextEdit* edit;
  bool joined = false;
};

}  // namespace FW51
