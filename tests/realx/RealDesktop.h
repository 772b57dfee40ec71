#pragma once
// The real-desktop tier: the player binary on a private X server (Xvfb, on a free display the
// server picks itself with -displayfd), driven by real X input through the XTest extension
// (xdotool), with no window manager. The window's close control is what a window manager sends
// when a person clicks it: the WM_DELETE_WINDOW message (python3-xlib). Tests read what the game's
// scripts saw from a trace file the game writes and from the player's log, never from pixels.
// Without Xvfb, xdotool or python3-xlib the tests skip and say what is missing.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <optional>
#include <vector>

#include "tests/blackbox/PlayerProcess.h"

namespace qm::test {

// Debian's own interpreter: python3-xlib is installed for it, not for other pythons on PATH.
inline constexpr const char* kSystemPython = "/usr/bin/python3";

// A child that ends with the test: a test killed at its time limit leaves no X server behind.
inline void endWithParent(QProcess& p) {
  p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Polls until done() holds; false when the time runs out first. Events are served meanwhile, so
// that the processes started here notice their children's end. The limits are generous: a
// sanitized player on a loaded machine is slow, and a passing test never waits for them.
inline bool pollUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
  }
  return true;
}

// One Xvfb for one test.
class XDesktop {
 public:
  explicit XDesktop(QSize screen = QSize(1024, 768)) {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (QStandardPaths::findExecutable(tool).isEmpty()) {
        missing_ = QString(
                       "%1 is not installed (scripts/setup installs xvfb, xdotool and "
                       "python3-xlib)")
                       .arg(tool);
        return;
      }
    if (QProcess::execute(kSystemPython, {"-c", "import Xlib"}) != 0) {
      missing_ = "python3-xlib is not installed for /usr/bin/python3 (scripts/setup installs it)";
      return;
    }
    // -displayfd 1: the server takes the first free display and writes its number to stdout.
    // -noreset: the server does not reset when its last client leaves (a tool done before the
    // player has connected), which would refuse the player's connection meanwhile.
    endWithParent(server_);
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start("Xvfb", {"-displayfd", "1", "-screen", "0",
                           QString("%1x%2x24").arg(screen.width()).arg(screen.height()),
                           "-nolisten", "tcp", "-noreset"});
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    while (!out.contains('\n') && clock.elapsed() < 15000 && server_.waitForReadyRead(500))
      out += server_.readAllStandardOutput();
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok) {
      missing_ = "Xvfb did not start";
      return;
    }
    display_ = QString(":%1").arg(number);
  }
  ~XDesktop() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(5000)) {
      server_.kill();
      server_.waitForFinished();
    }
  }
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;

  // Why the tier cannot run here; empty when the server runs.
  const QString& missing() const { return missing_; }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = playerEnvironment();
    env.insert("DISPLAY", display_);
    // The player remembers games and their zoom: in a folder of this desktop's own.
    env.insert("XDG_CONFIG_HOME", config_.path());
    // Under the sanitizers: libxkbcommon-x11 reads the server's keymap names with strndup over
    // buffers without a final NUL, which strict string checks report at start-up.
    QString asan = env.value("ASAN_OPTIONS");
    if (!asan.isEmpty())
      env.insert("ASAN_OPTIONS", asan.replace("strict_string_checks=1", "strict_string_checks=0"));
    return env;
  }

  // Runs an X client to its end; its standard output, or nothing when it failed.
  std::optional<QByteArray> run(const QString& program, const QStringList& args) const {
    QProcess p;
    endWithParent(p);
    p.setProcessEnvironment(environment());
    p.start(program, args);
    if (!p.waitForFinished(20000)) {
      p.kill();
      p.waitForFinished();
      return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput();
  }
  bool xdotool(const QStringList& args) const { return run("xdotool", args).has_value(); }

  // The windows on screen: their ids and geometries.
  std::vector<std::pair<QString, QRect>> visibleWindows() const {
    std::vector<std::pair<QString, QRect>> out;
    const auto ids = run("xdotool", {"search", "--onlyvisible", "--name", ""});
    if (!ids) return out;
    for (const QByteArray& id : ids->trimmed().split('\n'))
      if (!id.isEmpty())
        out.emplace_back(QString::fromLatin1(id), geometry(QString::fromLatin1(id)));
    return out;
  }
  QRect geometry(const QString& window) const {
    const auto text = run("xdotool", {"getwindowgeometry", "--shell", window});
    if (!text) return {};
    QMap<QByteArray, int> v;
    for (const QByteArray& line : text->split('\n'))
      if (const qsizetype eq = line.indexOf('='); eq > 0)
        v[line.left(eq)] = line.mid(eq + 1).toInt();
    return QRect(v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]);
  }

 private:
  QProcess server_;
  QTemporaryDir config_;
  QString display_;
  QString missing_;
};

