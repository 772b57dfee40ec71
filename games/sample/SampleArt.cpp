#include "SampleArt.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace sample {

namespace {

constexpr double kPi = 3.141592653589793;

// ---------------------------------------------------------------------------------------------
// Drawing helpers
// ---------------------------------------------------------------------------------------------

QImage canvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// A small deterministic generator, so that stars and noise are the same in every build.
class Dice {
 public:
  explicit Dice(uint32_t seed) : state_(seed) {}
  double next() {  // in [0, 1)
    state_ = state_ * 1664525u + 1013904223u;
    return double(state_ >> 8) / double(1u << 24);
  }
  double between(double low, double high) { return low + (high - low) * next(); }

 private:
  uint32_t state_;
};

void verticalGradient(QPainter& p, const QRectF& area, const QColor& top, const QColor& bottom) {
  QLinearGradient g(area.topLeft(), area.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.fillRect(area, g);
}

void stars(QPainter& p, const QRectF& area, int count, uint32_t seed) {
  Dice dice(seed);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < count; ++i) {
    const QPointF at(dice.between(area.left(), area.right()),
                     dice.between(area.top(), area.bottom()));
    const double r = dice.between(0.5, 1.6);
    p.setBrush(QColor(255, 250, 225, int(dice.between(120, 255))));
    p.drawEllipse(at, r, r);
  }
}

// The sea from `top` down: a gradient with lighter wave strokes.
void sea(QPainter& p, double top, double width, double height, const QColor& near,
         const QColor& far, uint32_t seed) {
  verticalGradient(p, QRectF(0, top, width, height - top), far, near);
  Dice dice(seed);
  QPen pen(QColor(255, 255, 255, 70), 1.2);
  p.setPen(pen);
  for (int i = 0; i < int(width * (height - top) / 900); ++i) {
    const double y = dice.between(top + 4, height - 2);
    const double x = dice.between(-10, width);
    const double len = 6 + 10 * (y - top) / (height - top);
    QPainterPath wave;
    wave.moveTo(x, y);
    wave.quadTo(x + len / 2, y - 2, x + len, y);
    p.drawPath(wave);
  }
}

// A striped lighthouse standing on `base`, `height` pixels tall.
void lighthouse(QPainter& p, QPointF base, double height, bool lit) {
  const double w = height * 0.16;  // half the width at the foot
  const double top = base.y() - height;
  QPolygonF tower;
  tower << QPointF(base.x() - w, base.y()) << QPointF(base.x() - w * 0.6, top + height * 0.18)
        << QPointF(base.x() + w * 0.6, top + height * 0.18) << QPointF(base.x() + w, base.y());
  p.setPen(QPen(QColor(90, 40, 40), 1));
  p.setBrush(QColor(245, 242, 235));
  p.drawPolygon(tower);
  // Red bands, clipped to the tower.
  p.save();
  QPainterPath clip;
  clip.addPolygon(tower);
  p.setClipPath(clip);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(192, 57, 43));
  for (int band = 0; band < 3; ++band) {
    const double y = top + height * (0.3 + 0.24 * band);
    p.drawRect(QRectF(base.x() - w, y, 2 * w, height * 0.1));
  }
  p.restore();
  // Gallery, lamp room and roof.
  const double roomTop = top + height * 0.06;
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.setBrush(QColor(60, 60, 60));
  p.drawRect(QRectF(base.x() - w * 0.8, top + height * 0.17, w * 1.6, height * 0.025));
  p.setBrush(lit ? QColor(255, 226, 110) : QColor(150, 170, 190));
  p.drawRect(QRectF(base.x() - w * 0.42, roomTop, w * 0.84, height * 0.11));
  QPolygonF roof;
  roof << QPointF(base.x() - w * 0.55, roomTop) << QPointF(base.x(), top - height * 0.04)
       << QPointF(base.x() + w * 0.55, roomTop);
  p.setBrush(QColor(120, 30, 30));
  p.drawPolygon(roof);
  if (lit) {
    const QPointF lamp(base.x(), roomTop + height * 0.055);
    QRadialGradient glow(lamp, height * 0.25);
    glow.setColorAt(0, QColor(255, 240, 160, 200));
    glow.setColorAt(1, QColor(255, 240, 160, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(lamp, height * 0.25, height * 0.25);
  }
}

// A beam of light from `from`, fanning out towards `to`.
void beam(QPainter& p, QPointF from, QPointF to, double spread) {
  QLinearGradient g(from, to);
  g.setColorAt(0, QColor(255, 240, 170, 150));
  g.setColorAt(1, QColor(255, 240, 170, 0));
  const QPointF d = to - from;
  const double len = std::hypot(d.x(), d.y());
  const QPointF normal(-d.y() / len * spread, d.x() / len * spread);
  QPolygonF fan;
  fan << from << to + normal << to - normal;
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPolygon(fan);
}

void hill(QPainter& p, const std::vector<QPointF>& outline, const QColor& colour) {
  QPainterPath path;
  path.moveTo(outline.front());
  for (size_t i = 1; i + 1 < outline.size(); i += 2) path.quadTo(outline[i], outline[i + 1]);
  path.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(path);
}

void label(QPainter& p, const QRectF& box, const QString& text, int size, const QColor& colour,
           bool bold = false, const char* family = "DejaVu Sans") {
  QFont font(family);
  font.setPixelSize(size);
  font.setBold(bold);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(box, Qt::AlignCenter, text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Card pictures
// ---------------------------------------------------------------------------------------------

QImage welcomePicture() {
  QImage image = canvas(kCardWidth, kCardHeight);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double horizon = 196;
  verticalGradient(p, QRectF(0, 0, kCardWidth, horizon), QColor(27, 42, 85), QColor(240, 138, 93));
  stars(p, QRectF(0, 0, kCardWidth, 90), 40, 7);
  // The sun going down behind the sea.
  QRadialGradient sun(QPointF(205, horizon), 40);
  sun.setColorAt(0, QColor(255, 214, 120));
  sun.setColorAt(0.6, QColor(255, 170, 90));
  sun.setColorAt(1, QColor(255, 170, 90, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(sun);
  p.drawEllipse(QPointF(205, horizon), 40, 40);
  sea(p, horizon, kCardWidth, kCardHeight, QColor(16, 52, 82), QColor(52, 110, 150), 11);
  // The island and its rocks.
  hill(p, {{-10, 214}, {30, 168}, {95, 158}, {150, 150}, {190, 204}, {60, 230}, {-10, 214}},
       QColor(44, 92, 58));
  hill(p, {{120, 205}, {160, 190}, {200, 206}, {170, 214}, {120, 205}}, QColor(80, 80, 90));
  beam(p, QPointF(88, 78), QPointF(280, 40), 26);
  lighthouse(p, QPointF(88, 172), 104, true);
  return image;
}

QImage mapPicture() {
  QImage image = canvas(kCardWidth, kCardHeight);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Parchment with a darker rim.
  QRadialGradient paper(QPointF(kCardWidth / 2.0, kCardHeight / 2.0), 200);
  paper.setColorAt(0, QColor(246, 236, 206));
  paper.setColorAt(1, QColor(214, 188, 140));
  p.fillRect(image.rect(), paper);
  // The sea around the island, and the island.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 190, 200, 120));
  p.drawRoundedRect(QRectF(8, 8, kCardWidth - 16, kCardHeight - 16), 18, 18);
  QPainterPath island;
  island.moveTo(20, 60);
  island.cubicTo(40, 10, 140, 20, 170, 30);
  island.cubicTo(250, 20, 262, 120, 250, 160);
  island.cubicTo(262, 230, 230, 268, 150, 262);
  island.cubicTo(90, 280, 14, 270, 16, 200);
  island.cubicTo(2, 150, 10, 100, 20, 60);
  p.setPen(QPen(QColor(110, 90, 50), 2));
  p.setBrush(QColor(190, 214, 140));
  p.drawPath(island);
  // The footpath between the places.
  QPen path(QColor(140, 100, 60), 2, Qt::DashLine);
  p.setPen(path);
  p.setBrush(Qt::NoBrush);
  QPainterPath walk;
  walk.moveTo(kMapSpots[0].center());
  walk.quadTo(QPointF(130, 70), kMapSpots[1].center());
  walk.quadTo(QPointF(150, 150), kMapSpots[3].center());
  walk.quadTo(QPointF(120, 220), kMapSpots[2].center());
  p.drawPath(walk);
  // Each place: a small drawing and its name.
  auto frame = [&p](const QRect& r) {
    p.setPen(QPen(QColor(120, 80, 40, 160), 1, Qt::DotLine));
    p.setBrush(QColor(255, 250, 235, 150));
    p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 8, 8);
  };
  const QRect& light = kMapSpots[0];
  frame(light);
  lighthouse(p, QPointF(light.center().x(), light.bottom() - 20), 62, false);
  label(p, QRectF(light.left(), light.bottom() - 18, light.width(), 16), "Lighthouse", 11,
        QColor(70, 40, 20), true);
  const QRect& harbour = kMapSpots[1];
  frame(harbour);
  p.setPen(QPen(QColor(110, 70, 40), 3));
  p.drawLine(QPointF(harbour.left() + 12, harbour.top() + 40),
             QPointF(harbour.right() - 12, harbour.top() + 40));
  for (int i = 0; i < 5; ++i) {
    const double x = harbour.left() + 16 + i * 16;
    p.drawLine(QPointF(x, harbour.top() + 40), QPointF(x, harbour.top() + 50));
  }
  p.setPen(QPen(QColor(60, 40, 20), 1));
  p.setBrush(QColor(150, 90, 50));
  QPolygonF hull;
  hull << QPointF(harbour.left() + 30, harbour.top() + 26)
       << QPointF(harbour.left() + 70, harbour.top() + 26)
       << QPointF(harbour.left() + 62, harbour.top() + 36)
       << QPointF(harbour.left() + 36, harbour.top() + 36);
  p.drawPolygon(hull);
  p.setBrush(QColor(250, 250, 245));
  QPolygonF sail;
  sail << QPointF(harbour.left() + 50, harbour.top() + 6)
       << QPointF(harbour.left() + 50, harbour.top() + 24)
       << QPointF(harbour.left() + 66, harbour.top() + 24);
  p.drawPolygon(sail);
  label(p, QRectF(harbour.left(), harbour.bottom() - 18, harbour.width(), 16), "Harbour", 11,
        QColor(70, 40, 20), true);
  const QRect& well = kMapSpots[2];
  frame(well);
  p.setPen(QPen(QColor(70, 70, 70), 1));
  p.setBrush(QColor(150, 150, 150));
  p.drawEllipse(QPointF(well.center().x(), well.top() + 34), 20, 12);
  p.setBrush(QColor(30, 40, 60));
  p.drawEllipse(QPointF(well.center().x(), well.top() + 32), 14, 7);
  p.setPen(QPen(QColor(110, 70, 40), 2));
  p.drawLine(QPointF(well.center().x() - 18, well.top() + 30),
             QPointF(well.center().x() - 18, well.top() + 8));
  p.drawLine(QPointF(well.center().x() + 18, well.top() + 30),
             QPointF(well.center().x() + 18, well.top() + 8));
  p.drawLine(QPointF(well.center().x() - 22, well.top() + 8),
             QPointF(well.center().x() + 22, well.top() + 8));
  label(p, QRectF(well.left(), well.bottom() - 18, well.width(), 16), "Old well", 11,
        QColor(70, 40, 20), true);
  const QRect& cottage = kMapSpots[3];
  frame(cottage);
  p.setPen(QPen(QColor(60, 40, 20), 1));
  p.setBrush(QColor(236, 220, 180));
  p.drawRect(QRectF(cottage.left() + 26, cottage.top() + 30, 40, 30));
  QPolygonF roof;
  roof << QPointF(cottage.left() + 20, cottage.top() + 31)
       << QPointF(cottage.left() + 46, cottage.top() + 10)
       << QPointF(cottage.left() + 72, cottage.top() + 31);
  p.setBrush(QColor(170, 60, 40));
  p.drawPolygon(roof);
  p.setBrush(QColor(110, 70, 40));
  p.drawRect(QRectF(cottage.left() + 40, cottage.top() + 42, 10, 18));
  p.setBrush(QColor(255, 220, 120));
  p.drawRect(QRectF(cottage.left() + 54, cottage.top() + 38, 8, 8));
  label(p, QRectF(cottage.left(), cottage.bottom() - 18, cottage.width(), 16), "Cottage", 11,
        QColor(70, 40, 20), true);
  // A compass in the open sea.
  p.setPen(QPen(QColor(120, 60, 30), 1.5));
  p.setBrush(QColor(200, 60, 40));
  const QPointF c(238, 262);
  QPolygonF needle;
  needle << c + QPointF(0, -14) << c + QPointF(4, 0) << c + QPointF(0, 14) << c + QPointF(-4, 0);
  p.drawPolygon(needle);
  label(p, QRectF(c.x() - 6, c.y() - 30, 12, 12), "N", 10, QColor(120, 60, 30), true);
  return image;
}

QImage cottagePicture() {
  QImage image = canvas(kCardWidth, kCardHeight);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Wooden planks.
  for (int i = 0; i < 12; ++i) {
    const int shade = 120 + (i * 37) % 30;
    p.fillRect(QRectF(i * 23, 0, 23, kCardHeight), QColor(shade, shade * 70 / 120, 40));
    p.fillRect(QRectF(i * 23, 0, 1, kCardHeight), QColor(60, 36, 20));
  }
  // A window with the night outside.
  const QRectF window(30, 26, 96, 84);
  verticalGradient(p, window, QColor(14, 22, 52), QColor(40, 60, 110));
  stars(p, window.adjusted(4, 4, -4, -30), 14, 21);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(240, 235, 200));
  p.drawEllipse(QPointF(102, 44), 9, 9);
  p.setPen(QPen(QColor(80, 50, 30), 5));
  p.setBrush(Qt::NoBrush);
  p.drawRect(window);
  p.drawLine(QPointF(window.center().x(), window.top()),
             QPointF(window.center().x(), window.bottom()));
  p.drawLine(QPointF(window.left(), window.center().y()),
             QPointF(window.right(), window.center().y()));
  // The table.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(92, 56, 30));
  p.drawRect(QRectF(0, 196, kCardWidth, 95));
  p.setBrush(QColor(120, 76, 42));
  p.drawRect(QRectF(0, 190, kCardWidth, 10));
  // The guest book, open.
  p.setPen(QPen(QColor(90, 60, 30), 1));
  p.setBrush(QColor(120, 30, 30));
  p.drawRoundedRect(QRectF(56, 204, 160, 70), 4, 4);
  p.setBrush(QColor(250, 244, 226));
  QPolygonF left, right;
  left << QPointF(62, 208) << QPointF(134, 212) << QPointF(134, 268) << QPointF(62, 266);
  right << QPointF(138, 212) << QPointF(210, 208) << QPointF(210, 266) << QPointF(138, 268);
  p.drawPolygon(left);
  p.drawPolygon(right);
  p.setPen(QPen(QColor(80, 80, 120), 1));
  for (int line = 0; line < 6; ++line) {
    const double y = 222 + line * 7;
    p.drawLine(QPointF(70, y), QPointF(124 - (line % 3) * 8, y));
    if (line < 3) p.drawLine(QPointF(146, y), QPointF(196 - line * 10, y));
  }
  // An ink pot and a quill.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 30, 50));
  p.drawEllipse(QRectF(226, 226, 22, 20));
  p.setPen(QPen(QColor(250, 250, 250), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(236, 230), QPointF(256, 176));
  // A candle and its light.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(240, 230, 200));
  p.drawRect(QRectF(196, 150, 12, 42));
  QRadialGradient flame(QPointF(202, 142), 46);
  flame.setColorAt(0, QColor(255, 236, 160, 230));
  flame.setColorAt(0.2, QColor(255, 190, 90, 120));
  flame.setColorAt(1, QColor(255, 190, 90, 0));
  p.setBrush(flame);
  p.drawEllipse(QPointF(202, 142), 46, 46);
  p.setBrush(QColor(255, 240, 180));
  p.drawEllipse(QPointF(202, 143), 3, 7);
  return image;
}

QImage harbourPicture() {
  QImage image = canvas(kWideWidth, kCardHeight);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double horizon = 200;
  verticalGradient(p, QRectF(0, 0, kWideWidth, horizon), QColor(38, 48, 94), QColor(233, 139, 100));
  stars(p, QRectF(0, 0, kWideWidth, 70), 50, 33);
  // Far hills, then the sea.
  hill(p, {{150, 202}, {230, 170}, {300, 186}, {360, 176}, {420, 202}, {300, 210}, {150, 202}},
       QColor(72, 70, 110));
  sea(p, horizon, kWideWidth, kCardHeight, QColor(14, 44, 72), QColor(60, 112, 150), 5);
  // The hill with the windmill on the left.
  hill(p, {{-20, 230}, {30, 170}, {92, 178}, {170, 186}, {200, 232}, {90, 246}, {-20, 230}},
       QColor(52, 100, 60));
  QPolygonF mill;
  mill << QPointF(kWindmillHub.x() - 16, 190) << QPointF(kWindmillHub.x() - 9, kWindmillHub.y())
       << QPointF(kWindmillHub.x() + 9, kWindmillHub.y()) << QPointF(kWindmillHub.x() + 16, 190);
  p.setPen(QPen(QColor(70, 50, 40), 1));
  p.setBrush(QColor(222, 206, 176));
  p.drawPolygon(mill);
  p.setBrush(QColor(100, 60, 40));
  p.drawRect(QRectF(kWindmillHub.x() - 4, 174, 8, 16));
  // The lighthouse on its rock at the right.
  hill(p, {{420, 222}, {440, 196}, {500, 192}, {530, 200}, {545, 226}, {480, 234}, {420, 222}},
       QColor(86, 84, 92));
  lighthouse(p, QPointF(kLampCorner.x() + kLampSize.width() / 2.0, 206), 126, false);
  // A quiet band at the bottom for the caption that the card's paint script draws.
  p.fillRect(QRectF(0, 262, kWideWidth, 29), QColor(8, 24, 40, 200));
  return image;
}

QRect barRect(int index) {
  const int width = 26, gap = 5;
  const int left = (kCardWidth - (kBarCount * width + (kBarCount - 1) * gap)) / 2;
  const int height = 190 - index * 10;
  return QRect(left + index * (width + gap), 56 + index * 5, width, height);
}

QImage shedPicture() {
  QImage image = canvas(kCardWidth, kCardHeight);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  verticalGradient(p, QRectF(image.rect()), QColor(70, 46, 34), QColor(40, 26, 20));
  label(p, QRectF(0, 10, kCardWidth, 30), "The island xylophone", 16, QColor(250, 230, 190), true,
        "DejaVu Serif");
  // Two rails under the bars.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 20, 14));
  p.drawRect(QRectF(6, 90, kCardWidth - 12, 8));
  p.drawRect(QRectF(6, 206, kCardWidth - 12, 8));
  static const char* const kNames[kBarCount] = {"C", "D", "E", "F", "G", "A", "B", "C"};
  for (int i = 0; i < kBarCount; ++i) {
    const QRect bar = barRect(i);
    const QColor colour = QColor::fromHsv((i * 300 / kBarCount) % 360, 170, 235);
    QLinearGradient g(bar.topLeft(), bar.topRight());
    g.setColorAt(0, colour.darker(125));
    g.setColorAt(0.4, colour.lighter(115));
    g.setColorAt(1, colour.darker(140));
    p.setPen(QPen(colour.darker(200), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(bar).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    // The nails that hold the bar.
    p.setBrush(QColor(200, 200, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(bar.center().x(), 94), 2.5, 2.5);
    p.drawEllipse(QPointF(bar.center().x(), 210), 2.5, 2.5);
    label(p, QRectF(bar.left(), bar.bottom() - 24, bar.width(), 18), kNames[i], 13,
          QColor(40, 30, 30), true);
  }
  // Two mallets.
  p.setPen(QPen(QColor(210, 180, 130), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(60, 278), QPointF(120, 256));
  p.drawLine(QPointF(150, 256), QPointF(210, 278));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 50, 50));
  p.drawEllipse(QPointF(122, 255), 7, 7);
  p.drawEllipse(QPointF(148, 255), 7, 7);
  return image;
}

QImage logbookPicture() {
  QImage image = canvas(kCardWidth, kCardHeight);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  verticalGradient(p, QRectF(image.rect()), QColor(84, 52, 30), QColor(54, 32, 18));
  // The book.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 50, 90));
  p.drawRoundedRect(QRectF(14, 30, 239, 220), 6, 6);
  p.setBrush(QColor(250, 244, 226));
  p.drawRect(QRectF(22, 36, 109, 206));
  p.drawRect(QRectF(136, 36, 109, 206));
  p.setBrush(QColor(200, 190, 170));
  p.drawRect(QRectF(131, 36, 5, 206));
  label(p, QRectF(22, 40, 109, 18), "Ships seen", 11, QColor(40, 40, 90), true, "DejaVu Serif");
  label(p, QRectF(136, 40, 109, 18), "Notes", 11, QColor(40, 40, 90), true, "DejaVu Serif");
  // Tally marks for seven days on the left page.
  static const char* const kDays[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const int kTallies[7] = {3, 5, 2, 6, 4, 1, 7};
  QFont font("DejaVu Sans");
  font.setPixelSize(10);
  p.setFont(font);
  for (int d = 0; d < 7; ++d) {
    const double y = 70 + d * 24;
    p.setPen(QColor(60, 60, 90));
    p.drawText(QPointF(28, y + 4), kDays[d]);
    p.setPen(QPen(QColor(40, 40, 110), 1.5));
    for (int t = 0; t < kTallies[d]; ++t) {
      const double x = 58 + t * 8 + (t / 5) * 4;
      if (t % 5 == 4)
        p.drawLine(QPointF(x - 34, y + 2), QPointF(x + 2, y - 8));
      else
        p.drawLine(QPointF(x, y + 3), QPointF(x, y - 8));
    }
  }
  // Handwriting on the right page.
  p.setPen(QPen(QColor(70, 70, 120), 1));
  Dice dice(3);
  for (int line = 0; line < 12; ++line) {
    const double y = 70 + line * 14;
    QPainterPath scribble;
    scribble.moveTo(144, y);
    for (double x = 144; x < 236 - (line % 4) * 12; x += 6)
      scribble.quadTo(x + 3, y - dice.between(1, 5), x + 6, y);
    p.drawPath(scribble);
  }
  // A small ship drawn in the margin.
  p.setPen(QPen(QColor(40, 40, 110), 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(196, 236), QPointF(228, 236));
  p.drawLine(QPointF(200, 242), QPointF(224, 242));
  p.drawLine(QPointF(212, 236), QPointF(212, 216));
  p.drawLine(QPointF(212, 218), QPointF(224, 232));
  return image;
}

QImage farewellPicture() {
  QImage image = canvas(kCardWidth, kCardHeight);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double horizon = 200;
  verticalGradient(p, QRectF(0, 0, kCardWidth, horizon), QColor(8, 14, 40), QColor(36, 52, 95));
  stars(p, QRectF(0, 0, kCardWidth, 170), 110, 99);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(245, 240, 210));
  p.drawEllipse(QPointF(214, 46), 17, 17);
  p.setBrush(QColor(8, 14, 40));
  p.drawEllipse(QPointF(222, 40), 15, 15);
  sea(p, horizon, kCardWidth, kCardHeight, QColor(6, 20, 36), QColor(24, 52, 84), 77);
  hill(p, {{60, 214}, {110, 172}, {180, 168}, {240, 176}, {280, 214}, {170, 232}, {60, 214}},
       QColor(20, 44, 34));
  beam(p, QPointF(170, 86), QPointF(-20, 40), 24);
  beam(p, QPointF(170, 86), QPointF(300, 120), 14);
  lighthouse(p, QPointF(170, 178), 106, true);
  // The lamp's light on the water.
  for (int i = 0; i < 8; ++i) {
    p.setPen(QPen(QColor(255, 230, 150, 130 - i * 14), 2));
    const double y = 214 + i * 9;
    p.drawLine(QPointF(160 - i * 3, y), QPointF(180 + i * 3, y));
  }
  return image;
}

// ---------------------------------------------------------------------------------------------
// Sprites
// ---------------------------------------------------------------------------------------------

QImage boatSprite() {
  QImage image = canvas(64, 44);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 36, 20), 1));
  p.setBrush(QColor(150, 84, 44));
  QPolygonF hull;
  hull << QPointF(2, 30) << QPointF(62, 30) << QPointF(52, 42) << QPointF(10, 42);
  p.drawPolygon(hull);
  p.setPen(QPen(QColor(240, 220, 170), 2));
  p.drawLine(QPointF(8, 34), QPointF(56, 34));
  p.setPen(QPen(QColor(80, 50, 30), 2));
  p.drawLine(QPointF(30, 30), QPointF(30, 3));
  p.setPen(QPen(QColor(120, 120, 120), 1));
  p.setBrush(QColor(252, 250, 240));
  QPolygonF sail;
  sail << QPointF(32, 4) << QPointF(32, 27) << QPointF(56, 27);
  p.drawPolygon(sail);
  QPolygonF jib;
  jib << QPointF(28, 8) << QPointF(28, 27) << QPointF(10, 27);
  p.drawPolygon(jib);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 40, 40));
  QPolygonF flag;
  flag << QPointF(30, 2) << QPointF(40, 5) << QPointF(30, 8);
  p.drawPolygon(flag);
  return image;
}

QImage gullSprite() {
  QImage image = canvas(34, 18);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath wings;
  wings.moveTo(1, 5);
  wings.quadTo(9, 0, 17, 10);
  wings.quadTo(25, 0, 33, 5);
  wings.quadTo(25, 4, 17, 14);
  wings.quadTo(9, 4, 1, 5);
  p.setPen(QPen(QColor(90, 90, 100), 1));
  p.setBrush(QColor(250, 250, 252));
  p.drawPath(wings);
  p.setBrush(QColor(240, 240, 245));
  p.drawEllipse(QPointF(17, 12), 5, 3.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(240, 150, 40));
  QPolygonF beak;
  beak << QPointF(21, 11) << QPointF(26, 12.5) << QPointF(21, 14);
  p.drawPolygon(beak);
  return image;
}

QImage moonSprite() {
  QImage image = canvas(44, 44);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient halo(QPointF(22, 22), 22);
  halo.setColorAt(0.7, QColor(255, 250, 220, 255));
  halo.setColorAt(0.8, QColor(255, 250, 220, 90));
  halo.setColorAt(1, QColor(255, 250, 220, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(halo);
  p.drawEllipse(QPointF(22, 22), 22, 22);
  p.setBrush(QColor(246, 240, 206));
  p.drawEllipse(QPointF(22, 22), 15, 15);
  p.setBrush(QColor(220, 212, 176));
  p.drawEllipse(QPointF(17, 18), 3.5, 3.5);
  p.drawEllipse(QPointF(27, 26), 4.5, 4.5);
  p.drawEllipse(QPointF(19, 29), 2, 2);
  return image;
}

QImage sailsSprite() {
  QImage image = canvas(84, 84);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(42, 42);
  for (int arm = 0; arm < 4; ++arm) {
    p.save();
    p.rotate(arm * 90);
    p.setPen(QPen(QColor(90, 60, 40), 2));
    p.drawLine(QPointF(0, 0), QPointF(0, -40));
    p.setPen(QPen(QColor(110, 80, 60), 1));
    p.setBrush(QColor(240, 232, 210));
    p.drawRect(QRectF(1, -39, 11, 30));
    for (int rung = 1; rung < 4; ++rung)
      p.drawLine(QPointF(1, -39 + rung * 7.5), QPointF(12, -39 + rung * 7.5));
    p.restore();
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(70, 50, 40));
  p.drawEllipse(QPointF(0, 0), 5, 5);
  return image;
}

QImage lampSprite() {
  // The glass of the lamp room, opaque: a tint colours a sprite's whole rectangle, so a tinted
  // sprite is best a shape that fills it.
  QImage image = canvas(kLampSize.width(), kLampSize.height());
  QPainter p(&image);
  QRadialGradient light(QPointF(image.width() / 2.0, image.height() / 2.0), image.width());
  light.setColorAt(0, QColor(255, 255, 255));
  light.setColorAt(1, QColor(200, 200, 200));
  p.fillRect(image.rect(), light);
  p.setPen(QColor(90, 90, 90));
  p.drawLine(image.width() / 2, 0, image.width() / 2, image.height());
  return image;
}

QImage fogSprite() {
  QImage image = canvas(150, 56);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The ghost ship.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 210, 225, 230));
  QPolygonF hull;
  hull << QPointF(36, 36) << QPointF(116, 36) << QPointF(104, 46) << QPointF(46, 46);
  p.drawPolygon(hull);
  for (int mast = 0; mast < 3; ++mast) {
    const double x = 54 + mast * 22;
    p.drawRect(QRectF(x, 6 + mast * 2, 2, 30));
    p.drawRoundedRect(QRectF(x - 9, 10 + mast * 2, 20, 20 - mast * 2), 3, 3);
  }
  // Mist around it.
  Dice dice(17);
  for (int i = 0; i < 16; ++i) {
    const QPointF at(dice.between(10, 140), dice.between(30, 50));
    const double r = dice.between(8, 16);
    QRadialGradient puff(at, r);
    puff.setColorAt(0, QColor(220, 228, 240, 150));
    puff.setColorAt(1, QColor(220, 228, 240, 0));
    p.setBrush(puff);
    p.drawEllipse(at, r, r);
  }
  return image;
}

QImage wavesSprite() {
  QImage image = canvas(60, 14);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath crest;
  crest.moveTo(0, 10);
  crest.cubicTo(10, 2, 20, 2, 30, 10);
  crest.cubicTo(40, 2, 50, 2, 60, 10);
  crest.lineTo(60, 14);
  crest.lineTo(0, 14);
  crest.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(70, 130, 170, 220));
  p.drawPath(crest);
  p.setPen(QPen(QColor(235, 245, 255), 2));
  p.setBrush(Qt::NoBrush);
  QPainterPath foam;
  foam.moveTo(2, 9);
  foam.cubicTo(10, 2, 20, 2, 28, 9);
  foam.moveTo(32, 9);
  foam.cubicTo(40, 2, 50, 2, 58, 9);
  p.drawPath(foam);
  return image;
}

QImage opaqueColours(const QImage& picture) {
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      row[x] = qAlpha(row[x]) == 0 ? qRgba(255, 255, 255, 255) : (row[x] | 0xFF000000u);
  }
  return out;
}

QImage maskFor(const QImage& picture) {
  const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  QImage mask(argb.size(), QImage::Format_Grayscale8);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    uchar* out = mask.scanLine(y);
    for (int x = 0; x < argb.width(); ++x) out[x] = uchar(255 - qAlpha(in[x]));
  }
  return mask;
}

