#include "window/RuntimeMenu.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QTextCursor>
#include <QTextEdit>
#include <QVariant>
#include <exception>
#include <string>

#include "data/GameGlobals.h"
#include "platform/DialogTools.h"
#include "dialogs/NumberField.h"
#include "interpreter/Interpreter.h"
#include "platform/EventEdge.h"
#include "platform/QtText.h"
#include "platform/QuitRequest.h"
#include "window/GameWindow.h"
#include "window/SelectAllArea.h"

namespace qm {

namespace {

QAction* item(QMenu* menu, const char* name, const QString& text, const char* shortcut = nullptr) {
  QAction* a = menu->addAction(text);
  a->setObjectName(name);
  if (shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
  return a;
}

QAction* separator(QMenu* menu, const char* name) {
  QAction* a = menu->addSeparator();
  a->setObjectName(name);
  return a;
}

// Escape out of an open menu (and Alt alone) would leave the keyboard in the menu bar, where the
// next letter opens a menu instead of reaching the game or the text field. The bar never keeps
// the keyboard: menus open with the mouse, their shortcuts and Alt with a menu's letter.
class NoKeyboardModeStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_MenuBar_AltKeyNavigation) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// The game window a window of the dialog tools was made over: the game window passes itself as
// the parent of the prompts it asks for.
GameWindow* gameWindowOver(QWidget* window) {
  for (QWidget* w = window; w; w = w->parentWidget())
    if (auto* game = qobject_cast<GameWindow*>(w)) return game;
  return nullptr;
}

// How people name menus and items: without '&' marks, any letter case, "..." for "…".
QString plain(QString text) {
  text.remove('&');
  text.replace(QChar(0x2026), "...");
  return text.trimmed();
}

}  // namespace

RuntimeMenu::RuntimeMenu(QWidget* parent) : RuntimeMenu(parent, gameWindowOver(parent)) {}

RuntimeMenu::RuntimeMenu(QWidget* parent, GameWindow* game) : QMenuBar(parent), game_(game) {
  setNativeMenuBar(false);
  // The application's style, with the keyboard mode switched off; the bar owns it.
  auto* style = new NoKeyboardModeStyle(QApplication::style()->name());
  style->setParent(this);
  setStyle(style);
  FileMenu = addMenu(tr("&File"));
  FileMenu->setObjectName("FileMenu");
  FileNew = item(FileMenu, "FileNew", tr("New"), "Ctrl+N");
  FileOpen = item(FileMenu, "FileOpen", QString::fromUtf8("Open\u2026"), "Ctrl+O");
  FileBarOne = separator(FileMenu, "FileBarOne");
  FileClose = item(FileMenu, "FileClose", tr("Close"), "Ctrl+W");
  FileSave = item(FileMenu, "FileSave", tr("Save"), "Ctrl+S");
  UntitledMenu1 = separator(FileMenu, "UntitledMenu1");
  FileQuit = item(FileMenu, "FileQuit", tr("Quit"), "Ctrl+Q");
  FileQuit->setMenuRole(QAction::QuitRole);

  EditMenu = addMenu(tr("&Edit"));
  EditMenu->setObjectName("EditMenu");
  EditUndo = item(EditMenu, "EditUndo", tr("Undo"), "Ctrl+Z");
  UntitledMenu0 = separator(EditMenu, "UntitledMenu0");
  EditCut = item(EditMenu, "EditCut", tr("Cut"), "Ctrl+X");
  EditCopy = item(EditMenu, "EditCopy", tr("Copy"), "Ctrl+C");
  EditPaste = item(EditMenu, "EditPaste", tr("Paste"), "Ctrl+V");
  EditClear = item(EditMenu, "EditClear", tr("Delete"));
  EditSelectAll = item(EditMenu, "EditSelectAll", tr("Select All"), "Ctrl+A");

  GameMenu = addMenu(QString());
  GameMenu->setObjectName("GameMenu");
  UntitledMenu6 = item(GameMenu, "UntitledMenu6", QString());
  UntitledMenu6->setVisible(false);  // an item without text is not shown

  HelpMenu = addMenu(tr("&Help"));
  HelpMenu->setObjectName("HelpMenu");
  GameHelp = item(HelpMenu, "GameHelp", QString(), "Ctrl+?");
  AboutGame = item(HelpMenu, "AboutGame", QString());
  AboutGame->setMenuRole(QAction::AboutRole);

  // Quit from any window of the player takes the game window's quit path.
  connect(FileQuit, &QAction::triggered, this, [this] {
    AtEventEdge("App.FileQuit", [this] {
      if (GameWindow* w = game_.data())
        w->FileQuit_Action();
      else
        RequestQuit(0);
    });
  });
  connectActions();
}

void RuntimeMenu::SetGameWindow(GameWindow* game) {
  game_ = game;
}

GameWindow* RuntimeMenu::game() const {
  GameWindow* w = game_.data();
  return w && w->hasInterpreter() ? w : nullptr;
}

bool RuntimeMenu::onGameWindow() const {
  GameWindow* w = game_.data();
  return w && parentWidget() == w;
}

void RuntimeMenu::connectActions() {
  // The application's items act from the menu bar of every window of the player.
  auto app = [this](QAction* action, const char* place, void (WindowMenus::*handler)()) {
    connect(action, &QAction::triggered, this, [this, place, handler] {
      AtEventEdge(place, [this, handler] {
        if (GameWindow* w = game()) (w->Menus().*handler)();
      });
    });
  };
  // The game window's own items act only from its menu bar.
  auto own = [this](QAction* action, const char* place, void (WindowMenus::*handler)()) {
    connect(action, &QAction::triggered, this, [this, place, handler] {
      AtEventEdge(place, [this, handler] {
        if (GameWindow* w = game(); w && onGameWindow()) (w->Menus().*handler)();
      });
    });
  };
  app(FileNew, "App.FileNew", &WindowMenus::FileNew_Action);
  app(FileOpen, "App.FileOpen", &WindowMenus::FileOpen_Action);
  own(FileSave, "GameWindow.FileSave", &WindowMenus::FileSave_Action);
  own(GameHelp, "GameWindow.GameHelp", &WindowMenus::GameHelp_Action);
  // The window's handler and the application's both show the About window; it is one window,
  // shown once.
  app(AboutGame, "App.AboutGame", &WindowMenus::AboutGame_Action);

  auto edit = [this](QAction* action, EditCommand command) {
    connect(action, &QAction::triggered, this,
            [command] { AtEventEdge("App.Edit", [command] { RunEditCommand(command); }); });
  };
  edit(EditUndo, EditCommand::Undo);
  edit(EditCut, EditCommand::Cut);
  edit(EditCopy, EditCommand::Copy);
  edit(EditPaste, EditCommand::Paste);
  edit(EditClear, EditCommand::Clear);
  edit(EditSelectAll, EditCommand::SelectAll);

  // Items are enabled each time a menu is about to show.
  for (QMenu* menu : {FileMenu, EditMenu, GameMenu, HelpMenu})
    connect(menu, &QMenu::aboutToShow, this, [this] {
      AtEventEdge("App.EnableMenuItems", [this] {
        if (GameWindow* w = game()) w->Menus().Event_EnableMenuItems(*this);
      });
    });
}

void RuntimeMenu::RunEditCommand(EditCommand command) {
  QWidget* focus = QApplication::focusWidget();
  if (auto* area = qobject_cast<SelectAllArea*>(focus); area && command == EditCommand::SelectAll) {
    area->SelectAll();
    return;
  }
  if (auto* field = qobject_cast<SelectAllField*>(focus);
      field && command == EditCommand::SelectAll) {
    field->SelectAll();
    return;
  }
  // Toolkit editing of the focused text control.
  auto apply = [command](auto* text, auto removeSelection) {
    switch (command) {
      case EditCommand::Undo: text->undo(); break;
      case EditCommand::Cut: text->cut(); break;
      case EditCommand::Copy: text->copy(); break;
      case EditCommand::Paste: text->paste(); break;
      case EditCommand::Clear:
        if (!text->isReadOnly()) removeSelection(text);
        break;
      case EditCommand::SelectAll: text->selectAll(); break;
    }
  };
  auto removeCursorSelection = [](auto* text) {
    QTextCursor c = text->textCursor();
    c.removeSelectedText();
    text->setTextCursor(c);
  };
  if (auto* text = qobject_cast<QTextEdit*>(focus))
    apply(text, removeCursorSelection);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
    apply(plain, removeCursorSelection);
  else if (auto* line = qobject_cast<QLineEdit*>(focus))
    apply(line, [](QLineEdit* l) {
      if (l->hasSelectedText()) l->del();
    });
}

void RuntimeMenu::Shape(const GameGlobals& g) {
  FileNew->setVisible(g.HasNewMenu);
  FileOpen->setVisible(g.HasOpenSaveMenus);
  FileSave->setVisible(g.HasOpenSaveMenus);
  FileBarOne->setVisible(g.HasNewMenu || g.HasOpenSaveMenus);
  GameMenu->menuAction()->setVisible(g.HasGameMenu);
  if (g.HasGameMenu) GameMenu->setTitle(captionText(g.GameMenuName));
  NameGameItems(g.thegamename);
}

void RuntimeMenu::NameGameItems(const std::string& gameName) {
  const QString name = captionText(gameName);
  AboutGame->setText(QStringLiteral("About ") + name + QChar(0x2026));
  GameHelp->setText(name + QStringLiteral(" Help"));
}

void RuntimeMenu::applySettings() {
  GameWindow* w = game_.data();
  if (!w) return;
  Shape(w->globals());
  setVisible(!w->globals().hidemenubar);
}

QAction* RuntimeMenu::AppendGameItem(const QMGameMenuItem& menuItem) {
  QAction* a = GameMenu->addAction(captionText(menuItem.text));
  a->setVisible(!menuItem.text.empty());
  if (!menuItem.shortcut.empty())
    a->setShortcut(QKeySequence("Ctrl+" + QString::fromStdString(menuItem.shortcut)));
  a->setData(QVariant::fromValue(menuItem.compiledScript));
  const std::string text = menuItem.text;
  const uint32_t script = menuItem.compiledScript;
  connect(a, &QAction::triggered, this, [this, text, script] {
    GameWindow* w = game();
    if (!w) return;
    // A failure outside the item's script is a script error of the running location: it ends
    // the game.
    AtEventEdge([w, &text, script] { w->Menus().GameMenuItem_Action(text, script); },
                [w](std::exception_ptr error) {
                  w->interpreter().ShowError(
                      w->interpreter().ScriptLocation(), 0,
                      DialogTools::ErrorToString(error) + " (QMGameMenuItem.Action)");
                });
  });
  return a;
}

QMenu* RuntimeMenu::findMenu(const QString& title) const {
  for (QAction* a : actions())
    if (a->menu() && plain(a->text()).compare(plain(title), Qt::CaseInsensitive) == 0)
      return a->menu();
  return nullptr;
}

QAction* RuntimeMenu::findItem(const QString& menuTitle, const QString& itemText) const {
  QMenu* menu = findMenu(menuTitle);
  if (!menu) return nullptr;
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && plain(a->text()).compare(plain(itemText), Qt::CaseInsensitive) == 0)
      return a;
  return nullptr;
}

bool RuntimeMenu::MenuBarHidden() const {
  GameWindow* w = game_.data();
  return w && w->globals().hidemenubar;
}

}  // namespace qm
