// The player against games and files that try to take it down, seen from outside: a script that
// doubles a text until the memory runs out meets its budget and ends with the script error
// report; a FIFO without a writer or /dev/zero in place of any file the player opens is a
// missing file, not a hang or a read without end; SIGTERM, SIGINT and SIGHUP end the game
// through its quit path and the watchdog's exit keeps what was written; a write the system
// refuses is reported.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "authoring/GameWriter.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "support/MemoryBudget.h"
#include "tests/blackbox/PlayerProcess.h"

namespace qm::test {
namespace {

// The explanations of the script error reports of a run.
std::vector<std::string> scriptErrors(const std::vector<QJsonObject>& events) {
  std::vector<std::string> out;
  for (const QJsonObject& e : eventsOf(events, "dialog"))
    if (e["kind"] == "error") out.push_back(e["explanation"].toString().toStdString());
  return out;
}

TEST(RobustnessBlackbox, ADoublingTextEndsWithTheScriptErrorReport) {
  if (!memory::Counted()) GTEST_SKIP() << "the sanitizers' allocator counts nothing";
  QTemporaryDir dir;
  GameWriter w;
  w.addCard();
  // s = "x", then s = s + s without end: the budget (at most 2 GiB) is spent long before the
  // 64th pass.
  w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
    s.SetString(w.textVar("s"), w.text("x"));
    s.For("i", w.num(1), w.num(64), [&](Script& b) {
      b.SetString(w.textVar("s"), w.concat({w.textVar("s"), w.textVar("s")}));
    });
  });
  w.writeTo(dir.path());
  const PlayerRun run = runToEnd(dir.path(), "settle\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> errors = scriptErrors(run.events);
  ASSERT_EQ(errors.size(), 1u) << run.err;
  EXPECT_NE(errors[0].find("OutOfMemoryException (ExecuteScript)"), std::string::npos) << errors[0];
}

// What stands in place of a file.
enum class NotPlain { Fifo, DevZero };

void putNotPlain(const QString& path, NotPlain kind) {
  QFile::remove(path);
  if (kind == NotPlain::Fifo)
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
  else
    ASSERT_TRUE(QFile::link("/dev/zero", path)) << path.toStdString();
}

struct NotPlainCase {
  const char* name;
  // Builds the game in folder; returns the file to replace.
  std::function<QString(GameWriter&, const QString& folder)> build;
  int status;
  // The one dialog expected (kind, then the message or the script error's text), or none.
  const char* dialogKind;
  const char* text;
};

TEST(RobustnessBlackbox, AFifoOrADeviceInPlaceOfAnyFileIsAMissingFile) {
  const std::vector<NotPlainCase> cases = {
      {"the data file",
       [](GameWriter& w, const QString& f) {
         w.addCard();
         return f + "/quillmark.dat";
       },
       1, "fatal", "Can't find quillmark.dat."},
      {"a sprite picture",
       [](GameWriter& w, const QString& f) {
         w.addCard();
         w.addPng("s.png", 4, 4, Qt::red);
         w.addSprite("Star", "s.png");
         return f + "/s.png";
       },
       1, "fatal", "Can't find the sprite picture file for \"Star\"."},
      {"a sprite mask",
       [](GameWriter& w, const QString& f) {
         w.addCard();
         w.addPng("s.png", 4, 4, Qt::red);
         w.addMask("m.png", 4, 4, 0);
         w.addSprite("Star", "s.png", "m.png");
         return f + "/m.png";
       },
       1, "fatal", "Can't find the sprite mask file for \"Star\"."},
      {"a sound",
       [](GameWriter& w, const QString& f) {
         w.addCard();
         w.addWav("hum.wav", 100);
         w.addSound("Hum", "hum.wav");
         return f + "/hum.wav";
       },
       1, "fatal", "Can't find the sound file for \"Hum\"."},
      {"a card picture",
       [](GameWriter& w, const QString& f) {
         w.addCard().PictureFile = "card.png";
         w.addPng("card.png", 10, 10, Qt::red);
         return f + "/card.png";
       },
       0, nullptr, nullptr},
      {"a picture drawn by a script",
       [](GameWriter& w, const QString& f) {
         w.addCard();
         w.addPng("d.png", 4, 4, Qt::red);
         w.CompiledGlobalScripts[GlobalPaint] = w.script([&](Script& s) {
           s.cmd(Cmd::DrawPictureFileCmd,
                 {w.text((f + "/d.png").toStdString()), w.num(0), w.num(0)});
         });
         return f + "/d.png";
       },
       0, "error", "Image file is missing."},
      {"the movie",
       [](GameWriter& w, const QString& f) {
         w.addCard();
         w.addFile("clip.avi", "not a movie");
         w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
           s.cmd(Cmd::MovieOpen, {w.num(1), w.text((f + "/clip.avi").toStdString()), w.num(0),
                                  w.num(0), w.num(10), w.num(10), w.num(1)});
         });
         return f + "/clip.avi";
       },
       0, "error", "File does not exist."},
      {"a script's output file",
       [](GameWriter& w, const QString& f) {
         w.addCard();
         w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
           s.cmd(Cmd::OpenOutputFile, {w.num(1), w.text((f + "/out.txt").toStdString())});
         });
         return f + "/out.txt";
       },
       0, "error", "File can't be created."},
      {"a script's input file",
       [](GameWriter& w, const QString& f) {
         w.addCard();
         w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
           s.cmd(Cmd::OpenInputFile, {w.num(1), w.text((f + "/in.txt").toStdString())});
           s.SetString(w.textVar("line"), w.textFn(StrFn::ReadLine, w.num(1)));
         });
         return f + "/in.txt";
       },
       0, "error", "Tried to access uninitialized file ID \"1\"."},
  };
  for (const NotPlainCase& c : cases) {
    for (const NotPlain kind : {NotPlain::Fifo, NotPlain::DevZero}) {
      SCOPED_TRACE(std::string(c.name) + (kind == NotPlain::Fifo ? ", a FIFO" : ", /dev/zero"));
      QTemporaryDir dir;
      GameWriter w;
      const QString target = c.build(w, dir.path());
      w.writeTo(dir.path());
      putNotPlain(target, kind);
      const PlayerRun run = runToEnd(dir.path(), "settle\n");
      EXPECT_EQ(run.status, c.status) << run.err;
      const std::vector<QJsonObject> dialogs = eventsOf(run.events, "dialog");
      if (!c.dialogKind) {
        EXPECT_TRUE(dialogs.empty());
        continue;
      }
      ASSERT_EQ(dialogs.size(), 1u) << run.err;
      EXPECT_EQ(dialogs[0]["kind"].toString().toStdString(), c.dialogKind);
      const QString text = dialogs[0][c.status == 1 ? "message" : "explanation"].toString();
      EXPECT_TRUE(text.contains(c.text)) << text.toStdString();
    }
  }
}

