#include "app/RecentGames.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

namespace qm {

namespace {

QSettings store() {
  // Qt places user-scope settings under $XDG_CONFIG_HOME (~/.config when unset).
  return QSettings(QSettings::IniFormat, QSettings::UserScope, "quillmark-player",
                   "quillmark-player");
}

QString normalFolder(const QString& folder) {
  const QFileInfo info(folder);
  const QString canonical = info.canonicalFilePath();
  return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

}  // namespace

std::vector<RecentGame> RecentGames::Load() {
  QSettings s = store();
  std::vector<RecentGame> games;
  const int n = s.beginReadArray("recent");
  for (int i = 0; i < n && int(games.size()) < kMaxGames; ++i) {
    s.setArrayIndex(i);
    RecentGame g;
    g.folder = s.value("folder").toString();
    g.name = s.value("name").toString();
    g.played = QDateTime::fromString(s.value("played").toString(), Qt::ISODate);
    // A hand-edited or damaged entry without a folder is dropped.
    if (!g.folder.isEmpty()) games.push_back(std::move(g));
  }
  s.endArray();
  return games;
}

void RecentGames::Played(const QString& folder, const QString& name) {
  std::vector<RecentGame> games = Load();
  const QString where = normalFolder(folder);
  games.erase(std::remove_if(games.begin(), games.end(),
                             [&](const RecentGame& g) { return normalFolder(g.folder) == where; }),
              games.end());
  games.insert(games.begin(), RecentGame{name, where, QDateTime::currentDateTime()});
  if (int(games.size()) > kMaxGames) games.resize(kMaxGames);

  QSettings s = store();
  s.remove("recent");
  s.beginWriteArray("recent", int(games.size()));
  for (int i = 0; i < int(games.size()); ++i) {
    s.setArrayIndex(i);
    s.setValue("name", games[size_t(i)].name);
    s.setValue("folder", games[size_t(i)].folder);
    s.setValue("played", games[size_t(i)].played.toString(Qt::ISODate));
  }
  s.endArray();
}

}  // namespace qm
