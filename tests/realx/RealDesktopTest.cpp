// The real-desktop tier: the player on an X server, played with real X input as a person plays
// it: taps and held clicks on click areas and buttons, keys on cards with and without buttons,
// typing into the text field, the menus, the close control and Ctrl+Q. What the game's scripts
// saw is read from the trace file the game writes.
#include <gtest/gtest.h>
#include <QFile>
#include <QJsonObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "authoring/GameWriter.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "tests/realx/RealDesktop.h"

namespace qm::test {
namespace {

// Content points of the desk game (size code 1: the card area starts at 5, 5).
constexpr QPoint kAreaA(95, 95);       // fires on the release, after three areas it is not in
constexpr QPoint kAreaB(185, 95);      // fires on the press
constexpr QPoint kAreaC(95, 185);      // card 2: goes to card 3
constexpr QPoint kPlainSpot(60, 260);  // no area
// Buttons of a card with two (Mark, Next) and with one (Home).
constexpr QPoint kMark(206, 313);
constexpr QPoint kNext(343, 313);
constexpr QPoint kHome(69, 313);
constexpr int kContentHeight = 361;  // card 1 has buttons

// A game whose scripts note what they see, in order, in a trace file: the key-down and key-up
// scripts the key's code (D30 is the up arrow's key-down), the others a mark of their own.
//   Card 1: buttons Mark and Next (to card 2); click areas A (on release) and B (on the press)
//           after three areas elsewhere; mouse-down and mouse-up scripts.
//   Card 2: no buttons; the same areas and C, which goes to card 3.
//   Card 3: button Home (to card 1); the text field in input mode.
// Every card's open script waits a third of a second before it notes itself, so a tap can come
// while it still runs. File > New and the game menu's Stamp (Ctrl+K) note themselves, and so
// does the game's close script.
//
// Events are served inside scripts (the open scripts' waits, and between the pieces of a joined
// text), so one script's note may come in the middle of another's: a note is made of commands
// that serve none, pieces appended to a text array, then the whole array written out.
class DeskGame {
 public:
  DeskGame() {
    tracePath_ = dir_.filePath("trace.txt");
    w_.thegamename = "Desk";
    w_.WindowSize = 1;
    w_.HasNewMenu = true;
    w_.HasGameMenu = true;
    w_.GameMenuName = "Desk";
    w_.addMenuItem("Stamp", "K", notes("stamp"));
    w_.CompiledGlobalScripts[GlobalNewGame] = notes("new");
    w_.CompiledGlobalScripts[GlobalCloseGame] = notes("gx");
    w_.CompiledGlobalScripts[GlobalKeyDown] = keyNotes("D", StrFn0::LastKeyDown);
    w_.CompiledGlobalScripts[GlobalKeyUp] = keyNotes("U", StrFn0::LastKeyUp);
    w_.CompiledGlobalScripts[GlobalInput] = w_.script([&](Script& s) {
      note(s, {w_.text("in:"), w_.textFn(StrFn0::LastInput)});
    });

    Card& one = w_.addCard();
    one.addButton("Mark").CompiledScript = notes("b1");
    one.addButton("Next", 2).CompiledScript = notes("b2");
    addAreas(one);
    one.CompiledScripts[CardOpen] = opens("o1");

    Card& two = w_.addCard();
    addAreas(two);
    two.addClickArea(60, 150, 60, 60, 3).CompiledScript = notes("a3");
    two.CompiledScripts[CardOpen] = opens("o2");

    Card& three = w_.addCard();
    three.RTFText = "{\\rtf1\\ansi Name:}";
    three.addButton("Home", 1).CompiledScript = notes("b3");
    three.CompiledScripts[CardOpen] = w_.script([&](Script& s) {
      s.cmd(Cmd::OpenInput);
      s.cmd(Cmd::Wait, {w_.num(20)});
      note(s, {w_.text("o3")});
    });
    w_.writeTo(dir_.path());
  }

  QString folder() const { return dir_.path(); }
  QString trace() const {
    QFile f(tracePath_);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
  }