// The lines of a script's output file (each ended by byte 13).
QStringList writtenLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).split('\r');
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

// "1" ... "k" with nothing missing, then last; k, or -1 when they are not so.
int consecutiveLinesThen(const QStringList& lines, const QString& last) {
  if (lines.isEmpty() || lines.back() != last.arg(lines.size() - 1)) return -1;
  for (int i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] != QString::number(i + 1)) return -1;
  return int(lines.size()) - 1;
}

// The timer writes a numbered line every tick (beeping at the 20th); the game's close script
// writes "closed at N" and closes the file. A tick serves no events (no concatenation), so the
// close script never runs in the middle of one.
void writeLineWriter(GameWriter& w, const QString& file) {
  w.addCard();
  const Script tick = w.script([&](Script& s) {
    s.SetNumberVariable("n", w.expr(w.numVar("n"), '+', w.num(1)));
    s.cmd(Cmd::WriteLine, {w.num(1), w.textFn(StrFn::Str, w.numVar("n"))});
    s.If(w.numVar("n"), "=", w.num(20), [](Script& t) { t.cmd(Cmd::Beep); });
  });
  w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
    s.cmd(Cmd::OpenOutputFile, {w.num(1), w.text(file.toStdString())});
    s.cmd(Cmd::TimerScriptCmd, {w.num(1), tick});
  });
  w.CompiledGlobalScripts[GlobalCloseGame] = w.script([&](Script& s) {
    s.cmd(Cmd::WriteLine,
          {w.num(1), w.concat({w.text("closed at "), w.textFn(StrFn::Str, w.numVar("n"))})});
    s.cmd(Cmd::CloseOutputFile, {w.num(1)});
  });
}

TEST(RobustnessBlackbox, ASignalEndsTheGameThroughItsQuitPath) {
  for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signo);
    QTemporaryDir dir;
    const QString file = dir.filePath("lines.txt");
    GameWriter w;
    writeLineWriter(w, file);
    w.writeTo(dir.path());
    PlayerProcess player(dir.path(), "wait 60000\n");
    ASSERT_TRUE(player.waitForEvent([](const QJsonObject& e) { return e["ev"] == "beep"; }))
        << player.standardError().toStdString();
    player.sendSignal(signo);
    EXPECT_EQ(player.finish(20000), 128 + signo) << player.standardError().toStdString();
    // Every line written, then the close script's, nothing lost at the end.
    const QStringList lines = writtenLines(file);
    EXPECT_GE(consecutiveLinesThen(lines, "closed at %1"), 20)
        << lines.join('|').toStdString() << "\n"
        << player.standardError().toStdString();
    const std::vector<QJsonObject> events = player.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), QJsonObject({{"ev", "quit"}, {"status", 128 + signo}}));
  }
}

