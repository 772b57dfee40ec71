#pragma once
// The game chooser: a small window that lists the games played last (name, folder, when) and
// opens one of them, a folder or a quillmark.dat picked with "Open a game folder…", or one dropped
// on it. It appears before any game is loaded; once it has given a folder, start-up goes on
// exactly as with a folder named on the command line.
#include <QDialog>
#include <QString>
#include <vector>

#include "app/RecentGames.h"
#include "app/Replay.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace qm {

struct Options;

// The folder a path names as a game: a file names its folder, a folder itself (absolute).
QString GameFolderOf(const QString& path);
// True when folder holds a quillmark.dat (a plain file).
bool HoldsGame(const QString& folder);
// The name in the game's settings record; empty when it cannot be read.
QString GameNameIn(const QString& folder);

// The list the chooser shows: the recent games, then the bundled game (when there is one and it
// is not among them) with no time of play.
std::vector<RecentGame> ChooserList(const QString& bundledFolder);

class GameChooser : public QDialog {
  Q_OBJECT
 public:
  explicit GameChooser(std::vector<RecentGame> games, QWidget* parent = nullptr);
  // The folder of the game to play, once the chooser was accepted.
  const QString& chosenFolder() const { return chosen_; }
  // Opens path (a folder or a quillmark.dat) if it holds a game; otherwise says so in the
  // chooser, naming the folder, and stays open. True when it opened.
  bool openPath(const QString& path);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void openFolderDialog();
  void playSelected();

  std::vector<RecentGame> games_;
  QTreeWidget* list_;
  QLabel* problem_;
  QPushButton* play_;
  QString chosen_;
};

// Start-up's one call: shows the chooser where it is wanted (--choose without a game, or a run
// with a person where no game is given and none is bundled). folder: in, the bundled folder;
// out, the chosen one. Without a person the chooser is answered by the replay's leading answer,
// choose and cancel lines (taken out of replay) and logged. False: closed without a game.
bool ChooseGameIfWanted(const Options& options, QString& folder,
                        std::vector<ReplayCommand>& replay);

}  // namespace qm
