// The player's entry point: reads the options, sets up automation (headless platform, dialogs
// answered without a person, the log, the timeout) and runs the application, whose open handler
// loads and runs the game.
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "app/Desktop.h"
#include "app/GameChooser.h"
#include "app/LiveEdit.h"
#include "app/Options.h"
#include "app/PlayerApp.h"
#include "app/QuitSignals.h"
#include "app/RecentGames.h"
#include "app/Replay.h"
#include "app/SessionRecorder.h"
#include "dialogs/QtDialogs.h"
#include "dialogs/ScriptedDialogs.h"
#include "media/MixerAudio.h"
#include "media/SpeechQueue.h"
#include "platform/AutomationLog.h"
#include "platform/DialogSeam.h"
#include "platform/QuitRequest.h"
#include "support/EmergencyFlush.h"
#include "window/WindowZoom.h"

namespace {

constexpr int kBadArguments = 2;
constexpr int kCompileErrors = 1;  // --watch: the source does not compile
constexpr int kTimeoutStatus = 124;
// A game stuck where no event is served (a script loop that never yields, a blocking wait)
// cannot take the clean way out: the watchdog ends the process this long after the timeout.
constexpr std::chrono::seconds kWatchdogGrace{5};
// After SIGTERM, SIGINT or SIGHUP the closing scripts may run this long before they are stopped,
// and the whole quit path this long before the watchdog ends the process.
constexpr std::chrono::milliseconds kCloseScriptsBound{2000};
constexpr std::chrono::seconds kSignalGrace{5};

// The offscreen platform warns about every window operation it cannot do (raise, size hints);
// in headless runs that is expected, and the warnings would drown the game's own output.
QtMessageHandler defaultHandler = nullptr;
void headlessMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text.startsWith("This plugin does not support")) return;
  if (defaultHandler)
    defaultHandler(type, context, text);
  else
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

void print(std::FILE* out, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), out);
}

// The end without the main thread: what scripts wrote reaches the disk, the log gets its quit
// line, and the process ends with status.
[[noreturn]] void emergencyExit(int status) {
  qm::RunEmergencyFlushes();
  qm::Log().quit(status);
  std::fflush(nullptr);
  std::_Exit(status);
}

// Ends the process if the clean way out did not within the limit.
class Watchdog {
 public:
  Watchdog(std::chrono::milliseconds limit, int status)
      : thread_([this, limit, status] {
          std::unique_lock lock(mutex_);
          if (cv_.wait_for(lock, limit, [this] { return done_; })) return;
          emergencyExit(status);
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  const qm::ParsedOptions parsed = qm::ParseOptions(args);
  if (!parsed.error.isEmpty()) {
    print(stderr, "quillmark-player: " + parsed.error + "\n\n" + qm::UsageText());
    return kBadArguments;
  }
  const qm::Options& options = parsed.options;
  if (options.help) {
    print(stdout, qm::UsageText());
    return 0;
  }
  if (options.version) {
    print(stdout, qm::VersionText());
    return 0;
  }

  std::vector<qm::ReplayCommand> replay;
  if (!options.replayFile.isEmpty()) {
    QString error;
    if (!qm::LoadReplay(options.replayFile, replay, error)) {
      print(stderr, "quillmark-player: " + error + "\n");
      return kBadArguments;
    }
  }

  // Instead of Qt's abort, which tells a person nothing useful.
  if (const QString noDisplay = qm::MissingDisplayMessage(options.headless); !noDisplay.isEmpty()) {
    print(stderr, noDisplay + "\n");
    return kBadArguments;
  }

  std::unique_ptr<QTemporaryDir> runtimeDir;
  if (options.headless) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    defaultHandler = qInstallMessageHandler(headlessMessages);
    // Qt wants a private runtime folder; a headless run may have none.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
      runtimeDir = std::make_unique<QTemporaryDir>();
      if (runtimeDir->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir->path()));
    }
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("quillmark-player");
  // Closing the game window ends the game through its own handler.
  QApplication::setQuitOnLastWindowClosed(false);
  qm::SetApplicationIcon();

  if (!options.logTarget.isEmpty()) {
    QString error;
    if (!qm::Log().open(options.logTarget, &error)) {
      print(stderr,
            "quillmark-player: cannot write the log " + options.logTarget + ": " + error + "\n");
      return kBadArguments;
    }
  }

  std::unique_ptr<qm::SessionRecorder> recorder;
  if (!options.recordFile.isEmpty()) {
    recorder = std::make_unique<qm::SessionRecorder>();
    QString error;
    if (!recorder->open(options.recordFile, &error)) {
      print(stderr, "quillmark-player: cannot write the recording " + options.recordFile + ": " +
                        error + "\n");
      return kBadArguments;
    }
  }

