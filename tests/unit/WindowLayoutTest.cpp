// The game window as built and as start-up shapes it: size codes, controls, frame, menus,
// placement.
#include <gtest/gtest.h>
#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include "dialogs/Prompter.h"
#include "interpreter/Interpreter.h"
#include "tests/unit/ShellTestSupport.h"
#include "window/GameButton.h"
#include "window/GameCanvas.h"
#include "window/MoviePlayer.h"
#include "window/RuntimeMenu.h"
#include "window/SelectAllArea.h"
#include "window/WindowSizes.h"

namespace qm::test {
namespace {

void oneCard(GameWriter& w) {
  w.addCard();
}

struct SizeCase {
  int code;
  int width, height;
  int64_t pictureHeight;
  bool buttonsShown;
  QRect field;
};

// Each size code starts its own one-card game and must match its row for content size, picture
// height, field geometry and button visibility, with no alert raised. Codes 10 and 255 must give
// code 1's row exactly.
TEST(WindowLayout, SizeCodesGiveWindowPictureAndTextArea) {
  const SizeCase cases[] = {
      {0, 508, 295, 225, true, {258, 6, 244, 223}},
      {1, 550, 361, 291, true, {279, 6, 265, 289}},
      {2, 638, 385, 315, true, {323, 6, 309, 313}},
      {3, 800, 431, 361, true, {404, 6, 390, 359}},
      {4, 640, 480, 480, false, {324, 6, 310, 408}},
      {5, 800, 600, 600, false, {404, 6, 390, 528}},
      {6, 1024, 768, 768, false, {516, 6, 502, 696}},
      {7, 640, 400, 400, false, {324, 6, 310, 328}},
      {8, 800, 500, 500, false, {404, 6, 390, 428}},
      {9, 1024, 640, 640, false, {516, 6, 502, 568}},
      // Codes outside 0 to 9 run as code 1.
      {10, 550, 361, 291, true, {279, 6, 265, 289}},
      {255, 550, 361, 291, true, {279, 6, 265, 289}},
  };
  // A fresh dialogs scope, writer and started game for each code, so nothing from one code's
  // window reaches the next.
  for (const SizeCase& c : cases) {
    SCOPED_TRACE("size code " + std::to_string(c.code));
    DialogsScope dialogs;
    GameWriter w;
    w.WindowSize = uint8_t(c.code);
    oneCard(w);
    StartedGame game;
    GameWindow* win = game.start(w);
    ASSERT_NE(win, nullptr);
    // The card has no buttons: where buttons can show, their two rows are cut off the window.
    const int height = c.buttonsShown ? c.height - 60 : c.height;
    // For example, code 1 expects 550 by 361 - 60 = 301, while code 4 shows no buttons and keeps
    // 640 by 480.
    EXPECT_EQ(win->ContentSize(), QSize(c.width, height));
    // grab() renders the content widget, so this checks the painted size as well as the size the
    // window reports.
    EXPECT_EQ(win->Content()->grab().size(), QSize(c.width, height));
    EXPECT_EQ(win->View().PictureHeight, c.pictureHeight);
    EXPECT_EQ(win->GameField()->geometry(), c.field);
    // The `<< i` names the failing button; all eight follow one flag per code.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(!win->GameButton(i)->isHidden(), c.buttonsShown) << i;
    EXPECT_TRUE(dialogs->alerts.empty());
  }
}

// Both offset tables return 0 for an index outside them, both below (-1) and above (12).
// ContentSizeFor and PictureHeightFor agree with the rows above: code 6 gives 1024x768 and code 2
// a 315 picture.
TEST(WindowLayout, OffsetTablesAndOtherCodes) {
  EXPECT_EQ(GameMethods::GetWidthOffset(6), 237);
  EXPECT_EQ(GameMethods::GetHeightOffset(0), -66);
  EXPECT_EQ(GameMethods::GetWidthOffset(-1), 0);
  EXPECT_EQ(GameMethods::GetHeightOffset(12), 0);
  EXPECT_EQ(ContentSizeFor(6), QSize(1024, 768));
  EXPECT_EQ(PictureHeightFor(2), 315);
}

TEST(WindowLayout, ControlsOfSizeCodeOneAsBuilt) {
  DialogsScope dialogs;
  GameWriter w;
  w.WindowSize = 1;
  oneCard(w);
  StartedGame game;
  GameWindow* win = game.start(w);
  ASSERT_NE(win, nullptr);
  // Two rows of four at y 303 and 333; columns step by 137 px (5, 142, 279, 416), and each button
  // is 129x20.
  const QRect buttons[8] = {{5, 303, 129, 20},   {142, 303, 129, 20}, {279, 303, 129, 20},
                            {416, 303, 129, 20}, {5, 333, 129, 20},   {142, 333, 129, 20},
                            {279, 333, 129, 20}, {416, 333, 129, 20}};
  const char* captions[8] = {" ", "", "", " ", " ", " ", " ", " "};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(win->GameButton(i)->geometry(), buttons[i]) << i;
    EXPECT_EQ(win->GameButton(i)->text(), captions[i]) << i;
    // index() must equal the slot the window stores the button in.
    EXPECT_EQ(win->GameButton(i)->index(), i);
    EXPECT_TRUE(win->GameButton(i)->isEnabled());
  }
  // The movie player is built with zero size and stays hidden until something shows it.
  EXPECT_EQ(win->TheMovie()->geometry(), QRect(271, 324, 0, 0));
  EXPECT_TRUE(win->TheMovie()->isHidden());
  EXPECT_TRUE(win->GameField()->isReadOnly());
  EXPECT_EQ(win->GameField()->font().family(), "geneva");
  EXPECT_EQ(win->GameField()->font().pointSize(), 12);

