/*
 * Turns replay text into commands and plays them against the game window. ParseReplay splits the
 * text into lines, skips blank and '#' lines, and fills one ReplayCommand per line through
 * parseLine; the first bad line empties the list and yields an error. ReplayDriver::start
 * schedules step, which handles posted events, waits while the script timer runs, carries out one
 * command inside AtEventEdge and then schedules the next step: at once, after a wait's delay, or
 * through settle's polling. ReplayInput feeds mouse and key events through WindowSystemInput into
 * the game window's native window, moving the real pointer first. After the last command, finish
 * stops scripts and requests quit with status 0.
 */
#include "app/Replay.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/Snapshot.h"
#include "dialogs/ScriptedDialogs.h"
#include "interpreter/Interpreter.h"
#include "platform/EventEdge.h"
#include "platform/QuitRequest.h"
#include "platform/WindowSystemInput.h"
#include "window/GameButton.h"
#include "window/GameCanvas.h"
#include "window/GameWindow.h"
#include "window/RuntimeMenu.h"
#include "window/WindowZoom.h"

namespace qm {

namespace {

using Kind = ReplayCommand::Kind;

// How long "settle" waits at most without an argument, and how often it looks.
constexpr int64_t kDefaultSettleMs = 30000;
// A settle looks again every 5 ms until no script runs or its deadline passes.
constexpr int kSettlePollMs = 5;

// Maps a replay key name to the Qt key and the text its key events carry; the arrow keys carry no
// text.
struct KeyName {
  const char* name;
  Qt::Key key;
  const char* text;
};
constexpr KeyName kKeyNames[] = {
    {"Return", Qt::Key_Return, "\r"},
    {"Enter", Qt::Key_Enter, "\r"},
    {"Tab", Qt::Key_Tab, "\t"},
    {"Escape", Qt::Key_Escape, "\x1b"},
    {"Backspace", Qt::Key_Backspace, "\b"},
    {"Delete", Qt::Key_Delete, "\x7f"},
    {"Space", Qt::Key_Space, " "},
    {"Up", Qt::Key_Up, ""},
    {"Down", Qt::Key_Down, ""},
    {"Left", Qt::Key_Left, ""},
    {"Right", Qt::Key_Right, ""},
};

// The match ignores case, so "return" and "RETURN" both find Return; any other name gives null.
const KeyName* findKeyName(const QString& name) {
  for (const KeyName& k : kKeyNames)
    if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) return &k;
  return nullptr;
}

// out is written even when parsing fails, so callers use it only when this returns true.
bool toInt(const QString& s, int64_t& out) {
  bool ok = false;
  out = s.toLongLong(&ok);
  return ok;
}

// Parses one command line; returns an empty text or what is wrong with the line.
QString parseLine(const QString& line, ReplayCommand& c) {
  // Leading blanks are dropped first. ParseReplay skips blank lines, so a non-blank character is
  // always found here.
  const QString left = line.mid(line.indexOf(QRegularExpression("\\S")));
  const qsizetype gap = left.indexOf(QRegularExpression("\\s"));
  const QString word = gap < 0 ? left : left.left(gap);
  // rest keeps everything after exactly one blank, so "type  hi" gives " hi" with its leading
  // space; type and answer use rest, and the other commands use the trimmed args.
  const QString rest = gap < 0 ? QString() : left.mid(gap + 1);  // verbatim after one blank
  const QString args = rest.trimmed();
  const QStringList parts = args.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);

  // Needs exactly count numbers, the first into c.a and the second into c.b: "click 10 20" gives
  // a=10, b=20, while "click 10" gives: expected "click X Y".
  auto numbers = [&](int count, const char* usage) -> QString {
    if (parts.size() != count) return QString("expected \"%1\"").arg(usage);
    if (!toInt(parts[0], c.a) || (count > 1 && !toInt(parts[1], c.b)))
      return QString("expected \"%1\" with whole numbers").arg(usage);
    return {};
  };
  auto noArgs = [&]() -> QString {
    return parts.isEmpty() ? QString() : QString("\"%1\" takes no argument").arg(word);
  };

  static const std::pair<const char*, Kind> kPoints[] = {{"click", Kind::Click},
                                                         {"press", Kind::Press},
                                                         {"release", Kind::Release},
                                                         {"drag", Kind::Drag},
                                                         {"move", Kind::Move}};
  for (const auto& [name, kind] : kPoints)
    if (word == QLatin1String(name)) {
      c.kind = kind;
      // The usage text lives in a temporary std::string whose c_str stays valid until the end of
      // this full expression, which covers the call.
      return numbers(2, (std::string(name) + " X Y").c_str());
    }

