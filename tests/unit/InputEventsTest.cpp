// Mouse, key and window-moved events: which card and game scripts run, in which order and under
// which location; the first key-down before any key-up; and the master timer's script.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "app/Replay.h"
#include "interpreter/Interpreter.h"
#include "tests/unit/KeyInputSupport.h"
#include "tests/unit/ShellTestSupport.h"
#include "window/GameCanvas.h"
#include "window/SelectAllArea.h"

namespace qm::test {
namespace {

// Every card slot n of card 1 traces "cn", every global slot n traces "gn"; each is one command,
// so the trace log (--trace) shows one location per script run.
struct SlotGame {
  GameWriter w;
  SlotGame() {
    w.WindowSize = 1;
    Card& c = w.addCard();
    c.addButton("OK");
    // Card slots start at 2 and skip the paint slot; each slot number reappears in the expected
    // traces below, such as c2 for key down and c17 for key up.
    for (int slot = 2; slot < kCardSlotCount; ++slot)
      if (slot != CardPaint)
        c.CompiledScripts[size_t(slot)] = traceScript(w, "c" + std::to_string(slot));
    // Global slots are numbered apart from card slots, so one event traces two different numbers:
    // a mouse drag gives c15 then g19, a key up c17 then g22.
    for (int slot = 2; slot < kGlobalSlotCount; ++slot)
      if (slot != GlobalPaint)
        w.CompiledGlobalScripts[size_t(slot)] = traceScript(w, "g" + std::to_string(slot));
  }
};

// Members are built in declaration order, so the dialog scope and log capture exist before the
// game starts and are destroyed after it.
struct Started {
  DialogsScope dialogs;
  LogCapture log;
  SlotGame g;
  StartedGame game;
  GameWindow* win = nullptr;
  Started() {
    win = game.start(g.w);
    // A failed start leaves win null; each test checks it with ASSERT_NE before using the window.
    if (!win) return;
    // The first card's opening timer belongs to start-up.
    QElapsedTimer clock;
    clock.start();
    // Polls events in 10 ms slices until the script timer goes idle, giving up after 5 seconds so
    // a timer that never stops ends the wait.
    while (win->ScriptTimer()->isActive() && clock.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Tracing starts only now, and clear() then moves the log cursor past anything already
    // recorded.
    win->interpreter().SetTrace(true);
    clear();
  }
  // The game's text variable that the slot scripts build up, for example "c6 g6 " after a mouse
  // down; at() throws if the writer's index is out of range.
  std::string& trace() { return win->globals().StringVariables.at(g.w.textVarIndex("trace")); }
  // Locations of the script runs since the last clear.
  std::vector<std::string> locations() {
    std::vector<std::string> out;
    const auto cmds = log.events("cmd");
    // Starts at seen_, the command count at the last clear(), so older runs are skipped.
    for (size_t i = seen_; i < cmds.size(); ++i)
      out.push_back(cmds[i]["loc"].toString().toStdString());
    return out;
  }
  // Called before each event so the trace text and the command list both start empty for it.
  void clear() {
    trace().clear();
    seen_ = log.events("cmd").size();
  }

 private:
  size_t seen_ = 0;
};

TEST(InputEvents, EachEventRunsTheCardScriptThenTheGameScript) {
  struct Case {
    const char* event;
    std::function<void(GameWindow&)> fire;
    const char* trace;
    std::vector<std::string> locations;
  };
  const Case cases[] = {
      {"mouse down",
       [](GameWindow& w) { EXPECT_TRUE(w.Event_MouseDown(300, 200)); },
       "c6 g6 ",
       {"Card 1, Mouse Down Event", "Global Mouse Down Event"}},
      {"mouse up",
       [](GameWindow& w) { w.Event_MouseUp(300, 200); },
       "c7 g7 ",
       {"Card 1, Mouse Up Event", "Global Mouse Up Event"}},
      {"mouse drag",
       [](GameWindow& w) { w.Event_MouseDrag(300, 200); },
       "c15 g19 ",
       {"Card 1, Mouse Drag Event", "Global Mouse Drag Event"}},
      {"mouse move",
       [](GameWindow& w) { w.Event_MouseMove(300, 200); },
       "c3 g3 ",
       {"Card 1, Mouse Move Event", "Global Mouse Move Event"}},
      {"mouse enter",
       [](GameWindow& w) { w.Event_MouseEnter(); },
       "c4 g4 ",
       {"Card 1, Mouse Enter Event", "Global Mouse Enter Event"}},
      {"mouse exit",
       [](GameWindow& w) { w.Event_MouseExit(); },
       "c5 g5 ",
       {"Card 1, Mouse Exit Event", "Global Mouse Exit Event"}},
      {"key down",
       [](GameWindow& w) { EXPECT_TRUE(w.Event_KeyDown("a")); },
       "c2 g2 ",
       {"Card 1, Key Down Event", "Global Key Down Event"}},
      {"key up after a key down",
       [](GameWindow& w) {
         // Key up runs scripts only after a key down (see the next test); setting the flag
         // directly avoids firing a key down, whose c2 g2 would join this case's trace.
         w.Input().KeyDownWasCalled = true;
         w.Event_KeyUp("a");
       },
       "c17 g22 ",
       {"Card 1, Key Up Event", "Global Key Up Event"}},
      {"window moved",
       [](GameWindow& w) { w.Event_Moved(); },
       "c8 g8 ",
       {"Card 1, Moved Event", "Global Moved Event"}},
  };
  // One started game serves every case; clear() before each fire keeps the cases apart.
  Started s;
  ASSERT_NE(s.win, nullptr);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.event);
    s.clear();
    k.fire(*s.win);
    EXPECT_EQ(s.trace(), k.trace);
    EXPECT_EQ(s.locations(), k.locations);
  }
  EXPECT_TRUE(s.dialogs->alerts.empty());
}

TEST(InputEvents, NoScriptsBeforeTheFirstCardNorKeyUpBeforeTheFirstKeyDown) {
  Started s;
  ASSERT_NE(s.win, nullptr);
  GameWindow& w = *s.win;
  EXPECT_FALSE(w.Input().KeyDownWasCalled);
  // A key up before any key down runs no script and does not record its key.
  w.Event_KeyUp("a");
  EXPECT_EQ(s.trace(), "");
  EXPECT_EQ(w.Input().KeyUpKey, "");

  // Before the first card is shown nothing runs.
  w.View().card = 0;
  // With card 0, mouse down and key down report false, and none of the handlers below adds to the
  // trace.
  EXPECT_FALSE(w.Event_MouseDown(300, 200));
  w.Event_MouseUp(300, 200);
  w.Event_MouseDrag(300, 200);
  w.Event_MouseMove(300, 200);
  w.Event_MouseEnter();
  w.Event_MouseExit();
  EXPECT_FALSE(w.Event_KeyDown("a"));
  w.Event_Moved();
  EXPECT_EQ(s.trace(), "");
  w.View().card = 1;

  // Moves made while start-up places the window run nothing.
  w.mayDoMoved = false;
  // With mayDoMoved false a window move runs nothing; the flag is set back before the key checks.
  w.Event_Moved();
  EXPECT_EQ(s.trace(), "");
  w.mayDoMoved = true;

  // The first key down arms key up, so the key up that follows runs its pair; each handler keeps
  // its own key, x and y.
  EXPECT_TRUE(w.Event_KeyDown("x"));
  w.Event_KeyUp("y");
  EXPECT_EQ(s.trace(), "c2 g2 c17 g22 ");
  EXPECT_EQ(w.Input().KeyDownKey, "x");
  EXPECT_EQ(w.Input().KeyUpKey, "y");
}

TEST(InputEvents, CardScriptThatEndsTheGameStopsThePairAndThePress) {
  DialogsScope dialogs;
  SlotGame g;
  // Replaces the card's traced mouse-down script with one command that, per the checks below,
  // stops the game and raises one alert.
  g.w.card(1).CompiledScripts[CardMouseDown] = g.w.script([](Script& s) { s.cmd(1); });
  StartedGame game;
  GameWindow* win = game.start(g.w);
  ASSERT_NE(win, nullptr);
  ReplayInput input(*win);
  // This move brings the pointer onto the card; the move scripts it runs are wiped by the clear on
  // the next line.
  input.move(QPoint(250, 250));
  win->globals().StringVariables.at(g.w.textVarIndex("trace")).clear();
  input.press(QPoint(250, 250));
  input.release(QPoint(250, 250));
  EXPECT_FALSE(win->Running());
  // Neither the game's mouse-down script nor any mouse-up script ran.
  EXPECT_EQ(win->globals().StringVariables.at(g.w.textVarIndex("trace")), "");
  ASSERT_EQ(dialogs->alerts.size(), 1u);
  // rfind with position 0 returns 0 only when the explanation starts with the given event line.
  EXPECT_EQ(dialogs->alerts[0].explanation.rfind("Event: Card 1, Mouse Down Event\n", 0), 0u);
}

TEST(InputEvents, QtEventsReachTheHandlers) {
  Started s;
  ASSERT_NE(s.win, nullptr);
  GameWindow& w = *s.win;
  ReplayInput input(w);

  // Keys typed while no control has the focus are the window's; special keys arrive as the
  // control characters scripts compare.
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    std::string expected;
  };
  // Return and keypad Enter carry the same text but give different characters, and arrow keys
  // carry no text yet give one, so KeyText looks at the key and its modifiers, not only the text.
  const Key keys[] = {{Qt::Key_A, Qt::NoModifier, "a", "a"},
                      {Qt::Key_Return, Qt::NoModifier, "\r", "\r"},
                      {Qt::Key_Enter, Qt::KeypadModifier, "\r", "\x03"},
                      {Qt::Key_Backspace, Qt::NoModifier, "\b", "\b"},
                      {Qt::Key_Left, Qt::NoModifier, "", "\x1c"},
                      {Qt::Key_Down, Qt::NoModifier, "", "\x1f"}};
  for (const Key& k : keys) {
    QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, QString::fromLatin1(k.text));
    EXPECT_EQ(GameWindow::KeyText(press), k.expected);
  }
  QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, QString());
  EXPECT_EQ(GameWindow::KeyText(shift), "");

  s.clear();
  // keyClick sends a press and a release, so the key-down pair and then the key-up pair run.
  keyClick(&w, Qt::Key_Q, Qt::NoModifier, "q");
  EXPECT_EQ(s.trace(), "c2 g2 c17 g22 ");
  EXPECT_EQ(w.Input().KeyDownKey, "q");

  // A move without a button, then a press, drag and release on the card area (the pointer
  // already inside it).
  input.move(QPoint(240, 240));
  s.clear();
  // From here the trace covers the move from 240 to 250 (c3 g3), the press (c6 g6), a one-pixel
  // drag (c15 g19) and the release (c7 g7).
  input.move(QPoint(250, 250));
  input.press(QPoint(250, 250));
  input.drag(QPoint(251, 250));
  input.release(QPoint(251, 250));
  EXPECT_EQ(s.trace(), "c3 g3 c6 g6 c15 g19 c7 g7 ");

  // Moving the window once start-up has placed it.
  s.clear();
  // Moves the window 7 right and 3 down; the moved event comes through the event loop, so the test
  // polls up to 2 seconds for the trace.
  w.MoveTo(w.Position().x() + 7, w.Position().y() + 3);
  QElapsedTimer clock;
  clock.start();
  while (s.trace().empty() && clock.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(s.trace(), "c8 g8 ");
  EXPECT_TRUE(s.dialogs->alerts.empty());
}

