/*
 * Shows the real dialogs behind the dialog seam. Alerts and messages are modal Qt message boxes
 * parented to the active window, and each runs inside a memory::EventScope. Prompts go through
 * AnswerPrompt with the prompt window run modally. URLs and files are handed to the desktop
 * through QDesktopServices.
 */
#include "dialogs/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "dialogs/Prompter.h"
#include "support/MemoryBudget.h"

namespace qm {

namespace {

// The CRLF pair is replaced first, so it becomes one break rather than two.
QString html(const std::string& text) {
  return QString::fromStdString(text)
      .toHtmlEscaped()
      .replace("\r\n", "<br>")
      .replace('\n', "<br>")
      .replace('\r', "<br>");
}

}  // namespace

// The caption of the pressed button is the answer.
std::string QtDialogs::alert(const AlertRequest& request) {
  // A dialog serves events: nothing it allocates fails for the scripts' budget.
  memory::EventScope events;
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(DialogTitle());
  box.setIcon(request.icon == AlertIcon::Note ? QMessageBox::Information : QMessageBox::Warning);
  box.setTextFormat(Qt::RichText);
  box.setText("<b>" + html(request.message) + "</b>");
  QString informative = html(request.explanation);
  // For example, explanation A and detail B give "A<br><br>B", while detail B alone gives just
  // "B".
  if (!request.detail.empty())
    informative += (informative.isEmpty() ? "" : "<br><br>") + html(request.detail);
  if (!informative.isEmpty()) box.setInformativeText(informative);
  QPushButton* ok =
      box.addButton(QString::fromStdString(request.okCaption), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  QPushButton* cancel = nullptr;
  if (!request.cancelCaption.empty()) {
    cancel = box.addButton(QString::fromStdString(request.cancelCaption), QMessageBox::RejectRole);
    // Escape maps to a button only when the alert has a cancel caption.
    box.setEscapeButton(cancel);
  }
  if (!request.altCaption.empty())
    box.addButton(QString::fromStdString(request.altCaption), QMessageBox::DestructiveRole);
  if (request.beep) QApplication::beep();
  box.exec();
  QAbstractButton* pressed = box.clickedButton();
  // No clicked button (the box closed by other means) counts as cancel when there is one, and as
  // OK otherwise.
  if (!pressed) return cancel ? request.cancelCaption : request.okCaption;
  if (pressed == ok) return request.okCaption;
  if (pressed == cancel) return request.cancelCaption;
  // Only the alternative button is left at this point.
  return request.altCaption;
}

void QtDialogs::message(const std::string& text) {
  memory::EventScope events;
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(DialogTitle());
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(text));
  box.addButton(QMessageBox::Ok);
  box.exec();
}

bool QtDialogs::prompt(PromptRequest& request) {
  return AnswerPrompt(request, [](Prompter& prompter) {
    // The scope sits inside the callback so it covers the modal run of the prompt window.
    memory::EventScope events;
    prompter.exec();
    return prompter.didit;
  });
}

// The About window is shown without blocking: this returns at once and OK or the link closes it
// later.
void QtDialogs::showAbout(QWidget& about) {
  about.show();
  about.raise();
  about.activateWindow();
}

void QtDialogs::beep() {
  QApplication::beep();
}

void QtDialogs::openUrl(const std::string& url) {
  // "www.example.com" without a scheme is a web address, as people write it.
  QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(url)));
}

void QtDialogs::launch(const QString& path) {
  // A local path opens in the application the desktop associates with the file.
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace qm