 private:
  void note(Script& s, const std::vector<Operand>& pieces) {
    const uint32_t seen = w_.textArrayIndex("seen");
    for (const Operand piece : pieces) s.cmd(Cmd::AppendString, {raw(seen), piece});
    s.cmd(Cmd::AppendString, {raw(seen), w_.text(" ")});
    s.cmd(Cmd::OpenOutputFile, {w_.num(1), w_.text(tracePath_.toStdString())});
    s.cmd(Cmd::WriteText,
          {w_.num(1), w_.textFn(StrFn::JoinArray, {w_.textArrayRef("seen"), w_.text("")})});
    s.cmd(Cmd::CloseOutputFile, {w_.num(1)});
  }
  uint32_t notes(const std::string& mark) {
    return w_.script([&, mark](Script& s) { note(s, {w_.text(mark)}); });
  }
  uint32_t opens(const std::string& mark) {
    return w_.script([&, mark](Script& s) {
      s.cmd(Cmd::Wait, {w_.num(20)});
      note(s, {w_.text(mark)});
    });
  }
  uint32_t keyNotes(const char* prefix, StrFn0 key) {
    return w_.script([&, prefix, key](Script& s) {
      note(s, {w_.text(prefix), w_.textFn(StrFn::Str, w_.numFn(NumFn::Asc, w_.textFn(key)))});
    });
  }
  void addAreas(Card& c) {
    for (uint16_t left : {0, 20, 40}) c.addClickArea(left, 0, 10, 10).CompiledScript = notes("a0");
    ClickArea& a = c.addClickArea(60, 60, 60, 60);
    a.Invert = true;
    a.CompiledScript = notes("a1");
    ClickArea& b = c.addClickArea(150, 60, 60, 60);
    b.DoOnDown = true;
    b.CompiledScript = notes("a2");
    c.CompiledScripts[CardMouseDown] = notes("md");
    c.CompiledScripts[CardMouseUp] = notes("mu");
  }

