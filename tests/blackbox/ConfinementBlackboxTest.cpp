// A game kept to its own files, seen from outside: in a headless run a path outside the game's
// folder is a missing file (and logged as refused) unless --allow-files or --trust grants it;
// picture names that leave the folder likewise; listening and connecting to another machine
// fail as "no permission" unless --allow-net grants them. Relative writes land in the game's
// folder, or in its data folder when the game's folder is not writable.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <functional>

#include "authoring/GameWriter.h"
#include "platform/Confinement.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "tests/blackbox/PlayerProcess.h"
#include "tests/unit/NetTestPeer.h"

namespace qm::test {
namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The script error reports of a run (their explanations).
std::vector<std::string> errors(const PlayerRun& run) {
  std::vector<std::string> out;
  for (const QJsonObject& e : eventsOf(run.events, "dialog"))
    out.push_back(e["explanation"].toString().toStdString());
  return out;
}

TEST(ConfinementBlackbox, PathsOutsideTheGamesFolderAreMissingUnlessGranted) {
  QTemporaryDir game, outside;
  const QString secret = outside.filePath("secret.txt");
  writeFile(secret, "keep me");
  // Through "..": from the game's folder up and into the other folder.
  const std::string climbing = "../" + QDir(outside.path()).dirName().toStdString() + "/secret.txt";
  GameWriter w;
  w.addCard().addButton("Delete").CompiledScript =
      w.script([&](Script& s) { s.cmd(Cmd::DeleteFile, {w.text(secret.toStdString())}); });
  w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
    s.SetNumberVariable("exists", w.numFn(NumFn::FileExists, w.text(secret.toStdString())));
    s.SetNumberVariable("climbs", w.numFn(NumFn::FileExists, w.text(climbing)));
  });
  w.writeTo(game.path());
  const QString state = game.filePath("state.json");
  const QByteArray replay = "settle\nsnapshot " + state.toUtf8() + "\nbutton 1\nsettle\n";
  auto numbers = [&] {
    QFile f(state);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll())["numbers"].toArray()
                                       : QJsonArray();
  };

  // Headless without a grant: as good as missing, the file stays, the refusal is logged.
  const PlayerRun refused = runToEnd(game.path(), replay);
  EXPECT_EQ(refused.status, 0) << refused.err;
  EXPECT_EQ(numbers(), QJsonArray({0, 0}));
  ASSERT_EQ(errors(refused).size(), 1u);
  EXPECT_NE(errors(refused)[0].find("Invalid file path"), std::string::npos);
  EXPECT_EQ(readFile(secret), "keep me");
  const auto logged = eventsOf(refused.events, "refused");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0]["what"], "file");
  EXPECT_EQ(logged[0]["target"].toString(), CanonicalPathOf(outside.path()));

  // Granted the folder (or trusted): found, and deleted.
  for (const QStringList& grant :
       {QStringList{"--allow-files", outside.path()}, QStringList{"--trust"}}) {
    SCOPED_TRACE(grant.join(' ').toStdString());
    writeFile(secret, "keep me");
    QFile::remove(state);
    const PlayerRun granted = runToEnd(game.path(), replay, grant);
    EXPECT_EQ(granted.status, 0) << granted.err;
    EXPECT_EQ(numbers(), QJsonArray({1, 1}));
    EXPECT_TRUE(errors(granted).empty());
    EXPECT_FALSE(QFile::exists(secret));
    EXPECT_TRUE(eventsOf(granted.events, "refused").empty());
  }
}

TEST(ConfinementBlackbox, PictureNamesThatLeaveTheFolderAreMissingUnlessGranted) {
  QTemporaryDir parent;
  const QString game = parent.filePath("game");
  ASSERT_TRUE(QDir().mkpath(game));
  GameWriter w;
  w.addCard();
  w.addSprite("Star", "../star.png");
  w.writeTo(game);
  QImage star(4, 4, QImage::Format_RGB32);
  star.fill(Qt::red);
  ASSERT_TRUE(star.save(parent.filePath("star.png"), "PNG"));

  const PlayerRun refused = runToEnd(game, "settle\n");
  EXPECT_EQ(refused.status, 1);
  ASSERT_EQ(eventsOf(refused.events, "dialog").size(), 1u);
  EXPECT_EQ(eventsOf(refused.events, "dialog")[0]["message"],
            "Can't find the sprite picture file for \"Star\".");
  const PlayerRun granted = runToEnd(game, "settle\n", {"--allow-files", parent.path()});
  EXPECT_EQ(granted.status, 0) << granted.err;
}

