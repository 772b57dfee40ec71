/*
 * Forwards a fatal message to the verbose fatal dialog, adding a native-path game-folder line only
 * when a folder is given.
 */
#include "app/FatalReport.h"

#include <QDir>

#include "platform/DialogTools.h"

namespace qm {

void ReportFatal(const std::string& message, const std::string& explanation,
                 const QString& gameFolder) {
  DialogTools::FatalVerbose(
      message, explanation,
      gameFolder.isEmpty() ? "" : ("Game folder: " + QDir::toNativeSeparators(gameFolder)).toStdString());
}

}  // namespace qm
