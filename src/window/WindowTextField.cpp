#include "window/WindowTextField.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "platform/QtText.h"
#include "support/Errors.h"
#include "window/SelectAllArea.h"

namespace qm {

namespace {
constexpr char kBackspace = 8;
constexpr char kReturn = 13;
constexpr char kEnter = 3;

// Print sizes outside this range are left alone (below) or capped (above).
constexpr int64_t kMinPrintSize = 1;
constexpr int64_t kMaxPrintSize = 1000;
// Characters the game text field may hold (about 8 MiB of text; laid out, some ten times that).
// Printing beyond it is OutOfMemoryException.
constexpr qsizetype kMaxFieldCharacters = 4 * 1024 * 1024;

int colourComponent(int64_t v) {
  return int(std::clamp<int64_t>(v, 0, 255));
}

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

WindowTextField::WindowTextField(QWidget& area) : field_(new SelectAllArea(&area)) {
  field_->setObjectName("GameField");
  field_->setGeometry(279, 6, 265, 289);
}

void WindowTextField::ClearText() {
  // The print style set by the scripts outlives the text.
  const QTextCharFormat style = field_->currentCharFormat();
  field_->clear();
  field_->setCurrentCharFormat(style);
  // In input mode the protected prompt is gone with the text.
  EditFix = 0;
  LastGoodEditableSelStart = 0;
}

void WindowTextField::FieldCaretToEnd() {
  QTextCursor c = field_->textCursor();
  // Moving the caret resets its style to the text's: a caret already at the end keeps the style
  // set for printing.
  if (!c.hasSelection() && c.atEnd()) return;
  c.movePosition(QTextCursor::End);
  field_->setTextCursor(c);
}

void WindowTextField::PrintText(const std::string& text, bool lineEnd) {
  QString s = fromUtf8(text);
  if (lineEnd) s += '\n';
  // The field's text is held by the toolkit, outside the scripts' budget: it has a bound of its
  // own.
  if (field_->document()->characterCount() + s.size() > kMaxFieldCharacters)
    throw OutOfMemoryException("the text field is full");
  FieldCaretToEnd();
  QTextCursor c = field_->textCursor();
  c.insertText(s);
  field_->setTextCursor(c);
  field_->ensureCursorVisible();
}

void WindowTextField::SetPrintStyle(PrintStyle style, int64_t value) {
  FieldCaretToEnd();
  QTextCharFormat f;
  switch (style) {
    case PrintStyle::Size:
      if (value < kMinPrintSize) return;
      f.setFontPointSize(double(std::min(value, kMaxPrintSize)));
      break;
    case PrintStyle::Bold: f.setFontWeight(value ? QFont::Bold : QFont::Normal); break;
    case PrintStyle::Italic: f.setFontItalic(value != 0); break;
    case PrintStyle::Underline: f.setFontUnderline(value != 0); break;
  }
  field_->mergeCurrentCharFormat(f);
}

void WindowTextField::SetPrintColor(int64_t red, int64_t green, int64_t blue) {
  FieldCaretToEnd();
  QTextCharFormat f;
  f.setForeground(QColor(colourComponent(red), colourComponent(green), colourComponent(blue)));
  field_->mergeCurrentCharFormat(f);
}

void WindowTextField::SetPrintFont(const std::string& name) {
  FieldCaretToEnd();
  QTextCharFormat f;
  f.setFontFamilies(QStringList{fromUtf8(name)});
  field_->mergeCurrentCharFormat(f);
}

bool WindowTextField::InInputMode() const {
  return !field_->isReadOnly();
}

void WindowTextField::EnterInputMode() {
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

void WindowTextField::LeaveInputMode() {
  field_->setReadOnly(true);
  EditFix = 0;
}

void WindowTextField::Open() {
  QTextCursor c = field_->textCursor();
  c.setPosition(0);
  field_->setTextCursor(c);
}

bool WindowTextField::InputKeyDown(const std::string& key) {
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
  if (input_) input_();
  return true;
}

void WindowTextField::DeleteBackward(bool wholeLine) {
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

void WindowTextField::SelectionChanged() {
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

bool WindowTextField::SelectAll() {
  if (!InInputMode()) return false;
  selectRange(*field_, EditFix, endPosition(*field_));
  return true;
}

}  // namespace qm
