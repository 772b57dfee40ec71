#pragma once
// The script interpreter: runs compiled scripts against the game tables and reaches the window
// only through ScriptHost. One instance per game, held by the game window; all state here is
// shared by every script run, nested runs started by yields and dialogs included.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/GameGlobals.h"
#include "interpreter/HotAccess.h"
#include "interpreter/ScriptHost.h"
#include "interpreter/commands/ScriptFiles.h"
#include "script/TextCompare.h"
#include "support/Errors.h"
#include "support/ThrottledYield.h"

namespace qm {

struct PaintSurface;

class CommandArgs;

// The value of a script run: none, a number or a text. Only RETURN makes one.
struct ScriptResult {
  enum class Kind : uint8_t { None, Number, Text };
  Kind kind = Kind::None;
  double number = 0;
  std::string text;

  static ScriptResult none() { return {}; }
  static ScriptResult ofNumber(double x) { return {Kind::Number, x, {}}; }
  static ScriptResult ofText(std::string s) { return {Kind::Text, 0, std::move(s)}; }
  bool hasValue() const { return kind != Kind::None; }
  // The general value conversions: a text gives the number written at its start (else 0), a
  // number its FormatNumber text; none gives 0 and "".
  double toNumber() const;
  std::string toText() const;
};

// How a run, or one command of it, ends. The loop stops at anything but Normal.
enum class Completion : uint8_t {
  Normal,   // go on with the next command
  Return,   // RETURN (or the exit marker it left); a value passed up is in the run's result
  ExitFor,  // EXIT FOR: the innermost FOR statement consumes it
  Stopped,  // the game stopped (an error was reported): every run ends
};

// Nesting limit of the recursive paths (script runs, nested blocks, method calls, expression and
// text evaluation). Reaching it raises StackOverflowException long before the thread's stack is
// at risk: the costliest cycle (a method calling itself as a command) takes about 0.6 KB of stack
// per level in optimised builds and 2.5 KB under AddressSanitizer, so the limit stays within
// 3 MB of the default 8 MB stack, with room left for the error dialog.
inline constexpr int kMaxNesting = 1000;

// The exit marker: empty, or the location whose run must stop at its next command. It refers to
// the location text of the run that set it, which lives as long as that run, and copies the text
// only if that run ends with the marker still set; so RETURN, which sets it in every method
// call, copies nothing.
class ExitMarker {
 public:
  bool empty() const { return at_ == nullptr; }
  // The location named; "" when empty.
  const std::string& text() const;
  // An empty location leaves the marker empty, as an empty text would.
  void set(const std::string& location) { at_ = location.empty() ? nullptr : &location; }
  void clear() { at_ = nullptr; }
  // Whether the marker names location. The comparison ignores case, as every text comparison of
  // the interpreter does.
  bool names(const std::string& location) const {
    return at_ && (at_ == &location || textEqualsIgnoreCase(*at_, location));
  }
  // The run of location ends: a marker still referring to its text keeps a copy.
  void release(const std::string& location) noexcept {
    if (at_ == &location) [[unlikely]]
      keepCopy();
  }

 private:
  void keepCopy() noexcept;
  const std::string* at_ = nullptr;
  std::string kept_;
};

class Interpreter {
 public:
  // A command's or a call's parameter list, read in place.
  using List = std::span<const uint32_t>;

  // The game's script tables and operand pools must be complete (loaded) when the interpreter is
  // made: they never change afterwards, and the interpreter keeps a decoding of them.
  Interpreter(GameGlobals& globals, ScriptHost& host);
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  GameGlobals& globals() { return g_; }
  ScriptHost& host() { return host_; }
  // The scripts' five output and five input files (FILEOUT, FILEIN) and the file codes.
  ScriptFiles& files() { return files_; }

  // ---- Shared interpreter state ----
  // True while the game runs; any error report makes it false and every run stops.
  bool Running = false;
  // The loop-break flag: set by ExitFor, consumed by the innermost FOR statement. Like DeathLoc
  // and Running it is shared by every run, nested runs started by yields and dialogs included.
  bool StopFOR = false;
  // The exit marker (see ExitMarker).
  ExitMarker DeathLoc;
  // Location of the script now running (empty outside any run). Reports of command and
  // function handlers name it.
  const std::string& ScriptLocation() const { return *scriptLocation_; }

