// The game chooser's window (what a person does with it that automation cannot: dropping a
// folder, picking a row) and the recent games it lists.
#include <gtest/gtest.h>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include "app/GameChooser.h"
#include "app/RecentGames.h"
#include "tests/GameFolder.h"

namespace qm::test {
namespace {

// The chooser's drop handler within reach: Qt delivers drops only inside a drag of its own.
struct DropTarget : GameChooser {
  DropTarget() : GameChooser({}) {}
  // Drops a local path as a file manager would.
  void drop(const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    dropEvent(&event);
  }
};

// The problem line the chooser shows, empty while hidden.
QString problemText(const GameChooser& chooser) {
  for (const QLabel* label : chooser.findChildren<QLabel*>())
    if (!label->isHidden() && label->text().contains("quillmark.dat.")) return label->text();
  return {};
}

TEST(GameChooser, ADroppedFolderOrDataFileOpensAndAFolderWithoutAGameIsNamed) {
  QTemporaryDir games;
  const QString castle = writeNamedGame(games, "castle", "Castle");
  const QString empty = games.filePath("empty");
  QDir().mkpath(empty);
  EXPECT_EQ(GameNameIn(castle), "Castle");
  EXPECT_EQ(GameNameIn(empty), "");

  for (const QString& dropped : {castle, castle + "/quillmark.dat"}) {
    DropTarget chooser;
    chooser.show();
    chooser.drop(empty);
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_TRUE(problemText(chooser).contains("Can't find quillmark.dat."));
    EXPECT_TRUE(problemText(chooser).contains(empty)) << problemText(chooser).toStdString();
    chooser.drop(dropped);
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(chooser.chosenFolder(), castle);
  }
}

TEST(GameChooser, RecentGamesAreKeptOnceNewestFirstAndAtMostTen) {
  QTemporaryDir config, games;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
  for (int i = 0; i < 12; ++i)
    RecentGames::Played(games.filePath("g" + QString::number(i)), "Game " + QString::number(i));
  RecentGames::Played(games.filePath("g5/"), "Game 5, again");
  const std::vector<RecentGame> list = RecentGames::Load();
  ASSERT_EQ(list.size(), size_t(RecentGames::kMaxGames));
  EXPECT_EQ(list[0].name, "Game 5, again");
  EXPECT_EQ(list[0].folder, QDir::cleanPath(games.filePath("g5")));
  EXPECT_TRUE(list[0].played.isValid());
  EXPECT_EQ(list[1].name, "Game 11");
  // Game 5 is listed once; the oldest fell off the end.
  EXPECT_EQ(list[9].name, "Game 2");
}

}  // namespace
}  // namespace qm::test
