#pragma once
// The card's styled text area (GameField). Its key, selection and text events and the Select All
// command go to the game window's GameField_* handlers; while it is editable (input mode) those
// keep the text before EditFix, the prompt, unchanged.
#include <QTextEdit>

namespace qm {

class GameWindow;

class SelectAllArea : public QTextEdit {
  Q_OBJECT
 public:
  explicit SelectAllArea(QWidget* parent = nullptr);
  // True while the area has the keyboard focus: the Edit menu's Select All applies to it.
  bool hasEditFocus() const { return focused_; }
  // The Select All command: DoSelectAll (the window's handler) may answer it first; otherwise the
  // whole text is selected.
  void SelectAll();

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
  // The game window once it runs a game, else nullptr.
  GameWindow* game() const;
  void selectionMoved();

  bool focused_ = false;
  bool inSelChange_ = false;  // the handler's own corrections do not come back to it
};

}  // namespace qm