  // ---- Running scripts ----
  // Runs GameScripts(scriptIndex) under the location text. Failures raised inside are reported
  // with " (ExecuteScript)"; EndException passes through. graphics is the paint context of paint
  // scripts, nullptr otherwise; it is handed on to nested blocks, methods and draw commands.
  // The location must outlive the call and not change during it (it is referenced, not copied).
  ScriptResult ExecuteScript(uint32_t scriptIndex, const std::string& location, PaintSurface* graphics);

  // ---- Operands ----
  double NewMath(uint32_t p);
  std::string NewProcessString(uint32_t p);
  // The arguments of a function or method call whose operand has ParamPtr a: the elements of
  // its ArgumentList, or a alone (the span then points at the caller's a).
  List Arguments(const uint32_t& a);
  // Element k of a list; an absent element is an index failure.
  static uint32_t At(List list, uint64_t k);

  // ---- Assignment ----
  void NewSetVariable(uint32_t target, uint32_t source);
  void NewSetStringVariable(uint32_t target, uint32_t source);

  // ---- Methods ----
  // Arguments are parameter indexes evaluated in the caller's context, bound one at a time to
  // the formal parameters (global variables). An empty list binds nothing.
  void RunNew(const QMMethod& method, List arguments, PaintSurface* graphics);
  double RunNumber(const QMMethod& method, List arguments);
  std::string RunString(const QMMethod& method, List arguments);

  // ---- Functions (the one entry point of the function library) ----
  double NumFnNoParams(uint32_t id);
  double NumFnWithParams(uint32_t id, uint32_t argument);
  std::string StrFnNoParams(uint32_t id);
  std::string StrFnWithParams(uint32_t id, uint32_t argument);
  // The functions the sprite, sound and socket subsystems answer (through the host's objects):
  // false when id is none of theirs. The form of the call has been checked by the caller.
  bool SubsystemNumFn0(uint32_t id, double& out);
  bool SubsystemNumFn(uint32_t id, uint32_t argument, double& out);
  bool SubsystemStrFn0(uint32_t id, std::string& out);
  bool SubsystemStrFn(uint32_t id, uint32_t argument, std::string& out);
  // The functions of the file commands' family (file tests, reading the input files, the file
  // dialogs): false when id is none of theirs. The form has been checked by the caller.
  bool FileNumFn(uint32_t id, uint32_t argument, double& out);
  bool FileStrFn(uint32_t id, uint32_t argument, std::string& out);

  // IF: compares two numbers, or two texts for equality, and runs the THEN or the ELSE block
  // into result; Return when a value came back from it.
  Completion RunIf(List list, const std::string& location, PaintSurface* graphics,
                   ScriptResult& result);

  // SELECT: compares a number, or a text ignoring case, with each case value in turn and runs
  // the first matching case's block, else the default block when there is one, into result;
  // Return when a value came back from it.
  Completion RunSelect(List list, const std::string& location, PaintSurface* graphics,
                       ScriptResult& result);

  // RETURN: sets the exit marker to location, and result to the value when exactly one is
  // given (a number for number operands, else a text).
  void ReturnFromScript(List list, const std::string& location, ScriptResult& result);

  // ---- Blocks and operands for the command handlers (interpreter/CommandHandlers.h) ----
  // A nested block (THEN, ELSE, a case, a loop body) of the run under way. It runs under that
  // run's location, so it needs neither a location swap nor a failure boundary of its own: a
  // failure inside it is reported by the enclosing run with the same location and suffix, and
  // every level stops as it would after the block's own report.
  // The block writes into the result of the command that runs it (none when a command starts:
  // a value ends the run that holds it).
  void runBlock(uint32_t scriptIndex, const std::string& location, PaintSurface* graphics,
                ScriptResult& result);
  // The kind code (ParamType) and value (ParamValue) of operand p.
  uint8_t operandKind(uint32_t p) const { return operand(p).kind; }
  uint32_t operandValue(uint32_t p) const { return operand(p).value; }