  if (word == "wait") {
    c.kind = Kind::Wait;
    if (QString e = numbers(1, "wait MS"); !e.isEmpty()) return e;
    return c.a < 0 ? QString("wait needs milliseconds of 0 or more") : QString();
  }
  if (word == "settle") {
    c.kind = Kind::Settle;
    // Set before the arguments are read, so a bare "settle" waits at most 30 seconds.
    c.a = kDefaultSettleMs;
    if (parts.isEmpty()) return {};
    if (QString e = numbers(1, "settle [MS]"); !e.isEmpty()) return e;
    return c.a < 0 ? QString("settle needs milliseconds of 0 or more") : QString();
  }
  if (word == "key") {
    c.kind = Kind::Key;
    c.text = args;
    // A single character is accepted as is and is typed later; longer text must be one of the
    // names, so "key a" passes and "key ab" fails.
    if (args.size() == 1 || findKeyName(args)) return {};
    return QString(
               "unknown key \"%1\": one character or Return, Enter, Tab, Escape, Backspace, "
               "Delete, Space, Up, Down, Left, Right")
        .arg(args);
  }
  if (word == "type") {
    c.kind = Kind::Type;
    c.text = rest;
    return rest.isEmpty() ? QString("type needs text") : QString();
  }
  if (word == "button") {
    c.kind = Kind::Button;
    if (QString e = numbers(1, "button N"); !e.isEmpty()) return e;
    // Limited to 1 to 8 because ReplayInput::button turns n into the zero-based index n - 1.
    return (c.a < 1 || c.a > 8) ? QString("button needs a number from 1 to 8") : QString();
  }
  if (word == "menu") {
    c.kind = Kind::Menu;
    const qsizetype slash = args.indexOf('/');
    // The split is at the first slash, which must have a title before it. "menu /Quit" and a line
    // with no slash leave text or item empty and fail; an item may contain further slashes.
    if (slash > 0) {
      c.text = args.left(slash).trimmed();
      c.item = args.mid(slash + 1).trimmed();
    }
    return (c.text.isEmpty() || c.item.isEmpty()) ? QString("expected \"menu TITLE/ITEM\"")
                                                  : QString();
  }
  if (word == "answer") {
    c.kind = Kind::Answer;
    // An empty answer is allowed: "answer" alone queues empty text.
    c.text = rest;
    return {};
  }
  if (word == "cancel") {
    c.kind = Kind::Cancel;
    return noArgs();
  }
  if (word == "choose") {
    c.kind = Kind::Choose;
    if (QString e = numbers(1, "choose N"); !e.isEmpty()) return e;
    return c.a < 1 ? QString("choose needs a choice number from 1") : QString();
  }
  if (word == "screenshot" || word == "zoomed-screenshot" || word == "snapshot") {
    c.kind = word == "snapshot" ? Kind::Snapshot : Kind::Screenshot;
    // For screenshots, a is the zoom flag that run passes to SaveScreenshot; snapshots ignore it.
    c.a = word == "zoomed-screenshot" ? 1 : 0;
    c.text = args;
    return args.isEmpty() ? QString("%1 needs a file").arg(word) : QString();
  }
  if (word == "close") {
    c.kind = Kind::Close;
    return noArgs();
  }
  if (word == "quit") {
    c.kind = Kind::Quit;
    return noArgs();
  }
  return QString("unknown command \"%1\"").arg(word);
}

}  // namespace

// CR is dropped from each line so CRLF files parse. Skipped lines still count, so c.line is the
// line's number in the file.
bool ParseReplay(const QString& text, std::vector<ReplayCommand>& commands, QString& error) {
  commands.clear();
  const QStringList lines = text.split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith('\r')) line.chop(1);
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
    ReplayCommand c;
    c.line = int(i + 1);
    const QString problem = parseLine(line, c);
    if (!problem.isEmpty()) {
      error = QString("line %1: %2: %3").arg(c.line).arg(problem, trimmed);
      commands.clear();
      return false;
    }
    commands.push_back(c);
  }
  return true;
}

bool LoadReplay(const QString& path, std::vector<ReplayCommand>& commands, QString& error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = QString("cannot read the replay file %1: %2").arg(path, file.errorString());
    return false;
  }
  // The file is read whole and decoded as UTF-8.
  if (!ParseReplay(QString::fromUtf8(file.readAll()), commands, error)) {
    error = path + ", " + error;
    return false;
  }
  return true;
}

// ---- Input ----

void ReplayInput::pointTo(QPoint contentPoint) {
  // As a hand moves it. The platform reports the move as an event of its own, handled here,
  // before anything happens at the point.
  const QPoint global = ContentToGlobal(*window_.Content(), contentPoint).toPoint();
  // When the pointer is already there, no move event and no event handling happen.
  if (QCursor::pos() == global) return;
  QCursor::setPos(global);
  QCoreApplication::processEvents();
}

