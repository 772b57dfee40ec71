// The game window's two timers: ScriptTimer opens the game once, after start-up has shown the
// first card; MasterTimer runs the game's own repeating timer script.
#include "window/WindowTimers.h"

#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/EventEdge.h"
#include "script/Numbers.h"
#include "window/GameWindow.h"

namespace qm {

WindowTimers::WindowTimers(QObject& owner)
    : master_(new QTimer(&owner)), script_(new QTimer(&owner)) {
  master_->setObjectName("MasterTimer");
  master_->setInterval(1000);
  master_->setTimerType(Qt::PreciseTimer);
  script_->setObjectName("ScriptTimer");
  script_->setInterval(1);
  script_->setSingleShot(true);
  script_->setTimerType(Qt::PreciseTimer);
}

void WindowTimers::SetMasterTimerMode(int mode) {
  if (mode == 0)
    master_->stop();
  else if (!master_->isActive())
    master_->start();
}

void WindowTimers::SetMasterTimerPeriod(double ticks) {
  // Periods the timer cannot keep: not-a-number and negative ones run as 0, longer ones than
  // the timer holds as its longest.
  const double maxTicks = double(INT_MAX) / 16.666666667;
  const double t = std::isnan(ticks) ? 0 : std::clamp(ticks, 0.0, maxTicks);
  master_->setInterval(int(std::min<int64_t>(TicksToMilliseconds(t), INT_MAX)));
}

void WindowTimers::StopMasterTimer() {
  master_->stop();
  master_->setInterval(0);
  TimerScript = 0;
}

int64_t WindowTimers::TicksToMilliseconds(double ticks) {
  // Saturating: a script may give a period of any size; not a number gives 0.
  if (std::isnan(ticks)) return 0;
  return truncToInt64(ticks * 16.666666667);
}

void GameWindow::connectTimers() {
  connect(timers_.ScriptTimer(), &QTimer::timeout, this, [this] {
    AtEventEdge("GameWindow.ScriptTimer.Action", [this] { ScriptTimer_Action(); });
  });
  connect(timers_.MasterTimer(), &QTimer::timeout, this, [this] {
    AtEventEdge("GameWindow.MasterTimer.Action", [this] { MasterTimer_Action(); });
  });
}

void GameWindow::ScriptTimer_Action() {
  // A game that ended before the tick arrived has nothing left to open.
  if (!Running()) return;
  const std::string gameLocation = globalSlotLocation(GlobalOpenGame);
  runScript(globals().CompiledGlobalScripts.at(GlobalOpenGame), gameLocation);
  if (!Running()) return;
  const std::string cardOpen = cardLocation(CurrentCard(), CardOpen);
  runScript(CurrentCardRecord().CompiledScripts[CardOpen], cardOpen);
}

void GameWindow::MasterTimer_Action() {
  // A copy: the timer's script may restart the timer and replace TimerLoc while it runs.
  const std::string location = timers_.TimerLoc;
  runScript(timers_.TimerScript, location);
}

}  // namespace qm
