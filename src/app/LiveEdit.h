#pragma once
// --watch SOURCE: the player compiles a game's source into a scratch folder and plays it; when
// the source, a file it includes or a file it names is saved, it compiles again and restarts the
// game on the card that was showing. A compile error is shown in a dialog with its place, and the
// game that runs goes on. Built into the player program only (it needs the compiler).
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

class PlayerApp;

class LiveEdit : public QObject {
  Q_OBJECT
 public:
  explicit LiveEdit(QString source);
  ~LiveEdit() override;

  // The first compile: the game folder to play, or empty after the errors went to stderr.
  QString firstBuild();
  // From now on saves restart the player's game.
  void watch(PlayerApp& player);

 private:
  void changed();
  void rebuild();
  void restartWhenIdle();
  // Compiles into a new scratch folder; the folder, or empty with the error list in errors.
  QString build(std::optional<uint16_t> firstCard, QString& errors);
  void watchFiles(const std::vector<QString>& files);

  QString source_;
  QTemporaryDir scratch_;
  int builds_ = 0;
  QString folder_;         // the game now playing
  QString pendingFolder_;  // compiled, waiting for the game to be idle
  PlayerApp* player_ = nullptr;
  QFileSystemWatcher watcher_;
  QTimer settle_;  // editors write a file in several steps: wait for the last
  QTimer idle_;
  bool reporting_ = false;  // the error dialog is open
  bool changedWhileReporting_ = false;
};

}  // namespace qm
