// The sprite commands, the sprite functions and the draw commands, driven through a stand-in for
// the interpreter's parameter evaluation that records the order of evaluation.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "sprites/DrawCommands.h"
#include "sprites/SpriteCommands.h"
#include "sprites/SpriteFunctions.h"
#include "sprites/SpriteRendering.h"
#include "support/Errors.h"

namespace qm {
namespace {

using Value = std::variant<double, std::string>;

// Parameters as plain values. Evaluations are logged as "N<k>" / "T<k>"; a report makes the game
// stop, as the real error report does; stopAt makes evaluating entry k stop the game.
class FakeParams : public CommandParams {
 public:
  // Keeps the values as given; each read goes through evaluate, so the log records every access,
  // including ones that fail.
  FakeParams(std::vector<Value> values) : values_(std::move(values)) {}
  size_t Count() const override { return values_.size(); }
  // The entry is logged before its type is checked, so reading a text entry as a number throws
  // std::bad_variant_access after it has already been logged.
  double Number(size_t k) override { return std::get<double>(evaluate('N', k)); }
  std::string Text(size_t k) override { return std::get<std::string>(evaluate('T', k)); }
  // False once ReportError has run or once entry stopAt has been evaluated; the commands read it
  // after evaluating a value to decide whether to go on.
  bool Running() const override { return running; }
  // Every report is appended in order and clears running, so a test can tell from reports alone
  // whether, and why, the game stopped.
  void ReportError(const std::string& message, bool /*markExit*/) override {
    reports.push_back(message);
    running = false;
  }

  // Entries such as "N0" or "T1"; the tests compare whole sequences to pin down which parameters a
  // command evaluated and in which order.
  std::vector<std::string> log;
  std::vector<std::string> reports;
  bool running = true;
  // When empty, evaluation never stops the game.
  std::optional<size_t> stopAt;

 private:
  // Logs first, then checks the index, so a read past the end still appears in the log before
  // OutOfBoundsException is thrown. Reaching entry stopAt only clears running: the value is still
  // returned, and the command must notice the stop itself. The optional compares equal only when
  // it is set and holds k.
  const Value& evaluate(char kind, size_t k) {
    log.push_back(kind + std::to_string(k));
    if (k >= values_.size()) throw OutOfBoundsException("parameter " + std::to_string(k));
    if (stopAt == k) running = false;
    return values_[k];
  }
  std::vector<Value> values_;
};

using Log = std::vector<std::string>;

// Format_RGB32 has no alpha channel, so the picture is fully opaque; any transparency has to come
// from a mask through GenerateAlpha.
QImage solid(int w, int h, QColor c) {
  QImage p(w, h, QImage::Format_RGB32);
  p.fill(c);
  return p;
}

class SpriteCommandsTest : public ::testing::Test {
 protected:
  // Leaves an empty first library entry, so Ball and Box sit at indexes 1 and 2. Open prepares the
  // live slots before any command runs.
  SpriteCommandsTest() {
    library.resize(1);
    addLibrary("Ball", solid(10, 10, Qt::red));
    addLibrary("Box", solid(6, 4, Qt::blue));
    live.Open();
  }
  // No mask is set, so GenerateAlpha gives these library sprites a fully opaque alpha picture.
  void addLibrary(const std::string& name, QImage picture) {
    auto s = std::make_unique<QMSprite>();
    s->Name = name;
    s->MyPicture = std::move(picture);
    s->GenerateAlpha();
    library.push_back(std::move(s));
  }
  // Runs a command; returns its parameters for inspection.
  FakeParams run(Cmd code, std::vector<Value> values, std::optional<size_t> stopAt = {}) {
    FakeParams p(std::move(values));
    p.stopAt = stopAt;
    spriteFunction(code)(p, target);
    return p;
  }
  // The function the command's row leads to.
  static SpriteCommandFunction& spriteFunction(Cmd code) {
    switch (code) {
      case Cmd::SpriteCreate: return SpriteCreate;
      case Cmd::SpriteReplace: return SpriteReplace;
      case Cmd::SpriteMoveTo: return SpriteMoveTo;
      case Cmd::SpriteMoveBy: return SpriteMoveBy;
      case Cmd::SpriteSetFade: return SpriteSetFade;
      case Cmd::SpriteSetTilesX: return SpriteSetTilesX;
      case Cmd::SpriteSetTilesY: return SpriteSetTilesY;
      case Cmd::SpriteSetScaleX: return SpriteSetScaleX;
      case Cmd::SpriteSetScaleY: return SpriteSetScaleY;
      case Cmd::SpriteSetScale: return SpriteSetScale;
      case Cmd::SpriteSetFlipX: return SpriteSetFlipX;
      case Cmd::SpriteSetFlipY: return SpriteSetFlipY;
      case Cmd::SpriteSetRotation: return SpriteSetRotation;
      case Cmd::SpriteDelete: return SpriteDelete;
      case Cmd::SpriteHide: return SpriteHide;
      case Cmd::SpriteShow: return SpriteShow;
      case Cmd::SpriteSetTint: return SpriteSetTint;
      default: throw std::logic_error("not a sprite command");
    }
  }
  // Throws instead of returning null, so a sprite a test expected to exist fails the test rather
  // than being dereferenced.
  QMSprite& sprite(int64_t n) {
    QMSprite* s = live.At(n);
    if (!s) throw std::logic_error("no sprite in slot " + std::to_string(n));
    return *s;
  }

