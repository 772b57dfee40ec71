#pragma once
// The application: its open handler loads the game, builds the game window and runs the game;
// automation (replay, timeout) hangs off it.
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Replay.h"
#include "platform/Confinement.h"

namespace qm {

class GameWindow;
class ReplayDriver;
class ScriptedDialogs;

class PlayerApp {
 public:
  // dialogs: the non-interactive dialogs of a replay run (nullptr otherwise). With endAfterStart
  // the run ends once start-up's events are handled, as after an empty replay.
  PlayerApp(QString resourcesFolder, std::vector<ReplayCommand> replay, ScriptedDialogs* dialogs,
            bool endAfterStart);
  ~PlayerApp();
  PlayerApp(const PlayerApp&) = delete;
  PlayerApp& operator=(const PlayerApp&) = delete;

  // The application's open handler: load, RunGame, then the replay. Call it from inside the
  // event loop: every way it ends is a quit request.
  void Open();
  // The game is over: stop the timers and take the windows down.
  void Shutdown();
  // The timeout (or the end of the bound after a signal): the game stops where it is, and the
  // run ends with status.
  void TimedOut(int status);
  // SIGTERM, SIGINT or SIGHUP: the game ends as by its Quit item (the closing scripts run).
  void EndBySignal();
  // Live editing: the game is taken down (its close scripts do not run) and the game in
  // resourcesFolder started in its place, in the same spot on screen. The replay, if any, ends.
  // Call it between events, when no script runs.
  void Restart(const QString& resourcesFolder);

  GameWindow* window() const { return window_.get(); }
  // --trace: every command run goes to the log.
  void SetTrace(bool on) { trace_ = on; }
  // What the game may reach beyond its own files (--allow-files, --allow-net, --trust).
  void SetGrants(Confinement::Grants grants) { grants_ = std::move(grants); }
  // Called once the game is loaded, as it starts (the recent games of the game chooser).
  using StartedHook = std::function<void(const QString& folder, const std::string& name)>;
  void SetStartedHook(StartedHook hook) { started_ = std::move(hook); }
  // Called twice as the game starts: before RunGame shows the window (shown false: the zoom, so
  // that start-up places the window at its size) and right after (shown true: full screen).
  using ViewHook = std::function<void(GameWindow& window, const QString& folder, bool shown)>;
  void SetViewHook(ViewHook hook) { view_ = std::move(hook); }

 private:
  void startUp();

  QString folder_;
  std::vector<ReplayCommand> replay_;
  ScriptedDialogs* dialogs_;
  std::unique_ptr<ScriptedDialogs> ownDialogs_;  // answers queue when none was given
  bool replayRequested_;
  bool trace_ = false;
  Confinement::Grants grants_;
  StartedHook started_;
  ViewHook view_;
  std::unique_ptr<GameWindow> window_;
  std::unique_ptr<ReplayDriver> driver_;
};

}  // namespace qm
