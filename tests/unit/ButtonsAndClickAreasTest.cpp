// Button presses and click areas: the action sequence, matching a press against a card's areas
// (strict edges, order, disabled areas, firing on the press), the pressed look, and releases
// outside the held area.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QImage>
#include <string>

#include "app/Replay.h"
#include "tests/unit/ShellTestSupport.h"
#include "window/GameButton.h"
#include "window/GameCanvas.h"

namespace qm::test {
namespace {

// A script that fails: its error report ends the game.
uint32_t failingScript(GameWriter& w) {
  return w.script([](Script& s) { s.cmd(1); });
}

std::string trace(GameWindow& win, GameWriter& w) {
  return win.globals().StringVariables.at(w.textVarIndex("trace"));
}

// Card 1 with buttons, card 2 with a traced open script; the save script (global slot 16) is
// the menu action buttons use here.
struct ButtonGame {
  GameWriter w;
  ButtonGame() {
    w.WindowSize = 1;
    w.addSound("chime", "chime.wav");
    w.addWav("chime.wav", 20);
    w.CompiledGlobalScripts[GlobalSaveGame] = traceScript(w, "save");
    Card& one = w.addCard();
    one.CompiledScripts[CardClose] = traceScript(w, "close1");
    Button& full = one.addButton("Full", 2);
    full.CompiledScript = traceScript(w, "script");
    full.PlaySound = "chime";
    full.DoTheMenu = true;
    full.Domenu = 2;
    Button& ends = one.addButton("Ends", 2);
    ends.CompiledScript = failingScript(w);
    ends.DoTheMenu = true;
    ends.Domenu = 2;
    one.addButton("Nowhere", 0).CompiledScript = traceScript(w, "nowhere");
    one.addButton("Beyond", 3).CompiledScript = traceScript(w, "beyond");
    w.addCard().CompiledScripts[CardOpen] = traceScript(w, "open2");
  }
};

TEST(Buttons, SoundScriptMenuActionThenJump) {
  DialogsScope dialogs;
  LogCapture log;
  ButtonGame g;
  StartedGame game;
  GameWindow* win = game.start(g.w);
  ASSERT_NE(win, nullptr);
  // A click on the control reaches the action, as a person's would.
  ReplayInput input(*win);
  ASSERT_TRUE(input.button(1));
  EXPECT_EQ(trace(*win, g.w), "script save close1 open2 ");
  EXPECT_EQ(win->CurrentCard(), 2);
  // The sound started before the card changed.
  std::vector<std::string> order;
  for (const QJsonObject& e : log.events()) {
    const QString ev = e["ev"].toString();
    if (ev == "sound") order.push_back("sound " + e["name"].toString().toStdString());
    if (ev == "card") order.push_back("card " + std::to_string(e["card"].toInt()));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"card 1", "sound chime", "card 2"}));
  EXPECT_TRUE(dialogs->alerts.empty());
}

TEST(Buttons, JumpsOutsideTheCardsDoNothing) {
  DialogsScope dialogs;
  ButtonGame g;
  StartedGame game;
  GameWindow* win = game.start(g.w);
  ASSERT_NE(win, nullptr);
  win->GameButton_Action(2);  // GoToCard 0
  win->GameButton_Action(3);  // GoToCard 3 of 2 cards
  EXPECT_EQ(trace(*win, g.w), "nowhere beyond ");
  EXPECT_EQ(win->CurrentCard(), 1);
  EXPECT_TRUE(dialogs->alerts.empty());
}

TEST(Buttons, ScriptThatEndsTheGameSkipsMenuActionAndJump) {
  DialogsScope dialogs;
  ButtonGame g;
  StartedGame game;
  GameWindow* win = game.start(g.w);
  ASSERT_NE(win, nullptr);
  ReplayInput input(*win);
  ASSERT_TRUE(input.button(2));
  EXPECT_FALSE(win->Running());
  EXPECT_TRUE(QuitRequested());
  EXPECT_EQ(win->CurrentCard(), 1);
  EXPECT_EQ(trace(*win, g.w), "");
  ASSERT_EQ(dialogs->alerts.size(), 1u);
  EXPECT_EQ(dialogs->alerts[0].explanation.rfind("Event: Card 1, Button 2\n", 0), 0u)
      << dialogs->alerts[0].explanation;
}

