#include "window/WindowZoom.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "window/GameCanvas.h"
#include "window/GameWindow.h"

namespace qm {

namespace {

// Room for the window's frame and title bar when the largest zoom that fits is worked out (the
// window system tells the frame only once the window is shown).
constexpr int kFrameAllowanceWidth = 16;
constexpr int kFrameAllowanceHeight = 48;

// Every key is the game's: keys the scene does not take go on to the game window's key
// handlers, as they do from the content at 1x (a scroll area would take the arrows and pages).
class ZoomGraphicsView : public QGraphicsView {
 public:
  explicit ZoomGraphicsView(QGraphicsScene* scene) : QGraphicsView(scene) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignCenter);
    setBackgroundBrush(Qt::black);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setFocusPolicy(Qt::ClickFocus);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override { passKey(event); }
  void keyReleaseEvent(QKeyEvent* event) override { passKey(event); }
  // The wheel scrolls nothing here.
  void wheelEvent(QWheelEvent* event) override {
    if (scene()) QCoreApplication::sendEvent(scene(), event);
  }
  void scrollContentsBy(int, int) override {}

 private:
  void passKey(QKeyEvent* event) {
    event->ignore();
    if (scene()) QCoreApplication::sendEvent(scene(), event);
  }
};

// Tab is a game key: the focus never moves between the content's controls (the game window
// declines the move at 1x for the same reason).
class ContentProxy : public QGraphicsProxyWidget {
 public:
  using QGraphicsProxyWidget::QGraphicsProxyWidget;

 protected:
  bool focusNextPrevChild(bool) override { return false; }
};

QGraphicsProxyWidget* proxyOf(const QWidget& content) {
  return content.graphicsProxyWidget();
}

QGraphicsView* viewOf(const QGraphicsProxyWidget& proxy) {
  const QGraphicsScene* scene = proxy.scene();
  return scene && !scene->views().isEmpty() ? scene->views().first() : nullptr;
}

}  // namespace

WindowZoom& WindowZoom::Of(GameWindow& window) {
  if (auto* zoom = window.findChild<WindowZoom*>(QString(), Qt::FindDirectChildrenOnly))
    return *zoom;
  return *new WindowZoom(window);
}

WindowZoom::WindowZoom(GameWindow& window) : QObject(&window), window_(window) {
  setObjectName("WindowZoom");
}

int WindowZoom::LargestFactor(QSize content, QSize area) {
  if (content.width() <= 0 || content.height() <= 0) return 1;
  const int across = area.width() / content.width();
  const int down = area.height() / content.height();
  return std::clamp(std::min(across, down), 1, kMaxFactor);
}

int WindowZoom::factorFor(const ZoomChoice& choice) const {
  const QSize content = window_.ContentSize();
  QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
  const QMenuBar* bar = window_.menuBar();
  const int barHeight = bar && !bar->isHidden() ? bar->sizeHint().height() : 0;
  if (choice.fullScreen) {
    const QSize area = screen ? screen->geometry().size() : content;
    return LargestFactor(content, area - QSize(0, barHeight));
  }
  if (choice.factor > 0) return std::clamp(choice.factor, 1, kMaxFactor);
  const QSize area = screen ? screen->availableGeometry().size() : content;
  return LargestFactor(content,
                       area - QSize(kFrameAllowanceWidth, kFrameAllowanceHeight + barHeight));
}

void WindowZoom::apply(const ZoomChoice& choice) {
  choice_ = choice;
  const int factor = factorFor(choice);
  if (factor == 1 && !choice.fullScreen)
    showAsBuilt();
  else
    showScaled(factor, choice.fullScreen);
}

