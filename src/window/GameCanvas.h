#pragma once
// The game window's content area: the card picture is painted here, mouse input arrives here,
// and the buttons, the text area and the movie are its children. Coordinates of the content
// area are the game's window coordinates.
#include <QWidget>
#include <deque>
#include <functional>

namespace qm {

class GameCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit GameCanvas(QWidget* parent = nullptr);
  // The window's paint handler: paints the canvas (over the background fill) with a painter of
  // its own, opened when it is ready to draw.
  void setPaintHandler(std::function<void(QWidget&)> handler) { paint_ = std::move(handler); }

 signals:
  // Mouse input in content coordinates, each reported at its event edge. A press answers in
  // handled whether drags and the release are to follow; left untouched, they do not.
  void mousePressed(int x, int y, bool& handled);
  void mouseMoved(int x, int y);
  void mouseDragged(int x, int y);
  void mouseReleased(int x, int y);
  void mouseEntered();
  void mouseLeft();

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Mouse input is reported with the signals above. As with any toolkit window, drags and the
  // release follow only a press reported handled.
  //
  // A press is handled to its end before any later mouse input: its handling serves pending
  // events (between click areas, in the mouse-down scripts), and a tap's release is often
  // already waiting then. Mouse input that arrives meanwhile is kept and delivered after the
  // press, in order, so a release never overtakes its own press.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void press(QPoint p);
  void moved(QPoint p, Qt::MouseButtons buttons);
  void released(QPoint p);
  // Mouse input waits while a press is handled, and behind input that already waits.
  bool deferring() const { return pressing_ || !deferred_.empty(); }
  void deliverDeferred();

  struct DeferredMouse {
    enum class Kind { Press, Move, Release } kind;
    QPoint pos;
    Qt::MouseButtons buttons;
  };

  std::function<void(QWidget&)> paint_;
  bool pressHandled_ = false;
  bool pressing_ = false;
  std::deque<DeferredMouse> deferred_;
};

}  // namespace qm
