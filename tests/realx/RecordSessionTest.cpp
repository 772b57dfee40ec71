// --record at a real desktop: a person's session (taps, a menu shortcut, typing into a prompt,
// keys on the card, an alert answered with Return, a held click) recorded under X, then replayed
// headless: the replay's log is the session's.
#include <gtest/gtest.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "tests/blackbox/LogbookGame.h"
#include "tests/realx/RealDesktop.h"

namespace qm::test {
namespace {

TEST(RealDesktop, ASessionRecordedAtTheDesktopReplaysHeadlessToTheSameLog) {
  XDesktop desktop;
  QM_REQUIRE_DESKTOP(desktop);
  LogbookGame game;
  const QString recording = game.folder() + "/session.replay";
  DesktopPlayer p(desktop, game.folder(), {"--record", recording});
  ASSERT_TRUE(p.waitForWindow("Logbook", 361, [] { return true; })) << p.describe();
  const auto logged = [&p](const char* ev) {
    return p.waitForEvents([ev](const QJsonObject& e) { return e["ev"] == ev; }, 1);
  };
  // A click into the window, as a person makes it theirs, then the game menu's shortcut.
  ASSERT_TRUE(p.tap(QPoint(60, 260)) && p.keys({"ctrl+k"}));
  // The prompt: typed into, answered with Return.
  ASSERT_TRUE(p.tap(LogbookGame::kAskArea));
  QThread::msleep(500);
  ASSERT_TRUE(p.type("Ann") && p.keys({"Return"}) && logged("prompt")) << p.describe();
  ASSERT_TRUE(p.type("xy") && p.keys({"Up"}));
  // The alert: Return presses OK.
  ASSERT_TRUE(p.tap(LogbookGame::kShowButton));
  QThread::msleep(500);
  ASSERT_TRUE(p.keys({"Return"}) && logged("dialog")) << p.describe();
  ASSERT_TRUE(p.hold(LogbookGame::kNextArea) && logged("card")) << p.describe();
  ASSERT_TRUE(p.keys({"ctrl+q"}));
  ASSERT_EQ(p.finish(), 0) << p.describe();

  const std::vector<QJsonObject> events = p.events();
  const QJsonObject shown{{"ev", "dialog"},
                          {"kind", "caution"},
                          {"message", "stamp Ann 120 121 30"},
                          {"explanation", ""},
                          {"answer", "OK"}};
  const QStringList person = logLines(events);
  ASSERT_NE(std::find(events.begin(), events.end(), shown), events.end())
      << person.join('\n').toStdString();
  const PlayerOutput replay =
      runPlayer({game.folder(), "--headless", "--replay", recording, "--log",
                 game.folder() + "/replay.log", "--timeout", "60"});
  ASSERT_EQ(replay.status, 0) << replay.err.toStdString();
  QFile replayLog(game.folder() + "/replay.log"), file(recording);
  ASSERT_TRUE(replayLog.open(QIODevice::ReadOnly) && file.open(QIODevice::ReadOnly));
  EXPECT_EQ(logLines(logEvents(replayLog.readAll())), person) << file.readAll().toStdString();
}

}  // namespace
}  // namespace qm::test
