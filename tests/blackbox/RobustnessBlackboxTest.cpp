// The player against games and files that try to take it down, seen from outside: a script that
// doubles a text until the memory runs out meets its budget and ends with the script error
// report; a FIFO without a writer or /dev/zero in place of any file the player opens is a
// missing file, not a hang or a read without end.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>

#include "interpreter/CommandTable.h"
#include "interpreter/FunctionTable.h"
#include "support/MemoryBudget.h"
#include "tests/blackbox/PlayerProcess.h"
#include "testsupport/GameWriter.h"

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
      {"the data file", [](GameWriter& w, const QString& f) {
         w.addCard();
         return f + "/quillmark.dat";
       }, 1, "fatal", "Can't find quillmark.dat."},
      {"a sprite picture", [](GameWriter& w, const QString& f) {
         w.addCard();
         w.addPng("s.png", 4, 4, Qt::red);
         w.addSprite("Star", "s.png");
         return f + "/s.png";
       }, 1, "fatal", "Can't find the sprite picture file for \"Star\"."},
      {"a sprite mask", [](GameWriter& w, const QString& f) {
         w.addCard();
         w.addPng("s.png", 4, 4, Qt::red);
         w.addMask("m.png", 4, 4, 0);
         w.addSprite("Star", "s.png", "m.png");
         return f + "/m.png";
       }, 1, "fatal", "Can't find the sprite mask file for \"Star\"."},
      {"a sound", [](GameWriter& w, const QString& f) {
         w.addCard();
         w.addWav("hum.wav", 100);
         w.addSound("Hum", "hum.wav");
         return f + "/hum.wav";
       }, 1, "fatal", "Can't find the sound file for \"Hum\"."},
      {"a card picture", [](GameWriter& w, const QString& f) {
         w.addCard().PictureFile = "card.png";
         w.addPng("card.png", 10, 10, Qt::red);
         return f + "/card.png";
       }, 0, nullptr, nullptr},
      {"a picture drawn by a script", [](GameWriter& w, const QString& f) {
         w.addCard();
         w.addPng("d.png", 4, 4, Qt::red);
         w.CompiledGlobalScripts[GlobalPaint] = w.script([&](Script& s) {
           s.cmd(Cmd::DrawPictureFileCmd, {w.text((f + "/d.png").toStdString()), w.num(0), w.num(0)});
         });
         return f + "/d.png";
       }, 0, "error", "Image file is missing."},
      {"the movie", [](GameWriter& w, const QString& f) {
         w.addCard();
         w.addFile("clip.avi", "not a movie");
         w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
           s.cmd(Cmd::MovieOpen, {w.num(1), w.text((f + "/clip.avi").toStdString()), w.num(0),
                                  w.num(0), w.num(10), w.num(10), w.num(1)});
         });
         return f + "/clip.avi";
       }, 0, "error", "File does not exist."},
      {"a script's output file", [](GameWriter& w, const QString& f) {
         w.addCard();
         w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
           s.cmd(Cmd::OpenOutputFile, {w.num(1), w.text((f + "/out.txt").toStdString())});
         });
         return f + "/out.txt";
       }, 0, "error", "File can't be created."},
      {"a script's input file", [](GameWriter& w, const QString& f) {
         w.addCard();
         w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
           s.cmd(Cmd::OpenInputFile, {w.num(1), w.text((f + "/in.txt").toStdString())});
           s.SetString(w.textVar("line"), w.textFn(StrFn::ReadLine, w.num(1)));
         });
         return f + "/in.txt";
       }, 0, "error", "Tried to access uninitialized file ID \"1\"."},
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
      const QString text =
          dialogs[0][c.status == 1 ? "message" : "explanation"].toString();
      EXPECT_TRUE(text.contains(c.text)) << text.toStdString();
    }
  }
}

}  // namespace
}  // namespace qm::test
