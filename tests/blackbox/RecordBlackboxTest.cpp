// --record: the input a run receives, written as a replay file that plays the same session
// again. Here the "person" is a replay (its input enters Qt where the window system's does); the
// real-X tier records real X input.
#include <gtest/gtest.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "tests/blackbox/LogbookGame.h"
#include "tests/blackbox/PlayerProcess.h"

namespace qm::test {
namespace {

TEST(RecordBlackbox, ARecordedSessionReplaysToTheSameLog) {
  LogbookGame game;
  const QString dir = game.folder();
  // Answers are queued before the input that brings their dialog up; the recording must put
  // them there too.
  const QString session = writeTextFile(dir + "/person.replay",
                                        "answer Ann\n"
                                        "click 95 95\n"
                                        "type xy\n"
                                        "key Up\n"
                                        "menu Log/Stamp\n"
                                        "answer OK\n"
                                        "button 1\n"
                                        "wait 30\n"
                                        "press 120 120\n"
                                        "drag 130 140\n"
                                        "release 130 140\n"
                                        "click 185 95\n"
                                        "quit\n");
  const QString recording = dir + "/recorded.replay";
  const PlayerOutput first = runPlayer({dir, "--headless", "--replay", session, "--record",
                                        recording, "--log", dir + "/first.log", "--timeout", "30"});
  ASSERT_EQ(first.status, 0) << first.err.toStdString();
  const PlayerOutput again = runPlayer(
      {dir, "--headless", "--replay", recording, "--log", dir + "/again.log", "--timeout", "30"});
  ASSERT_EQ(again.status, 0) << again.err.toStdString();

  QFile firstLog(dir + "/first.log"), againLog(dir + "/again.log"), recorded(recording);
  ASSERT_TRUE(firstLog.open(QIODevice::ReadOnly) && againLog.open(QIODevice::ReadOnly) &&
              recorded.open(QIODevice::ReadOnly));
  const std::vector<QJsonObject> want = logEvents(firstLog.readAll());
  const QString file = QString::fromUtf8(recorded.readAll());
  // The session did what it should: the prompt answered, the keys and the menu item noted, the
  // card changed by the click.
  const auto logged = [&want](const QJsonObject& e) {
    return std::find(want.begin(), want.end(), e) != want.end();
  };
  ASSERT_TRUE(
      logged({{"ev", "prompt"}, {"kind", "text"}, {"question", "Your name?"}, {"answer", "Ann"}}))
      << logLines(want).join('\n').toStdString();
  ASSERT_TRUE(logged({{"ev", "dialog"},
                      {"kind", "caution"},
                      {"message", "Ann 120 121 30 stamp"},
                      {"explanation", ""},
                      {"answer", "OK"}}))
      << logLines(want).join('\n').toStdString();
  ASSERT_TRUE(logged({{"ev", "card"}, {"card", 2}})) << logLines(want).join('\n').toStdString();
  EXPECT_EQ(logLines(logEvents(againLog.readAll())), logLines(want)) << file.toStdString();
  // Typed text is one line, the menu is named as people name it, and nothing in the file is
  // refused by the replay's reader (the second run would have ended with status 2).
  EXPECT_TRUE(file.contains("\ntype xy\n")) << file.toStdString();
  EXPECT_TRUE(file.contains("\nmenu Log/Stamp\n")) << file.toStdString();
  EXPECT_TRUE(file.contains("\nmenu File/Quit")) << file.toStdString();
}

TEST(RecordBlackbox, ARecordingThatCannotBeWrittenIsABadArgument) {
  LogbookGame game;
  const PlayerOutput r = runPlayer(
      {game.folder(), "--headless", "--record", game.folder() + "/no/such/folder/x.replay"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.err.contains("cannot write the recording")) << r.err.toStdString();
}

}  // namespace
}  // namespace qm::test