void WindowZoom::showAsBuilt() {
  leaveFullScreen();
  factor_ = 1;
  if (!proxy_) return;
  GameCanvas* content = window_.Content();
  const bool hadFocus = content->hasFocus() || content->isAncestorOf(QApplication::focusWidget());
  QWidget* focus = content->focusWidget();
  proxy_->setWidget(nullptr);
  QWidget* view = window_.takeCentralWidget();
  window_.setCentralWidget(content);
  content->show();
  delete view;  // and its scene and the proxy
  view_ = nullptr;
  proxy_ = nullptr;
  content->removeEventFilter(this);
  window_.layout()->activate();
  if (hadFocus) (focus ? focus : content)->setFocus(Qt::OtherFocusReason);
}

void WindowZoom::showScaled(int factor, bool fullScreen) {
  GameCanvas* content = window_.Content();
  if (!proxy_) {
    const bool hadFocus = content->hasFocus() || content->isAncestorOf(QApplication::focusWidget());
    QWidget* focus = content->focusWidget();
    window_.takeCentralWidget();  // the content, now a widget of its own
    auto* scene = new QGraphicsScene;
    auto* view = new ZoomGraphicsView(scene);
    scene->setParent(view);
    proxy_ = new ContentProxy;
    proxy_->setWidget(content);
    // The content takes the proxy's place from where it stood in the window (below the menu
    // bar): the scene has it at its origin.
    proxy_->setPos(0, 0);
    scene->addItem(proxy_);
    view_ = view;
    window_.setCentralWidget(view_);
    // The content's size follows the card (with or without buttons): the view follows it.
    content->installEventFilter(this);
    if (hadFocus) {
      view_->setFocus(Qt::OtherFocusReason);
      (focus ? focus : content)->setFocus(Qt::OtherFocusReason);
    }
  }
  factor_ = factor;
  view_->setRenderHint(QPainter::SmoothPixmapTransform, choice_.smooth);
  view_->setTransform(QTransform::fromScale(factor, factor));
  view_->setSceneRect(QRectF(QPointF(0, 0), QSizeF(content->size())));
  if (fullScreen) {
    window_.layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    view_->setMinimumSize(0, 0);
    view_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window_.setMinimumSize(0, 0);
    window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (!fullScreen_) {
      fullScreen_ = true;
      normalPlace_ = window_.pos();
      window_.showFullScreen();
    }
    // Without a window manager nothing else makes the window cover the screen.
    if (QScreen* screen = window_.screen()) window_.setGeometry(screen->geometry());
  } else {
    leaveFullScreen();
    view_->setFixedSize(content->size() * factor);
    window_.layout()->activate();
  }
  view_->viewport()->update();
}

void WindowZoom::leaveFullScreen() {
  if (!fullScreen_) return;
  fullScreen_ = false;
  window_.showNormal();
  window_.setMinimumSize(0, 0);
  window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  window_.layout()->setSizeConstraint(QLayout::SetFixedSize);
}

bool WindowZoom::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && proxy_ && watched == window_.Content())
    showScaled(factor_, fullScreen_);
  return QObject::eventFilter(watched, event);
}

void WindowZoom::personChose(ZoomChoice choice) {
  const QRect before = window_.frameGeometry();
  const QSize contentBefore = window_.Content()->size() * factor_;
  const bool wasFullScreen = fullScreen_;
  apply(choice);
  if (!fullScreen_ && window_.isVisible()) {
    if (wasFullScreen) {
      // Back where the window was before full screen.
      window_.move(normalPlace_);
    } else {
      // A window that changed its size stays around its centre, on the screen.
      // (The window system reports the new frame only later.)
      QRect placed(QPoint(), before.size() + window_.Content()->size() * factor_ - contentBefore);
      placed.moveCenter(before.center());
      if (QScreen* screen = window_.screen()) {
        const QRect area = screen->availableGeometry();
        placed.moveLeft(
            std::max(area.left(), std::min(placed.left(), area.right() + 1 - placed.width())));
        placed.moveTop(
            std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - placed.height())));
      }
      window_.move(placed.topLeft());
    }
  }
  // The content moved between the window and the view: the window keeps the keys.
  if (window_.isVisible()) window_.activateWindow();
  if (changed_) changed_(choice_);
}

