// The command library against the real game window on the offscreen platform: dialogs through
// the non-interactive queue, the text field's printing and print style, input mode, the push
// buttons, the master timer, the text window, sounds and speech by name, launching, cards and
// quitting.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include "InterpreterFixture.h"
#include "dialogs/TextWindow.h"
#include "interpreter/Interpreter.h"
#include "media/SpeechQueue.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "tests/unit/ShellTestSupport.h"
#include "window/GameButton.h"
#include "window/SelectAllArea.h"

namespace qm::test {
namespace {

// A started game whose scripts the test runs itself.
struct WindowGame {
  // Members are built in declaration order and destroyed in reverse, so the started game goes away
  // before the dialog and log scopes end.
  DialogsScope dialogs;
  LogCapture log;
  GameWriter w;
  StartedGame game;
  GameWindow* win = nullptr;

  WindowGame() = default;
  // Writes and starts the game; false when it did not start.
  bool start() {
    // Scripts must be added to w before start, since the game is written from the writer at this
    // point.
    win = game.start(w);
    return win != nullptr;
  }
  // Runs one script under the location kLoc; errors that end the game surface here as
  // EndException.
  void run(uint32_t script) { win->interpreter().ExecuteScript(script, kLoc, nullptr); }
  double num(const std::string& name) {
    return win->globals().NumberVariables.at(w.numVarIndex(name));
  }
  std::string explanation() const {
    // The explanation of the latest alert, or an empty string when no alert was shown.
    return dialogs->alerts.empty() ? std::string() : dialogs->alerts.back().explanation;
  }
};

// The style of the character at position pos of the text field.
QTextCharFormat formatAt(SelectAllArea* field, int pos) {
  // A cursor's charFormat is that of the character before it, so the cursor is placed one past
  // pos.
  QTextCursor c(field->document());
  c.setPosition(pos + 1);
  return c.charFormat();
}

TEST(CommandWindow, NotesCautionsAndAboutThroughTheDialogQueue) {
  WindowGame g;
  g.w.AboutTXT = "About this game";
  g.w.addCard();
  // Four commands but only three alerts: ShowAbout is logged as an "about" dialog without adding
  // to alerts.
  const Script s = g.w.script([&](Script& s) {
    s.cmd(Cmd::Note, {g.w.text("Hello")});
    s.cmd(Cmd::Note, {g.w.text("Hello"), g.w.text("More")});
    s.cmd(Cmd::Caution, {g.w.text("Careful"), g.w.text("Why")});
    s.cmd(Cmd::ShowAbout);
  });
  ASSERT_TRUE(g.start());
  g.run(s);
  const auto& alerts = g.dialogs->alerts;
  ASSERT_EQ(alerts.size(), 3u);
  EXPECT_EQ(alerts[0].icon, AlertIcon::Note);
  EXPECT_EQ(alerts[0].message, "Hello");
  // A note with a single argument has an empty explanation.
  EXPECT_EQ(alerts[0].explanation, "");
  EXPECT_EQ(alerts[1].explanation, "More");
  EXPECT_EQ(alerts[2].icon, AlertIcon::Caution);
  EXPECT_EQ(alerts[2].message, "Careful");
  EXPECT_EQ(alerts[2].explanation, "Why");
  std::vector<std::string> kinds;
  for (const QJsonObject& e : g.log.events("dialog"))
    kinds.push_back(e["kind"].toString().toStdString());
  EXPECT_EQ(kinds, (std::vector<std::string>{"note", "note", "caution", "about"}));
  EXPECT_EQ(g.log.events("dialog").back()["message"], "About this game");
  // Notes, cautions and the about dialog leave the game running.
  EXPECT_TRUE(g.win->Running());
}

TEST(CommandWindow, PrintStyleAffectsOnlyLaterText) {
  WindowGame g;
  g.w.addCard().RTFText = "{\\rtf1\\ansi Old}";
  const Script s = g.w.script([&](Script& s) {
    s.cmd(Cmd::PrintText, {g.w.text("plain")});
    s.cmd(Cmd::TextColor, {g.w.num(255), g.w.num(0), g.w.num(0)});
    s.cmd(Cmd::TextBold, {g.w.num(1)});
    s.cmd(Cmd::TextItalic, {g.w.num(1)});
    s.cmd(Cmd::TextUnderline, {g.w.num(1)});
    s.cmd(Cmd::TextSize, {g.w.num(20)});
    s.cmd(Cmd::TextFont, {g.w.text("Courier")});
    // raw(1) suppresses the line end, so "end" follows "styled" on the same line; the other prints
    // end their lines, and the bare PrintText adds an empty line.
    s.cmd(Cmd::PrintText, {g.w.text("styled"), raw(1)});
    // Bold set to 2 leaves later text not bold, as the check on "end" shows.
    s.cmd(Cmd::TextBold, {g.w.num(2)});
    s.cmd(Cmd::TextItalic, {g.w.num(0)});
    s.cmd(Cmd::TextUnderline, {g.w.num(0)});
    s.cmd(Cmd::TextStyle30, {g.w.num(1)});
    s.cmd(Cmd::PrintText, {g.w.text("end")});
    s.cmd(Cmd::PrintText);
  });
  ASSERT_TRUE(g.start());
  SelectAllArea* field = g.win->GameField();
  // The format of the card's own text before any command runs, kept as the reference for unstyled
  // text.
  const QTextCharFormat before = formatAt(field, 0);
  g.run(s);
  EXPECT_EQ(field->toPlainText(), "Oldplain\nstyledend\n\n");
  // Offsets in "Oldplain\nstyledend": "plain" starts at 3, "styled" at 9 and "end" at 15.
  const int plain = 3, styled = 9, end = 15;
  // Both the card's text and "plain", printed before the style commands, keep the original style.
  for (const int pos : {0, plain}) {
    SCOPED_TRACE(pos);
    const QTextCharFormat f = formatAt(field, pos);
    EXPECT_EQ(f.foreground().color(), before.foreground().color());
    EXPECT_EQ(f.fontWeight(), before.fontWeight());
    EXPECT_FALSE(f.fontItalic());
  }
  const QTextCharFormat s1 = formatAt(field, styled);
  EXPECT_EQ(s1.foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(s1.fontWeight(), QFont::Bold);
  EXPECT_TRUE(s1.fontItalic());
  EXPECT_TRUE(s1.fontUnderline());
  EXPECT_EQ(s1.fontPointSize(), 20);
  EXPECT_EQ(s1.fontFamilies().toStringList(), QStringList{"Courier"});
  const QTextCharFormat s2 = formatAt(field, end);
  EXPECT_EQ(s2.foreground().color(), QColor(255, 0, 0));
  EXPECT_NE(s2.fontWeight(), QFont::Bold);
  EXPECT_FALSE(s2.fontItalic());
  EXPECT_FALSE(s2.fontUnderline());
  // The size and colour set before "styled" still apply to "end"; only bold, italic and underline
  // were turned off.
  EXPECT_EQ(s2.fontPointSize(), 20);
}

TEST(CommandWindow, PrintingBeyondTheFieldsBoundIsOutOfMemory) {
  WindowGame g;
  g.w.addCard();
  // 60,000 characters a pass, in lines: the field is full after 69 passes (4 Mi characters).
  std::string lines;
  // 600 lines of 99 characters plus a newline give 60,000 characters a pass; 69 passes give
  // 4,140,000, within 4 × 1024 × 1024 = 4,194,304, while a 70th would reach 4,200,000.
  for (int i = 0; i < 600; ++i) lines += std::string(99, 'x') + "\n";
  const Script s = g.w.script([&](Script& s) {
    s.For("i", g.w.num(1), g.w.num(100), [&](Script& b) {
      b.cmd(Cmd::PrintText, {g.w.text(lines)});
      b.SetNumberVariable("passes", g.w.numVar("i"));
    });
  });
  ASSERT_TRUE(g.start());
  // The failed print ends the game before the 70th pass can record itself, so "passes" stays at
  // 69.
  EXPECT_THROW(g.run(s), EndException);
  EXPECT_EQ(g.num("passes"), 69);
  EXPECT_NE(g.explanation().find("OutOfMemoryException (ExecuteScript)"), std::string::npos)
      << g.explanation();
  // The field never grows past the bound, even with the print that failed.
  EXPECT_LE(g.win->GameField()->document()->characterCount(), 4 * 1024 * 1024);
}

TEST(CommandWindow, ClearTextAndOpenInput) {
  WindowGame g;
  g.w.addCard().RTFText = "{\\rtf1\\ansi Old text}";
  const Script clear = g.w.script([&](Script& s) { s.cmd(Cmd::ClearText); });
  const Script input = g.w.script([&](Script& s) {
    // Byte 13 in printed text starts a new line too.
    s.cmd(Cmd::PrintText, {g.w.text("Hi\rName?"), raw(1)});
    s.cmd(Cmd::OpenInput);
  });
  ASSERT_TRUE(g.start());
  SelectAllArea* field = g.win->GameField();
  // ClearText also removes the card's own text.
  g.run(clear);
  EXPECT_EQ(field->toPlainText(), "");
  // The printed text forms two blocks; raw(1) keeps the caret right after "Name?", at position 8.
  g.run(input);
  EXPECT_EQ(field->document()->blockCount(), 2);
  // OpenInput makes the field editable, and EditFix and LastGoodEditableSelStart both record 8,
  // the end of the printed prompt.
  EXPECT_FALSE(field->isReadOnly());
  EXPECT_EQ(field->textCursor().position(), 8);
  EXPECT_EQ(g.win->TextField().EditFix, 8);
  EXPECT_EQ(g.win->TextField().LastGoodEditableSelStart, 8);
  // FieldGoodText holds the field's text with the byte 13 already turned into a newline.
  EXPECT_EQ(g.win->TextField().FieldGoodText, "Hi\nName?");
}

Card& cardWithThreeButtons(GameWriter& w) {
  Card& c = w.addCard();
  c.addButton("One");
  c.addButton("Two");
  c.addButton("Three");
  return c;
}

TEST(CommandWindow, ButtonProperties) {
  WindowGame g;
  cardWithThreeButtons(g.w);
  const Script s = g.w.script([&](Script& s) {
    // Script button numbers start at 1, so button 3 is GameButton(2).
    s.cmd(Cmd::ButtonCaption, {g.w.num(3), g.w.text("Drei")});
    s.cmd(Cmd::ButtonVisible, {g.w.num(2), g.w.num(0)});
    s.cmd(Cmd::ButtonVisible, {g.w.num(1), g.w.num(2)});  // only 1 shows
    s.cmd(Cmd::ButtonEnabled, {g.w.num(3), g.w.num(0)});
    s.cmd(Cmd::ButtonBold, {g.w.num(3), g.w.num(1)});
    s.cmd(Cmd::ButtonItalic, {g.w.num(3), g.w.num(1)});
    s.cmd(Cmd::ButtonUnderline, {g.w.num(3), g.w.num(1)});
  });
  ASSERT_TRUE(g.start());
  g.run(s);
  // Every button number used here is valid, so no alert is shown.
  EXPECT_TRUE(g.dialogs->alerts.empty());
  GameButton* three = g.win->GameButton(2);
  EXPECT_EQ(three->text(), "Drei");
  EXPECT_FALSE(three->isEnabled());
  EXPECT_TRUE(three->font().bold());
  EXPECT_TRUE(three->font().italic());
  EXPECT_TRUE(three->font().underline());
  EXPECT_FALSE(g.win->GameButton(1)->isVisible());
  EXPECT_FALSE(g.win->GameButton(0)->isVisible());
}

TEST(CommandWindow, InvalidButtonNumberEndsTheGame) {
  // Both 0 and 4 fall outside the card's buttons 1 to 3, and each ends the game.
  for (const double b : {0.0, 4.0}) {
    SCOPED_TRACE(b);
    WindowGame g;
    cardWithThreeButtons(g.w);
    const Script s = g.w.script([&](Script& s) { s.cmd(Cmd::ButtonPush, {g.w.num(b)}); });
    ASSERT_TRUE(g.start());
    EXPECT_THROW(g.run(s), EndException);
    EXPECT_FALSE(g.win->Running());
    // The explanation names the event location and the button number as an integer.
    EXPECT_EQ(g.explanation(), std::string("Event: ") + kLoc +
                                   "\nError: Invalid button number: " + std::to_string(int(b)));
  }
}

TEST(CommandWindow, ButtonPushRunsTheActionInsideTheCommand) {
  WindowGame g;
  Card& first = g.w.addCard();
  first.addButton("Go", 2).CompiledScript =
      g.w.script([&](Script& s) { s.SetNumberVariable("pushed", g.w.num(1)); });
  g.w.addCard();
  const Script s = g.w.script([&](Script& s) {
    // The push runs the button's script and its change to card 2 before the next command, so
    // "seen" reads 1 and the current card is already 2.
    s.cmd(Cmd::ButtonPush, {g.w.num(1)});
    s.SetNumberVariable("seen", g.w.numVar("pushed"));
    s.SetNumber(g.w.numVar("cardAfter"), g.w.numFn(NumFn0::CurrentCard));
  });
  ASSERT_TRUE(g.start());
  g.run(s);
  EXPECT_EQ(g.num("seen"), 1);
  EXPECT_EQ(g.num("cardAfter"), 2);
  EXPECT_EQ(g.win->CurrentCard(), 2);
}

TEST(CommandWindow, MasterTimerCommands) {
  WindowGame g;
  g.w.addCard();
  const Script tick = g.w.script([&](Script& s) {
    s.SetNumberVariable("ticks", g.w.expr(g.w.numVar("ticks"), '+', g.w.num(1)));
  });
  const Script other = g.w.script([&](Script& s) { s.cmd(Cmd::Nop); });
  const Script start = g.w.script([&](Script& s) {
    // A 60-tick period becomes 1000 ms; the command starts the timer and stores the script
    // together with kLoc as its location.
    s.cmd(Cmd::TimerScriptCmd, {g.w.num(60), tick});
  });
  const Script restart = g.w.script([&](Script& s) {
    s.cmd(Cmd::TimerScriptCmd, {g.w.num(120), other});
  });
  const Script period = g.w.script([&](Script& s) { s.cmd(Cmd::TimerPeriod, {g.w.numVar("p")}); });
  const Script off = g.w.script([&](Script& s) { s.cmd(Cmd::TimerOff); });
  const Script on = g.w.script([&](Script& s) { s.cmd(Cmd::TimerOn); });
  const Script stop = g.w.script([&](Script& s) { s.cmd(Cmd::TimerStop); });
  const Script fast = g.w.script([&](Script& s) {
    s.cmd(Cmd::TimerScriptCmd, {g.w.num(1), tick});
  });
  ASSERT_TRUE(g.start());
  QTimer* timer = g.win->MasterTimer();

  g.run(start);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 1000);
  EXPECT_EQ(g.win->Timers().TimerScript, tick.index());
  EXPECT_EQ(g.win->Timers().TimerLoc, kLoc);
  // A new start while running: new period and script, running again.
  g.run(restart);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 2000);
  EXPECT_EQ(g.win->Timers().TimerScript, other.index());