// ---------------------------------------------------------------------------------------------
// Sounds
// ---------------------------------------------------------------------------------------------

namespace {

constexpr int kRate = 22050;

using Samples = std::vector<double>;

Samples silence(double seconds) {
  return Samples(size_t(seconds * kRate), 0.0);
}

// Adds `voice(t)` (t in seconds from `start`) for `seconds` into the mix.
void add(Samples& mix, double start, double seconds, const std::function<double(double)>& voice) {
  const size_t from = size_t(start * kRate);
  const size_t count = size_t(seconds * kRate);
  if (mix.size() < from + count) mix.resize(from + count, 0.0);
  for (size_t i = 0; i < count; ++i) mix[from + i] += voice(double(i) / kRate);
}

// A struck bar or bell: a few partials that fade at their own speed.
std::function<double(double)> struck(double frequency, double decay,
                                     std::vector<std::pair<double, double>> partials) {
  return [=](double t) {
    double v = 0;
    for (const auto& [ratio, level] : partials)
      v += level * std::sin(2 * kPi * frequency * ratio * t) * std::exp(-t * decay * ratio);
    const double attack = std::min(1.0, t / 0.004);
    return attack * v;
  };
}

QByteArray wav(Samples samples, double level = 0.8) {
  double peak = 1e-9;
  for (double s : samples) peak = std::max(peak, std::abs(s));
  // Short fades at both ends so that no sound starts or stops with a click.
  const size_t edge = std::min<size_t>(samples.size() / 2, kRate / 200);
  for (size_t i = 0; i < edge; ++i) {
    const double f = double(i) / double(edge);
    samples[i] *= f;
    samples[samples.size() - 1 - i] *= f;
  }
  QByteArray pcm;
  pcm.resize(qsizetype(samples.size() * 2));
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto v = int16_t(std::lround(samples[i] / peak * level * 32767.0));
    qToLittleEndian(v, pcm.data() + i * 2);
  }
  QByteArray out;
  auto u32 = [&out](uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
  };
  auto u16 = [&out](uint16_t v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
  };
  out.append("RIFF");
  u32(uint32_t(36 + pcm.size()));
  out.append("WAVEfmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.append("data");
  u32(uint32_t(pcm.size()));
  out.append(pcm);
  return out;
}

// Noise through a one-pole low-pass filter; `cutoff` from 0 (dull) to 1 (bright).
Samples noise(double seconds, double cutoff, uint32_t seed) {
  Dice dice(seed);
  Samples out(size_t(seconds * kRate));
  double y = 0;
  for (double& s : out) {
    y += cutoff * ((dice.next() * 2 - 1) - y);
    s = y;
  }
  return out;
}

double noteFrequency(int semitonesFromC5) {
  return 523.2511 * std::pow(2.0, semitonesFromC5 / 12.0);
}

}  // namespace