  // Buttons are pressed with the mouse, never from the keyboard.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(win->GameButton(i)->focusPolicy(), Qt::NoFocus) << i;

  // The master timer is built stopped with a 1000 ms interval. The script timer is a 1 ms single
  // shot, which RunGamePlacesTheWindow expects to be running once the game has started.
  EXPECT_FALSE(win->MasterTimer()->isActive());
  EXPECT_EQ(win->MasterTimer()->interval(), 1000);
  EXPECT_TRUE(win->ScriptTimer()->isSingleShot());
  EXPECT_EQ(win->ScriptTimer()->interval(), 1);
  // The sprite list is sized to 1001 entries, and Cards() holds two entries for this one-card
  // game.
  EXPECT_EQ(win->liveSprites.GameSprites.size(), 1001u);
  EXPECT_EQ(win->Cards().size(), 2u);
  // darkenPic: one black pixel, half transparent.
  ASSERT_EQ(win->View().darkenPic.size(), QSize(1, 1));
  const QRgb dot = win->View().darkenPic.pixel(0, 0);
  // The OR of the three channels is zero only when each of them is zero.
  EXPECT_EQ(qRed(dot) | qGreen(dot) | qBlue(dot), 0);
  // Half of 255 rounds to 127 or 128, so a tolerance of 1 accepts either.
  EXPECT_NEAR(qAlpha(dot), 127, 1);
}

TEST(WindowLayout, CentreTruncatesTowardZero) {
  // (1024 - 551) / 2 = 236.5, truncated to 236; (768 - 361) / 2 = 203 exactly.
  EXPECT_EQ(Tools::CentredPosition({1024, 768}, {551, 361}).x(), 236);
  EXPECT_EQ(Tools::CentredPosition({1024, 768}, {551, 361}).y(), 203);
  // Wider than the screen: -112.5 becomes -112, not -113.
  EXPECT_EQ(Tools::CentredPosition({800, 800}, {1025, 1025}), QPoint(-112, -112));
}

// Both settings of Centered are tried. x is centred either way, and y is centred only when
// Centered is set, otherwise it is fixed at 51. begincard = 2 must open the second card, the title
// is the game name, and the log holds exactly a start event and a card event.
TEST(WindowLayout, RunGamePlacesTheWindow) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  for (const bool centred : {false, true}) {
    SCOPED_TRACE(centred ? "centred" : "not centred");
    DialogsScope dialogs;
    LogCapture log;
    GameWriter w;
    w.Centered = centred;
    w.thegamename = "Castle";
    oneCard(w);
    w.addCard();
    w.begincard = 2;
    StartedGame game;
    GameWindow* win = game.start(w);
    ASSERT_NE(win, nullptr);
    // The frame geometry is used here, which includes the menu bar when one is shown.
    const QSize size = win->geometry().size();
    const QPoint centre = Tools::CentredPosition(screen, size);
    EXPECT_EQ(win->Position().x(), centre.x());
    EXPECT_EQ(win->Position().y(), centred ? centre.y() : 51);
    EXPECT_TRUE(win->isVisible());
    EXPECT_TRUE(win->mayDoMoved);
    EXPECT_TRUE(win->Running());
    EXPECT_EQ(win->CurrentCard(), 2);
    EXPECT_EQ(win->windowTitle(), "Castle");
    // The first card's opening scripts wait for the timer.
    EXPECT_TRUE(win->ScriptTimer()->isActive());
    const auto events = log.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], QJsonObject({{"ev", "start"}, {"game", "Castle"}, {"cards", 2}}));
    EXPECT_EQ(events[1], QJsonObject({{"ev", "card"}, {"card", 2}}));
  }
}

