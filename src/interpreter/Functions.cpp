// The entry points of the number and text function libraries. Every function operand goes
// through these four. A function reached in a form it does not serve gives 0 or the empty text.
#include "interpreter/FunctionTable.h"
#include "interpreter/Interpreter.h"
#include "interpreter/ScriptHost.h"
#include "support/Conversions.h"

namespace qm {

double Interpreter::NumFnNoParams(uint32_t id) {
  double x = 0;
  if (SubsystemNumFn0(id, x)) return x;
  switch (static_cast<NumFn0>(id)) {
    case NumFn0::WindowTop: return static_cast<double>(host_.WindowTop());
    case NumFn0::WindowLeft: return static_cast<double>(host_.WindowLeft());
    case NumFn0::CurrentCard: return static_cast<double>(host_.CurrentCard());
    default: return 0;
  }
}

double Interpreter::NumFnWithParams(uint32_t id, uint32_t argument) {
  const FunctionInfo* info = findNumFunction(id, true);
  const bool list = operand(argument).kind == static_cast<uint8_t>(OperandKind::ArgumentList);
  if (!info || !servesForm(*info, list)) return 0;
  double x = 0;
  if (SubsystemNumFn(id, argument, x)) return x;
  if (FileNumFn(id, argument, x)) return x;
  return 0;
}

std::string Interpreter::StrFnNoParams(uint32_t id) {
  std::string s;
  if (SubsystemStrFn0(id, s)) return s;
  switch (static_cast<StrFn0>(id)) {
    case StrFn0::WindowTitle: return host_.WindowTitle();
    default: return {};
  }
}

std::string Interpreter::StrFnWithParams(uint32_t id, uint32_t argument) {
  const FunctionInfo* info = findStrFunction(id, true);
  const bool list = operand(argument).kind == static_cast<uint8_t>(OperandKind::ArgumentList);
  if (!info || !servesForm(*info, list)) return {};
  std::string s;
  if (SubsystemStrFn(id, argument, s)) return s;
  if (FileStrFn(id, argument, s)) return s;
  switch (static_cast<StrFn>(id)) {
    case StrFn::Str: return GameMethods::GoodStr(NewMath(argument));
    default: return {};
  }
}

}  // namespace qm
