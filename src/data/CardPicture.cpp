#include "data/CardPicture.h"

#include <QFile>

#include "support/PlainFiles.h"

namespace qm {

namespace {

// A file larger than this is decoded at once instead of kept: its bytes could cost more than
// the picture they make (a decoded picture is itself limited to a few hundred megabytes).
constexpr qint64 kLargestKeptFile = qint64(64) << 20;

QImage forPainting(const QImage& decoded) {
  // The same pixels, whatever format the file decoded to.
  return decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                           : QImage::Format_RGB32);
}

}  // namespace

CardPicture CardPicture::FromFile(const QString& path) {
  CardPicture picture;
  QFile file;
  if (!OpenPlainFile(file, path, QIODevice::ReadOnly)) return picture;
  if (file.size() > kLargestKeptFile) {
    picture.image_ = forPainting(DecodePicture(file, PictureFormatHint(path)));
    return picture;
  }
  picture.bytes_ = file.readAll();
  picture.formatHint_ = PictureFormatHint(path);
  return picture;
}

const QImage& CardPicture::image() const {
  if (!bytes_.isNull()) {
    image_ = forPainting(DecodePicture(bytes_, formatHint_));
    bytes_ = QByteArray();
    formatHint_ = QByteArray();
  }
  return image_;
}

}  // namespace qm
