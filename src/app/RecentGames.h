#pragma once
// The games a person played last, newest first, kept in the user's configuration
// ($XDG_CONFIG_HOME/quillmark-player/quillmark-player.ini, group "recent"). The game chooser
// lists them; a game started by a person adds itself. The same file keeps how each game was
// last seen (group "view").
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "window/WindowZoom.h"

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

  // How the person last chose to see the game in folder (zoom, crisp or smooth, full screen),
  // kept per game in the group "view"; nothing when never chosen.
  static std::optional<ZoomChoice> View(const QString& folder);
  static void SetView(const QString& folder, const ZoomChoice& choice);
};

}  // namespace qm
