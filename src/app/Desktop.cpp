#include "app/Desktop.h"

#include <QApplication>
#include <QIcon>

namespace qm {

QString MissingDisplayMessage(bool headless) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  if (headless) return {};
  // Only the X11 and Wayland platforms need a display; QT_QPA_PLATFORM may list several.
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
    return {};
  if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    return {};
  return "quillmark-player: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set) to "
         "open the game's window on; to play without a window, add --headless";
#else
  Q_UNUSED(headless);
  return {};
#endif
}

void SetApplicationIcon() {
  // 128 pixels: Qt 6.4's X11 window drops a bigger icon without a word.
  QApplication::setWindowIcon(QIcon(":/quillmark-player/quillmark-player-128.png"));
}

}  // namespace qm
