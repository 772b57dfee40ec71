// Zoom and full screen seen from outside: the same session played at 1x, at 2x and in full
// screen gives the game the same coordinates and sizes (its click areas, MouseX and MouseY,
// the window size functions, the snapshot and the log), the screenshot stays at the game's own
// size, and the zoomed screenshot is twice the size with crisp pixels (or smooth ones when
// asked).
#include <gtest/gtest.h>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <map>

#include "authoring/GameWriter.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "tests/blackbox/PlayerProcess.h"

namespace qm::test {
namespace {

constexpr QRgb kRed = 0xFF0000, kWhite = 0xFFFFFF;
// The red square the paint script draws: card (20, 20), 3 x 3; content (25, 25) at size code 1.
constexpr int kSquare = 25, kSquareSize = 3;

// Size code 1, one card without buttons: a click area at (60, 60, 60, 60) and a mouse-down
// script note where the mouse was, the open script the window's size.
// Answers where each variable is in the snapshot's "numbers".
std::map<std::string, int> writeGame(const QString& folder) {
  GameWriter w;
  w.thegamename = "Zoom";
  w.WindowSize = 1;
  Card& card = w.addCard();
  card.BGColor = kWhite;
  const auto mouseTo = [&w](Script& s, const char* x, const char* y) {
    s.SetNumberVariable(x, w.numFn(NumFn0::MouseX));
    s.SetNumberVariable(y, w.numFn(NumFn0::MouseY));
  };
  card.addClickArea(60, 60, 60, 60).CompiledScript = w.script([&](Script& s) {
    s.SetNumberVariable("clicks", w.expr(w.numVar("clicks"), '+', w.num(1)));
    mouseTo(s, "areaX", "areaY");
  });
  card.CompiledScripts[CardMouseDown] = w.script([&](Script& s) { mouseTo(s, "downX", "downY"); });
  card.CompiledScripts[CardOpen] = w.script([&](Script& s) {
    s.SetNumberVariable("width", w.numFn(NumFn0::WindowWidth));
    s.SetNumberVariable("height", w.numFn(NumFn0::WindowHeight));
  });
  card.CompiledScripts[CardPaint] = w.script([&](Script& s) {
    s.cmd(Cmd::SetColorCmd, {w.num(255), w.num(0), w.num(0)});
    s.cmd(Cmd::FillRectCmd,
          {w.num(kSquare - 5), w.num(kSquare - 5), w.num(kSquareSize), w.num(kSquareSize)});
  });
  w.writeTo(folder);
  std::map<std::string, int> at;
  for (const char* name : {"clicks", "areaX", "areaY", "downX", "downY", "width", "height"})
    at[name] = int(w.numVarIndex(name));
  return at;
}

struct ZoomRun {
  int status = -1;
  std::string err;
  QJsonObject snapshot;
  std::map<std::string, int> at;
  QStringList log;
  QImage shot, zoomed;
};

// The session: a click in the area, a click beside it, then the pictures and the state. The
// platform is offscreen with a screen of 1600 x 1000 (full screen at 2x fits there).
ZoomRun play(const QStringList& view) {
  QTemporaryDir dir;
  const std::map<std::string, int> at = writeGame(dir.path());
  const QString screens =
      writeTextFile(dir.filePath("screens.json"),
                    R"({"screens": [{"name": "big", "x": 0, "y": 0, "width": 1600, "height": 1000,
                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  const QString shot = dir.filePath("shot.png"), zoomed = dir.filePath("zoomed.png"),
                snap = dir.filePath("snap.json"), log = dir.filePath("run.log");
  const QString replay =
      writeTextFile(dir.filePath("run.replay"),
                    ("wait 200\nclick 100 100\nclick 30 200\nwait 100\n"
                     "screenshot " +
                     shot + "\nzoomed-screenshot " + zoomed + "\nsnapshot " + snap + "\n")
                        .toUtf8());
  QProcessEnvironment env = playerEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + screens);
  // A replay without --headless: the platform above, dialogs still answered without a person.
  const PlayerOutput out =
      runPlayer(QStringList{dir.path(), "--replay", replay, "--log", log, "--timeout", "30"} + view,
                dir.path(), 60000, env);
  ZoomRun r;
  r.at = at;
  r.status = out.status;
  r.err = out.err.toStdString();
  QFile s(snap), l(log);
  if (s.open(QIODevice::ReadOnly)) r.snapshot = QJsonDocument::fromJson(s.readAll()).object();
  if (l.open(QIODevice::ReadOnly)) r.log = logLines(logEvents(l.readAll()));
  r.snapshot.remove("left");  // where the window stands differs with its size
  r.snapshot.remove("top");
  r.shot = QImage(shot);
  r.zoomed = QImage(zoomed);
  return r;
}

// The zoomed square's edge: factor pixels per game pixel, with nothing between the colours.
void expectCrispSquare(const QImage& image, int factor) {
  const int first = kSquare * factor, last = (kSquare + kSquareSize) * factor - 1;
  for (int x = first - 1; x <= last + 1; ++x) {
    const QRgb want = x < first || x > last ? kWhite : kRed;
    EXPECT_EQ(image.pixel(x, first + 1) & 0xFFFFFF, want) << "x " << x << " at " << factor << "x";
  }
}

TEST(ZoomBlackbox, ScriptsSnapshotsAndTheLogSeeTheGamesCoordinatesAtEveryZoom) {
  const ZoomRun one = play({"--zoom", "1"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.snapshot["width"].toInt(), 550);
  const QJsonArray numbers = one.snapshot["numbers"].toArray();
  const auto number = [&](const char* name) { return numbers[one.at.at(name)].toDouble(); };
  EXPECT_EQ(number("clicks"), 1);
  // MouseX and MouseY are card coordinates (content minus 5 at size code 1).
  EXPECT_EQ(number("areaX"), 95);
  EXPECT_EQ(number("areaY"), 95);
  EXPECT_EQ(number("downX"), 25);
  EXPECT_EQ(number("downY"), 195);
  EXPECT_EQ(number("width"), 550);

  const struct {
    QStringList view;
    int shown;  // the zoomed screenshot's factor
  } cases[] = {
      {{"--zoom", "2"}, 2},
      {{"--zoom", "3"}, 3},  // asked for, though larger than the screen
      {{"--fullscreen"}, 2},
      {{"--zoom", "fit"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view.join(' ').toStdString());
    const ZoomRun r = play(c.view);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.snapshot, one.snapshot);
    EXPECT_EQ(r.log, one.log);
    // The screenshot is the game at its own size; the zoomed one as shown, crisp.
    EXPECT_EQ(r.shot.size(), one.shot.size());
    EXPECT_EQ(r.shot.pixel(kSquare, kSquare) & 0xFFFFFF, kRed);
    EXPECT_EQ(r.zoomed.size(), one.shot.size() * c.shown);
    expectCrispSquare(r.zoomed, c.shown);
  }
}

TEST(ZoomBlackbox, SmoothScalingBlendsTheEdgesAndCrispDoesNot) {
  const ZoomRun crisp = play({"--zoom", "2", "--crisp"});
  const ZoomRun smooth = play({"--zoom", "2", "--smooth"});
  ASSERT_EQ(crisp.status, 0) << crisp.err;
  ASSERT_EQ(smooth.status, 0) << smooth.err;
  expectCrispSquare(crisp.zoomed, 2);
  const QRgb edge = smooth.zoomed.pixel(kSquare * 2 - 1, kSquare * 2 + 1) & 0xFFFFFF;
  EXPECT_NE(edge, kWhite);
  EXPECT_NE(edge, kRed);
}

TEST(ZoomBlackbox, BadZoomOptionsAreRefused) {
  for (const QStringList& args :
       {QStringList{"--zoom", "0"}, QStringList{"--zoom", "1.5"}, QStringList{"--zoom", "9"},
        QStringList{"--zoom"}, QStringList{"--smooth=yes"}}) {
    const PlayerOutput out = runPlayer(args);
    EXPECT_EQ(out.status, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(out.err.contains(args.first().section('=', 0, 0).toUtf8()))
        << out.err.toStdString();
  }
}

}  // namespace
}  // namespace qm::test
