#pragma once
// A card's picture. The file is read when the game loads, as every companion file is, but
// decoded only when the card is first drawn: a game shows one card at start, and decoding all of
// its pictures up front was most of the loader's time. The result is the same picture: a file
// that is no picture still gives none, whenever it is found out.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace qm {

class CardPicture {
 public:
  // No picture.
  CardPicture() = default;
  // The picture in the plain file at path: its bytes read now, decoded on first use. None when
  // it is not a plain file that can be read.
  static CardPicture FromFile(const QString& path);

  // The picture, converted into the form every paint draws fastest (a plain copy for an opaque
  // picture); null when there is none. Decodes on the first call.
  const QImage& image() const;
  operator const QImage&() const { return image(); }
  bool isNull() const { return image().isNull(); }
  int width() const { return image().width(); }
  int height() const { return image().height(); }
  QSize size() const { return image().size(); }

 private:
  // Decoded and converted once; the file's bytes are dropped then.
  mutable QImage image_;
  mutable QByteArray bytes_;
  mutable QByteArray formatHint_;
};

}  // namespace qm
