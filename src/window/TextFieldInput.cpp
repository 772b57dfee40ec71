// The text field as the game's text-entry device. In input mode (the field editable) the text
// before EditFix is a protected prompt: the caret and the selection are kept out of it, Backspace
// cannot reach it, Select All leaves it out, and Return or Enter hands what was typed to the
// input scripts.
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "window/GameWindow.h"
#include "window/SelectAllArea.h"

namespace qm {

namespace {
constexpr char kBackspace = 8;
constexpr char kReturn = 13;
constexpr char kEnter = 3;

// The last caret position of the field's text.
int64_t endPosition(const SelectAllArea& field) {
  return field.document()->characterCount() - 1;
}

// Positions that lie in the text: the prompt's bounds may be out of date after a script
// replaced the text.
int clampToText(const SelectAllArea& field, int64_t position) {
  return int(std::clamp<int64_t>(position, 0, endPosition(field)));
}

void selectRange(SelectAllArea& field, int64_t start, int64_t end) {
  QTextCursor c = field.textCursor();
  c.setPosition(clampToText(field, start));
  c.setPosition(clampToText(field, end), QTextCursor::KeepAnchor);
  field.setTextCursor(c);
}

// The field's text as scripts see it: paragraph breaks become line ends.
std::string scriptText(QString text) {
  text.replace(QChar::ParagraphSeparator, '\n');
  text.replace(QChar::LineSeparator, '\n');
  return text.toStdString();
}
}  // namespace

bool GameWindow::InInputMode() const {
  return !field_->isReadOnly();
}

void GameWindow::EnterInputMode() {
  field_->setReadOnly(false);
  // Undoing must not take back the prompt that was printed before.
  field_->document()->clearUndoRedoStacks();
  QTextCursor c = field_->textCursor();
  c.movePosition(QTextCursor::End);
  EditFix = c.position();
  LastGoodEditableSelStart = EditFix;
  FieldGoodText = scriptText(field_->toPlainText());
  field_->setTextCursor(c);
  // The player types into the field without clicking it first.
  field_->setFocus(Qt::OtherFocusReason);
}

void GameWindow::GameField_Open() {
  // The area is still empty: the caret has nowhere to go but the start.
  QTextCursor c = field_->textCursor();
  c.setPosition(0);
  field_->setTextCursor(c);
}

bool GameWindow::GameField_KeyDown(const std::string& key) {
  if (!InInputMode()) {
    // A game key: the window's key-down handling, which the window does not get while the
    // area has the focus.
    if (CurrentCard() < 1) return true;
    return Event_KeyDown(key);
  }
  const char code = key.size() == 1 ? key[0] : 0;
  if (code == kBackspace) {
    const QTextCursor c = field_->textCursor();
    // The prompt cannot be deleted; a selection (always in the typed part) can.
    return !c.hasSelection() && c.position() <= EditFix;
  }
  if (code != kReturn && code != kEnter) return false;

  selectRange(*field_, EditFix, endPosition(*field_));
  InputInput = scriptText(field_->textCursor().selectedText());
  QTextCursor c = field_->textCursor();
  c.movePosition(QTextCursor::End);
  c.insertText("\n");
  field_->setTextCursor(c);
  field_->setReadOnly(true);
  RunEventPair(PairedEvent::Input);
  return true;
}

void GameWindow::GameField_DeleteBackward(bool wholeLine) {
  QTextCursor c = field_->textCursor();
  if (!c.hasSelection()) {
    const int caret = c.position();
    c.movePosition(wholeLine ? QTextCursor::StartOfBlock : QTextCursor::PreviousWord);
    const int from = std::max(c.position(), clampToText(*field_, EditFix));
    int to = caret;
    if (wholeLine) {
      c.setPosition(caret);
      c.movePosition(QTextCursor::EndOfBlock);
      to = c.position();
    }
    c.setPosition(from);
    c.setPosition(std::max(from, to), QTextCursor::KeepAnchor);
  }
  c.removeSelectedText();
  field_->setTextCursor(c);
}

void GameWindow::GameField_KeyUp(const std::string& key) {
  Event_KeyUp(key);
}

void GameWindow::GameField_SelChange() {
  if (!InInputMode()) return;
  const QTextCursor c = field_->textCursor();
  const int64_t s = c.selectionStart(), l = c.selectionEnd() - s, e = EditFix;
  if (s >= e) {
    LastGoodEditableSelStart = s;
    return;
  }
  if (l > 0 && s + l > e) {
    // The selection reaches into the typed text: it keeps only that part.
    selectRange(*field_, e, s + l);
    LastGoodEditableSelStart = e;
    return;
  }
  // Caret or selection inside the prompt: back to where the caret last was in the typed text.
  const int back = clampToText(*field_, LastGoodEditableSelStart);
  selectRange(*field_, back, back);
  LastGoodEditableSelStart = back;
}

void GameWindow::GameField_TextChange() {}

bool GameWindow::GameField_DoSelectAll() {
  if (!InInputMode()) return false;
  selectRange(*field_, EditFix, endPosition(*field_));
  return true;
}

}  // namespace qm
