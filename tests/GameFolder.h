#pragma once
// A one-card game with a name of its own, written into a new folder below root.
#include <QDir>
#include <QTemporaryDir>
#include <string>

#include "authoring/GameWriter.h"

namespace qm::test {

inline QString writeNamedGame(const QTemporaryDir& root, const QString& folder,
                              const std::string& name) {
  const QString dir = root.filePath(folder);
  QDir().mkpath(dir);
  GameWriter w;
  w.thegamename = name;
  w.addCard();
  w.writeTo(dir);
  return dir;
}

}  // namespace qm::test