  QTemporaryDir dir_;
  GameWriter w_;
  QString tracePath_;
};

// The desk game running on its own desktop, its first card open.
struct DeskRun {
  DeskRun() = default;
  explicit DeskRun(QSize screen) : desktop(screen) {}
  XDesktop desktop;
  DeskGame game;
  std::unique_ptr<DesktopPlayer> player;
  // At zoom (--zoom ZOOM: the tests place points for a known size on any screen) the content is
  // that many times its height.
  bool start(int zoom = 1) {
    const QStringList args{"--zoom", QString::number(zoom)};
    player = std::make_unique<DesktopPlayer>(desktop, game.folder(), args);
    if (!player->waitForWindow("Desk", kContentHeight * zoom,
                               [this] { return game.trace() == "o1"; }))
      return false;
    player->zoomed(zoom, player->screen({0, 0}));
    return true;
  }
  // Waits until the whole trace reads want.
  bool traced(const QString& want) {
    return pollUntil([&] { return game.trace() == want; });
  }
};

#define QM_START_DESK(run)                                \
  QM_REQUIRE_DESKTOP((run).desktop);                      \
  ASSERT_TRUE((run).start()) << (run).player->describe(); \
  DesktopPlayer& p = *(run).player

// Every key of a round and what the game's key scripts note for it.
const QStringList kRound = {"Up", "Down", "Left", "Right", "space", "Tab", "Return"};
const QString kRoundTrace = " D30 U30 D31 U31 D28 U28 D29 U29 D32 U32 D9 U9 D13 U13";

TEST(RealDesktop, TapsAndHeldClicksOnClickAreasAndButtons) {
  DeskRun run;
  QM_START_DESK(run);
  QString want = "o1";
  const auto step = [&](bool done, const char* mark) {
    want += QString(" ") + mark;
    return done && run.traced(want);
  };
  EXPECT_TRUE(step(p.tap(kAreaA), "a1")) << run.game.trace().toStdString();
  EXPECT_TRUE(step(p.hold(kAreaA), "a1")) << run.game.trace().toStdString();
  EXPECT_TRUE(step(p.tap(kAreaB), "a2")) << run.game.trace().toStdString();
  EXPECT_TRUE(step(p.hold(kAreaB), "a2")) << run.game.trace().toStdString();
  EXPECT_TRUE(step(p.tap(kPlainSpot), "md mu")) << run.game.trace().toStdString();
  EXPECT_TRUE(step(p.tap(kMark), "b1")) << run.game.trace().toStdString();
  EXPECT_TRUE(step(p.hold(kMark), "b1")) << run.game.trace().toStdString();
  // Next changes the card, and area A of the new card is tapped at once, while its open script
  // still runs.
  EXPECT_TRUE(step(p.tapThenTap(kNext, kAreaA), "b2 a1 o2")) << run.game.trace().toStdString();
  // And a button of the next card right after a card change.
  EXPECT_TRUE(step(p.tap(kAreaC), "a3 o3")) << run.game.trace().toStdString();
  EXPECT_TRUE(step(p.tapThenTap(kHome, kMark), "b3 b1 o1")) << run.game.trace().toStdString();
}

// The same taps, and keys, at twice the size and in full screen: the game sees its own points.
QString tapsAndKeysReachTheGame(DeskRun& run, DesktopPlayer& p, QString want) {
  const auto step = [&](bool done, const char* mark) {
    want += QString(" ") + mark;
    return done && run.traced(want);
  };
  EXPECT_TRUE(step(p.tap(kAreaA), "a1")) << run.game.trace().toStdString();
  EXPECT_TRUE(step(p.hold(kAreaB), "a2")) << run.game.trace().toStdString();
  EXPECT_TRUE(step(p.tap(kPlainSpot), "md mu")) << run.game.trace().toStdString();
  EXPECT_TRUE(step(p.tap(kMark), "b1")) << run.game.trace().toStdString();
  want += kRoundTrace;
  EXPECT_TRUE(p.keys(kRound) && run.traced(want)) << run.game.trace().toStdString();
  return want;
}

const QSize kLargeScreen(1280, 1024);

TEST(RealDesktop, ClickAreasButtonsAndKeysAtTwiceTheSize) {
  DeskRun run(kLargeScreen);
  QM_REQUIRE_DESKTOP(run.desktop);
  ASSERT_TRUE(run.start(2)) << run.player->describe();
  const QString want = tapsAndKeysReachTheGame(run, *run.player, "o1");
  // The next card has no buttons: the window loses their rows below, the content stays put.
  EXPECT_TRUE(run.player->tapThenTap(kNext, kAreaA) && run.traced(want + " b2 a1 o2"))
      << run.game.trace().toStdString();
}

TEST(RealDesktop, ClickAreasButtonsAndKeysInFullScreenByF11) {
  DeskRun run(kLargeScreen);
  QM_START_DESK(run);
  // The window takes the keys once clicked; F11 is no key of the game's.
  ASSERT_TRUE(p.tap(kPlainSpot) && run.traced("o1 md mu"));
  ASSERT_TRUE(p.keys({"F11"}));
  ASSERT_TRUE(pollUntil([&] { return run.desktop.geometry(p.window()).size() == kLargeScreen; }))
      << run.desktop.geometry(p.window()).width();
  // Twice the size fits below the menu bar: centred on black.
  const int below = kLargeScreen.height() - p.menuBarHeight();
  p.zoomed(2, {(kLargeScreen.width() - 1100) / 2, p.menuBarHeight() + (below - 722) / 2});
  const QString want = tapsAndKeysReachTheGame(run, p, "o1 md mu");
  // The next card has no buttons: its content, 60 pixels lower, stays centred.
  ASSERT_TRUE(p.tap(kNext) && run.traced(want + " b2 o2")) << run.game.trace().toStdString();
  p.zoomed(2, {(kLargeScreen.width() - 1100) / 2, p.menuBarHeight() + (below - 602) / 2});
  EXPECT_TRUE(p.tap(kAreaA) && run.traced(want + " b2 o2 a1")) << run.game.trace().toStdString();
}

TEST(RealDesktop, KeysReachTheKeyScriptsOnCardsWithAndWithoutButtons) {
  DeskRun run;
  QM_START_DESK(run);
  // The player clicks the window first, as a person does to type into it.
  ASSERT_TRUE(p.tap(kPlainSpot));
  QString want = "o1 md mu";
  ASSERT_TRUE(run.traced(want));
  // Card 1 has buttons: Space and Return press none, Tab moves no focus to one, and after a Tab
  // the arrows are still the game's.
  for (int round = 1; round <= 2; ++round) {
    want += kRoundTrace;
    EXPECT_TRUE(p.keys(kRound) && run.traced(want))
        << round << ": " << run.game.trace().toStdString();
  }
  // Card 2 has none.
  want += " b2 o2";
  ASSERT_TRUE(p.tap(kNext) && run.traced(want)) << run.game.trace().toStdString();
  for (int round = 3; round <= 4; ++round) {
    want += kRoundTrace;
    EXPECT_TRUE(p.keys(kRound) && run.traced(want))
        << round << ": " << run.game.trace().toStdString();
  }
}

TEST(RealDesktop, TypingIntoTheTextFieldWithBackspace) {
  DeskRun run;
  QM_START_DESK(run);
  ASSERT_TRUE(p.tap(kNext) && run.traced("o1 b2 o2"));
  ASSERT_TRUE(p.tap(kAreaC) && run.traced("o1 b2 o2 a3 o3"));
  // Keys typed into the field are the field's: no key-down script runs for them.
  EXPECT_TRUE(p.type("Anx") && p.keys({"BackSpace"}) && p.type("n") && p.keys({"Return"}));
  EXPECT_TRUE(run.traced("o1 b2 o2 a3 o3 in:Ann")) << run.game.trace().toStdString();
}

TEST(RealDesktop, EscapeOutOfAnOpenedMenuGivesTheKeysBack) {
  DeskRun run;
  QM_START_DESK(run);
  const auto openFileMenuThenEscape = [&p] {
    return p.tap(p.menuTitle(20)) && pollUntil([&p] { return !p.openMenu().isEmpty(); }) &&
           p.keys({"Escape"}) && pollUntil([&p] { return p.openMenu().isEmpty(); });
  };
  // E and F are menu letters: after Escape they are game keys again.
  ASSERT_TRUE(openFileMenuThenEscape());
  EXPECT_TRUE(p.type("ef") && run.traced("o1 D101 U101 D102 U102"))
      << run.game.trace().toStdString();
  EXPECT_TRUE(p.openMenu().isEmpty());
  // In the text field's input mode the name is typed whole and Return ends the input. (The
  // Escape that closed the menu is released to the game: its key-up script runs.)
  ASSERT_TRUE(p.tap(kNext) && run.traced("o1 D101 U101 D102 U102 b2 o2"));
  ASSERT_TRUE(p.tap(kAreaC) && run.traced("o1 D101 U101 D102 U102 b2 o2 a3 o3"));
  ASSERT_TRUE(openFileMenuThenEscape());
  EXPECT_TRUE(p.type("fern") && p.keys({"Return"}));
  EXPECT_TRUE(run.traced("o1 D101 U101 D102 U102 b2 o2 a3 o3 U27 U102 U101 U114 U110 in:fern U13"))
      << run.game.trace().toStdString();
}

TEST(RealDesktop, MenusByMouseAndByShortcut) {
  DeskRun run;
  QM_START_DESK(run);
  // File > New, its first item; the game menu's Stamp, its last (after the empty placeholder).
  const auto choose = [&p](int titleX, bool lastItem) {
    if (!p.tap(p.menuTitle(titleX))) return false;
    QRect menu;
    if (!pollUntil([&] { return !(menu = p.openMenu()).isEmpty(); })) return false;
    return p.tap(QPoint(menu.left() + 30, lastItem ? menu.bottom() - 10 : menu.top() + 11));
  };
  EXPECT_TRUE(choose(20, false) && run.traced("o1 new")) << run.game.trace().toStdString();
  EXPECT_TRUE(p.keys({"ctrl+n"}) && run.traced("o1 new new")) << run.game.trace().toStdString();
  EXPECT_TRUE(choose(93, true) && run.traced("o1 new new stamp")) << run.game.trace().toStdString();
  EXPECT_TRUE(p.keys({"ctrl+k"}) && run.traced("o1 new new stamp stamp"))
      << run.game.trace().toStdString();
}

TEST(RealDesktop, CloseControlAndCtrlQEndTheGameWithItsCloseScripts) {
  for (const bool control : {true, false}) {
    SCOPED_TRACE(control ? "close control" : "Ctrl+Q");
    DeskRun run;
    QM_START_DESK(run);
    ASSERT_TRUE(p.tap(kPlainSpot) && run.traced("o1 md mu"));
    ASSERT_TRUE(control ? p.closeControl() : p.keys({"ctrl+q"}));
    EXPECT_EQ(p.finish(), 0);
    EXPECT_EQ(run.game.trace(), "o1 md mu gx");
    const std::vector<QJsonObject> log = p.events();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), QJsonObject({{"ev", "quit"}, {"status", 0}}));
  }
}

