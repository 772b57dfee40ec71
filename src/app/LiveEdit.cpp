/*
 * Compiles the watched source into numbered folders inside a temporary scratch folder and swaps
 * the running game for each good build. A save reaches changed() through the file watcher and
 * restarts the single-shot settle timer, whose timeout runs rebuild(). A good build waits in
 * pendingFolder_ while the idle timer polls restartWhenIdle() every 50 ms; once the game is
 * between events, the player restarts on the new folder and the previous folder is deleted. A
 * failed build shows a dialog and leaves the running game alone. Saves do nothing until watch()
 * has been called.
 */
#include "app/LiveEdit.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

#include "app/PlayerApp.h"
#include "authoring/Compiler.h"
#include "interpreter/Interpreter.h"
#include "platform/DialogTools.h"
#include "platform/EventEdge.h"
#include "platform/QuitRequest.h"
#include "window/GameWindow.h"

namespace qm {

namespace {
constexpr int kSettleMs = 200;
constexpr int kIdlePollMs = 50;
constexpr size_t kErrorsShown = 10;
}  // namespace

LiveEdit::LiveEdit(QString source) : source_(QFileInfo(source).absoluteFilePath()) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, [this] {
    AtEventEdge("LiveEdit.Rebuild", [this] { rebuild(); });
  });
  idle_.setInterval(kIdlePollMs);
  connect(&idle_, &QTimer::timeout, this, [this] {
    AtEventEdge("LiveEdit.Restart", [this] { restartWhenIdle(); });
  });
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { changed(); });
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { changed(); });
}

LiveEdit::~LiveEdit() = default;

QString LiveEdit::build(std::optional<uint16_t> firstCard, QString& errors) {
  authoring::Diagnostics diagnostics;
  authoring::CompileOptions options;
  options.firstCard = firstCard;
  const authoring::Compiled game = authoring::compileFile(diagnostics, source_, options);
  std::vector<QString> files = game.readFiles;
  for (const authoring::CompanionFile& f : game.files) files.push_back(f.source);
  watchFiles(files);
  if (diagnostics.hasErrors()) {
    // The places, one a line; a dialog's font would not keep a caret under its column.
    size_t shown = 0;
    for (const authoring::Diagnostic& d : diagnostics.all()) {
      if (d.severity != authoring::Severity::Error) continue;
      // shown counts errors as they pass, and the eleventh stops the list: 13 errors give ten
      // lines followed by "and 3 more".
      if (shown++ == kErrorsShown) {
        errors += QStringLiteral("and %1 more\n").arg(diagnostics.errorCount() - kErrorsShown);
        break;
      }
      const std::string text = diagnostics.format(d);
      // Only the first line of each formatted error is kept, so the dialog holds one line per
      // place.
      errors += QString::fromStdString(text.substr(0, text.find('\n') + 1));
    }
    std::fputs(diagnostics.formatAll().c_str(), stderr);
    return {};
  }
  // Each build gets a fresh folder (game-1, game-2, ...), so the folder of the game now playing is
  // never written over.
  const QString folder = scratch_.filePath(QStringLiteral("game-%1").arg(++builds_));
  std::string error;
  if (!authoring::writeGame(game, folder, error)) {
    errors = QString::fromStdString(error);
    return {};
  }
  return folder;
}

QString LiveEdit::firstBuild() {
  QString errors;
  if (!scratch_.isValid()) {
    std::fprintf(stderr, "quillmark-player: no scratch folder for --watch\n");
    return {};
  }
  folder_ = build(std::nullopt, errors);
  // Compile errors were already written to stderr in full inside build, and their list ends with a
  // newline; only text without a trailing newline, as a writeGame error can be, is printed here.
  if (folder_.isEmpty() && !errors.isEmpty() && errors.back() != '\n')
    std::fprintf(stderr, "quillmark-player: %s\n", errors.toLocal8Bit().constData());
  return folder_;
}

void LiveEdit::watch(PlayerApp& player) { player_ = &player; }

void LiveEdit::watchFiles(const std::vector<QString>& files) {
  // Editors often save by writing a new file and renaming it over the old one: the watcher
  // loses the file, so every file is added again, and its folder is watched for its return.
  for (const QString& f : files) {
    if (QFileInfo::exists(f) && !watcher_.files().contains(f)) watcher_.addPath(f);
    const QString dir = QFileInfo(f).absolutePath();
    if (!watcher_.directories().contains(dir)) watcher_.addPath(dir);
  }
}

void LiveEdit::changed() {
  if (!player_) return;
  // While the error dialog is open, saves are only remembered; once it closes, rebuild() starts
  // the settle timer again for them.
  if (reporting_) {
    changedWhileReporting_ = true;
    return;
  }
  // Each change restarts the single-shot timer, so a burst of writes gives one rebuild 200 ms
  // after the last of them.
  settle_.start();
}

void LiveEdit::rebuild() {
  if (QuitRequested()) return;
  GameWindow* window = player_->window();
  std::optional<uint16_t> card;
  // The card showing becomes the new build's first card when it is from 1 to 65535; otherwise the
  // rebuilt game starts where it normally starts.
  if (window && window->CurrentCard() > 0 && window->CurrentCard() <= 0xFFFF)
    card = uint16_t(window->CurrentCard());
  QString errors;
  const QString folder = build(card, errors);
  if (folder.isEmpty()) {
    reporting_ = true;
    changedWhileReporting_ = false;
    DialogTools::CautionVerbose("The changed game has errors: the game goes on as it was.",
                                errors.trimmed().toStdString(), false);
    reporting_ = false;
    if (changedWhileReporting_) settle_.start();
    return;
  }
  pendingFolder_ = folder;
  idle_.start();
}

// A game is replaced only between events: no script on the stack, no dialog's own event loop,
// and the first card's opening done.
void LiveEdit::restartWhenIdle() {
  if (QuitRequested()) return idle_.stop();
  GameWindow* window = player_->window();
  const bool busy = QThread::currentThread()->loopLevel() > 1 ||
                    (window && window->hasInterpreter() &&
                     (window->interpreter().nesting() > 0 || window->ScriptTimer()->isActive()));
  // The idle timer keeps polling until a build is waiting and nothing is busy.
  if (busy || pendingFolder_.isEmpty()) return;
  idle_.stop();
  const QString old = folder_;
  folder_ = pendingFolder_;
  pendingFolder_.clear();
  player_->Restart(folder_);
  // The old folder is deleted only after Restart, whose Shutdown has taken down the game that was
  // reading from it.
  if (!old.isEmpty()) QDir(old).removeRecursively();
}

}  // namespace qm
