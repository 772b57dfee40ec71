#pragma once
// The player's menu bar: File, Edit, the game's own menu and Help. Every window of the player
// carries one (the game window, the desktop shield, the prompt, the About window and the text
// window); the bar is hidden in all of them when the game hides the menu bar.
#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <string>

class QAction;
class QMenu;

namespace qm {

class GameWindow;
struct GameGlobals;
struct QMGameMenuItem;

class RuntimeMenu : public QMenuBar {
  Q_OBJECT
 public:
  // A bar of a window of game (nullptr until the game window exists: the desktop shield's).
  RuntimeMenu(QWidget* parent, GameWindow* game);
  // A bar of a window the dialog tools make (parent), for the game window that window was made
  // over (none: no game).
  explicit RuntimeMenu(QWidget* parent = nullptr);
  // The game window the items act on.
  void SetGameWindow(GameWindow* game);

  QMenu* FileMenu = nullptr;
  QAction* FileNew = nullptr;
  QAction* FileOpen = nullptr;
  QAction* FileBarOne = nullptr;
  QAction* FileClose = nullptr;
  QAction* FileSave = nullptr;
  QAction* UntitledMenu1 = nullptr;
  QAction* FileQuit = nullptr;

  QMenu* EditMenu = nullptr;
  QAction* EditUndo = nullptr;
  QAction* UntitledMenu0 = nullptr;
  QAction* EditCut = nullptr;
  QAction* EditCopy = nullptr;
  QAction* EditPaste = nullptr;
  QAction* EditClear = nullptr;
  QAction* EditSelectAll = nullptr;

  QMenu* GameMenu = nullptr;
  QAction* UntitledMenu6 = nullptr;

  QMenu* HelpMenu = nullptr;
  QAction* GameHelp = nullptr;
  QAction* AboutGame = nullptr;

  // Start-up shaping from the game's settings: which File items and whether the game menu show,
  // and the game menu's title.
  void Shape(const GameGlobals& g);
  // "About " + name + "…" and name + " Help".
  void NameGameItems(const std::string& gameName);
  // Visibility and shaping from the running game's settings (nothing before a game is loaded).
  void applySettings();
  // Appends a game menu item after the placeholder.
  QAction* AppendGameItem(const QMGameMenuItem& item);

  // A menu by title and an item by text, as people name them: '&' marks and letter case are
  // ignored, and "..." stands for the ellipsis character.
  QMenu* findMenu(const QString& title) const;
  QAction* findItem(const QString& menuTitle, const QString& itemText) const;

  // True when the bar's game hides the menu bar.
  bool MenuBarHidden() const;

  // The Edit items act on the focused text control; Select All on the game's text area goes
  // through its DoSelectAll.
  enum class EditCommand { Undo, Cut, Copy, Paste, Clear, SelectAll };
  static void RunEditCommand(EditCommand command);

 private:
  // Connects the items to the game window's and the application's handlers.
  void connectActions();
  // The game window once it runs a game, else nullptr.
  GameWindow* game() const;
  // This bar is the game window's own.
  bool onGameWindow() const;

  QPointer<GameWindow> game_;
};

}  // namespace qm
