/*
 * Builds the help and version texts and turns the argument list into Options. Arguments are read
 * left to right. A long option containing '=' is split into its name and an inline value; an
 * option that takes a value uses the inline one or consumes the next argument. Anything not
 * starting with '-', and a lone '-', is the game folder. The first bad argument stops parsing, and
 * the options read so far come back with error set. ResourcesFolder then turns gameDir, or the
 * executable's folder, into the folder the game is read from.
 */
#include "app/Options.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace qm {

namespace {
constexpr const char* kVersion = "0.1.0";
}  // namespace

QString UsageText() {
  return QStringLiteral(
      "Usage: quillmark-player [GAME_DIR] [--headless] [--replay FILE] [--log FILE]\n"
      "                        [--timeout SECONDS] [--trace] [--allow-files PATH]...\n"
      "                        [--allow-net] [--trust] [--choose] [--record FILE]\n"
      "                        [--zoom N|fit] [--smooth|--crisp] [--fullscreen|--windowed]\n"
      "       quillmark-player --watch SOURCE [options]\n"
      "Plays the Quillmark game in GAME_DIR (a folder or its quillmark.dat; default: the\n"
      "Resources folder beside the folder that holds the player, or the game chooser\n"
      "when there is no game there).\n"
      "\n"
      "  --headless         run without a window system; dialogs are answered at once\n"
      "  --replay FILE      play the input events in FILE; dialogs are answered at once\n"
      "  --record FILE      write what the person does as a replay file (for --replay)\n"
      "  --log FILE         write observable events as JSON Lines to FILE ('-': stdout)\n"
      "  --timeout SECONDS  end with exit status 124 if the game still runs then\n"
      "  --trace            log every command run (with --log)\n"
      "  --allow-files PATH let the game's scripts use PATH (a file or folder) too\n"
      "  --allow-net        let the game listen and connect to other machines\n"
      "  --trust            let the game use every file and the network\n"
      "  --choose           without GAME_DIR, show the game chooser even where a game\n"
      "                     is bundled\n"
      "  --zoom N|fit       show the game N times its size (whole N), or as large as fits\n"
      "                     the screen; kept for the game (default: fit, or as last time)\n"
      "  --smooth, --crisp  scale pictures smoothly, or with crisp square pixels (default)\n"
      "  --fullscreen       the game centred on a black screen, as large as fits\n"
      "  --windowed         the game in its window (after a full-screen game last time)\n"
      "  --watch SOURCE     compile SOURCE (the game language) and play it; compile and\n"
      "                     restart the game on the same card whenever a file of it is saved\n"
      "  --help             show this help and exit\n"
      "  --version          show the version and exit\n"
      "\n"
      "Exit status: 0 the game quit, 1 the game could not be loaded, 2 bad arguments,\n"
      "124 timeout.\n");
}

QString VersionText() {
  return QStringLiteral("quillmark-player %1\n").arg(kVersion);
}

