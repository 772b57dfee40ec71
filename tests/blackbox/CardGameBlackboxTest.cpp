// A three-card game played through entirely by a replay of the real player binary: a text
// prompt answered in the text field, buttons, click areas (one firing on the press, one held and
// shown pressed), and a timer, with the log of card changes and the snapshots and screenshot
// the replay takes.
#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <vector>

#include "authoring/GameWriter.h"
#include "script/CommandTable.h"
#include "tests/blackbox/PlayerProcess.h"

namespace qm::test {
namespace {

QJsonObject readJson(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(f.readAll()).object();
}

Operand increment(GameWriter& w, const std::string& name) {
  return w.expr(w.numVar(name), '+', w.num(1));
}

TEST(CardGameBlackbox, PromptButtonsClickAreasAndTimerPlayedByAReplay) {
  QTemporaryDir dir;
  GameWriter w;
  w.thegamename = "Keep";
  w.WindowSize = 1;
  w.addPng("hall.png", 267, 291, QColor(200, 0, 0));

  // Card 1: a prompt; the open script lets the player type, the input scripts count the entry.
  Card& prompt = w.addCard();
  prompt.RTFText = "{\\rtf1\\ansi Name:}";
  prompt.CompiledScripts[CardOpen] = w.script([](Script& s) { s.cmd(Cmd::OpenInput); });
  prompt.CompiledScripts[CardInput] =
      w.script([&](Script& s) { s.SetNumberVariable("entered", increment(w, "entered")); });
  prompt.addButton("Onward", 2);

  // Card 2: a picture with a frame; area 1 is held with the pressed look and leads on, area 2
  // fires on the press; releases off area 1 run the card's mouse-up script.
  Card& hall = w.addCard();
  hall.PictureFile = "hall.png";
  hall.FramePict = true;
  hall.addButton("Stay");
  ClickArea& door = hall.addClickArea(20, 20, 60, 40, 3);
  door.Invert = true;
  ClickArea& bell = hall.addClickArea(100, 20, 40, 40);
  bell.DoOnDown = true;
  bell.CompiledScript =
      w.script([&](Script& s) { s.SetNumberVariable("rings", increment(w, "rings")); });
  hall.CompiledScripts[CardMouseUp] =
      w.script([&](Script& s) { s.SetNumberVariable("ups", increment(w, "ups")); });

  // Card 3: the timer ticks every 1/60 second.
  Card& tower = w.addCard();
  tower.addButton("Wait");
  const uint32_t tick =
      w.script([&](Script& s) { s.SetNumberVariable("ticks", increment(w, "ticks")); });
  tower.CompiledScripts[CardOpen] = w.script([&](Script& s) {
    s.cmd(Cmd::TimerScriptCmd, {w.num(1), raw(tick)});
  });
  w.writeTo(dir.path());

  QFile replay(dir.filePath("play.replay"));
  ASSERT_TRUE(replay.open(QIODevice::WriteOnly));
  replay.write(
      "type Robin\n"
      "key Return\n"
      "snapshot typed.json\n"
      "button 1\n"
      "click 125 45\n"  // the bell: card (120, 40)
      "press 45 45\n"   // the door: card (40, 40), held
      "screenshot pressed.png\n"
      "drag 200 200\n"
      "release 200 200\n"  // off the door: the mouse-up script instead
      "press 45 45\n"
      "release 46 46\n"  // on the door: card 3
      "wait 300\n"  // the tower timer ticks meanwhile
      "snapshot tower.json\n"
      "quit\n");
  replay.close();

  const PlayerOutput r = runPlayer(
      {dir.path(), "--headless", "--replay", replay.fileName(), "--log", "log.jsonl"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // Every line of the replay found what it acts on.
  EXPECT_FALSE(r.err.contains("replay line")) << r.err.toStdString();

  std::vector<int> cards;
  QFile log(dir.filePath("log.jsonl"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  QJsonObject last;
  for (const QByteArray& line : log.readAll().split('\n')) {
    if (line.isEmpty()) continue;
    last = QJsonDocument::fromJson(line).object();
    EXPECT_NE(last["ev"], "dialog") << line.toStdString();
    if (last["ev"] == "card") cards.push_back(last["card"].toInt());
  }
  EXPECT_EQ(cards, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(last, QJsonObject({{"ev", "quit"}, {"status", 0}}));

  const auto number = [&w](const QJsonObject& snapshot, const std::string& name) {
    return snapshot["numbers"].toArray().at(qsizetype(w.numVarIndex(name))).toDouble();
  };
  const QJsonObject typed = readJson(dir.filePath("typed.json"));
  EXPECT_EQ(typed["card"], 1);
  EXPECT_EQ(typed["field"], "Name:Robin\n");
  EXPECT_EQ(number(typed, "entered"), 1);

  const QImage pressed(dir.filePath("pressed.png"));
  ASSERT_FALSE(pressed.isNull());
  EXPECT_EQ(pressed.pixel(4, 4) & 0xFFFFFF, 0x626262u);      // the picture's frame
  EXPECT_EQ(pressed.pixel(150, 150) & 0xFFFFFF, 0xC80000u);  // the picture
  const QRgb door45 = pressed.pixel(45, 45);                 // the held door, darkened
  EXPECT_NEAR(qRed(door45), 100, 2);
  EXPECT_EQ(qGreen(door45), 0);

  const QJsonObject atTower = readJson(dir.filePath("tower.json"));
  EXPECT_EQ(atTower["card"], 3);
  EXPECT_EQ(number(atTower, "rings"), 1);
  EXPECT_EQ(number(atTower, "ups"), 1);
  EXPECT_GE(number(atTower, "ticks"), 1);
}

}  // namespace
}  // namespace qm::test
