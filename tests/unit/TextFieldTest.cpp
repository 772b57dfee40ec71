// The text field's input mode: the protected prompt, the selection rules, Backspace at the
// prompt, Return and Enter handing the typed text to the input scripts, Select All, and the card
// change that leaves input mode.
#include <gtest/gtest.h>
#include <QTextCursor>
#include <string>

#include "tests/unit/KeyInputSupport.h"
#include "tests/unit/ShellTestSupport.h"
#include "window/SelectAllArea.h"

namespace qm::test {
namespace {

// Card 1 shows the prompt "Name:"; its input, key-down and key-up scripts and the game's trace.
struct PromptGame {
  DialogsScope dialogs;
  GameWriter w;
  StartedGame game;
  GameWindow* win = nullptr;
  SelectAllArea* field = nullptr;
  PromptGame() {
    w.WindowSize = 1;
    Card& c = w.addCard();
    c.RTFText = "{\\rtf1\\ansi Name:}";
    c.addButton("OK");
    c.CompiledScripts[CardInput] = traceScript(w, "c14");
    c.CompiledScripts[CardKeyDown] = traceScript(w, "c2");
    c.CompiledScripts[CardKeyUp] = traceScript(w, "c17");
    w.CompiledGlobalScripts[GlobalInput] = traceScript(w, "g21");
    w.CompiledGlobalScripts[GlobalKeyDown] = traceScript(w, "g2");
    w.CompiledGlobalScripts[GlobalKeyUp] = traceScript(w, "g22");
    w.addCard().RTFText = "{\\rtf1\\ansi Second}";
    win = game.start(w);
    if (win) field = win->GameField();
  }
  std::string trace() { return win->globals().StringVariables.at(w.textVarIndex("trace")); }
  std::string text() const { return field->toPlainText().toStdString(); }
  void select(int anchor, int position) {
    QTextCursor c = field->textCursor();
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    field->setTextCursor(c);
  }
  std::pair<int, int> selection() const {
    const QTextCursor c = field->textCursor();
    return {c.selectionStart(), c.selectionEnd()};
  }
};

TEST(TextField, InputModeStartsAfterThePrompt) {
  PromptGame g;
  ASSERT_NE(g.win, nullptr);
  EXPECT_FALSE(g.win->TextField().InInputMode());
  g.win->TextField().EnterInputMode();
  EXPECT_TRUE(g.win->TextField().InInputMode());
  EXPECT_FALSE(g.field->isReadOnly());
  EXPECT_EQ(g.win->TextField().EditFix, 5);
  EXPECT_EQ(g.win->TextField().LastGoodEditableSelStart, 5);
  EXPECT_EQ(g.win->TextField().FieldGoodText, "Name:");
  EXPECT_EQ(g.selection(), std::make_pair(5, 5));
}

TEST(TextField, ReturnAndKeypadEnterEndInput) {
  for (const auto& [key, modifiers] :
       {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
    SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Enter");
    PromptGame g;
    ASSERT_NE(g.win, nullptr);
    g.win->TextField().EnterInputMode();
    keyClicks(g.field, "Robin");
    EXPECT_EQ(g.text(), "Name:Robin");
    keyClick(g.field, key, modifiers, "\r");
    // Without the prompt and without a line end; the field shows a new line and is read-only.
    EXPECT_EQ(g.win->TextField().InputInput, "Robin");
    EXPECT_EQ(g.text(), "Name:Robin\n");
    EXPECT_TRUE(g.field->isReadOnly());
    // Keys typed in input mode are no game keys; key-up scripts wait for the first game key.
    EXPECT_EQ(g.trace(), "c14 g21 ");
    // Back to read-only, keys in the field are game keys again.
    keyClick(g.field, Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ(g.trace(), "c14 g21 c2 g2 c17 g22 ");
    EXPECT_EQ(g.win->Input().KeyDownKey, "x");
    EXPECT_EQ(g.text(), "Name:Robin\n");
  }
}

TEST(TextField, BackspaceNeverReachesThePrompt) {
  PromptGame g;
  ASSERT_NE(g.win, nullptr);
  g.win->TextField().EnterInputMode();
  keyClicks(g.field, "ab");
  for (int i = 0; i < 3; ++i) keyClick(g.field, Qt::Key_Backspace, Qt::NoModifier, "\b");
  EXPECT_EQ(g.text(), "Name:");
  // A selection starting at the prompt's end is deleted.
  keyClicks(g.field, "xy");
  g.select(5, 7);
  keyClick(g.field, Qt::Key_Backspace, Qt::NoModifier, "\b");
  EXPECT_EQ(g.text(), "Name:");
  keyClicks(g.field, "c");
  keyClick(g.field, Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(g.win->TextField().InputInput, "c");
}

TEST(TextField, WordAndLineDeletionStopAtThePrompt) {
  // Whatever keys the platform binds to them.
  const auto press = [](SelectAllArea* field, QKeySequence::StandardKey what) {
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(what);
    if (bindings.isEmpty()) return false;
    const QKeyCombination k = bindings.front()[0];
    keyClick(field, k.key(), k.keyboardModifiers());
    return true;
  };
  PromptGame g;
  ASSERT_NE(g.win, nullptr);
  g.win->TextField().EnterInputMode();
  keyClicks(g.field, "ab cd");
  if (!press(g.field, QKeySequence::DeleteStartOfWord)) GTEST_SKIP() << "no word deletion key";
  EXPECT_EQ(g.text(), "Name:ab ");
  for (int i = 0; i < 3; ++i) press(g.field, QKeySequence::DeleteStartOfWord);
  EXPECT_EQ(g.text(), "Name:");
  keyClicks(g.field, "xyz");
  g.select(6, 6);
  // The delete-line shortcut (not every platform binds one) takes the typed part only.
  g.win->TextField().DeleteBackward(true);
  EXPECT_EQ(g.text(), "Name:");
  keyClicks(g.field, "q");
  keyClick(g.field, Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(g.win->TextField().InputInput, "q");
}

TEST(TextField, CaretAndSelectionStayOutOfThePrompt) {
  PromptGame g;
  ASSERT_NE(g.win, nullptr);
  g.win->TextField().EnterInputMode();
  keyClicks(g.field, "Robin");  // the caret at 10
  struct Case {
    const char* what;
    int anchor, position;
    std::pair<int, int> expected;
    int64_t lastGood;
  };
  const Case cases[] = {
      {"caret in the typed text is accepted", 7, 7, {7, 7}, 7},
      {"caret in the prompt goes back", 2, 2, {7, 7}, 7},
      {"selection from the prompt into the text keeps the text part", 2, 9, {5, 9}, 5},
      {"selection from the text back into the prompt too", 9, 1, {5, 9}, 5},
      {"selection wholly in the prompt: the caret goes back", 1, 3, {5, 5}, 5},
      {"selection ending at the prompt's end: the caret goes back", 1, 5, {5, 5}, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    g.select(k.anchor, k.position);
    EXPECT_EQ(g.selection(), k.expected);
    EXPECT_EQ(g.win->TextField().LastGoodEditableSelStart, k.lastGood);
  }
  EXPECT_EQ(g.text(), "Name:Robin");
}

TEST(TextField, SelectAllLeavesThePromptOutInInputMode) {
  PromptGame g;
  ASSERT_NE(g.win, nullptr);
  g.field->SelectAll();
  EXPECT_EQ(g.selection(), std::make_pair(0, 5));
  g.win->TextField().EnterInputMode();
  keyClicks(g.field, "Robin");
  g.field->SelectAll();
  EXPECT_EQ(g.selection(), std::make_pair(5, 10));
  // The shortcut takes the same way.
  g.select(7, 7);
  keyClick(g.field, Qt::Key_A, Qt::ControlModifier, "\x01");
  EXPECT_EQ(g.selection(), std::make_pair(5, 10));
  // Typing replaces only the typed part.
  keyClicks(g.field, "Ann");
  EXPECT_EQ(g.text(), "Name:Ann");
}

TEST(TextField, CardChangeLeavesInputModeWithoutTheInputScripts) {
  PromptGame g;
  ASSERT_NE(g.win, nullptr);
  g.win->TextField().InputInput = "earlier";
  g.win->TextField().EnterInputMode();
  keyClicks(g.field, "abc");
  g.win->ChangeCard(2);
  EXPECT_FALSE(g.win->TextField().InInputMode());
  EXPECT_TRUE(g.field->isReadOnly());
  EXPECT_EQ(g.win->TextField().EditFix, 0);
  EXPECT_EQ(g.win->TextField().InputInput, "earlier");
  EXPECT_EQ(g.trace(), "");
  EXPECT_EQ(g.text(), "Second");
}

TEST(TextField, TextReplacedDuringInputKeepsPositionsInsideTheText) {
  PromptGame g;
  ASSERT_NE(g.win, nullptr);
  g.win->TextField().EnterInputMode();
  keyClicks(g.field, "Robin");
  // A script empties the field while the player types: nothing may point past its end.
  g.field->clear();
  keyClicks(g.field, "x");
  keyClick(g.field, Qt::Key_Backspace, Qt::NoModifier, "\b");
  keyClick(g.field, Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_TRUE(g.field->isReadOnly());
  EXPECT_TRUE(g.dialogs->alerts.empty());
}

}  // namespace
}  // namespace qm::test
