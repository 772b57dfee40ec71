// The game window's side of the script command library: dialogs, the text field's printing and
// print style, input mode, the push buttons, the master timer, the text window, launching files
// and addresses, the beep and the file choosers.
#include <QFileDialog>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>

#include "dialogs/GameAbout.h"
#include "dialogs/TextWindow.h"
#include "platform/AutomationLog.h"
#include "platform/DialogSeam.h"
#include "platform/DialogTools.h"
#include "platform/QtText.h"
#include "platform/QuitRequest.h"
#include "support/Errors.h"
#include "window/GameButton.h"
#include "window/GameWindow.h"
#include "window/SelectAllArea.h"
#include "window/WindowSizes.h"

namespace qm {

namespace {

// Print sizes outside this range are left alone (below) or capped (above).
constexpr int64_t kMinPrintSize = 1;
constexpr int64_t kMaxPrintSize = 1000;
// Window sizes a script may ask for.
constexpr int64_t kMaxWindowExtent = 16777215;
// Characters the game text field may hold (about 8 MiB of text; laid out, some ten times that).
// Printing beyond it is OutOfMemoryException.
constexpr qsizetype kMaxFieldCharacters = 4 * 1024 * 1024;

int colourComponent(int64_t v) {
  return int(std::clamp<int64_t>(v, 0, 255));
}

// The open dialog's filter from a script's file type text: "" and "special/any" show every
// file, "text" text files, and entries with a wildcard ("*.dat") are taken as patterns; several
// entries are separated by ";". Any other type name shows every file.
QString nameFilter(const std::string& types) {
  QStringList patterns;
  for (const QString& entry : fromUtf8(types).split(';', Qt::SkipEmptyParts)) {
    const QString t = entry.trimmed();
    if (t.compare("text", Qt::CaseInsensitive) == 0)
      patterns << "*.txt"
               << "*.text";
    else if (t.contains('*'))
      patterns << t;
    else
      return QString();
  }
  return patterns.isEmpty() ? QString() : "Files (" + patterns.join(' ') + ")";
}

}  // namespace

void GameWindow::ShowAbout() {
  GameMethods::AboutWindow(globals().AboutTXT, this);
}

void GameWindow::ShowAlert(bool caution, const std::string& message,
                           const std::string& explanation) {
  if (caution)
    DialogTools::CautionVerbose(message, explanation, false);
  else
    DialogTools::NoteVerbose(message, explanation, false);
}

void GameWindow::QuitGame() {
  CloseUpGame(true);
}

void GameWindow::ClearText() {
  // The print style set by the scripts outlives the text.
  const QTextCharFormat style = field_->currentCharFormat();
  field_->clear();
  field_->setCurrentCharFormat(style);
  // In input mode the protected prompt is gone with the text.
  EditFix = 0;
  LastGoodEditableSelStart = 0;
}

void GameWindow::FieldCaretToEnd() {
  QTextCursor c = field_->textCursor();
  // Moving the caret resets its style to the text's: a caret already at the end keeps the style
  // set for printing.
  if (!c.hasSelection() && c.atEnd()) return;
  c.movePosition(QTextCursor::End);
  field_->setTextCursor(c);
}

void GameWindow::PrintText(const std::string& text, bool lineEnd) {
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

void GameWindow::SetPrintStyle(PrintStyle style, int64_t value) {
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

void GameWindow::SetPrintColor(int64_t red, int64_t green, int64_t blue) {
  FieldCaretToEnd();
  QTextCharFormat f;
  f.setForeground(QColor(colourComponent(red), colourComponent(green), colourComponent(blue)));
  field_->mergeCurrentCharFormat(f);
}

void GameWindow::SetPrintFont(const std::string& name) {
  FieldCaretToEnd();
  QTextCharFormat f;
  f.setFontFamilies(QStringList{fromUtf8(name)});
  field_->mergeCurrentCharFormat(f);
}

void GameWindow::OpenInput() {
  EnterInputMode();
}

void GameWindow::LaunchFile(const QString& path) {
  Log().launch(path.toStdString());
  Dialogs().launch(path);
}

void GameWindow::OpenURL(const std::string& url) {
  Log().openUrl(url);
  Dialogs().openUrl(url);
}

void GameWindow::ShowTextWindow(const std::string& title, const std::string& text) {
  Log().textWindow(title, text);
  TextWindow::Shared(this).Present(title, text);
}

void GameWindow::SetTextWindowSize(int64_t width, int64_t height) {
  TextWindow::Shared(this).SetContentSize(int(std::clamp<int64_t>(width, 1, kMaxWindowExtent)),
                                          int(std::clamp<int64_t>(height, 1, kMaxWindowExtent)));
}

void GameWindow::CenterTextWindow() {
  TextWindow::Shared(this).PlaceOverGame();
}

int64_t GameWindow::CurrentCardButtonCount() const {
  const auto& cards = Cards();
  if (card < 1 || card >= int64_t(cards.size()) || !cards[size_t(card)]) return 0;
  // The count is four bits of the card record; the window has eight buttons.
  return std::clamp<int64_t>(cards[size_t(card)]->NumButtons, 0, 8);
}

bool GameWindow::PromptText(const std::string& question, int64_t maxLength, std::string& answer) {
  return DialogTools::Prompt(question, std::string(), maxLength, answer, false, this);
}

bool GameWindow::PromptChoice(const std::string& question, const std::vector<std::string>& choices,
                              int64_t& chosen, int64_t defaultIndex) {
  return DialogTools::Prompt(question, "Question", choices, chosen, defaultIndex, this);
}

void GameWindow::Beep() {
  Log().beep();
  Dialogs().beep();
}

std::string GameWindow::ChooseFileToOpen(const std::string& filter) {
  QString path;
  if (Dialogs().interactive()) {
    path = QFileDialog::getOpenFileName(this, QString(), QString(), nameFilter(filter));
    ThrowIfQuitting();
  }
  // Without a person the chooser is cancelled.
  const std::string chosen = path.toStdString();
  Log().prompt("openfile", filter, path.isEmpty() ? JsonValue(nullptr) : JsonValue(chosen));
  return chosen;
}

std::string GameWindow::ChooseFileToSave(const std::string& defaultName) {
  QString path;
  if (Dialogs().interactive()) {
    path = QFileDialog::getSaveFileName(this, QString(), fromUtf8(defaultName));
    ThrowIfQuitting();
  }
  const std::string chosen = path.toStdString();
  Log().prompt("savefile", defaultName, path.isEmpty() ? JsonValue(nullptr) : JsonValue(chosen));
  return chosen;
}

}  // namespace qm