QByteArray chimeSound() {
  Samples mix = silence(1.6);
  const int steps[] = {4, 7, 12};  // E, G, C
  for (int i = 0; i < 3; ++i)
    add(mix, i * 0.18, 1.2,
        struck(noteFrequency(steps[i]), 3.0, {{1, 1}, {2.76, 0.3}, {5.4, 0.1}}));
  return wav(mix);
}

QByteArray bellSound() {
  Samples mix = silence(2.0);
  add(mix, 0, 2.0, struck(392.0, 1.2, {{1, 1}, {2.0, 0.5}, {2.4, 0.4}, {3.0, 0.25}, {4.2, 0.2}}));
  return wav(mix);
}

QByteArray splashSound() {
  Samples body = noise(0.7, 0.35, 5);
  for (size_t i = 0; i < body.size(); ++i) {
    const double t = double(i) / kRate;
    body[i] *= std::min(1.0, t / 0.02) * std::exp(-t * 6);
  }
  return wav(body);
}

QByteArray plopSound() {
  Samples mix;
  add(mix, 0, 0.22, [](double t) {
    const double f = 900 * std::exp(-t * 12) + 180;  // a falling pitch
    return std::sin(2 * kPi * f * t) * std::exp(-t * 16);
  });
  return wav(mix);
}

