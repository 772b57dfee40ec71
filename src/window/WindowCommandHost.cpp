// The game window's side of the script command library: dialogs and prompts, the card's button
// count, the text window, launching files and addresses, the beep and the file choosers.
#include <QFileDialog>
#include <QStringList>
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
#include "window/WindowSizes.h"

namespace qm {

namespace {

// Window sizes a script may ask for.
constexpr int64_t kMaxWindowExtent = 16777215;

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
  const QMCard* shown = ShownCard();
  // The count is four bits of the card record; the window has eight buttons.
  return shown ? std::clamp<int64_t>(shown->NumButtons, 0, 8) : 0;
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
