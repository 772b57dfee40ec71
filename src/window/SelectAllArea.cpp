/*
 * Turns the card's text area into the game's input surface: text, selection, key, Select All and
 * focus-loss events are passed to the owning game window's GameField handlers, each run inside
 * AtEventEdge under a named edge. game() yields that window only once it has an interpreter, so
 * until then the area acts as a plain read-only QTextEdit. A key press is tried as Select All,
 * then as a backward deletion in input mode, then as a game key; whatever the window leaves
 * unhandled falls to QTextEdit. Dragged text is refused.
 */
#include "window/SelectAllArea.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPalette>
#include <QTextOption>

#include "platform/EventEdge.h"
#include "window/GameWindow.h"
#include "window/WindowZoom.h"

namespace qm {

namespace {
// Editing shortcuts are menu commands, not keys typed for the game.
bool isEditShortcut(const QKeyEvent& e) {
  // Keys matching these sequences are never offered to the game, so they always reach QTextEdit's
  // own copy, paste and undo handling.
  for (const auto key : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                         QKeySequence::Undo, QKeySequence::Redo})
    if (e.matches(key)) return true;
  return false;
}
}  // namespace

SelectAllArea::SelectAllArea(QWidget* parent) : QTextEdit(parent) {
  QFont font("geneva");
  font.setPointSize(12);
  setFont(font);
  document()->setDefaultFont(font);
  setAcceptRichText(true);
  setReadOnly(true);
  setFrameStyle(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(false);  // accepts tabs
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, Qt::black);
  // The selection is hidden while the area is inactive.
  pal.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
  // With the highlight transparent, black highlighted text makes a selection in an inactive area
  // look like plain text.
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
  setPalette(pal);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  // A little room inside the edges, where the caret and the first letters show.
  document()->setDocumentMargin(3);
  setAcceptDrops(false);

  // A caret move without a selection change still reports; one edit may emit both signals, so the
  // window's SelChange handler can run twice.
  connect(this, &QTextEdit::cursorPositionChanged, this, &SelectAllArea::selectionMoved);
  connect(this, &QTextEdit::selectionChanged, this, &SelectAllArea::selectionMoved);
  connect(this, &QTextEdit::textChanged, this, [this] {
    if (GameWindow* w = game())
      AtEventEdge("GameWindow.GameField.TextChange", [w] { w->GameField_TextChange(); });
  });
}

// Null until the owning window has an interpreter, so events during set-up are not forwarded.
GameWindow* SelectAllArea::game() const {
  GameWindow* w = OwningGameWindow(*this);
  return w && w->hasInterpreter() ? w : nullptr;
}

void SelectAllArea::selectionMoved() {
  // The window's SelChange handler moves the cursor itself, which emits cursorPositionChanged
  // again at once; this flag turns that nested call into a no-op.
  if (inSelChange_) return;
  GameWindow* w = game();
  if (!w) return;
  inSelChange_ = true;
  AtEventEdge("GameWindow.GameField.SelChange", [w] { w->GameField_SelChange(); });
  inSelChange_ = false;
}

void SelectAllArea::SelectAll() {
  bool handled = false;
  if (GameWindow* w = game())
    AtEventEdge("GameWindow.GameField.DoSelectAll", [&] { handled = w->GameField_DoSelectAll(); });
  // handled stays false with no window or when DoSelectAll declines (outside input mode), and then
  // the whole text is selected.
  if (!handled) selectAll();
}

void SelectAllArea::keyPressEvent(QKeyEvent* event) {
  // Routed through SelectAll so that input mode can leave the prompt out of the selection.
  if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
    event->accept();
    return;
  }
  // Deletions that reach back past the caret would take the prompt with them in input mode.
  const bool line = event->matches(QKeySequence::DeleteCompleteLine);
  if (line || event->matches(QKeySequence::DeleteStartOfWord)) {
    // Outside input mode these keys fall through to the ordinary key path below.
    if (GameWindow* w = game(); w && w->InInputMode()) {
      AtEventEdge("GameWindow.GameField.KeyDown", [&] { w->GameField_DeleteBackward(line); });
      event->accept();
      return;
    }
  }
  bool handled = false;
  if (!isEditShortcut(*event)) {
    // KeyText may be empty for keys the game has no text for; those go straight to QTextEdit.
    const std::string key = GameWindow::KeyText(*event);
    GameWindow* w = game();
    if (w && !key.empty())
      AtEventEdge("GameWindow.GameField.KeyDown", [&] { handled = w->GameField_KeyDown(key); });
  }
  if (!handled) QTextEdit::keyPressEvent(event);
  // The window's own key handler never sees a key the area had.
  event->accept();
}

void SelectAllArea::keyReleaseEvent(QKeyEvent* event) {
  const std::string key = GameWindow::KeyText(*event);
  GameWindow* w = game();
  // Releases are never passed to QTextEdit and are always accepted.
  if (w && !key.empty())
    AtEventEdge("GameWindow.GameField.KeyUp", [&] { w->GameField_KeyUp(key); });
  event->accept();
}

void SelectAllArea::focusInEvent(QFocusEvent* event) {
  // Read by hasEditFocus, which decides whether the Edit menu's Select All is enabled for this
  // area.
  focused_ = true;
  QTextEdit::focusInEvent(event);
}

void SelectAllArea::focusOutEvent(QFocusEvent* event) {
  focused_ = false;
  QTextEdit::focusOutEvent(event);
  // Losing the focus changes which Edit items apply, so the menu's enabling is recomputed.
  if (GameWindow* w = game())
    AtEventEdge("GameWindow.EnableMenuItems", [w] { w->Event_EnableMenuItems(*w->Menu()); });
}

void SelectAllArea::dragEnterEvent(QDragEnterEvent* event) {
  event->ignore();
}

void SelectAllArea::dragMoveEvent(QDragMoveEvent* event) {
  event->ignore();
}

void SelectAllArea::dropEvent(QDropEvent* event) {
  event->ignore();
}

}  // namespace qm