TEST(RobustnessBlackbox, ClosingScriptsThatRunOnAfterASignalAreStopped) {
  QTemporaryDir dir;
  GameWriter w;
  w.addCard();
  w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) { s.cmd(Cmd::Beep); });
  // A close script that would loop for ages (serving events as loops do).
  w.CompiledGlobalScripts[GlobalCloseGame] = w.script([&](Script& s) {
    s.For("i", w.num(1), w.num(1e12), [&](Script& b) { b.SetNumberVariable("x", w.numVar("i")); });
  });
  w.writeTo(dir.path());
  PlayerProcess player(dir.path(), "wait 60000\n");
  ASSERT_TRUE(player.waitForEvent([](const QJsonObject& e) { return e["ev"] == "beep"; }));
  player.sendSignal(SIGTERM);
  EXPECT_EQ(player.finish(20000), 128 + SIGTERM);
  const std::vector<QJsonObject> events = player.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), QJsonObject({{"ev", "quit"}, {"status", 128 + SIGTERM}}));
}

TEST(RobustnessBlackbox, TheWatchdogKeepsWhatWasWrittenAndLogsTheQuit) {
  QTemporaryDir dir;
  const QString file = dir.filePath("lines.txt");
  GameWriter w;
  // Card 1 writes five lines and goes to card 2, whose sound (a minute) plays to its end before
  // anything else runs: no event is served, so only the watchdog can end the run.
  w.addCard();
  Card& second = w.addCard();
  second.PlaySound = "Long";
  second.SoundWaitFinished = true;
  w.addWav("long.wav", 60000, 440.0);
  w.addSound("Long", "long.wav");
  w.card(1).CompiledScripts[CardOpen] = w.script([&](Script& s) {
    s.cmd(Cmd::OpenOutputFile, {w.num(1), w.text(file.toStdString())});
    s.For("n", w.num(1), w.num(5), [&](Script& b) {
      b.cmd(Cmd::WriteLine,
            {w.num(1), w.concat({w.text("line "), w.textFn(StrFn::Str, w.numVar("n"))})});
    });
    s.cmd(Cmd::GoCard, {w.num(2)});
  });
  w.writeTo(dir.path());
  // The timeout leaves time for start-up on a slow (or sanitized) build; the watchdog ends the
  // run 5 s after it.
  PlayerProcess player(dir.path(), "wait 60000\n", 4);
  EXPECT_EQ(player.finish(30000), 124);
  EXPECT_EQ(writtenLines(file), QStringList({"line 1", "line 2", "line 3", "line 4", "line 5"}));
  const std::vector<QJsonObject> events = player.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), QJsonObject({{"ev", "quit"}, {"status", 124}}));
}

TEST(RobustnessBlackbox, AWriteTheSystemRefusesIsReported) {
  QTemporaryDir dir;
  const QString file = dir.filePath("big.txt");
  GameWriter w;
  w.addCard();
  // 1,000-byte lines until the file-size limit (64 KiB) refuses them.
  w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
    s.cmd(Cmd::OpenOutputFile, {w.num(1), w.text(file.toStdString())});
    s.For("n", w.num(1), w.num(1000), [&](Script& b) {
      b.cmd(Cmd::WriteLine, {w.num(1), w.text(std::string(999, 'x'))});
      b.SetNumberVariable("written", w.numVar("n"));
    });
  });
  w.writeTo(dir.path());
  QProcess p;
  p.setProcessEnvironment(playerEnvironment());
  p.setChildProcessModifier([] {
    const rlimit limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  const QString log = dir.filePath("run.log");
  p.start(QM_PLAYER_BINARY, {dir.path(), "--headless", "--log", log, "--timeout", "30"});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const std::vector<std::string> errors = scriptErrors(logEvents(f.readAll()));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("IOException: the file \"" + file.toStdString() +
                           "\" could not be written (File too large)"),
            std::string::npos)
      << errors[0];

  // A device is no file to write: /dev/full is refused when it is opened.
  GameWriter full;
  full.addCard();
  full.CompiledGlobalScripts[GlobalOpenGame] = full.script([&](Script& s) {
    s.cmd(Cmd::OpenOutputFile, {full.num(1), full.text("/dev/full")});
  });
  QTemporaryDir other;
  full.writeTo(other.path());
  const PlayerRun run = runToEnd(other.path(), "settle\n");
  const std::vector<std::string> refused = scriptErrors(run.events);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].find("File can't be created."), std::string::npos) << refused[0];
}

}  // namespace
}  // namespace qm::test
