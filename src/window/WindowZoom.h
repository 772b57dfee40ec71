#pragma once
// The game window at a whole zoom (1x, 2x, 3x, ...) and in full screen. At 1x in a window the
// content (card area, buttons, text field, movie) is the window's central widget as built, and
// nothing here is involved. Zoomed or in full screen the content is shown through a graphics
// view that scales it: the widgets stay the same widgets at the game's own size, so scripts,
// click areas, the replay, the log and snapshots keep the game's coordinates, and the view maps
// the person's input back to them. Pictures are scaled crisp (nearest neighbour) or smooth; text
// is drawn at the zoomed size, so it stays sharp.
//
// A person changes the zoom with shortcuts no game uses (game menu shortcuts are Ctrl+key):
// Ctrl+Alt+Plus and Ctrl+Alt+Minus one step, Ctrl+Alt+0 the largest that fits the screen,
// Ctrl+Alt+S crisp or smooth, F11 full screen.
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <functional>

class QGraphicsProxyWidget;
class QGraphicsView;
class QImage;
class QWidget;

namespace qm {

class GameWindow;

// What the person chose. factor 0: the largest that fits the screen (at most kMaxFactor).
struct ZoomChoice {
  int factor = 0;
  bool smooth = false;
  bool fullScreen = false;
  bool operator==(const ZoomChoice&) const = default;
};

class WindowZoom : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxFactor = 8;

  // The window's zoom, made on first use (a child of the window).
  static WindowZoom& Of(GameWindow& window);

  // Shows the window as chosen. Full screen needs the window shown (after RunGame).
  void apply(const ZoomChoice& choice);
  const ZoomChoice& choice() const { return choice_; }
  // The factor in effect (1 when the content is shown as built).
  int factor() const { return factor_; }
  // The shortcuts above, on the game window.
  void enableShortcuts();
  // Called after every change the person makes, with the new choice (to remember it).
  void setChangedHook(std::function<void(const ZoomChoice&)> hook) { changed_ = std::move(hook); }

  // The person's actions.
  void zoomBy(int step);
  void zoomIn() { zoomBy(1); }
  void zoomOut() { zoomBy(-1); }
  void zoomToFit();
  void toggleSmooth();
  void toggleFullScreen();

  // The largest whole factor at which content fits area (at least 1, at most kMaxFactor).
  static int LargestFactor(QSize content, QSize area);

 private:
  explicit WindowZoom(GameWindow& window);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void personChose(ZoomChoice choice);
  // The factor that choice gives on the window's screen.
  int factorFor(const ZoomChoice& choice) const;
  void showAsBuilt();
  void showScaled(int factor, bool fullScreen);
  void leaveFullScreen();

  GameWindow& window_;
  ZoomChoice choice_;
  int factor_ = 1;
  bool fullScreen_ = false;
  bool shortcuts_ = false;
  QPoint normalPlace_;  // the window's place before full screen
  QGraphicsView* view_ = nullptr;
  QGraphicsProxyWidget* proxy_ = nullptr;
  std::function<void(const ZoomChoice&)> changed_;
};

// The game window of a widget of its content, at every zoom (zoomed, the content's top-level
// widget is the scaled one, not the window).
GameWindow* OwningGameWindow(const QWidget& widget);

// Content (game) coordinates of a point on the screen, and back. A content point maps to the
// top left of the pixels that show it, so that mapping it back gives the same point.
QPoint ContentFromGlobal(const QWidget& content, QPointF global);
QPointF ContentToGlobal(const QWidget& content, QPoint point);
// The game pixel under an input event's position in content coordinates (fractional when
// zoomed or on a scaled screen): the one it lies in, never the next one.
QPoint ContentPixel(QPointF position);

// The content as shown: at the zoom, without the black around it in full screen.
QImage ZoomedContentImage(GameWindow& window);

}  // namespace qm
