#pragma once
// The games a person played last, newest first, kept in the user's configuration
// ($XDG_CONFIG_HOME/quillmark-player/quillmark-player.ini, group "recent"). The game chooser
// lists them; a game started by a person adds itself.
#include <QDateTime>
#include <QString>
#include <vector>

namespace qm {

struct RecentGame {
  QString name;    // the game's own name (its settings record)
  QString folder;  // absolute, the folder that holds quillmark.dat
  QDateTime played;
};

class RecentGames {
 public:
  static constexpr int kMaxGames = 10;

  static std::vector<RecentGame> Load();
  // The game in folder has just started: it goes to the top (once) with the time now.
  static void Played(const QString& folder, const QString& name);
};

}  // namespace qm
