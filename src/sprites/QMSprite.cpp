#include "sprites/QMSprite.h"

#include <QColor>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "sprites/PictureEffects.h"
#include "sprites/SpriteRendering.h"
#include "support/Errors.h"

namespace qm {

namespace {

constexpr QImage::Format kAlphaFormat = QImage::Format_ARGB32_Premultiplied;
// Largest side of a prepared picture (QImage's own limit is near it).
constexpr int64_t kMaxSide = 1 << 20;

int64_t budgetInForce = kSpritePictureBudget;
int64_t pixelsHeld = 0;

int64_t pixelsOf(const QImage& picture) {
  return int64_t(picture.width()) * picture.height();
}

}  // namespace

// What one preparation may still allocate: the budget less the pictures of every other sprite,
// less what this preparation has made so far.
class PictureBudget {
 public:
  explicit PictureBudget(int64_t available) : available_(available) {}

  bool allows(int64_t pixels) const { return pixels <= available_; }
  // Counts a picture made or kept without newPicture.
  void take(int64_t pixels) {
    if (!allows(pixels))
      throw OutOfMemoryException("sprite pictures beyond their budget of " +
                                 std::to_string(budgetInForce) + " pixels");
    available_ -= pixels;
  }
  // A new fully transparent picture; null for a width or height below 1.
  QImage newPicture(int64_t width, int64_t height) {
    if (width < 1 || height < 1) return {};
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxSpritePicturePixels)
      throw OutOfMemoryException("a sprite picture of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels");
    take(width * height);
    QImage picture(int(width), int(height), kAlphaFormat);
    if (picture.isNull()) throw OutOfMemoryException("no memory for a sprite picture");
    picture.fill(Qt::transparent);
    return picture;
  }

 private:
  int64_t available_;
};

int64_t SpritePicturePixelsHeld() {
  return pixelsHeld;
}

int64_t SetSpritePictureBudget(int64_t pixels) {
  return std::exchange(budgetInForce, pixels);
}

QMSprite::HeldPixels::~HeldPixels() {
  pixelsHeld -= n;
}

int64_t QMSprite::picturesHeld() const {
  const QImage* pictures[] = {&CutPicture, &Final, &FinalPixmap.picture, &Faded.picture};
  qint64 seen[std::size(pictures) + 1] = {MyAlphaPicture.cacheKey()};
  size_t known = MyAlphaPicture.isNull() ? 0 : 1;
  int64_t total = 0;
  for (const QImage* p : pictures) {
    if (p->isNull() || std::find(seen, seen + known, p->cacheKey()) != seen + known) continue;
    seen[known++] = p->cacheKey();
    total += pixelsOf(*p);
  }
  return total;
}

void QMSprite::countHeldPixels() {
  const int64_t now = picturesHeld();
  pixelsHeld += now - held_.n;
  held_.n = now;
}

namespace {

// The scaled size: the integer part of the larger of scale / 100 * size and 1.
int64_t scaledSide(double scale, int size) {
  const double v = scale / 100 * size;
  if (!(v > 1)) return 1;  // also not-a-number
  return v >= double(kMaxSide) + 1 ? kMaxSide + 1 : int64_t(v);
}

int clampToInt(int64_t v) {
  constexpr int64_t limit = int64_t(1) << 30;
  return int(std::clamp(v, -limit, limit));
}

// Final turned by degrees about its centre. The turned picture's size keeps the parity of the
// unturned one so that both centres fall on the same pixel grid point.
RotatedPicture rotate(const QImage& picture, double degrees, PictureBudget& budget) {
  RotatedPicture r;
  r.radians = 3.141592653589793 * degrees / 180;
  if (picture.isNull()) return r;
  if (!std::isfinite(r.radians)) {
    r.picture = picture;
    return r;
  }
  const int w = picture.width(), h = picture.height();
  const double c = std::abs(std::cos(r.radians)), s = std::abs(std::sin(r.radians));
  auto side = [](double extent, int original) {
    int64_t n = int64_t(std::ceil(extent - 1e-6));
    if (n < 1) n = 1;
    if ((n - original) % 2 != 0) ++n;
    return n;
  };
  const int64_t rw = side(w * c + h * s, w), rh = side(w * s + h * c, h);
  r.picture = budget.newPicture(rw, rh);
  {
    QPainter g(&r.picture);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.translate(double(rw) / 2, double(rh) / 2);
    g.rotate(degrees);
    g.drawImage(QPointF(-double(w) / 2, -double(h) / 2), picture);
  }
  r.offset = QPoint(int((w - rw) / 2), int((h - rh) / 2));
  return r;
}

}  // namespace

void QMSprite::GenerateAlpha() {
  if (MyPicture.isNull()) {
    MyAlphaPicture = QImage();
    return;
  }
  QImage colours(MyPicture.size(), QImage::Format_RGB32);
  colours.fill(Qt::white);
  {
    QPainter g(&colours);
    g.drawImage(0, 0, MyPicture);
  }
  QImage alpha = colours.convertToFormat(QImage::Format_ARGB32);
  if (!MyMask.isNull()) {
    const QImage mask = MyMask.convertToFormat(QImage::Format_Grayscale8);
    const int rows = std::min(alpha.height(), mask.height());
    const int columns = std::min(alpha.width(), mask.width());
    for (int row = 0; row < rows; ++row) {
      auto* line = reinterpret_cast<QRgb*>(alpha.scanLine(row));
      const uchar* grey = mask.constScanLine(row);
      for (int column = 0; column < columns; ++column)
        line[column] = (line[column] & 0x00FFFFFFu) | (uint32_t(255 - grey[column]) << 24);
    }
  }
  MyAlphaPicture = alpha.convertToFormat(kAlphaFormat);
}

