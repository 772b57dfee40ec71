// The player on a person's desktop: no display, the game chooser and its recent games, and the
// files that cmake --install puts where desktops look for them.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "tests/GameFolder.h"
#include "tests/blackbox/PlayerProcess.h"

namespace qm::test {
namespace {

// The player's environment with its own configuration folder (the recent games).
QProcessEnvironment withConfig(const QTemporaryDir& config) {
  QProcessEnvironment env = playerEnvironment();
  env.insert("XDG_CONFIG_HOME", config.path());
  return env;
}

// A headless run of the chooser, answered by the replay's leading lines.
PlayerOutput runChooser(const QTemporaryDir& config, const QByteArray& replay) {
  const QString replayPath = writeTextFile(config.filePath("chooser.replay"), replay);
  return runPlayer({"--headless", "--choose", "--replay", replayPath, "--log", "-"}, {}, 90000,
                   withConfig(config));
}

QStringList folders(const QJsonObject& chooser) {
  QStringList out;
  for (const QJsonValue& g : chooser["games"].toArray()) out << g["folder"].toString();
  return out;
}

TEST(Desktop, WithoutADisplayThePlayerSaysSoInOneLineAndExitsWithTwo) {
  QTemporaryDir dir;
  GameWriter w;
  w.addCard();
  w.writeTo(dir.path());
  QProcessEnvironment env = playerEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  for (const QString& platform : {QString(), QString("xcb")}) {
    SCOPED_TRACE(platform.toStdString());
    if (!platform.isEmpty()) env.insert("QT_QPA_PLATFORM", platform);
    const PlayerOutput r = runPlayer({dir.path()}, {}, 30000, env);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("DISPLAY")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("--headless")) << r.err.toStdString();
  }
  // The headless form needs none.
  env.remove("QT_QPA_PLATFORM");
  EXPECT_EQ(runPlayer({dir.path(), "--headless"}, {}, 30000, env).status, 0);
}

TEST(Desktop, GamesAPersonStartsAreListedNewestFirstAndOpenFromTheChooser) {
  QTemporaryDir config, games;
  const QString castle = writeNamedGame(games, "castle", "Castle");
  const QString harbour = writeNamedGame(games, "harbour", "Harbour");
  // A person's runs (a window on the offscreen platform, no automation) record the game; the
  // timeout ends them while the game still runs.
  QProcessEnvironment person = withConfig(config);
  person.insert("QT_QPA_PLATFORM", "offscreen");
  for (const QString& game : {castle, harbour, castle + "/quillmark.dat", harbour})
    ASSERT_EQ(runPlayer({game, "--timeout", "0.5"}, {}, 30000, person).status, 124);

  const PlayerOutput r = runChooser(config, "choose 2\n");
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const auto events = logEvents(r.out);
  const auto rounds = eventsOf(events, "chooser");
  ASSERT_EQ(rounds.size(), 1u) << r.out.toStdString();
  // Once each, the one played last first.
  EXPECT_EQ(folders(rounds[0]), (QStringList{harbour, castle, QM_SAMPLE_GAME_DIR}));
  const QJsonArray listed = rounds[0]["games"].toArray();
  EXPECT_EQ(listed[0]["name"], "Harbour");
  EXPECT_EQ(listed[1]["name"], "Castle");
  EXPECT_TRUE(listed[0]["played"].isString());
  // The bundled game comes last, never played.
  EXPECT_EQ(listed[2]["name"], "Lantern Island");
  EXPECT_TRUE(listed[2]["played"].isNull());
  EXPECT_EQ(rounds[0]["answer"], castle);
  const auto starts = eventsOf(events, "start");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0]["game"], "Castle");

  // Automation runs leave the list as it was.
  const PlayerOutput again = runChooser(config, "cancel\n");
  EXPECT_EQ(folders(eventsOf(logEvents(again.out), "chooser")[0]), folders(rounds[0]));
}

