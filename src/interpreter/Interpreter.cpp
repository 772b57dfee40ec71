// The statement loop: command dispatch, the commands the loop runs itself (RETURN, IF, SELECT,
// method calls), the error path and the trace.
#include "interpreter/Interpreter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "interpreter/CommandHandlers.h"
#include "interpreter/NestingGuard.h"
#include "interpreter/ScriptHost.h"
#include "script/CommandTable.h"
#include "script/TextCompare.h"
#include "support/Conversions.h"
#include "support/MemoryBudget.h"

namespace qm {

namespace {

const std::string kNoLocation;

// The handler of every code below the method codes, from the command list. Codes without a
// command (null) fall to the method call like the codes above them (with a negative method
// index).
constexpr auto kHandlerByCode = [] {
  std::array<CommandHandler, kFirstMethodCode> handlers{};
#define QM_COMMAND_HANDLER(code, name, family, handler, shape, meaning) \
  handlers[code] = &commands::handler;
  QM_COMMAND_LIST(QM_COMMAND_HANDLER)
#undef QM_COMMAND_HANDLER
  return handlers;
}();

void appendJsonString(std::string& out, std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

}  // namespace

CommandHandler commandHandler(uint16_t code) {
  return code < kFirstMethodCode ? kHandlerByCode[code] : nullptr;
}

double ScriptResult::toNumber() const {
  switch (kind) {
    case Kind::Number: return number;
    case Kind::Text: return leadingNumber(text);
    case Kind::None: break;
  }
  return 0;
}

std::string ScriptResult::toText() const {
  switch (kind) {
    case Kind::Number: return FormatNumber(number);
    case Kind::Text: return text;
    case Kind::None: break;
  }
  return {};
}

Interpreter::Interpreter(GameGlobals& globals, ScriptHost& host)
    : g_(globals), host_(host), scriptLocation_(&kNoLocation) {
  decodeTables();
}

void Interpreter::decodeExpressions() {
  std::size_t total = 0;
  for (const QMMathExpression& e : g_.MathExpressions) total += e.vars.size();
  // Reserved whole: the expressions' spans point into it.
  terms_.reserve(total);
  std::vector<std::size_t> starts;
  starts.reserve(g_.MathExpressions.size());
  for (const QMMathExpression& e : g_.MathExpressions) {
    starts.push_back(terms_.size());
    // Records the reader cannot produce (no term, too few operators) keep an empty span and are
    // evaluated from the record as stored, failing where that fails.
    if (e.vars.empty() || e.signs.size() + 1 < e.vars.size()) continue;
    for (std::size_t k = 0; k < e.vars.size(); ++k) {
      const uint32_t p = e.vars[k];
      TermRec t{TermRec::Other, k > 0 ? e.signs[k - 1] : uint8_t(0), p, nullptr};
      // Indexes outside their tables stay Other: NewMath fails on them where it would.
      if (p < operands_.size()) {
        const OperandRec& op = operands_[p];
        if (op.kind == static_cast<uint8_t>(OperandKind::NumVariable) &&
            op.value < g_.NumberVariables.size()) {
          t.kind = TermRec::Leaf;
          t.value = &g_.NumberVariables[op.value];
        } else if (op.kind == static_cast<uint8_t>(OperandKind::NumLiteral) &&
                   op.value < g_.NumberLiterals.size()) {
          t.kind = TermRec::Leaf;
          t.value = &g_.NumberLiterals[op.value];
        } else if (op.kind == static_cast<uint8_t>(OperandKind::MathExpression) &&
                   op.value < g_.MathExpressions.size()) {
          t.kind = TermRec::Expression;
          t.index = op.value;
        } else if (op.kind == static_cast<uint8_t>(OperandKind::NumMethodCall)) {
          t.kind = TermRec::NumMethodCall;
        }
      }
      terms_.push_back(t);
    }
  }
  expressions_.reserve(g_.MathExpressions.size());
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : terms_.size();
    const std::span<const TermRec> terms(terms_.data() + starts[i], end - starts[i]);
    ExpressionRec e{terms, leafForm(terms), nullptr, 0};
    // Closed by its terms; a nested expression counts only when decoded before it (the compiler
    // writes nested expressions first), which also keeps out records that nest themselves.
    bool closed = !terms.empty();
    for (const TermRec& t : terms) {
      if (t.kind == TermRec::Leaf) continue;
      if (t.kind != TermRec::Expression || t.index >= i || !expressions_[t.index].closed) {
        closed = false;
        break;
      }
      e.levels = std::max(e.levels, expressions_[t.index].levels + 1);
    }
    if (closed) {
      // Reserved whole, so the nested records stay where they are.
      for (std::size_t k = starts[i]; k < end; ++k)
        if (terms_[k].kind == TermRec::Expression) terms_[k].nested = &expressions_[terms_[k].index];
      e.closed = closedForm(terms);
    }
    expressions_.push_back(e);
  }
}

void Interpreter::decodeTables() {
  const std::size_t n = std::min({g_.ParamType.size(), g_.ParamValue.size(), g_.ParamPtr.size()});
  operands_.resize(n);
  for (std::size_t p = 0; p < n; ++p)
    operands_[p] = {g_.ParamType[p], g_.ParamValue[p], g_.ParamPtr[p]};

  std::size_t total = 0;
  for (const QMScript& s : g_.GameScripts) total += s.commands.size();
  commands_.reserve(total);
  for (const QMScript& s : g_.GameScripts) {
    for (std::size_t i = 0; i < s.commands.size(); ++i) {
      const uint16_t code = s.commands[i];
      CommandRec c{code,
                   Step::MissingList,
                   i < s.params.size() ? s.params[i] : ~0u,
                   {},
                   commandHandler(code)};
      if (i < s.params.size() && c.listIndex < g_.ParameterLists.size()) {
        c.list = g_.ParameterLists[c.listIndex].list;
        c.step = !c.handler                                              ? Step::Method
                 : code == static_cast<uint16_t>(Cmd::SetNumberVariable) ? Step::SetNumberVariable
                 : code == static_cast<uint16_t>(Cmd::SetString)         ? Step::SetString
                 : code == static_cast<uint16_t>(Cmd::SetNumber)         ? Step::SetNumber
                 : code == static_cast<uint16_t>(Cmd::Return)            ? Step::Return
                 : c.handler == &commands::ifThen                        ? Step::If
                 : c.handler == &commands::selectCase                    ? Step::Select
                                                                         : Step::Handler;
      }
      commands_.push_back(c);
    }
  }
  decodeExpressions();
  scripts_.reserve(g_.GameScripts.size());
  std::size_t next = 0;
  for (const QMScript& s : g_.GameScripts) {
    scripts_.emplace_back(commands_.data() + next, s.commands.size());
    next += s.commands.size();
  }
  decodeMethods();
  operandTable_ = operands_;
  expressionTable_ = expressions_;
}

void Interpreter::decodeMethods() {
  plainMethods_.resize(g_.Methods.size());
  for (std::size_t m = 0; m < g_.Methods.size(); ++m) {
    const QMMethod* method = g_.Methods[m].get();
    if (!method || method->compiledScript >= scripts_.size()) continue;
    const std::span<const CommandRec> body = scripts_[method->compiledScript];
    if (body.size() != 1 || body[0].step != Step::Return || body[0].list.size() != 1) continue;
    const uint32_t p = body[0].list[0];
    if (p >= operands_.size()) continue;
    const OperandRec& op = operands_[p];
    PlainMethod& plain = plainMethods_[m];
    if (op.kind == static_cast<uint8_t>(OperandKind::NumVariable) &&
        op.value < g_.NumberVariables.size()) {
      plain.leaf = &g_.NumberVariables[op.value];
    } else if (op.kind == static_cast<uint8_t>(OperandKind::NumLiteral) &&
               op.value < g_.NumberLiterals.size()) {
      plain.leaf = &g_.NumberLiterals[op.value];
    } else if (op.kind == static_cast<uint8_t>(OperandKind::MathExpression) &&
               op.value < expressions_.size() && expressions_[op.value].closed) {
      plain.expression = &expressions_[op.value];
      plain.levels = plain.expression->levels;
    }
    if (!plain.returnsAtOnce()) continue;
    ++plain.levels;  // the method's run
    for (const uint32_t formal : method->ParamsArr) {
      if (formal >= operands_.size() ||
          operands_[formal].kind != static_cast<uint8_t>(OperandKind::NumVariable) ||
          operands_[formal].value >= g_.NumberVariables.size()) {
        plain.numberFormals.clear();
        break;
      }
      plain.numberFormals.push_back(&g_.NumberVariables[operands_[formal].value]);
    }
  }
}

const std::string& ExitMarker::text() const {
  return at_ ? *at_ : kNoLocation;
}

void ExitMarker::keepCopy() noexcept {
  // Outside the script's memory budget (the run is over); should even this copy fail, the
  // marker is dropped rather than left referring to a text that is gone.
  try {
    kept_ = *at_;
    at_ = &kept_;
  } catch (...) {
    at_ = nullptr;
  }
}

ScriptResult Interpreter::ExecuteScript(uint32_t scriptIndex, const std::string& location,
                                        PaintSurface* graphics) {
  struct Release {
    ExitMarker& marker;
    const std::string& location;
    ~Release() { marker.release(location); }
  } release{DeathLoc, location};
  return runScript(scriptIndex, location, graphics);
}

ScriptResult Interpreter::runScript(uint32_t scriptIndex, const std::string& location,
                                    PaintSurface* graphics) {
  // Restores the caller's location on every way out, the quit request included.
  struct LocationScope {
    const std::string*& current;
    const std::string* saved;
    ~LocationScope() { current = saved; }
  } scope{scriptLocation_, scriptLocation_};
  scriptLocation_ = &location;
  // What the script allocates fails beyond the budget (std::bad_alloc, reported below as
  // OutOfMemoryException) before the memory is used.
  memory::ScriptScope budget;
  ScriptResult result;
  try {
    // Inside the try: the innermost run reports an overflow, as for any other failure.
    NestingGuard guard(*this);
    runCommands(fastAt(scripts_, scriptIndex), location, graphics, result);
  } catch (const QMError& e) {
    reportFailure(location, e.kind(), " (ExecuteScript)");
  } catch (const std::exception& e) {
    const std::string kind = ExceptionType(e);
    reportFailure(location, kind.empty() ? "UnknownException" : kind.c_str(), " (ExecuteScript)");
  }
  return result;
}

void Interpreter::runBlock(uint32_t scriptIndex, const std::string& location, PaintSurface* graphics,
                           ScriptResult& result) {
  NestingGuard guard(*this);
  const std::span<const CommandRec> block = fastAt(scripts_, scriptIndex);
  // The commonest blocks, one assignment or one IF (an ELSE IF), run without the loop when it
  // would run them at once: no flag up, nothing watched. How they end is the block's end.
  if (block.size() == 1 && !anyFlagUp() && !watch_) {
    const CommandRec& command = block[0];
    if (command.step == Step::SetNumberVariable) return assignNumberVariable(command.list);
    if (command.step == Step::If) {
      RunIf(command.list, location, graphics, result);
      return;
    }
  }
  runCommands(block, location, graphics, result);
}

// The exit marker exists because a RETURN without a value has no value to travel up with: it
// names its script's location in DeathLoc, and the first enclosing level of that location (the
// nested blocks of a script share its location) to start another command clears it and ends.
// The comparison ignores case, as every text comparison of the interpreter does.
Completion Interpreter::flagsBeforeCommand(const std::string& location) {
  if (StopFOR) return Completion::ExitFor;
  if (!Running) return Completion::Stopped;
  if (DeathLoc.names(location)) {
    DeathLoc.clear();
    return Completion::Return;
  }
  return Completion::Normal;
}

Completion Interpreter::runCommands(std::span<const CommandRec> commands,
                                    const std::string& location, PaintSurface* graphics,
                                    ScriptResult& result) {
  for (const CommandRec& command : commands) {
    if (anyFlagUp()) [[unlikely]] {
      if (const Completion c = flagsBeforeCommand(location); c != Completion::Normal) return c;
    }
    if (watch_) [[unlikely]]
      watchCommand(location, command.code);
    // The loop's own commands, the assignments (the commonest commands) and RETURN, are run in
    // line; their handlers do the same.
    const List list = command.list;
    switch (command.step) {
      case Step::SetNumberVariable: assignNumberVariable(list); continue;
      case Step::SetString: NewSetStringVariable(At(list, 0), At(list, 1)); continue;
      case Step::SetNumber: NewSetVariable(At(list, 0), At(list, 1)); continue;
      case Step::Return: ReturnFromScript(list, location, result); return Completion::Return;
      case Step::If:
        if (const Completion c = RunIf(list, location, graphics, result); c != Completion::Normal)
          return c;
        continue;
      case Step::Select:
        if (const Completion c = RunSelect(list, location, graphics, result);
            c != Completion::Normal)
          return c;
        continue;
      case Step::Handler:
        if (const Completion c = runHandler(command, location, graphics, result);
            c != Completion::Normal)
          return c;
        continue;
      case Step::Method: callMethodCommand(command.code, list, graphics); continue;
      case Step::MissingList: throwIndexFailure(command.listIndex, g_.ParameterLists.size());
    }
  }
  return Completion::Normal;
}

namespace {

bool numbersCompare(uint32_t op, double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return false;  // operator 1 included
  switch (op) {
    case 1: return a != b;
    case 2: return a == b;
    case 3: return a > b;
    case 4: return a < b;
    case 5: return a >= b;
    case 6: return a <= b;
    default: return false;
  }
}

}  // namespace

Completion Interpreter::RunIf(List list, const std::string& location, PaintSurface* graphics,
                              ScriptResult& result) {
  const uint32_t op = At(list, 1);
  const uint32_t kind = At(list, 3);
  bool holds = false;
  if (kind == 0) {
    const double x = NewMath(At(list, 0));
    if (!Running) return Completion::Normal;
    const double y = NewMath(At(list, 2));
    if (!Running) return Completion::Normal;
    holds = numbersCompare(op, x, y);
  } else if (kind == 2 && (op == 1 || op == 2)) {
    // No running check between the two texts.
    const std::string x = NewProcessString(At(list, 0));
    const std::string y = NewProcessString(At(list, 2));
    if (!Running) return Completion::Normal;
    holds = textEqualsIgnoreCase(x, y) == (op == 2);
  }
  // Texts with an ordering operator, and unknown kinds, compare nothing: the condition is false.
  uint32_t block = 0;
  if (holds)
    block = At(list, 4);
  else if (list.size() == 6 && list[5] != 0)
    block = list[5];
  else
    return Completion::Normal;
  // A value from the block travels up and ends this run too; without one the run goes on (the
  // exit marker then decides at its next command).
  runBlock(block, location, graphics, result);
  return result.hasValue() ? Completion::Return : Completion::Normal;
}

Completion Interpreter::RunSelect(List list, const std::string& location, PaintSurface* graphics,
                                  ScriptResult& result) {
  const uint32_t kind = At(list, 1);
  std::string s;
  double x = 0;
  if (kind == 1)
    s = NewProcessString(At(list, 0));
  else
    x = NewMath(At(list, 0));
  if (!Running) return Completion::Normal;
  const int64_t u = static_cast<int64_t>(list.size()) - 1;
  bool matched = false;
  if (kind == 0 || kind == 1) {
    for (int64_t j = 2; j <= u - 1; j += 2) {
      const bool match =
          kind == 1 ? textEqualsIgnoreCase(NewProcessString(list[j]), s) : NewMath(list[j]) == x;
      if (match) {
        runBlock(list[j + 1], location, graphics, result);
        matched = true;
        break;
      }
    }
  }
  if (!matched && u % 2 == 0) runBlock(list[u], location, graphics, result);
  // A stopped game passes no value up.
  if (!Running) {
    result = ScriptResult::none();
    return Completion::Normal;
  }
  return result.hasValue() ? Completion::Return : Completion::Normal;
}

void Interpreter::ReturnFromScript(List list, const std::string& location, ScriptResult& result) {
  DeathLoc.set(location);
  if (list.size() != 1) return;
  const uint32_t p = list[0];
  if (operand(p).kind < static_cast<uint8_t>(OperandKind::ArgumentList)) {
    // Set in place: the result holds no value yet, and a number needs no text.
    const double x = NewMath(p);
    result.kind = ScriptResult::Kind::Number;
    result.number = x;
  } else {
    result = ScriptResult::ofText(NewProcessString(p));
  }
}

Completion Interpreter::runHandler(const CommandRec& command, const std::string& location,
                                   PaintSurface* graphics, ScriptResult& result) {
  CommandArgs args(*this, command.list, location, graphics, result);
  command.handler(args);
  return args.completion();
}

void Interpreter::callMethodCommand(uint16_t code, List list, PaintSurface* graphics) {
  // Codes without a command give a negative index, which no table has.
  const int64_t index = int64_t(code) - kFirstMethodCode;
  RunNew(fastRef(g_.Methods, static_cast<uint64_t>(index)), list, graphics);
}

void Interpreter::watchCommand(const std::string& location, uint16_t code) {
  if (trace_) traceCommand(location, code);
  if (budgetOn_) {
    if (stepsLeft_ == 0) throw EndException();
    --stepsLeft_;
  }
}

void Interpreter::traceCommand(const std::string& location, uint16_t code) {
  std::string name;
  if (const CommandInfo* info = findCommand(code)) {
    name = info->name;
  } else {
    const uint64_t m = code >= kFirstMethodCode ? code - kFirstMethodCode : ~uint64_t(0);
    name = m < g_.Methods.size() && g_.Methods[m] ? "Call " + g_.Methods[m]->Name : "?";
  }
  std::string line = R"({"ev":"cmd","loc":)";
  appendJsonString(line, location);
  line += R"(,"code":)";
  line += std::to_string(code);
  line += R"(,"name":)";
  appendJsonString(line, name);
  line += '}';
  host_.run().LogLine(line);
}

void Interpreter::reportFailure(const std::string& location, const char* kind, const char* suffix) {
  ShowError(location, 0, std::string(kind) + suffix);
}

void Interpreter::ShowError(const std::string& location, int64_t line, const std::string& message) {
  Running = false;
  // The report is the player's, not the script's: it may allocate whatever the budget says.
  memory::EventScope report;
  host_.run().ShowError(location, line, message);
}

}  // namespace qm