TEST(Buttons, IndexOutsideTheGroupIsAnUnexpectedErrorAndTheGameGoesOn) {
  DialogsScope dialogs;
  ButtonGame g;
  StartedGame game;
  GameWindow* win = game.start(g.w);
  ASSERT_NE(win, nullptr);
  win->GameButton_Action(8);  // the group has buttons 0 to 7
  ASSERT_EQ(dialogs->alerts.size(), 1u);
  EXPECT_EQ(dialogs->alerts[0].message,
            "Sorry, an unexpected \"OutOfBoundsException\" has occurred in "
            "GameWindow.GameButton.Action.");
  EXPECT_TRUE(win->Running());
  win->GameButton_Action(2);
  EXPECT_EQ(trace(*win, g.w), "nowhere ");
}

// Card areas for matching (card coordinates; size code 1 puts the card at (5, 5)):
//   1: (10, 10, 50, 50)            2: (20, 20, 50, 50), overlaps 1 and comes after it
//   3: (100, 10, 40, 40) disabled  4: the same rectangle, enabled
//   5: (160, 10, 40, 40) fires on the press        6: (210, 10, 40, 40) no script
struct AreaGame {
  GameWriter w;
  AreaGame() {
    w.WindowSize = 1;
    Card& c = w.addCard();
    c.addButton("OK");
    auto area = [&](uint16_t left, uint16_t top, uint16_t size, uint16_t number) -> ClickArea& {
      ClickArea& a = c.addClickArea(left, top, size, size);
      a.CompiledScript = traceScript(w, "area" + std::to_string(number));
      return a;
    };
    area(10, 10, 50, 1);
    area(20, 20, 50, 2);
    area(100, 10, 40, 3).enabled = false;
    area(100, 10, 40, 4);
    area(160, 10, 40, 5).DoOnDown = true;
    area(210, 10, 40, 6).CompiledScript = 0;
    c.CompiledScripts[CardMouseDown] = traceScript(w, "down");
    c.CompiledScripts[CardMouseUp] = traceScript(w, "up");
    c.CompiledScripts[CardMouseDrag] = traceScript(w, "drag");
    w.CompiledGlobalScripts[GlobalMouseDown] = traceScript(w, "gdown");
    w.CompiledGlobalScripts[GlobalMouseUp] = traceScript(w, "gup");
    w.CompiledGlobalScripts[GlobalMouseDrag] = traceScript(w, "gdrag");
  }
};

