#include "platform/WindowSystemInput.h"

#include <QElapsedTimer>
#include <QWindow>

// Qt's own entries for synthetic window-system input. QtGui exports them for its test library,
// which declares them as here (qtestmouse.h, qtestkeyboard.h); they hand the event to the
// platform-input path synchronously.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);
QT_END_NAMESPACE

namespace qm::WindowSystemInput {

namespace {
// Event times in milliseconds of real time, as the window system stamps them: Qt tells a double
// click from two clicks by them.
int now() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return int(clock.elapsed() & 0x7fffffff);
}
}  // namespace

void Mouse(QWindow* window, QPointF local, QPointF global, Qt::MouseButtons buttons,
           Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers modifiers) {
  if (!window) return;
  qt_handleMouseEvent(window, local, global, buttons, button, type, modifiers, now());
}

void Key(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
         const QString& text) {
  if (!window) return;
  qt_handleKeyEvent(window, type, key, modifiers, text, false, 1);
}

}  // namespace qm::WindowSystemInput
