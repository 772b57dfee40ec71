// Keys, taps and the keyboard focus, given as the replay gives them (through the window system's
// entry into Qt, as a person's input arrives): every key is the game's, on cards with and without
// buttons, before and after Tab and a card change; a tap's release never overtakes its press;
// Escape out of an open menu gives the keys back.
#include <gtest/gtest.h>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <memory>
#include <string>

#include "app/Replay.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "tests/unit/KeyInputSupport.h"
#include "tests/unit/ShellTestSupport.h"
#include "window/GameButton.h"
#include "window/GameCanvas.h"
#include "window/RuntimeMenu.h"

namespace qm::test {
namespace {

// Content points (size code 1: the card area starts at 5, 5).
constexpr QPoint kAreaA(95, 95);       // fires on the release; three areas come before it
constexpr QPoint kPlainSpot(60, 260);  // no area

// Card 1: buttons Mark and Next (to card 2), area A after three areas elsewhere, mouse-down and
// mouse-up scripts. Card 2: no buttons, the same areas; its open script waits a moment. The
// game's key scripts note each key's code ("D30" is the up arrow's key-down), the input scripts
// what was typed.
struct KeysGame {
  GameWriter w;
  KeysGame() {
    w.WindowSize = 1;
    w.CompiledGlobalScripts[GlobalKeyDown] = keyScript("D", StrFn0::LastKeyDown);
    w.CompiledGlobalScripts[GlobalKeyUp] = keyScript("U", StrFn0::LastKeyUp);
    w.CompiledGlobalScripts[GlobalInput] = w.script([&](Script& s) {
      s.SetString(w.textVar("trace"), w.concat({w.textVar("trace"), w.text("in:"),
                                                w.textFn(StrFn0::LastInput), w.text(" ")}));
    });
    Card& one = w.addCard();
    one.addButton("Mark").CompiledScript = traceScript(w, "b1");
    one.addButton("Next", 2);
    addAreas(one);
    Card& two = w.addCard();
    addAreas(two);
    two.CompiledScripts[CardOpen] = w.script([&](Script& s) {
      s.cmd(Cmd::Wait, {w.num(10)});
      s.SetString(w.textVar("trace"), w.concat({w.textVar("trace"), w.text("o2 ")}));
    });
  }
  uint32_t keyScript(const char* prefix, StrFn0 key) {
    return w.script([&, prefix, key](Script& s) {
      const Operand code = w.textFn(StrFn::Str, w.numFn(NumFn::Asc, w.textFn(key)));
      s.SetString(w.textVar("trace"),
                  w.concat({w.textVar("trace"), w.text(prefix), code, w.text(" ")}));
    });
  }
  void addAreas(Card& c) {
    for (uint16_t left : {0, 20, 40}) c.addClickArea(left, 0, 10, 10);
    ClickArea& a = c.addClickArea(60, 60, 60, 60);
    a.Invert = true;
    a.CompiledScript = traceScript(w, "a1");
    c.CompiledScripts[CardMouseDown] = traceScript(w, "md");
    c.CompiledScripts[CardMouseUp] = traceScript(w, "mu");
  }
};

struct Played {
  DialogsScope dialogs;
  KeysGame g;
  StartedGame game;
  GameWindow* win = nullptr;
  std::unique_ptr<ReplayInput> input;
  Played() {
    win = game.start(g.w);
    if (!win) return;
    serveEventsUntil([this] { return !win->ScriptTimer()->isActive(); });
    input = std::make_unique<ReplayInput>(*win);
  }
  std::string& trace() { return win->globals().StringVariables.at(g.w.textVarIndex("trace")); }
};

TEST(KeysAndTaps, EveryKeyIsTheGamesWithAndWithoutButtonsBeforeAndAfterTabAndACardChange) {
  Played p;
  ASSERT_NE(p.win, nullptr);
  const char* round = "D30 U30 D31 U31 D28 U28 D29 U29 D32 U32 D9 U9 D13 U13 ";
  const auto playRound = [&p] {
    for (const char* key : {"Up", "Down", "Left", "Right", "Space", "Tab", "Return"})
      p.input->key(key);
  };
  // Card 1 has buttons: neither Space nor Return presses one, and Tab moves no focus to one.
  playRound();
  playRound();
  EXPECT_EQ(p.trace(), std::string(round) + round);
  // Card 2, reached with a click on Next, has none.
  p.trace().clear();
  ASSERT_TRUE(p.input->button(2));
  serveEventsUntil([&p] { return p.trace() == "o2 "; });
  ASSERT_EQ(p.win->CurrentCard(), 2);
  playRound();
  playRound();
  EXPECT_EQ(p.trace(), std::string("o2 ") + round + round);
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(p.win->GameButton(i)->hasFocus()) << i;
}

TEST(KeysAndTaps, ATapsReleaseNeverOvertakesItsPress) {
  struct Case {
    const char* what;
    QPoint at;
    bool afterCardChange;  // tapped while card 2's open script still runs
    const char* trace;
  };
  const Case cases[] = {
      {"an area after three others fires", kAreaA, false, "a1 "},
      {"a spot without an area runs both mouse scripts", kPlainSpot, false, "md mu "},
      {"right after a card change", kAreaA, true, "a1 o2 "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Played p;
    ASSERT_NE(p.win, nullptr);
    if (k.afterCardChange) {
      // Next changes the card once released; the tap comes in the first events served then.
      QObject::connect(p.win->GameButton(1), &QPushButton::released, p.win, [&p, &k] {
        QTimer::singleShot(0, p.win, [&p, &k] { p.input->click(k.at); });
      });
      p.input->button(2);
    } else {
      p.input->click(k.at);
    }
    serveEventsUntil([&p] { return p.win->ScriptTimer()->isActive() == false; });
    EXPECT_EQ(p.trace(), k.trace);
    // Nothing is left held, darkened and waiting for another click.
    EXPECT_EQ(p.win->Areas().CurrentCA, nullptr);
  }
}

TEST(KeysAndTaps, EscapeOutOfAnOpenMenuGivesTheKeysBack) {
  for (const bool typing : {false, true}) {
    SCOPED_TRACE(typing ? "typing into the text field" : "game keys");
    Played p;
    ASSERT_NE(p.win, nullptr);
    if (typing) p.win->TextField().EnterInputMode();
    // The File menu opened with the mouse, then closed with Escape.
    RuntimeMenu& bar = *p.win->Menu();
    const QPoint title = bar.actionGeometry(bar.FileMenu->menuAction()).center();
    p.input->click(p.win->Content()->mapFrom(p.win, bar.mapTo(p.win, title)));
    ASSERT_EQ(QApplication::activePopupWidget(), bar.FileMenu);
    p.input->key("Escape");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    p.trace().clear();
    // E and F are menu letters; they open nothing now.
    if (typing) {
      p.input->type("Fe");
      p.input->key("Return");
      EXPECT_EQ(p.trace(), "in:Fe ");
    } else {
      p.input->type("ef");
      EXPECT_EQ(p.trace(), "D101 U101 D102 U102 ");
    }
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
}

}  // namespace
}  // namespace qm::test
