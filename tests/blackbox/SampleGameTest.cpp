// The bundled sample game (games/sample), built into the Resources folder beside the player, played
// by the real player binary through its own replay, as scripts/play --headless plays it.
#include <gtest/gtest.h>
#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "tests/blackbox/PlayerProcess.h"

namespace {

using qm::test::logEvents;
using qm::test::PlayerOutput;
using qm::test::runPlayer;

TEST(SampleGame, ReplayPlaysEveryCardToTheLastWithoutScriptErrors) {
  const PlayerOutput r = runPlayer({QM_SAMPLE_GAME_DIR, "--headless", "--replay", QM_SAMPLE_REPLAY,
                                 "--log", "-", "--timeout", "60"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.out.toStdString();
  const std::vector<QJsonObject> events = logEvents(r.out);
  ASSERT_GE(events.size(), 3u) << r.out.toStdString();
  EXPECT_EQ(events.front()["ev"].toString(), "start");
  EXPECT_EQ(events.front()["game"].toString(), "Lantern Island");
  EXPECT_EQ(events.front()["cards"].toInt(), 7);
  EXPECT_EQ(events.back()["ev"].toString(), "quit");
  EXPECT_EQ(events.back()["status"].toInt(), 0);

  // Every replay line found what it names (a missing button or menu item is only noted there).
  EXPECT_FALSE(r.err.contains("replay line")) << r.err.toStdString();

  std::vector<int> cards;
  QStringList spoken, sounds, seen;
  for (const QJsonObject& e : events) {
    const QString ev = e["ev"].toString();
    if (ev == "card") cards.push_back(e["card"].toInt());
    if (ev == "speak") spoken << e["text"].toString();
    if (ev == "sound" && e["op"].toString() == "play") sounds << e["name"].toString();
    // What the menus showed, in order: a note, a text window, the About window, a sound.
    if (ev == "dialog" && e["kind"] == "about")
      seen << "about";
    else if (ev == "dialog")
      seen << e["kind"].toString() + ": " + e["message"].toString();
    if (ev == "textwindow") seen << "text window: " + e["title"].toString();
    if (ev == "sound" && e["op"].toString() == "play" && e["name"].toString() == "Bell")
      seen << "sound: Bell";
    if (ev == "card") seen << "card " + QString::number(e["card"].toInt());
  }
  // Buttons and the cottage's click area lead through the cards in order; "Count again" opens
  // the log card once more.
  EXPECT_EQ(cards, (std::vector<int>{1, 2, 3, 4, 5, 6, 6, 7})) << r.out.toStdString();
  // The name typed in the cottage reached the scripts, and so did the riddle's answer.
  EXPECT_TRUE(spoken.contains("Hello, Ann. Welcome to the music shed.")) << r.out.toStdString();
  EXPECT_TRUE(sounds.contains("Fanfare")) << r.out.toStdString();
  // The map's three places sounded, the tune was played by its method.
  for (const char* name : {"Bell", "Splash", "Plop", "G"})
    EXPECT_TRUE(sounds.contains(name)) << name;
  // The menu items did what they say, each where the replay chose it; a script error report
  // (kind "error") would show here too.
  const QStringList expected = {"card 1",
                                "note: Press Begin the tour.",
                                "text window: How to play Lantern Island",
                                "card 2",
                                "sound: Bell",
                                "text window: Visitor's book",
                                "card 3",
                                "card 4",
                                "card 5",
                                "card 6",
                                "card 6",
                                "card 7",
                                "sound: Bell",  // the last card's own
                                "sound: Bell",  // Island/Ring the bell
                                "about"};
  EXPECT_EQ(seen, expected) << seen.join(" | ").toStdString();
}

// The game is compiled from games/sample/lantern.qms; its replay gives the log recorded when the
// game was written in C++ with the game writer (the About text, which names the source, aside),
// with the text windows that the log now records.
TEST(SampleGame, ReplayGivesTheRecordedLog) {
  const PlayerOutput r = runPlayer({QM_SAMPLE_GAME_DIR, "--headless", "--replay", QM_SAMPLE_REPLAY,
                                    "--log", "-", "--timeout", "60"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  QFile golden(QM_TEST_DATA_DIR "/sample_game.log.jsonl");
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  EXPECT_EQ(r.out.toStdString(), golden.readAll().toStdString());
}

TEST(SampleGame, PlayerWithoutGameFolderOpensTheBundledGame) {
  // The build puts the game into Resources beside bin/, the player's default game folder.
  const PlayerOutput r = runPlayer({"--headless", "--log", "-", "--timeout", "30"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const std::vector<QJsonObject> events = logEvents(r.out);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front()["game"].toString(), "Lantern Island");
}

}  // namespace
