// What the function library reads of the game window and the input devices: the content size
// (the window), the mouse and the keys held down (its input state).
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>
#include <array>

#include "window/GameWindow.h"
#include "window/InputTracker.h"
#include "window/WindowZoom.h"

namespace qm {

namespace {

// The toolkit reports only the modifier keys as held down, so the space bar, the arrows and Tab
// are followed through the key events the whole application receives (the game window, its text
// area, its buttons and dialogs alike). Losing the focus forgets them: their release would not
// be seen.
class HeldKeys : public QObject {
 public:
  enum Key { Space, Up, Down, Left, Right, Tab, kCount };

  bool down(Key k) const { return down_[k]; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int k = trackedKey(key->key());
        if (k >= 0 && !key->isAutoRepeat()) down_[k] = event->type() == QEvent::KeyPress;
        break;
      }
      case QEvent::ApplicationDeactivate: down_.fill(false); break;
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static int trackedKey(int qtKey) {
    switch (qtKey) {
      case Qt::Key_Space: return Space;
      case Qt::Key_Up: return Up;
      case Qt::Key_Down: return Down;
      case Qt::Key_Left: return Left;
      case Qt::Key_Right: return Right;
      case Qt::Key_Tab:
      case Qt::Key_Backtab: return Tab;
      default: return -1;
    }
  }

  std::array<bool, kCount> down_{};
};

HeldKeys* heldKeys = nullptr;

// Installed as the application object is made, so that no key event of the game is missed.
void installHeldKeys() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || heldKeys) return;
  heldKeys = new HeldKeys;
  heldKeys->setParent(app);
  app->installEventFilter(heldKeys);
  QObject::connect(heldKeys, &QObject::destroyed, [] { heldKeys = nullptr; });
}
Q_COREAPP_STARTUP_FUNCTION(installHeldKeys)

bool modifierDown(Qt::KeyboardModifier m) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  return QGuiApplication::queryKeyboardModifiers().testFlag(m);
}

}  // namespace

int64_t GameWindow::WindowWidth() const {
  return ContentSize().width();
}

int64_t GameWindow::WindowHeight() const {
  return ContentSize().height();
}

int64_t InputTracker::MouseX() const {
  return area_ ? ContentFromGlobal(*area_, QCursor::pos()).x() : 0;
}

int64_t InputTracker::MouseY() const {
  return area_ ? ContentFromGlobal(*area_, QCursor::pos()).y() : 0;
}

bool InputTracker::MouseButtonDown() const {
  return QGuiApplication::mouseButtons() != Qt::NoButton;
}

bool InputTracker::KeyIsDown(HeldKey key) const {
  // The toolkit's Control modifier is the Command key on macOS and the Control key elsewhere;
  // its Meta modifier is the Control key on macOS.
#ifdef Q_OS_MACOS
  constexpr Qt::KeyboardModifier kControlKey = Qt::MetaModifier;
#else
  constexpr Qt::KeyboardModifier kControlKey = Qt::ControlModifier;
#endif
  const auto held = [](HeldKeys::Key k) { return heldKeys && heldKeys->down(k); };
  switch (key) {
    case HeldKey::Shift: return modifierDown(Qt::ShiftModifier);
    case HeldKey::Option: return modifierDown(Qt::AltModifier);
    case HeldKey::Command: return modifierDown(Qt::ControlModifier);
    case HeldKey::Control: return modifierDown(kControlKey);
    case HeldKey::Space: return held(HeldKeys::Space);
    case HeldKey::Up: return held(HeldKeys::Up);
    case HeldKey::Down: return held(HeldKeys::Down);
    case HeldKey::Left: return held(HeldKeys::Left);
    case HeldKey::Right: return held(HeldKeys::Right);
    case HeldKey::Tab: return held(HeldKeys::Tab);
  }
  return false;
}

}  // namespace qm
