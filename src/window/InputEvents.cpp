// Mouse, key and window-moved events: click areas first, then the card's script and the game's
// script for the event (the pair rule).
#include <QKeyEvent>
#include <QMoveEvent>

#include "platform/EventEdge.h"
#include "window/GameCanvas.h"
#include "window/GameWindow.h"
#include "window/RuntimeMenu.h"
#include "window/SelectAllArea.h"

namespace qm {

void GameWindow::connectInput() {
  // Each report reaches its handler through the event edge, once the window runs a game.
  const auto edge = [this](const char* place, auto&& handler) {
    if (hasInterpreter()) AtEventEdge(place, handler);
  };
  connect(canvas_, &GameCanvas::mousePressed, this, [this, edge](int x, int y, bool& handled) {
    edge("GameWindow.MouseDown", [&] { handled = Event_MouseDown(x, y); });
  });
  connect(canvas_, &GameCanvas::mouseMoved, this, [this, edge](int x, int y) {
    edge("GameWindow.MouseMove", [&] { Event_MouseMove(x, y); });
  });
  connect(canvas_, &GameCanvas::mouseDragged, this, [this, edge](int x, int y) {
    edge("GameWindow.MouseDrag", [&] { Event_MouseDrag(x, y); });
  });
  connect(canvas_, &GameCanvas::mouseReleased, this, [this, edge](int x, int y) {
    edge("GameWindow.MouseUp", [&] { Event_MouseUp(x, y); });
  });
  connect(canvas_, &GameCanvas::mouseEntered, this,
          [this, edge] { edge("GameWindow.MouseEnter", [this] { Event_MouseEnter(); }); });
  connect(canvas_, &GameCanvas::mouseLeft, this,
          [this, edge] { edge("GameWindow.MouseExit", [this] { Event_MouseExit(); }); });

  SelectAllArea* field = GameField();
  connect(field, &SelectAllArea::fieldSelectionChanged, this, [this, edge] {
    edge("GameWindow.GameField.SelChange", [this] { text_->SelectionChanged(); });
  });
  connect(field, &SelectAllArea::selectAllRequested, this, [this, edge](bool& handled) {
    edge("GameWindow.GameField.DoSelectAll", [&] { handled = text_->SelectAll(); });
  });
  connect(field, &SelectAllArea::deleteBackwardRequested, this,
          [this, edge](bool wholeLine, bool& handled) {
            // Outside input mode the area deletes as any text area does.
            if (!hasInterpreter() || !text_->InInputMode()) return;
            handled = true;
            edge("GameWindow.GameField.KeyDown", [&] { text_->DeleteBackward(wholeLine); });
          });
  connect(field, &SelectAllArea::keyDown, this,
          [this, edge](const QKeyEvent& event, bool& handled) {
            const std::string key = KeyText(event);
            if (key.empty()) return;
            edge("GameWindow.GameField.KeyDown", [&] { handled = GameField_KeyDown(key); });
          });
  connect(field, &SelectAllArea::keyUp, this, [this, edge](const QKeyEvent& event) {
    const std::string key = KeyText(event);
    if (key.empty()) return;
    edge("GameWindow.GameField.KeyUp", [&] { Event_KeyUp(key); });
  });
  connect(field, &SelectAllArea::editFocusLost, this, [this, edge] {
    edge("GameWindow.EnableMenuItems", [this] { menus_->Event_EnableMenuItems(*Menu()); });
  });
}

bool GameWindow::RunEventPair(PairedEvent event) {
  const EventPair& pair = eventPair(event);
  QMCard* shown = ShownCard();
  if (pair.needsCard && !shown) return false;
  if (shown) {
    const std::string location = cardLocation(CurrentCard(), pair.cardSlot);
    runScript(shown->CompiledScripts.at(size_t(pair.cardSlot)), location);
  }
  if (!Running()) return false;
  const auto& globalSlots = globals().CompiledGlobalScripts;
  if (size_t(pair.globalSlot) < globalSlots.size()) {
    const std::string location = globalSlotLocation(pair.globalSlot);
    runScript(globalSlots[size_t(pair.globalSlot)], location);
  }
  return true;
}

bool GameWindow::Event_MouseDown(int64_t x, int64_t y) {
  if (CurrentCard() < 1) return false;
  switch (MatchClickArea(x, y)) {
    case CardClickAreas::PressOutcome::Fired: return false;  // no drags or release follow
    case CardClickAreas::PressOutcome::Held: return true;
    case CardClickAreas::PressOutcome::None: break;
  }
  RunEventPair(PairedEvent::MouseDown);
  return Running();
}

void GameWindow::Event_MouseUp(int64_t x, int64_t y) {
  if (QMClickArea* held = areas_.HeldUnder(x, y)) {
    HandleCA(*held);
    if (Running()) {
      areas_.LetGo();
      canvas_->update();
    }
    return;
  }
  RunEventPair(PairedEvent::MouseUp);
  areas_.LetGo();
}

void GameWindow::Event_MouseDrag(int64_t /*x*/, int64_t /*y*/) {
  if (areas_.CurrentCA) {
    // The pressed look follows the pointer on and off the area.
    canvas_->update();
    return;
  }
  RunEventPair(PairedEvent::MouseDrag);
}

void GameWindow::Event_MouseMove(int64_t /*x*/, int64_t /*y*/) {
  RunEventPair(PairedEvent::MouseMove);
}

void GameWindow::Event_MouseEnter() {
  RunEventPair(PairedEvent::MouseEnter);
}

void GameWindow::Event_MouseExit() {
  RunEventPair(PairedEvent::MouseExit);
}

bool GameWindow::Event_KeyDown(const std::string& key) {
  if (CurrentCard() < 1) return false;
  input_.KeyDownKey = key;
  input_.KeyDownWasCalled = true;
  // Handled when the card's script left the game running.
  return RunEventPair(PairedEvent::KeyDown);
}

bool GameWindow::GameField_KeyDown(const std::string& key) {
  if (!text_->InInputMode()) {
    // A game key: the window's key-down handling, which the window does not get while the
    // area has the focus.
    if (CurrentCard() < 1) return true;
    return Event_KeyDown(key);
  }
  return text_->InputKeyDown(key);
}

void GameWindow::Event_KeyUp(const std::string& key) {
  // Key-up scripts wait for the game's first key-down.
  if (CurrentCard() < 1 || !input_.KeyDownWasCalled) return;
  input_.KeyUpKey = key;
  RunEventPair(PairedEvent::KeyUp);
}

void GameWindow::Event_Moved() {
  // The moves start-up makes while placing the window run nothing.
  if (!mayDoMoved) return;
  RunEventPair(PairedEvent::Moved);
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
