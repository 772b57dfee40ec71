// Mouse, key and window-moved events: click areas first, then the card's script and the game's
// script for the event (the pair rule).
#include <QKeyEvent>
#include <QMoveEvent>

#include "platform/EventEdge.h"
#include "window/GameCanvas.h"
#include "window/GameWindow.h"

namespace qm {

void GameWindow::RunEventPair(int cardSlot, int globalSlot) {
  if (card < 1) return;
  const std::string cardLoc = cardLocation(card, cardSlot);
  runScript(CurrentCardRecord().CompiledScripts.at(size_t(cardSlot)), cardLoc);
  if (!Running()) return;
  const std::string globalLoc = globalSlotLocation(globalSlot);
  runScript(globals().CompiledGlobalScripts.at(size_t(globalSlot)), globalLoc);
}

bool GameWindow::Event_MouseDown(int64_t x, int64_t y) {
  if (card < 1) return false;
  switch (MatchClickArea(x, y)) {
    case PressOutcome::Fired: return false;  // no drags or release follow
    case PressOutcome::Held: return true;
    case PressOutcome::None: break;
  }
  RunEventPair(CardMouseDown, GlobalMouseDown);
  return Running();
}

void GameWindow::Event_MouseUp(int64_t x, int64_t y) {
  if (ReleaseHitsHeldArea(x, y)) {
    HandleCA(*CurrentCA);
    if (Running()) {
      CurrentCA = nullptr;
      canvas_->update();
    }
    return;
  }
  RunEventPair(CardMouseUp, GlobalMouseUp);
  CurrentCA = nullptr;
}

void GameWindow::Event_MouseDrag(int64_t /*x*/, int64_t /*y*/) {
  if (CurrentCA) {
    // The pressed look follows the pointer on and off the area.
    canvas_->update();
    return;
  }
  RunEventPair(CardMouseDrag, GlobalMouseDrag);
}

void GameWindow::Event_MouseMove(int64_t /*x*/, int64_t /*y*/) {
  RunEventPair(CardMouseMove, GlobalMouseMove);
}

void GameWindow::Event_MouseEnter() {
  RunEventPair(CardMouseEnter, GlobalMouseEnter);
}

void GameWindow::Event_MouseExit() {
  RunEventPair(CardMouseExit, GlobalMouseExit);
}

bool GameWindow::Event_KeyDown(const std::string& key) {
  if (card < 1) return false;
  KeyDownKey = key;
  KeyDownWasCalled = true;
  const std::string cardLoc = cardLocation(card, CardKeyDown);
  runScript(CurrentCardRecord().CompiledScripts[CardKeyDown], cardLoc);
  if (!Running()) return false;
  const std::string globalLoc = globalSlotLocation(GlobalKeyDown);
  runScript(globals().CompiledGlobalScripts.at(GlobalKeyDown), globalLoc);
  return true;
}

void GameWindow::Event_KeyUp(const std::string& key) {
  // Key-up scripts wait for the game's first key-down.
  if (card < 1 || !KeyDownWasCalled) return;
  KeyUpKey = key;
  RunEventPair(CardKeyUp, GlobalKeyUp);
}

void GameWindow::Event_Moved() {
  // The moves start-up makes while placing the window run nothing.
  if (!mayDoMoved) return;
  RunEventPair(CardMoved, GlobalMoved);
}

std::string GameWindow::KeyText(const QKeyEvent& event) {
  // The control characters of the special keys, as the game's scripts compare them.
  switch (event.key()) {
    case Qt::Key_Home: return "\x01";
    case Qt::Key_Enter: return "\x03";
    case Qt::Key_End: return "\x04";
    case Qt::Key_Backspace: return "\x08";
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return "\t";
    case Qt::Key_PageUp: return "\x0b";
    case Qt::Key_PageDown: return "\x0c";
    case Qt::Key_Return: return "\r";
    case Qt::Key_Escape: return "\x1b";
    case Qt::Key_Left: return "\x1c";
    case Qt::Key_Right: return "\x1d";
    case Qt::Key_Up: return "\x1e";
    case Qt::Key_Down: return "\x1f";
    case Qt::Key_Delete: return "\x7f";
    default: break;
  }
  const QString text = event.text();
  if (text.isEmpty()) return {};
  // One character: a surrogate pair stays whole.
  const qsizetype length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
  return text.left(length).toStdString();
}

void GameWindow::keyPressEvent(QKeyEvent* event) {
  const std::string key = KeyText(*event);
  bool handled = false;
  if (!key.empty() && hasInterpreter())
    AtEventEdge("GameWindow.KeyDown", [&] { handled = Event_KeyDown(key); });
  if (handled)
    event->accept();
  else
    QMainWindow::keyPressEvent(event);
}

void GameWindow::keyReleaseEvent(QKeyEvent* event) {
  const std::string key = KeyText(*event);
  if (!key.empty() && hasInterpreter()) AtEventEdge("GameWindow.KeyUp", [&] { Event_KeyUp(key); });
  event->accept();
}

bool GameWindow::focusNextPrevChild(bool /*next*/) {
  // Declining the move hands the Tab key to the focused control's key handler, and from there
  // to the game's key scripts.
  return false;
}

void GameWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (hasInterpreter()) AtEventEdge("GameWindow.Moved", [this] { Event_Moved(); });
}

}  // namespace qm