  // ---- Errors and services ----
  // The script error report: Running becomes false, then the host shows it and ends the game.
  void ShowError(const std::string& location, int64_t line, const std::string& message);
  // Serves pending events through the host, at most once per throttle interval.
  void CooperativeYield() {
    if (yield_.due()) host_.run().ServeEvents();
  }
  // --trace: every command run is written to the host's log as one JSON line.
  void SetTrace(bool on) {
    trace_ = on;
    watch_ = trace_ || budgetOn_;
  }
  // Headless runs (fuzzing): after n more commands every run ends as a quit request
  // (EndException), so no script can run without end.
  void SetStepBudget(uint64_t n) {
    budgetOn_ = true;
    stepsLeft_ = n;
    watch_ = true;
  }
  bool trace() const { return trace_; }

  // Current nesting level of the recursive paths (0 outside any run).
  int nesting() const { return depth_; }

 private:
  friend class NestingGuard;
  // Read-only decodings of tables that never change once loaded: one record per operand instead
  // of three pools, and each command with its list already looked up.
  struct OperandRec {
    uint8_t kind;
    uint32_t value;
    uint32_t ptr;
  };
  // What the loop does with a command: the commands it runs in line, a handler of the command
  // list, a method call, or the index failure of a list outside ParameterLists.
  enum class Step : uint8_t {
    SetNumberVariable,
    SetString,
    SetNumber,
    Return,
    If,
    Select,
    Handler,
    Method,
    MissingList
  };
  struct CommandRec {
    uint16_t code;
    Step step;
    uint32_t listIndex;
    List list;
    void (*handler)(CommandArgs&);  // Step::Handler: the command list's handler
  };
  // A term of an arithmetic expression with its operand decoded. A variable or a literal is read
  // through a pointer to its slot (the variable and literal tables keep their sizes once loaded),
  // a nested expression by its index, a method call by its operand; anything else is evaluated
  // through NewMath.
  struct ExpressionRec;
  struct TermRec {
    enum Kind : uint8_t { Leaf, Expression, NumMethodCall, Other };
    Kind kind;
    uint8_t sign;    // operator combining the running result with this term (unused for term 0)
    uint32_t index;  // the nested expression, else the term's parameter index
    union {
      const double* value;          // Leaf: the variable's or the literal's slot
      const ExpressionRec* nested;  // Expression inside a closed expression: its record
    };
  };
  // Expressions of variables and literals only cannot call out, so they need neither a nesting
  // level nor a Running test; the commonest shapes (one, two or three terms) have fixed forms.
  using LeafForm = double (*)(std::span<const TermRec>);
  struct ExpressionRec {
    std::span<const TermRec> terms;  // empty: a malformed record, evaluated as stored
    LeafForm leaves;                 // variables and literals only: their evaluation, else null
    // Closed: variables, literals and closed expressions only, so nothing in it can call out,
    // fail or stop the game. Its evaluation (the leaf form for leaves only, a fixed form for
    // two terms), else null; levels is the nesting its evaluation counts (0 for the leaf
    // forms, which count none).
    LeafForm closed;
    int levels;
  };
  // A method whose whole body is RETURN of a number that cannot call out, fail or allocate (a
  // variable, a literal or a closed expression). Called from an expression with no flag up, it
  // needs no run of its own (location, budget scope, failure boundary, statement loop): only the
  // nesting levels that run would count, and its value.
  struct PlainMethod {
    const ExpressionRec* expression = nullptr;  // a closed expression, else
    const double* leaf = nullptr;               // a variable's or a literal's slot, else neither
    int levels = 0;                             // the levels the run counts, its own included
    // The formal parameters' slots when all are number variables (else empty, and the binding
    // reads them from the method).
    std::vector<double*> numberFormals;
    bool returnsAtOnce() const { return expression || leaf; }
    double value() const { return expression ? expression->closed(expression->terms) : *leaf; }
  };
  void decodeTables();
  void decodeExpressions();
  void decodeMethods();
  double mathExpressionRecord(const QMMathExpression& e);
  double mathExpressionMixed(uint32_t v, const ExpressionRec& e);
  struct LeafForms;
  // The evaluation of terms made of variables and literals only; null for any other term.
  static LeafForm leafForm(std::span<const TermRec> terms);
  // The evaluation of a closed expression's terms, its nested records already linked.
  static LeafForm closedForm(std::span<const TermRec> terms);
  const OperandRec& operand(uint32_t p) const { return fastAt(operandTable_, p); }
  // Runs the commands and says how the run ended; a value to pass up is left in result.
  Completion runCommands(std::span<const CommandRec> commands, const std::string& location,
                         PaintSurface* graphics, ScriptResult& result);
  // SetNumberVariable, run in line.
  void assignNumberVariable(List list) {
    const uint32_t var = At(list, 0);
    const double x = NewMath(At(list, 1));
    fastAt(g_.NumberVariables, var) = x;
  }
  // A command of the command list run through its handler.
  Completion runHandler(const CommandRec& command, const std::string& location, PaintSurface* graphics,
                        ScriptResult& result);
  // Whether any shared flag is up; they are not per run: a yield or a dialog inside a command
  // may run other scripts that stop the game or set them.
  bool anyFlagUp() const { return StopFOR || !Running || !DeathLoc.empty(); }
  // ExecuteScript without the exit marker's release, for locations that live as long as the
  // game (method names).
  ScriptResult runScript(uint32_t scriptIndex, const std::string& location, PaintSurface* graphics);
  // What the flags say before the next command of a run of location (see the .cpp).
  Completion flagsBeforeCommand(const std::string& location);
  void callMethodCommand(uint16_t code, List list, PaintSurface* graphics);
  void watchCommand(const std::string& location, uint16_t code);
  void traceCommand(const std::string& location, uint16_t code);
  void reportFailure(const std::string& location, const char* kind, const char* suffix);
  double newMathOther(const OperandRec& op);
  double numMethodCall(const OperandRec& op);
  double mathExpression(uint32_t v);
  std::string concatenation(uint32_t v);
  void appendText(std::string& out, uint32_t p);
  double numArrayElement(uint32_t v, uint32_t elementParam);
  std::string strArrayElement(uint32_t v, uint32_t elementParam);
  void bindArguments(const QMMethod& method, List arguments);
  double runNumber(const QMMethod& method, List arguments, const PlainMethod* plain);
  // Number method index, called from an expression.
  double callNumberMethod(uint32_t index, List arguments);
  ScriptResult runMethodBody(const QMMethod& method, List arguments, PaintSurface* graphics);
  // The method's run after its binding.
  ScriptResult runMethodScript(const QMMethod& method, PaintSurface* graphics);
  double numberOf(const ScriptResult& r) const;

