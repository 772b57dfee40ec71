/*
 * Draws shapes, text, single pixels and picture files onto a QPainter for script commands. The
 * functions ending in Cmd read their parameters from CommandParams in order and return when a stop
 * is reported. They then throw NilObjectException if no painter was given, or pass the values to
 * the drawing functions. The drawing colour and pen width live in the painter's pen, which
 * SetDrawColor and SetPenSize change and every shape reads back. DrawCommandTarget provides
 * optional callbacks for repainting, drawing sprites, resolving picture paths and allowing a file.
 */
#include "sprites/DrawCommands.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <array>

#include "script/Numbers.h"
#include "support/Errors.h"
#include "support/FilePaths.h"
#include "support/PlainFiles.h"

namespace qm {

namespace {

// Coordinates far outside any surface draw nothing either way; holding them keeps Qt's integer
// arithmetic safe.
int held(int64_t v) {
  // The limit is 2^28 = 268435456, so an x of 10^12 becomes 268435456.
  constexpr int64_t limit = int64_t(1) << 28;
  return int(std::clamp(v, -limit, limit));
}

QRect rectOf(int64_t x, int64_t y, int64_t width, int64_t height) {
  return QRect(held(x), held(y), held(width), held(height));
}

QColor colourOf(const QPainter& g) {
  return g.pen().color();
}

int penOf(const QPainter& g) {
  // A pen width of 0 or a fractional width below 1 still strokes one pixel.
  return std::max(1, int(g.pen().widthF()));
}

// An outline pen of the drawing colour; shapes drawn with it get no fill.
void outlinePen(QPainter& g, int thickness) {
  QPen pen(colourOf(g), thickness);
  pen.setJoinStyle(Qt::MiterJoin);
  // Each caller of outlinePen or fillOnly calls g.restore() after drawing, so the temporary pen
  // and brush never replace the stored drawing colour or width.
  g.save();
  g.setPen(pen);
  g.setBrush(Qt::NoBrush);
}

void fillOnly(QPainter& g) {
  const QColor c = colourOf(g);
  g.save();
  g.setPen(Qt::NoPen);
  g.setBrush(c);
}

}  // namespace

void SetDrawColor(QPainter& g, int64_t red, int64_t green, int64_t blue) {
  // Each channel is clamped on its own, so 300 becomes 255 and -4 becomes 0.
  auto c = [](int64_t v) { return int(std::clamp<int64_t>(v, 0, 255)); };
  QPen pen = g.pen();
  pen.setColor(QColor(c(red), c(green), c(blue)));
  g.setPen(pen);
}

void SetPenSize(QPainter& g, int64_t width, int64_t /*height*/) {
  QPen pen = g.pen();
  // Only the width is used, clamped to 1..65536. The height parameter is ignored.
  pen.setWidth(int(std::clamp<int64_t>(width, 1, 1 << 16)));
  g.setPen(pen);
}

void DrawOval(QPainter& g, int64_t x, int64_t y, int64_t width, int64_t height) {
  if (width < 1 || height < 1) return;
  const int p = penOf(g);
  // The path is inset by half the pen so a stroke centred on it stays inside the box. A pen of 4
  // on (0, 0, 20, 20) gives a path of (2, 2, 16, 16), and the stroke covers 0..20.
  const QRectF r =
      QRectF(rectOf(x, y, width, height)).adjusted(p / 2.0, p / 2.0, -p / 2.0, -p / 2.0);
  outlinePen(g, p);
  g.drawEllipse(r);
  g.restore();
}

void FillOval(QPainter& g, int64_t x, int64_t y, int64_t width, int64_t height) {
  if (width < 1 || height < 1) return;
  fillOnly(g);
  g.drawEllipse(rectOf(x, y, width, height));
  g.restore();
}

void DrawRect(QPainter& g, int64_t x, int64_t y, int64_t width, int64_t height) {
  if (width < 1 || height < 1) return;
  const QRect r = rectOf(x, y, width, height);
  const int p = penOf(g);
  const QColor c = colourOf(g);
  // When the borders would meet or overlap, the whole box is filled instead. A pen of 5 on a box
  // 10 wide gives 10 >= 10, so it is filled.
  if (2 * p >= r.width() || 2 * p >= r.height()) {
    g.fillRect(r, c);
    return;
  }
  // Four bands that do not overlap, so a transparent context blends each pixel once.
  g.fillRect(QRect(r.left(), r.top(), r.width(), p), c);
  // QRect::bottom() is top + height - 1. For r = (0, 0, 20, 10) and p = 2, the bottom band covers
  // rows 8..9, and the side bands cover rows 2..7.
  g.fillRect(QRect(r.left(), r.bottom() - p + 1, r.width(), p), c);
  g.fillRect(QRect(r.left(), r.top() + p, p, r.height() - 2 * p), c);
  g.fillRect(QRect(r.right() - p + 1, r.top() + p, p, r.height() - 2 * p), c);
}

void FillRect(QPainter& g, int64_t x, int64_t y, int64_t width, int64_t height) {
  if (width < 1 || height < 1) return;
  g.fillRect(rectOf(x, y, width, height), colourOf(g));
}

void DrawLine(QPainter& g, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  outlinePen(g, penOf(g));
  g.drawLine(QPoint(held(x1), held(y1)), QPoint(held(x2), held(y2)));
  g.restore();
}

void DrawRoundRect(QPainter& g, int64_t x, int64_t y, int64_t width, int64_t height,
                   int64_t cornerWidth, int64_t cornerHeight) {
  if (width < 1 || height < 1) return;
  const int p = penOf(g);
  const QRectF r =
      QRectF(rectOf(x, y, width, height)).adjusted(p / 2.0, p / 2.0, -p / 2.0, -p / 2.0);
  outlinePen(g, p);
  // Corner sizes are diameters, halved to the radii drawRoundedRect takes. Negative sizes give
  // square corners.
  g.drawRoundedRect(r, std::max<double>(0, held(cornerWidth)) / 2,
                    std::max<double>(0, held(cornerHeight)) / 2);
  g.restore();
}

void FillRoundRect(QPainter& g, int64_t x, int64_t y, int64_t width, int64_t height,
                   int64_t cornerWidth, int64_t cornerHeight) {
  if (width < 1 || height < 1) return;
  fillOnly(g);
  g.drawRoundedRect(rectOf(x, y, width, height), std::max<double>(0, held(cornerWidth)) / 2,
                    std::max<double>(0, held(cornerHeight)) / 2);
  g.restore();
}

void DrawText(QPainter& g, std::string_view text, int64_t x, int64_t y, std::string_view font,
              double size) {
  // Sized like the text measurement function of scripts, so widths agree with drawn text.
  QFont f(QString::fromUtf8(font.data(), qsizetype(font.size())));
  // A size of 0 or less keeps the font's default size, and sizes are capped at 10000 points.
  if (size > 0) f.setPointSizeF(std::min(size, 10000.0));
  g.setFont(f);
  g.drawText(QPoint(held(x), held(y)), QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void SetPixel(QPainter& g, int64_t x, int64_t y) {
  // Fills exactly one pixel whatever the pen width.
  g.fillRect(QRect(held(x), held(y), 1, 1), colourOf(g));
}

QString PictureFileLocation(std::string_view name, const QString& resourcesFolder,
                            const QString& byPathRule) {
  // A plain file of that name in the resources folder wins over the path that the path rule
  // produced.
  const QString inResources = childPath(resourcesFolder, name);
  return IsPlainFile(inResources) ? inResources : byPathRule;
}

namespace {

// Integers first..first+count-1 into v, each followed by a running check; false on a stop.
bool integers(CommandParams& params, std::array<int64_t, 6>& v, size_t first, size_t count) {
  // All count parameters are read first, then one stop check covers them together.
  for (size_t k = first; k < first + count; ++k) v[k] = params.integer(k);
  return !params.stopped();
}

QPainter& context(QPainter* g) {
  // Reached only after the parameters are read, so a script without a painter still gets its
  // parameter errors first.
  if (!g) throw NilObjectException("no drawing context outside a paint script");
  return *g;
}

// The commands whose parameters are all integers: read them, then draw with the context.
template <size_t N, typename Draw>
void withIntegers(CommandParams& params, QPainter* g, Draw draw) {
  std::array<int64_t, 6> v{};
  // context(g) is evaluated only when reading succeeded, so a stop while reading never throws for
  // a missing painter.
  if (integers(params, v, 0, N)) draw(context(g), v);
}

}  // namespace

void DrawOvalCmd(CommandParams& p, QPainter* g, DrawCommandTarget&) {
  // Each command below reads N integers from position 0 and ignores the target.
  withIntegers<4>(p, g, [](QPainter& c, auto& v) { DrawOval(c, v[0], v[1], v[2], v[3]); });
}
void SetColorCmd(CommandParams& p, QPainter* g, DrawCommandTarget&) {
  withIntegers<3>(p, g, [](QPainter& c, auto& v) { SetDrawColor(c, v[0], v[1], v[2]); });
}
void SetPenSizeCmd(CommandParams& p, QPainter* g, DrawCommandTarget&) {
  // Both parameters are read even though SetPenSize ignores the height.
  withIntegers<2>(p, g, [](QPainter& c, auto& v) { SetPenSize(c, v[0], v[1]); });
}
void FillOvalCmd(CommandParams& p, QPainter* g, DrawCommandTarget&) {
  withIntegers<4>(p, g, [](QPainter& c, auto& v) { FillOval(c, v[0], v[1], v[2], v[3]); });
}
void DrawRectCmd(CommandParams& p, QPainter* g, DrawCommandTarget&) {
  withIntegers<4>(p, g, [](QPainter& c, auto& v) { DrawRect(c, v[0], v[1], v[2], v[3]); });
}
void FillRectCmd(CommandParams& p, QPainter* g, DrawCommandTarget&) {
  withIntegers<4>(p, g, [](QPainter& c, auto& v) { FillRect(c, v[0], v[1], v[2], v[3]); });
}
void DrawLineCmd(CommandParams& p, QPainter* g, DrawCommandTarget&) {
  withIntegers<4>(p, g, [](QPainter& c, auto& v) { DrawLine(c, v[0], v[1], v[2], v[3]); });
}
void DrawRoundRectCmd(CommandParams& p, QPainter* g, DrawCommandTarget&) {
  withIntegers<6>(
      p, g, [](QPainter& c, auto& v) { DrawRoundRect(c, v[0], v[1], v[2], v[3], v[4], v[5]); });
}
void FillRoundRectCmd(CommandParams& p, QPainter* g, DrawCommandTarget&) {
  withIntegers<6>(
      p, g, [](QPainter& c, auto& v) { FillRoundRect(c, v[0], v[1], v[2], v[3], v[4], v[5]); });
}
void SetPixelCmd(CommandParams& p, QPainter* g, DrawCommandTarget&) {
  withIntegers<2>(p, g, [](QPainter& c, auto& v) { SetPixel(c, v[0], v[1]); });
}

// Parameter order is text, x, y, font, size. The integers go in at their parameter positions, so
// v[0] and v[3] stay unused.
void DrawTextCmd(CommandParams& params, QPainter* g, DrawCommandTarget&) {
  std::array<int64_t, 6> v{};
  const std::string text = params.text(0);
  if (params.stopped() || !integers(params, v, 1, 2)) return;
  const std::string font = params.text(3);
  if (params.stopped() || !integers(params, v, 4, 1)) return;
  DrawText(context(g), text, v[1], v[2], font, double(v[4]));
}

void RepaintCmd(CommandParams&, QPainter*, DrawCommandTarget& target) {
  // The repaint callback is optional and needs no painter, so this works even outside a paint
  // script.
  if (target.repaint) target.repaint();
}

void DrawPictureFileCmd(CommandParams& params, QPainter* g, DrawCommandTarget& target) {
  std::array<int64_t, 6> v{};
  const std::string name = params.text(0);
  if (params.stopped() || !integers(params, v, 1, 2)) return;
  // Without a path rule, the name itself serves as the fallback path.
  const QString path =
      PictureFileLocation(name, target.resourcesFolder,
                          target.pathRule ? target.pathRule(name)
                                          : QString::fromUtf8(name.data(), qsizetype(name.size())));
  // A missing mayUse callback allows every file. A refused file gets the same report as a missing
  // one.
  if (!IsPlainFile(path) || (target.mayUse && !target.mayUse(path))) {
    params.Report("Image file is missing.");
    return;
  }
  const QImage picture = LoadPicture(path);
  if (picture.isNull()) {
    params.Report("Invalid or unsupported image file.");
    return;
  }
  // The picture is drawn at its own size with its top-left at x, y.
  context(g).drawImage(held(v[1]), held(v[2]), picture);
}

void DrawSpritesCmd(CommandParams&, QPainter* g, DrawCommandTarget& target) {
  // The callback receives g as given, which may be null, since there is no context check here.
  if (target.drawSprites) target.drawSprites(g);
}

}  // namespace qm
