#pragma once
// The one way command handlers read their parameters: evaluated on demand, in the order the
// handler asks for them, with "stopped" latched. A handler reads what it needs with number(),
// integer() and text(); once an evaluation leaves the game stopped (an error was reported, so
// Running is false) every later read gives 0 or "" without evaluating anything, and the handler
// tests stopped() once before it acts.
//
// The interpreter implements it over a command's parameter list (CommandArgs); tests implement
// it over plain values and record the order of evaluation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/Numbers.h"

namespace qm {

class CommandParams {
 public:
  virtual ~CommandParams() = default;
  // The number of entries in the list (1 for a function's single-argument form).
  virtual size_t Count() const = 0;
  // Entry k evaluated as a number / as a text, unconditionally. An entry beyond the list throws
  // OutOfBoundsException (the dispatcher reports it). Handlers use the latching readers below;
  // these are for the few evaluations that are not followed by a running check.
  virtual double Number(size_t k) = 0;
  virtual std::string Text(size_t k) = 0;
  // The game's running flag; false once any error has been reported.
  virtual bool Running() const = 0;
  // ShowError(ScriptLocation, 0, message); with markExit the exit marker DeathLoc is set to
  // ScriptLocation first. May throw (the game ends).
  virtual void ReportError(const std::string& message, bool markExit) = 0;
  void Report(const std::string& message) { ReportError(message, false); }

  // ---- The latching readers ----
  double number(size_t k) { return latchedNumber(*this, k); }
  // number(k) truncated toward zero.
  int64_t integer(size_t k) { return truncToInt64(number(k)); }
  std::string text(size_t k) { return latchedText(*this, k); }
  // True once a read found the game stopped.
  bool stopped() const { return stopped_; }

 protected:
  // The readers' one implementation. A final implementation hides the readers with these
  // instantiated on itself, so that its handlers call Number, Text and Running directly.
  template <class Self>
  static double latchedNumber(Self& self, size_t k) {
    if (stillStopped(self)) return 0;
    const double v = self.Number(k);
    self.stopped_ = !self.Running();
    return v;
  }
  template <class Self>
  static std::string latchedText(Self& self, size_t k) {
    if (stillStopped(self)) return {};
    std::string s = self.Text(k);
    self.stopped_ = !self.Running();
    return s;
  }

 private:
  // A game never runs again once stopped; an object reused for another command (tests reuse
  // theirs) reads again once it does.
  template <class Self>
  static bool stillStopped(const Self& self) {
    return self.stopped_ && !self.Running();
  }
  bool stopped_ = false;
};

}  // namespace qm
