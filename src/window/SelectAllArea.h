#pragma once
// The card's styled text area (GameField). It reports its key, selection and text events, the
// Select All command and the loss of the focus with signals; the game window and its text field
// part (WindowTextField) answer them and, while the area is editable (input mode), keep the text
// before EditFix, the prompt, unchanged.
#include <QTextEdit>

namespace qm {

class SelectAllArea : public QTextEdit {
  Q_OBJECT
 public:
  explicit SelectAllArea(QWidget* parent = nullptr);
  // True while the area has the keyboard focus: the Edit menu's Select All applies to it.
  bool hasEditFocus() const { return focused_; }
  // The Select All command: DoSelectAll (the window's handler) may answer it first; otherwise the
  // whole text is selected.
  void SelectAll();

 signals:
  // Each is reported at its event edge. Where a signal carries handled, an answer of true
  // replaces the area's own handling; left untouched, the area handles the event itself.
  void fieldTextChanged();
  void fieldSelectionChanged();
  void selectAllRequested(bool& handled);
  // Ctrl+Backspace (a word) or the delete-line shortcut (wholeLine).
  void deleteBackwardRequested(bool wholeLine, bool& handled);
  // Keys that are not editing shortcuts.
  void keyDown(const QKeyEvent& event, bool& handled);
  void keyUp(const QKeyEvent& event);
  void editFocusLost();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // Text dropped into the area could land in the prompt: drops are refused.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void selectionMoved();

  bool focused_ = false;
  bool inSelChange_ = false;  // the handler's own corrections do not come back to it
};

}  // namespace qm
