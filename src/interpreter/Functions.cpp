// The entry points of the number and text function libraries. Every function operand goes
// through these four. A function reached in a form it does not serve gives 0 or the empty text.
// The subsystem and file families answer their IDs first; the rest is in functions/.
#include "interpreter/Interpreter.h"
#include "interpreter/ScriptHost.h"
#include "interpreter/functions/FunctionLibrary.h"
#include "script/FunctionTable.h"

namespace qm {

double Interpreter::NumFnNoParams(uint32_t id) {
  double x = 0;
  if (SubsystemNumFn0(id, x)) return x;
  return functions::NumberFunction0(*this, id);
}

double Interpreter::NumFnWithParams(uint32_t id, uint32_t argument) {
  // The pure functions of one number, the commonest calls, served first: a single argument is
  // their one form, and no family answers them.
  const auto isList = [&] {
    return operand(argument).kind == static_cast<uint8_t>(OperandKind::ArgumentList);
  };
  if (const functions::UnaryMath f = functions::unaryMath(id)) {
    if (isList()) return 0;
    const double x = NewMath(argument);
    return Running ? f(x) : 0;
  }
  const FunctionInfo* info = findNumFunction(id, true);
  if (!info) return 0;
  // The array counts hold an array index where other calls hold an operand: reading its kind
  // would look at an unrelated operand, or past the pool.
  if (functions::TakesRawArgument(id)) return functions::ArrayCount(*this, id, argument);
  if (!servesForm(*info, isList())) return 0;
  double x = 0;
  if (SubsystemNumFn(id, argument, x)) return x;
  if (FileNumFn(id, argument, x)) return x;
  return functions::NumberFunction(*this, id, argument);
}

std::string Interpreter::StrFnNoParams(uint32_t id) {
  std::string s;
  if (SubsystemStrFn0(id, s)) return s;
  return functions::TextFunction0(*this, id);
}

std::string Interpreter::StrFnWithParams(uint32_t id, uint32_t argument) {
  const FunctionInfo* info = findStrFunction(id, true);
  const bool list = operand(argument).kind == static_cast<uint8_t>(OperandKind::ArgumentList);
  if (!info || !servesForm(*info, list)) return {};
  std::string s;
  if (SubsystemStrFn(id, argument, s)) return s;
  if (FileStrFn(id, argument, s)) return s;
  return functions::TextFunction(*this, id, argument);
}

}  // namespace qm
