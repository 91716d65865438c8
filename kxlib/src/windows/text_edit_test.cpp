/*
 * Drives text edits inside a test dialog and checks value, display, cursor, hook calls and posted
 * messages. Field builds a window from script keys, Type feeds it characters one by one, and
 * Posted delivers the waiting messages and empties the log, so each check sees what came since the
 * previous one. Text reads the value and Shown the graphic's string with its stars, escapes and
 * cursor markup; the two differ on purpose and are checked apart. Tests of the blink replace the
 * platform time before they make the field, whose clock starts in its constructor.
 */
#include "windows/text_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/key_names.h"
#include "render/renderer.h"
#include "script/clock.h"
#include "sprites/text_graphic.h"
#include "testing/display_frames.h"
#include "testing/gl_context.h"
#include "windows/text_window_test_support.h"
#include "windows/window_test_support.h"

namespace FW51 {
namespace {

using testing::TextWindowTest;
using testing::TLogListener;

// Keeps every call of the input hook.
class TRecordingEdit : public TTextEdit {
 public:
  bool OnEditInput(int kind, int character) override {
    // Recording before delegating keeps the calls in the order they began: a refusal made inside
    // the base hook comes after the insertion that caused it.
    calls.emplace_back(kind, character);
    return TTextEdit::OnEditInput(kind, character);
  }
  std::vector<std::pair<int, int>> calls;
};

class TextEditTest : public TextWindowTest {
 protected:
  void SetUp() override {
    TextWindowTest::SetUp();
    // The listener writes into the fixture's own vector. A change message appears there as "7
    // field", ending in the window's name.
    windows->AddMessageListener(new TLogListener(&messages));
  }

  // A field named "field" with the test font and the extra keys.
  template <class T = TTextEdit>
  T* Field(const std::string& keys = "", TWindow* parent = nullptr) {
    // With no extra keys the table ends in a comma, which Lua allows.
    return Make<T>(
        "{name = 'field', w = 100, h = 20, font = {'fonts/test.mvec', 10}, " + keys + "}", parent);
  }

  // Each character of the text typed in turn; the answers.
  static std::vector<bool> Type(TTextEdit* edit, const std::string& text) {
    std::vector<bool> answers;
    const str typed(text.c_str());
    // Steps by the characters of str, not by bytes, so a multi-byte sequence reaches OnChar in one
    // call.
    for (int i = 0; i < typed.Length(); ++i) answers.push_back(edit->OnChar(str(typed.GetChar(i))));
    return answers;
  }

  // The messages posted so far, delivered.
  std::vector<std::string> Posted() {
    windows->DispatchMessages();
    std::vector<std::string> seen;
    // Swapping empties the log, so a call whose result is dropped serves to discard earlier
    // messages.
    seen.swap(messages);
    return seen;
  }

  static std::string Shown(const TTextEdit* edit) {
    return edit->GetGraphic() ? edit->GetGraphic()->GetText().c_str() : "<none>";
  }
  // GetLabel returns a temporary; the std::string copies its characters before it goes.
  static std::string Text(const TTextEdit* edit) { return edit->GetLabel().c_str(); }

