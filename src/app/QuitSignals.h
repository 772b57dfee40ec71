#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C in a terminal) end the game through
// its quit path instead of killing it where it stands: the signal handler only writes the signal's
// number into a pipe (the one thing a handler may safely do), and a socket notifier on the
// pipe's other end hands it to the main thread as an ordinary event.
//
// SIGXFSZ (a write beyond the file-size limit) is ignored, so that such a write fails and is
// reported like any other failed write instead of ending the process.
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace qm {

class QuitSignals : public QObject {
 public:
  // onSignal runs on the main thread, once per signal received, with its number.
  explicit QuitSignals(std::function<void(int)> onSignal, QObject* parent = nullptr);
  ~QuitSignals() override;
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // The exit status of a process ended by signal number signo, as shells expect it.
  static int StatusFor(int signo) { return 128 + signo; }

 private:
  void drain();

  std::function<void(int)> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace qm