  SpriteLibrary library;
  LiveSprites live;
  int repaints = 0;
  // Holds references to live and library, which are declared above it and so are constructed
  // first. Each repaint request from a command increments repaints.
  SpriteCommandTarget target{live, library, [this] { ++repaints; }};
};

// Slot numbers run from 1 to 1000 and are truncated toward zero before the check: 1.9 gives slot
// 1, and -0.5 gives 0, which the report shows as 0.
TEST_F(SpriteCommandsTest, SlotNumbersOutsideTheRangeAreReported) {
  struct Case {
    double n;
    const char* report;  // nullptr: accepted
    int64_t slot;
  };
  const Case cases[] = {
      {1, nullptr, 1},
      {1000, nullptr, 1000},
      {1.9, nullptr, 1},
      {0, "Invalid sprite number: 0", 0},
      {1001, "Invalid sprite number: 1001", 0},
      {-3, "Invalid sprite number: -3", 0},
      {-0.5, "Invalid sprite number: 0", 0},
  };
  for (const Case& c : cases) {
    // The lower-case name still finds "Ball", because the library lookup ignores case.
    FakeParams p = run(Cmd::SpriteCreate, {c.n, std::string("ball")});
    if (c.report) {
      EXPECT_EQ(p.reports, Log{c.report}) << c.n;
      EXPECT_EQ(p.log, Log{"N0"}) << c.n;  // the name is never evaluated
    } else {
      EXPECT_TRUE(p.reports.empty()) << c.n;
      EXPECT_NE(live.At(c.slot), nullptr) << c.n;
    }
  }
}

// Creating copies the library sprite at 100 % scale into the slot and raises HighestSprite to the
// slot number, but does not ask for a repaint.
TEST_F(SpriteCommandsTest, CreateCopiesALibrarySprite) {
  FakeParams p = run(Cmd::SpriteCreate, {3.0, std::string("BALL")});
  EXPECT_TRUE(p.reports.empty());
  QMSprite& s = sprite(3);
  EXPECT_EQ(s.Name, "Ball");
  EXPECT_EQ(s.xScale, 100);
  EXPECT_EQ(s.Final.size(), QSize(10, 10));
  EXPECT_FALSE(s.TimeToDraw);  // not drawn until a command places it
  EXPECT_EQ(live.HighestSprite, 3);
  EXPECT_EQ(repaints, 0);

  p = run(Cmd::SpriteCreate, {4.0, std::string("Kite")});
  EXPECT_EQ(p.reports, Log{"No sprite by the name of \"Kite\"."});
  EXPECT_EQ(live.At(4), nullptr);

  // Only exactly six parameters cut.
  run(Cmd::SpriteCreate, {5.0, std::string("Ball"), 2.0, 2.0, 4.0, 3.0});
  // x 2, y 2, width 4, height 3 cut a 4 x 3 piece out of the 10 x 10 ball.
  EXPECT_EQ(sprite(5).Final.size(), QSize(4, 3));
  // Seven values and three values both leave the picture uncut.
  run(Cmd::SpriteCreate, {6.0, std::string("Ball"), 2.0, 2.0, 4.0, 3.0, 1.0});
  EXPECT_EQ(sprite(6).Final.size(), QSize(10, 10));
  run(Cmd::SpriteCreate, {7.0, std::string("Ball"), 2.0});
  EXPECT_EQ(sprite(7).Final.size(), QSize(10, 10));

  // A stop during the cut values leaves the slot as it was.
  p = run(Cmd::SpriteCreate, {8.0, std::string("Ball"), 2.0, 2.0, 4.0, 3.0}, 3);
  // stopAt 3 clears running right after the cut's y is read, so the width and height are never
  // evaluated and nothing is put in slot 8.
  EXPECT_EQ(p.log, (Log{"N0", "T1", "N2", "N3"}));
  EXPECT_EQ(live.At(8), nullptr);
}

TEST_F(SpriteCommandsTest, ReplaceKeepsPlacementAndLook) {
  run(Cmd::SpriteCreate, {2.0, std::string("Ball")});
  // The settings are written through old before the replace; afterwards the sprite is read through
  // sprite(2) again.
  QMSprite& old = sprite(2);
  old.x = 11;
  old.y = 12;
  old.xScale = 200;
  old.xrepeat = 2;
  old.XFlipped = true;
  old.tintcolor = 0x00FF00;
  old.tintvalue = 255;
  old.fade = 90;
  old.rotation = 45;
  old.hidden = true;

  // A lower-case name is matched against Box regardless of case, as with create.
  FakeParams p = run(Cmd::SpriteReplace, {2.0, std::string("box")});
  EXPECT_TRUE(p.reports.empty());
  QMSprite& s = sprite(2);
  EXPECT_EQ(s.Name, "Box");
  EXPECT_EQ(s.x, 11);
  EXPECT_EQ(s.y, 12);
  EXPECT_EQ(s.Final.size(), QSize(24, 4));  // 6 * 200 % * 2 tiles
  EXPECT_EQ(QColor(s.Final.pixel(0, 0)), QColor(Qt::green));
  EXPECT_EQ(s.fade, 0);  // fade, rotation and hidden are not taken over
  EXPECT_EQ(s.rotation, 0);
  EXPECT_FALSE(s.hidden);
  // With no flag, replace both marks the sprite for drawing and asks for one repaint.
  EXPECT_TRUE(s.TimeToDraw);
  EXPECT_EQ(repaints, 1);

  // The flag: parameter 2 of three, parameter 6 of seven; with six there is none.
  run(Cmd::SpriteReplace, {2.0, std::string("Ball"), 1.0});
  EXPECT_EQ(repaints, 1);
  // With seven values the cut (0, 0, 3, 3) is taken and the seventh value acts as the flag, so
  // there is still no repaint.
  p = run(Cmd::SpriteReplace, {2.0, std::string("Ball"), 0.0, 0.0, 3.0, 3.0, 1.0});
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(sprite(2).cutwidth, 3);
  // Six values are all cut values, so there is no flag and a repaint follows.
  run(Cmd::SpriteReplace, {2.0, std::string("Ball"), 0.0, 0.0, 3.0, 1.0});
  EXPECT_EQ(repaints, 2);

  // An empty slot is reported after the name has been looked up; an unknown name first.
  p = run(Cmd::SpriteReplace, {9.0, std::string("Ball")});
  EXPECT_EQ(p.log, (Log{"N0", "T1"}));
  EXPECT_EQ(p.reports, Log{"Uninitialized sprite."});
  // Slot 9 is also empty, but the unknown name is the one reported, so the name lookup comes
  // first.
  p = run(Cmd::SpriteReplace, {9.0, std::string("Kite")});
  EXPECT_EQ(p.reports, Log{"No sprite by the name of \"Kite\"."});
}

TEST_F(SpriteCommandsTest, ChangesEvaluateValuesThenFindTheSpriteThenReadTheFlag) {
  // Values are evaluated before the slot is looked up.
  FakeParams p = run(Cmd::SpriteMoveTo, {4.0, 1.0, 2.0});
  EXPECT_EQ(p.log, (Log{"N0", "N1", "N2"}));
  EXPECT_EQ(p.reports, Log{"Uninitialized sprite."});

  run(Cmd::SpriteCreate, {4.0, std::string("Ball")});
  // 10.9 truncates to 10 and -0.5 to 0; the trailing 1 is read after the move and suppresses the
  // repaint.
  p = run(Cmd::SpriteMoveTo, {4.0, 10.9, -0.5, 1.0});
  EXPECT_EQ(p.log, (Log{"N0", "N1", "N2", "N3"}));
  EXPECT_EQ(sprite(4).x, 10);
  EXPECT_EQ(sprite(4).y, 0);
  EXPECT_TRUE(sprite(4).TimeToDraw);
  EXPECT_EQ(repaints, 0);  // flag 1
  // A flag of 2 still repaints: the cases show only 1 suppressing it.
  run(Cmd::SpriteMoveTo, {4.0, 10.0, 10.0, 2.0});
  EXPECT_EQ(repaints, 1);
  run(Cmd::SpriteMoveTo, {4.0, 10.0, 10.0});
  EXPECT_EQ(repaints, 2);

  // Move by: x truncates the sum, y adds the truncated step.
  run(Cmd::SpriteMoveBy, {4.0, -0.5, -0.5});
  // From (10, 10): x = trunc(10 - 0.5) = 9, while y = 10 + trunc(-0.5) = 10.
  EXPECT_EQ(sprite(4).x, 9);
  EXPECT_EQ(sprite(4).y, 10);
  // x = trunc(9 + 2.5) = 11, while y = 10 + trunc(2.5) = 12.
  run(Cmd::SpriteMoveBy, {4.0, 2.5, 2.5});
  EXPECT_EQ(sprite(4).x, 11);
  EXPECT_EQ(sprite(4).y, 12);

  // A stop after a value changes nothing, not even TimeToDraw.
  run(Cmd::SpriteCreate, {5.0, std::string("Ball")});
  // The fade value is evaluated and then the game stops, so the fade stays 0 and the sprite is
  // still not marked for drawing.
  p = run(Cmd::SpriteSetFade, {5.0, 100.0}, 1);
  EXPECT_EQ(sprite(5).fade, 0);
  EXPECT_FALSE(sprite(5).TimeToDraw);

  // The cases run in order on sprite 5, so their effects build on each other. Tiling X by 3 gives
  // width 30, and tiling Y by 2 gives height 20. Scale X 50 then gives a width of 10 * 50 % * 3 =
  // 15, and scale Y 150 gives a height of 10 * 150 % * 2 = 30. Scale 100 restores both to 30 x 20.
  // Fade 128.7 is truncated to 128, and flip values other than 1 clear the flip.
  struct Case {
    Cmd code;
    double value;
    std::function<bool(const QMSprite&)> holds;
  };
  const Case cases[] = {
      {Cmd::SpriteSetFade, 128.7, [](const QMSprite& s) { return s.fade == 128; }},
      {Cmd::SpriteSetTilesX, 3, [](const QMSprite& s) { return s.Final.width() == 30; }},
      {Cmd::SpriteSetTilesY, 2, [](const QMSprite& s) { return s.Final.height() == 20; }},
      {Cmd::SpriteSetScaleX, 50,
       [](const QMSprite& s) { return s.xScale == 50 && s.Final.width() == 15; }},
      {Cmd::SpriteSetScaleY, 150,
       [](const QMSprite& s) { return s.yscale == 150 && s.Final.height() == 30; }},
      {Cmd::SpriteSetScale, 100, [](const QMSprite& s) { return s.Final.size() == QSize(30, 20); }},
      {Cmd::SpriteSetFlipX, 1, [](const QMSprite& s) { return s.XFlipped; }},
      {Cmd::SpriteSetFlipX, 2, [](const QMSprite& s) { return !s.XFlipped; }},
      {Cmd::SpriteSetFlipY, 1, [](const QMSprite& s) { return s.YFlipped; }},
      {Cmd::SpriteSetFlipY, -1, [](const QMSprite& s) { return !s.YFlipped; }},
      {Cmd::SpriteSetRotation, 12.5,
       [](const QMSprite& s) { return s.rotation == 12.5 && !s.FinalPixmap.picture.isNull(); }},
  };
  // Each case runs twice: without a flag it must repaint once, and with a trailing 1 the flag is
  // evaluated as N2 and no repaint follows.
  for (const Case& c : cases) {
    const int before = repaints;
    p = run(c.code, {5.0, c.value});
    EXPECT_TRUE(c.holds(sprite(5))) << int(c.code) << " " << c.value;
    EXPECT_TRUE(sprite(5).TimeToDraw);
    EXPECT_EQ(repaints, before + 1);
    p = run(c.code, {5.0, c.value, 1.0});
    EXPECT_EQ(p.log, (Log{"N0", "N1", "N2"}));
    EXPECT_EQ(repaints, before + 1);
  }
}

// An unchanged cacheKey shows Final was not built again, yet each command still marks the sprite
// for drawing and repaints.
TEST_F(SpriteCommandsTest, ScaleToThePresentValueDoesNotPrepareAgain) {
  run(Cmd::SpriteCreate, {1.0, std::string("Ball")});
  const qint64 prepared = sprite(1).Final.cacheKey();
  run(Cmd::SpriteSetScaleX, {1.0, 100.0});
  run(Cmd::SpriteSetScale, {1.0, 100.0});
  EXPECT_EQ(sprite(1).Final.cacheKey(), prepared);
  EXPECT_TRUE(sprite(1).TimeToDraw);
  EXPECT_EQ(repaints, 2);
  // 100.5 counts as a change although it truncates to 100, so the comparison is made on the
  // unrounded value.
  run(Cmd::SpriteSetScaleY, {1.0, 100.5});
  EXPECT_NE(sprite(1).Final.cacheKey(), prepared);
}

TEST_F(SpriteCommandsTest, HideShowAndDeleteFindTheSpriteFirst) {
  // On an empty slot only the slot number is evaluated; the flag is never read.
  FakeParams p = run(Cmd::SpriteHide, {6.0, 1.0});
  EXPECT_EQ(p.log, Log{"N0"});
  EXPECT_EQ(p.reports, Log{"Uninitialized sprite."});

  run(Cmd::SpriteCreate, {6.0, std::string("Ball")});
  run(Cmd::SpriteCreate, {5.0, std::string("Ball")});
  // Hide without a flag gives the first repaint; creating sprites gave none, and show with flag 1
  // adds none.
  run(Cmd::SpriteHide, {6.0});
  EXPECT_TRUE(sprite(6).hidden);
  EXPECT_FALSE(sprite(6).TimeToDraw);
  run(Cmd::SpriteShow, {6.0, 1.0});
  EXPECT_FALSE(sprite(6).hidden);
  EXPECT_EQ(repaints, 1);

  run(Cmd::SpriteDelete, {5.0});
  EXPECT_EQ(live.At(5), nullptr);
  // Deleting a slot below the highest one leaves HighestSprite at 6.
  EXPECT_EQ(live.HighestSprite, 6);
  run(Cmd::SpriteDelete, {6.0, 1.0});
  // Deleting the highest sprite lowers HighestSprite by exactly one, to 5, even though slot 5 is
  // now empty.
  EXPECT_EQ(live.HighestSprite, 5);
  EXPECT_EQ(repaints, 2);
  p = run(Cmd::SpriteDelete, {6.0});
  EXPECT_EQ(p.reports, Log{"Uninitialized sprite."});
}

TEST_F(SpriteCommandsTest, TintReadsTheColourWithoutStopping) {
  FakeParams p = run(Cmd::SpriteSetTint, {1.0, 1.0, 2.0, 3.0, 4.0});
  // The slot is checked before any colour value is evaluated.
  EXPECT_EQ(p.log, Log{"N0"});
  EXPECT_EQ(p.reports, Log{"Uninitialized sprite."});

  run(Cmd::SpriteCreate, {1.0, std::string("Ball")});
  p = run(Cmd::SpriteSetTint, {1.0, 0.0, 0.0, 255.0, 255.0});
  EXPECT_EQ(sprite(1).tintcolor, 0x0000FFu);
  EXPECT_EQ(sprite(1).tintvalue, 255);
  EXPECT_EQ(QColor(sprite(1).Final.pixel(3, 3)), QColor(Qt::blue));
  EXPECT_EQ(repaints, 1);  // five parameters: always a repaint
  // Tinting does not mark the sprite for drawing, unlike the placement commands.
  EXPECT_FALSE(sprite(1).TimeToDraw);

  // Six with a last 1: no repaint, whatever the red component is.
  run(Cmd::SpriteSetTint, {1.0, 1.0, 0.0, 0.0, 10.0, 1.0});
  EXPECT_EQ(repaints, 1);
  // A red value of 1 right before the flag shows that the flag is read from the sixth value, not
  // mixed up with the colour.
  EXPECT_EQ(sprite(1).tintcolor, 0x010000u);

  // A stop in the red component: green and blue are still evaluated and the colour stored.
  p = run(Cmd::SpriteSetTint, {1.0, 300.0, -4.0, 7.9, 20.0}, 1);
  EXPECT_EQ(p.log, (Log{"N0", "N1", "N2", "N3"}));
  // 300 clamps to 0xFF, -4 to 0, and 7.9 truncates to 7. The stop then prevents the strength from
  // being evaluated, so tintvalue keeps the 10 from the previous run.
  EXPECT_EQ(sprite(1).tintcolor, 0xFF0007u);
  EXPECT_EQ(sprite(1).tintvalue, 10);

  // A missing strength is the dispatcher's index failure.
  EXPECT_THROW(run(Cmd::SpriteSetTint, {1.0, 1.0, 2.0, 3.0}), OutOfBoundsException);
}

// ---- Sprite functions ----

class SpriteFunctionsTest : public SpriteCommandsTest {
 protected:
  // The parameters are kept in last, so the log and reports can be read after the call; *out stays
  // valid only until the next call replaces last.
  double call(NumFn id, std::vector<Value> args, FakeParams** out = nullptr) {
    last = std::make_unique<FakeParams>(std::move(args));
    if (out) *out = last.get();
    return SpriteNumberFunction(uint32_t(id), *last, live);
  }
  std::unique_ptr<FakeParams> last;
};

TEST_F(SpriteFunctionsTest, PropertiesAndInvalidNumbers) {
  run(Cmd::SpriteCreate, {2.0, std::string("Box")});
  run(Cmd::SpriteMoveTo, {2.0, 5.0, 6.0});
  run(Cmd::SpriteSetScaleX, {2.0, 50.0});
  run(Cmd::SpriteSetTilesY, {2.0, 3.0});
  run(Cmd::SpriteSetFade, {2.0, 77.0});
  EXPECT_EQ(call(NumFn::SpriteExists, {2.0}), 1);
  // Box is 6 x 4: scale X 50 % gives width 3, and three Y tiles give height 4 * 3 = 12.
  EXPECT_EQ(call(NumFn::SpriteWidth, {2.0}), 3);
  EXPECT_EQ(call(NumFn::SpriteHeight, {2.0}), 12);
  EXPECT_EQ(call(NumFn::SpriteXScale, {2.0}), 50);
  EXPECT_EQ(call(NumFn::SpriteXScale2, {2.0}), 50);
  EXPECT_EQ(call(NumFn::SpriteYScale, {2.0}), 100);
  EXPECT_EQ(call(NumFn::SpriteXRepeat, {2.0}), 1);
  EXPECT_EQ(call(NumFn::SpriteYRepeat, {2.0}), 3);
  EXPECT_EQ(call(NumFn::SpriteX, {2.0}), 5);
  // 2.9 is truncated to slot 2.
  EXPECT_EQ(call(NumFn::SpriteY, {2.9}), 6);
  EXPECT_EQ(call(NumFn::SpriteFade, {2.0}), 77);

  // SpriteExists never reports; the others report and yield 0.
  EXPECT_EQ(call(NumFn::SpriteExists, {3.0}), 0);
  EXPECT_TRUE(last->reports.empty());
  // An empty slot inside the range gets the same report as an out-of-range number.
  EXPECT_EQ(call(NumFn::SpriteX, {3.0}), 0);
  EXPECT_EQ(last->reports, Log{"Invalid sprite number: 3"});
  EXPECT_EQ(call(NumFn::SpriteWidth, {1001.0}), 0);
  EXPECT_EQ(last->reports, Log{"Invalid sprite number: 1001"});
  EXPECT_EQ(call(NumFn::Round, {2.0}), 0);  // not a sprite function
}

TEST_F(SpriteFunctionsTest, OverlapAndContainsExcludeTheEdges) {
  run(Cmd::SpriteCreate, {1.0, std::string("Ball")});  // 10 x 10
  run(Cmd::SpriteCreate, {2.0, std::string("Ball")});
  run(Cmd::SpriteMoveTo, {1.0, 0.0, 0.0});
  run(Cmd::SpriteMoveTo, {2.0, 10.0, 0.0});
  // The ball at x 0 covers columns 0 to 9 and the one at x 10 covers 10 to 19, so they share no
  // pixel; at (9, 9) they share one.
  EXPECT_EQ(call(NumFn::SpritesOverlap, {1.0, 2.0}), 0);  // touching edge to edge
  run(Cmd::SpriteMoveTo, {2.0, 9.0, 9.0});
  EXPECT_EQ(call(NumFn::SpritesOverlap, {1.0, 2.0}), 1);
  run(Cmd::SpriteHide, {2.0});
  EXPECT_EQ(call(NumFn::SpritesOverlap, {2.0, 1.0}), 1);  // hidden ones count too
  FakeParams* p;
  // Slot 7 is empty, so the second number is never evaluated and the result is 0.
  EXPECT_EQ(call(NumFn::SpritesOverlap, {7.0, 1.0}, &p), 0);
  EXPECT_EQ(p->log, Log{"N0"});

  struct Case {
    double x, y, result;
  };
  // A point counts only strictly inside the edges, sprite x < x < sprite x + width and likewise
  // for y: 0.5 and 9.9 are in, while 0 and 10 are out.
  const Case cases[] = {{5, 5, 1},     {0, 5, 0}, {0.5, 0.5, 1}, {10, 5, 0},
                        {9.9, 9.9, 1}, {5, 0, 0}, {5, 10, 0},    {-1, 5, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(call(NumFn::SpriteContains, {1.0, c.x, c.y}), c.result) << c.x << ", " << c.y;
  // y is not evaluated when x lies outside.
  call(NumFn::SpriteContains, {1.0, 20.0, 5.0}, &p);
  EXPECT_EQ(p->log, (Log{"N0", "N1"}));
}

TEST_F(SpriteFunctionsTest, OpacityAtReadsThePreparedAlpha) {
  auto half = std::make_unique<QMSprite>();
  half->Name = "Half";
  half->MyPicture = solid(4, 1, Qt::red);
  QImage mask(4, 1, QImage::Format_RGB32);
  // Mask greys 0, 85, 170 and 255 give alphas 255, 170, 85 and 0, and so opacities of alpha /
  // 2.55: 100, about 66.7, about 33.3 and 0.
  for (int x = 0; x < 4; ++x) mask.setPixel(x, 0, qRgb(x * 85, x * 85, x * 85));
  half->MyMask = mask;
  half->GenerateAlpha();
  library.push_back(std::move(half));
  run(Cmd::SpriteCreate, {1.0, std::string("Half")});
  run(Cmd::SpriteMoveTo, {1.0, 10.0, 20.0});

  // The mask point is (x - sprite x, y - sprite y) made an integer: subtracted first, then
  // truncated, so a point just left of or above the sprite still reads its first column or row.
  struct Case {
    double spriteX, x, y, opacity;
  };
  // For example, 11.5 - 10 = 1.5 truncates to column 1, which has alpha 170. 9.5 - 10 = -0.5
  // truncates to column 0, but 9 - 10 = -1 lies outside and reads 0. With the sprite at -10, -8.5
  // + 10 = 1.5 also reads column 1.
  const Case cases[] = {
      {10, 10, 20, 255 / 2.55},  // black: 100
      {10, 11.5, 20, 170 / 2.55},
      {10, 13, 20, 0},  // white
      {10, 14, 20, 0},  // outside
      {10, 9.5, 20, 255 / 2.55},
      {10, 10, 19.5, 255 / 2.55},
      {10, 9, 20, 0},
      {-10, -8.5, 20, 170 / 2.55},
      {-10, -10.5, 20.7, 255 / 2.55},
  };
  for (const Case& c : cases) {
    run(Cmd::SpriteMoveTo, {1.0, c.spriteX, 20.0});
    EXPECT_DOUBLE_EQ(call(NumFn::SpriteOpacityAt, {1.0, c.x, c.y}), c.opacity)
        << c.spriteX << ": " << c.x << ", " << c.y;
  }

  FakeParams* p;
  run(Cmd::SpriteHide, {1.0});
  // A hidden sprite yields 0 after only its slot number is evaluated.
  EXPECT_EQ(call(NumFn::SpriteOpacityAt, {1.0, 10.0, 20.0}, &p), 0);
  EXPECT_EQ(p->log, Log{"N0"});

  // A prepared picture left empty by tiling has no mask to read.
  run(Cmd::SpriteSetTilesX, {1.0, 2.0});
  run(Cmd::SpriteSetTilesY, {1.0, 0.0});
  EXPECT_EQ(call(NumFn::SpriteOpacityAt, {1.0, 10.0, 20.0}, &p), 0);
  EXPECT_EQ(p->reports, Log{"Missing sprite mask."});
}

// ---- Draw commands ----

// The function the command's row leads to.
DrawCommandFunction& drawFunction(Cmd code) {
  switch (code) {
    case Cmd::DrawOvalCmd: return DrawOvalCmd;
    case Cmd::SetColorCmd: return SetColorCmd;
    case Cmd::SetPenSizeCmd: return SetPenSizeCmd;
    case Cmd::FillOvalCmd: return FillOvalCmd;
    case Cmd::DrawRectCmd: return DrawRectCmd;
    case Cmd::FillRectCmd: return FillRectCmd;
    case Cmd::DrawLineCmd: return DrawLineCmd;
    case Cmd::DrawTextCmd: return DrawTextCmd;
    case Cmd::DrawRoundRectCmd: return DrawRoundRectCmd;
    case Cmd::FillRoundRectCmd: return FillRoundRectCmd;
    case Cmd::RepaintCmd: return RepaintCmd;
    case Cmd::SetPixelCmd: return SetPixelCmd;
    case Cmd::DrawPictureFileCmd: return DrawPictureFileCmd;
    case Cmd::DrawSpritesCmd: return DrawSpritesCmd;
    default: throw std::logic_error("not a draw command");
  }
}

class SpriteDrawCommandsTest : public SpriteCommandsTest {
 protected:
  SpriteDrawCommandsTest() {
    surface.fill(Qt::white);
    draw.resourcesFolder = resources.path();
    // Names starting with '/' are used as given; any other name is resolved against the defaults
    // folder.
    draw.pathRule = [this](const std::string& name) {
      return name.front() == '/' ? QString::fromStdString(name)
                                 : defaults.filePath(QString::fromStdString(name));
    };
    draw.repaint = [this] { ++repaints; };
    // Passes the command's painter straight to RenderSprites; with a null painter, the throw
    // happens only once a sprite is actually drawn.
    draw.drawSprites = [this](QPainter* g) { RenderSprites(g, live, surface.size()); };
  }
  // Runs commands on one paint context, as one paint script would.
  void paint(std::vector<std::pair<Cmd, std::vector<Value>>> commands) {
    // One painter serves the whole list, so colour and pen set by one command carry over to the
    // next. A new call starts a fresh painter, and its drawing reaches surface when g is
    // destroyed, before at() reads it.
    QPainter g(&surface);
    for (auto& [code, values] : commands) {
      FakeParams p(std::move(values));
      drawFunction(code)(p, &g, draw);
      // Reports from every command and every call accumulate here, in order.
      reports.insert(reports.end(), p.reports.begin(), p.reports.end());
    }
  }
  // Masks off the alpha byte so expected values are plain RGB.
  QRgb at(int x, int y) const { return surface.pixel(x, y) & 0xFFFFFF; }

  QImage surface{60, 40, QImage::Format_RGB32};
  QTemporaryDir resources, defaults;
  DrawCommandTarget draw;
  Log reports;
};

TEST_F(SpriteDrawCommandsTest, ShapesUseTheColourAndPenOfTheContext) {
  // SetColor clamps 300 to 255, so the outline and the pixel are pure blue. The fill covers x 10
  // to 14 and y 0 to 2.
  paint({{Cmd::SetColorCmd, {255.0, 0.0, 0.0}},
         {Cmd::FillRectCmd, {10.9, -0.5, 5.0, 3.0}},  // truncated: x 10, y 0
         {Cmd::SetPenSizeCmd, {2.0, 2.0}},
         {Cmd::SetColorCmd, {0.0, 0.0, 300.0}},
         {Cmd::DrawRectCmd, {30.0, 10.0, 10.0, 8.0}},
         {Cmd::SetPixelCmd, {1.0, 1.0}}});
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(at(10, 0), 0xFF0000u);
  EXPECT_EQ(at(14, 2), 0xFF0000u);
  EXPECT_EQ(at(15, 2), 0xFFFFFFu);
  EXPECT_EQ(at(10, 3), 0xFFFFFFu);
  // A 2-pixel outline inside the rectangle 30..39 x 10..17.
  EXPECT_EQ(at(30, 10), 0x0000FFu);
  EXPECT_EQ(at(31, 13), 0x0000FFu);
  EXPECT_EQ(at(39, 17), 0x0000FFu);
  EXPECT_EQ(at(32, 12), 0xFFFFFFu);
  EXPECT_EQ(at(37, 15), 0xFFFFFFu);
  EXPECT_EQ(at(40, 13), 0xFFFFFFu);
  EXPECT_EQ(at(29, 13), 0xFFFFFFu);
  EXPECT_EQ(at(1, 1), 0x0000FFu);
  EXPECT_EQ(at(0, 1), 0xFFFFFFu);

  // The colour set earlier in the paint is still in force for the next script.
  paint({{Cmd::FillOvalCmd, {40.0, 20.0, 10.0, 10.0}},
         {Cmd::FillRoundRectCmd, {0.0, 20.0, 10.0, 10.0, 4.0, 4.0}},
         {Cmd::DrawLineCmd, {20.0, 30.0, 30.0, 30.0}},
         {Cmd::DrawOvalCmd, {20.0, 10.0, 8.0, 8.0}},
         {Cmd::DrawRoundRectCmd, {0.0, 0.0, 8.0, 8.0, 2.0, 2.0}}});
  // The earlier red and blue are gone, so the new painter starts from black.
  EXPECT_EQ(at(45, 25), 0x000000u);  // a fresh context: black
  EXPECT_EQ(at(5, 25), 0x000000u);
  EXPECT_EQ(at(0, 20), 0xFFFFFFu);  // rounded corner
  EXPECT_EQ(at(25, 30), 0x000000u);
  EXPECT_EQ(at(24, 14), 0xFFFFFFu);  // inside the oval outline
  EXPECT_EQ(at(24, 10), 0x000000u);
}

TEST_F(SpriteDrawCommandsTest, TextIsDrawnOnOneLine) {
  paint({{Cmd::SetColorCmd, {0.0, 128.0, 0.0}},
         {Cmd::DrawTextCmd, {std::string("Hello there"), 2.0, 30.0, std::string("Sans"), 14.0}}});
  // Non-white pixels with little red are the green glyphs; none may lie more than 4 rows below the
  // baseline at y 30, which shows that no second line was drawn.
  int green = 0, below = 0;
  for (int y = 0; y < surface.height(); ++y)
    for (int x = 0; x < surface.width(); ++x)
      if (qGreen(at(x, y)) < 250 && qRed(at(x, y)) < 128) (y <= 30 + 4 ? green : below)++;
  EXPECT_GT(green, 20);  // glyph pixels at and above the baseline
  EXPECT_EQ(below, 0);
}

TEST_F(SpriteDrawCommandsTest, WithoutAContextOnlyRepaintWorks) {
  // The parameters are evaluated before the missing context fails.
  FakeParams p({1.0, 2.0, 3.0, 4.0});
  // All four numbers are evaluated before the null painter causes the throw.
  EXPECT_THROW(drawFunction(Cmd::FillRectCmd)(p, nullptr, draw), NilObjectException);
  EXPECT_EQ(p.log, (Log{"N0", "N1", "N2", "N3"}));
  // A stop during the parameters ends the command quietly.
  FakeParams stopped({1.0, 2.0, 3.0, 4.0});
  stopped.stopAt = 1;
  // A stop at the second number returns without throwing and leaves the last two unevaluated.
  drawFunction(Cmd::FillRectCmd)(stopped, nullptr, draw);
  EXPECT_EQ(stopped.log, (Log{"N0", "N1"}));

  FakeParams none({});
  drawFunction(Cmd::RepaintCmd)(none, nullptr, draw);
  EXPECT_EQ(repaints, 1);

  // Draw sprites fails only when a sprite is to be drawn.
  run(Cmd::SpriteCreate, {1.0, std::string("Ball")});
  // The sprite has been created but not yet placed by a command, so nothing is drawn and the null
  // painter is never used.
  EXPECT_NO_THROW(drawFunction(Cmd::DrawSpritesCmd)(none, nullptr, draw));
  run(Cmd::SpriteMoveTo, {1.0, 5.0, 5.0});
  EXPECT_THROW(drawFunction(Cmd::DrawSpritesCmd)(none, nullptr, draw),
               NilObjectException);
  paint({{Cmd::SetColorCmd, {0.0, 0.0, 0.0}},
         {Cmd::FillRectCmd, {0.0, 0.0, 60.0, 40.0}},
         {Cmd::DrawSpritesCmd, {}}});
  // The ball at (5, 5) is 10 x 10, so (7, 7) shows red over the black fill.
  EXPECT_EQ(at(7, 7), 0xFF0000u);  // over the shapes drawn before
}

TEST_F(SpriteDrawCommandsTest, PictureFilesComeFromTheResourcesFolderFirst) {
  auto save = [](const QString& path, QColor c) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(solid(4, 4, c).save(path, "PNG"));
  };
  // The same relative name exists in both folders, in red and blue, to show which folder wins.
  save(resources.filePath("pics/tile.png"), Qt::red);
  save(defaults.filePath("pics/tile.png"), Qt::blue);
  save(defaults.filePath("only.png"), Qt::green);
  QFile bad(resources.filePath("bad.png"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a picture");
  bad.close();

  paint({{Cmd::DrawPictureFileCmd, {std::string("pics/tile.png"), 2.0, 3.0}},
         {Cmd::DrawPictureFileCmd, {std::string("only.png"), 20.0, 3.0}},
         {Cmd::DrawPictureFileCmd, {defaults.filePath("pics/tile.png").toStdString(), 40.0, 3.0}}});
  EXPECT_TRUE(reports.empty());
  // The red copy from resources is drawn, as a 4 x 4 block at (2, 3) covering x 2 to 5 and y 3 to
  // 6; (6, 6) therefore stays white.
  EXPECT_EQ(at(2, 3), 0xFF0000u);
  EXPECT_EQ(at(5, 6), 0xFF0000u);
  EXPECT_EQ(at(6, 6), 0xFFFFFFu);
  // only.png is absent from resources, so the name resolves through pathRule into defaults.
  EXPECT_EQ(at(21, 4), 0x00FF00u);
  EXPECT_EQ(at(41, 4), 0x0000FFu);  // an absolute path is taken as it is

  // Read again on every run: a changed file draws its new pixels.
  save(resources.filePath("pics/tile.png"), Qt::yellow);
  paint({{Cmd::DrawPictureFileCmd, {std::string("pics/tile.png"), 2.0, 3.0}}});
  // The changed file is drawn in its new colour, yellow.
  EXPECT_EQ(at(2, 3), 0xFFFF00u);

  paint({{Cmd::DrawPictureFileCmd, {std::string("gone.png"), 0.0, 0.0}}});
  paint({{Cmd::DrawPictureFileCmd, {std::string("bad.png"), 0.0, 0.0}}});
  // A missing file and an unreadable one give different reports.
  EXPECT_EQ(reports, (Log{"Image file is missing.", "Invalid or unsupported image file."}));
  // With no x.png under /nowhere, the third argument is returned as the location.
  EXPECT_EQ(PictureFileLocation("x.png", "/nowhere", "/base/x.png"), "/base/x.png");

  // A file the game may not use is a missing one.
  reports.clear();
  // Only only.png is refused; it exists in defaults but is reported like a missing file.
  draw.mayUse = [](const QString& path) { return !path.endsWith("only.png"); };
  paint({{Cmd::DrawPictureFileCmd, {std::string("only.png"), 0.0, 0.0}}});
  EXPECT_EQ(reports, Log{"Image file is missing."});
}

}  // namespace
}  // namespace qm
