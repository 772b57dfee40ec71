// quillmark-player --watch SOURCE as an author uses it: edit, save, see the game restart on the
// card that showed; a compile error shown in a dialog while the old game runs on; a text file
// the source reads counts as part of it.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "tests/blackbox/PlayerProcess.h"

namespace qm::test {
namespace {

class WatchedGame {
 public:
  WatchedGame() {
    write("game.qms",
          "GAME \"Watched\"\nEND GAME\n"
          "CARD\n  ON Open\n    GoCard 2\n  END ON\nEND CARD\n"
          "CARD\n  TEXT FILE \"two.txt\"\n  ON Open\n    Note \"version 1\"\n  END ON\nEND CARD\n");
    write("two.txt", "# Card two\n");
    process_.setProcessEnvironment(playerEnvironment());
    process_.setWorkingDirectory(dir_.path());
    process_.start(QM_PLAYER_BINARY, {"--watch", "game.qms", "--headless", "--log", "run.log",
                                      "--timeout", "60"});
  }
  ~WatchedGame() {
    process_.kill();
    process_.waitForFinished();
  }

  // Saves the way many editors do: a new file renamed over the old one.
  void write(const char* name, const QByteArray& text) {
    const QString path = dir_.filePath(name);
    writeTextFile(path + ".new", text);
    QFile::remove(path);
    QFile::rename(path + ".new", path);
  }
  void replace(const char* name, const QByteArray& from, const QByteArray& to) {
    QFile f(dir_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    write(name, text.replace(from, to));
  }

  std::vector<QJsonObject> events() const {
    QFile f(dir_.filePath("run.log"));
    return f.open(QIODevice::ReadOnly) ? logEvents(f.readAll()) : std::vector<QJsonObject>{};
  }
  // Waits until the log holds count events of a kind with this message (or any message).
  bool waitFor(const char* ev, const QString& message, size_t count = 1) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
      size_t seen = 0;
      for (const QJsonObject& e : eventsOf(events(), ev))
        if (message.isEmpty() || e["message"].toString() == message) ++seen;
      if (seen >= count) return true;
      if (process_.state() == QProcess::NotRunning) return false;
      QThread::msleep(20);
    }
    return false;
  }
  // The card events after the n-th start event.
  std::vector<int> cardsOfStart(size_t n) const {
    std::vector<int> cards;
    size_t starts = 0;
    for (const QJsonObject& e : events()) {
      if (e["ev"].toString() == "start") ++starts;
      else if (starts == n && e["ev"].toString() == "card") cards.push_back(e["card"].toInt());
    }
    return cards;
  }

 private:
  QTemporaryDir dir_;
  QProcess process_;
};

TEST(LiveEdit, SavingRestartsTheGameOnItsCardAndErrorsLeaveTheGameRunning) {
  WatchedGame g;
  ASSERT_TRUE(g.waitFor("dialog", "version 1"));
  EXPECT_EQ(g.cardsOfStart(1), (std::vector<int>{1, 2}));

  g.replace("game.qms", "version 1", "version 2");
  ASSERT_TRUE(g.waitFor("dialog", "version 2"));
  EXPECT_EQ(g.cardsOfStart(2), (std::vector<int>{2}));  // straight to the card that showed

  g.replace("game.qms", "Note \"version 2\"", "Nte \"version 3\"");
  ASSERT_TRUE(g.waitFor("dialog", "The changed game has errors: the game goes on as it was."));
  const std::vector<QJsonObject> dialogs = eventsOf(g.events(), "dialog");
  EXPECT_EQ(dialogs.back()["kind"].toString(), "caution");
  EXPECT_TRUE(dialogs.back()["explanation"].toString().endsWith(
      "game.qms:11:5: error: unknown command 'Nte' (did you mean Note?)"))
      << dialogs.back()["explanation"].toString().toStdString();
  EXPECT_EQ(eventsOf(g.events(), "start").size(), 2u);  // no restart

  g.replace("game.qms", "Nte", "Note");
  ASSERT_TRUE(g.waitFor("dialog", "version 3"));
  EXPECT_EQ(g.cardsOfStart(3), (std::vector<int>{2}));

  // A file the source reads is watched too.
  g.write("two.txt", "# Card two, again\n");
  ASSERT_TRUE(g.waitFor("start", {}, 4));
}

}  // namespace
}  // namespace qm::test
