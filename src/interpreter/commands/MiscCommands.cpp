// Miscellaneous commands: colour and font of printed text, the master timer, the beep.
#include "interpreter/CommandHandlers.h"

namespace qm::commands {

namespace {
// Master timer modes.
constexpr int kTimerOff = 0;
// The mode that timerOn and timerScript switch on; timerOff and timerStop set kTimerOff instead.
constexpr int kTimerRepeating = 2;
}  // namespace

// All three components are evaluated before the caret moves, so an evaluation that stops the run
// leaves the caret where it was.
void textColor(CommandArgs& a) {
  const int64_t red = a.integer(0);
  const int64_t green = a.integer(1);
  const int64_t blue = a.integer(2);
  if (a.stopped()) return;
  a.in.host().textField().FieldCaretToEnd();
  a.in.host().textField().SetPrintColor(red, green, blue);
}

// Unlike textColor, the caret moves to the end before the name is evaluated, so it has moved even
// when that evaluation stops the run.
void textFont(CommandArgs& a) {
  a.in.host().textField().FieldCaretToEnd();
  const std::string name = a.text(0);
  if (a.stopped()) return;
  a.in.host().textField().SetPrintFont(name);
}

void timerOff(CommandArgs& a) {
  a.in.host().timers().SetMasterTimerMode(kTimerOff);
}

void timerOn(CommandArgs& a) {
  a.in.host().timers().SetMasterTimerMode(kTimerRepeating);
}

void timerPeriod(CommandArgs& a) {
  const double ticks = a.number(0);
  if (a.stopped()) return;
  // The period goes to the timers as written, not truncated.
  a.in.host().timers().SetMasterTimerPeriod(ticks);
}

void timerStop(CommandArgs& a) {
  a.in.host().timers().SetMasterTimerMode(kTimerOff);
  // Clearing the script as well means a later timerOn has no script to run until timerScript sets
  // one.
  a.in.host().timers().SetTimerScript(0);
}

void beep(CommandArgs& a) {
  a.in.host().desktop().Beep();
}

void timerScript(CommandArgs& a) {
  const double ticks = a.number(0);
  if (a.stopped()) return;
  ScriptTimers& timers = a.in.host().timers();
  // Script and location are stored first, so the restart below already runs the new script.
  timers.SetTimerScript(a.raw(1));
  timers.SetTimerLoc(a.location);
  // Off, new period, on again: a running timer restarts its count.
  timers.SetMasterTimerMode(kTimerOff);
  timers.SetMasterTimerPeriod(ticks);
  timers.SetMasterTimerMode(kTimerRepeating);
}

}  // namespace qm::commands
