#pragma once
// Opening the files a game names (its data file, pictures, sounds, movie, the scripts' files):
// only plain files, and never in a way that could block. A FIFO with no writer, a device such as
// /dev/zero or a folder is treated as a missing file: nothing waits on it and nothing reads it
// without end.
#include <QFile>
#include <QImage>
#include <QString>

namespace qm {

// True when path names a plain file (after following links).
bool IsPlainFile(const QString& path);

// The descriptor of path opened as a plain file (for reading, or for writing: created if missing,
// emptied with truncate), blocking again once open; -1 when path is not a plain file or cannot
// be opened so. The open itself cannot block.
int OpenPlainDescriptor(const QString& path, bool writing, bool truncate);

// Opens path as a plain file into file (which must be closed) with mode: ReadOnly, or WriteOnly
// (created if missing; with Truncate emptied once it is known to be a plain file). The open
// itself cannot block. False when path is not a plain file or cannot be opened so.
bool OpenPlainFile(QFile& file, const QString& path, QIODevice::OpenMode mode);

// The picture in the plain file at path; a null picture when it is not a plain file or not a
// picture.
QImage LoadPicture(const QString& path);
// The picture that device (open for reading) holds from where it stands; formatHint (what
// PictureFormatHint gives for the file's name) is tried first, the content decides. Null when
// it holds no picture.
QImage DecodePicture(QIODevice& device, const QByteArray& formatHint);
QImage DecodePicture(const QByteArray& bytes, const QByteArray& formatHint);
QByteArray PictureFormatHint(const QString& path);

}  // namespace qm
