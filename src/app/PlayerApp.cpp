/*
 * Runs one game's life. Open runs startUp inside AtEventEdge, whose handler turns any exception
 * that reaches it into a fatal report and quit status 1. startUp builds the file confinement and
 * loads the game through hooks that create the window as soon as the loader asks for it. It then
 * runs the game between the two view-hook calls and starts the replay driver when one was
 * requested. Shutdown takes everything down driver first, and Restart runs Shutdown and then Open
 * on a new folder with replay off.
 */
#include "app/PlayerApp.h"
#include "interpreter/Interpreter.h"

#include <QTimer>

#include "app/FatalReport.h"
#include "data/GameLoader.h"
#include "dialogs/DesktopShield.h"
#include "dialogs/ScriptedDialogs.h"
#include "platform/AutomationLog.h"
#include "platform/DialogSeam.h"
#include "platform/EventEdge.h"
#include "platform/QuitRequest.h"
#include "support/Errors.h"
#include "support/MemoryBudget.h"
#include "window/GameWindow.h"
#include "window/RuntimeMenu.h"

namespace qm {

namespace {
// Load failures and start-up errors end the run with this status after the fatal message.
constexpr int kLoadFailureStatus = 1;
}  // namespace

// replayRequested_ reads replay_ after the move because replay_ is declared earlier and so already
// holds the commands.
PlayerApp::PlayerApp(QString resourcesFolder, std::vector<ReplayCommand> replay,
                     ScriptedDialogs* dialogs, bool endAfterStart)
    : folder_(std::move(resourcesFolder)),
      replay_(std::move(replay)),
      dialogs_(dialogs),
      replayRequested_(endAfterStart || !replay_.empty()) {}

PlayerApp::~PlayerApp() {
  Shutdown();
}

void PlayerApp::Open() {
  AtEventEdge([this] { startUp(); },
              [](std::exception_ptr error) {
                // Anything nothing nearer handled ends the program.
                std::string kind = "UnknownException", detail;
                try {
                  std::rethrow_exception(error);
                } catch (const std::exception& e) {
                  if (const std::string t = ExceptionType(e); !t.empty()) kind = t;
                  detail = e.what();
                } catch (...) {
                }
                ReportFatal("Unhandled " + kind + " in App.Open", detail);
                RequestQuit(kLoadFailureStatus);
              });
}

void PlayerApp::startUp() {
  // The game is confined to its own files from the first picture on. A person at the screen is
  // asked about anything else; without one it is refused unless granted.
  Confinement::Asker asker;
  // Without a person at the screen, the asker stays empty.
  if (Dialogs().interactive())
    asker = [](const std::string& message, const std::string& explanation) {
      AlertRequest ask;
      ask.icon = AlertIcon::Caution;
      ask.message = message;
      ask.explanation = explanation;
      ask.okCaption = "Allow";
      ask.cancelCaption = "Don't Allow";
      ask.personOnly = true;
      memory::EventScope events;
      // Only the Allow button grants the request; any other answer refuses it.
      return Dialogs().alert(ask) == "Allow";
    };
  // The confinement is shared because the file hook and the window both hold it beyond this call.
  auto confinement = std::make_shared<Confinement>(folder_, grants_, std::move(asker));
  LoadHooks hooks;
  hooks.mayUseFile = [confinement](const QString& path) { return confinement->MayUseFile(path); };
  hooks.settingsRead = [](const GameGlobals& g) {
    // The game's dialogs carry its name.
    if (!g.thegamename.empty()) SetDialogTitle(QString::fromStdString(g.thegamename));
    if (g.HideDesk) DesktopShield::Show(g);
  };
  hooks.windowNeeded = [this, confinement](GameData& game) {
    // The window is hidden until RunGame, so it is not seen before the view hook has set its zoom.
    window_ = std::make_unique<GameWindow>(game);
    window_->hide();
    if (DesktopShield* shield = DesktopShield::Instance()) shield->SetGameWindow(window_.get());
    window_->SetConfinement(confinement);
    window_->Event_Open();
  };
  hooks.menuItemRead = [this](const QMGameMenuItem& item) {
    if (window_) window_->Menu()->AppendGameItem(item);
  };

  std::unique_ptr<GameData> game;
  try {
    game = LoadGame(folder_, hooks);
  } catch (const FatalLoadError& e) {
    ReportFatal(e.message(), e.explanation(), folder_);
    RequestQuit(kLoadFailureStatus);
    return;
  }
  // A loader that never asked for the window still gets one here, before the game is adopted.
  if (!window_) hooks.windowNeeded(*game);
  window_->AdoptGame(std::move(game));
  window_->interpreter().SetTrace(trace_);

  Log().start(window_->globals().thegamename, window_->globals().numcards);
  if (started_) started_(folder_, window_->globals().thegamename);
  // The loaded game does not count against its scripts' budget.
  memory::StartBudget(memory::DefaultBudget());
  if (view_) view_(*window_, folder_, false);
  window_->RunGame();
  if (view_) view_(*window_, folder_, true);

  if (replayRequested_) {
    if (!dialogs_) {
      ownDialogs_ = std::make_unique<ScriptedDialogs>();
      dialogs_ = ownDialogs_.get();
    }
    // replay_ is moved out here, so the commands are used once.
    driver_ = std::make_unique<ReplayDriver>(std::move(replay_), *window_, *dialogs_);
    driver_->start();
  }
}

void PlayerApp::Restart(const QString& resourcesFolder) {
  // The position is taken before Shutdown destroys the window, so the new game can be moved to
  // where the old one stood.
  const bool placed = window_ && window_->isVisible();
  const QPoint where = placed ? window_->pos() : QPoint();
  Shutdown();
  folder_ = resourcesFolder;
  replayRequested_ = false;
  Open();
  if (placed && window_) window_->move(where);
}

void PlayerApp::TimedOut(int status) {
  if (window_) {
    // The window stays; only its running state and its timers stop before the quit request.
    window_->SetRunning(false);
    window_->MasterTimer()->stop();
    window_->ScriptTimer()->stop();
  }
  RequestQuit(status);
}

void PlayerApp::EndBySignal() {
  // With no window or no interpreter, there is no Quit item to run, so the run quits at once with
  // status 0.
  if (!window_ || !window_->hasInterpreter()) {
    RequestQuit(0);
    return;
  }
  AtEventEdge("GameWindow.Quit", [this] { window_->FileQuit_Action(); });
}

void PlayerApp::Shutdown() {
  // The driver goes first, since it was built on the window and dialogs that follow it down.
  driver_.reset();
  if (window_) {
    window_->SetRunning(false);
    window_->MasterTimer()->stop();
    window_->ScriptTimer()->stop();
  }
  window_.reset();
  DesktopShield::Destroy();
}

}  // namespace qm
