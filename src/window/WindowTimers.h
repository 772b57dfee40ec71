#pragma once
// The game window's two timers and what the scripts set of them: ScriptTimer opens the game once,
// after start-up has shown the first card; MasterTimer runs the game's own repeating timer script
// (the window's properties TimerScript and TimerLoc). The window runs the scripts on their ticks.
#include <cstdint>
#include <string>

#include "interpreter/HostParts.h"

class QObject;
class QTimer;

namespace qm {

class WindowTimers : public ScriptTimers {
 public:
  // The timers are children of owner.
  explicit WindowTimers(QObject& owner);

  QTimer* MasterTimer() const { return master_; }
  QTimer* ScriptTimer() const { return script_; }

  void SetMasterTimerMode(int mode) override;
  void SetMasterTimerPeriod(double ticks) override;
  void SetTimerScript(uint32_t script) override { TimerScript = script; }
  void SetTimerLoc(const std::string& location) override { TimerLoc = location; }
  // After a script error: the master timer stops, with no period and no script.
  void StopMasterTimer();

  // Timer periods are given in ticks of 1/60 second; milliseconds truncated toward zero.
  static int64_t TicksToMilliseconds(double ticks);

  uint32_t TimerScript = 0;
  std::string TimerLoc;

 private:
  QTimer* master_;
  QTimer* script_;
};

}  // namespace qm
