#pragma once
// A push button of the game window's indexed group of eight; a press reaches the window's
// button handler with the button's index.
#include <QPushButton>

namespace qm {

struct QMButton;

class GameButton : public QPushButton {
  Q_OBJECT
 public:
  // The press (clicked) goes to GameWindow::GameButton_Action of the window the button is on.
  GameButton(int index, QWidget* parent);
  int index() const { return index_; }
  // Takes on the card's button record: enabled, shown (a caption that hides the button hides
  // it), caption, and the caption's bold, italic and underline.
  void showRecord(const QMButton& record);

 private:
  int index_;
};

}  // namespace qm
