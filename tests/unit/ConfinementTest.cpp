// What a game may reach: its own folder and data folder always; anything else only as granted or
// as the person answered (asked once per folder or host, the answer kept for the game); the
// local machine's network always, other machines and listening as granted or answered.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "platform/Confinement.h"

namespace qm::test {
namespace {

class ConfinementTest : public ::testing::Test {
 protected:
  ConfinementTest() {
    EXPECT_TRUE(QDir().mkpath(game.filePath("data")));
    touch(game.filePath("data/level.txt"));
    touch(outside.filePath("secret.txt"));
  }
  static void touch(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  }
  // A confinement of the game folder; with asks, a person who answers from the queue.
  Confinement make(Confinement::Grants grants = {}, std::vector<bool>* answers = nullptr) {
    Confinement::Asker asker;
    if (answers)
      asker = [this, answers](const std::string&, const std::string& explanation) {
        asked.push_back(explanation);
        const bool a = answers->front();
        answers->erase(answers->begin());
        return a;
      };
    Confinement c(game.path(), std::move(grants), asker);
    c.SetRefusalSink([this](const char* what, const std::string& target) {
      refusals.push_back(std::string(what) + " " + target);
    });
    return c;
  }

  QTemporaryDir game, outside;
  std::vector<std::string> asked, refusals;
};

TEST_F(ConfinementTest, RelativePathsResolveInTheGamesFolder) {
  Confinement c = make();
  const QString folder = CanonicalPathOf(game.path());
  EXPECT_EQ(c.Resolve("data/level.txt", false), folder + "/data/level.txt");
  EXPECT_EQ(c.Resolve("new.txt", true), folder + "/new.txt");
  EXPECT_EQ(c.Resolve("/tmp/x", false), "/tmp/x");
  EXPECT_EQ(c.Resolve(std::string("a\0b", 3), false), QString());
  EXPECT_TRUE(
      c.DataFolder().endsWith("/quillmark-player/games/" + Confinement::GameId(game.path())));
}

TEST_F(ConfinementTest, WithoutAPersonOnlyTheGamesFoldersAndGrantsAreAllowed) {
  ASSERT_TRUE(QFile::link(outside.filePath("secret.txt"), game.filePath("link.txt")));
  Confinement c = make();
  struct Case {
    QString path;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {game.filePath("data/level.txt"), true},
      {game.filePath("not/yet/there.txt"), true},
      {c.DataFolder() + "/save.txt", true},
      {outside.filePath("secret.txt"), false},
      {game.filePath("data/../../" + QDir(outside.path()).dirName() + "/secret.txt"), false},
      {game.filePath("link.txt"), false},  // a link that leads out
      {"/etc/passwd", false},
  };
  for (const Case& k : cases) EXPECT_EQ(c.MayUseFile(k.path), k.allowed) << k.path.toStdString();
  // Told once per folder however often it is tried.
  EXPECT_FALSE(c.MayUseFile(outside.filePath("other.txt")));
  EXPECT_EQ(refusals, (std::vector<std::string>{
                          "file " + CanonicalPathOf(outside.path()).toStdString(), "file /etc"}));

  Confinement granted = make({{outside.path()}, false, false});
  EXPECT_TRUE(granted.MayUseFile(outside.filePath("secret.txt")));
  EXPECT_FALSE(granted.MayUseFile("/etc/passwd"));
  Confinement trusted = make({{}, false, true});
  EXPECT_TRUE(trusted.MayUseFile("/etc/passwd"));
}

TEST_F(ConfinementTest, APersonIsAskedOncePerFolderAndTheAnswerIsKeptForTheGame) {
  std::vector<bool> answers = {true, false};
  {
    Confinement c = make({}, &answers);
    EXPECT_TRUE(c.MayUseFile(outside.filePath("secret.txt")));
    EXPECT_TRUE(c.MayUseFile(outside.filePath("other.txt")));
    EXPECT_FALSE(c.MayUseFile("/etc/passwd"));
    EXPECT_FALSE(c.MayUseFile("/etc/hostname"));
  }
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[0].find(CanonicalPathOf(outside.path()).toStdString()), std::string::npos);
  // A later run of the same game asks nothing: both answers stand.
  Confinement again = make({}, &answers);
  EXPECT_TRUE(again.MayUseFile(outside.filePath("secret.txt")));
  EXPECT_FALSE(again.MayUseFile("/etc/passwd"));
  EXPECT_EQ(asked.size(), 2u);
  // Another game is asked anew.
  QTemporaryDir otherGame;
  std::vector<bool> no = {false};
  Confinement other(otherGame.path(), {}, [&](const std::string&, const std::string&) {
    no.clear();
    return false;
  });
  EXPECT_FALSE(other.MayUseFile(outside.filePath("secret.txt")));
  EXPECT_TRUE(no.empty());
}

TEST_F(ConfinementTest, TheLocalMachineIsAlwaysReachableOtherMachinesAndListeningAsGranted) {
  Confinement c = make();
  for (const char* host : {"localhost", "127.0.0.1", "127.8.9.10", "::1", "LocalHost"})
    EXPECT_TRUE(c.MayConnect(host)) << host;
  EXPECT_FALSE(c.MayConnect("192.0.2.1"));
  EXPECT_FALSE(c.MayConnect("example.org"));
  EXPECT_FALSE(c.MayListen());
  EXPECT_EQ(refusals,
            (std::vector<std::string>{"connect 192.0.2.1", "connect example.org", "listen "}));
  Confinement net = make({{}, true, false});
  EXPECT_TRUE(net.MayConnect("example.org"));
  EXPECT_TRUE(net.MayListen());
  EXPECT_FALSE(net.MayUseFile("/etc/passwd"));  // the network grant is no file grant
  std::vector<bool> answers = {true, false};
  Confinement asking = make({}, &answers);
  EXPECT_TRUE(asking.MayConnect("example.org"));
  EXPECT_FALSE(asking.MayListen());
  EXPECT_TRUE(asking.MayConnect("EXAMPLE.org"));  // host names ignore case
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(ConfinementTest, UnconfinedAllowsEverything) {
  Confinement c = Confinement::Unconfined(game.path());
  EXPECT_FALSE(c.Confined());
  EXPECT_TRUE(c.MayUseFile("/etc/passwd"));
  EXPECT_TRUE(c.MayConnect("192.0.2.1"));
  EXPECT_TRUE(c.MayListen());
}

}  // namespace
}  // namespace qm::test
