#pragma once
// The game window's click areas: a press matched against the shown card's areas, the area held
// down from the press to the release (CurrentCA), and its pressed look. The window tells it what
// an area that fires does (its action sequence) and how the card area is repainted.
#include <cstdint>
#include <functional>

class QImage;
class QPainter;
class QPoint;

namespace qm {

struct QMCard;
struct QMClickArea;

class CardClickAreas {
 public:
  void SetFireAction(std::function<void(QMClickArea&)> fire) { fire_ = std::move(fire); }
  void SetRepaint(std::function<void()> repaint) { repaint_ = std::move(repaint); }

  // A press at card point (x, y) is matched against card's areas in order: an area firing on
  // the press has fired (Fired), any other now is held (Held).
  enum class PressOutcome { None, Fired, Held };
  PressOutcome Press(QMCard& card, int64_t x, int64_t y);
  // The held area, when the release at window point (x, y) lies inside it.
  QMClickArea* HeldUnder(int64_t x, int64_t y) const;
  void LetGo() { CurrentCA = nullptr; }
  // The pressed look: darken laid over a held area that inverts, while the pointer (mouse, in
  // card coordinates) is on it.
  void DrawPressed(QPainter& g, const QPoint& mouse, const QImage& darken) const;

  // The area held down, from the press to the release.
  QMClickArea* CurrentCA = nullptr;

 private:
  std::function<void(QMClickArea&)> fire_;
  std::function<void()> repaint_;
};

}  // namespace qm
