// The built player binary run as authors and CI run it: headless, with a log, a replay and a
// timeout.
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "authoring/GameWriter.h"
#include "script/CommandTable.h"
#include "tests/blackbox/PlayerProcess.h"

namespace qm::test {
namespace {


// Each test gets its own temporary folder, so the fixed name replay.txt never meets another test's
// replay; the path returned is what --replay takes.
QString writeReplay(const QTemporaryDir& dir, const QByteArray& text) {
  const QString path = dir.filePath("replay.txt");
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(text);
  return path;
}

// Two cards and begincard 2, so the start event counts 2 cards and the only card event names card
// 2; with no replay the headless run ends by itself, which gives exactly three events: start,
// card, quit.
TEST(BlackboxPlayer, LoadedGamePrintsStartAndCardThenEnds) {
  QTemporaryDir dir;
  GameWriter w;
  w.thegamename = "Castle";
  w.addCard();
  w.addCard();
  w.begincard = 2;
  w.writeTo(dir.path());
  // "--log -" sends the log's JSON lines to standard output, which is why logEvents reads r.out
  // here.
  const PlayerOutput r = runPlayer({"--headless", "--log", "-", dir.path()});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const auto events = logEvents(r.out);
  ASSERT_EQ(events.size(), 3u) << r.out.toStdString();
  EXPECT_EQ(events[0], QJsonObject({{"ev", "start"}, {"game", "Castle"}, {"cards", 2}}));
  EXPECT_EQ(events[1], QJsonObject({{"ev", "card"}, {"card", 2}}));
  EXPECT_EQ(events[2], QJsonObject({{"ev", "quit"}, {"status", 0}}));
}

TEST(BlackboxPlayer, TraceLogsEveryCommandRun) {
  QTemporaryDir dir;
  GameWriter w;
  w.addCard();
  // The open script sets x to 1 and runs Beep only in the If's branch for x = 1, so the trace
  // holds three commands: the set, the If, and the Beep it reaches.
  w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
    s.SetNumberVariable("x", w.num(1));
    s.If(w.numVar("x"), "=", w.num(1), [&](Script& t) { t.cmd(Cmd::Beep); });
  });
  w.writeTo(dir.path());
  const QString replay = writeReplay(dir, "wait 50\n");
  // The replay only waits 50 ms; the run still ends with status 0.
  const PlayerOutput r = runPlayer({"--headless", "--trace", "--replay", replay, "--log", "-", dir.path()});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  std::vector<QJsonObject> commands;
  for (const QJsonObject& e : logEvents(r.out))
    if (e["ev"] == "cmd") commands.push_back(e);
  ASSERT_EQ(commands.size(), 3u) << r.out.toStdString();
  // Only the first traced command is compared whole (where it ran, its code and its name); the
  // other two are checked by name alone.
  EXPECT_EQ(commands[0], QJsonObject({{"ev", "cmd"}, {"loc", "Global Open Game Event"}, {"code", 75},
                                      {"name", "SetNumberVariable"}}));
  EXPECT_EQ(commands[1]["name"], "If");
  EXPECT_EQ(commands[2]["name"], "Beep");

  // Off by default: the same run, with its beep and quit, and no command lines.
  const PlayerOutput quiet = runPlayer({"--headless", "--replay", replay, "--log", "-", dir.path()});
  ASSERT_EQ(quiet.status, 0) << quiet.err.toStdString();
  std::vector<QString> kinds;
  for (const QJsonObject& e : logEvents(quiet.out)) kinds.push_back(e["ev"].toString());
  EXPECT_EQ(kinds, (std::vector<QString>{"start", "card", "beep", "quit"}))
      << quiet.out.toStdString();
}

// The empty folder has no data file: the fatal dialog is logged with its answer OK, and the player
// quits with 1. The game folder comes before the options here, and the run still finds it.
TEST(BlackboxPlayer, MissingDataFileShowsTheFatalMessageAndExitsWithOne) {
  QTemporaryDir dir;
  const QString log = dir.filePath("log.jsonl");
  // The log goes to a file here, read back after the process has ended.
  const PlayerOutput r = runPlayer({dir.path(), "--headless", "--log", log});
  EXPECT_EQ(r.status, 1);
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const auto events = logEvents(f.readAll());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(
      events[0],
      QJsonObject({{"ev", "dialog"},
                   {"kind", "fatal"},
                   {"message", "Can't find quillmark.dat."},
                   {"explanation", "Data may be missing or corrupted. This program must now quit."},
                   {"detail", "Game folder: " + dir.path()},
                   {"answer", "OK"}}));
  EXPECT_EQ(events[1], QJsonObject({{"ev", "quit"}, {"status", 1}}));
}

// The replay would wait a minute, but --timeout 1 ends the game first with status 124; the 20 s
// limit shows the timeout, not the wait, ended it, and quit is still the last event logged.
TEST(BlackboxPlayer, TimeoutEndsAStillRunningGameWith124) {
  QTemporaryDir dir;
  GameWriter w;
  w.addCard();
  w.writeTo(dir.path());
  const QString replay = writeReplay(dir, "wait 60000\n");
  const PlayerOutput r =
      runPlayer({dir.path(), "--replay", replay, "--headless", "--timeout", "1", "--log", "-"});
  EXPECT_EQ(r.status, 124) << r.err.toStdString();
  EXPECT_LT(r.milliseconds, 20000);
  const auto events = logEvents(r.out);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), QJsonObject({{"ev", "quit"}, {"status", 124}}));
}

