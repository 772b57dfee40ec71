// The statement loop: command dispatch, the commands the loop runs itself (RETURN, IF, SELECT,
// method calls), the error path and the trace.
#include "interpreter/Interpreter.h"

#include <algorithm>
#include <array>

#include "interpreter/CommandHandlers.h"
#include "interpreter/CommandTable.h"
#include "interpreter/NestingGuard.h"
#include "interpreter/ScriptHost.h"
#include "interpreter/TextCompare.h"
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
      TermRec t{TermRec::Other, k > 0 ? e.signs[k - 1] : uint8_t(0), p, 0.0};
      if (p < operands_.size()) {
        const OperandRec& op = operands_[p];
        if (op.kind == static_cast<uint8_t>(OperandKind::NumVariable)) {
          t.kind = TermRec::Variable;
          t.index = op.value;
        } else if (op.kind == static_cast<uint8_t>(OperandKind::NumLiteral) &&
                   op.value < g_.NumberLiterals.size()) {
          t.kind = TermRec::Literal;
          t.literal = g_.NumberLiterals[op.value];
        }
      }
      terms_.push_back(t);
    }
  }
  expressions_.reserve(g_.MathExpressions.size());
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : terms_.size();
    const std::span<const TermRec> terms(terms_.data() + starts[i], end - starts[i]);
    bool leavesOnly = !terms.empty();
    for (const TermRec& t : terms) leavesOnly = leavesOnly && t.kind != TermRec::Other;
    expressions_.push_back({terms, leavesOnly});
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
      CommandRec c{s.commands[i], false, i < s.params.size() ? s.params[i] : ~0u, {}};
      if (i < s.params.size() && c.listIndex < g_.ParameterLists.size()) {
        c.listFound = true;
        c.list = g_.ParameterLists[c.listIndex].list;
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
}

ScriptResult Interpreter::ExecuteScript(uint32_t scriptIndex, const std::string& location,
                                        QPainter* graphics) {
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

ScriptResult Interpreter::runBlock(uint32_t scriptIndex, const std::string& location,
                                   QPainter* graphics) {
  NestingGuard guard(*this);
  ScriptResult result;
  runCommands(fastAt(scripts_, scriptIndex), location, graphics, result);
  return result;
}

// The exit marker exists because a RETURN without a value has no value to travel up with: it
// names its script's location in DeathLoc, and the first enclosing level of that location (the
// nested blocks of a script share its location) to start another command clears it and ends.
// The comparison ignores case, as every text comparison of the interpreter does.
Completion Interpreter::flagsBeforeCommand(const std::string& location) {
  if (StopFOR) return Completion::ExitFor;
  if (!Running) return Completion::Stopped;
  if (!DeathLoc.empty() && textEqualsIgnoreCase(DeathLoc, location)) {
    DeathLoc.clear();
    return Completion::Return;
  }
  return Completion::Normal;
}

Completion Interpreter::runCommands(std::span<const CommandRec> commands,
                                    const std::string& location, QPainter* graphics,
                                    ScriptResult& result) {
  for (const CommandRec& command : commands) {
    if (anyFlagUp()) [[unlikely]] {
      if (const Completion c = flagsBeforeCommand(location); c != Completion::Normal) return c;
    }
    if (watch_) [[unlikely]]
      watchCommand(location, command.code);
    if (!command.listFound) [[unlikely]]
      throwIndexFailure(command.listIndex, g_.ParameterLists.size());
    // The loop's own commands, the assignments (the commonest commands) and RETURN, are run in
    // line before the table's lookup, as the dispatch order of the command list has them; their
    // handlers do the same.
    const List list = command.list;
    if (command.code == static_cast<uint16_t>(Cmd::SetNumberVariable)) {
      const uint32_t var = At(list, 0);
      const double x = NewMath(At(list, 1));
      fastAt(g_.NumberVariables, var) = x;
      continue;
    }
    if (command.code == static_cast<uint16_t>(Cmd::SetString)) {
      NewSetStringVariable(At(list, 0), At(list, 1));
      continue;
    }
    if (command.code == static_cast<uint16_t>(Cmd::SetNumber)) {
      NewSetVariable(At(list, 0), At(list, 1));
      continue;
    }
    if (command.code == static_cast<uint16_t>(Cmd::Return)) {
      ReturnFromScript(list, location, result);
      return Completion::Return;
    }
    if (const Completion c = runCommand(command.code, command.list, location, graphics, result);
        c != Completion::Normal)
      return c;
  }
  return Completion::Normal;
}

void Interpreter::ReturnFromScript(List list, const std::string& location, ScriptResult& result) {
  DeathLoc = location;
  if (list.size() != 1) return;
  const uint32_t p = list[0];
  if (operand(p).kind < static_cast<uint8_t>(OperandKind::ArgumentList))
    result = ScriptResult::ofNumber(NewMath(p));
  else
    result = ScriptResult::ofText(NewProcessString(p));
}

Completion Interpreter::runCommand(uint16_t code, List list, const std::string& location,
                                   QPainter* graphics, ScriptResult& result) {
  const CommandHandler handler = commandHandler(code);
  if (!handler) {
    callMethodCommand(code, list, graphics);
    return Completion::Normal;
  }
  CommandArgs args(*this, list, location, graphics, result);
  handler(args);
  return args.completion();
}

void Interpreter::callMethodCommand(uint16_t code, List list, QPainter* graphics) {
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
