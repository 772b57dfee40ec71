#include "window/GameCanvas.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPalette>

#include "window/WindowZoom.h"

namespace qm {

GameCanvas::GameCanvas(QWidget* parent) : QWidget(parent) {
  // White, and the background colour in use: areas nothing paints show it.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  // Moves without a button reach the game's mouse-move scripts.
  setMouseTracking(true);
  // Holds the keyboard focus while the text field is hidden; its keys reach the window's
  // key handlers.
  setFocusPolicy(Qt::ClickFocus);
}

void GameCanvas::paintEvent(QPaintEvent* /*event*/) {
  if (paint_) paint_(*this);
}

void GameCanvas::mousePressEvent(QMouseEvent* event) {
  // A second button pressed while one is held belongs to the first press.
  if (event->buttons() != event->button()) {
    event->accept();
    return;
  }
  const QPoint p = ContentPixel(event->position());
  if (deferring()) {
    deferred_.push_back({DeferredMouse::Kind::Press, p, event->buttons()});
    event->accept();
    return;
  }
  press(p);
  event->setAccepted(pressHandled_);
  deliverDeferred();
}

void GameCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = ContentPixel(event->position());
  if (deferring())
    deferred_.push_back({DeferredMouse::Kind::Move, p, event->buttons()});
  else
    moved(p, event->buttons());
  event->accept();
}

void GameCanvas::mouseReleaseEvent(QMouseEvent* event) {
  // The release of the last button held ends the press.
  if (event->buttons() == Qt::NoButton) {
    const QPoint p = ContentPixel(event->position());
    if (deferring())
      deferred_.push_back({DeferredMouse::Kind::Release, p, Qt::NoButton});
    else
      released(p);
  }
  event->accept();
}

void GameCanvas::press(QPoint p) {
  pressHandled_ = false;
  pressing_ = true;
  emit mousePressed(p.x(), p.y(), pressHandled_);
  pressing_ = false;
}

void GameCanvas::moved(QPoint p, Qt::MouseButtons buttons) {
  if (buttons == Qt::NoButton)
    emit mouseMoved(p.x(), p.y());
  else if (pressHandled_)
    emit mouseDragged(p.x(), p.y());
}

void GameCanvas::released(QPoint p) {
  const bool handled = pressHandled_;
  pressHandled_ = false;
  if (handled) emit mouseReleased(p.x(), p.y());
}

void GameCanvas::deliverDeferred() {
  // First in, first out; a press taken from here keeps what arrives during it behind the rest.
  while (!deferred_.empty() && !pressing_) {
    const DeferredMouse m = deferred_.front();
    deferred_.pop_front();
    switch (m.kind) {
      case DeferredMouse::Kind::Press: press(m.pos); break;
      case DeferredMouse::Kind::Move: moved(m.pos, m.buttons); break;
      case DeferredMouse::Kind::Release: released(m.pos); break;
    }
  }
}

void GameCanvas::enterEvent(QEnterEvent* /*event*/) {
  emit mouseEntered();
}

void GameCanvas::leaveEvent(QEvent* /*event*/) {
  emit mouseLeft();
}

}  // namespace qm
