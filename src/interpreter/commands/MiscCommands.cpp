// Miscellaneous commands: colour and font of printed text, the master timer, leaving a loop,
// the beep.
#include "interpreter/CommandTable.h"
#include "interpreter/Interpreter.h"
#include "interpreter/Numbers.h"

namespace qm {

namespace {
// Master timer modes.
constexpr int kTimerOff = 0;
constexpr int kTimerRepeating = 2;
}  // namespace

void Interpreter::Execute_MiscCommands(uint16_t code, List list, const std::string& location) {
  switch (static_cast<Cmd>(code)) {
    case Cmd::TextColor: {
      int64_t rgb[3];
      for (size_t k = 0; k < 3; ++k) {
        rgb[k] = truncToInt64(NewMath(At(list, k)));
        if (!Running) return;
      }
      host_.FieldCaretToEnd();
      host_.SetPrintColor(rgb[0], rgb[1], rgb[2]);
      return;
    }
    case Cmd::TextFont: {
      host_.FieldCaretToEnd();
      const std::string name = NewProcessString(At(list, 0));
      if (!Running) return;
      host_.SetPrintFont(name);
      return;
    }
    case Cmd::TimerOff: host_.SetMasterTimerMode(kTimerOff); return;
    case Cmd::TimerOn: host_.SetMasterTimerMode(kTimerRepeating); return;
    case Cmd::TimerPeriod: {
      const double ticks = NewMath(At(list, 0));
      if (!Running) return;
      host_.SetMasterTimerPeriod(ticks);
      return;
    }
    case Cmd::TimerStop:
      host_.SetMasterTimerMode(kTimerOff);
      host_.SetTimerScript(0);
      return;
    case Cmd::ExitFor: StopFOR = true; return;
    case Cmd::Beep: host_.Beep(); return;
    case Cmd::TimerScriptCmd: {
      const double ticks = NewMath(At(list, 0));
      if (!Running) return;
      host_.SetTimerScript(At(list, 1));
      host_.SetTimerLoc(location);
      // Off, new period, on again: a running timer restarts its count.
      host_.SetMasterTimerMode(kTimerOff);
      host_.SetMasterTimerPeriod(ticks);
      host_.SetMasterTimerMode(kTimerRepeating);
      return;
    }
    default: return;
  }
}

}  // namespace qm
