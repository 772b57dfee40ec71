#pragma once
// The game window's card view: which card is shown (and which was shown before), the card
// picture's size and its blank picture, whether the picture and the paint scripts may be drawn
// now, the pressed look of a held click area, and the frame that paints running scripts draw
// into. The window runs the card change and the paint scripts; this part keeps their state.
#include <QImage>
#include <cstdint>
#include <functional>

#include "interpreter/HostParts.h"

class QPainter;
class QWidget;

namespace qm {

class CardView : public CardDeck {
 public:
  // For size codes 0 to 3 the card area starts at (5, 5) in the window, inside its frame.
  static constexpr int kCardAreaOrigin = 5;

  int64_t CurrentCard() const override { return card; }
  void ChangeCard(int64_t n) override {
    if (change_) change_(n);
  }
  int64_t PreviousCard() const override { return RecentCard; }
  // What a card change does (the window's card change).
  void SetCardChange(std::function<void(int64_t)> change) { change_ = std::move(change); }

  // (Re)creates BlankPicture for PictureWidth x PictureHeight; running out of memory ends the
  // player with the fatal message.
  void MakeNewScrap();

  // Paints canvas with paint. When scripts will run, paint draws into the view's own frame,
  // which is then copied onto the canvas: paint scripts may serve events (a yield, a wait, a
  // dialog, a card change), and Qt's backing store must not hold an open painter meanwhile. A
  // paint that arrives while one is under way shows the frame as it stands and asks for another
  // paint afterwards.
  void Paint(QWidget& canvas, bool scripts, const std::function<void(QPainter&)>& paint);

  int64_t card = 0;
  int64_t RecentCard = 0;
  QImage BlankPicture;
  int64_t PictureWidth = 0;
  int64_t PictureHeight = 0;
  // Off while a card change lays the new card out: a repaint then leaves the card area alone.
  bool MayDrawpicture = false;
  // Off for the one repaint the card change forces before the card opens.
  bool mayCallPaintEvent = false;
  // Laid over the held click area while the pointer is on it.
  QImage darkenPic;

 private:
  std::function<void(int64_t)> change_;
  QImage paintFrame_;
  bool painting_ = false;
  bool paintMissed_ = false;
};

}  // namespace qm
