#pragma once
// The game window's menus: its menu bar and what the menu actions do in the game (the File and
// Help items' global scripts, About, the game menu's items, the menu numbers of buttons and click
// areas), and the enabling of the items before a menu of any of the player's bars shows. The
// window tells it how a script runs, how the game ends and how the About window shows.
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace qm {

class GameWindow;
class RuntimeMenu;
struct GameGlobals;

class WindowMenus {
 public:
  struct Actions {
    std::function<GameGlobals&()> settings;
    // Runs a script slot under a location.
    std::function<void(uint32_t, const std::string&)> run;
    std::function<void()> closeGame;
    std::function<void()> about;
  };
  // The bar is made as window's own menu bar, acting on game.
  WindowMenus(QWidget& window, GameWindow& game);
  void SetActions(Actions actions) { actions_ = std::move(actions); }

  RuntimeMenu* Bar() const { return bar_; }

  // Menu actions by number (buttons and click areas): 0 New, 1 Open, 2 Save, 3 Close (the game
  // ends), 4 About; other numbers do nothing.
  void HandleDoMenu(int64_t n);
  void FileNew_Action();
  void FileOpen_Action();
  void FileSave_Action();
  void GameHelp_Action();
  void AboutGame_Action();
  void GameMenuItem_Action(const std::string& text, uint32_t script);
  // Before a menu of bar shows.
  void Event_EnableMenuItems(RuntimeMenu& bar);

 private:
  void runGlobal(int slot);

  RuntimeMenu* bar_;
  Actions actions_;
};

}  // namespace qm
