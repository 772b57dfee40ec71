#pragma once
// Runs the built player binary for the black-box tests: one run to its end with any arguments,
// or a run in the background that the test watches through its log file.
#include <gtest/gtest.h>
#include <signal.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

namespace qm::test {

inline QProcessEnvironment playerEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");  // --headless does without it
  static QTemporaryDir runtime;
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  return env;
}

inline QString writeTextFile(const QString& path, const QByteArray& text) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(text);
  return path;
}

// The log lines of a --log file, parsed; a line that is not JSON fails the test.
inline std::vector<QJsonObject> logEvents(const QByteArray& text) {
  std::vector<QJsonObject> out;
  for (const QByteArray& line : text.split('\n')) {
    if (line.isEmpty()) continue;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    out.push_back(doc.object());
  }
  return out;
}

// The events as compact JSON lines (for comparing whole logs with a readable difference).
inline QStringList logLines(const std::vector<QJsonObject>& events) {
  QStringList out;
  for (const QJsonObject& e : events)
    out << QString::fromUtf8(QJsonDocument(e).toJson(QJsonDocument::Compact));
  return out;
}

inline std::vector<QJsonObject> eventsOf(const std::vector<QJsonObject>& events, const char* ev) {
  std::vector<QJsonObject> out;
  for (const QJsonObject& e : events)
    if (e["ev"].toString() == QLatin1String(ev)) out.push_back(e);
  return out;
}

// The player run to its end with args (in workDir when given), its output kept whole. A run
// still going after waitMs is killed and reported with status -1.
struct PlayerOutput {
  int status = -1;
  QByteArray out, err;
  qint64 milliseconds = 0;
};

inline PlayerOutput runPlayer(const QStringList& args, const QString& workDir = {},
                              int waitMs = 90000,
                              const QProcessEnvironment& env = playerEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
  QElapsedTimer clock;
  clock.start();
  p.start(QM_PLAYER_BINARY, args);
  PlayerOutput r;
  if (!p.waitForFinished(waitMs)) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.milliseconds = clock.elapsed();
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

// One player process: GAME_DIR --headless --replay REPLAY --log LOG --timeout SECONDS, then
// any further arguments (grants such as --allow-net).
class PlayerProcess {
 public:
  PlayerProcess(const QString& gameDir, const QByteArray& replay, int timeoutSeconds = 30,
                const QStringList& more = {})
      : logPath_(gameDir + "/run.log") {
    const QString replayPath = writeTextFile(gameDir + "/run.replay", replay);
    process_.setProcessEnvironment(playerEnvironment());
    process_.setWorkingDirectory(gameDir);
    process_.start(QM_PLAYER_BINARY,
                   QStringList{gameDir, "--headless", "--replay", replayPath, "--log", logPath_,
                               "--timeout", QString::number(timeoutSeconds)} +
                       more);
  }
  ~PlayerProcess() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }

  // The exit status once the player has ended, or -1 (killed, crashed or still running after
  // the wait).
  int finish(int waitMs = 60000) {
    // waitForFinished is false for a player that an earlier wait already saw end.
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(waitMs)) {
      process_.kill();
      process_.waitForFinished();
      return -1;
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }
  QByteArray standardError() { return process_.readAllStandardError(); }
  // Sends a signal to the running player.
  void sendSignal(int signo) { ::kill(pid_t(process_.processId()), signo); }

  std::vector<QJsonObject> events() const {
    QFile f(logPath_);
    return f.open(QIODevice::ReadOnly) ? logEvents(f.readAll()) : std::vector<QJsonObject>{};
  }
  // Waits until the log holds an event for which match is true; false when the player ended or
  // the time ran out first.
  template <typename Match>
  bool waitForEvent(Match match, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
      for (const QJsonObject& e : events())
        if (match(e)) return true;
      if (process_.state() == QProcess::NotRunning) return false;
      QThread::msleep(20);
    }
    return false;
  }

 private:
  QString logPath_;
  QProcess process_;
};

// A finished run's events and exit status.
struct PlayerRun {
  int status = -1;
  std::vector<QJsonObject> events;
  std::string err;
};

inline PlayerRun runToEnd(const QString& gameDir, const QByteArray& replay,
                          const QStringList& more = {}) {
  PlayerProcess p(gameDir, replay, 30, more);
  PlayerRun r;
  r.status = p.finish();
  r.events = p.events();
  r.err = p.standardError().toStdString();
  return r;
}

}  // namespace qm::test
