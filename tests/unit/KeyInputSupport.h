#pragma once
// Key presses for the input tests, sent as the application delivers them: a key-down and a
// key-up event to the widget, with the character the key types.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <functional>

namespace qm::test {

inline void keyClick(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = {}) {
  QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(target, &down);
  QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(target, &up);
}

// Each character as its key, typing itself.
inline void keyClicks(QWidget* target, const QString& text) {
  for (const QChar c : text) {
    const Qt::KeyboardModifiers modifiers =
        c.isLetter() && c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
    keyClick(target, c == ' ' ? int(Qt::Key_Space) : int(c.toUpper().unicode()), modifiers,
             QString(c));
  }
}

// Serves events until done() holds or five seconds have passed; returns done().
inline bool serveEventsUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

}  // namespace qm::test