ParsedOptions ParseOptions(const QStringList& args) {
  ParsedOptions result;
  Options& o = result.options;
  // Sets the error and returns a copy of the result; every caller returns it at once, so parsing
  // stops at the first problem.
  auto fail = [&](const QString& message) {
    result.error = message;
    return result;
  };
  bool gameDirSeen = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    QString arg = args[i];
    QString value;
    bool hasInlineValue = false;
    // The split is at the first '=': "--log=out.jsonl" gives "--log" and "out.jsonl". Arguments
    // without a leading "--" are never split.
    if (arg.startsWith("--") && arg.contains('=')) {
      value = arg.mid(arg.indexOf('=') + 1);
      arg = arg.left(arg.indexOf('='));
      hasInlineValue = true;
    }
    // The value of an option that takes one: inline (--log=FILE) or the next argument.
    auto takeValue = [&](QString& out) {
      if (hasInlineValue) {
        out = value;
      } else {
        // The next argument is taken whatever it looks like: "--log --trace" logs to a file named
        // "--trace".
        if (i + 1 >= args.size()) return false;
        out = args[++i];
      }
      // An empty value is refused, whether inline ("--log=") or as the next argument.
      return !out.isEmpty();
    };
    // Flags refuse an inline value, so "--trace=1" is an error.
    auto noValue = [&] { return !hasInlineValue; };

    if (arg == "--headless") {
      if (!noValue()) return fail("--headless takes no value");
      o.headless = true;
    } else if (arg == "--trace") {
      if (!noValue()) return fail("--trace takes no value");
      o.trace = true;
    } else if (arg == "--help" || arg == "-h") {
      if (!noValue()) return fail(arg + " takes no value");
      o.help = true;
    } else if (arg == "--version") {
      if (!noValue()) return fail("--version takes no value");
      o.version = true;
    } else if (arg == "--choose") {
      if (!noValue()) return fail("--choose takes no value");
      o.choose = true;
    } else if (arg == "--allow-net" || arg == "--trust") {
      if (!noValue()) return fail(arg + " takes no value");
      (arg == "--trust" ? o.trust : o.allowNet) = true;
    } else if (arg == "--smooth" || arg == "--crisp") {
      if (!noValue()) return fail(arg + " takes no value");
      // Given both --smooth and --crisp, the later one wins; the same holds for --fullscreen and
      // --windowed.
      o.smooth = arg == "--smooth";
    } else if (arg == "--fullscreen" || arg == "--windowed") {
      if (!noValue()) return fail(arg + " takes no value");
      o.fullScreen = arg == "--fullscreen";
    } else if (arg == "--zoom") {
      QString text;
      if (!takeValue(text)) return fail("--zoom needs a whole factor (1, 2, 3, ...) or fit");
      bool ok = false;
      // "fit" is stored as 0. "3" gives 3, while "0", "9" (above kMaxZoom), "2.5" or "x" are
      // refused.
      const int factor = text == "fit" ? 0 : text.toInt(&ok);
      if (text != "fit" && (!ok || factor < 1 || factor > Options::kMaxZoom))
        return fail(QString("--zoom needs a whole factor from 1 to %1 or fit, not \"%2\"")
                        .arg(Options::kMaxZoom)
                        .arg(text));
      o.zoom = factor;
    } else if (arg == "--allow-files") {
      QString path;
      if (!takeValue(path)) return fail("--allow-files needs a file or folder");
      // The path is made absolute against the current directory now, and repeated --allow-files
      // add up.
      o.allowFiles << QFileInfo(path).absoluteFilePath();
    } else if (arg == "--replay") {
      // Repeating --replay, --record, --watch or --log keeps the last value.
      if (!takeValue(o.replayFile)) return fail("--replay needs a file");
    } else if (arg == "--record") {
      if (!takeValue(o.recordFile)) return fail("--record needs a file");
    } else if (arg == "--watch") {
      if (!takeValue(o.watchSource)) return fail("--watch needs a game's source file");
    } else if (arg == "--log") {
      if (!takeValue(o.logTarget)) return fail("--log needs a file (or - for standard output)");
    } else if (arg == "--timeout") {
      QString text;
      if (!takeValue(text)) return fail("--timeout needs a number of seconds");
      bool ok = false;
      const double seconds = text.toDouble(&ok);
      // "1.5" is accepted; "0", "-2", "inf" and "nan" are refused.
      if (!ok || !std::isfinite(seconds) || seconds <= 0)
        return fail("--timeout needs a positive number of seconds, not \"" + text + "\"");
      o.timeoutSeconds = seconds;
    } else if (arg.startsWith('-') && arg != "-") {
      return fail("unknown option " + arg);
    } else {
      if (gameDirSeen) return fail("more than one game folder: " + o.gameDir + " and " + arg);
      gameDirSeen = true;
      o.gameDir = arg;
    }
  }
  // This is checked after the loop, so the order of --watch and the folder does not matter.
  if (!o.watchSource.isEmpty() && gameDirSeen)
    return fail("--watch plays the game of its source: give no game folder with it");
  return result;
}

QString ResourcesFolder(const Options& options, const QString& applicationDir) {
  if (!options.gameDir.isEmpty()) {
    const QFileInfo info(options.gameDir);
    // A path to the data file itself names its folder.
    return info.isFile() ? info.absolutePath() : info.absoluteFilePath();
  }
  // "/opt/qm/bin" gives "/opt/qm/Resources".
  return QDir::cleanPath(applicationDir + "/../Resources");
}

}  // namespace qm
