// Miscellaneous commands: colour and font of printed text, the master timer, the beep.
#include "interpreter/CommandHandlers.h"

namespace qm::commands {

namespace {
// Master timer modes.
constexpr int kTimerOff = 0;
constexpr int kTimerRepeating = 2;
}  // namespace

void textColor(CommandArgs& a) {
  const int64_t red = a.integer(0);
  const int64_t green = a.integer(1);
  const int64_t blue = a.integer(2);
  if (a.stopped()) return;
  a.in.host().FieldCaretToEnd();
  a.in.host().SetPrintColor(red, green, blue);
}

void textFont(CommandArgs& a) {
  a.in.host().FieldCaretToEnd();
  const std::string name = a.text(0);
  if (a.stopped()) return;
  a.in.host().SetPrintFont(name);
}

void timerOff(CommandArgs& a) {
  a.in.host().SetMasterTimerMode(kTimerOff);
}

void timerOn(CommandArgs& a) {
  a.in.host().SetMasterTimerMode(kTimerRepeating);
}

void timerPeriod(CommandArgs& a) {
  const double ticks = a.number(0);
  if (a.stopped()) return;
  a.in.host().SetMasterTimerPeriod(ticks);
}

void timerStop(CommandArgs& a) {
  a.in.host().SetMasterTimerMode(kTimerOff);
  a.in.host().SetTimerScript(0);
}

void beep(CommandArgs& a) {
  a.in.host().Beep();
}

void timerScript(CommandArgs& a) {
  const double ticks = a.number(0);
  if (a.stopped()) return;
  ScriptHost& host = a.in.host();
  host.SetTimerScript(a.raw(1));
  host.SetTimerLoc(a.location);
  // Off, new period, on again: a running timer restarts its count.
  host.SetMasterTimerMode(kTimerOff);
  host.SetMasterTimerPeriod(ticks);
  host.SetMasterTimerMode(kTimerRepeating);
}

}  // namespace qm::commands