void QMSprite::PreparePicture() {
  // The pictures this sprite holds are counted again however the preparation ends.
  struct Recount {
    QMSprite& s;
    ~Recount() { s.countHeldPixels(); }
  } recount{*this};
  PictureBudget budget(budgetInForce - (pixelsHeld - held_.n));

  // 1. Cut-out. A CutPicture of the right size is reused as it is, so re-preparing draws the
  // source over the previous cut once more.
  if (cutwidth > 0 && cutheight > 0) {
    if (CutPicture.isNull() || CutPicture.width() != cutwidth || CutPicture.height() != cutheight)
      CutPicture = budget.newPicture(cutwidth, cutheight);
    else
      budget.take(pixelsOf(CutPicture));
    QPainter g(&CutPicture);
    g.drawImage(-clampToInt(xcut), -clampToInt(ycut), MyAlphaPicture);
  } else {
    CutPicture = MyAlphaPicture;
  }

  // 2. Scale, tint, left-right mirror, top-bottom mirror.
  QImage n;
  if (!CutPicture.isNull()) {
    const int w = CutPicture.width(), h = CutPicture.height();
    if (xScale != 100 || yscale != 100) {
      const int64_t sw = scaledSide(xScale, w), sh = scaledSide(yscale, h);
      n = budget.newPicture(sw, sh);
      {
        QPainter g(&n);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawImage(QRect(0, 0, int(sw), int(sh)), CutPicture);
      }
    } else {
      n = CutPicture.convertToFormat(kAlphaFormat);
    }
    // Each effect makes a new picture of the same size.
    if (tintvalue >= 1) {
      budget.take(pixelsOf(n));
      n = GameMethods::wfxTint(n, tintcolor, tintvalue, 0);
    }
    if (XFlipped) {
      budget.take(pixelsOf(n));
      n = GameMethods::wfxFlipHoriz(n, 0);
    }
    if (YFlipped) {
      budget.take(pixelsOf(n));
      n = GameMethods::wfxFlipVert(n, 0);
    }
  }

  // 3. Tiling. A count of 1 or less in one direction with more than 1 in the other leaves no
  // width or height: Final is then empty.
  if (!n.isNull() && (xrepeat > 1 || yrepeat > 1)) {
    const int64_t w = n.width(), h = n.height();
    const int64_t columns = std::clamp<int64_t>(xrepeat, 0, kMaxSide + 1);
    const int64_t rows = std::clamp<int64_t>(yrepeat, 0, kMaxSide + 1);
    QImage tiled = budget.newPicture(w * columns, h * rows);
    if (!tiled.isNull()) {
      // Every tile lands on untouched transparent pixels, so copying equals drawing over.
      QPainter g(&tiled);
      g.setCompositionMode(QPainter::CompositionMode_Source);
      for (int64_t ty = 0; ty <= h * rows - 1; ty += h)
        for (int64_t tx = 0; tx <= w * columns - 1; tx += w) g.drawImage(int(tx), int(ty), n);
    }
    Final = tiled;
  } else {
    Final = n;
  }

  // 4. Rotation. At 0 the last turned picture is kept but not drawn.
  if (rotation != 0) FinalPixmap = rotate(Final, rotation, budget);
  prepareFade(budget);
}

void QMSprite::PrepareFade() {
  // Room for the faded copy: the budget less every picture held but the present faded copy.
  const int64_t faded = pixelsOf(Faded.picture);
  PictureBudget budget(budgetInForce - (pixelsHeld - held_.n) - (held_.n - faded));
  prepareFade(budget);
  countHeldPixels();
}

void QMSprite::prepareFade(PictureBudget& budget) {
  const QImage& source = DrawnPicture();
  const double opacity = OpacityForFade(fade);
  // Fully opaque and fully transparent sprites need no faded copy.
  if (source.isNull() || opacity >= 1 || Invisible(opacity)) {
    Faded = {};
    return;
  }
  if (Faded.fade == fade && Faded.source == source.cacheKey() && !Faded.picture.isNull()) return;
  // Without room for a copy, painting fades while drawing: slower, the same pixels.
  if (pixelsOf(source) > kMaxSpritePicturePixels || !budget.allows(pixelsOf(source))) {
    Faded = {};
    return;
  }
  QImage picture = budget.newPicture(source.width(), source.height());
  {
    QPainter g(&picture);
    g.setOpacity(opacity);
    g.drawImage(0, 0, source);
  }
  Faded = {picture, fade, source.cacheKey()};
}

std::unique_ptr<QMSprite> QMSprite::Clone() const {
  auto s = std::make_unique<QMSprite>();
  static_cast<SpriteSource&>(*s) = *this;
  static_cast<SpritePlacement&>(*s) = *this;
  return s;
}

}  // namespace qm
