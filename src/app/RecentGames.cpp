/*
 * Keeps the recent-games list and each game's last view in one per-user INI settings file. Load
 * reads the "recent" array, and Played rewrites it with the game just played first. View and
 * SetView read and write one "view/..." key per folder. Folders are normalised, so one game
 * reached by different paths is a single entry.
 */
#include "app/RecentGames.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>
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
  // The canonical path resolves links and ".."; it is empty for a folder that does not exist,
  // which then falls back to the absolute path.
  const QString canonical = info.canonicalFilePath();
  return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

// The view's key: the folder, in one key (QSettings reads slashes as groups).
QString viewKey(const QString& folder) {
  // "/home/a/g" becomes "view/%2Fhome%2Fa%2Fg".
  return "view/" + QString::fromLatin1(QUrl::toPercentEncoding(normalFolder(folder)));
}

}  // namespace

std::optional<ZoomChoice> RecentGames::View(const QString& folder) {
  // "FACTOR crisp|smooth window|fullscreen"; FACTOR 0 is "as large as fits".
  const QStringList words = store().value(viewKey(folder)).toString().split(' ');
  // A missing key reads as an empty string, which splits into one word and so gives no view.
  if (words.size() != 3) return std::nullopt;
  bool ok = false;
  ZoomChoice c;
  c.factor = words[0].toInt(&ok);
  if (!ok || c.factor < 0 || c.factor > WindowZoom::kMaxFactor) return std::nullopt;
  // Any word but "smooth" means crisp, and any but "fullscreen" means a window.
  c.smooth = words[1] == "smooth";
  c.fullScreen = words[2] == "fullscreen";
  return c;
}

void RecentGames::SetView(const QString& folder, const ZoomChoice& choice) {
  store().setValue(viewKey(folder), QString("%1 %2 %3")
                                        .arg(choice.factor)
                                        .arg(choice.smooth ? "smooth" : "crisp")
                                        .arg(choice.fullScreen ? "fullscreen" : "window"));
}

std::vector<RecentGame> RecentGames::Load() {
  QSettings s = store();
  std::vector<RecentGame> games;
  const int n = s.beginReadArray("recent");
  // At most kMaxGames entries are kept, and entries dropped for lacking a folder do not count
  // toward that limit.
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
  // An earlier entry for the same folder is dropped, so each game appears once, newest first.
  games.erase(std::remove_if(games.begin(), games.end(),
                             [&](const RecentGame& g) { return normalFolder(g.folder) == where; }),
              games.end());
  games.insert(games.begin(), RecentGame{name, where, QDateTime::currentDateTime()});
  if (int(games.size()) > kMaxGames) games.resize(kMaxGames);

  QSettings s = store();
  // The old array is removed first, so a shorter list leaves no stale entries behind.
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