TEST(Desktop, TheChooserOpensAFolderOrItsDataFileAndNamesAFolderWithoutAGame) {
  QTemporaryDir config, games;
  const QString castle = writeNamedGame(games, "castle", "Castle");
  const QString empty = games.filePath("empty");
  QDir().mkpath(empty);

  // A folder without a game is named, and the chooser takes the next answer.
  PlayerOutput r = runChooser(config, "answer " + empty.toUtf8() + "\nanswer " +
                                          castle.toUtf8() + "/quillmark.dat\nwait 10\n");
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  auto events = logEvents(r.out);
  auto rounds = eventsOf(events, "chooser");
  ASSERT_EQ(rounds.size(), 2u) << r.out.toStdString();
  EXPECT_EQ(rounds[0]["answer"], empty);
  EXPECT_EQ(rounds[0]["message"], "Can't find quillmark.dat.");
  EXPECT_EQ(rounds[0]["folder"], empty);
  EXPECT_EQ(rounds[1]["answer"], castle);
  EXPECT_FALSE(rounds[1].contains("message"));
  ASSERT_EQ(eventsOf(events, "start").size(), 1u);
  EXPECT_EQ(eventsOf(events, "start")[0]["game"], "Castle");

  // Closed (cancel, or nothing left to answer with): nothing is played, status 0.
  for (const QByteArray& replay : {QByteArray("cancel\n"), QByteArray("answer " + empty.toUtf8())}) {
    r = runChooser(config, replay);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    events = logEvents(r.out);
    EXPECT_TRUE(eventsOf(events, "start").empty()) << r.out.toStdString();
    EXPECT_TRUE(eventsOf(events, "chooser").back()["answer"].isNull());
    EXPECT_EQ(events.back(), QJsonObject({{"ev", "quit"}, {"status", 0}}));
  }

  // A game named on the command line wins over --choose (the desktop entry's %f).
  const PlayerOutput direct = runPlayer({castle, "--headless", "--choose", "--log", "-"}, {},
                                        90000, withConfig(config));
  EXPECT_TRUE(eventsOf(logEvents(direct.out), "chooser").empty());
  EXPECT_EQ(eventsOf(logEvents(direct.out), "start").size(), 1u);
}

// The text of a file, empty when it cannot be read.
QString readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(Desktop, InstallPutsTheDesktopEntryTheGameTypeAndTheIconWhereDesktopsLook) {
  QTemporaryDir prefix;
  QProcess install;
  install.start(QM_CMAKE_COMMAND, {"--install", QM_BINARY_DIR, "--prefix", prefix.path()});
  ASSERT_TRUE(install.waitForFinished(120000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
  const QDir share(prefix.filePath("share"));

  // The desktop entry opens the chooser, or the quillmark.dat a file manager hands it.
  const QString entry = readText(share.filePath("applications/quillmark-player.desktop"));
  EXPECT_TRUE(entry.contains("\nExec=quillmark-player --choose %f\n")) << entry.toStdString();
  EXPECT_TRUE(entry.contains("\nMimeType=application/x-quillmark-game;\n"));
  EXPECT_TRUE(entry.contains("\nIcon=quillmark-player\n"));

  // The type: quillmark.dat by its exact name.
  const QString mimePackage = share.filePath("mime/packages/quillmark-player.xml");
  QXmlStreamReader xml(readText(mimePackage));
  QString type, glob;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("mime-type")) type = xml.attributes().value("type").toString();
    if (xml.name() == QLatin1String("glob")) glob = xml.attributes().value("pattern").toString();
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(type, "application/x-quillmark-game");
  EXPECT_EQ(glob, "quillmark.dat");
  // Where the desktop's own tool is at hand, it reads the package as file managers will.
  const QString updater = QStandardPaths::findExecutable("update-mime-database");
  if (!updater.isEmpty()) {
    QProcess update;
    update.start(updater, {share.filePath("mime")});
    ASSERT_TRUE(update.waitForFinished(60000));
    ASSERT_EQ(update.exitCode(), 0) << update.readAllStandardError().toStdString();
    EXPECT_TRUE(readText(share.filePath("mime/globs2"))
                    .contains("application/x-quillmark-game:quillmark.dat"));
  }

  for (const int size : {128, 256}) {
    const QImage icon(share.filePath(QString("icons/hicolor/%1x%1/apps/quillmark-player.png").arg(size)));
    EXPECT_EQ(icon.size(), QSize(size, size));
  }
  EXPECT_TRUE(QFile::exists(share.filePath("icons/hicolor/scalable/apps/quillmark-player.svg")));

  // The command the entry names runs from the prefix.
  QProcess version;
  version.start(prefix.filePath("bin/quillmark-player"), {"--version"});
  ASSERT_TRUE(version.waitForFinished(30000));
  EXPECT_EQ(version.exitCode(), 0);
}

}  // namespace
}  // namespace qm::test
