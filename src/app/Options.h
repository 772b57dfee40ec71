#pragma once
// The command line:
//   quillmark-player [GAME_DIR] [--headless] [--replay FILE] [--log FILE] [--timeout SECONDS]
//                    [--trace] [--allow-files PATH]... [--allow-net] [--trust] [--choose]
//                    [--record FILE] [--zoom N|fit] [--smooth|--crisp] [--fullscreen|--windowed]
// plus --help and --version. Without GAME_DIR the game is the one in the Resources folder
// beside the folder that holds the executable.
#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

struct Options {
  QString gameDir;  // empty: the Resources folder
  bool headless = false;
  bool trace = false; // every command run is logged as {"ev":"cmd",...}
  QString replayFile;  // empty: no replay
  QString recordFile;  // --record: what the person does, written as a replay file
  QString logTarget;   // empty: no log; "-" standard output
  QString watchSource; // --watch: the game's source, compiled and played, again on every save
  std::optional<double> timeoutSeconds;
  bool choose = false;  // --choose: the game chooser when no GAME_DIR is given
  bool help = false;
  bool version = false;
  // Grants beyond the game's own files (docs/robustness.md): folders or files the game's
  // scripts may use, listening and connecting to other machines, or everything.
  QStringList allowFiles;
  bool allowNet = false;
  bool trust = false;
  // The view: each unset one as the person chose it last for this game (interactive runs), else
  // 1x (automation runs: --zoom 0 is "fit"), crisp, in a window.
  static constexpr int kMaxZoom = 8;
  std::optional<int> zoom;
  std::optional<bool> smooth;
  std::optional<bool> fullScreen;

  // Dialogs are answered without a person in headless and replay runs.
  bool nonInteractive() const { return headless || !replayFile.isEmpty(); }
};

struct ParsedOptions {
  Options options;
  QString error;  // not empty: bad arguments (exit status 2)
};

// Parses the arguments after the program name.
ParsedOptions ParseOptions(const QStringList& args);
QString UsageText();
QString VersionText();

// The folder the game is read from: GAME_DIR (the folder of a file given instead), or the
// Resources folder beside the folder of the executable at applicationDir.
QString ResourcesFolder(const Options& options, const QString& applicationDir);

}  // namespace qm