// Skips the test when the desktop cannot run here.
#define QM_REQUIRE_DESKTOP(desktop)                                                       \
  do {                                                                                    \
    if (!(desktop).missing().isEmpty())                                                   \
      GTEST_SKIP() << "real-desktop tier skipped: " << (desktop).missing().toStdString(); \
  } while (0)

// The player on the desktop with a game and its log, and input given as a person gives it.
// Points are content coordinates of the game window (0, 0 is the top left below the menu bar;
// the menu bar has negative y).
class DesktopPlayer {
 public:
  DesktopPlayer(const XDesktop& desktop, const QString& gameDir, const QStringList& extraArgs = {})
      : desktop_(desktop), logPath_(logDir_.filePath("desktop.log")) {
    endWithParent(process_);
    process_.setProcessEnvironment(desktop.environment());
    process_.setWorkingDirectory(logDir_.path());
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(logDir_.filePath("stderr.txt"));
    process_.start(QM_PLAYER_BINARY,
                   QStringList{gameDir, "--log", logPath_, "--timeout", "90"} + extraArgs);
  }
  ~DesktopPlayer() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }
  DesktopPlayer(const DesktopPlayer&) = delete;
  DesktopPlayer& operator=(const DesktopPlayer&) = delete;

  // Waits for the game window titled title and for ready() (the first card's opening done,
  // say), then finds where the content lies on the screen: contentHeight is the first card's,
  // the menu bar is what lies above it.
  bool waitForWindow(const QString& title, int contentHeight, const std::function<bool()>& ready) {
    const QString pattern = "^" + QRegularExpression::escape(title) + "$";
    const bool shown = pollUntil(
        [&] {
          if (process_.state() == QProcess::NotRunning) return true;
          const auto found =
              desktop_.run("xdotool", {"search", "--onlyvisible", "--name", pattern});
          if (!found || found->trimmed().isEmpty()) return false;
          window_ = QString::fromLatin1(found->trimmed().split('\n').first());
          return ready();
        },
        60000);
    if (!shown || process_.state() == QProcess::NotRunning) return false;
    // The window system may still be moving the window to where start-up placed it.
    QRect frame = desktop_.geometry(window_), last;
    pollUntil([&] {
      last = frame;
      QThread::msleep(100);
      frame = desktop_.geometry(window_);
      return frame == last && frame.y() >= 0;
    });
    menuBarHeight_ = frame.height() - contentHeight;
    origin_ = QPoint(frame.x(), frame.y() + menuBarHeight_);
    return menuBarHeight_ >= 0;
  }

  const QString& window() const { return window_; }
  // Zoomed, a point aims at the middle of the screen pixels that show it.
  QPoint screen(QPoint content) const {
    return origin_ + content * zoom_ + QPoint(zoom_ / 2, zoom_ / 2);
  }
  // The content shown factor times its size, its top left at origin (on the screen).
  void zoomed(int factor, QPoint origin) {
    zoom_ = factor;
    origin_ = origin;
  }
  int menuBarHeight() const { return menuBarHeight_; }
  // A menu's title in the menu bar, x pixels from the bar's left.
  QPoint menuTitle(int x) const { return QPoint(x, -menuBarHeight_ / 2); }

  // A tap: press and release sent together, as a touchpad tap or a fast click arrives.
  bool tap(QPoint content) { return mouse(content, {"mousedown", "1", "mouseup", "1"}); }
  // A click with the button held down for a moment.
  bool hold(QPoint content) {
    return mouse(content, {"mousedown", "1", "sleep", "0.25", "mouseup", "1"});
  }
  // Taps at two points, one right after the other.
  bool tapThenTap(QPoint first, QPoint second) {
    const QPoint b = screen(second);
    return mouse(first, {"mousedown", "1", "mouseup", "1", "mousemove", QString::number(b.x()),
                         QString::number(b.y()), "mousedown", "1", "mouseup", "1"});
  }
  // Keys by their X names (Up, space, Tab, Return, BackSpace, Escape, ctrl+q, ...), each
  // pressed and released.
  bool keys(const QStringList& names) {
    return desktop_.xdotool(QStringList{"key", "--delay", "40"} + names);
  }
  bool type(const QString& text) { return desktop_.xdotool({"type", "--delay", "40", text}); }

  // The menu open on screen, in content coordinates (empty when none is).
  QRect openMenu() const {
    for (const auto& [id, rect] : desktop_.visibleWindows())
      if (id != window_ && rect.width() < 1024) return rect.translated(-origin_);
    return {};
  }

  // The window's close control, as a window manager reports a click on it.
  bool closeControl() {
    static const char* kSendDelete = R"(
import sys
from Xlib import X, display, protocol
d = display.Display()
w = d.create_resource_object('window', int(sys.argv[1]))
protocols = d.intern_atom('WM_PROTOCOLS')
delete = d.intern_atom('WM_DELETE_WINDOW')
w.send_event(protocol.event.ClientMessage(window=w, client_type=protocols,
                                          data=(32, [delete, X.CurrentTime, 0, 0, 0])),
             event_mask=X.NoEventMask)
d.flush()
)";
    return desktop_.run(kSystemPython, {"-c", kSendDelete, window_}).has_value();
  }

  std::vector<QJsonObject> events() const {
    QFile f(logPath_);
    return f.open(QIODevice::ReadOnly) ? logEvents(f.readAll()) : std::vector<QJsonObject>{};
  }
  // Polls the log until count events satisfy match.
  bool waitForEvents(const std::function<bool(const QJsonObject&)>& match, size_t count) {
    return pollUntil([&] {
      size_t n = 0;
      for (const QJsonObject& e : events()) n += match(e) ? 1 : 0;
      return n >= count;
    });
  }
  // What a failed wait leaves to go on: the player's state, its window, the end of its log and
  // of its error output.
  std::string describe() {
    const std::vector<QJsonObject> log = events();
    QString text = QString("player %1, window \"%2\", %3 log lines")
                       .arg(process_.state() == QProcess::NotRunning ? "ended" : "running")
                       .arg(window_)
                       .arg(log.size());
    for (size_t i = log.size() > 3 ? log.size() - 3 : 0; i < log.size(); ++i)
      text += "\n  " + QString::fromUtf8(QJsonDocument(log[i]).toJson(QJsonDocument::Compact));
    QFile err(logDir_.filePath("stderr.txt"));
    if (err.open(QIODevice::ReadOnly))
      text += "\n" + QString::fromLocal8Bit(err.readAll().right(2000));
    return text.toStdString();
  }

  // The exit status once the player has ended by itself, or -1.
  int finish(int waitMs = 20000) {
    // waitForFinished is false for a player that an earlier wait already saw end.
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(waitMs)) return -1;
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }

 private:
  bool mouse(QPoint content, const QStringList& actions) {
    const QPoint p = screen(content);
    return desktop_.xdotool(
        QStringList{"mousemove", QString::number(p.x()), QString::number(p.y())} + actions);
  }

  const XDesktop& desktop_;
  QTemporaryDir logDir_;
  QString logPath_;
  QProcess process_;
  QString window_;
  QPoint origin_;
  int menuBarHeight_ = 0;
  int zoom_ = 1;
};

}  // namespace qm::test