// Lantern Island at a real desktop: a person clicks through to the harbour, clicks its picture,
// and from then on plays with the keyboard alone.
TEST(RealDesktop, SampleGameHarbourPlayedWithTheKeyboard) {
  XDesktop desktop;
  QM_REQUIRE_DESKTOP(desktop);
  DesktopPlayer p(desktop, QM_SAMPLE_GAME_DIR, {"--trace"});
  // Ready once the game's opening script has run, after start-up.
  ASSERT_TRUE(p.waitForWindow("Lantern Island", kContentHeight, [&p] {
    for (const QJsonObject& e : p.events())
      if (e["loc"] == "Global Open Game Event") return true;
    return false;
  })) << p.describe();
  const auto cardShown = [&p](int card) {
    return p.waitForEvents(
        [card](const QJsonObject& e) { return e["ev"] == "card" && e["card"] == card; }, 1);
  };
  // Begin the tour (the first of three centred buttons), Visit the cottage and Continue (the
  // second of two).
  ASSERT_TRUE(p.tap(QPoint(134, 313)) && cardShown(2)) << p.describe();
  ASSERT_TRUE(p.tap(kNext) && cardShown(3)) << p.describe();
  ASSERT_TRUE(p.tap(kNext) && cardShown(4)) << p.describe();
  ASSERT_TRUE(p.tap(QPoint(30, 262)));  // the waves: neither the gull nor the boat

  const auto turns = [](const QJsonObject& e) {
    // The card's key script steers through the game's Steer method.
    return e["ev"] == "cmd" && e["loc"] == "Steer Method" && e["name"] == "SpriteSetFlipX";
  };
  const auto horns = [](const QJsonObject& e) {
    return e["ev"] == "sound" && e["op"] == "play" && e["name"] == "Horn";
  };
  EXPECT_TRUE(p.keys({"Left"}) && p.waitForEvents(turns, 1)) << p.describe();
  EXPECT_TRUE(p.keys({"Right"}) && p.waitForEvents(turns, 2));
  EXPECT_TRUE(p.keys({"space"}) && p.waitForEvents(horns, 1)) << p.describe();
  // Tab changes nothing: the arrows still turn the boat and Space still sounds the horn.
  EXPECT_TRUE(p.keys({"Tab", "Left"}) && p.waitForEvents(turns, 3));
  EXPECT_TRUE(p.keys({"space"}) && p.waitForEvents(horns, 2));
  ASSERT_TRUE(p.keys({"ctrl+q"}));
  EXPECT_EQ(p.finish(), 0);

  // No key pressed a button (Pause, Resume or To the shed), and the card stayed the harbour.
  int cardsAfterHarbour = 0;
  for (const QJsonObject& e : p.events()) {
    EXPECT_FALSE(e["loc"].toString().startsWith("Card 4, Button"))
        << e["loc"].toString().toStdString();
    if (e["ev"] == "card" && e["card"].toInt() > 4) ++cardsAfterHarbour;
  }
  EXPECT_EQ(cardsAfterHarbour, 0);
}

}  // namespace
}  // namespace qm::test