  GameGlobals& g_;
  ScriptHost& host_;
  std::vector<OperandRec> operands_;
  std::vector<CommandRec> commands_;
  std::vector<std::span<const CommandRec>> scripts_;
  std::vector<TermRec> terms_;
  std::vector<ExpressionRec> expressions_;
  std::vector<PlainMethod> plainMethods_;  // one per method
  // The operands and expressions as read on the hot path: a span keeps its size, where a
  // vector's size of records of 12 or 40 bytes costs a multiply at every bounds check.
  std::span<const OperandRec> operandTable_;
  std::span<const ExpressionRec> expressionTable_;
  const std::string* scriptLocation_;
  int depth_ = 0;
  bool trace_ = false;
  bool budgetOn_ = false;
  // One test on the hot path covers both the trace and the step budget.
  bool watch_ = false;
  uint64_t stepsLeft_ = 0;
  ThrottledYield yield_{ThrottledYield::kDefaultInterval, 16};
  ScriptFiles files_;
};

// Expressions of variables and literals only are evaluated inline; the rest out of line.
inline double Interpreter::mathExpression(uint32_t v) {
  const ExpressionRec& e = fastAt(expressionTable_, v);
  if (e.leaves) [[likely]]
    return e.leaves(e.terms);
  return mathExpressionMixed(v, e);
}

// Literals and variables, the common operands, are read inline; the rest out of line.
inline double Interpreter::NewMath(uint32_t p) {
  const OperandRec& op = operand(p);
  if (op.kind == 1) return fastAt(g_.NumberVariables, op.value);
  if (op.kind == 0) return fastAt(g_.NumberLiterals, op.value);
  if (op.kind == 6) return mathExpression(op.value);
  return newMathOther(op);
}

inline Interpreter::List Interpreter::Arguments(const uint32_t& a) {
  const OperandRec& op = operand(a);
  if (op.kind == static_cast<uint8_t>(OperandKind::ArgumentList))
    return fastAt(g_.ParameterLists, op.value).list;
  return List(&a, 1);
}

inline uint32_t Interpreter::At(List list, uint64_t k) {
  return fastAt(list, k);
}

}  // namespace qm