TEST(ClickAreas, PressesAreMatchedInOrderWithStrictEdges) {
  struct Case {
    const char* what;
    QPoint press, release;  // card coordinates
    const char* trace;
    int64_t clickNum;  // 0: unchanged
  };
  const Case cases[] = {
      {"left edge of area 1 is outside", {10, 30}, {10, 30}, "down gdown up gup ", 0},
      {"top edge of area 1 is outside", {30, 10}, {30, 10}, "down gdown up gup ", 0},
      {"just inside area 1", {11, 11}, {11, 11}, "area1 ", 1},
      {"overlap: the first area wins", {30, 30}, {30, 30}, "area1 ", 1},
      {"beyond area 1, inside area 2", {65, 65}, {65, 65}, "area2 ", 2},
      {"a disabled area hides nothing", {120, 30}, {120, 30}, "area4 ", 4},
      {"fires on the press; no release follows", {180, 30}, {180, 30}, "area5 ", 5},
      {"no script: ClickNum still set", {230, 30}, {230, 30}, "", 6},
      {"dragged off and released outside", {30, 30}, {80, 90}, "up gup ", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DialogsScope dialogs;
    AreaGame g;
    StartedGame game;
    GameWindow* win = game.start(g.w);
    ASSERT_NE(win, nullptr);
    ReplayInput input(*win);
    const QPoint origin(5, 5);
    input.press(k.press + origin);
    if (k.release != k.press) input.drag(k.release + origin);
    input.release(k.release + origin);
    EXPECT_EQ(trace(*win, g.w), k.trace);
    EXPECT_EQ(win->Input().ClickNum, k.clickNum);
    EXPECT_EQ(win->Areas().CurrentCA, nullptr);
    EXPECT_TRUE(dialogs->alerts.empty());
  }
}

TEST(ClickAreas, HeldAreaTakesTheDragsAndFiresOnlyOnReleaseInside) {
  DialogsScope dialogs;
  AreaGame g;
  StartedGame game;
  GameWindow* win = game.start(g.w);
  ASSERT_NE(win, nullptr);
  ReplayInput input(*win);
  input.press(QPoint(35, 35));
  QMCard& c = win->CurrentCardRecord();
  EXPECT_EQ(win->Areas().CurrentCA, c.ClickAreas[1].get());
  input.drag(QPoint(90, 90));
  input.drag(QPoint(36, 36));
  // Held: no mouse-down or drag script ran, and nothing fired yet.
  EXPECT_EQ(trace(*win, g.w), "");
  input.release(QPoint(36, 36));
  EXPECT_EQ(trace(*win, g.w), "area1 ");
  // Without a held area, drags run the card's and the game's drag scripts.
  input.press(QPoint(250, 250));
  input.drag(QPoint(251, 250));
  input.release(QPoint(251, 250));
  EXPECT_EQ(trace(*win, g.w), "area1 down gdown drag gdrag up gup ");
}

TEST(ClickAreas, PictureOnlySizeCodesPressInWindowCoordinatesAndReleaseLessFive) {
  DialogsScope dialogs;
  GameWriter w;
  w.WindowSize = 4;
  Card& c = w.addCard();
  c.addClickArea(10, 10, 20, 20).CompiledScript = traceScript(w, "area");
  c.CompiledScripts[CardMouseUp] = traceScript(w, "up");
  StartedGame game;
  GameWindow* win = game.start(w);
  ASSERT_NE(win, nullptr);
  ReplayInput input(*win);
  // Card and window coordinates are the same for the press, but the release is tested 5 pixels
  // up and left for every size code: (12, 12) holds the area and releases outside it.
  input.click(QPoint(12, 12));
  EXPECT_EQ(trace(*win, w), "up ");
  input.click(QPoint(20, 20));
  EXPECT_EQ(trace(*win, w), "up area ");
}

TEST(ClickAreas, PressedAreaShowsDarkenedWhileThePointerIsOverIt) {
  DialogsScope dialogs;
  GameWriter w;
  w.WindowSize = 1;
  w.addPng("pic.png", 267, 291, QColor(200, 0, 0));
  Card& c = w.addCard();
  c.PictureFile = "pic.png";
  c.FramePict = true;
  c.addButton("OK");
  c.addClickArea(20, 20, 40, 30).Invert = true;
  StartedGame game;
  GameWindow* win = game.start(w);
  ASSERT_NE(win, nullptr);
  ReplayInput input(*win);
  input.press(QPoint(45, 45));  // card (40, 40)
  const QImage pressed = win->Content()->grab().toImage();
  const QRgb inside = pressed.pixel(5 + 30, 5 + 30), outside = pressed.pixel(5 + 100, 5 + 100);
  EXPECT_EQ(outside & 0xFFFFFF, 0xC80000u);
  // Half-transparent black over the picture's red.
  EXPECT_NEAR(qRed(inside), 100, 2);
  EXPECT_EQ(qGreen(inside), 0);
  EXPECT_EQ(pressed.pixel(4, 4) & 0xFFFFFF, 0x626262u);  // the picture frame
  // Dragged off the area, it shows unpressed.
  input.drag(QPoint(200, 200));
  const QImage off = win->Content()->grab().toImage();
  EXPECT_EQ(off.pixel(5 + 30, 5 + 30) & 0xFFFFFF, 0xC80000u);
  input.release(QPoint(200, 200));
  EXPECT_EQ(win->Areas().CurrentCA, nullptr);
}

}  // namespace
}  // namespace qm::test
