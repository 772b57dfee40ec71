/*
 * Sprite picture effects: left-right and top-bottom mirroring, tinting, and undoing the scrambling
 * of loaded pictures by shifting rows and columns by amounts drawn from a key-seeded generator.
 * Flip and tint failures show a message and then throw EndException; de-scrambling that cannot
 * allocate throws OutOfMemoryException.
 */
#include "sprites/PictureEffects.h"

#include <QColor>
#include <QPainter>
#include <algorithm>

#include "platform/DialogTools.h"
#include "support/Errors.h"
#include "support/Random.h"

namespace qm::GameMethods {

namespace {

QImage::Format kindFor(int64_t depth) {
  // Depth 0 gives premultiplied alpha, the form sprite preparation passes for; any other depth
  // gives plain ARGB32.
  return depth == 0 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;
}

[[noreturn]] void flipFailed() {
  DialogTools::Fatal("Sprite could not be flipped.");
  throw EndException(0);
}

// Row pass: row y moves right by s columns, wrapping around.
void rowPass(const QImage& a, QImage& b, ShiftSource& randUpTo) {
  const int w = a.width();
  for (int y = 0; y < a.height(); ++y) {
    // The modulo keeps s in 0..w-1 whatever the source returns; e.g. w = 4, s = 1: pixels 0..2 go
    // to columns 1..3 and pixel 3 wraps to column 0.
    const uint32_t s = randUpTo(uint32_t(w - 1)) % uint32_t(w);
    const auto* from = reinterpret_cast<const uint32_t*>(a.constScanLine(y));
    auto* to = reinterpret_cast<uint32_t*>(b.scanLine(y));
    std::copy(from, from + (w - int(s)), to + s);
    std::copy(from + (w - int(s)), from + w, to);
  }
}

// Column pass: column x moves down by s rows, wrapping around.
void columnPass(const QImage& a, QImage& b, ShiftSource& randUpTo) {
  const int h = a.height();
  for (int x = 0; x < a.width(); ++x) {
    const uint32_t s = randUpTo(uint32_t(h - 1)) % uint32_t(h);
    for (int y = 0; y < h; ++y) {
      const auto* from = reinterpret_cast<const uint32_t*>(a.constScanLine(y));
      // Row y lands in row (y + s) mod h; e.g. h = 3, s = 2: row 0 goes to row 2, row 1 to row 0,
      // row 2 to row 1.
      auto* to = reinterpret_cast<uint32_t*>(b.scanLine(int((uint32_t(y) + s) % uint32_t(h))));
      to[x] = from[x];
    }
  }
}

}  // namespace

QImage wfxFlipHoriz(const QImage& picture, int64_t depth) {
  if (picture.isNull()) return {};
  QImage r = picture.convertToFormat(kindFor(depth)).mirrored(true, false);
  if (r.isNull()) flipFailed();
  return r;
}

QImage wfxFlipVert(const QImage& picture, int64_t depth) {
  if (picture.isNull()) return {};
  QImage r = picture.convertToFormat(kindFor(depth)).mirrored(false, true);
  if (r.isNull()) flipFailed();
  return r;
}

QImage wfxTint(const QImage& picture, QRgb colour, int64_t strength, int64_t depth) {
  // Strength 0 returns the picture as given, without format conversion; negative strengths are
  // converted but not painted.
  if (strength == 0) return picture;
  if (picture.isNull()) return {};
  // The colour's opacity is strength / 255; out-of-range strengths are held to 0..255.
  const int opacity = int(std::clamp<int64_t>(strength, 0, 255));
  QImage r = picture.convertToFormat(kindFor(depth));
  if (!r.isNull() && opacity > 0) {
    QPainter g(&r);
    // Painted over every pixel, transparent ones included, so strength 128 blends the colour in at
    // about half.
    g.fillRect(r.rect(), QColor(qRed(colour), qGreen(colour), qBlue(colour), opacity));
  }
  if (r.isNull()) {
    DialogTools::MessageBox("Sprite could not be tinted.");
    throw EndException(0);
  }
  return r;
}

QImage DeScramblePictureWith(const QImage& picture, int mode,
                             const std::function<ShiftSource()>& newSource) {
  if (picture.isNull()) return picture;
  const QImage::Format format =
      picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  QImage p = picture.convertToFormat(format);
  QImage scratch(p.size(), format);
  // Mode 1 needs only the scratch picture; the other modes also need second.
  QImage second = mode != 1 ? QImage(p.size(), format) : QImage();
  if (p.isNull() || scratch.isNull() || (mode != 1 && second.isNull()))
    throw OutOfMemoryException("no room to de-scramble a sprite picture");
  ShiftSource shifts;
  switch (mode) {
    case 1:
      shifts = newSource();
      rowPass(p, scratch, shifts);
      return scratch;
    case 2:
      shifts = newSource();
      columnPass(p, second, shifts);
      shifts = newSource();
      // p's pixels were all moved into second by the column pass, so p can take the row pass's
      // output.
      rowPass(second, p, shifts);
      return p;
    case 3:
      shifts = newSource();
      rowPass(p, scratch, shifts);
      shifts = newSource();
      columnPass(scratch, second, shifts);
      shifts = newSource();
      rowPass(second, scratch, shifts);
      return scratch;
    // Any other mode returns the converted copy unshifted.
    default: return p;
  }
}

QImage DeScramblePicture(const QImage& picture, int mode, const std::vector<uint32_t>& key) {
  // Each pass asks for a source, so each pass gets a generator built afresh from key.
  return DeScramblePictureWith(picture, mode, [&key]() -> ShiftSource {
    return
        [generator = InternalGenerator(key)](uint32_t n) mutable { return generator.RandUpTo(n); };
  });
}

}  // namespace qm::GameMethods
