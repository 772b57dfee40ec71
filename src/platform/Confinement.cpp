/*
 * Decides what a game may reach on disk and on the network. Paths are compared in canonical form
 * against roots_: the game folder, its data folder and the granted files. Anything else, and
 * connections to other hosts or listening, goes through decide, which caches each answer by key in
 * answers_. When an asker exists, decide also appends the answer to a per-game INI file that is
 * read back at construction.
 */
#include "platform/Confinement.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSettings>
#include <QStandardPaths>

namespace qm {

namespace {

constexpr const char* kPlayerFolder = "quillmark-player";

QString dataHome() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool writableFolder(const QString& folder) {
  return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

// Local means the name localhost in any case, a loopback address, or an address of one of this
// machine's interfaces; other host names fail setAddress and count as remote.
bool isLocalHost(const std::string& host) {
  const QString name = QString::fromStdString(host).trimmed();
  if (name.compare("localhost", Qt::CaseInsensitive) == 0) return true;
  QHostAddress address;
  if (!address.setAddress(name)) return false;
  if (address.isLoopback()) return true;
  for (const QHostAddress& own : QNetworkInterface::allAddresses())
    if (own.isEqual(address, QHostAddress::TolerantConversion)) return true;
  return false;
}

}  // namespace

QString CanonicalPathOf(const QString& path) {
  QString cleaned =
      QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
  // The deepest part that exists is resolved (links included); the rest is appended as written.
  QString head = cleaned, tail;
  // Walks up until a prefix exists: for /a/b/c where only /a exists and links to /x, the result is
  // /x/b/c.
  while (!head.isEmpty()) {
    const QString canonical = QFileInfo(head).canonicalFilePath();
    if (!canonical.isEmpty()) return QDir::cleanPath(canonical + tail);
    const qsizetype slash = head.lastIndexOf('/');
    if (slash <= 0) break;
    tail.prepend(head.mid(slash));
    head.truncate(slash);
  }
  return cleaned;
}

QString Confinement::GameId(const QString& gameFolder) {
  const QString canonical = CanonicalPathOf(gameFolder);
  // The first 8 hex digits of the SHA-1 of the canonical path, so two spellings of one folder
  // share an id; a path whose file name is empty, such as /, is named game.
  const QByteArray hash =
      QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
  QString name = QFileInfo(canonical).fileName();
  if (name.isEmpty()) name = "game";
  return name + "-" + QString::fromLatin1(hash);
}

Confinement::Confinement(const QString& gameFolder, Grants grants, Asker asker)
    : gameFolder_(CanonicalPathOf(gameFolder)),
      dataFolder_(dataHome() + "/" + kPlayerFolder + "/games/" + GameId(gameFolder)),
      grants_(std::move(grants)),
      asker_(std::move(asker)) {
  roots_ << gameFolder_ << CanonicalPathOf(dataFolder_);
  for (const QString& f : grants_.files) roots_ << CanonicalPathOf(f);
  const QSettings stored(answersFile(), QSettings::IniFormat);
  for (const QString& key : stored.value("allowed").toStringList()) answers_[key] = true;
  // Refused is read after allowed, so a key found in both lists ends as refused.
  for (const QString& key : stored.value("refused").toStringList()) answers_[key] = false;
}

Confinement Confinement::Unconfined(const QString& gameFolder) {
  // Both net and trust are set, so every May call answers yes without asking.
  Confinement c(gameFolder, Grants{{}, true, true});
  c.unconfined_ = true;
  return c;
}

QString Confinement::answersFile() const {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" +
         kPlayerFolder + "/answers/" + GameId(gameFolder_) + ".ini";
}

QString Confinement::Resolve(const std::string& path, bool forWriting) const {
  // A NUL cannot be part of a native path: no location.
  if (path.find('\0') != std::string::npos) return {};
  const QString p = QString::fromStdString(path);
  if (p.startsWith('/')) return p;
  // Unconfined runs and writable game folders take every relative path directly; writability is
  // tested with access on each call.
  if (unconfined_ || writableFolder(gameFolder_)) return gameFolder_ + "/" + p;
  // The game's own folder cannot take its writes: they go to its data folder, and what is
  // there is found there first.
  const QString inData = dataFolder_ + "/" + p;
  if (forWriting) {
    QDir().mkpath(QFileInfo(QDir::cleanPath(inData)).absolutePath());
    return inData;
  }
  return QFileInfo::exists(inData) ? inData : gameFolder_ + "/" + p;
}

bool Confinement::inside(const QString& canonical, const QString& root) const {
  // The separator keeps a sibling such as /g/game2 from passing as inside /g/game.
  return canonical == root || canonical.startsWith(root.endsWith('/') ? root : root + "/");
}

bool Confinement::MayUseFile(const QString& path) {
  if (grants_.trust || path.isEmpty()) return true;
  const QString canonical = CanonicalPathOf(path);
  for (const QString& root : roots_)
    if (inside(canonical, root)) return true;
  // Asked per folder: the file's own folder (a folder is its own).
  const QString folder =
      QFileInfo(canonical).isDir() ? canonical : QFileInfo(canonical).absolutePath();
  return decide("folder:" + folder, "This game wants to use files outside its own folder.",
                "Allow it to read, change and delete files in " + folder.toStdString() + "?",
                "file", folder.toStdString());
}

bool Confinement::MayConnect(const std::string& host) {
  if (grants_.trust || grants_.net || isLocalHost(host)) return true;
  return decide("host:" + QString::fromStdString(host).toLower(),
                "This game wants to connect to another computer.",
                "Allow it to connect to " + host + "?", "connect", host);
}

bool Confinement::MayListen() {
  if (grants_.trust || grants_.net) return true;
  return decide("listen", "This game wants to accept connections from other computers.",
                "Allow it to listen for connections on this computer's network?", "listen", "");
}

bool Confinement::decide(const QString& key, const std::string& message,
                         const std::string& explanation, const char* what,
                         const std::string& target) {
  // Remembered answers, including those loaded from the file, return at once, so neither the asker
  // nor the refusal sink runs again for that key.
  if (const auto it = answers_.find(key); it != answers_.end()) return it->second;
  // Without a person to ask the answer is no, for this run only.
  const bool allowed = asker_ ? asker_(message, explanation) : false;
  answers_[key] = allowed;
  // Without an asker the refusal stays in memory only, so a later run with a person still asks.
  if (asker_) {
    QSettings stored(answersFile(), QSettings::IniFormat);
    const char* list = allowed ? "allowed" : "refused";
    stored.setValue(list, stored.value(list).toStringList() << key);
  }
  // Told once per folder or host, as a person is asked once.
  if (!allowed && refused_) refused_(what, target);
  return allowed;
}

}  // namespace qm
