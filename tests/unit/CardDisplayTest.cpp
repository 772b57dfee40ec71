// The card change (closing and opening scripts, order, the first card's timer) and the painting
// of the card area.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <map>
#include <memory>
#include <vector>

#include "interpreter/Interpreter.h"
#include "sprites/QMSprite.h"
#include "tests/unit/ShellTestSupport.h"
#include "window/GameButton.h"
#include "window/GameCanvas.h"
#include "window/SelectAllArea.h"

namespace qm::test {
namespace {

// Three cards whose open and close scripts, and the game's open script, leave a trace.
struct TracedGame {
  // The writer the game is built from; the trace scripts and the "trace" text variable live in it.
  GameWriter w;
  TracedGame() {
    // Going by the expected traces, each trace script appends its label and a space to "trace";
    // the game's open script runs before the first card's.
    w.CompiledGlobalScripts[GlobalOpenGame] = traceScript(w, "game-open");
    // Cards are numbered from 1 in the order they are added, so card n traces "open" and "close"
    // followed by n.
    for (int n = 1; n <= 3; ++n) {
      Card& c = w.addCard();
      c.CompiledScripts[CardOpen] = traceScript(w, "open" + std::to_string(n));
      c.CompiledScripts[CardClose] = traceScript(w, "close" + std::to_string(n));
    }
  }
  // Reads the running game's "trace" value; at() throws if the variable index is outside the
  // window's string variables.
  std::string trace(GameWindow& win) {
    return win.globals().StringVariables.at(w.textVarIndex("trace"));
  }
};

// Serves events until the first card's opening timer has fired.
void waitForOpeningTimer(GameWindow& win) {
  // Serves events in 10 ms slices for at most 5 s. ASSERT_FALSE inside a void helper only leaves
  // the helper, so the test goes on, marked as failed, if the timer never stopped.
  QElapsedTimer clock;
  clock.start();
  while (win.ScriptTimer()->isActive() && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_FALSE(win.ScriptTimer()->isActive());
}

TEST(CardChange, OpeningTimerThenCloseBeforeOpenOnEveryChange) {
  DialogsScope dialogs;
  LogCapture log;
  TracedGame g;
  // Start-up shows card 2 instead of card 1.
  g.w.begincard = 2;
  StartedGame game;
  GameWindow* win = game.start(g.w);
  ASSERT_NE(win, nullptr);
  // Start-up has shown the card; its opening scripts wait for the timer.
  EXPECT_EQ(win->CurrentCard(), 2);
  // Still empty: start-up shows the card but leaves both the game's and the card's opening scripts
  // to the timer.
  EXPECT_EQ(g.trace(*win), "");
  waitForOpeningTimer(*win);
  EXPECT_EQ(g.trace(*win), "game-open open2 ");

  // Unlike start-up, ChangeCard runs the old card's close script and then the new card's open
  // script before it returns, so the trace can be checked at once.
  win->ChangeCard(3);
  EXPECT_EQ(g.trace(*win), "game-open open2 close2 open3 ");
  // RecentCard holds the card just left, here 2.
  EXPECT_EQ(win->View().RecentCard, 2);
  // The same card again closes and reopens it.
  win->ChangeCard(3);
  EXPECT_EQ(g.trace(*win), "game-open open2 close2 open3 close3 open3 ");
  // Changing to the card already shown still records it as the card left.
  EXPECT_EQ(win->View().RecentCard, 3);
  EXPECT_EQ(win->CurrentCard(), 3);
  EXPECT_TRUE(win->View().MayDrawpicture);
  EXPECT_FALSE(win->ScriptTimer()->isActive());  // only the first card uses the timer
  // One "card" log event per card shown: start-up's card 2 and both changes to card 3.
  std::vector<int> cards;
  for (const QJsonObject& e : log.events("card")) cards.push_back(e["card"].toInt());
  EXPECT_EQ(cards, (std::vector<int>{2, 3, 3}));
  EXPECT_TRUE(dialogs->alerts.empty());
}

TEST(CardChange, CloseScriptThatEndsTheGameStopsTheChange) {
  DialogsScope dialogs;
  LogCapture log;
  TracedGame g;
  // Card 1's close script fails: the error report ends the game.
  g.w.card(1).CompiledScripts[CardClose] = g.w.script([](Script& s) { s.cmd(1); });
  StartedGame game;
  GameWindow* win = game.start(g.w);
  ASSERT_NE(win, nullptr);
  waitForOpeningTimer(*win);
  // The error report ends the game, and its EndException passes out through ChangeCard.
  EXPECT_THROW(win->ChangeCard(2), EndException);
  EXPECT_FALSE(win->Running());
  // The change stops before the new card: card 1 stays current, open2 never runs, and the replaced
  // close script has no trace step.
  EXPECT_EQ(win->CurrentCard(), 1);
  EXPECT_EQ(g.trace(*win), "game-open open1 ");
  // Only start-up's card event is logged, and the single dialog is the error report.
  EXPECT_EQ(log.events("card").size(), 1u);
  ASSERT_EQ(log.events("dialog").size(), 1u);
  EXPECT_EQ(log.events("dialog")[0]["kind"], "error");
}

TEST(CardChange, LayoutOfTextButtonsAndWidePicture) {
  DialogsScope dialogs;
  GameWriter w;
  // With size code 1 the geometries below equal the relative three-button layout in
  // ButtonLayoutForEveryCount, so this code adds no width or height offset.
  w.WindowSize = 1;
  Card& text = w.addCard();
  text.RTFText = "{\\rtf1\\ansi Hello {\\b card}}";
  // The 2 is the card the button leads to, as ButtonPushRunsTheActionInsideTheCommand shows with
  // the same call.
  text.addButton("Go", 2).Bold = true;
  text.addButton("Stay");
  text.addButton("Back");
  Card& wide = w.addCard();
  wide.WidePicture = true;
  StartedGame game;
  GameWindow* win = game.start(w);
  ASSERT_NE(win, nullptr);
  // The RTF is reduced to its plain text, so the bold group contributes only "card".
  EXPECT_EQ(win->GameField()->toPlainText(), "Hello card");
  // The caret starts at the beginning of the card text.
  EXPECT_EQ(win->GameField()->textCursor().position(), 0);
  EXPECT_TRUE(win->GameField()->isVisible());
  // A normal card's picture is 267 wide; the wide card below gets 540; both are 291 tall.
  EXPECT_EQ(win->View().PictureWidth, 267);
  EXPECT_EQ(win->View().BlankPicture.size(), QSize(267, 291));
  // Three buttons: one centred row, the rest hidden.
  const int lefts[3] = {70, 210, 350};
  const char* captions[3] = {"Go", "Stay", "Back"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(win->GameButton(i)->geometry(), QRect(lefts[i], 303, 129, 20)) << i;
    EXPECT_EQ(win->GameButton(i)->text(), captions[i]) << i;
    EXPECT_TRUE(win->GameButton(i)->isVisible()) << i;
  }
  EXPECT_TRUE(win->GameButton(0)->font().bold());
  // The window has eight button slots; slots beyond the card's buttons are hidden.
  for (int i = 3; i < 8; ++i) EXPECT_FALSE(win->GameButton(i)->isVisible()) << i;
  // 60 more than the 301 of a card without buttons, the room for the two button rows at 303 and
  // 333.
  EXPECT_EQ(win->ContentSize().height(), 361);

  // A wide picture without buttons: the text area leaves, the window loses the button rows.
  win->ChangeCard(2);
  EXPECT_FALSE(win->GameField()->isVisible());
  // Besides being hidden, the text field is moved to y = -500, out of the content area.
  EXPECT_EQ(win->GameField()->y(), -500);
  EXPECT_EQ(win->View().PictureWidth, 540);
  EXPECT_EQ(win->View().BlankPicture.size(), QSize(540, 291));
  EXPECT_EQ(win->ContentSize().height(), 301);
  // Back to a normal card: the text area returns at its place.
  win->ChangeCard(1);
  EXPECT_TRUE(win->GameField()->isVisible());
  EXPECT_TRUE(win->GameField()->isEnabled());
  // The field returns to y = 6 and is enabled again.
  EXPECT_EQ(win->GameField()->y(), 6);
  EXPECT_EQ(win->ContentSize().height(), 361);
}

TEST(CardChange, ButtonLayoutForEveryCount) {
  // Places relative to (width offset, height offset): row 1 at 303, row 2 at 333.
  constexpr int r1 = 303, r2 = 333;
  // Four columns 137 apart at 5, 142, 279 and 416 over two rows. Counts 5, 7 and 8 fill this grid
  // in reading order. Count 2 takes the two middle columns, counts 3 and 6 use the three centred
  // columns of the layout test above, and count 4 puts one button above a row of three.
  const std::vector<QPoint> grid = {{5, r1},   {142, r1}, {279, r1}, {416, r1},
                                    {5, r2},   {142, r2}, {279, r2}, {416, r2}};
  const std::map<int, std::vector<QPoint>> layouts = {
      {1, {{5, r1}}},
      {2, {{142, r1}, {279, r1}}},
      {3, {{70, r1}, {210, r1}, {350, r1}}},
      {4, {{210, r1}, {70, r2}, {210, r2}, {350, r2}}},
      {5, {grid.begin(), grid.begin() + 5}},
      {6, {{70, r1}, {210, r1}, {350, r1}, {70, r2}, {210, r2}, {350, r2}}},
      {7, {grid.begin(), grid.begin() + 7}},
      {8, grid},
  };
  // 8 then 1 leaves only the first button; 0 cuts the rows off, the next card brings them back.
  const int counts[] = {8, 1, 2, 3, 4, 5, 6, 7, 0, 8};
  // Two size codes, so the same relative layout is checked under two sets of window offsets.
  for (const int code : {1, 3}) {
    SCOPED_TRACE("size code " + std::to_string(code));
    DialogsScope dialogs;
    GameWriter w;
    w.WindowSize = code;
    for (const int n : counts) {
      Card& c = w.addCard();
      for (int i = 0; i < n; ++i) {
        // Appended, not "B" + ...: GCC 12 at -O3 reports a false -Wrestrict for the latter.
        std::string caption = "B";
        caption += std::to_string(i + 1);
        c.addButton(caption);
      }
    }
    StartedGame game;
    GameWindow* win = game.start(w);
    ASSERT_NE(win, nullptr);
    // The offsets are read from the window and truncated to int before every expected place is
    // shifted by them.
    const int wo = int(win->GetWidthOffset()), ho = int(win->GetHeightOffset());
    for (int k = 0; k < int(std::size(counts)); ++k) {
      const int n = counts[k];
      SCOPED_TRACE(std::to_string(n) + " buttons");
      // Card 1 is shown at start, so only later entries need a change; the card number is the
      // counts index plus 1.
      if (k > 0) win->ChangeCard(k + 1);
      // Without buttons the content is 301 high and with any it is 361, both plus the height
      // offset.
      EXPECT_EQ(win->ContentSize().height(), ho + (n == 0 ? 301 : 361));
      if (n == 0) continue;
      for (int i = 0; i < 8; ++i) {
        if (i < n) {
          const QPoint at = layouts.at(n)[size_t(i)];
          EXPECT_EQ(win->GameButton(i)->geometry(), QRect(wo + at.x(), ho + at.y(), 129, 20)) << i;
          EXPECT_TRUE(win->GameButton(i)->isVisible()) << i;
        } else {
          EXPECT_FALSE(win->GameButton(i)->isVisible()) << i;
        }
      }
    }
  }
}

TEST(CardPaint, BackgroundPictureAndFrames) {
  DialogsScope dialogs;
  GameWriter w;
  w.WindowSize = 1;
  // A 100 × 50 picture filled with pure red.
  w.addPng("pic.png", 100, 50, QColor(255, 0, 0));
  Card& c = w.addCard();
  c.PictureFile = "pic.png";
  c.BGColor = 0x0000FF;
  c.FramePict = true;
  c.FrameTxt = true;
  Card& plain = w.addCard();
  plain.BGColor = 0x00FF00;
  plain.FramePict = true;
  plain.WidePicture = true;
  StartedGame game;
  GameWindow* win = game.start(w);
  ASSERT_NE(win, nullptr);

  const QImage shot = win->Content()->grab().toImage();
  // Frame grey 0x626262, and the picture and background colours as they should appear in the grab.
  const QRgb frame = qRgb(0x62, 0x62, 0x62), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
  struct Pixel {
    int x, y;
    QRgb colour;
  };
  // The picture area starts at (5, 5) and is 267 × 291, so its last pixel is (271, 295); each
  // frame is drawn one pixel outside its area, and the 100 × 50 picture covers 5–104 by 5–54.
  const Pixel pixels[] = {
      {4, 4, frame},      {272, 296, frame},  // picture frame corners: (4, 4, 269, 293)
      {5, 5, red},        {104, 54, red},     // the picture at the area's origin, natural size
      {105, 54, blue},    {104, 55, blue},    // background beside and below it
      {271, 295, blue},                       // the area's last pixel
      {277, 4, frame},    {545, 296, frame},  // text frame (277, 4, 269, 293)
  };
  // Alpha is masked off on both sides, so only the colour channels are compared.
  for (const Pixel& p : pixels)
    EXPECT_EQ(shot.pixel(p.x, p.y) & 0xFFFFFF, p.colour & 0xFFFFFF) << p.x << "," << p.y;

  // A card without picture: its colour fills the whole (wide) area, the wide frame around it.
  win->ChangeCard(2);
  const QImage wide = win->Content()->grab().toImage();
  // The wide area is 540 wide, so from x = 5 it ends at 544 and its frame lies at 545.
  EXPECT_EQ(wide.pixel(4, 4) & 0xFFFFFF, frame & 0xFFFFFF);
  EXPECT_EQ(wide.pixel(545, 296) & 0xFFFFFF, frame & 0xFFFFFF);
  EXPECT_EQ(wide.pixel(5, 5) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(wide.pixel(544, 295) & 0xFFFFFF, 0x00FF00u);
  EXPECT_TRUE(dialogs->alerts.empty());
}

TEST(CardPaint, PaintBehaviorDecidesWhetherSpritesShow) {
  // Only PaintBehavior 2 hides the sprite; 0 and 1 both show it.
  for (const uint8_t behavior : {0, 1, 2}) {
    SCOPED_TRACE("PaintBehavior " + std::to_string(behavior));
    DialogsScope dialogs;
    GameWriter w;
    w.WindowSize = 1;
    Card& c = w.addCard();
    c.BGColor = 0x0000FF;
    c.PaintBehavior = behavior;
    StartedGame game;
    GameWindow* win = game.start(w);
    ASSERT_NE(win, nullptr);
    auto sprite = std::make_unique<QMSprite>();
    sprite->Final = QImage(10, 10, QImage::Format_ARGB32_Premultiplied);
    sprite->Final.fill(QColor(255, 255, 0));
    sprite->x = 20;
    sprite->y = 20;
    sprite->TimeToDraw = true;
    // The window takes ownership of the sprite; the unique_ptr is empty after the move.
    win->liveSprites.Create(1, std::move(sprite));
    // grab() paints the content widget into a pixmap, which draws the card and the live sprites.
    const QImage shot = win->Content()->grab().toImage();
    // Card coordinates start at (5, 5) in the window.
    EXPECT_EQ(shot.pixel(30, 30) & 0xFFFFFF, behavior == 2 ? 0x0000FFu : 0xFFFF00u);
    // (36, 36) lies just past the sprite, so it shows the blue background under every behaviour.
    EXPECT_EQ(shot.pixel(36, 36) & 0xFFFFFF, 0x0000FFu);
  }
}

TEST(CardPaint, PaintScriptsRunOnlyWhenAllowed) {
  DialogsScope dialogs;
  GameWriter w;
  // Builds a script that adds 1 to the named number variable; name must outlive the script, which
  // the string literals below do.
  auto counter = [&w](const char* name) {
    return w.script([&w, name](Script& s) {
      s.SetNumberVariable(name, w.expr(w.numVar(name), '+', w.num(1)));
    });
  };
  w.addCard().CompiledScripts[CardPaint] = counter("cardPaints");
  w.CompiledGlobalScripts[GlobalPaint] = counter("gamePaints");
  StartedGame game;
  GameWindow* win = game.start(w);
  ASSERT_NE(win, nullptr);
  auto count = [&](const char* name) {
    return win->globals().NumberVariables.at(w.numVarIndex(name));
  };
  // Baselines are taken after start-up, since start-up may already have painted and run both
  // scripts.
  const double cards = count("cardPaints"), games = count("gamePaints");
  // With the flag off a paint still happens, but neither the card's nor the game's paint script
  // runs.
  win->View().mayCallPaintEvent = false;
  win->Content()->grab();
  EXPECT_EQ(count("cardPaints"), cards);
  EXPECT_EQ(count("gamePaints"), games);
  win->View().mayCallPaintEvent = true;
  win->Content()->grab();
  // With the flag on, one grab runs each paint script exactly once.
  EXPECT_EQ(count("cardPaints"), cards + 1);
  EXPECT_EQ(count("gamePaints"), games + 1);
}

TEST(ScriptTimers, MasterTimerRunsItsScriptUnderItsLocation) {
  DialogsScope dialogs;
  GameWriter w;
  w.addCard();
  const uint32_t tick = traceScript(w, "tick");
  StartedGame game;
  GameWindow* win = game.start(w);
  ASSERT_NE(win, nullptr);
  win->Timers().TimerScript = tick;
  win->Timers().TimerLoc = "Card 1, Open Card Event";
  // One tick gives a 16 ms interval; each firing runs TimerScript.
  win->MasterTimer()->start(int(GameWindow::TicksToMilliseconds(1)));
  QElapsedTimer clock;
  clock.start();
  auto trace = [&] { return win->globals().StringVariables.at(w.textVarIndex("trace")); };
  // Waits until two "tick " entries, ten characters, have been traced, for at most 5 s.
  while (trace().size() < 10 && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  win->MasterTimer()->stop();
  EXPECT_EQ(trace().substr(0, 10), "tick tick ");
  // Ticks are sixtieths of a second, truncated to whole milliseconds: 1 tick is 16.67 ms, giving
  // 16, and 7 ticks is 116.67 ms, giving 116.
  EXPECT_EQ(GameWindow::TicksToMilliseconds(60), 1000);
  EXPECT_EQ(GameWindow::TicksToMilliseconds(1), 16);
  EXPECT_EQ(GameWindow::TicksToMilliseconds(7), 116);
}

}  // namespace
}  // namespace qm::test
