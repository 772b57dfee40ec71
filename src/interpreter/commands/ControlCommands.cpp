// The commands that steer the run itself: doing nothing, the assignments, RETURN, IF, SELECT,
// the counted FOR loop and EXIT FOR.
#include "interpreter/CommandHandlers.h"
#include "script/Numbers.h"

namespace qm::commands {

namespace {

// A value from a nested block (left in the run's result) travels up and ends this run too;
// without one the run goes on (the exit marker then decides at its next command).
void passUp(CommandArgs& a) {
  if (a.result().hasValue()) a.complete(Completion::Return);
}

}  // namespace

void nop(CommandArgs&) {}

void setString(CommandArgs& a) {
  a.in.NewSetStringVariable(a.raw(0), a.raw(1));
}

void setNumber(CommandArgs& a) {
  a.in.NewSetVariable(a.raw(0), a.raw(1));
}

// The loop runs the three assignments in line; their handlers are the same assignments.
void setNumberVariable(CommandArgs& a) {
  const uint32_t var = a.raw(0);
  const double x = a.Number(1);
  fastAt(a.in.globals().NumberVariables, var) = x;
}

// The loop runs RETURN in line; the handler is the same.
void returnFromScript(CommandArgs& a) {
  a.in.ReturnFromScript(a.list, a.location, a.result());
  a.complete(Completion::Return);
}

// The loop runs IF in line; the handler is the same.
void ifThen(CommandArgs& a) {
  a.complete(a.in.RunIf(a.list, a.location, a.graphics, a.result()));
}

// The loop runs SELECT in line; the handler is the same.
void selectCase(CommandArgs& a) {
  a.complete(a.in.RunSelect(a.list, a.location, a.graphics, a.result()));
}

void forLoop(CommandArgs& a) {
  Interpreter& in = a.in;
  const uint32_t var = a.raw(0);
  const int64_t start = a.integer(1);
  const int64_t end = a.integer(2);
  if (a.stopped()) return;
  const uint32_t body = a.raw(3);
  std::vector<double>& variables = in.globals().NumberVariables;
  // The counter lives here: a body that assigns to the loop variable changes nothing.
  const int64_t step = end < start ? -1 : 1;
  uint32_t passes = 0;
  // Only the last pass's value travels up: a pass may leave one and the loop go on (a RETURN
  // whose value called a method, which cleared the exit marker).
  ScriptResult& r = a.result();
  for (int64_t v = start;; v += step) {
    fastAt(variables, var) = static_cast<double>(v);
    if (r.hasValue()) [[unlikely]]
      r = ScriptResult::none();
    in.runBlock(body, a.location, a.graphics, r);
    // Every 256th pass may serve pending events, so that a loop without end (an empty body
    // counts no commands) leaves the window responsive and the game can be quit.
    if ((++passes & 255) == 0) in.CooperativeYield();
    if (!in.Running) return passUp(a);
    if (in.StopFOR) {
      in.StopFOR = false;
      r = ScriptResult::none();
      return;
    }
    // A RETURN in the body: leave the marker set for the enclosing levels.
    if (in.DeathLoc.names(a.location)) return passUp(a);
    if (v == end) return passUp(a);
  }
}

// The flag stays set for runs that start before the FOR statement consumes it, as the shared
// flags do everywhere.
void exitFor(CommandArgs& a) {
  a.in.StopFOR = true;
  a.complete(Completion::ExitFor);
}

}  // namespace qm::commands
