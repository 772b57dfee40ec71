#pragma once
// A push button of the game window's indexed group of eight; a press is reported with the
// button's index (pressedAt).
#include <QPushButton>

namespace qm {

struct QMButton;

class GameButton : public QPushButton {
  Q_OBJECT
 public:
  GameButton(int index, QWidget* parent);
  int index() const { return index_; }
  // Takes on the card's button record: enabled, shown (a caption that hides the button hides
  // it), caption, and the caption's bold, italic and underline.
  void showRecord(const QMButton& record);

 signals:
  // The button was clicked (the game window runs its action).
  void pressedAt(int index);

 private:
  int index_;
};

}  // namespace qm