  // Periods in ticks become truncated milliseconds: 2.5 ticks is 41.67 ms, giving 41, while 0 and
  // negative periods give 0.
  const std::pair<double, int> periods[] = {{1, 16}, {0, 0}, {60, 1000}, {-5, 0}, {2.5, 41}};
  for (const auto& [ticks, ms] : periods) {
    g.win->globals().NumberVariables.at(g.w.numVarIndex("p")) = ticks;
    g.run(period);
    EXPECT_EQ(timer->interval(), ms) << ticks;
  }
  g.run(off);
  EXPECT_FALSE(timer->isActive());
  g.run(on);
  EXPECT_TRUE(timer->isActive());
  // Stop halts the timer and also clears the stored script to 0.
  g.run(stop);
  EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(g.win->Timers().TimerScript, 0u);

  // The timer runs its script until stopped.
  g.run(fast);
  QElapsedTimer clock;
  clock.start();
  while (g.num("ticks") < 2 && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  g.run(stop);
  EXPECT_GE(g.num("ticks"), 2);
  EXPECT_TRUE(g.dialogs->alerts.empty());
}

TEST(CommandWindow, TextWindowTitleTextAndSize) {
  WindowGame g;
  g.w.addCard();
  const Script sized = g.w.script([&](Script& s) {
    // Title, text, width and height; the second call gives only a width, and the window keeps its
    // width of 300.
    s.cmd(Cmd::ShowTextWindow, {g.w.text("Notes"), g.w.text("Line 1"), g.w.num(300), g.w.num(200)});
  });
  const Script three = g.w.script([&](Script& s) {
    s.cmd(Cmd::ShowTextWindow, {g.w.text("Again"), g.w.text("Line 2"), g.w.num(500)});
  });
  ASSERT_TRUE(g.start());
  g.run(sized);
  // Both calls reuse this one shared window, so the second call's title and text replace the
  // first's.
  TextWindow& tw = TextWindow::Shared(g.win);
  EXPECT_TRUE(tw.isVisible());
  EXPECT_EQ(tw.windowTitle(), "Notes");
  EXPECT_EQ(tw.EditField1->toPlainText(), "Line 1");
  EXPECT_EQ(tw.width(), 300);
  g.run(three);
  EXPECT_EQ(tw.windowTitle(), "Again");
  EXPECT_EQ(tw.EditField1->toPlainText(), "Line 2");
  EXPECT_EQ(tw.width(), 300);
  tw.close();
}

TEST(CommandWindow, OutsideActionsAreLoggedNotPerformed) {
  WindowGame g;
  g.w.addCard();
  g.w.addWav("ding.wav", 50);
  g.w.addSound("Ding", "ding.wav");
  const Script s = g.w.script([&](Script& s) {
    s.cmd(Cmd::Launch, {g.w.text("/")});
    s.cmd(Cmd::OpenURL, {g.w.text("https://example.org/")});
    s.cmd(Cmd::Beep);
    s.cmd(Cmd::Speak, {g.w.text("Hello there")});
    // The sound is registered as "Ding"; "ding", "Ding" and "DING" each give a logged sound
    // operation and no alert.
    s.cmd(Cmd::PlaySoundCmd, {g.w.text("ding")});
    s.cmd(Cmd::LoopSoundCmd, {g.w.text("Ding")});
    s.cmd(Cmd::StopSoundCmd, {g.w.text("DING")});
    // Without an argument the stop is logged as "stopall".
    s.cmd(Cmd::StopSoundCmd);
    s.cmd(Cmd::SetTitle, {g.w.text("Title")});
    // The fractional 80.7 becomes a top of 80.
    s.cmd(Cmd::MoveWindow, {g.w.num(120), g.w.num(80.7)});
    // With no interactive dialogs, the file prompt is logged with a null answer.
    s.SetString(g.w.textVar("file"), g.w.textFn(StrFn::ChooseFileToOpen, g.w.text("text")));
  });
  ASSERT_TRUE(g.start());
  // Speech is only logged, not performed.
  g.win->Speech()->SetPerform(false);
  g.run(s);
  EXPECT_TRUE(g.dialogs->alerts.empty());
  ASSERT_EQ(g.log.events("launch").size(), 1u);
  EXPECT_EQ(g.log.events("launch")[0]["path"], "/");
  ASSERT_EQ(g.log.events("openurl").size(), 1u);
  EXPECT_EQ(g.log.events("openurl")[0]["url"], "https://example.org/");
  EXPECT_EQ(g.log.events("beep").size(), 1u);
  ASSERT_EQ(g.log.events("speak").size(), 1u);
  EXPECT_EQ(g.log.events("speak")[0]["text"], "Hello there");
  std::vector<std::string> sounds;
  for (const QJsonObject& e : g.log.events("sound"))
    sounds.push_back(e["op"].toString().toStdString());
  EXPECT_EQ(sounds, (std::vector<std::string>{"play", "loop", "stop", "stopall"}));
  const auto prompts = g.log.events("prompt");
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0]["kind"], "openfile");
  EXPECT_TRUE(prompts[0]["answer"].isNull());
  EXPECT_EQ(g.win->windowTitle(), "Title");
  EXPECT_EQ(g.win->WindowLeft(), 120);
  EXPECT_EQ(g.win->WindowTop(), 80);
}

