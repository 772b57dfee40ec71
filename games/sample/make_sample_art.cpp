// The pictures and sounds of Lantern Island: `make_sample_art FOLDER` writes every file that
// games/sample/lantern.qms names into FOLDER. The build writes them beside a link to the source
// (build/games/sample) and compiles the game from there with qmc.
#include <QDir>
#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <exception>
#include <string>

#include "SampleArt.h"
#include "authoring/CompanionFiles.h"

namespace {

using namespace sample;

void picture(const QDir& dir, const char* name, const QImage& image) {
  qm::test::writeImage(dir.filePath(QString::fromLatin1(name)), image);
}

// A library sprite is a picture and a grey mask (black opaque, white transparent).
void sprite(const QDir& dir, const char* base, const QImage& image) {
  const QString name = QString::fromLatin1(base);
  qm::test::writeImage(dir.filePath(name + ".png"), opaqueColours(image));
  qm::test::writeImage(dir.filePath(name + "-mask.png"), maskFor(image));
}

void sound(const QDir& dir, const std::string& name, const QByteArray& bytes) {
  qm::test::writeFile(dir.filePath(QString::fromStdString(name)), bytes);
}

void writeArt(const QDir& dir) {
  picture(dir, "welcome.png", welcomePicture());
  picture(dir, "map.png", mapPicture());
  picture(dir, "cottage.png", cottagePicture());
  picture(dir, "harbour.png", harbourPicture());
  picture(dir, "shed.png", shedPicture());
  picture(dir, "logbook.png", logbookPicture());
  picture(dir, "farewell.png", farewellPicture());

  sprite(dir, "waves", wavesSprite());
  sprite(dir, "ghost-ship", fogSprite());
  sprite(dir, "moon", moonSprite());
  sprite(dir, "sails", sailsSprite());
  sprite(dir, "lamp", lampSprite());
  sprite(dir, "gull", gullSprite());
  sprite(dir, "boat", boatSprite());

  sound(dir, "chime.wav", chimeSound());
  sound(dir, "bell.wav", bellSound());
  sound(dir, "splash.wav", splashSound());
  sound(dir, "plop.wav", plopSound());
  sound(dir, "horn.wav", hornSound());
  sound(dir, "squawk.wav", squawkSound());
  sound(dir, "sea.wav", wavesSound());
  sound(dir, "fanfare.wav", fanfareSound());
  for (int i = 0; i < kBarCount; ++i)
    sound(dir, "note-" + std::to_string(i + 1) + ".wav", noteSound(i));
}

}  // namespace

int main(int argc, char** argv) {
  // Drawing text needs a GUI application; no window is ever shown.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_art FOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "make_sample_art: cannot create %s\n", argv[1]);
    return 1;
  }
  try {
    writeArt(QDir(folder));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sample_art: %s\n", e.what());
    return 1;
  }
  return 0;
}
