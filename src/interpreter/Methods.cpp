// User-defined methods: argument binding to the global parameter variables and the run of the
// method's script under its own location text.
#include "interpreter/Interpreter.h"

namespace qm {

namespace {

// In line in every call form, so that the body's captures stay in registers.
template <typename Result, typename Body>
[[gnu::always_inline]] inline Result guarded(Interpreter& in, const char* suffix, Body&& body) {
  try {
    return body();
  } catch (const QMError& e) {
    in.ShowError(in.ScriptLocation(), 0, std::string(e.kind()) + suffix);
  } catch (const std::exception& e) {
    const std::string kind = ExceptionType(e);
    in.ShowError(in.ScriptLocation(), 0, (kind.empty() ? "UnknownException" : kind) + suffix);
  }
  return Result{};
}

}  // namespace

inline void Interpreter::bindArguments(const QMMethod& method, List arguments) {
  // One at a time: a later argument that reads an earlier formal parameter sees its new value.
  // More arguments than formal parameters is an index failure on ParamsArr.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const uint32_t formal = fastAt(method.ParamsArr, i);
    if (operand(formal).kind == static_cast<uint8_t>(OperandKind::StrVariable)) {
      NewSetStringVariable(formal, arguments[i]);
    } else {
      const double x = NewMath(arguments[i]);
      fastAt(g_.NumberVariables, operand(formal).value) = x;
    }
  }
}

inline ScriptResult Interpreter::runMethodScript(const QMMethod& method, PaintSurface* graphics) {
  // The method's name lives as long as the game: an exit marker naming it needs no copy.
  ScriptResult r = runScript(method.compiledScript, method.NameMethod, graphics);
  // A RETURN inside the method ends only the method.
  if (Running) DeathLoc.clear();
  return r;
}

inline ScriptResult Interpreter::runMethodBody(const QMMethod& method, List arguments,
                                               PaintSurface* graphics) {
  bindArguments(method, arguments);
  return runMethodScript(method, graphics);
}

void Interpreter::RunNew(const QMMethod& method, List arguments, PaintSurface* graphics) {
  guarded<int>(*this, " (QMMethod.Run)", [&] {
    runMethodBody(method, arguments, graphics);
    return 0;
  });
}

inline double Interpreter::numberOf(const ScriptResult& r) const {
  if (!Running) return 0.0;
  return r.kind == ScriptResult::Kind::Number ? r.number : r.toNumber();
}

inline double Interpreter::runNumber(const QMMethod& method, List arguments,
                                     const PlainMethod* plain) {
  return guarded<double>(*this, " (QMMethod.RunNumber)", [&] {
    if (plain && arguments.size() <= plain->numberFormals.size()) {
      // Bound as bindArguments binds them, one at a time, to slots looked up once.
      for (std::size_t i = 0; i < arguments.size(); ++i)
        *plain->numberFormals[i] = NewMath(arguments[i]);
    } else {
      bindArguments(method, arguments);
    }
    // What the run would do for a plain method: its one command starts with no flag up and
    // nothing to watch, RETURN sets the exit marker and the call clears it again. A flag the
    // binding raised, a watch or a level past the limit take the run, which handles them.
    if (plain && !watch_ && !anyFlagUp() && depth_ + plain->levels <= kMaxNesting) [[likely]]
      return plain->value();
    return numberOf(runMethodScript(method, nullptr));
  });
}

double Interpreter::RunNumber(const QMMethod& method, List arguments) {
  return runNumber(method, arguments, nullptr);
}

double Interpreter::callNumberMethod(uint32_t index, List arguments) {
  const QMMethod& method = fastRef(g_.Methods, index);
  const PlainMethod& plain = plainMethods_[index];
  return runNumber(method, arguments, plain.returnsAtOnce() ? &plain : nullptr);
}

std::string Interpreter::RunString(const QMMethod& method, List arguments) {
  return guarded<std::string>(*this, " (QMMethod.RunString)", [&] {
    ScriptResult r = runMethodBody(method, arguments, nullptr);
    if (!Running) return std::string();
    return r.kind == ScriptResult::Kind::Text ? std::move(r.text) : r.toText();
  });
}

}  // namespace qm
