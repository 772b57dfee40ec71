#include "support/PlainFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

namespace qm {

namespace {

QByteArray nativePath(const QString& path) {
  return QFile::encodeName(path);
}

}  // namespace

bool IsPlainFile(const QString& path) {
  if (path.isEmpty() || path.contains(QChar(0))) return false;
  struct stat st {};
  return ::stat(nativePath(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

int OpenPlainDescriptor(const QString& path, bool writing, bool truncate) {
  if (path.isEmpty() || path.contains(QChar(0))) return -1;
  // O_NONBLOCK: a FIFO opens at once (for reading) or fails at once (for writing, no reader)
  // instead of waiting for the other side; the test below then refuses it.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  flags |= writing ? (O_WRONLY | O_CREAT) : O_RDONLY;
  const int fd = ::open(nativePath(path).constData(), flags, 0666);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
      (writing && truncate && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool OpenPlainFile(QFile& file, const QString& path, QIODevice::OpenMode mode) {
  const int fd = OpenPlainDescriptor(path, mode & QIODevice::WriteOnly, mode & QIODevice::Truncate);
  if (fd < 0) return false;
  if (!file.open(fd, mode & ~QIODevice::Truncate, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return false;
  }
  return true;
}

QImage LoadPicture(const QString& path) {
  QFile file;
  if (!OpenPlainFile(file, path, QIODevice::ReadOnly)) return {};
  return DecodePicture(file, PictureFormatHint(path));
}

QByteArray PictureFormatHint(const QString& path) {
  // The name's suffix, as when Qt opens the file itself.
  return QFileInfo(path).suffix().toLatin1();
}

QImage DecodePicture(QIODevice& device, const QByteArray& formatHint) {
  QImageReader reader(&device, formatHint);
  return reader.read();
}

QImage DecodePicture(const QByteArray& bytes, const QByteArray& formatHint) {
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  return DecodePicture(buffer, formatHint);
}

}  // namespace qm
