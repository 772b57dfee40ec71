#include "app/SessionRecorder.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>
#include <utility>

#include "window/GameCanvas.h"
#include "window/GameWindow.h"
#include "window/RuntimeMenu.h"
#include "window/WindowZoom.h"

namespace qm {

namespace {

// The keys the replay names (every other key with a character is typed text).
constexpr std::pair<Qt::Key, const char*> kNamedKeys[] = {
    {Qt::Key_Return, "Return"}, {Qt::Key_Enter, "Enter"},         {Qt::Key_Tab, "Tab"},
    {Qt::Key_Escape, "Escape"}, {Qt::Key_Backspace, "Backspace"}, {Qt::Key_Delete, "Delete"},
    {Qt::Key_Up, "Up"},         {Qt::Key_Down, "Down"},           {Qt::Key_Left, "Left"},
    {Qt::Key_Right, "Right"}};

// Keys that only change others: no line of their own.
bool isModifierKey(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock: return true;
    default: return false;
  }
}

// A text on one replay line: line breaks cannot be written.
QString oneLine(QString text) {
  return text.replace('\r', ' ').replace('\n', ' ');
}

QString point(const char* command, QPoint p) {
  return QString("%1 %2 %3").arg(QLatin1String(command)).arg(p.x()).arg(p.y());
}

}  // namespace

SessionRecorder::~SessionRecorder() {
  finish();
}

bool SessionRecorder::open(const QString& path, QString* error) {
  file_.setFileName(path);
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    if (error) *error = file_.errorString();
    return false;
  }
  return true;
}

void SessionRecorder::attach(GameWindow& window, const QString& gameFolder) {
  if (!file_.isOpen()) return;
  if (!window_ && !clock_.isValid()) {
    lines_ << "# A session recorded by quillmark-player on " +
                  QDateTime::currentDateTime().toString(Qt::ISODate) + "."
           << "# Play it again: quillmark-player " + QDir::toNativeSeparators(gameFolder) +
                  " --replay " + file_.fileName();
    answerAt_ = int(lines_.size());
    qApp->installEventFilter(this);
  } else {
    // A restart (live editing): the new game's input follows what was recorded so far.
    command("# the game restarted");
  }
  window_ = &window;
  clock_.start();
  lastInput_ = 0;
  inDialogs_ = 0;
  pressed_ = false;
  for (QMenu* menu : {window.Menu()->FileMenu, window.Menu()->EditMenu, window.Menu()->GameMenu,
                      window.Menu()->HelpMenu})
    connect(menu, &QMenu::triggered, this,
            [this, menu](QAction* action) { menuChosen(menu, action); });
}

void SessionRecorder::finish() {
  if (!file_.isOpen()) return;
  qApp->removeEventFilter(this);
  flushTyped();
  if (clock_.isValid()) {
    // The game ran on after the last input (a timer, a script that ends it): so does the replay.
    const qint64 ms = clock_.elapsed() - lastInput_ - inDialogs_;
    if (ms > 0) lines_ << QString("wait %1").arg(ms);
  }
  answerAt_ = int(lines_.size());
  writeSettled();
  file_.close();
}

void SessionRecorder::answered(const QString& line) {
  if (!window_ || !file_.isOpen()) return;
  // Answers wait in the replay's queue for their dialog: before the input that brought it up.
  lines_.insert(answerAt_, line);
  if (pressLine_ >= answerAt_) ++pressLine_;
  ++answerAt_;
  writeSettled();
}

void SessionRecorder::noted(const QString& comment) {
  answered("# " + oneLine(comment));
}

void SessionRecorder::dialogTook(qint64 ms) {
  inDialogs_ += ms;
}

bool SessionRecorder::eventFilter(QObject* watched, QEvent* event) {
  GameWindow* window = window_.data();
  QWindow* handle = window ? window->windowHandle() : nullptr;
  if (!handle || watched != handle) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: return mouse(handle, event);
    case QEvent::KeyPress: key(*static_cast<QKeyEvent*>(event)); return false;
    case QEvent::Close:
      // The close control, as the window system reports it.
      if (event->spontaneous()) command("close");
      return false;
    default: return false;
  }
}