TEST(ConfinementBlackbox, ListeningAndOtherMachinesFailAsNoPermissionUnlessGranted) {
  QTemporaryDir dir;
  GameWriter w;
  w.addCard();
  // Nothing leaves this machine: the refused connection is never attempted.
  w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
    s.cmd(Cmd::SocketCreate, {w.num(1)});
    s.cmd(Cmd::SocketConnectCmd, {w.num(1), w.text("192.0.2.1"), w.num(80)});
    s.SetString(w.textVar("body"), w.textFn(StrFn::FetchURL, w.text("http://192.0.2.1/")));
    s.SetNumberVariable("urlError", w.numFn(NumFn0::URLError));
    s.SetString(w.textVar("group"),
                w.textFn(StrFn::OpenSocketGroup, {w.num(5), w.num(6), w.num(double(freePort()))}));
  });
  w.writeTo(dir.path());
  const QString state = dir.filePath("state.json");
  const PlayerRun run = runToEnd(dir.path(), "settle\nsnapshot " + state.toUtf8() + "\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const auto socketEvents = eventsOf(run.events, "socket");
  ASSERT_EQ(socketEvents.size(), 1u);
  EXPECT_EQ(socketEvents[0]["error"].toInt(), 3);  // SocketAccessError: no permission
  const auto dialogs = eventsOf(run.events, "dialog");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]["message"], "Listen error!");
  QFile f(state);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QJsonDocument::fromJson(f.readAll())["numbers"][0].toInt(), 3);
  std::vector<std::string> refusals;
  for (const QJsonObject& e : eventsOf(run.events, "refused"))
    refusals.push_back(e["what"].toString().toStdString() + " " +
                       e["target"].toString().toStdString());
  EXPECT_EQ(refusals, (std::vector<std::string>{"connect 192.0.2.1", "listen "}));
}

// The game writes "notes.txt" and reads it back, and reads "level.txt" that it ships.
void writeNoteTaker(GameWriter& w) {
  w.addCard();
  w.addFile("level.txt", "level one\r");
  w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
    s.cmd(Cmd::OpenOutputFile, {w.num(1), w.text("notes.txt")});
    s.cmd(Cmd::WriteLine, {w.num(1), w.text("a note")});
    s.cmd(Cmd::CloseOutputFile, {w.num(1)});
    s.cmd(Cmd::OpenInputFile, {w.num(1), w.text("notes.txt")});
    s.SetString(w.textVar("note"), w.textFn(StrFn::ReadLine, w.num(1)));
    s.cmd(Cmd::OpenInputFile, {w.num(2), w.text("level.txt")});
    s.SetString(w.textVar("level"), w.textFn(StrFn::ReadLine, w.num(2)));
  });
}

QJsonArray stringsOf(const QString& snapshot) {
  QFile f(snapshot);
  return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll())["strings"].toArray()
                                     : QJsonArray();
}

TEST(ConfinementBlackbox, RelativeWritesLandInTheGamesFolder) {
  QTemporaryDir dir;
  GameWriter w;
  writeNoteTaker(w);
  w.writeTo(dir.path());
  const QString state = dir.filePath("state.json");
  const PlayerRun run = runToEnd(dir.path(), "settle\nsnapshot " + state.toUtf8() + "\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(dir.filePath("notes.txt")), "a note\r");
  EXPECT_EQ(stringsOf(state), QJsonArray({"a note", "level one"}));
}

// A game folder this user cannot write (an installed game): its writes go to its data folder,
// where it reads them back; what it ships is still read from its own folder. Root may write any
// folder, so a root run plays the game as the user nobody.
TEST(ConfinementBlackbox, RelativeWritesLandInTheDataFolderWhenTheGamesFolderIsReadOnly) {
  const bool root = ::geteuid() == 0;
  QTemporaryDir top;
  const QString game = top.filePath("game"), home = top.filePath("home");
  ASSERT_TRUE(QDir().mkpath(game));
  ASSERT_TRUE(QDir().mkpath(home));
  GameWriter w;
  writeNoteTaker(w);
  w.writeTo(game);
  // The game's folder readable by all, writable by none but its owner (root, or nobody when
  // this is not root: then it is made read-only); the home and its folders writable by all.
  ::chmod(QFile::encodeName(top.path()).constData(), 0755);
  ::chmod(QFile::encodeName(game).constData(), root ? 0755 : 0555);
  ::chmod(QFile::encodeName(home).constData(), 01777);

  QProcessEnvironment env = playerEnvironment();
  env.insert("XDG_DATA_HOME", home + "/data");
  env.insert("XDG_CONFIG_HOME", home + "/config");
  env.insert("XDG_RUNTIME_DIR", home);
  env.insert("HOME", home);
  QProcess p;
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(home);
  if (root)
    p.setChildProcessModifier([] {
      // nobody: no supplementary groups, its own group, then its own user.
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(97);
    });
  const QString replay = home + "/run.replay", state = home + "/state.json";
  writeFile(replay, "settle\nsnapshot " + state.toUtf8() + "\n");
  p.start(QM_PLAYER_BINARY, {game, "--headless", "--replay", replay, "--timeout", "30"});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  ::chmod(QFile::encodeName(game).constData(), 0755);

  EXPECT_FALSE(QFile::exists(game + "/notes.txt"));
  const QString data = home + "/data/quillmark-player/games/" + Confinement::GameId(game);
  EXPECT_EQ(readFile(data + "/notes.txt"), "a note\r");
  EXPECT_EQ(stringsOf(state), QJsonArray({"a note", "level one"}));
}

}  // namespace
}  // namespace qm::test
