// The menu actions of the game window and the application: the File items' global scripts,
// Help, About, the game menu's items, HandleDoMenu for buttons and click areas, and the enabling
// of the items before a menu shows.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "dialogs/GameAbout.h"
#include "platform/EventEdge.h"
#include "window/GameWindow.h"
#include "window/RuntimeMenu.h"
#include "window/SelectAllArea.h"
#include "window/WindowZoom.h"

namespace qm {

namespace {
// HandleDoMenu's texts for the new and open scripts differ from the menu items' texts.
constexpr const char* kNewGameMenuEvent = "Global New Game Menu Event";
constexpr const char* kOpenGameMenuEvent = "Global Open Game Menu Event";

// Enables the Edit items for the focused text control, as the toolkit's text controls do.
void enableEditItems(RuntimeMenu& bar) {
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus->window() != bar.window() && OwningGameWindow(*focus) != bar.window())
    focus = nullptr;
  bool editable = false, selection = false, undo = false, selectAll = false;
  if (auto* area = qobject_cast<SelectAllArea*>(focus)) {
    editable = !area->isReadOnly();
    selection = area->textCursor().hasSelection();
    undo = editable && area->document()->isUndoAvailable();
    selectAll = area->hasEditFocus();
  } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
    editable = !text->isReadOnly();
    selection = text->textCursor().hasSelection();
    undo = editable && text->document()->isUndoAvailable();
    selectAll = true;
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
    editable = !plain->isReadOnly();
    selection = plain->textCursor().hasSelection();
    undo = editable && plain->document()->isUndoAvailable();
    selectAll = true;
  } else if (auto* line = qobject_cast<QLineEdit*>(focus)) {
    editable = !line->isReadOnly();
    selection = line->hasSelectedText();
    undo = editable && line->isUndoAvailable();
    selectAll = true;
  }
  const QClipboard* clipboard = QApplication::clipboard();
  const bool pasteable = editable && clipboard && !clipboard->text().isEmpty();
  bar.EditUndo->setEnabled(undo);
  bar.EditCut->setEnabled(editable && selection);
  bar.EditCopy->setEnabled(selection);
  bar.EditPaste->setEnabled(pasteable);
  bar.EditClear->setEnabled(editable && selection);
  bar.EditSelectAll->setEnabled(selectAll);
}
}  // namespace

void GameWindow::HandleDoMenu(int64_t n) {
  const auto& scripts = globals().CompiledGlobalScripts;
  switch (n) {
    case 0: runScript(scripts.at(GlobalNewGame), kNewGameMenuEvent); break;
    case 1: runScript(scripts.at(GlobalOpenGameMenu), kOpenGameMenuEvent); break;
    case 2: {
      const std::string location = globalSlotLocation(GlobalSaveGame);
      runScript(scripts.at(GlobalSaveGame), location);
      break;
    }
    case 3: CloseUpGame(true); break;
    case 4: GameMethods::AboutWindow(globals().AboutTXT, this); break;
    default: break;
  }
}

void GameWindow::FileNew_Action() {
  const std::string location = globalSlotLocation(GlobalNewGame);
  runScript(globals().CompiledGlobalScripts.at(GlobalNewGame), location);
}

void GameWindow::FileOpen_Action() {
  const std::string location = globalSlotLocation(GlobalOpenGameMenu);
  runScript(globals().CompiledGlobalScripts.at(GlobalOpenGameMenu), location);
}

void GameWindow::FileSave_Action() {
  const std::string location = globalSlotLocation(GlobalSaveGame);
  runScript(globals().CompiledGlobalScripts.at(GlobalSaveGame), location);
}

void GameWindow::GameHelp_Action() {
  const std::string location = globalSlotLocation(GlobalGameHelp);
  runScript(globals().CompiledGlobalScripts.at(GlobalGameHelp), location);
}

void GameWindow::AboutGame_Action() {
  GameMethods::AboutWindow(globals().AboutTXT, this);
}

void GameWindow::GameMenuItem_Action(const std::string& text, uint32_t script) {
  const std::string location = text + " Menu Item";
  runScript(script, location);
}

void GameWindow::Event_EnableMenuItems(RuntimeMenu& bar) {
  // The application's part.
  bar.AboutGame->setEnabled(true);
  bar.NameGameItems(globals().thegamename);
  bar.FileNew->setEnabled(true);
  bar.FileQuit->setEnabled(true);
  bar.FileOpen->setEnabled(true);
  enableEditItems(bar);
  // The window's part; its failures are shown and the menu still opens.
  AtEventEdge("GameWindow.EnableMenuItems", [&] {
    if (globals().HasNewMenu) bar.FileNew->setEnabled(true);
    if (globals().HasOpenSaveMenus) {
      bar.FileOpen->setEnabled(true);
      bar.FileSave->setEnabled(true);
    }
  });
}

}  // namespace qm