void WindowZoom::zoomBy(int step) {
  ZoomChoice c = choice_;
  c.factor = std::clamp(factor_ + step, 1, kMaxFactor);
  c.fullScreen = false;
  personChose(c);
}

void WindowZoom::zoomToFit() {
  ZoomChoice c = choice_;
  c.factor = 0;
  c.fullScreen = false;
  personChose(c);
}

void WindowZoom::toggleSmooth() {
  ZoomChoice c = choice_;
  c.smooth = !c.smooth;
  personChose(c);
}

void WindowZoom::toggleFullScreen() {
  ZoomChoice c = choice_;
  c.fullScreen = !c.fullScreen;
  personChose(c);
}

void WindowZoom::enableShortcuts() {
  if (shortcuts_) return;
  shortcuts_ = true;
  const auto add = [this](const QList<QKeySequence>& keys, void (WindowZoom::*action)()) {
    for (const QKeySequence& key : keys) {
      auto* s = new QShortcut(key, &window_);
      s->setContext(Qt::WindowShortcut);
      connect(s, &QShortcut::activated, this, action);
    }
  };
  add({QKeySequence("Ctrl+Alt++"), QKeySequence("Ctrl+Alt+=")}, &WindowZoom::zoomIn);
  add({QKeySequence("Ctrl+Alt+-")}, &WindowZoom::zoomOut);
  add({QKeySequence("Ctrl+Alt+0")}, &WindowZoom::zoomToFit);
  add({QKeySequence("Ctrl+Alt+S")}, &WindowZoom::toggleSmooth);
  add({QKeySequence(Qt::Key_F11)}, &WindowZoom::toggleFullScreen);
}

GameWindow* OwningGameWindow(const QWidget& widget) {
  const QWidget* top = widget.window();
  if (const QGraphicsProxyWidget* proxy = proxyOf(*top))
    if (const QGraphicsView* view = viewOf(*proxy)) top = view->window();
  return qobject_cast<GameWindow*>(const_cast<QWidget*>(top));
}

QPoint ContentPixel(QPointF position) {
  return QPoint(int(std::floor(position.x())), int(std::floor(position.y())));
}

QPoint ContentFromGlobal(const QWidget& content, QPointF global) {
  const QGraphicsProxyWidget* proxy = proxyOf(content);
  const QGraphicsView* view = proxy ? viewOf(*proxy) : nullptr;
  if (!view) return ContentPixel(global - QPointF(content.mapToGlobal(QPoint(0, 0))));
  const QPointF inViewport = global - QPointF(view->viewport()->mapToGlobal(QPoint(0, 0)));
  return ContentPixel(proxy->mapFromScene(view->mapToScene(inViewport.toPoint())));
}

QPointF ContentToGlobal(const QWidget& content, QPoint point) {
  const QGraphicsProxyWidget* proxy = proxyOf(content);
  const QGraphicsView* view = proxy ? viewOf(*proxy) : nullptr;
  if (!view) return content.mapToGlobal(QPointF(point));
  const QPointF inViewport = view->viewportTransform().map(proxy->mapToScene(QPointF(point)));
  return inViewport + QPointF(view->viewport()->mapToGlobal(QPoint(0, 0)));
}

QImage ZoomedContentImage(GameWindow& window) {
  GameCanvas* content = window.Content();
  const QGraphicsProxyWidget* proxy = proxyOf(*content);
  QGraphicsView* view = proxy ? viewOf(*proxy) : nullptr;
  if (!view) return content->grab().toImage();
  QWidget* zoom = view->viewport();
  const QPoint topLeft = view->mapFromScene(QPointF(0, 0));
  const QRect shown(topLeft, view->transform().mapRect(QRectF(content->rect())).size().toSize());
  return zoom->grab(shown.intersected(zoom->rect())).toImage();
}

}  // namespace qm