bool SessionRecorder::mouse(QWindow* handle, QEvent* event) {
  const auto& e = *static_cast<QMouseEvent*>(event);
  GameWindow& window = *window_;
  GameCanvas* content = window.Content();
  const QPoint p = ContentFromGlobal(*content, e.globalPosition());
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      // A press on the menu bar opens a menu: its choice is recorded, not the press.
      if (!content->rect().contains(p)) return false;
      if (e.button() != Qt::LeftButton) {
        noted("not recorded (the replay has the left button only): a press of another button");
        return false;
      }
      pressed_ = true;
      command(point("press", p));
      pressLine_ = int(lines_.size()) - 1;
      pressInFlight_ = p;
      // Handled here, so that this knows when the handling ends (a release during it is part of
      // a tap). The window gets it exactly as Qt would hand it over after the filters.
      static_cast<QObject*>(handle)->event(event);
      pressInFlight_.reset();
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (e.button() != Qt::LeftButton || !pressed_) return false;
      pressed_ = false;
      if (pressInFlight_ && *pressInFlight_ == p && pressLine_ == int(lines_.size()) - 1 &&
          typed_.isEmpty()) {
        lines_[pressLine_] = point("click", p);
        return false;
      }
      command(point("release", p));
      return false;
    case QEvent::MouseMove:
      if (e.buttons() == Qt::NoButton)
        command(point("move", p));
      else if (e.buttons() == Qt::LeftButton && pressed_)
        command(point("drag", p));
      return false;
    default: return false;
  }
}

void SessionRecorder::key(const QKeyEvent& event) {
  const bool plain =
      !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (plain) {
    for (const auto& [key, name] : kNamedKeys)
      if (event.key() == key) {
        command(QString("key ") + name);
        return;
      }
    const QString text = event.text();
    if (text.size() == 1 && text[0].isPrint()) {
      if (typed_.isEmpty()) {
        // A run of typed characters is one command: its wait is the one before the first.
        command(QString());
        lines_.removeLast();
      }
      typed_ += text;
      return;
    }
  }
  if (isModifierKey(event.key())) return;
  noted("not recorded (the replay has no such key): " +
        QKeySequence(event.keyCombination()).toString());
}

void SessionRecorder::menuChosen(QMenu* menu, QAction* action) {
  const QString title = QString(menu->title()).remove('&').trimmed();
  const QString item = QString(action->text()).remove('&').trimmed();
  if (title.isEmpty() || title.contains('/') || item.isEmpty()) {
    noted("not recorded (the replay cannot name it): a menu item of \"" + title + "\"");
    return;
  }
  command("menu " + title + "/" + item);
}

void SessionRecorder::command(const QString& line) {
  flushTyped();
  answerAt_ = int(lines_.size());
  const qint64 now = clock_.elapsed();
  const qint64 ms = now - lastInput_ - inDialogs_;
  lastInput_ = now;
  inDialogs_ = 0;
  if (ms > 0) lines_ << QString("wait %1").arg(ms);
  lines_ << line;
  writeSettled();
}

void SessionRecorder::flushTyped() {
  if (typed_.isEmpty()) return;
  lines_ << "type " + typed_;
  typed_.clear();
}

void SessionRecorder::writeSettled() {
  if (!file_.isOpen()) return;
  for (; written_ < answerAt_ && written_ < int(lines_.size()); ++written_)
    file_.write((lines_[written_] + '\n').toUtf8());
  file_.flush();
}

// ---- Dialogs ----

namespace {
// The time a dialog is up, reported when it is answered.
class DialogTime {
 public:
  explicit DialogTime(SessionRecorder& recorder) : recorder_(recorder) { clock_.start(); }
  ~DialogTime() { recorder_.dialogTook(clock_.elapsed()); }

 private:
  SessionRecorder& recorder_;
  QElapsedTimer clock_;
};
}  // namespace

std::string RecordingDialogs::alert(const AlertRequest& request) {
  std::string answer;
  {
    DialogTime time(recorder_);
    answer = inner_->alert(request);
  }
  const QString caption = QString::fromStdString(answer);
  if (request.personOnly)
    recorder_.noted("The person answered \"" + caption + "\" to \"" +
                    QString::fromStdString(request.message) +
                    "\" (a replay needs the grant: --allow-files, --allow-net or --trust)");
  else if (!request.cancelCaption.empty() && answer == request.cancelCaption)
    recorder_.answered("cancel");
  else
    recorder_.answered("answer " + oneLine(caption));
  return answer;
}

void RecordingDialogs::message(const std::string& text) {
  {
    DialogTime time(recorder_);
    inner_->message(text);
  }
  recorder_.answered("answer OK");
}

bool RecordingDialogs::prompt(PromptRequest& request) {
  bool ok = false;
  {
    DialogTime time(recorder_);
    ok = inner_->prompt(request);
  }
  if (!ok)
    recorder_.answered("cancel");
  else if (request.kind == PromptKind::Choice)
    recorder_.answered(QString("choose %1").arg(request.chosen));
  else
    recorder_.answered("answer " + oneLine(QString::fromStdString(request.text)));
  return ok;
}

}  // namespace qm
