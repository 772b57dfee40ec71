/*
 * Routes the File and Game menu commands, and HandleDoMenu's numbered requests, to the game's
 * global scripts through actions_, and decides which menu items are enabled. Script slots are read
 * with at(), so a slot past CompiledGlobalScripts throws std::out_of_range. Event_EnableMenuItems
 * first enables the application's items, then derives the Edit items from the focused text
 * control, then applies the game's menu flags inside an event edge.
 */
#include "window/WindowMenus.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "data/GameGlobals.h"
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
  // A focus widget in another window, such as a dialog, counts only if it belongs to this game
  // window; otherwise every Edit item below is disabled.
  if (focus && focus->window() != bar.window() && OwningGameWindow(*focus) != bar.window())
    focus = nullptr;
  bool editable = false, selection = false, undo = false, selectAll = false;
  // SelectAllArea is a QTextEdit, so it must be tested first or the generic branch would always
  // enable Select All for it.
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
  // Paste needs both an editable control and non-empty clipboard text.
  const bool pasteable = editable && clipboard && !clipboard->text().isEmpty();
  bar.EditUndo->setEnabled(undo);
  bar.EditCut->setEnabled(editable && selection);
  bar.EditCopy->setEnabled(selection);
  bar.EditPaste->setEnabled(pasteable);
  bar.EditClear->setEnabled(editable && selection);
  bar.EditSelectAll->setEnabled(selectAll);
}
}  // namespace

WindowMenus::WindowMenus(QWidget& window, GameWindow& game)
    : bar_(new RuntimeMenu(&window, &game)) {}

void WindowMenus::runGlobal(int slot) {
  const std::string location = globalSlotLocation(slot);
  actions_.run(actions_.settings().CompiledGlobalScripts.at(size_t(slot)), location);
}

void WindowMenus::HandleDoMenu(int64_t n) {
  const auto& scripts = actions_.settings().CompiledGlobalScripts;
  // Only 0 to 4 do anything; for example, 2 runs the save slot under its slot location, while 0
  // and 1 run under the fixed event texts.
  switch (n) {
    case 0: actions_.run(scripts.at(GlobalNewGame), kNewGameMenuEvent); break;
    case 1: actions_.run(scripts.at(GlobalOpenGameMenu), kOpenGameMenuEvent); break;
    case 2: runGlobal(GlobalSaveGame); break;
    case 3: actions_.closeGame(); break;
    case 4: actions_.about(); break;
    default: break;
  }
}

void WindowMenus::FileNew_Action() {
  runGlobal(GlobalNewGame);
}

void WindowMenus::FileOpen_Action() {
  runGlobal(GlobalOpenGameMenu);
}

void WindowMenus::FileSave_Action() {
  runGlobal(GlobalSaveGame);
}

void WindowMenus::GameHelp_Action() {
  runGlobal(GlobalGameHelp);
}

void WindowMenus::AboutGame_Action() {
  actions_.about();
}

void WindowMenus::GameMenuItem_Action(const std::string& text, uint32_t script) {
  // A menu item titled "Inventory" runs its script at location "Inventory Menu Item".
  const std::string location = text + " Menu Item";
  actions_.run(script, location);
}

void WindowMenus::Event_EnableMenuItems(RuntimeMenu& bar) {
  const GameGlobals& g = actions_.settings();
  // The application's part.
  bar.AboutGame->setEnabled(true);
  bar.NameGameItems(g.thegamename);
  bar.FileNew->setEnabled(true);
  bar.FileQuit->setEnabled(true);
  bar.FileOpen->setEnabled(true);
  enableEditItems(bar);
  // The window's part; its failures are shown and the menu still opens.
  AtEventEdge("GameWindow.EnableMenuItems", [&] {
    if (g.HasNewMenu) bar.FileNew->setEnabled(true);
    // FileSave is enabled only here, so without HasOpenSaveMenus it keeps whatever state it had.
    if (g.HasOpenSaveMenus) {
      bar.FileOpen->setEnabled(true);
      bar.FileSave->setEnabled(true);
    }
  });
}

}  // namespace qm