  std::vector<std::string> messages;
};

TEST_F(TextEditTest, MaximumLengthKeepsTheFirstLetters) {
  auto* edit = Field<TRecordingEdit>("length = 3");
  // At 'd' the text already has 3 characters and 3 < 3 fails, so the fourth answer is false.
  EXPECT_EQ(Type(edit, "abcd"), (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(Text(edit), "abc");
  EXPECT_EQ(edit->GetCursor(), 3);
  // Three messages for four characters: the refused one posts nothing.
  EXPECT_EQ(Posted(), std::vector<std::string>(3, "7 field"));
  // The first three letters made one hook call each; the fourth made two, the attempt and its
  // refusal.
  const std::vector<std::pair<int, int>> last(edit->calls.end() - 2, edit->calls.end());
  EXPECT_EQ(last, (std::vector<std::pair<int, int>>{{TTextEdit::kInputInsert, 'd'},
                                                    {TTextEdit::kInputRefused, 'd'}}));
}

TEST_F(TextEditTest, PasswordShowsStarsAndAnswersTheLetters) {
  auto* edit = Field("password = true");
  EXPECT_EQ(Type(edit, "abcd"), std::vector<bool>(4, true));
  // The field has no focus, so the display holds the stars alone, without cursor markup.
  EXPECT_EQ(Shown(edit), "****");
  EXPECT_EQ(Text(edit), "abcd");
  // Setting the value from code must mask it too, with a star count that follows the new length.
  edit->SetLabel("xy");
  EXPECT_EQ(Shown(edit), "**");
  EXPECT_EQ(Text(edit), "xy");
}

TEST_F(TextEditTest, BackspaceRemovesBeforeTheCursorAndNothingAtTheStart) {
  auto* edit = Field<TRecordingEdit>();
  const str backspace(127);
  // With the cursor at 0 the hook hears of a refusal, which the base declines, so the answer is
  // false and no message follows.
  EXPECT_FALSE(edit->OnChar(backspace));
  EXPECT_EQ(edit->calls, (std::vector<std::pair<int, int>>{{TTextEdit::kInputRefused, 127}}));
  EXPECT_TRUE(Posted().empty());
  Type(edit, "ab");
  // Drops the two messages for "a" and "b", so that the check below counts the deletion's alone.
  Posted();
  EXPECT_TRUE(edit->OnChar(backspace));
  EXPECT_EQ(Text(edit), "a");
  EXPECT_EQ(Shown(edit), "a");
  EXPECT_EQ(edit->GetCursor(), 1);
  EXPECT_EQ(Posted(), std::vector<std::string>{"7 field"});
}

TEST_F(TextEditTest, CharactersAreFilteredBeforeInsertion) {
  // Answer and message go together in each row, even where the text stays empty: a swallowed
  // character answers true and posts, a refused one does neither.
  const struct {
    const char* keys;
    const char* typed;
    bool answer;
    const char* text;
    bool posted;
  } cases[] = {
      {"ignore = 'x'", "x", true, "", true},           // ignored, still a change
      {"", "\x01", true, "", true},                    // control characters insert nothing
      {"", "\r", false, "", false},                    // Enter: the base hook declines
      {"", "\x0e", false, "", false},                  // Escape is the dialog's
      {"utf8 = false", "\xc3\xa9", false, "", false},  // no characters from 128 on
      {"", "Q", true, "Q", true},                      // from the default font
      {"", "\xe4\xb8\x80", false, "", false},          // no glyph anywhere
  };
  for (const auto& c : cases) {
    // Each case gets a fresh field, and the single call of Posted per case keeps its messages from
    // counting for the next.
    auto* edit = Field(c.keys);
    EXPECT_EQ(edit->OnChar(c.typed), c.answer) << c.keys << " " << c.typed;
    EXPECT_EQ(Text(edit), c.text) << c.keys << " " << c.typed;
    EXPECT_EQ(!Posted().empty(), c.posted) << c.keys << " " << c.typed;
  }
  auto* locked = Field();
  // A field that is not editable refuses even an ordinary letter, before any other rule is looked
  // at.
  locked->SetEditable(false);
  EXPECT_FALSE(locked->OnChar("a"));
  EXPECT_EQ(Text(locked), "");
}

TEST_F(TextEditTest, PasswordFieldsTakeCharactersFrom128OnWithoutUtf8) {
  auto* plain = Field<TRecordingEdit>("utf8 = false");
  EXPECT_FALSE(plain->OnChar("\xc3\xa9"));
  // An empty record tells this refusal apart from one by the hook, which would have left an insert
  // and a refusal.
  EXPECT_TRUE(plain->calls.empty()) << "refused before the hook";
  auto* secret = Field<TRecordingEdit>("utf8 = false, password = true");
  secret->OnChar("\xc3\xa9");
  // Whether the character goes in depends on the glyphs, so the answer of OnChar is left
  // unchecked. What counts is that the hook was asked, with the two bytes joined into one
  // character: 3 * 64 + 41 = 233, or 0xE9.
  ASSERT_FALSE(secret->calls.empty());
  EXPECT_EQ(secret->calls[0], std::make_pair(TTextEdit::kInputInsert, 0xE9));
}

TEST_F(TextEditTest, InitTakesTheLabelLiterallyAndReadsTheKeys) {
  // Translation has to be on, or a label taken literally could not be told from one that Init
  // failed to protect from the string table.
  windows->SetTranslateLabels(true);
  auto* edit = Field("label = 'HELLO', length = 4, ignore = '-'");
  EXPECT_EQ(Text(edit), "HELLO");
  // Five characters in a field of length 4: the limit applies to typing, not to the initial label.
  EXPECT_EQ(edit->GetCursor(), 5);
  EXPECT_EQ(edit->GetMaxLength(), 4);
  EXPECT_TRUE(windows->GetTranslateLabels()) << "restored";
  EXPECT_TRUE(edit->HasFlags(TWindow::kFlagFocusOnClick));
  EXPECT_EQ(Field()->GetMaxLength(), TTextEdit::kDefaultMaxLength);

  // The script's "TextEdit" must lead to the same creation function whose address is the class id;
  // the lines below then make a field that way.
  EXPECT_EQ(windows->FindWindowClass("TextEdit"), &TTextEdit::Create);
  script->DoLuaString("TextEdit{ name = 'typed', w = 80, h = 20, label = 'HELLO' }()");
  auto* made = window_cast<TTextEdit>(dialog->FindChild("typed", 1));
  // Fatal on purpose, as the checks below dereference the pointer.
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Text(made), "HELLO");
  EXPECT_STREQ(made->ClassName(), "TTextEdit");
  EXPECT_TRUE(made->IsKindOf(TText::ClassId()));
}

TEST_F(TextEditTest, TheLastInitialisedFieldChoosesTheKeyboard) {
  // The rows share process-wide settings, so their order matters: "phone" and "Word" come after a
  // row that left 1 and 1, and the zeros show that an unknown name resets the setting instead of
  // keeping it.
  const struct {
    const char* keyboard;
    const char* capitalization;
    int type;
    int caps;
  } cases[] = {{"email", "word", 3, 2},
               {"url", "all", 2, 3},
               {"number", "none", 1, 1},
               {"phone", "Word", 0, 0},
               {"", "", 0, 0}};
  for (const auto& c : cases) {
    Field(std::string("keyboard = '") + c.keyboard + "', capitalization = '" + c.capitalization +
          "'");
    EXPECT_EQ(TTextEdit::GetKeyboardType(), c.type) << c.keyboard;
    EXPECT_EQ(TTextEdit::GetCapitalization(), c.caps) << c.capitalization;
  }
}

TEST_F(TextEditTest, FocusShowsABlinkingCursorAtTheCursor) {
  // Set before the field exists, so its clock starts at 1000 and the times below are 1000 more
  // than the elapsed ones.
  TClock::TPlatformTimeHook now(1000);
  auto* edit = Field("label = 'ab'");
  EXPECT_EQ(Shown(edit), "ab");
  windows->SetFocus(edit);
  EXPECT_TRUE(edit->IsEditing());
  // Elapsed 400 is the last hidden millisecond and 401 the first shown; 799 is the last shown, and
  // 800 starts the next period hidden.
  const struct {
    uint32_t time;
    const char* shown;
  } cases[] = {
      {1000, "ab"}, {1400, "ab"}, {1401, "ab<cursor>"}, {1799, "ab<cursor>"}, {1800, "ab"}};
  for (const auto& c : cases) {
    now.Set(c.time);
    EXPECT_TRUE(edit->Animate());
    EXPECT_EQ(Shown(edit), c.shown) << c.time;
  }
  now.Set(1500);
  // At 500 elapsed the cursor is in its shown part, and typing updates the display at once, with
  // no Animate between.
  edit->OnChar(str(127));
  EXPECT_EQ(Shown(edit), "a<cursor>");
  // The blink is still in its shown part, so the missing markup is due to the field no longer
  // being editable.
  edit->SetEditable(false);
  edit->Animate();
  EXPECT_EQ(Shown(edit), "a");
  // Called by hand because the manager's SetFocus does not tell the old focus; without it the
  // field would still count as editing.
  edit->OnLoseFocus(nullptr);
  windows->SetFocus(nullptr);
  EXPECT_FALSE(edit->IsEditing());
  edit->Animate();
  EXPECT_EQ(Shown(edit), "a");
}

// On a desktop's window the cursor's blink asks for a frame when it shows and when it hides,
// and for none in between; a field without the focus asks for none.
TEST_F(TextEditTest, TheBlinkingCursorAsksForAFrameAtEachBlink) {
  kxtest::TScopedRenderer screen{1024, 768};
  ASSERT_TRUE(screen.IsValid());
  TClock::TPlatformTimeHook now(1000);
  auto* edit = Field("label = 'ab'");
  kxtest::TDisplayFrames frames(now);
  // One run is 100 frames of 17 ms; the result is how many of them were asked for.
  const auto run = [&frames] {
    std::vector<bool> shownAt;
    for (int frame = 0; frame < 100; ++frame) shownAt.push_back(frames.Frame(17));
    return std::count(shownAt.begin(), shownAt.end(), true);
  };
  // This run takes up the frames that the new field itself causes, so that the next one measures a
  // settled screen.
  run();
  EXPECT_EQ(run(), 0) << "without the focus";
  windows->SetFocus(edit);
  // Again uncounted, to keep the frames due to the focus change out of the blink count.
  run();
  // 1.7 s: the cursor shows or hides every 400 ms.
  EXPECT_EQ(run(), 4);
}

TEST_F(TextEditTest, TypedMarkupShowsAsTyped) {
  TClock::TPlatformTimeHook now(0);
  // Two levels of escaping: C++ turns the four backslashes into two, and Lua turns those into one.
  // The value has 5 characters, and its display 8, as three of them get an escape.
  auto* edit = Field("label = 'a<b>\\\\'");
  EXPECT_EQ(Text(edit), "a<b>\\");
  EXPECT_EQ(Shown(edit), "a\\<b\\>\\\\");
  windows->SetFocus(edit);
  // 500 ms into the period lies past 400, so the cursor shows. Its markup stays unescaped while
  // the typed brackets are escaped.
  now.Set(500);
  edit->Animate();
  EXPECT_EQ(Shown(edit), "a\\<b\\>\\\\<cursor>");
}

TEST_F(TextEditTest, FieldsUnderOneDialogShareAnEditListInJoiningOrder) {
  auto* first = Field();
  auto* panel = new TWindow();
  dialog->AddChild(panel, true);
  panel->SetSize(200, 200);
  // The nested field finds the list by climbing to the dialog, not from its own parent, so the
  // panel in between makes no difference.
  auto* nested = Field("", panel);
  auto* last = Field();
  ASSERT_NE(first->GetEditList(), nullptr);
  EXPECT_EQ(*first->GetEditList(), (TEditList{first, nested, last}));
  // Compares the pointers: equal contents in two separate lists would not do, since later joins
  // would reach just one of them.
  EXPECT_EQ(nested->GetEditList(), first->GetEditList());

  // A second modal window starts a list of its own, although the first still has fields.
  auto* other = new TModalWindow();
  windows->PushModal(other);
  auto* alone = Make<TTextEdit>("{w = 10, h = 10}", other);
  EXPECT_EQ(*alone->GetEditList(), TEditList{alone});

  // Without a parent there is no modal window to search, so activating it must leave the list null
  // and do no harm.
  auto* orphan = new TTextEdit();
  orphan->Activate();
  EXPECT_EQ(orphan->GetEditList(), nullptr) << "no dialog yet";
  delete orphan;

  // Taken out of the dialog first, the field is the test's to delete. Its destructor must then
  // remove its entry from the list the others still use.
  dialog->RemoveChild(last);
  delete last;
  EXPECT_EQ(*first->GetEditList(), (TEditList{first, nested}));
}

TEST_F(TextEditTest, TabMovesTheFocusToTheNextLiveFieldWrappingAround) {
  auto* a = Field();
  auto* b = Field();
  auto* c = Field();
  // Hidden, b is no longer active but stays in the list, so the walk has to step over it.
  b->SetFlags(b->GetFlags() & ~TWindow::kFlagVisible);
  windows->SetFocus(c);
  // c is at index 2 of 3, so the first candidate is (2 + 1) % 3 = 0, which is a.
  c->FocusNextField();
  EXPECT_EQ(windows->GetFocus(), a);
  // The old field must have been told as well, or two fields would count as editing.
  EXPECT_FALSE(c->IsEditing());
  EXPECT_TRUE(a->IsEditing());
  a->FocusNextField();
  EXPECT_EQ(windows->GetFocus(), c) << "the hidden field is skipped";
  // With a disabled and b hidden, c has no one to pass the focus to.
  a->SetFlags(a->GetFlags() & ~TWindow::kFlagEnabled);
  c->FocusNextField();
  EXPECT_EQ(windows->GetFocus(), c) << "none live: the field itself";
}

TEST_F(TextEditTest, LeftRightAndDeleteEditAtTheCursor) {
  auto* edit = Field<TRecordingEdit>("label = 'abcd'");
  // Two steps left take the cursor from 4 to 2, so Delete removes "c". "X" then goes in at 2 and
  // moves the cursor to 3, where the second Delete removes "d".
  EXPECT_TRUE(edit->OnKeyDown(static_cast<int8_t>(kKeyLeft), 0));
  EXPECT_TRUE(edit->OnKeyDown(static_cast<int8_t>(kKeyLeft), 0));
  EXPECT_TRUE(edit->OnKeyDown(static_cast<int8_t>(kKeyDelete), 0));
  EXPECT_EQ(Text(edit), "abd");
  EXPECT_EQ(Type(edit, "X"), std::vector<bool>{true});
  EXPECT_EQ(Text(edit), "abXd");
  EXPECT_TRUE(edit->OnKeyDown(static_cast<int8_t>(kKeyDelete), 0));
  EXPECT_EQ(Text(edit), "abX");
  // At the end Right and Delete are refused through the hook; at the start, Left.
  edit->calls.clear();
  EXPECT_TRUE(edit->OnKeyDown(static_cast<int8_t>(kKeyRight), 0));
  EXPECT_TRUE(edit->OnKeyDown(static_cast<int8_t>(kKeyDelete), 0));
  EXPECT_EQ(edit->calls,
            (std::vector<std::pair<int, int>>{{TTextEdit::kInputRefused, kKeyRight},
                                              {TTextEdit::kInputRefused, kKeyDelete}}));
  // Three steps bring the cursor from 3 to 0; the record is cleared afterwards so that only the
  // refused fourth step is seen.
  for (int i = 0; i < 3; ++i) edit->OnKeyDown(static_cast<int8_t>(kKeyLeft), 0);
  edit->calls.clear();
  EXPECT_TRUE(edit->OnKeyDown(static_cast<int8_t>(kKeyLeft), 0));
  EXPECT_EQ(edit->calls, (std::vector<std::pair<int, int>>{{TTextEdit::kInputRefused, kKeyLeft}}));
  EXPECT_EQ(Text(edit), "abX");
}

TEST_F(TextEditTest, TabArrivesAsTheTabCharacterAndMovesTheFocus) {
  auto* first = Field<TRecordingEdit>();
  auto* second = Field();
  windows->SetFocus(first);
  // False although the focus moves: the base hook declines the Tab, so the field posts nothing and
  // goes on to the next one.
  EXPECT_FALSE(first->OnChar(str(kKeyTab)));
  EXPECT_EQ(first->calls, (std::vector<std::pair<int, int>>{{TTextEdit::kInputTab, kKeyTab}}));
  EXPECT_EQ(windows->GetFocus(), second);
  EXPECT_EQ(Text(first), "");
}

TEST_F(TextEditTest, KeysAndPaste) {
  auto* edit = Field("label = 'abc'");
  // A claimed key inserts nothing by itself; the text is still "abc" at the check below.
  EXPECT_TRUE(edit->OnKeyDown('A', 0));
  EXPECT_TRUE(edit->OnKeyDown('A', 1)) << "shift";
  EXPECT_FALSE(edit->OnKeyDown('A', 4));
  EXPECT_FALSE(edit->OnKeyDown('a', 0)) << "above 90";
  // The clipboard is empty here: nothing to paste leaves the field as it was.
  EXPECT_TRUE(edit->OnKeyDown('V', 2));
  EXPECT_EQ(Text(edit), "abc");

  // The row with two line feeds fixes the order of the steps: cutting to 3 leaves them and "a",
  // and filtering then leaves "a". Filtering first would have given "abc". A length of -1 stands
  // for a field already over its limit.
  const struct {
    const char* pasted;
    int length;
    const char* ignore;
    const char* taken;
  } cases[] = {
      {"ab\ncd\te", 10, "", "abcde"}, {"abcdef", 3, "", "abc"}, {"a-b-c", 10, "-", "abc"},
      {"\n\nabc", 3, "", "a"},        {"abc", -1, "", ""},      {"", 5, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(TTextEdit::CleanPastedText(c.pasted, c.length, c.ignore).c_str()),
              c.taken)
        << c.pasted;
  }
}

}  // namespace
}  // namespace FW51
