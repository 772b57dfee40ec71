#include "window/GameCanvas.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPalette>

#include "platform/EventEdge.h"
#include "window/GameWindow.h"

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

GameWindow* GameCanvas::game() const {
  auto* w = qobject_cast<GameWindow*>(window());
  return w && w->hasInterpreter() ? w : nullptr;
}

void GameCanvas::mousePressEvent(QMouseEvent* event) {
  // A second button pressed while one is held belongs to the first press.
  if (event->buttons() != event->button()) {
    event->accept();
    return;
  }
  pressHandled_ = false;
  if (GameWindow* w = game()) {
    const QPoint p = event->position().toPoint();
    AtEventEdge("GameWindow.MouseDown", [&] { pressHandled_ = w->Event_MouseDown(p.x(), p.y()); });
  }
  event->setAccepted(pressHandled_);
}

void GameCanvas::mouseMoveEvent(QMouseEvent* event) {
  GameWindow* w = game();
  const QPoint p = event->position().toPoint();
  if (event->buttons() == Qt::NoButton) {
    if (w) AtEventEdge("GameWindow.MouseMove", [&] { w->Event_MouseMove(p.x(), p.y()); });
  } else if (pressHandled_) {
    if (w) AtEventEdge("GameWindow.MouseDrag", [&] { w->Event_MouseDrag(p.x(), p.y()); });
  }
  event->accept();
}

void GameCanvas::mouseReleaseEvent(QMouseEvent* event) {
  // The release of the last button held ends the press.
  if (event->buttons() != Qt::NoButton) {
    event->accept();
    return;
  }
  const bool handled = pressHandled_;
  pressHandled_ = false;
  if (GameWindow* w = game(); w && handled) {
    const QPoint p = event->position().toPoint();
    AtEventEdge("GameWindow.MouseUp", [&] { w->Event_MouseUp(p.x(), p.y()); });
  }
  event->accept();
}

void GameCanvas::enterEvent(QEnterEvent* /*event*/) {
  if (GameWindow* w = game()) AtEventEdge("GameWindow.MouseEnter", [w] { w->Event_MouseEnter(); });
}

void GameCanvas::leaveEvent(QEvent* /*event*/) {
  if (GameWindow* w = game()) AtEventEdge("GameWindow.MouseExit", [w] { w->Event_MouseExit(); });
}

}  // namespace qm