// Only the cases where both settings are off or both are on are tried. Close and maximise hints
// are never set, the window is frameless exactly when the title bar is hidden, and minimise is
// only checked on a framed window.
TEST(WindowLayout, FrameAndMenuBarFollowTheSettings) {
  struct Case {
    bool hidetitlebar, hidemenubar;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    DialogsScope dialogs;
    GameWriter w;
    w.WindowSize = 1;
    w.hidetitlebar = c.hidetitlebar;
    w.hidemenubar = c.hidemenubar;
    w.addCard().addButton("OK");  // a card with buttons keeps the full height
    StartedGame game;
    GameWindow* win = game.start(w);
    ASSERT_NE(win, nullptr);
    const Qt::WindowFlags flags = win->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(bool(flags & Qt::FramelessWindowHint), c.hidetitlebar);
    if (!c.hidetitlebar) {
      EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    }
    EXPECT_EQ(win->Menu()->isHidden(), c.hidemenubar);
    EXPECT_EQ(win->Menu()->MenuBarHidden(), c.hidemenubar);
    // A prompt the window asks for carries a bar of the same game.
    Prompter prompt(win);
    EXPECT_EQ(prompt.menu()->MenuBarHidden(), c.hidemenubar);
    EXPECT_EQ(prompt.menu()->isHidden(), c.hidemenubar);
    // The window is its content plus the menu bar when there is one.
    const int menuHeight = c.hidemenubar ? 0 : win->Menu()->height();
    // Code 1 with buttons keeps the full 361 rather than the 301 of a card without buttons.
    EXPECT_EQ(win->geometry().size(), QSize(550, 361 + menuHeight));
  }
}

// Four combinations of the three menu flags. The File separator shows when New or Open/Save shows,
// while Close and Quit always show. A hidden game menu has an empty title. The Help and About
// items take the game name.
TEST(WindowLayout, MenusAreShapedByTheSettings) {
  struct Case {
    bool newMenu, openSave, gameMenu;
  };
  for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, false},
                       Case{true, true, true}}) {
    DialogsScope dialogs;
    GameWriter w;
    w.thegamename = "Castle";
    w.HasNewMenu = c.newMenu;
    w.HasOpenSaveMenus = c.openSave;
    w.HasGameMenu = c.gameMenu;
    w.GameMenuName = "Spells";
    w.addMenuItem("Fireball", "F");
    w.addMenuItem("Frost");
    oneCard(w);
    StartedGame game;
    GameWindow* win = game.start(w);
    ASSERT_NE(win, nullptr);
    RuntimeMenu& m = *win->Menu();
    EXPECT_EQ(m.FileNew->isVisible(), c.newMenu);
    EXPECT_EQ(m.FileOpen->isVisible(), c.openSave);
    EXPECT_EQ(m.FileSave->isVisible(), c.openSave);
    EXPECT_EQ(m.FileBarOne->isVisible(), c.newMenu || c.openSave);
    EXPECT_TRUE(m.FileClose->isVisible());
    EXPECT_TRUE(m.FileQuit->isVisible());
    EXPECT_EQ(m.GameMenu->menuAction()->isVisible(), c.gameMenu);
    EXPECT_EQ(m.GameMenu->title(), c.gameMenu ? "Spells" : "");
    EXPECT_EQ(m.GameHelp->text(), "Castle Help");
    EXPECT_EQ(m.AboutGame->text(), QString::fromUtf8("About Castle\u2026"));
    // The game's items follow the placeholder, in file order.
    const QList<QAction*> items = m.GameMenu->actions();
    // One placeholder action plus the two items added above.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[1]->text(), "Fireball");
    // The item's key "F" becomes the shortcut Ctrl+F; an item added without a key gets no
    // shortcut.
    EXPECT_EQ(items[1]->shortcut(), QKeySequence("Ctrl+F"));
    EXPECT_EQ(items[2]->text(), "Frost");
    EXPECT_TRUE(items[2]->shortcut().isEmpty());
  }
}

// findItem matches lower-case names, a menu name written with '&' and "open..." for Open; an
// unknown item or an unknown menu returns nullptr.
TEST(WindowLayout, MenuItemsAreFoundAsPeopleNameThem) {
  RuntimeMenu m;
  EXPECT_EQ(m.findItem("File", "Quit"), m.FileQuit);
  EXPECT_EQ(m.findItem("file", "open..."), m.FileOpen);
  EXPECT_EQ(m.findItem("&Edit", "Select All"), m.EditSelectAll);
  EXPECT_EQ(m.findItem("File", "Nothing"), nullptr);
  EXPECT_EQ(m.findItem("Nope", "Quit"), nullptr);
  EXPECT_EQ(m.FileNew->shortcut(), QKeySequence("Ctrl+N"));
  EXPECT_TRUE(m.EditClear->shortcut().isEmpty());
}

}  // namespace
}  // namespace qm::test
