// Paint scripts that serve events before they draw, played by the real player: the window's
// first paint and every later one must draw what the script asks for, whatever the script does
// first (a concatenation, a long loop, a wait, a card change).
#include <gtest/gtest.h>
#include <QImage>
#include <QTemporaryDir>
#include <QJsonArray>
#include <functional>

#include "authoring/GameWriter.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "tests/blackbox/PlayerProcess.h"

namespace qm::test {
namespace {

struct Trigger {
  const char* name;
  // What the game's paint script does before it draws.
  std::function<void(GameWriter&, Script&)> first;
};

void PrintTo(const Trigger& t, std::ostream* os) {
  *os << t.name;
}

class PaintScriptBlackbox : public ::testing::TestWithParam<Trigger> {};

TEST_P(PaintScriptBlackbox, APaintScriptThatServesEventsStillDrawsOnEveryPaint) {
  QTemporaryDir dir;
  GameWriter w;
  w.WindowSize = 1;
  w.addCard().BGColor = 0x0000FF;
  // The change to card 2 serves events between its buttons.
  Card& second = w.addCard();
  second.BGColor = 0x0000FF;
  second.addButton("Back", 1);
  const Trigger& trigger = GetParam();
  w.CompiledGlobalScripts[GlobalPaint] = w.script([&](Script& s) {
    s.SetNumberVariable("paints", w.expr(w.numVar("paints"), '+', w.num(1)));
    trigger.first(w, s);
    s.cmd(Cmd::SetColorCmd, {w.num(255), w.num(0), w.num(0)});
    s.cmd(Cmd::FillRectCmd, {w.num(0), w.num(0), w.num(40), w.num(40)});
  });
  w.writeTo(dir.path());

  const QString first = dir.filePath("first.png"), later = dir.filePath("later.png");
  const QString state = dir.filePath("state.json");
  const PlayerRun run =
      runToEnd(dir.path(), ("settle\nscreenshot " + first + "\nwait 50\nscreenshot " + later +
                            "\nwait 300\nsnapshot " + state + "\n")
                               .toUtf8());
  ASSERT_EQ(run.status, 0) << trigger.name << "\n" << run.err;
  EXPECT_EQ(run.err.find("active painter"), std::string::npos) << run.err;
  for (const QString& shot : {first, later}) {
    const QImage image(shot);
    ASSERT_FALSE(image.isNull()) << shot.toStdString();
    // The card area starts at (5, 5); the script's square covers (0..39) of it.
    EXPECT_EQ(image.pixel(15, 15) & 0xFFFFFF, 0xFF0000u)
        << trigger.name << " " << shot.toStdString();
    EXPECT_EQ(image.pixel(100, 100) & 0xFFFFFF, 0x0000FFu) << trigger.name;
  }
  // A paint served inside a paint asks for one more paint, not for an endless series.
  QFile f(state);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const double paints = QJsonDocument::fromJson(f.readAll())["numbers"][0].toDouble();
  EXPECT_GE(paints, 2);
  EXPECT_LT(paints, 10) << trigger.name;
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, PaintScriptBlackbox,
    ::testing::Values(
        Trigger{"concatenation",
                [](GameWriter& w, Script& s) {
                  s.cmd(Cmd::DrawTextCmd,
                        {w.concat({w.text("Score: "), w.textFn(StrFn::Str, w.num(5))}), w.num(60),
                         w.num(60), w.text("Sans"), w.num(12)});
                }},
        Trigger{"loop",
                [](GameWriter& w, Script& s) {
                  s.For("i", w.num(1), w.num(300), [&](Script& body) {
                    body.cmd(Cmd::SetPixelCmd, {w.numVar("i"), w.num(200)});
                  });
                }},
        Trigger{"wait", [](GameWriter& w, Script& s) { s.cmd(Cmd::Wait, {w.num(1)}); }},
        Trigger{"card change",
                [](GameWriter& w, Script& s) {
                  // Once, from card 1 to card 2; later paints draw on card 2.
                  s.If(w.numVar("paints"), "=", w.num(1),
                       [&](Script& t) { t.cmd(Cmd::GoCard, {w.num(2)}); });
                }}),
    [](const ::testing::TestParamInfo<Trigger>& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

}  // namespace
}  // namespace qm::test
