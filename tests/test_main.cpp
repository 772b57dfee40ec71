// The test program's own main: tests run on Qt's offscreen platform unless told otherwise, and
// a QApplication exists for the widget, picture and socket tests. Games' data folders and the
// answers they were given go to folders of this run, not the user's (the player processes the
// black-box tests start inherit them).
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

#include "window/MoviePlayer.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir runtimeDir;
  if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", runtimeDir.path().toUtf8(), 1);
  QTemporaryDir homeDir;
  setenv("XDG_DATA_HOME", (homeDir.path() + "/data").toUtf8(), 1);
  setenv("XDG_CONFIG_HOME", (homeDir.path() + "/config").toUtf8(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // The movie module is built beside the player, not beside this program.
  qm::MoviePlayer::SetModuleFolder(QM_BINARY_DIR "/bin");
  return RUN_ALL_TESTS();
}