TEST(ScriptTimers, TimerScriptErrorNamesTheStartingLocationAndStopsTheTimer) {
  DialogsScope dialogs;
  GameWriter w;
  w.addCard();
  const uint32_t failing = w.script([](Script& s) { s.cmd(1); });
  StartedGame game;
  GameWindow* win = game.start(w);
  ASSERT_NE(win, nullptr);
  // Sets the timer's script and location by hand; the alert's first line must name TimerLoc.
  win->Timers().TimerScript = failing;
  win->Timers().TimerLoc = "Card 1, Button 3";
  // Starts the master timer at one tick converted to milliseconds, then waits up to 5 seconds for
  // the alert.
  win->MasterTimer()->start(int(GameWindow::TicksToMilliseconds(1)));
  QElapsedTimer clock;
  clock.start();
  while (dialogs->alerts.empty() && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_EQ(dialogs->alerts.size(), 1u);
  EXPECT_EQ(dialogs->alerts[0].explanation.rfind("Event: Card 1, Button 3\n", 0), 0u)
      << dialogs->alerts[0].explanation;
  // The failing timer script leaves the master timer stopped and TimerScript cleared to 0.
  EXPECT_FALSE(win->MasterTimer()->isActive());
  EXPECT_EQ(win->Timers().TimerScript, 0u);
}

}  // namespace
}  // namespace qm::test
