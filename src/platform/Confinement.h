#pragma once
// What a game may reach: its own files, and the network of this machine. A game's scripts may
// read, write and delete inside the game's own folder (the one that holds quillmark.dat) and its
// data folder (per game, under the XDG data directory, where its writes go when its own folder is
// not writable); the names of its pictures and sounds must stay inside its folder. Anything else
// (an absolute path, a path that climbs out with "..", a link that leads out) is asked of the
// person once per folder in a real run, the answer remembered for the game, and refused without
// asking in headless and replay runs unless a grant allows it. Listening, and connecting to
// another machine, are asked and granted the same way. A refused file behaves as a missing one;
// a refused connection or listening fails as for "no permission". See docs/robustness.md.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <string>

namespace qm {

class Confinement {
 public:
  struct Grants {
    QStringList files;   // --allow-files: files or folders (absolute)
    bool net = false;    // --allow-net
    bool trust = false;  // --trust: everything
  };
  // Asks the person a yes-or-no question (message, explanation); true to allow.
  using Asker = std::function<bool(const std::string& message, const std::string& explanation)>;
  // Told of each refusal: what ("file", "connect", "listen") and the folder or host.
  using RefusalSink = std::function<void(const char* what, const std::string& target)>;

  // A confinement to gameFolder. Without an asker nothing is asked: what no grant allows is
  // refused. Answers are remembered in the player's configuration folder, per game.
  Confinement(const QString& gameFolder, Grants grants, Asker asker = {});
  // No confinement at all (tools and tests of other parts): every file and host is allowed and
  // relative paths resolve against gameFolder.
  static Confinement Unconfined(const QString& gameFolder);

  const QString& GameFolder() const { return gameFolder_; }
  // False for Unconfined.
  bool Confined() const { return !unconfined_; }
  // The game's data folder: <XDG data>/quillmark-player/games/<folder name>-<hash of its path>.
  const QString& DataFolder() const { return dataFolder_; }
  // A name that tells this game's folder apart from every other: "<folder name>-<8 hex digits>".
  static QString GameId(const QString& gameFolder);

  // The location of a script's path (no test of existence, no check): an absolute path as it
  // is; a relative one inside the game folder, or inside the data folder when the game folder
  // is not writable and the file is written, or already is in the data folder. forWriting
  // creates the data folder (and the path's folders inside it) when the write goes there.
  QString Resolve(const std::string& path, bool forWriting) const;

  // May the game use the file or folder at path (read, write or delete)?
  bool MayUseFile(const QString& path);
  // May the game connect to host? The local machine always; others as granted or answered.
  bool MayConnect(const std::string& host);
  // May the game listen for connections?
  bool MayListen();

  void SetRefusalSink(RefusalSink sink) { refused_ = std::move(sink); }

 private:
  bool inside(const QString& canonical, const QString& root) const;
  // A yes-or-no decision for key, remembered: asked once, refused when no one can be asked.
  bool decide(const QString& key, const std::string& message, const std::string& explanation,
              const char* what, const std::string& target);
  QString answersFile() const;

  QString gameFolder_;
  QString dataFolder_;
  QStringList roots_;  // canonical folders and files always allowed
  Grants grants_;
  bool unconfined_ = false;
  Asker asker_;
  RefusalSink refused_;
  std::map<QString, bool> answers_;  // this run's answers (also those read from the file)
};

// The path with every link in its existing part resolved, and "." and ".." taken away.
QString CanonicalPathOf(const QString& path);

}  // namespace qm
