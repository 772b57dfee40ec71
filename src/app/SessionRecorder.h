#pragma once
// --record: what a person does in the game window, written as a replay file (docs/automation.md)
// that --replay plays again. An application-wide event filter sees the window system's input to
// the game window before Qt routes it (presses, drags, releases and moves in content coordinates,
// keys and typed text, the close control); menu choices come from the menus, and the answers
// given to dialogs and prompts from the dialog seam, which RecordingDialogs wraps.
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/DialogSeam.h"

class QAction;
class QKeyEvent;
class QMenu;
class QWindow;

namespace qm {

class GameWindow;

class SessionRecorder : public QObject {
  Q_OBJECT
 public:
  SessionRecorder() = default;
  ~SessionRecorder() override;
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // Creates the file; false with the reason when it cannot be written.
  bool open(const QString& path, QString* error);
  // From now on the person's input to window is recorded (again after a restart, on the new
  // window). The first wait counts from here, where a replay's first line starts.
  void attach(GameWindow& window, const QString& gameFolder);
  // Writes what is left (the time since the last input as a last wait) and closes the file.
  void finish();

  // The seam's reports: the line that answers a dialog the same way (answer, cancel, choose), a
  // note about an answer no replay gives, and the time a dialog was up (no part of any wait).
  void answered(const QString& line);
  void noted(const QString& comment);
  void dialogTook(qint64 ms);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool mouse(QWindow* window, QEvent* event);
  void key(const QKeyEvent& event);
  void menuChosen(QMenu* menu, QAction* action);
  // Starts a command: the wait since the last one, then line. Answers go before the wait.
  void command(const QString& line);
  void flushTyped();
  // Writes the lines that no answer can come before any more.
  void writeSettled();

  QFile file_;
  QPointer<GameWindow> window_;
  QStringList lines_;  // the file's lines; those before written_ are in the file
  int written_ = 0;
  int answerAt_ = 0;  // where in lines_ the next answer goes
  QString typed_;     // typed characters not yet written as one "type" line
  QElapsedTimer clock_;
  qint64 lastInput_ = 0;
  qint64 inDialogs_ = 0;  // dialog time since the last input
  bool pressed_ = false;  // a press in the content is held
  // The press being handled, and the index of its line: a release that comes while the press is
  // still handled (it served events meanwhile) makes the two a click, as the replay's tap.
  std::optional<QPoint> pressInFlight_;
  int pressLine_ = -1;
};

// The dialog seam of a recorded run: the dialogs of the seam it wraps, with each answer reported.
class RecordingDialogs : public DialogSeam {
 public:
  RecordingDialogs(std::unique_ptr<DialogSeam> inner, SessionRecorder& recorder)
      : inner_(std::move(inner)), recorder_(recorder) {}

  bool interactive() const override { return inner_->interactive(); }
  std::string alert(const AlertRequest& request) override;
  void message(const std::string& text) override;
  bool prompt(PromptRequest& request) override;
  void showAbout(QWidget& about) override { inner_->showAbout(about); }
  void beep() override { inner_->beep(); }
  void openUrl(const std::string& url) override { inner_->openUrl(url); }
  void launch(const QString& path) override { inner_->launch(path); }

 private:
  std::unique_ptr<DialogSeam> inner_;
  SessionRecorder& recorder_;
};

}  // namespace qm
