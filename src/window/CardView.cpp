/*
 * Keeps the blank card picture sized to PictureWidth by PictureHeight and paints the canvas. When
 * scripts may run, Paint draws into an offscreen frame first. painting_ and paintMissed_ notice a
 * paint that comes in while another is still under way, and they ask for one more paint
 * afterwards.
 */
#include "window/CardView.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

#include "platform/DialogTools.h"
#include "platform/QuitRequest.h"
#include "support/Errors.h"

namespace qm {

void CardView::MakeNewScrap() {
  const QSize size{int(PictureWidth), int(PictureHeight)};
  // The same size keeps the existing picture, and a zero size keeps the old one.
  if (!BlankPicture.isNull() && BlankPicture.size() == size) return;
  if (size.width() < 1 || size.height() < 1) return;
  // The new picture is not filled: painting fills what the card picture leaves uncovered.
  QImage scrap(size, QImage::Format_ARGB32_Premultiplied);
  if (scrap.isNull()) {
    DialogTools::Fatal("This application has run out of memory and must now quit.");
    RequestQuit(1);
    throw EndException(1);
  }
  BlankPicture = std::move(scrap);
}

void CardView::Paint(QWidget& canvas, bool scripts, const std::function<void(QPainter&)>& paint) {
  // A paint script re-entered this paint, so it shows the frame as it stands and records the miss.
  if (painting_) {
    // Served by a paint script of the paint under way: its frame as it stands.
    QPainter g(&canvas);
    if (!paintFrame_.isNull()) g.drawImage(QPoint(0, 0), paintFrame_);
    paintMissed_ = true;
    return;
  }
  if (!scripts) {
    QPainter g(&canvas);
    paint(g);
    return;
  }
  // The frame is in device pixels, so 600x400 at ratio 2 gives 1200x800, tagged with ratio 2.
  const qreal ratio = canvas.devicePixelRatioF();
  const QSize size = canvas.size() * ratio;
  if (paintFrame_.size() != size) {
    paintFrame_ = QImage(size, QImage::Format_RGB32);
    paintFrame_.setDevicePixelRatio(ratio);
  }
  paintFrame_.fill(canvas.palette().color(QPalette::Window));
  {
    painting_ = true;
    // Clears painting_ even when paint throws, or every later paint would take the re-entrant
    // branch.
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{painting_};
    QPainter frame(&paintFrame_);
    paint(frame);
  }
  QPainter g(&canvas);
  g.drawImage(QPoint(0, 0), paintFrame_);
  // One more paint shows what a re-entered script drew.
  if (paintMissed_) {
    paintMissed_ = false;
    canvas.update();
  }
}

}  // namespace qm
