/*
 * Builds a small AVI file in memory whose one video stream holds Motion-JPEG frames, each frame
 * filled with a single colour. The little-endian helpers append integers. riffChunk wraps a body
 * with its four-character id and size, and riffList nests chunks under a LIST type. mjpegAvi fills
 * the main header, the stream header and the stream format. It then encodes each frame to JPEG
 * into the movi list while recording an idx1 entry for it, and finally nests everything under a
 * RIFF "AVI " chunk.
 */
#pragma once
// A tiny movie for the movie tests: Motion-JPEG frames of changing colour in an AVI file, which
// the GStreamer backend plays.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QtEndian>

namespace qm::test {

namespace avi {
// Writes v lowest byte first, so 0x10 appends the bytes 10 00 00 00.
inline void le32(QByteArray& b, quint32 v) {
  char c[4];
  qToLittleEndian(v, c);
  b.append(c, 4);
}
inline void le16(QByteArray& b, quint16 v) {
  char c[2];
  qToLittleEndian(v, c);
  b.append(c, 2);
}
// The size field counts only the body, not the id, the size or the pad byte. An odd body gets a
// zero pad so the next chunk starts on an even offset. A 5-byte body therefore yields 4 + 4 + 5 +
// 1 = 14 bytes.
inline QByteArray riffChunk(const char* id, const QByteArray& body) {
  QByteArray b(id, 4);
  le32(b, quint32(body.size()));
  b += body;
  if (body.size() & 1) b.append('\0');
  return b;
}
// The list type is part of the body, so its four bytes count in the LIST size.
inline QByteArray riffList(const char* type, const QByteArray& body) {
  return riffChunk("LIST", QByteArray(type, 4) + body);
}

}  // namespace avi

// width x height pixels, frames pictures at fps frames a second.
inline QByteArray mjpegAvi(int width, int height, int frames, int fps) {
  QByteArray avih;
  // The first value is microseconds per frame, from integer division: 25 fps gives 40000 and 30
  // fps gives 33333. fps must not be zero.
  for (quint32 v : {quint32(1000000 / fps), 0u, 0u, 0x10u /* has index */, quint32(frames), 0u, 1u,
                    0u, quint32(width), quint32(height), 0u, 0u, 0u, 0u})
    avi::le32(avih, v);
  QByteArray strh("vidsMJPG");
  avi::le32(strh, 0);  // flags
  avi::le16(strh, 0);
  avi::le16(strh, 0);
  // Scale 1 with rate fps gives fps frames a second.
  for (quint32 v : {0u, 1u, quint32(fps), 0u, quint32(frames), 0u, 0xFFFFFFFFu, 0u})
    avi::le32(strh, v);
  for (int v : {0, 0, width, height}) avi::le16(strh, quint16(v));
  QByteArray strf;
  avi::le32(strf, 40);
  avi::le32(strf, quint32(width));
  avi::le32(strf, quint32(height));
  avi::le16(strf, 1);
  avi::le16(strf, 24);
  strf += "MJPG";
  for (quint32 v : {quint32(width * height * 3), 0u, 0u, 0u, 0u}) avi::le32(strf, v);

  QByteArray movi("movi"), index;
  for (int i = 0; i < frames; ++i) {
    QImage frame(width, height, QImage::Format_RGB32);
    // The hue steps 40 degrees a frame and wraps at 360, so frame 9 repeats frame 0's colour.
    frame.fill(QColor::fromHsv(i * 40 % 360, 200, 220));
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    frame.save(&out, "JPG");
    index += "00dc";
    avi::le32(index, 0x10);  // key frame
    // The offset is movi's size before this chunk goes in, counting the leading "movi" type. Frame
    // 0 gets 4, and frame 1 gets 4 + 8 + frame 0's padded JPEG size. The stored length is the
    // unpadded size.
    avi::le32(index, quint32(movi.size()));
    avi::le32(index, quint32(jpeg.size()));
    movi += avi::riffChunk("00dc", jpeg);
  }
  const QByteArray stream =
      avi::riffList("strl", avi::riffChunk("strh", strh) + avi::riffChunk("strf", strf));
  const QByteArray header = avi::riffList("hdrl", avi::riffChunk("avih", avih) + stream);
  // The header list comes first, then the movi list, then idx1.
  return avi::riffChunk("RIFF", QByteArray("AVI ") + header + avi::riffChunk("LIST", movi) +
                                    avi::riffChunk("idx1", index));
}

}  // namespace qm::test
