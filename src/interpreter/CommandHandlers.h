#pragma once
// Command handlers and the argument reader they share. Every row of QM_COMMAND_LIST names one
// handler of namespace qm::commands; all have one signature, void(CommandArgs&), and are
// declared here from the list itself, so a new command needs only its row and its function.
#include <cstdint>
#include <string>

#include "interpreter/Interpreter.h"
#include "script/CommandParams.h"
#include "script/CommandTable.h"

namespace qm {

// A parameter list of the running script read through CommandParams: on demand, in order,
// latching "stopped". Commands and functions read their arguments through it alike. The
// readers are bound to this class and its operations are final, so reading an argument makes
// no virtual call.
class ScriptArgs : public CommandParams {
 public:
  using List = Interpreter::List;
  ScriptArgs(Interpreter& in, List list) : in(in), list(list) {}

  Interpreter& in;
  const List list;

  size_t Count() const final { return list.size(); }
  double Number(size_t k) final { return in.NewMath(Interpreter::At(list, k)); }
  std::string Text(size_t k) final { return in.NewProcessString(Interpreter::At(list, k)); }
  bool Running() const final { return in.Running; }
  double number(size_t k) { return latchedNumber(*this, k); }
  int64_t integer(size_t k) { return truncToInt64(number(k)); }
  std::string text(size_t k) { return latchedText(*this, k); }
  // Entry k itself (a raw index, operator or kind code).
  uint32_t raw(size_t k) const { return Interpreter::At(list, k); }
};

// One command being run: its parameter list, the running script's location and drawing
// context, and the completion the handler chooses. Made on the stack for every command: it
// holds references only, so the hot path allocates nothing.
class CommandArgs final : public ScriptArgs {
 public:
  CommandArgs(Interpreter& in, List list, const std::string& location, PaintSurface* graphics,
              ScriptResult& result)
      : ScriptArgs(in, list), location(location), graphics(graphics), result_(result) {}

  const std::string& location;
  PaintSurface* const graphics;

  void ReportError(const std::string& message, bool markExit) override {
    if (markExit) in.DeathLoc.set(location);
    in.ShowError(location, 0, message);
  }

  // Where a value the run returns goes.
  ScriptResult& result() { return result_; }
  // Ends the run with a completion other than Normal.
  void complete(Completion c) { completion_ = c; }
  // What the command leaves for the loop. A stop needs no word of its own: the loop reads the
  // running flag before the next command.
  Completion completion() const { return completion_; }

 private:
  ScriptResult& result_;
  Completion completion_ = Completion::Normal;
};

using CommandHandler = void (*)(CommandArgs&);
// The handler the row of code names; nullptr for codes without a command (method calls).
CommandHandler commandHandler(uint16_t code);

namespace commands {
#define QM_DECLARE_HANDLER(code, name, family, handler, shape, meaning) void handler(CommandArgs&);
QM_COMMAND_LIST(QM_DECLARE_HANDLER)
#undef QM_DECLARE_HANDLER
}  // namespace commands

}  // namespace qm