  qm::ScriptedDialogs* scripted = nullptr;
  if (options.nonInteractive()) {
    // Automation runs play sounds into nothing, in real time, and log speech without speaking.
    qm::MixerAudio::SetDriverHint("dummy");
    qm::SpeechQueue::SetPerformDefault(false);
    auto dialogs = std::make_unique<qm::ScriptedDialogs>();
    scripted = dialogs.get();
    qm::InstallDialogs(std::move(dialogs));
  } else {
    qm::InstallDialogs(std::make_unique<qm::QtDialogs>());
  }
  if (recorder) {
    // The answers given to dialogs are recorded on their way back.
    qm::InstallDialogs(
        std::make_unique<qm::RecordingDialogs>(qm::InstallDialogs(nullptr), *recorder));
  }

  std::unique_ptr<qm::LiveEdit> liveEdit;
  QString folder = qm::ResourcesFolder(options, QCoreApplication::applicationDirPath());
  if (!qm::ChooseGameIfWanted(options, folder, replay)) {
    // The chooser was closed without a game: nothing was played.
    qm::Log().quit(0);
    qm::Log().close();
    qm::InstallDialogs(nullptr);
    return 0;
  }
  if (!options.watchSource.isEmpty()) {
    liveEdit = std::make_unique<qm::LiveEdit>(options.watchSource);
    folder = liveEdit->firstBuild();
    if (folder.isEmpty()) return kCompileErrors;
  }
  // A headless run without a replay ends like one with an empty replay (a watched one goes on
  // until the game quits).
  const bool endAfterStart = !options.replayFile.isEmpty() || (options.headless && !liveEdit);
  qm::PlayerApp player(folder, std::move(replay), scripted, endAfterStart);
  player.SetTrace(options.trace);
  player.SetGrants({options.allowFiles, options.allowNet, options.trust});
  // Games a person plays join the chooser's list; automation and live editing leave it alone.
  const bool remember = !options.nonInteractive() && !liveEdit;
  if (remember || recorder)
    player.SetStartedHook([&player, &recorder, remember](const QString& played,
                                                         const std::string& name) {
      if (remember) qm::RecentGames::Played(played, QString::fromStdString(name));
      if (recorder && player.window()) recorder->attach(*player.window(), played);
    });
  // The view: what the command line says, else the person's last choice for this game, else as
  // large as fits; automation runs see the game at 1x unless told otherwise. Full screen waits
  // for the window to be shown.
  const bool person = !options.nonInteractive();
  player.SetViewHook(
      [&options, person, remember](qm::GameWindow& window, const QString& folder, bool shown) {
        qm::ZoomChoice choice;
        if (!person) choice.factor = 1;
        if (remember)
          if (const auto saved = qm::RecentGames::View(folder)) choice = *saved;
        if (options.zoom) choice.factor = *options.zoom;
        if (options.smooth) choice.smooth = *options.smooth;
        if (options.fullScreen) choice.fullScreen = *options.fullScreen;
        qm::WindowZoom& zoom = qm::WindowZoom::Of(window);
        if (!shown) {
          qm::ZoomChoice windowed = choice;
          windowed.fullScreen = false;
          zoom.apply(windowed);
          return;
        }
        if (choice.fullScreen) zoom.apply(choice);
        if (person) zoom.enableShortcuts();
        if (remember)
          zoom.setChangedHook(
              [folder](const qm::ZoomChoice& chosen) { qm::RecentGames::SetView(folder, chosen); });
      });
  QTimer::singleShot(0, &app, [&player] { player.Open(); });
  if (liveEdit) liveEdit->watch(player);

  std::unique_ptr<Watchdog> watchdog;
  if (options.timeoutSeconds) {
    const auto limit = std::chrono::milliseconds(
        static_cast<int64_t>(std::min(*options.timeoutSeconds * 1000.0, 2.0e9)));
    QTimer::singleShot(std::chrono::milliseconds(limit), &app,
                       [&player] { player.TimedOut(kTimeoutStatus); });
    watchdog = std::make_unique<Watchdog>(limit + kWatchdogGrace, kTimeoutStatus);
  }

  // A signal ends the game as the Quit item does (closing scripts included, within a bound); a
  // second one, or a game that cannot take that way, ends it at once.
  int signalStatus = 0;
  std::unique_ptr<Watchdog> signalWatchdog;
  qm::QuitSignals quitSignals([&](int signo) {
    if (signalStatus) emergencyExit(signalStatus);
    signalStatus = qm::QuitSignals::StatusFor(signo);
    signalWatchdog = std::make_unique<Watchdog>(kSignalGrace, signalStatus);
    QTimer::singleShot(kCloseScriptsBound, &app,
                       [&player, &signalStatus] { player.TimedOut(signalStatus); });
    player.EndBySignal();
  });

  app.exec();
  const int status = signalStatus ? signalStatus : qm::QuitRequested() ? qm::QuitStatus() : 0;
  watchdog.reset();
  if (recorder) recorder->finish();
  player.Shutdown();
  signalWatchdog.reset();
  qm::Log().quit(status);
  qm::Log().close();
  qm::InstallDialogs(nullptr);
  return status;
}
