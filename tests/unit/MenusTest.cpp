// The menu bar's actions: the File items' and Help's global scripts with their locations, the
// About window, the game menu's items, HandleDoMenu, the enabling texts, and Edit on the text
// field.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTextCursor>
#include <QTimer>
#include <string>
#include <vector>

#include "interpreter/Interpreter.h"
#include "tests/unit/KeyInputSupport.h"
#include "tests/unit/ShellTestSupport.h"
#include "window/GameButton.h"
#include "window/RuntimeMenu.h"
#include "window/SelectAllArea.h"

namespace qm::test {
namespace {

// MenuGame starts a game named Castle with New, Open/Save and game menus. Each global script and
// the Fireball item append a mark to the "trace" text variable, and the card's close script
// appends c1. The constructor then waits until the startup scripts have run before turning tracing
// on.
struct MenuGame {
  DialogsScope dialogs;
  LogCapture log;
  GameWriter w;
  StartedGame game;
  GameWindow* win = nullptr;
  MenuGame() {
    w.thegamename = "Castle";
    w.AboutTXT = "A game about a castle.";
    w.HasNewMenu = true;
    w.HasOpenSaveMenus = true;
    w.HasGameMenu = true;
    w.GameMenuName = "Spells";
    // Each of these slots gets a script that traces "g" plus its own slot number, so the trace
    // shows which slot ran.
    for (int slot : {GlobalNewGame, GlobalOpenGameMenu, GlobalSaveGame, GlobalGameHelp})
      w.CompiledGlobalScripts[size_t(slot)] = traceScript(w, "g" + std::to_string(slot));
    // The close-game slot traces "g1", so "c1 g1" in the trace shows the card's close script ran
    // before it.
    w.CompiledGlobalScripts[GlobalCloseGame] = traceScript(w, "g1");
    w.addMenuItem("Fireball", "F", traceScript(w, "fireball"));
    Card& c = w.addCard();
    c.RTFText = "{\\rtf1\\ansi Name:}";
    c.addButton("OK");
    c.CompiledScripts[CardClose] = traceScript(w, "c1");
    win = game.start(w);
    // When the game fails to start, win stays null, and every test asserts on that before touching
    // the window.
    if (!win) return;
    QElapsedTimer clock;
    clock.start();
    // Waits up to five seconds for the script timer to go idle, serving events 10 ms at a time, so
    // startup scripts add nothing to the trace or the log.
    while (win->ScriptTimer()->isActive() && clock.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Tracing is turned on only now, so locations() sees just the commands the test itself causes.
    win->interpreter().SetTrace(true);
  }
  RuntimeMenu& menu() const { return *win->Menu(); }
  // at() throws if the "trace" variable's index is out of range, rather than reading past the
  // vector.
  std::string& trace() { return win->globals().StringVariables.at(w.textVarIndex("trace")); }
  std::vector<std::string> locations() const {
    std::vector<std::string> out;
    // Each traced command logs a "cmd" event, and its "loc" field names the place the script ran
    // under.
    for (const QJsonObject& e : log.events("cmd")) out.push_back(e["loc"].toString().toStdString());
    return out;
  }
};

TEST(Menus, ItemsRunTheirScriptsUnderTheirLocations) {
  MenuGame g;
  ASSERT_NE(g.win, nullptr);
  RuntimeMenu& m = g.menu();
  m.FileNew->trigger();
  m.FileOpen->trigger();
  m.FileSave->trigger();
  m.GameHelp->trigger();
  m.FileClose->trigger();  // nothing in the game window
  // Index 1, because index 0 is the hidden placeholder item.
  m.GameMenu->actions().at(1)->trigger();
  EXPECT_EQ(g.trace(), "g14 g15 g16 g18 fireball ");
  // Triggered from the menu, New and Open report "Script" locations, while HandleDoMenu reports
  // them as "Menu Event". Save and Help read "Menu Event" both ways.
  EXPECT_EQ(g.locations(),
            (std::vector<std::string>{"Global New Game Script", "Global Open Game Script",
                                      "Global Save Game Menu Event", "Global Game Help Menu Event",
                                      "Fireball Menu Item"}));
  EXPECT_TRUE(g.dialogs->alerts.empty());

  m.AboutGame->trigger();
  const auto abouts = g.log.events("dialog");
  ASSERT_EQ(abouts.size(), 1u);  // one About window, shown once
  EXPECT_EQ(abouts[0]["kind"], "about");
  EXPECT_EQ(abouts[0]["message"], "A game about a castle.");
}

TEST(Menus, HandleDoMenuByNumber) {
  MenuGame g;
  ASSERT_NE(g.win, nullptr);
  // Numbers 0, 1 and 2 run New, Open and Save. Numbers 5 and -1 run nothing, as the trace shows.
  for (int64_t n : {0, 1, 2, 5, -1}) g.win->Menus().HandleDoMenu(n);
  EXPECT_EQ(g.trace(), "g14 g15 g16 ");
  EXPECT_EQ(g.locations(),
            (std::vector<std::string>{"Global New Game Menu Event", "Global Open Game Menu Event",
                                      "Global Save Game Menu Event"}));
  // Number 4 opens the About window without running any script.
  g.win->Menus().HandleDoMenu(4);
  ASSERT_EQ(g.log.events("dialog").size(), 1u);
  EXPECT_EQ(g.log.events("dialog")[0]["kind"], "about");
  // 3 ends the game with its close scripts.
  EXPECT_THROW(g.win->Menus().HandleDoMenu(3), EndException);
  EXPECT_EQ(g.trace(), "g14 g15 g16 c1 g1 ");
  EXPECT_FALSE(g.win->Running());
}

TEST(Menus, EnablingSetsTheNamedTexts) {
  MenuGame g;
  ASSERT_NE(g.win, nullptr);
  RuntimeMenu& m = g.menu();
  // The texts are blanked and About is disabled first, so the checks below can only pass if
  // aboutToShow sets them again.
  m.AboutGame->setText("");
  m.GameHelp->setText("");
  m.AboutGame->setEnabled(false);
  emit m.HelpMenu->aboutToShow();
  EXPECT_EQ(m.AboutGame->text(), QString::fromUtf8("About Castle\u2026"));
  EXPECT_EQ(m.GameHelp->text(), "Castle Help");
  EXPECT_TRUE(m.AboutGame->isEnabled());
  emit m.FileMenu->aboutToShow();
  for (QAction* a : {m.FileNew, m.FileOpen, m.FileSave, m.FileQuit}) EXPECT_TRUE(a->isEnabled());
}

TEST(Menus, ItemsWithoutTextStayInTheMenuButAreNotShown) {
  DialogsScope dialogs;
  GameWriter w;
  w.HasGameMenu = true;
  w.GameMenuName = "Spells";
  w.addMenuItem("");
  w.addMenuItem("Fireball");
  w.addCard();
  StartedGame game;
  GameWindow* win = game.start(w);
  ASSERT_NE(win, nullptr);
  const QList<QAction*> items = win->Menu()->GameMenu->actions();
  // The placeholder, the empty item and Fireball, in the order of the data file.
  ASSERT_EQ(items.size(), 3);
  // The placeholder comes before the data file's items.
  EXPECT_EQ(items[0], win->Menu()->UntitledMenu6);
  EXPECT_FALSE(items[0]->isVisible());
  // The item with empty text stays in the list but is hidden.
  EXPECT_FALSE(items[1]->isVisible());
  EXPECT_TRUE(items[2]->isVisible());
  EXPECT_EQ(items[2]->text(), "Fireball");
}

TEST(Menus, AmpersandsInGameTextsShowAsWritten) {
  // Qt reads a single '&' as a shortcut mark and hides it; the game's texts double it.
  DialogsScope dialogs;
  GameWriter w;
  w.thegamename = "Rock & Roll";
  w.HasGameMenu = true;
  w.GameMenuName = "Salt & Pepper";
  w.addMenuItem("Fish & Chips");
  w.addCard().addButton("Yes & No");
  StartedGame game;
  GameWindow* win = game.start(w);
  ASSERT_NE(win, nullptr);
  RuntimeMenu& m = *win->Menu();
  emit m.HelpMenu->aboutToShow();
  EXPECT_EQ(m.AboutGame->text(), QString::fromUtf8("About Rock && Roll\u2026"));
  EXPECT_EQ(m.GameHelp->text(), "Rock && Roll Help");
  EXPECT_EQ(m.GameMenu->title(), "Salt && Pepper");
  EXPECT_EQ(m.GameMenu->actions().at(1)->text(), "Fish && Chips");
  EXPECT_EQ(win->GameButton(0)->text(), "Yes && No");
  // Captions set at run time are doubled the same way.
  win->Buttons().SetButtonCaption(0, "Up & Down");
  EXPECT_EQ(win->GameButton(0)->text(), "Up && Down");
}

TEST(Menus, EditCommandsWorkOnTheFocusedTextField) {
  MenuGame g;
  ASSERT_NE(g.win, nullptr);
  SelectAllArea* field = g.win->GameField();
  g.win->activateWindow();
  // The field can take focus only once the window is active.
  ASSERT_TRUE(serveEventsUntil([&] { return g.win->isActiveWindow(); }));
  // Input mode makes the field editable and focuses it.
  g.win->TextField().EnterInputMode();
  ASSERT_EQ(QApplication::focusWidget(), field);
  keyClicks(field, "Robin");
  RuntimeMenu& m = g.menu();
  emit m.EditMenu->aboutToShow();
  EXPECT_TRUE(m.EditSelectAll->isEnabled());
  // Copy needs a selection.
  EXPECT_FALSE(m.EditCopy->isEnabled());  // nothing selected
  m.EditSelectAll->trigger();
  EXPECT_EQ(field->textCursor().selectedText(), "Robin");
  emit m.EditMenu->aboutToShow();
  EXPECT_TRUE(m.EditCut->isEnabled());
  m.EditClear->trigger();
  // Clear removes only the typed name, leaving the card's own "Name:" text.
  EXPECT_EQ(field->toPlainText(), "Name:");
  // Read-only again: Select All takes the whole text, and nothing can be cut.
  keyClick(field, Qt::Key_Return, Qt::NoModifier, "\r");
  m.EditSelectAll->trigger();
  // Selection starting at 0 means Select All now covers the card's text too.
  EXPECT_EQ(field->textCursor().selectionStart(), 0);
  emit m.EditMenu->aboutToShow();
  EXPECT_FALSE(m.EditCut->isEnabled());
  EXPECT_TRUE(m.EditCopy->isEnabled());
}

}  // namespace
}  // namespace qm::test