void ReplayInput::mouse(QEvent::Type type, QPoint contentPoint, Qt::MouseButton button,
                        Qt::MouseButtons buttons) {
  pointTo(contentPoint);
  send(type, contentPoint, button, buttons);
}

void ReplayInput::send(QEvent::Type type, QPoint contentPoint, Qt::MouseButton button,
                       Qt::MouseButtons buttons) {
  // At the pointer's point Qt sees no move: only the press, release or drag itself.
  // Zoomed, the point is the top left of the pixels that show it.
  const QPointF global = ContentToGlobal(*window_.Content(), contentPoint);
  // The window-local position is the global point minus the window's global origin.
  WindowSystemInput::Mouse(window_.windowHandle(), global - QPointF(window_.mapToGlobal(QPoint())),
                           global,
                           buttons, button, type, QGuiApplication::keyboardModifiers());
}

void ReplayInput::press(QPoint p) {
  mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
}

void ReplayInput::release(QPoint p) {
  mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

void ReplayInput::drag(QPoint p) {
  mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
}

void ReplayInput::move(QPoint p) {
  mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
}

void ReplayInput::click(QPoint p) {
  pointTo(p);
  // The release is stored and also queued on pending_. If handling the press runs an event loop,
  // the queued call delivers the release inside it. Otherwise the direct call after the press
  // sends it.
  pendingRelease_ = p;
  QMetaObject::invokeMethod(
      &pending_, [this] { releasePending(); }, Qt::QueuedConnection);
  send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
  releasePending();
}

void ReplayInput::releasePending() {
  // releasePending clears the stored point before sending, so whichever call comes second finds
  // nothing and each click sends one release.
  if (!pendingRelease_) return;
  const QPoint p = *pendingRelease_;
  pendingRelease_.reset();
  send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

void ReplayInput::keyEvent(int key, const QString& text, Qt::KeyboardModifiers modifiers) {
  // Keys go to the game window, whichever window the platform has made active: to its focus
  // widget, or to the menu it has open.
  QWindow* target = window_.windowHandle();
  // Each key is a press followed by a release with the same key, text and modifiers.
  WindowSystemInput::Key(target, QEvent::KeyPress, key, modifiers, text);
  WindowSystemInput::Key(target, QEvent::KeyRelease, key, modifiers, text);
}

void ReplayInput::key(const QString& name) {
  // A named key longer than one character is sent as that key. Enter gets the keypad modifier,
  // which tells it from Return; anything else is typed as text.
  if (const KeyName* k = findKeyName(name); k && name.size() > 1) {
    keyEvent(k->key, QString::fromLatin1(k->text),
             k->key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    return;
  }
  type(name);
}

void ReplayInput::type(const QString& text) {
  for (const QChar c : text) {
    // The key code is the upper-case character, and an upper-case letter adds Shift: 'a' sends key
    // 'A' with no modifier, 'A' sends key 'A' with Shift. Space and tab get their own Qt keys.
    int key = c.toUpper().unicode();
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (c.isLetter() && c.isUpper()) modifiers = Qt::ShiftModifier;
    if (c == ' ')
      key = Qt::Key_Space;
    else if (c == '\t')
      key = Qt::Key_Tab;
    keyEvent(key, QString(c), modifiers);
  }
}

bool ReplayInput::button(int n) {
  qm::GameButton* b = window_.GameButton(n - 1);
  if (!b->isVisible() || !b->isEnabled()) return false;
  // Clicks the middle of the button's geometry, taken as content coordinates.
  click(b->geometry().center());
  return true;
}

// ---- Driver ----

ReplayDriver::ReplayDriver(std::vector<ReplayCommand> commands, GameWindow& window,
                           ScriptedDialogs& dialogs, QObject* parent)
    : QObject(parent),
      commands_(std::move(commands)),
      window_(window),
      dialogs_(dialogs),
      input_(window) {}

void ReplayDriver::start() {
  // A zero timer runs the first step only once the event loop is handling events.
  QTimer::singleShot(0, this, [this] { step(); });
}

void ReplayDriver::step() {
  if (QuitRequested()) return;
  // The events the previous command caused are handled first, the first card's opening timer
  // included: its scripts belong to start-up.
  QCoreApplication::sendPostedEvents();
  if (QuitRequested()) return;
  // While the script timer is active, the command waits, and step looks again every millisecond.
  if (window_.ScriptTimer()->isActive()) {
    QTimer::singleShot(1, this, [this] { step(); });
    return;
  }
  if (next_ >= commands_.size()) {
    finish();
    return;
  }
  // next_ moves on before the command runs, so each command is carried out once.
  const ReplayCommand& c = commands_[next_++];
  // AtEventEdge runs the command and passes any exception to the handler, which prints it as a
  // warning; the replay goes on with the next command.
  AtEventEdge([&] { run(c); },
              [&](std::exception_ptr error) {
                try {
                  std::rethrow_exception(error);
                } catch (const std::exception& e) {
                  warn(c, QString::fromUtf8(e.what()));
                } catch (...) {
                  warn(c, "failed");
                }
              });
  // Checked again because the command itself (quit, close, a script) may have asked to quit.
  if (QuitRequested()) return;
  if (c.kind == Kind::Settle) {
    // The wait is capped at INT32_MAX ms; a bare settle has a deadline of now plus 30000 ms.
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + std::min<int64_t>(c.a, INT32_MAX);
    settle(c, deadline);
    return;
  }
  // A wait's delay is capped to fit QTimer's int. Every other command goes on with a zero delay.
  const int delay = c.kind == Kind::Wait ? int(std::min<int64_t>(c.a, INT32_MAX)) : 0;
  QTimer::singleShot(delay, this, [this] { step(); });
}

void ReplayDriver::settle(const ReplayCommand& c, qint64 deadline) {
  if (QuitRequested()) return;
  // A check made from inside a script's own event loop (a Wait, a prompt, a movie's load) sees
  // the script still running and looks again later.
  const bool busy = window_.ScriptTimer()->isActive() || window_.interpreter().nesting() > 0;
  if (!busy) {
    QTimer::singleShot(0, this, [this] { step(); });
    return;
  }
  if (QDateTime::currentMSecsSinceEpoch() >= deadline) {
    warn(c, "a script still runs at the end of the settle: going on");
    QTimer::singleShot(0, this, [this] { step(); });
    return;
  }
  // Each look schedules the next one 5 ms later with the same deadline, so the whole settle stays
  // within the limit set in step.
  QTimer::singleShot(kSettlePollMs, this, [this, c, deadline] { settle(c, deadline); });
}

void ReplayDriver::run(const ReplayCommand& c) {
  // X and Y become an int point; only the pointer commands use it.
  const QPoint p(int(c.a), int(c.b));
  switch (c.kind) {
    case Kind::Wait:
    case Kind::Settle: break;  // the next step is scheduled after the delay or the settling
    case Kind::Click: input_.click(p); break;
    case Kind::Press: input_.press(p); break;
    case Kind::Release: input_.release(p); break;
    case Kind::Drag: input_.drag(p); break;
    case Kind::Move: input_.move(p); break;
    case Kind::Key: input_.key(c.text); break;
    case Kind::Type: input_.type(c.text); break;
    case Kind::Button:
      if (!input_.button(int(c.a))) warn(c, "the button is hidden or disabled: nothing pressed");
      break;
    case Kind::Menu: {
      QMenu* menu = window_.Menu()->findMenu(c.text);
      QAction* action = window_.Menu()->findItem(c.text, c.item);
      if (!menu || !action) {
        warn(c, "no such menu item");
        break;
      }
      // A menu's items are often enabled only in the handler of aboutToShow, so this runs before
      // the item's visible and enabled state is checked.
      emit menu->aboutToShow();  // the menus are enabled as before they are shown
      if (!action->isVisible() || !action->isEnabled()) {
        warn(c, "the menu item is hidden or disabled: nothing chosen");
        break;
      }
      action->trigger();
      break;
    }
    // These three open nothing; they queue an answer in dialogs_. The recorder writes them before
    // the input that brings up their dialog.
    case Kind::Answer: dialogs_.queue({QueuedAnswer::Kind::Answer, c.text.toStdString(), 0}); break;
    case Kind::Cancel: dialogs_.queue({QueuedAnswer::Kind::Cancel, {}, 0}); break;
    case Kind::Choose: dialogs_.queue({QueuedAnswer::Kind::Choose, {}, c.a}); break;
    case Kind::Screenshot:
      if (!SaveScreenshot(window_, c.text, c.a != 0)) warn(c, "cannot write the screenshot");
      break;
    case Kind::Snapshot: {
      QString error;
      if (!WriteSnapshot(window_, c.text, &error)) warn(c, "cannot write the snapshot: " + error);
      break;
    }
    case Kind::Close: window_.close(); break;
    // Quitting goes through the File menu's Quit action, as a person's choice would.
    case Kind::Quit: window_.Menu()->FileQuit->trigger(); break;
  }
}

void ReplayDriver::finish() {
  // The run ends here: no further script runs.
  window_.SetRunning(false);
  // Status 0 marks a replay that reached its end.
  RequestQuit(0);
}

void ReplayDriver::warn(const ReplayCommand& c, const QString& message) const {
  std::fprintf(stderr, "replay line %d: %s\n", c.line, message.toLocal8Bit().constData());
}

}  // namespace qm
