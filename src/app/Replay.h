#pragma once
// Replay files: one command a line, carried out in order once the events of the previous line
// have been handled. Blank lines and lines starting with '#' are skipped.
//
//   wait MS | settle [MS] | click X Y | press X Y | release X Y | drag X Y | move X Y
//   key NAME | type TEXT | button N | menu TITLE/ITEM | answer TEXT | cancel | choose N
//   screenshot FILE | snapshot FILE | close | quit
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace qm {

class GameWindow;
class ScriptedDialogs;

struct ReplayCommand {
  enum class Kind {
    Wait,
    Settle,
    Click,
    Press,
    Release,
    Drag,
    Move,
    Key,
    Type,
    Button,
    Menu,
    Answer,
    Cancel,
    Choose,
    Screenshot,
    Snapshot,
    Close,
    Quit
  };
  Kind kind = Kind::Wait;
  int line = 0;   // 1-based line of the file
  int64_t a = 0;  // MS, X, N
  int64_t b = 0;  // Y
  QString text;   // NAME, TEXT, FILE, TITLE
  QString item;   // ITEM of a menu command
};

// Parses a whole replay. On a malformed line, returns false with a message naming the line.
bool ParseReplay(const QString& text, std::vector<ReplayCommand>& commands, QString& error);
// Reads and parses a replay file; error names the file and the line.
bool LoadReplay(const QString& path, std::vector<ReplayCommand>& commands, QString& error);

// Input as real input arrives: through the window system's entry into Qt, to the game window's
// native window, where Qt routes it as it routes a person's (the widget under the point, the
// focus widget, shortcuts). Coordinates are content coordinates of the game window; the pointer
// is moved there too, so the scripts' mouse position follows.
class ReplayInput {
 public:
  explicit ReplayInput(GameWindow& window) : window_(window) {}
  void press(QPoint p);
  void release(QPoint p);
  void drag(QPoint p);
  void move(QPoint p);
  // A tap, as a fast click or a touchpad tap arrives: the release is already waiting while the
  // press is handled. It is delivered as soon as the press's handling serves events, else right
  // after the press.
  void click(QPoint p);
  void key(const QString& name);
  void type(const QString& text);
  // Clicks push button n (1 to 8); false when it is hidden or disabled.
  bool button(int n);

 private:
  void pointTo(QPoint contentPoint);
  // Moves the pointer there, then sends the event.
  void mouse(QEvent::Type type, QPoint contentPoint, Qt::MouseButton button,
             Qt::MouseButtons buttons);
  void send(QEvent::Type type, QPoint contentPoint, Qt::MouseButton button,
            Qt::MouseButtons buttons);
  void keyEvent(int key, const QString& text, Qt::KeyboardModifiers modifiers);
  void releasePending();

  GameWindow& window_;
  // The release of a click that is still on its way, and the context of its delivery (gone,
  // with its queued delivery, when this object is).
  std::optional<QPoint> pendingRelease_;
  QObject pending_;
};

// Plays the commands against the game window. The run ends (status 0, no further script runs)
// after the last command; it stops early when the game quits.
class ReplayDriver : public QObject {
  Q_OBJECT
 public:
  ReplayDriver(std::vector<ReplayCommand> commands, GameWindow& window, ScriptedDialogs& dialogs,
               QObject* parent = nullptr);
  // Starts with the first command once start-up's own events have been handled.
  void start();

 private:
  void step();
  // After a settle: goes on with the next step once no script runs, or at the deadline.
  void settle(const ReplayCommand& c, qint64 deadline);
  void run(const ReplayCommand& c);
  void finish();
  void warn(const ReplayCommand& c, const QString& message) const;

  std::vector<ReplayCommand> commands_;
  size_t next_ = 0;
  GameWindow& window_;
  ScriptedDialogs& dialogs_;
  ReplayInput input_;
};

}  // namespace qm
