// qmdump [--source] GAME_DIR | path/to/quillmark.dat: prints the whole game as text.
#include <QCoreApplication>
#include <QFileInfo>
#include <cstring>
#include <iostream>

#include "Disassembler.h"
#include "authoring/Decompiler.h"
#include "data/GameLoader.h"

// The arguments must be either just the target, or "--source" followed by the target; the target
// is always the last argument.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool source = argc == 3 && std::strcmp(argv[1], "--source") == 0;
  const char* target = argv[argc - 1];
  if ((argc != 2 && !source) || std::strcmp(target, "--help") == 0 ||
      std::strcmp(target, "-h") == 0 || (argc == 2 && std::strcmp(target, "--source") == 0)) {
    std::cerr << "usage: qmdump [--source] GAME_DIR | path/to/quillmark.dat\n"
                 "Prints settings, libraries, cards, methods, menu items, pools and every\n"
                 "script of a Quillmark game, one command a line. With --source, prints the\n"
                 "game in the game language instead (docs/authoring.md): qmc compiles it back.\n";
    // Asking for help alone exits with 0. A wrong argument count, a lone "--source", or help given
    // together with "--source" all exit with 2.
    return argc == 2 && std::strcmp(target, "--source") != 0 ? 0 : 2;
  }
  QString folder = QString::fromLocal8Bit(target);
  // A path to the data file is turned into its folder, since the game is loaded by folder.
  if (QFileInfo(folder).isFile()) folder = QFileInfo(folder).absolutePath();
  qm::LoadHooks hooks;
  // Missing companion files do not stop the dump; the listing marks them "(missing)" instead.
  hooks.tolerateMissingFiles = true;
  try {
    auto game = qm::LoadGame(folder, hooks);
    if (source)
      std::cout << qm::authoring::decompile(*game);
    else
      qm::tools::dumpGame(std::cout, *game);
  } catch (const qm::FatalLoadError& e) {
    // A load error exits with 1, after its message and explanation.
    std::cerr << e.message() << "\n" << e.explanation() << "\n";
    return 1;
  }
  return 0;
}
