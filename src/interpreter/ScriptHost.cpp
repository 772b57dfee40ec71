#include "interpreter/ScriptHost.h"

#include <QCoreApplication>

#include "interpreter/functions/PlatformQueries.h"
#include "support/ThrottledYield.h"

namespace qm {

void ScriptHost::ServeEvents() {
  ServePendingEvents();
}

QString ScriptHost::SpecialGetFolderItem(const std::string& path, bool /*forWriting*/) const {
  // A NUL cannot be part of a native path: no location.
  if (path.find('\0') != std::string::npos) return {};
  const QString p = QString::fromStdString(path);
  if (p.startsWith('/')) return p;
  const QString folder =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString(".");
  return folder + "/" + p;
}

std::string ScriptHost::GameFolderText(GameFolderKind kind) const {
  return kind == GameFolderKind::Preferences ? PlatformQueries::PreferencesFolder()
                                             : PlatformQueries::TemporaryFolder();
}

}  // namespace qm