QByteArray hornSound() {
  Samples mix;
  add(mix, 0, 0.9, [](double t) {
    const double f = 146.8 * (1 + 0.006 * std::sin(2 * kPi * 5 * t));
    double v = 0;
    for (int h = 1; h <= 6; ++h) v += std::sin(2 * kPi * f * h * t) / h;
    const double envelope = std::min(1.0, t / 0.08) * std::min(1.0, (0.9 - t) / 0.15);
    return v * envelope;
  });
  return wav(mix, 0.6);
}

QByteArray squawkSound() {
  Samples mix;
  for (int call = 0; call < 2; ++call)
    add(mix, call * 0.22, 0.18, [](double t) {
      const double f = 1300 - 1800 * t;
      const double buzz = std::sin(2 * kPi * 90 * t);
      return std::sin(2 * kPi * f * t + 2.5 * buzz) * std::sin(kPi * t / 0.18);
    });
  return wav(mix, 0.55);
}

QByteArray wavesSound() {
  // Two seconds of surf that swells and falls back, so that it loops without a seam.
  Samples surf = noise(2.0, 0.08, 9);
  for (size_t i = 0; i < surf.size(); ++i) {
    const double t = double(i) / kRate;
    surf[i] *= 0.35 + 0.65 * std::pow(std::sin(kPi * t / 2.0), 2);
  }
  return wav(surf, 0.5);
}

QByteArray fanfareSound() {
  Samples mix = silence(1.3);
  const int steps[] = {0, 4, 7, 12};
  for (int i = 0; i < 4; ++i)
    add(mix, i * 0.12, i == 3 ? 0.9 : 0.3, [f = noteFrequency(steps[i])](double t) {
      double v = 0;
      for (int h = 1; h <= 5; ++h) v += std::sin(2 * kPi * f * h * t) / (h * h);
      return v * std::min(1.0, t / 0.01) * std::exp(-t * 2.5);
    });
  return wav(mix);
}

QByteArray noteSound(int index) {
  static const int kSteps[kBarCount] = {0, 2, 4, 5, 7, 9, 11, 12};
  Samples mix;
  add(mix, 0, 0.9,
      struck(noteFrequency(kSteps[std::clamp(index, 0, kBarCount - 1)]), 4.5,
             {{1, 1}, {3.93, 0.25}, {9.2, 0.05}}));
  return wav(mix);
}

}  // namespace sample