TEST(BlackboxPlayer, BadArgumentsAndMalformedReplayExitWithTwo) {
  QTemporaryDir dir;
  GameWriter w;
  w.addCard();
  w.writeTo(dir.path());
  const QString replay = writeReplay(dir, "# setup\nwait 10\nclick 5\n");
  const PlayerOutput bad = runPlayer({dir.path(), "--headless", "--replay", replay});
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(bad.err.contains("line 3")) << bad.err.toStdString();
  EXPECT_TRUE(bad.err.contains("click X Y")) << bad.err.toStdString();

  // An unknown option prints the usage to standard error with status 2; --help and --version print
  // to standard output with status 0.
  const PlayerOutput unknown = runPlayer({"--frobnicate"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(unknown.err.contains("Usage: quillmark-player"));
  const PlayerOutput help = runPlayer({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.contains("--timeout SECONDS"));
  const PlayerOutput version = runPlayer({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.startsWith("quillmark-player "));
}

// Each size code gives a fixed content size, seen in a screenshot: code 0 is 508 by 295, 1 is 550
// by 361, 6 is 1024 by 768.
TEST(BlackboxPlayer, ScreenshotsHaveTheSizeOfTheSizeCode) {
  const std::tuple<int, QSize> cases[] = {{0, {508, 295}}, {1, {550, 361}}, {6, {1024, 768}}};
  for (const auto& [code, size] : cases) {
    QTemporaryDir dir;
    GameWriter w;
    w.WindowSize = uint8_t(code);
    // One button keeps the window at its full height, so the screenshot matches the table.
    w.addCard().addButton("OK");  // a card without buttons would shorten the window
    w.writeTo(dir.path());
    const QString replay = writeReplay(dir, "screenshot shot.png\n");
    const PlayerOutput r = runPlayer({dir.path(), "--headless", "--replay", replay}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage shot(dir.filePath("shot.png"));
    EXPECT_EQ(shot.size(), size) << "size code " << code;
  }
}

// The quit sits between two snapshots, so only the first file may exist afterwards.
TEST(BlackboxPlayer, SnapshotAndQuitFromTheReplay) {
  QTemporaryDir dir;
  GameWriter w;
  w.thegamename = "Castle";
  w.WindowSize = 1;
  w.addCard().addButton("OK");  // a card without buttons would shorten the window
  // Declaring score and hero gives the snapshot one number (0) and one string (empty).
  w.numVarIndex("score");
  w.textVarIndex("hero");
  w.writeTo(dir.path());
  const QString replay = writeReplay(dir,
                                     "snapshot state.json\n"
                                     "menu File/Quit\n"
                                     "snapshot never.json\n");
  const PlayerOutput r =
      runPlayer({dir.path(), "--headless", "--replay", replay, "--log", "-"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  QFile f(dir.filePath("state.json"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QJsonObject s = QJsonDocument::fromJson(f.readAll()).object();
  EXPECT_EQ(s["card"], 1);
  EXPECT_EQ(s["title"], "Castle");
  // Size code 1 shows here as 550 by 361, the same as its screenshot above.
  EXPECT_EQ(s["width"], 550);
  EXPECT_EQ(s["height"], 361);
  EXPECT_EQ(s["top"], 51);
  EXPECT_EQ(s["numbers"], QJsonArray{0});
  EXPECT_EQ(s["strings"], QJsonArray({""}));
  for (const char* key : {"left", "field", "numarrays", "strarrays", "sprites"})
    EXPECT_TRUE(s.contains(key)) << key;
  // The quit ended the replay: the line after it never ran.
  EXPECT_FALSE(QFile::exists(dir.filePath("never.json")));
  EXPECT_EQ(logEvents(r.out).back(), QJsonObject({{"ev", "quit"}, {"status", 0}}));
}

TEST(BlackboxPlayer, SettleWaitsForTheRunningScript) {
  // The game's open script waits half a second inside its command, then marks its end. Without
  // settling, the snapshot right after start-up would come while the Wait still runs.
  QTemporaryDir dir;
  GameWriter w;
  w.addCard().addButton("OK");
  w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
    s.cmd(Cmd::Wait, {w.num(30)});
    s.SetNumberVariable("done", w.num(1));
  });
  w.writeTo(dir.path());
  // Without "settle" the snapshot would be taken while the open script's Wait still runs, and done
  // would still read 0.
  const QString replay = writeReplay(dir, "settle\nsnapshot state.json\n");
  const PlayerOutput r = runPlayer({dir.path(), "--headless", "--replay", replay}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  QFile f(dir.filePath("state.json"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QJsonArray numbers = QJsonDocument::fromJson(f.readAll()).object()["numbers"].toArray();
  // numVarIndex returns the index the writer gave "done", which is the position of its value in
  // the snapshot's numbers array.
  EXPECT_EQ(numbers.at(int(w.numVarIndex("done"))).toDouble(), 1);
}

}  // namespace
}  // namespace qm::test