TEST(CommandWindow, GoCardAndQuit) {
  WindowGame g;
  g.w.addCard();
  g.w.addCard();
  g.w.CompiledGlobalScripts[GlobalCloseGame] =
      g.w.script([&](Script& s) { s.SetNumberVariable("closed", g.w.num(1)); });
  // Card 2.5 is truncated to card 2.
  const Script go = g.w.script([&](Script& s) { s.cmd(Cmd::GoCard, {g.w.num(2.5)}); });
  const Script quit = g.w.script([&](Script& s) {
    // Quit runs the game's close script and then throws EndException, so the next command never
    // sets "afterQuit".
    s.cmd(Cmd::Quit);
    s.SetNumberVariable("afterQuit", g.w.num(1));
  });
  ASSERT_TRUE(g.start());
  g.run(go);
  EXPECT_EQ(g.win->CurrentCard(), 2);
  EXPECT_THROW(g.run(quit), EndException);
  EXPECT_EQ(g.num("closed"), 1);
  EXPECT_EQ(g.num("afterQuit"), 0);
  EXPECT_FALSE(g.win->Running());
  EXPECT_TRUE(QuitRequested());
}

TEST(CommandWindow, GoCardOutOfRangeEndsTheGame) {
  WindowGame g;
  g.w.addCard();
  // The game has only one card, so card 2 is out of range.
  const Script go = g.w.script([&](Script& s) { s.cmd(Cmd::GoCard, {g.w.num(2)}); });
  ASSERT_TRUE(g.start());
  EXPECT_THROW(g.run(go), EndException);
  EXPECT_EQ(g.explanation(), std::string("Event: ") + kLoc + "\nError: Invalid card: 2");
  // The failed change leaves card 1 current.
  EXPECT_EQ(g.win->CurrentCard(), 1);
}

}  // namespace
}  // namespace qm::test
