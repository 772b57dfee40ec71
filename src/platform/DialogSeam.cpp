/*
 * Holds the process-wide dialog seam and dialog title as function-local statics; Dialogs creates
 * the quiet seam on demand whenever none is installed.
 */
#include "platform/DialogSeam.h"

namespace qm {

namespace {
std::unique_ptr<DialogSeam>& current() {
  static std::unique_ptr<DialogSeam> seam;
  return seam;
}
}  // namespace

namespace {
QString& dialogTitle() {
  static QString title = QStringLiteral("Quillmark Player");
  return title;
}
}  // namespace

void SetDialogTitle(const QString& title) {
  dialogTitle() = title;
}

QString DialogTitle() {
  return dialogTitle();
}

DialogSeam& Dialogs() {
  // Also covers InstallDialogs(nullptr) and a ScopedDialogs restoring a null previous seam.
  if (!current()) current() = std::make_unique<QuietDialogs>();
  return *current();
}

std::unique_ptr<DialogSeam> InstallDialogs(std::unique_ptr<DialogSeam> seam) {
  std::unique_ptr<DialogSeam> previous = std::move(current());
  current() = std::move(seam);
  return previous;
}

}  // namespace qm
