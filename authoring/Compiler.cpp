/*
 * Turns a parsed Program into game file bytes through a GameWriter and reports problems to
 * Diagnostics. compile() parses the main source with a loader that reads INCLUDE files.
 * Compiler::run then declares every name, finds arrays and self-referring PARAMs, and emits the
 * settings, variables, sprites, sounds, events, cards, methods and menu items. Each script
 * reference gets a script index at once, and its block is queued; drainQueue then turns the
 * block's statements into command lists of operand indexes. Operands, literals, lists and math
 * records are pooled so that equal ones share one index. Any error clears the output, and
 * writeGame stores the bytes with the picture and sound files they name.
 */
#include "authoring/Compiler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "authoring/Ast.h"
#include "authoring/Language.h"
#include "authoring/Parser.h"
#include "authoring/PlainText.h"
#include "interpreter/Interpreter.h"
#include "authoring/GameWriter.h"

namespace qm::authoring {

namespace {

using test::GameWriter;

// Operands nested deeper than the player evaluates are refused (see kMaxNesting).
constexpr int kMaxOperandDepth = kMaxNesting;

// The keys are views into the Program's names; compile() keeps the Program alive for as long as
// the Compiler exists.
template <typename V>
using NameMap = std::unordered_map<std::string_view, V, CaseInsensitiveHash, CaseInsensitiveEqual>;
using NameSet = std::unordered_set<std::string_view, CaseInsensitiveHash, CaseInsensitiveEqual>;

// Seeded with the length, then each element is mixed in with xor and multiply, so the same numbers
// in another order hash differently.
struct VectorHash {
  size_t operator()(const std::vector<uint32_t>& v) const {
    size_t h = 1469598103934665603ull ^ v.size();
    for (uint32_t x : v) h = (h ^ x) * 1099511628211ull;
    return h;
  }
};

// The full contents of one operand; intern uses it so that identical operands share one parameter
// index.
struct ParamKey {
  uint8_t kind;
  uint32_t value;
  uint32_t ptr;
  bool operator==(const ParamKey&) const = default;
};
struct ParamKeyHash {
  size_t operator()(const ParamKey& k) const {
    return (size_t(k.value) * 0x9E3779B97F4A7C15ull) ^ (size_t(k.ptr) << 8) ^ k.kind;
  }
};

// A trailing $ marks text: text variables, text arrays and text-returning method calls. bare()
// strips it, so Name$ finds the method Name.
bool hasDollar(std::string_view name) { return !name.empty() && name.back() == '$'; }
std::string_view bare(std::string_view name) {
  return hasDollar(name) ? name.substr(0, name.size() - 1) : name;
}
std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// Any operator other than + - * /, which the parser limits to the backslash, maps to 4.
uint8_t opCode(char op) {
  switch (op) {
    case '+': return 0;
    case '-': return 1;
    case '*': return 2;
    case '/': return 3;
    default: return 4;
  }
}

const char* typeName(Type t) { return t == Type::Text ? "a text" : "a number"; }

// A constant's value.
struct Value {
  bool text = false;
  double number = 0;
  std::string str;
};

class Compiler {
 public:
  Compiler(Diagnostics& d, Program& p, const CompileOptions& options, Compiled& out)
      : d_(d), p_(p), options_(options), out_(out) {}

  // Names must all be declared before anything is emitted, because resolution looks at every map.
  // emitGame still runs after ordinary declaration errors so that more problems get reported, but
  // bytes are requested only from an error-free compile; a writer exception becomes a diagnostic
  // at the GAME block.
  void run() {
    declare();
    if (d_.tooManyErrors()) return;
    emitGame();
    if (d_.hasErrors()) return;
    try {
      out_.bytes = w_.bytes();
    } catch (const std::exception& e) {
      d_.error(p_.settings.loc, std::string("the game does not fit the game file: ") + e.what());
    }
  }

 private:
  // ---- Names ----

  void declareName(std::string_view name, Location loc, const char* what) {
    // Both the no-argument and the argument-taking function forms are checked. declared_ is shared
    // by cards, methods, scripts, constants and PARAMs, so any two of these clash, compared
    // case-insensitively.
    if (commandNamed(name) || functionNamed(name, true) || functionNamed(name, false)) {
      d_.error(loc, quoted(name) + " is the name of a command or function; a " + what +
                        " needs another name");
      return;
    }
    if (!declared_.insert(name).second)
      d_.error(loc, quoted(name) + " is declared twice (as a method, card, script, constant or "
                    "PARAM)");
  }

  // Names of arrays: declared with ARRAY, or used by DIM, REDIM and the array positions of
  // commands and functions.
  void collectArray(Index e) {
    if (e == kNoIndex) return;
    const Expr& x = p_.exprs[e];
    // Only a bare name or a call with no arguments (A or A()) names a whole array; A(3) is an
    // element and is not collected.
    if ((x.kind == ExprKind::Name || (x.kind == ExprKind::Call && x.b == 0)) && !x.name.empty())
      arrays_.insert(x.name);
  }

  // Runs before any operand is compiled, so an array used further down the source already resolves
  // as an array. The position letters '#', '$' and 'a' mark the array places of a command's or
  // function's shape.
  void collectArrays() {
    for (const VarDecl& v : p_.vars)
      if (v.array) arrays_.insert(v.name);
    for (const Stmt& s : p_.stmts) {
      if (s.kind == StmtKind::Dim) arrays_.insert(s.name);
      if (s.kind != StmtKind::Command) continue;
      const CommandInfo* c = commandNamed(s.name);
      if (!c) continue;
      const std::string positions = positionsFor(c->shape, s.argCount);
      for (size_t i = 0; i < positions.size(); ++i)
        if (positions[i] == '#' || positions[i] == '$' || positions[i] == 'a')
          collectArray(p_.args[s.args + i]);
    }
    for (const Expr& x : p_.exprs) {
      if (x.kind != ExprKind::Call) continue;
      const auto f = functionNamed(x.name, true);
      if (!f) continue;
      Index first = x.a, count = x.b;
      // f(ARGS(x, y)) is read as if x and y had been written directly.
      if (count == 1 && p_.exprs[p_.args[first]].kind == ExprKind::Args) {
        first = p_.exprs[p_.args[first]].a;
        count = p_.exprs[p_.args[x.a]].b;
      }
      const std::string positions = positionsFor(f->info->shape, count);
      for (size_t i = 0; i < positions.size(); ++i)
        if (positions[i] == '#' || positions[i] == '$' || positions[i] == 'a')
          collectArray(p_.args[first + i]);
    }
  }

  // Cards and methods are numbered from 1 in source order; scripts, constants and PARAMs map to
  // their 0-based index in the Program. The per-item state vectors sized below are indexed by
  // those same numbers.
  void declare() {
    for (size_t i = 0; i < p_.cards.size(); ++i) {
      const CardDecl& c = p_.cards[i];
      if (c.name.empty()) continue;
      declareName(c.name, c.loc, "card");
      // An unnamed card still takes its number from its position, so later card numbers do not
      // shift.
      cards_.emplace(c.name, uint32_t(i + 1));
    }
    for (size_t i = 0; i < p_.methods.size(); ++i) {
      const MethodDecl& m = p_.methods[i];
      if (hasDollar(m.name)) {
        d_.error(m.loc, "a method's name has no $: call it as " + std::string(m.name) +
                            "(...) for its text result");
        continue;
      }
      declareName(m.name, m.loc, "method");
      methods_.emplace(m.name, uint32_t(i + 1));
    }
    for (size_t i = 0; i < p_.scripts.size(); ++i) {
      declareName(p_.scripts[i].name, p_.scripts[i].loc, "script");
      scripts_.emplace(p_.scripts[i].name, Index(i));
    }
    for (size_t i = 0; i < p_.constants.size(); ++i) {
      declareName(p_.constants[i].name, p_.constants[i].loc, "constant");
      constants_.emplace(p_.constants[i].name, Index(i));
    }
    for (size_t i = 0; i < p_.params.size(); ++i) {
      declareName(p_.params[i].name, p_.params[i].loc, "PARAM");
      params_.emplace(p_.params[i].name, Index(i));
    }
    constState_.assign(p_.constants.size(), 0);
    constValues_.resize(p_.constants.size());
    paramSlot_.assign(p_.params.size(), kNoIndex);
    paramState_.assign(p_.params.size(), 0);
    namedScript_.assign(p_.scripts.size(), 0);
    blockScript_.assign(p_.blocks.size(), 0);
    collectArrays();
    // An array has no single declaration, so a clash is reported at the GAME block. A method is
    // matched by its bare name, so an array A$ clashes with a method A.
    for (std::string_view a : arrays_) {
      if (methods_.count(bare(a)) || declared_.count(a))
        d_.error(p_.settings.loc, quoted(a) + " is used as an array and declared as another thing");
    }
    findCyclicParams();
  }

  // PARAMs that refer to themselves (directly or through other PARAMs) get their operand before
  // their definition is compiled; the others are compiled in place like any operand.
  void findCyclicParams() {
    // First builds, for each PARAM, the list of PARAMs its expression names, then runs Tarjan's
    // algorithm over that graph. A PARAM is cyclic when it names itself or sits in a component of
    // two or more.
    const size_t n = p_.params.size();
    paramCyclic_.assign(n, false);
    if (n == 0) return;
    std::vector<std::vector<Index>> edges(n);
    std::vector<Index> stack;
    // An explicit stack walks the expression tree. Argument-taking forms push every argument; the
    // other kinds push a and b, and kNoIndex children are skipped when popped.
    for (size_t i = 0; i < n; ++i) {
      stack.assign(1, p_.params[i].index);
      while (!stack.empty()) {
        const Index e = stack.back();
        stack.pop_back();
        if (e == kNoIndex) continue;
        const Expr& x = p_.exprs[e];
        // Constants and cards resolve before PARAMs in resolveName, so a name that is also one of
        // those is not an edge.
        if (x.kind == ExprKind::Name && !constants_.count(x.name) && !cards_.count(x.name)) {
          const auto it = params_.find(x.name);
          if (it != params_.end()) edges[i].push_back(it->second);
        }
        if (x.kind == ExprKind::Call || x.kind == ExprKind::Operand ||
            x.kind == ExprKind::MathRecord || x.kind == ExprKind::Join ||
            x.kind == ExprKind::Args || x.kind == ExprKind::List) {
          for (Index k = 0; k < x.b; ++k) stack.push_back(p_.args[x.a + k]);
        } else if (x.kind != ExprKind::Name) {
          stack.push_back(x.a);
          stack.push_back(x.b);
        }
      }
    }
    // Tarjan's strongly connected components, without recursion.
    std::vector<int> index(n, -1), low(n, 0);
    std::vector<bool> onStack(n, false);
    std::vector<Index> sccStack;
    int counter = 0;
    struct Frame {
      Index node;
      size_t edge;
    };
    // index is the discovery order and low is the smallest index reachable while still on the
    // stack. Each Frame remembers the next edge to try, so the walk resumes where it left off once
    // a child is done.
    for (Index root = 0; root < n; ++root) {
      if (index[root] >= 0) continue;
      std::vector<Frame> frames{{root, 0}};
      index[root] = low[root] = counter++;
      sccStack.push_back(root);
      onStack[root] = true;
      while (!frames.empty()) {
        Frame& f = frames.back();
        if (f.edge < edges[f.node].size()) {
          const Index next = edges[f.node][f.edge++];
          // A self-edge marks the PARAM directly, because the one-member component it forms would
          // not pass the size test below.
          if (next == f.node) paramCyclic_[next] = true;
          if (index[next] < 0) {
            index[next] = low[next] = counter++;
            sccStack.push_back(next);
            onStack[next] = true;
            frames.push_back({next, 0});
          } else if (onStack[next]) {
            low[f.node] = std::min(low[f.node], index[next]);
          }
          continue;
        }
        const Index node = f.node;
        frames.pop_back();
        // A finished child passes its low value up to its parent.
        if (!frames.empty()) low[frames.back().node] = std::min(low[frames.back().node], low[node]);
        // This node roots a component, which is popped off the stack. Example: PARAM P names Q and
        // Q names P, so both land in one component of size 2 and both become cyclic.
        if (low[node] == index[node]) {
          std::vector<Index> component;
          Index m;
          do {
            m = sccStack.back();
            sccStack.pop_back();
            onStack[m] = false;
            component.push_back(m);
          } while (m != node);
          if (component.size() > 1)
            for (Index c : component) paramCyclic_[c] = true;
        }
      }
    }
  }

  // ---- Constants ----

  std::optional<Value> fold(Index e, std::span<const NamedValue> named = {}, int depth = 0) {
    // Folds a literal expression at compile time. Names in named win over constants, and constants
    // win over cards. depth bounds the recursion through nested expressions and through constants
    // that name other constants. Every failure reports once and returns nullopt, which callers
    // just pass on.
    if (e == kNoIndex) return std::nullopt;
    const Expr& x = p_.exprs[e];
    if (depth > kMaxOperandDepth) {
      d_.error(x.loc, "constants refer to each other too deeply");
      return std::nullopt;
    }
    switch (x.kind) {
      case ExprKind::Number: return Value{false, x.number, {}};
      case ExprKind::Raw: return Value{false, double(x.raw), {}};
      case ExprKind::Text: return Value{true, 0, std::string(p_.text(x.text))};
      case ExprKind::Paren: return fold(x.a, named, depth + 1);
      case ExprKind::Negate: {
        auto v = fold(x.a, named, depth + 1);
        if (!v) return v;
        if (v->text) return constantError(x.loc, "a text cannot be negated");
        v->number = -v->number;
        return v;
      }
      case ExprKind::Binary:
      case ExprKind::Concat: {
        auto a = fold(x.a, named, depth + 1);
        auto b = fold(x.b, named, depth + 1);
        if (!a || !b) return std::nullopt;
        if (x.kind == ExprKind::Concat) {
          if (!a->text || !b->text) return constantError(x.loc, "& joins texts");
          a->str += b->str;
          return a;
        }
        if (a->text || b->text) return constantError(x.loc, "arithmetic needs numbers");
        switch (x.op) {
          case '+': a->number += b->number; break;
          case '-': a->number -= b->number; break;
          case '*': a->number *= b->number; break;
          case '/': a->number /= b->number; break;
          default: return constantError(x.loc, "a constant uses + - * / and & only");
        }
        return a;
      }
      case ExprKind::Name: {
        if (const NamedValue* v = namedValue(named, x.name)) return Value{false, double(v->value), {}};
        if (const auto it = constants_.find(x.name); it != constants_.end())
          return constantValue(it->second, depth + 1);
        if (const auto it = cards_.find(x.name); it != cards_.end())
          return Value{false, double(it->second), {}};
        std::vector<std::string_view> candidates;
        for (const NamedValue& v : named) candidates.emplace_back(v.name);
        for (const auto& [name, index] : constants_) candidates.push_back(name);
        for (const auto& [name, index] : cards_) candidates.push_back(name);
        return constantError(x.loc, quoted(x.name) + " is not a constant or a card" +
                                        didYouMean(x.name, candidates));
      }
      case ExprKind::Call:
        // RGB builds the number with the first argument as the high byte: RGB(1, 2, 3) gives (1 *
        // 256 + 2) * 256 + 3 = 66051.
        if (equalsIgnoringCase(x.name, "RGB") && x.b == 3) {
          double rgb = 0;
          for (Index k = 0; k < 3; ++k) {
            const auto c = fold(p_.args[x.a + k], named, depth + 1);
            if (!c) return std::nullopt;
            if (c->text || c->number < 0 || c->number > 255 || c->number != std::trunc(c->number))
              return constantError(p_.exprs[p_.args[x.a + k]].loc,
                                   "RGB takes whole numbers from 0 to 255");
            rgb = rgb * 256 + c->number;
          }
          return Value{false, rgb, {}};
        }
        // Any other call, and RGB with a count other than 3, is not a constant.
        [[fallthrough]];
      default: return constantError(x.loc, "expected a constant value here");
    }
  }

  // Always returns nullopt, so a caller can report and return in one statement.
  std::optional<Value> constantError(Location loc, const std::string& message) {
    d_.error(loc, message);
    return std::nullopt;
  }

  // State 0 means unfolded, 1 means folding now and 2 means done. A failed fold is memoised as
  // nullopt too, so each error is reported only once. Reaching a constant again while it is in
  // state 1 means it depends on itself.
  std::optional<Value> constantValue(Index c, int depth) {
    if (constState_[c] == 2) return constValues_[c];
    if (constState_[c] == 1)
      return constantError(p_.constants[c].loc, "the constant " + quoted(p_.constants[c].name) +
                                                    " is defined by itself");
    constState_[c] = 1;
    constValues_[c] = fold(p_.constants[c].index, {}, depth);
    constState_[c] = 2;
    return constValues_[c];
  }

  // A whole number from 0 to max; named values may be used by name.
  std::optional<uint32_t> integer(const ValueRef& v, uint32_t max, const std::string& what,
                                  std::span<const NamedValue> named = {}) {
    if (!v.present()) return std::nullopt;
    const auto value = fold(v.expr, named);
    if (!value) return std::nullopt;
    if (value->text || value->number < 0 || value->number > max ||
        value->number != std::trunc(value->number)) {
      d_.error(v.loc, what + " is a whole number from 0 to " + std::to_string(max));
      return std::nullopt;
    }
    return uint32_t(value->number);
  }

  // ---- Pools ----

  uint32_t intern(uint8_t kind, uint32_t value, uint32_t ptr) {
    const ParamKey key{kind, value, ptr};
    const auto it = paramIndex_.find(key);
    if (it != paramIndex_.end()) return it->second;
    const uint32_t index = w_.operand(kind, value, ptr).index;
    paramIndex_.emplace(key, index);
    return index;
  }

  // Keyed by the double's bits, so equal values share one literal while 0.0 and -0.0 get separate
  // ones.
  uint32_t numberLiteral(double v) {
    const auto [it, added] = numberLiterals_.try_emplace(std::bit_cast<uint64_t>(v), 0);
    if (added) it->second = w_.addNumberLiteral(v);
    return it->second;
  }

  uint32_t textLiteral(std::string_view s) {
    const auto it = textLiterals_.find(s);
    if (it != textLiterals_.end()) return it->second;
    // A deque never moves its existing elements when it grows, so the string_view keys of
    // textLiterals_ stay valid.
    const std::string& kept = keptTexts_.emplace_back(s);
    const uint32_t index = w_.addTextLiteral(kept);
    textLiterals_.emplace(std::string_view(kept), index);
    return index;
  }

  // Lists with the same elements in the same order share one index.
  uint32_t list(std::vector<uint32_t> elements) {
    const auto it = lists_.find(elements);
    if (it != lists_.end()) return it->second;
    const uint32_t index = w_.rawList(elements).index;
    lists_.emplace(std::move(elements), index);
    return index;
  }

  uint32_t record(const std::vector<uint8_t>& signs, const std::vector<uint32_t>& terms) {
    std::vector<uint32_t> key;
    key.reserve(signs.size() + terms.size() + 1);
    // The sign count comes first, so the key always splits into signs and terms. Example: signs
    // {1} with terms {a, b} give the key {1, 1, a, b}.
    key.push_back(uint32_t(signs.size()));
    key.insert(key.end(), signs.begin(), signs.end());
    key.insert(key.end(), terms.begin(), terms.end());
    const auto it = records_.find(key);
    if (it != records_.end()) return it->second;
    const uint32_t index = w_.addExpression(signs, terms);
    records_.emplace(std::move(key), index);
    return index;
  }

  uint32_t variable(NameMap<uint32_t>& table, std::string_view name) {
    // A new name takes the table's size as its index, so indexes run 0, 1, 2 in order of first
    // use; each of the four tables numbers independently.
    const auto [it, added] = table.try_emplace(name, uint32_t(table.size()));
    return it->second;
  }
  uint32_t numberVariable(std::string_view name) { return variable(numVars_, name); }
  uint32_t textVariable(std::string_view name) { return variable(textVars_, name); }
  uint32_t array(std::string_view name) {
    return variable(hasDollar(name) ? textArrays_ : numArrays_, name);
  }

  // ---- Types ----

  struct Resolution {
    // index means: the constant's or PARAM's Program index, the card number, the method number, or
    // for Function0 either 0 for the no-argument form or 1 for the argument-taking form.
    enum Kind { Unknown, Constant, Card, Param, Function0, Variable, Method, Array } kind = Unknown;
    Index index = 0;
    std::optional<FunctionRef> function;
  };

  // Tried in this order: constant, card, PARAM, no-argument function, method by bare name, array;
  // anything else is a variable.
  Resolution resolveName(std::string_view name) {
    Resolution r;
    if (const auto it = constants_.find(name); it != constants_.end())
      return {Resolution::Constant, it->second, {}};
    if (const auto it = cards_.find(name); it != cards_.end())
      return {Resolution::Card, it->second, {}};
    if (const auto it = params_.find(name); it != params_.end())
      return {Resolution::Param, it->second, {}};
    if (auto f = functionNamed(name, false)) return {Resolution::Function0, 0, f};
    if (const auto it = methods_.find(bare(name)); it != methods_.end())
      return {Resolution::Method, it->second, {}};
    if (arrays_.count(name)) return {Resolution::Array, 0, {}};
    return {Resolution::Variable, 0, {}};
  }

  // Arrays come first, then methods, then argument-taking functions. A no-argument function is
  // accepted only when written with empty parentheses; anything else stays Unknown.
  Resolution resolveCall(std::string_view name, Index argCount) {
    if (arrays_.count(name)) return {Resolution::Array, 0, {}};
    if (const auto it = methods_.find(bare(name)); it != methods_.end())
      return {Resolution::Method, it->second, {}};
    if (auto f = functionNamed(name, true)) return {Resolution::Function0, 1, f};
    if (auto f = functionNamed(name, false); f && argCount == 0)
      return {Resolution::Function0, 0, f};
    return {};
  }

  // The value type of an expression; Other for the explicit forms, which every position takes.
  Type typeOf(Index e, int depth = 0) {
    // Past the depth limit the type is Other, so checking stops quietly and operand() reports the
    // nesting instead.
    if (e == kNoIndex || depth > kMaxOperandDepth) return Type::Other;
    const Expr& x = p_.exprs[e];
    switch (x.kind) {
      case ExprKind::Number:
      case ExprKind::Negate:
      case ExprKind::Binary:
      case ExprKind::MathRecord: return Type::Number;
      case ExprKind::Text:
      case ExprKind::Concat:
      case ExprKind::Join: return Type::Text;
      case ExprKind::Paren: return typeOf(x.a, depth + 1);
      case ExprKind::Name: {
        const Resolution r = resolveName(x.name);
        switch (r.kind) {
          case Resolution::Constant: {
            const auto v = constantValue(r.index, depth + 1);
            // A constant's type is that of its folded value; a constant that fails to fold counts
            // as a number.
            return v && v->text ? Type::Text : Type::Number;
          }
          case Resolution::Param: return Type::Other;  // an explicit form: never checked
          case Resolution::Function0: return r.function->text() ? Type::Text : Type::Number;
          // Variables, arrays, methods and cards are typed by the $ suffix.
          default: return hasDollar(x.name) ? Type::Text : Type::Number;
        }
      }
      case ExprKind::Call: {
        const Resolution r = resolveCall(x.name, x.b);
        if (r.kind == Resolution::Function0) return r.function->text() ? Type::Text : Type::Number;
        return hasDollar(x.name) ? Type::Text : Type::Number;
      }
      default: return Type::Other;
    }
  }

  // Reports an expression of the wrong type for its position; explicit forms pass.
  void checkType(Index e, Type want) {
    // Only a known type that differs from the wanted one is reported; Other on either side passes.
    if (want == Type::Other) return;
    const Type actual = typeOf(e);
    if (actual == Type::Other || actual == want) return;
    d_.error(p_.exprs[e].loc,
             std::string("expected ") + typeName(want) + " here, not " + typeName(actual) +
                 (want == Type::Text ? ": Str(...) writes a number as text" : ""));
  }

  // ---- Operands ----

  struct DepthGuard {
    // Counts how deeply operand() is nested and undoes the count on every return path.
    explicit DepthGuard(Compiler& c) : c_(c) { ++c_.depth_; }
    ~DepthGuard() { --c_.depth_; }
    Compiler& c_;
  };

  // The parameter index of an expression's operand, checked against the type its position
  // wants. slot: a PARAM that refers to itself gets its operand written there.
  uint32_t operand(Index e, Type want, std::optional<uint32_t> slot = std::nullopt) {
    DepthGuard guard(*this);
    if (e == kNoIndex) return 0;
    const Expr& x = p_.exprs[e];
    if (depth_ > kMaxOperandDepth) {
      if (!depthReported_)
        d_.error(x.loc, "operands nested more than " + std::to_string(kMaxOperandDepth) +
                            " levels deep (the player stops there)");
      depthReported_ = true;
      return 0;
    }
    checkType(e, want);
    const auto make = [&](uint8_t kind, uint32_t value, uint32_t ptr) {
      if (!slot) return intern(kind, value, ptr);
      w_.setOperand(test::Operand(*slot), kind, value, ptr);
      return *slot;
    };
    switch (x.kind) {
      case ExprKind::Number:
        return make(uint8_t(OperandKind::NumLiteral), numberLiteral(x.number), 0);
      case ExprKind::Text:
        return make(uint8_t(OperandKind::StrLiteral), textLiteral(p_.text(x.text)), 0);
      case ExprKind::Raw:
        if (slot) d_.error(x.loc, "a PARAM that refers to itself needs an operand, not #n");
        // #n is used as the parameter index itself, and no operand is made for it.
        return x.raw;
      case ExprKind::Paren: return operand(x.a, Type::Other, slot);
      case ExprKind::Negate: {
        // -x is 0 - x.
        const uint32_t zero = intern(uint8_t(OperandKind::NumLiteral), numberLiteral(0), 0);
        const uint32_t value = operand(x.a, Type::Number);
        return make(uint8_t(OperandKind::MathExpression), record({1}, {zero, value}), 0);
      }
      case ExprKind::Binary: return arithmetic(e, make);
      case ExprKind::Concat: return concatenation(e, make);
      case ExprKind::Name: return name(x, make, slot.has_value());
      case ExprKind::Call: return call(x, make);
      case ExprKind::Operand: return explicitOperand(x, make);
      case ExprKind::MathRecord:
        return make(uint8_t(OperandKind::MathExpression), explicitRecord(x), 0);
      case ExprKind::Join:
        return make(uint8_t(OperandKind::StrConcatenation), explicitList(x), 0);
      case ExprKind::Args:
        d_.error(x.loc, "ARGS(...) stands only as the one argument of a call");
        return 0;
      case ExprKind::List:
        d_.error(x.loc, "LIST(...) stands only as the value of OPERAND(...)");
        return 0;
      case ExprKind::ScriptRef:
        d_.error(x.loc, "RUN names a script only where a script goes");
        return 0;
    }
    return 0;
  }

  // A chain of + - * / \ is one record, evaluated left to right: the left operand of each
  // operator continues the record (parentheses there change nothing), a compound right operand
  // is a record of its own. Records hold at most 256 operators; a longer chain continues in a
  // record that starts with the one before.
  template <typename Make>
  uint32_t arithmetic(Index e, Make& make) {
    std::vector<Index> spine;  // the Binary nodes from the outermost in
    Index first = e;
    while (true) {
      const Expr& x = p_.exprs[first];
      if (x.kind == ExprKind::Binary) {
        spine.push_back(first);
        first = x.a;
      } else if (x.kind == ExprKind::Paren && p_.exprs[x.a].kind == ExprKind::Binary) {
        first = x.a;
      } else {
        break;
      }
    }
    std::vector<uint32_t> terms{operand(first, Type::Number)};
    std::vector<uint8_t> signs;
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
      const Expr& x = p_.exprs[*it];
      // A full record is closed and becomes the first term of the next one. Example: 300 operators
      // give a record of 256 and then one of 44 that starts with it.
      if (signs.size() == 256) {
        const uint32_t done = record(signs, terms);
        terms.assign(1, intern(uint8_t(OperandKind::MathExpression), done, 0));
        signs.clear();
      }
      signs.push_back(opCode(x.op));
      terms.push_back(operand(x.b, Type::Number));
    }
    return make(uint8_t(OperandKind::MathExpression), record(signs, terms), 0);
  }

  // a & b & c is one concatenation; a parenthesized & chain is a piece of its own.
  template <typename Make>
  uint32_t concatenation(Index e, Make& make) {
    std::vector<Index> rights;
    Index first = e;
    // Only bare Concat nodes are followed, so a parenthesised chain reaches operand() as a Paren
    // and becomes a single piece.
    while (p_.exprs[first].kind == ExprKind::Concat) {
      rights.push_back(p_.exprs[first].b);
      first = p_.exprs[first].a;
    }
    std::vector<uint32_t> pieces{operand(first, Type::Text)};
    for (auto it = rights.rbegin(); it != rights.rend(); ++it)
      pieces.push_back(operand(*it, Type::Text));
    // The error is reported, but the list is still built; the output is discarded later because of
    // the error.
    if (pieces.size() > 65535) d_.error(p_.exprs[e].loc, "more than 65535 pieces joined");
    return make(uint8_t(OperandKind::StrConcatenation), list(std::move(pieces)), 0);
  }

  std::vector<std::string_view> nameCandidates() {
    std::vector<std::string_view> out = functionNames(false);
    for (const auto& [n, i] : constants_) out.push_back(n);
    for (const auto& [n, i] : cards_) out.push_back(n);
    for (const auto& [n, i] : params_) out.push_back(n);
    return out;
  }

  template <typename Make>
  uint32_t name(const Expr& x, Make& make, bool inSlot) {
    const Resolution r = resolveName(x.name);
    switch (r.kind) {
      case Resolution::Constant: {
        const auto v = constantValue(r.index, 0);
        if (!v) return 0;
        if (v->text) return make(uint8_t(OperandKind::StrLiteral), textLiteral(v->str), 0);
        return make(uint8_t(OperandKind::NumLiteral), numberLiteral(v->number), 0);
      }
      case Resolution::Card:
        return make(uint8_t(OperandKind::NumLiteral), numberLiteral(double(r.index)), 0);
      case Resolution::Param:
        // While a cyclic PARAM is being written into its own slot, its definition cannot simply be
        // another cyclic PARAM that has no slot yet, because no operand of its own would be
        // written.
        if (inSlot && paramCyclic_[r.index] && paramState_[r.index] != 2 &&
            paramSlot_[r.index] == kNoIndex) {
          d_.error(x.loc, "PARAM " + std::string(x.name) + " only names another PARAM");
          return 0;
        }
        return param(r.index);
      case Resolution::Function0:
        return make(r.function->kind(), r.function->info->id, 0);
      case Resolution::Method:
        d_.error(x.loc, quoted(x.name) + " is a method: write " + std::string(x.name) +
                            "() to call it");
        return 0;
      case Resolution::Array:
        d_.error(x.loc, quoted(x.name) + " is an array: write " + std::string(x.name) +
                            "(n) for its element n");
        return 0;
      default: break;
    }
    // try_emplace keeps only the earliest read, which unassignedVariables reports.
    firstRead_.try_emplace(x.name, x.loc);
    if (hasDollar(x.name))
      return make(uint8_t(OperandKind::StrVariable), textVariable(x.name), 0);
    return make(uint8_t(OperandKind::NumVariable), numberVariable(x.name), 0);
  }

  // A non-cyclic PARAM is compiled in place and its pooled index reused. A cyclic one first gets a
  // fresh blank operand, not a pooled one, so references inside its own definition find that slot;
  // the definition is then written into it.
  uint32_t param(Index i) {
    if (paramSlot_[i] != kNoIndex) return paramSlot_[i];
    if (paramState_[i] == 1) {
      if (!paramCyclic_[i]) d_.error(p_.params[i].loc, "PARAM refers to itself");
      return 0;
    }
    paramState_[i] = 1;
    if (paramCyclic_[i]) {
      paramSlot_[i] = w_.operand(0, 0, 0).index;
      operand(p_.params[i].index, Type::Other, paramSlot_[i]);
    } else {
      paramSlot_[i] = operand(p_.params[i].index, Type::Other);
    }
    paramState_[i] = 2;
    return paramSlot_[i];
  }

  // A call's arguments, or ARGS(...)'s elements when that is the sole argument.
  std::span<const Index> callArguments(const Expr& x, bool& explicitList) {
    // ARGS is unwrapped only when it is the single argument: f(ARGS(x)) passes x's list, while
    // f(ARGS(x), y) keeps both arguments.
    std::span<const Index> args(p_.args.data() + x.a, x.b);
    explicitList = x.b == 1 && p_.exprs[args[0]].kind == ExprKind::Args;
    if (explicitList) {
      const Expr& a = p_.exprs[args[0]];
      return {p_.args.data() + a.a, a.b};
    }
    return args;
  }

  // The elements of ARGS, LIST and JOIN: operands of any type, or #n.
  uint32_t explicitList(const Expr& x) {
    std::vector<uint32_t> elements;
    for (Index k = 0; k < x.b; ++k) elements.push_back(looseElement(p_.args[x.a + k]));
    if (elements.size() > 65535) d_.error(x.loc, "a list holds at most 65535 elements");
    return list(std::move(elements));
  }

  uint32_t looseElement(Index e) {
    const Expr& x = p_.exprs[e];
    if (x.kind == ExprKind::ScriptRef) return scriptNamed(x);
    return operand(e, Type::Other);
  }

  uint32_t argumentList(const Expr& x) {
    return intern(uint8_t(OperandKind::ArgumentList), explicitList(x), 0);
  }

  // An array element is an operand whose value is the array's index and whose pointer is the
  // element-number operand.
  template <typename Make>
  uint32_t call(const Expr& x, Make& make) {
    const Resolution r = resolveCall(x.name, x.b);
    bool explicitList = false;
    const std::span<const Index> args = callArguments(x, explicitList);
    switch (r.kind) {
      case Resolution::Array: {
        const bool text = hasDollar(x.name);
        if (args.size() != 1 || explicitList) {
          d_.error(x.loc, "an array element takes one element number: " + std::string(x.name) +
                              "(n)");
          return 0;
        }
        const uint32_t index = array(x.name);
        const uint32_t element = operand(args[0], Type::Number);
        return make(uint8_t(text ? OperandKind::StrArrayElement : OperandKind::NumArrayElement),
                    index, element);
      }
      case Resolution::Method: return methodCall(x, r.index, args, explicitList, make);
      case Resolution::Function0:
        if (r.index == 0) return make(r.function->kind(), r.function->info->id, 0);
        return functionCall(x, *r.function, args, explicitList, make);
      default: break;
    }
    // Unknown names are suggested from argument-taking functions, methods and arrays only, the
    // things a call can name.
    std::vector<std::string_view> candidates = functionNames(true);
    for (const auto& [n, i] : methods_) candidates.push_back(n);
    for (std::string_view a : arrays_) candidates.push_back(a);
    d_.error(x.loc, "unknown function, method or array " + quoted(x.name) +
                        didYouMean(x.name, candidates));
    return 0;
  }

  // Examples: {2, 2} gives "2", {1, SIZE_MAX} gives "1 or more" and {1, 3} gives "1 to 3".
  std::string countText(const Arity& a) {
    if (a.min == a.max) return std::to_string(a.min);
    if (a.max == SIZE_MAX) return std::to_string(a.min) + " or more";
    return std::to_string(a.min) + " to " + std::to_string(a.max);
  }

  template <typename Make>
  uint32_t functionCall(const Expr& x, const FunctionRef& f, std::span<const Index> args,
                        bool explicitList, Make& make) {
    const uint8_t kind = f.kind();
    const uint32_t id = f.info->id;
    // ARGS(...) bypasses the arity and position checks.
    if (explicitList) return make(kind, id, argumentList(p_.exprs[p_.args[x.a]]));
    const Arity arity = arityOf(f.info->shape);
    const std::string positions = positionsFor(f.info->shape, args.size());
    if (args.size() < arity.min || args.size() > arity.max) {
      d_.error(x.loc, std::string(f.info->name) + " takes " + countText(arity) +
                          (arity.max == 1 ? " argument" : " arguments") + ", not " +
                          std::to_string(args.size()));
      return 0;
    }
    // A single-form call, or a call with one argument to a function that takes either form, points
    // straight at that argument's element; otherwise the pointer is an ArgumentList operand over
    // all the elements.
    const bool single = f.info->form == FunctionForm::Single ||
                        (f.info->form == FunctionForm::Both && args.size() == 1);
    if (single) return make(kind, id, element(positions[0], args[0], f.info->name));
    std::vector<uint32_t> elements;
    for (size_t i = 0; i < args.size(); ++i)
      elements.push_back(element(positions[i], args[i], f.info->name));
    return make(kind, id, intern(uint8_t(OperandKind::ArgumentList), list(std::move(elements)), 0));
  }

  // The formal parameter types of a method: a text variable takes a text, anything else a
  // number (the player binds it with NewMath).
  Type formalType(uint32_t method, size_t i) {
    const MethodDecl& m = p_.methods[method - 1];
    if (i >= m.formalCount) return Type::Other;
    const Expr& f = p_.exprs[p_.args[m.formals + i]];
    if (f.kind == ExprKind::Name) return hasDollar(f.name) ? Type::Text : Type::Number;
    if (f.kind == ExprKind::Operand && f.b == 3) {
      const auto k = fold(p_.args[f.a]);
      return k && !k->text && k->number == 10 ? Type::Text : Type::Number;
    }
    return Type::Number;
  }

  bool checkArgumentCount(Location loc, uint32_t method, size_t count) {
    const MethodDecl& m = p_.methods[method - 1];
    if (count == m.formalCount) return true;
    d_.error(loc, std::string(m.name) + " takes " + std::to_string(m.formalCount) +
                      (m.formalCount == 1 ? " argument" : " arguments") + ", not " +
                      std::to_string(count) + " (ARGS(...) passes any list)");
    return false;
  }

  template <typename Make>
  uint32_t methodCall(const Expr& x, uint32_t method, std::span<const Index> args,
                      bool explicitList, Make& make) {
    // Whether the result is text comes from the $ on the call's name, not from the method's
    // declaration.
    const bool text = hasDollar(x.name);
    const uint8_t withArgs = uint8_t(text ? OperandKind::StrMethodCall : OperandKind::NumMethodCall);
    if (explicitList) return make(withArgs, method, argumentList(p_.exprs[p_.args[x.a]]));
    // With no arguments, the parameterless operand kind is used and the parameters keep whatever
    // values they held.
    if (args.empty()) {
      if (p_.methods[method - 1].formalCount > 0)
        d_.warning(x.loc, std::string(x.name) + "() passes no arguments: the method's "
                          "parameters keep their values");
      return make(uint8_t(text ? OperandKind::StrMethod : OperandKind::NumMethod), method, 0);
    }
    if (!checkArgumentCount(x.loc, method, args.size())) return 0;
    // With one argument, the argument's operand itself is the pointer; with several, an
    // ArgumentList operand is.
    if (args.size() == 1) return make(withArgs, method, operand(args[0], formalType(method, 0)));
    std::vector<uint32_t> elements;
    for (size_t i = 0; i < args.size(); ++i)
      elements.push_back(operand(args[i], formalType(method, i)));
    return make(withArgs, method,
                intern(uint8_t(OperandKind::ArgumentList), list(std::move(elements)), 0));
  }

  // OPERAND(kind, value, pointer): value written as the kind reads it, or #n.
  template <typename Make>
  uint32_t explicitOperand(const Expr& x, Make& make) {
    if (x.b != 3) {
      d_.error(x.loc, "OPERAND takes a kind, a value and a pointer");
      return 0;
    }
    // The parser guarantees nothing about the count, so x.b was checked to be 3 before these three
    // argument slots are read.
    const Index kindExpr = p_.args[x.a], valueExpr = p_.args[x.a + 1], ptrExpr = p_.args[x.a + 2];
    ValueRef k{p_.exprs[kindExpr].loc, kindExpr};
    const auto kind = integer(k, 255, "an operand kind");
    if (!kind) return 0;
    const uint32_t value = operandValue(uint8_t(*kind), valueExpr);
    const Expr& ptr = p_.exprs[ptrExpr];
    // The pointer may be #n, used as it stands, ARGS(...), made into an argument list, or any
    // operand.
    const uint32_t pointer = ptr.kind == ExprKind::Raw    ? ptr.raw
                             : ptr.kind == ExprKind::Args ? argumentList(ptr)
                                                          : operand(ptrExpr, Type::Other);
    return make(uint8_t(*kind), value, pointer);
  }

  // Checks that the value is written the way this kind reads it and returns the number to store,
  // such as a literal, variable, array, function or method index; #n passes unchecked.
  uint32_t operandValue(uint8_t kind, Index e) {
    const Expr& v = p_.exprs[e];
    if (v.kind == ExprKind::Raw) return v.raw;
    const auto wrong = [&](const char* expected) {
      d_.error(v.loc, std::string("the value of an operand of kind ") + std::to_string(kind) +
                          " is " + expected + " (or #n)");
      return 0u;
    };
    const bool isName = v.kind == ExprKind::Name;
    switch (OperandKind(kind)) {
      case OperandKind::NumLiteral:
      case OperandKind::StrLiteral: {
        const auto value = fold(e);
        if (!value) return 0;
        if (value->text != (kind == uint8_t(OperandKind::StrLiteral)))
          return wrong(kind == 0 ? "a number" : "a text");
        return value->text ? textLiteral(value->str) : numberLiteral(value->number);
      }
      case OperandKind::NumVariable:
        if (!isName || hasDollar(v.name)) return wrong("a number variable's name");
        // A variable named in an explicit operand counts as given, so it draws no
        // never-given-a-value warning.
        given_.insert(v.name);
        return numberVariable(v.name);
      case OperandKind::StrVariable:
        if (!isName || !hasDollar(v.name)) return wrong("a text variable's name");
        given_.insert(v.name);
        return textVariable(v.name);
      case OperandKind::NumArrayElement:
      case OperandKind::NumArrayRef:
        if (!isName || hasDollar(v.name)) return wrong("a number array's name");
        return array(v.name);
      case OperandKind::StrArrayElement:
        if (!isName || !hasDollar(v.name)) return wrong("a text array's name");
        return array(v.name);
      case OperandKind::NumFunction:
      case OperandKind::NumFunctionCall:
      case OperandKind::StrFunction:
      case OperandKind::StrFunctionCall: {
        const bool withArgs =
            kind == uint8_t(OperandKind::NumFunctionCall) || kind == uint8_t(OperandKind::StrFunctionCall);
        // Text is decided by the kind's place at or above StrFunction.
        const bool text = kind >= uint8_t(OperandKind::StrFunction);
        const auto f = isName ? functionNamed(v.name, withArgs) : std::nullopt;
        if (!f || f->text() != text) return wrong("the name of a function of this kind");
        return f->info->id;
      }
      case OperandKind::NumMethodCall:
      case OperandKind::NumMethod:
      case OperandKind::StrMethodCall:
      case OperandKind::StrMethod: {
        const auto it = isName ? methods_.find(bare(v.name)) : methods_.end();
        if (it == methods_.end()) return wrong("a method's name");
        return it->second;
      }
      case OperandKind::MathExpression:
        if (v.kind != ExprKind::MathRecord) return wrong("EXPR(...)");
        return explicitRecord(v);
      case OperandKind::ArgumentList:
      case OperandKind::StrConcatenation:
        if (v.kind != ExprKind::List) return wrong("LIST(...)");
        return explicitList(v);
    }
    // Kinds not listed accept only #n.
    return wrong("#n for this kind");
  }

  // EXPR(term, op, term, ...): a record with operator codes as written.
  uint32_t explicitRecord(const Expr& x) {
    // A term followed by n operator-term pairs gives 2n + 1 arguments, so 1 to 256 operators means
    // an odd count from 3 to 513. Example: EXPR(a, 0, b, 2, c) has terms a, b, c and codes 0, 2.
    if (x.b < 3 || x.b % 2 == 0 || x.b > 513) {
      d_.error(x.loc, "EXPR takes a term, then 1 to 256 operator codes each with a term");
      return 0;
    }
    std::vector<uint32_t> terms;
    std::vector<uint8_t> signs;
    for (Index k = 0; k < x.b; ++k) {
      const Index e = p_.args[x.a + k];
      if (k % 2 == 1) {
        const auto op = integer({p_.exprs[e].loc, e}, 255, "an operator code");
        // A bad operator code is reported and then stored as 0.
        signs.push_back(uint8_t(op.value_or(0)));
      } else {
        terms.push_back(looseElement(e));
      }
    }
    return record(signs, terms);
  }

  // ---- Scripts ----

  // The script a reference names: its index now, its commands when the queue reaches it.
  uint32_t script(const ScriptRef& r) {
    switch (r.kind) {
      case ScriptRef::None: return 0;
      case ScriptRef::Raw: return r.raw;
      case ScriptRef::Named: {
        const auto it = scripts_.find(r.name);
        if (it == scripts_.end()) {
          std::vector<std::string_view> names;
          for (const auto& [n, i] : scripts_) names.push_back(n);
          d_.error(r.loc, "unknown script " + quoted(r.name) + didYouMean(r.name, names));
          return 0;
        }
        return namedScript(it->second);
      }
      case ScriptRef::Inline: return blockScript(r.block);
    }
    return 0;
  }

  // A zero entry is treated as not yet allocated. A named SCRIPT goes through blockScript_, so its
  // block gets one index however it is reached.
  uint32_t namedScript(Index i) {
    if (!namedScript_[i]) namedScript_[i] = blockScript(p_.scripts[i].index);
    return namedScript_[i];
  }

  uint32_t blockScript(Index b) {
    if (!blockScript_[b]) {
      blockScript_[b] = w_.script().index();
      queue_.push_back(b);
    }
    return blockScript_[b];
  }

  // RUN #n carries no name, so an empty name selects the Raw kind.
  uint32_t scriptNamed(const Expr& x) {
    ScriptRef r;
    r.loc = x.loc;
    r.kind = x.name.empty() ? ScriptRef::Raw : ScriptRef::Named;
    r.name = x.name;
    r.raw = x.raw;
    return script(r);
  }

  // Compiling a statement can queue further blocks, such as THEN parts and loop bodies, and they
  // are handled first in, first out. Each block's commands are appended to its script in statement
  // order. The drain stops early once there are too many errors.
  void drainQueue() {
    while (!queue_.empty() && !d_.tooManyErrors()) {
      const Index b = queue_.front();
      queue_.pop_front();
      const Block& block = p_.blocks[b];
      for (Index k = 0; k < block.count; ++k)
        statement(p_.stmts[p_.blockStmts[block.first + k]], blockScript_[b]);
    }
  }

  void emitCommand(uint32_t script, Location loc, uint32_t code, std::vector<uint32_t> elements) {
    // The command code must fit 16 bits; the elements become one pooled list.
    if (code > 0xFFFF) {
      d_.error(loc, "command codes go up to 65535");
      return;
    }
    w_.scriptAt(script).cmdList(code, list(std::move(elements)));
  }

  // ---- Statements ----

  // One list element as the command's shape reads it.
  uint32_t element(char position, Index e, std::string_view command) {
    const Expr& x = p_.exprs[e];
    if (x.kind == ExprKind::Raw) return x.raw;
    switch (position) {
      case 'n': return operand(e, Type::Number);
      case 't': return operand(e, Type::Text);
      case '@':
        if (x.kind == ExprKind::Name) given_.insert(x.name);
        return operand(e, Type::Other);
      case 'x': return operand(e, Type::Other);
      case 'a': return wholeArray(e);
      case 'v':
        if (x.kind != ExprKind::Name || hasDollar(x.name) ||
            resolveName(x.name).kind != Resolution::Variable) {
          d_.error(x.loc, std::string(command) + " takes a number variable's name here");
          return 0;
        }
        given_.insert(x.name);
        return numberVariable(x.name);
      case '#':
      case '$':
        if ((x.kind != ExprKind::Name && !(x.kind == ExprKind::Call && x.b == 0)) ||
            hasDollar(x.name) != (position == '$')) {
          d_.error(x.loc, std::string(command) + " takes " +
                              (position == '$' ? "a text array's name" : "a number array's name") +
                              " here");
          return 0;
        }
        return array(x.name);
      case 's':
        if (x.kind == ExprKind::ScriptRef) return scriptNamed(x);
        if (x.kind == ExprKind::Name && scripts_.count(x.name))
          return namedScript(scripts_.find(x.name)->second);
        d_.error(x.loc, std::string(command) + " takes a SCRIPT's name here");
        return 0;
      default: {
        const auto v = integer({x.loc, e}, 0xFFFFFFFFu, "this value");
        return v.value_or(0);
      }
    }
  }

  uint32_t wholeArray(Index e) {
    const Expr& x = p_.exprs[e];
    if ((x.kind == ExprKind::Name || (x.kind == ExprKind::Call && x.b == 0)) &&
        arrays_.count(x.name)) {
      const bool text = hasDollar(x.name);
      const uint32_t index = array(x.name);
      // Any kind but 17 names a text array; the element kind with no element is the usual one.
      return intern(uint8_t(text ? OperandKind::StrArrayElement : OperandKind::NumArrayRef), index,
                    0);
    }
    // An explicit OPERAND or a PARAM may stand for the array; it is not checked.
    if (x.kind == ExprKind::Operand ||
        (x.kind == ExprKind::Name && resolveName(x.name).kind == Resolution::Param))
      return operand(e, Type::Other);
    d_.error(x.loc, "expected an array's name");
    return 0;
  }

  void statement(const Stmt& s, uint32_t cur) {
    switch (s.kind) {
      case StmtKind::Assign: return assign(s, cur);
      case StmtKind::Command: return command(s, cur);
      case StmtKind::Generic: return generic(s, cur);
      case StmtKind::If: return ifStatement(s, cur);
      case StmtKind::Select: return selectStatement(s, cur);
      case StmtKind::For: {
        std::vector<uint32_t> list;
        // FOR's list is the variable's index, not an operand, followed by the start and end
        // operands and the body script.
        list.push_back(forVariable(s));
        list.push_back(operand(s.a, Type::Number));
        list.push_back(operand(s.b, Type::Number));
        list.push_back(script(s.then));
        return emitCommand(cur, s.loc, uint32_t(Cmd::For), std::move(list));
      }
      case StmtKind::Return: {
        std::vector<uint32_t> list;
        if (s.a != kNoIndex) list.push_back(operand(s.a, Type::Other));
        return emitCommand(cur, s.loc, uint32_t(Cmd::Return), std::move(list));
      }
      case StmtKind::ExitFor: return emitCommand(cur, s.loc, uint32_t(Cmd::ExitFor), {});
      case StmtKind::Dim: {
        const bool text = hasDollar(s.name);
        const Cmd code = s.alternate ? (text ? Cmd::ResizeStringArray : Cmd::ResizeNumberArray)
                                     : (text ? Cmd::DimStringArray : Cmd::DimNumberArray);
        const uint32_t index = array(s.name);
        // The list holds the array's index and the operand for the new size.
        return emitCommand(cur, s.loc, uint32_t(code), {index, operand(s.a, Type::Number)});
      }
    }
  }

  uint32_t forVariable(const Stmt& s) {
    // Text variables and names that resolve to anything but a variable are refused.
    if (hasDollar(s.name) || resolveName(s.name).kind != Resolution::Variable) {
      d_.error(s.nameLoc, "FOR counts in a number variable: " + quoted(s.name) + " is not one");
      return 0;
    }
    given_.insert(s.name);
    return numberVariable(s.name);
  }

  void assign(const Stmt& s, uint32_t cur) {
    const Expr& t = p_.exprs[s.a];
    if (t.kind == ExprKind::Name) {
      const Resolution r = resolveName(t.name);
      switch (r.kind) {
        // Text targets use SetString with a StrVariable operand; number targets use
        // SetNumberVariable with the bare variable index. The target counts as given.
        case Resolution::Variable:
          given_.insert(t.name);
          if (hasDollar(t.name)) {
            const uint32_t target = intern(uint8_t(OperandKind::StrVariable), textVariable(t.name), 0);
            return emitCommand(cur, s.loc, uint32_t(Cmd::SetString),
                               {target, operand(s.b, Type::Text)});
          } else {
            const uint32_t var = numberVariable(t.name);
            return emitCommand(cur, s.loc, uint32_t(Cmd::SetNumberVariable),
                               {var, operand(s.b, Type::Number)});
          }
        case Resolution::Function0: {
          const FunctionRef& f = *r.function;
          // Only these four no-argument functions can be assigned; any other breaks out to the
          // error at the end.
          const bool assignable =
              f.text() ? f.info->id == uint32_t(StrFn0::WindowTitle)
                       : (f.info->id == uint32_t(NumFn0::WindowTop) ||
                          f.info->id == uint32_t(NumFn0::WindowLeft) ||
                          f.info->id == uint32_t(NumFn0::CurrentCard));
          if (!assignable) break;
          const uint32_t target = intern(f.kind(), f.info->id, 0);
          return emitCommand(cur, s.loc, uint32_t(f.text() ? Cmd::SetString : Cmd::SetNumber),
                             {target, operand(s.b, f.text() ? Type::Text : Type::Number)});
        }
        default: break;
      }
    } else if (t.kind == ExprKind::Call) {
      const Resolution r = resolveCall(t.name, t.b);
      // r.index == 1 means the argument-taking form, so SpriteX(n) qualifies while a bare SpriteX
      // does not.
      const bool sprite = r.kind == Resolution::Function0 && r.index == 1 &&
                          !r.function->text() &&
                          (r.function->info->id == uint32_t(NumFn::SpriteX) ||
                           r.function->info->id == uint32_t(NumFn::SpriteY));
      if (r.kind == Resolution::Array || sprite) {
        const bool text = r.kind == Resolution::Array && hasDollar(t.name);
        // The element or sprite call, compiled as an ordinary operand, becomes the target.
        const uint32_t target = operand(s.a, Type::Other);
        return emitCommand(cur, s.loc, uint32_t(text ? Cmd::SetString : Cmd::SetNumber),
                           {target, operand(s.b, text ? Type::Text : Type::Number)});
      }
    }
    d_.error(t.loc, "this cannot be assigned to: a variable, an array element, WindowTop, "
                    "WindowLeft, CurrentCard, WindowTitle, SpriteX(n) or SpriteY(n) can");
  }

  // Table commands are checked against their arity and compiled position by position. A method
  // call uses the code kFirstMethodCode plus the method number, with arguments typed by its
  // formals. Anything else is unknown, with suggestions drawn from commands, methods and statement
  // keywords.
  void command(const Stmt& s, uint32_t cur) {
    const std::span<const Index> args(p_.args.data() + s.args, s.argCount);
    if (const CommandInfo* c = commandNamed(s.name)) {
      const Arity arity = arityOf(c->shape);
      if (args.size() < arity.min || args.size() > arity.max) {
        d_.error(s.nameLoc, std::string(c->name) + " takes " + countText(arity) +
                                (arity.max == 1 ? " parameter" : " parameters") + ", not " +
                                std::to_string(args.size()));
        return;
      }
      const std::string positions = positionsFor(c->shape, args.size());
      std::vector<uint32_t> elements;
      for (size_t i = 0; i < args.size(); ++i)
        elements.push_back(element(positions[i], args[i], c->name));
      return emitCommand(cur, s.loc, c->code, std::move(elements));
    }
    if (const auto it = methods_.find(s.name); it != methods_.end()) {
      const uint32_t m = it->second;
      if (!checkArgumentCount(s.nameLoc, m, args.size())) return;
      std::vector<uint32_t> elements;
      for (size_t i = 0; i < args.size(); ++i) elements.push_back(operand(args[i], formalType(m, i)));
      return emitCommand(cur, s.loc, kFirstMethodCode + m, std::move(elements));
    }
    std::vector<std::string_view> candidates = commandNames();
    for (const auto& [n, i] : methods_) candidates.push_back(n);
    for (std::string_view w : {"IF", "SELECT", "FOR", "RETURN", "EXIT", "DIM", "REDIM", "LET"})
      candidates.push_back(w);
    d_.error(s.nameLoc, "unknown command " + quoted(s.name) + didYouMean(s.name, candidates));
  }

  void generic(const Stmt& s, uint32_t cur) {
    uint32_t code = s.code;
    if (!s.name.empty()) {
      if (const CommandInfo* c = commandNamed(s.name)) {
        code = c->code;
      } else if (const auto it = methods_.find(s.name); it != methods_.end()) {
        code = kFirstMethodCode + it->second;
      } else {
        d_.error(s.nameLoc, "unknown command " + quoted(s.name) +
                                didYouMean(s.name, commandNames()));
        return;
      }
    }
    // LIST #n uses an existing list index as the command's list, and no elements are compiled.
    if (s.rawList) {
      if (code > 0xFFFF) return d_.error(s.loc, "command codes go up to 65535");
      w_.scriptAt(cur).cmdList(code, s.listIndex);
      return;
    }
    std::vector<uint32_t> elements;
    for (Index k = 0; k < s.argCount; ++k) elements.push_back(looseElement(p_.args[s.args + k]));
    emitCommand(cur, s.loc, code, std::move(elements));
  }

  // Numbers or texts: each side's type, or the other side's for an explicit form.
  std::optional<Type> comparisonType(Location loc, Index a, Index b) {
    const Type ta = typeOf(a), tb = typeOf(b);
    if (ta != Type::Other && tb != Type::Other && ta != tb) {
      d_.error(loc, "a number cannot be compared with a text");
      return std::nullopt;
    }
    const Type t = ta != Type::Other ? ta : tb;
    if (t == Type::Other) {
      d_.error(loc, "cannot tell whether to compare numbers or texts: write COMMAND If ...");
      return std::nullopt;
    }
    return t;
  }

  void ifStatement(const Stmt& s, uint32_t cur) {
    const auto type = comparisonType(s.loc, s.a, s.b);
    if (!type) return;
    // Op codes above 2 are the ordering comparisons. The error is reported but the command is
    // still built.
    if (*type == Type::Text && s.op > 2)
      d_.error(s.loc, "texts are compared with = and <> only");
    // The list holds the left operand, the op code, the right operand, 2 for texts or 0 for
    // numbers, the THEN script, and the ELSE script only when written.
    std::vector<uint32_t> list;
    list.push_back(operand(s.a, *type));
    list.push_back(s.op);
    list.push_back(operand(s.b, *type));
    list.push_back(*type == Type::Text ? 2 : 0);
    list.push_back(script(s.then));
    if (s.hasElse) list.push_back(script(s.otherwise));
    emitCommand(cur, s.loc, uint32_t(s.alternate ? Cmd::If2 : Cmd::If), std::move(list));
  }

  void selectStatement(const Stmt& s, uint32_t cur) {
    const Type type = typeOf(s.a);
    if (type == Type::Other) {
      d_.error(s.loc, "cannot tell whether to select on a number or a text: write COMMAND Select");
      return;
    }
    // The list holds the subject, 1 for text or 0 for number, a value and script for each case,
    // and the default script last when present.
    std::vector<uint32_t> list;
    list.push_back(operand(s.a, type));
    list.push_back(type == Type::Text ? 1 : 0);
    for (Index k = 0; k < s.caseCount; ++k) {
      const Case& c = p_.cases[s.cases + k];
      list.push_back(operand(c.value, type));
      list.push_back(script(c.body));
    }
    if (s.hasDefault) list.push_back(script(s.defaultCase));
    emitCommand(cur, s.loc, uint32_t(Cmd::Select), std::move(list));
  }

  // ---- The game ----

  std::string pstr(const std::string& s, Location loc, const char* what) {
    // Reports an overlong string but still returns all of it; the error alone is enough to discard
    // the output.
    if (s.size() > 255) d_.error(loc, std::string(what) + " is longer than 255 bytes");
    return s;
  }

  QString resolve(const FileName& f) {
    // The name is resolved against the folder of the source file that wrote it, so an INCLUDE
    // file's names are relative to its own folder.
    const QString source = QString::fromStdString(d_.file(f.fromFile).path);
    return QDir(QFileInfo(source).absolutePath()).filePath(QString::fromStdString(f.name));
  }

  // A picture or sound the game names: checked and listed for copying.
  void companion(const FileName& f, bool required, const char* what) {
    pstr(f.name, f.loc, "a file name");
    // Without file access, or with an empty name, only the length check runs.
    if (!options_.useFiles || f.name.empty()) return;
    const QString path = resolve(f);
    const QString name = QString::fromStdString(f.name);
    // Absolute names and names that escape upward with .. are refused, so every companion lands
    // inside the output folder under the same relative name.
    if (QDir::isAbsolutePath(name) || QDir::cleanPath(name).startsWith("..")) {
      d_.error(f.loc, "the file " + f.name + " must be inside the source's folder");
      return;
    }
    if (!QFileInfo(path).isFile()) {
      if (required)
        d_.error(f.loc, std::string("cannot find the ") + what + " " + f.name);
      else
        d_.warning(f.loc, std::string("cannot find the ") + what + " " + f.name +
                              ": the card shows no picture");
      return;
    }
    // Listed as its relative name and its source path, for writeGame to copy.
    out_.files.push_back({f.name, path});
  }

  void settings() {
    const Settings& g = p_.settings;
    if (!g.seen) d_.error({0, 0}, "the game has no GAME block with its name and settings");
    w_.thegamename = pstr(g.name, g.loc, "the game's name");
    if (g.about) w_.AboutTXT = pstr(*g.about, g.loc, "the About text");
    w_.WindowSize = uint8_t(integer(g.windowSize, 255, "WindowSize").value_or(0));
    // FirstCard defaults to 1 when absent or invalid; a first card given in the options overrides
    // it.
    w_.begincard = uint16_t(integer(g.firstCard, 65535, "FirstCard").value_or(1));
    if (options_.firstCard) w_.begincard = *options_.firstCard;
    w_.Centered = g.centered;
    w_.HideDesk = g.hideDesktop;
    w_.Fullscreen = g.fullScreen;
    w_.HasNewMenu = g.newGameMenu;
    w_.HasOpenSaveMenus = g.openSaveMenus;
    w_.hidetitlebar = g.hideTitleBar;
    w_.hidemenubar = g.hideMenuBar;
    w_.HasGameMenu = g.gameMenu;
    if (g.gameMenuTitle) w_.GameMenuName = pstr(*g.gameMenuTitle, g.loc, "the game menu's title");
  }

  // Declared variables take their indexes before any script runs, so they are numbered in
  // declaration order, and they count as given. Sprites and sounds are added in source order.
  void declarations() {
    for (const VarDecl& v : p_.vars) {
      if (v.array) {
        array(v.name);
      } else if (resolveName(v.name).kind != Resolution::Variable) {
        d_.error(v.loc, quoted(v.name) + " is already the name of something else");
      } else {
        given_.insert(v.name);
        (void)(hasDollar(v.name) ? textVariable(v.name) : numberVariable(v.name));
      }
    }
    for (const SpriteDecl& s : p_.sprites) {
      test::Sprite& sprite = w_.addSprite(pstr(s.name, s.loc, "a sprite's name"), s.picture.name,
                                          s.mask ? s.mask->name : std::string());
      sprite.scrambled = s.scrambled;
      sprite.key = uint16_t(integer(s.key, 65535, "KEY").value_or(0));
      companion(s.picture, true, "sprite picture");
      if (s.mask) companion(*s.mask, true, "sprite mask");
    }
    for (const SoundDecl& s : p_.sounds) {
      w_.addSound(pstr(s.name, s.loc, "a sound's name"), s.file.name);
      companion(s.file, true, "sound file");
    }
    if (p_.sprites.size() > 65535 || p_.sounds.size() > 65535)
      d_.error(p_.settings.loc, "a game has at most 65535 sprites and 65535 sounds");
  }

  // Event scripts by slot, each slot once.
  template <typename Set>
  void events(const std::vector<EventDecl>& list, bool card, Set set) {
    // Card events have kCardSlotCount slots and global events 256. Scripts are requested in slot
    // order, so their indexes follow slot numbers rather than source order.
    std::vector<const EventDecl*> bySlot(card ? kCardSlotCount : 256, nullptr);
    for (const EventDecl& e : list) {
      if (bySlot[size_t(e.slot)]) {
        const SlotInfo* info = eventOfSlot(e.slot, card);
        d_.error(e.loc, "the event " + (info ? std::string(info->name) : "SLOT " + std::to_string(e.slot)) +
                            " has a script already");
        continue;
      }
      bySlot[size_t(e.slot)] = &e;
    }
    for (size_t slot = 0; slot < bySlot.size(); ++slot)
      if (bySlot[slot]) set(int(slot), script(bySlot[slot]->script));
  }

  void sound(const SoundRef& s, std::string& name, bool& wait, bool& loop, Location loc) {
    // An absent sound leaves the outputs as they were.
    if (!s.present) return;
    name = pstr(s.name, loc, "a sound's name");
    wait = s.wait;
    loop = s.loop;
  }

  void menu(const ValueRef& menu, const ValueRef& code, bool& doIt, uint8_t& value) {
    // MENU sets DoTheMenu and accepts the menu action names; MENUCODE sets only the value. MENU
    // wins when both are given.
    if (menu.present()) {
      doIt = true;
      value = uint8_t(integer(menu, 255, "MENU", menuActions()).value_or(0));
    } else if (code.present()) {
      value = uint8_t(integer(code, 255, "MENUCODE").value_or(0));
    }
  }

  void cardText(const CardDecl& c, test::Card& card) {
    card.RTFText = c.rtf;
    // A text file replaces the inline RTF; a plain-text file is converted to RTF first. Every file
    // read is recorded.
    if (c.textFile) {
      if (!options_.useFiles) {
        d_.error(c.textFile->loc, "TEXT FILE needs files, and this compile reads none");
        return;
      }
      const QString path = resolve(*c.textFile);
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) {
        d_.error(c.textFile->loc, "cannot read the text file " + c.textFile->name);
        return;
      }
      out_.readFiles.push_back(path);
      const QByteArray bytes = file.readAll();
      const std::string text(bytes.constData(), size_t(bytes.size()));
      card.RTFText = c.textFilePlain ? plainTextToRtf(text) : text;
    }
    if (card.RTFText.size() > 65535) d_.error(c.loc, "a card's text is longer than 65535 bytes");
  }

  void cards() {
    if (p_.cards.size() > 65535) d_.error(p_.settings.loc, "a game has at most 65535 cards");
    // Cards are added in Program order, which keeps their numbers equal to the i + 1 recorded in
    // cards_.
    for (const CardDecl& c : p_.cards) {
      test::Card& card = w_.addCard();
      if (c.picture) {
        card.PictureFile = c.picture->name;
        companion(*c.picture, false, "card picture");
      }
      card.BGColor = integer(c.colour, 0xFFFFFF, "Color").value_or(0);
      card.FramePict = c.framePicture;
      card.FrameTxt = c.frameText;
      card.WidePicture = c.widePicture;
      card.DoPlaySound = c.doPlaySound;
      card.PaintBehavior = uint8_t(integer(c.paintMode, 3, "PaintMode", paintModes()).value_or(0));
      sound(c.sound, card.PlaySound, card.SoundWaitFinished, card.SoundLooping, c.sound.loc);
      cardText(c, card);
      events(c.events, true, [&](int slot, uint32_t s) { card.CompiledScripts[size_t(slot)] = s; });
      // Buttons past the eighth are reported but still compiled.
      if (c.buttons.size() > 8) d_.error(c.buttons[8].loc, "a card has at most 8 buttons");
      for (const ButtonDecl& b : c.buttons) {
        test::Button& button = card.addButton(pstr(b.caption, b.loc, "a caption"),
                                              uint16_t(integer(b.goTo, 65535, "GOTO").value_or(0)));
        button.Bold = b.bold;
        button.Italic = b.italic;
        button.Underline = b.underline;
        button.Enabled = !b.disabled;
        button.Visible = !b.hidden;
        menu(b.menu, b.menuCode, button.DoTheMenu, button.Domenu);
        if (b.sound.present) {
          button.PlaySound.emplace();
          sound(b.sound, *button.PlaySound, button.SoundWaitFinished, button.soundlooping, b.loc);
          // A sound with an empty name leaves the button with no sound at all.
          if (button.PlaySound->empty()) button.PlaySound.reset();
        }
        button.CompiledScript = script(b.script);
      }
      if (c.areas.size() > 255) d_.error(c.areas[255].loc, "a card has at most 255 click areas");
      for (const AreaDecl& a : c.areas) {
        test::ClickArea& area = card.addClickArea(
            uint16_t(integer(a.left, 65535, "the left edge").value_or(0)),
            uint16_t(integer(a.top, 65535, "the top edge").value_or(0)),
            uint16_t(integer(a.width, 65535, "the width").value_or(0)),
            uint16_t(integer(a.height, 65535, "the height").value_or(0)),
            uint16_t(integer(a.goTo, 65535, "GOTO").value_or(0)));
        area.Invert = a.invert;
        area.DoOnDown = a.onDown;
        area.enabled = !a.disabled;
        menu(a.menu, a.menuCode, area.dothemenu, area.domenu);
        sound(a.sound, area.playSound, area.SoundWaitFinished, area.soundlooping, a.loc);
        area.CompiledScript = script(a.script);
        // The check comes after the script index is stored; the error alone discards the output.
        if (area.CompiledScript > 0xFFFFFF)
          d_.error(a.loc, "a click area's script index has 24 bits: more than 16777215 scripts");
      }
    }
  }

  // All methods are added first, so every method number i + 1 has its record before any parameter
  // or body is compiled. The second pass compiles the parameters as operands, counting them as
  // given, and queues each body.
  void methods() {
    for (size_t i = 0; i < p_.methods.size(); ++i) {
      const MethodDecl& m = p_.methods[i];
      const std::string stored = m.storedName ? *m.storedName : std::string(m.name);
      const test::MethodRef ref = w_.addMethod(pstr(stored, m.loc, "a method's name"), {});
      w_.method(ref).ReturnType = uint8_t(integer(m.type, 255, "TYPE").value_or(0));
    }
    // Method command codes are kFirstMethodCode plus the method number and must fit 16 bits.
    if (p_.methods.size() > 65535 - kFirstMethodCode)
      d_.error(p_.settings.loc, "a game has at most 65414 methods");
    for (size_t i = 0; i < p_.methods.size(); ++i) {
      const MethodDecl& m = p_.methods[i];
      test::Method& record = w_.method({uint32_t(i + 1)});
      if (m.formalCount > 255) d_.error(m.loc, "a method has at most 255 parameters");
      for (Index k = 0; k < m.formalCount; ++k) {
        const Index f = p_.args[m.formals + k];
        const Expr& x = p_.exprs[f];
        const auto kind = x.kind == ExprKind::Name ? resolveName(x.name).kind : Resolution::Variable;
        if (kind != Resolution::Variable && kind != Resolution::Param)
          d_.error(x.loc, "a method's parameter is a variable: " + quoted(x.name) + " is not");
        if (x.kind == ExprKind::Name) given_.insert(x.name);
        record.ParamsArr.push_back(operand(f, Type::Other));
      }
      record.compiledScript = script(m.body);
    }
  }

  // Variables need no declaration, so a misspelt name makes a new variable: one that is read but
  // never given a value (nor declared) is most likely one.
  void unassignedVariables() {
    std::vector<std::pair<Location, std::string_view>> suspects;
    for (const auto& [name, loc] : firstRead_)
      if (!given_.count(name)) suspects.emplace_back(loc, name);
    // Sorted by file, then offset, so the warnings appear in source order.
    std::sort(suspects.begin(), suspects.end(), [](const auto& a, const auto& b) {
      return a.first.file != b.first.file ? a.first.file < b.first.file
                                          : a.first.offset < b.first.offset;
    });
    for (const auto& [loc, name] : suspects) {
      std::vector<std::string_view> candidates;
      // Suggestions come only from given names of the same kind, text or number.
      for (std::string_view g : given_)
        if (hasDollar(g) == hasDollar(name)) candidates.push_back(g);
      std::sort(candidates.begin(), candidates.end());
      d_.warning(loc, quoted(name) + " is never given a value, so it is always " +
                          (hasDollar(name) ? "empty" : "0") + didYouMean(name, candidates));
    }
  }

  // Declarations come right after the settings so that declared variables take the first indexes.
  // Queued blocks are compiled only once every top-level script index has been handed out.
  void emitGame() {
    settings();
    declarations();
    events(p_.globalEvents, false, [&](int slot, uint32_t s) {
      // The global script table grows to the highest slot used, with zeros in between.
      if (size_t(slot) >= w_.CompiledGlobalScripts.size())
        w_.CompiledGlobalScripts.resize(size_t(slot) + 1, 0);
      w_.CompiledGlobalScripts[size_t(slot)] = s;
    });
    cards();
    methods();
    if (p_.menuItems.size() > 255) d_.error(p_.menuItems[255].loc, "a game has at most 255 menu items");
    for (const MenuItemDecl& m : p_.menuItems)
      w_.addMenuItem(pstr(m.text, m.loc, "a menu item's text"),
                     pstr(m.shortcut, m.loc, "a shortcut"), test::Block(script(m.script)));
    drainQueue();
    // SCRIPTs that nothing references are still compiled, so their errors are reported, each
    // drained at once.
    for (size_t i = 0; i < p_.scripts.size(); ++i) {
      if (!namedScript_[i]) namedScript(Index(i));
      drainQueue();
    }
    for (size_t i = 0; i < p_.params.size(); ++i)
      if (paramState_[i] == 0) d_.warning(p_.params[i].loc, "PARAM " + std::string(p_.params[i].name) + " is never used");
    unassignedVariables();
    // Tables of counts: every name used, and nothing else.
    const auto count = [&](size_t n, const char* what) {
      if (n > 65535) d_.error(p_.settings.loc, std::string("a game has at most 65535 ") + what);
      return uint16_t(n);
    };
    w_.numberVariableCount = count(numVars_.size(), "number variables");
    w_.stringVariableCount = count(textVars_.size(), "text variables");
    w_.numberArrayCount = count(numArrays_.size(), "number arrays");
    w_.stringArrayCount = count(textArrays_.size(), "text arrays");
    count(numberLiterals_.size(), "different number literals");
    count(textLiterals_.size(), "different text literals");
    for (const std::string& t : keptTexts_)
      if (t.size() > 65535) d_.error(p_.settings.loc, "a text literal is longer than 65535 bytes");
  }

  Diagnostics& d_;
  Program& p_;
  const CompileOptions& options_;
  Compiled& out_;
  GameWriter w_;

  // Every card, method, script, constant and PARAM name, used to find duplicates.
  NameSet declared_;
  // Card and method numbers, both starting at 1.
  NameMap<uint32_t> cards_, methods_;
  // Indexes into the Program's scripts, constants and params, starting at 0.
  NameMap<Index> scripts_, constants_, params_;
  NameSet arrays_;
  // Index tables in first-use order; their sizes become the game's variable and array counts.
  NameMap<uint32_t> numVars_, textVars_, numArrays_, textArrays_;
  NameSet given_;                  // variables assigned, counted, bound or declared
  NameMap<Location> firstRead_;    // where each variable is first read

  // Per constant: 0 unfolded, 1 folding now, 2 done.
  std::vector<uint8_t> constState_;
  std::vector<std::optional<Value>> constValues_;
  // kNoIndex until the PARAM's operand exists.
  std::vector<uint32_t> paramSlot_;
  // Per PARAM: 0 never used, 1 being compiled, 2 done; 0 at the end draws a never-used warning.
  std::vector<uint8_t> paramState_;
  std::vector<bool> paramCyclic_;
  // Script indexes of named scripts and of blocks, with 0 meaning none yet.
  std::vector<uint32_t> namedScript_;
  std::vector<uint32_t> blockScript_;
  // Blocks that have a script index but whose commands have not been compiled yet.
  std::deque<Index> queue_;
  int depth_ = 0;
  bool depthReported_ = false;

  std::unordered_map<ParamKey, uint32_t, ParamKeyHash> paramIndex_;
  std::unordered_map<uint64_t, uint32_t> numberLiterals_;
  std::deque<std::string> keptTexts_;
  // Keys are views into keptTexts_.
  std::unordered_map<std::string_view, uint32_t> textLiterals_;
  std::unordered_map<std::vector<uint32_t>, uint32_t, VectorHash> lists_;
  std::unordered_map<std::vector<uint32_t>, uint32_t, VectorHash> records_;
};

// Returns the error text on failure and nullopt on success, leaving text holding the raw bytes.
std::optional<QString> readText(const QString& path, std::string& text) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return file.errorString();
  const QByteArray bytes = file.readAll();
  text.assign(bytes.constData(), size_t(bytes.size()));
  return std::nullopt;
}

}  // namespace

Compiled compile(Diagnostics& diagnostics, uint32_t mainFile, const CompileOptions& options) {
  Compiled out;
  Program program;
  std::vector<QString> included;
  // INCLUDE paths resolve against the including file's folder. A file whose canonical path was
  // included before, the main file included, is refused. A path that does not exist has no
  // canonical form, matches nothing and fails at the read instead.
  const IncludeLoader include = [&](const FileName& f, Diagnostics& d) -> std::optional<uint32_t> {
    if (!options.useFiles) {
      d.error(f.loc, "INCLUDE needs files, and this compile reads none");
      return std::nullopt;
    }
    const QString base = QFileInfo(QString::fromStdString(d.file(f.fromFile).path)).absolutePath();
    const QString path = QDir(base).filePath(QString::fromStdString(f.name));
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const QString& seen : included) {
      if (!canonical.isEmpty() && seen == canonical) {
        d.error(f.loc, "the file " + f.name + " is included already");
        return std::nullopt;
      }
    }
    std::string text;
    if (const auto error = readText(path, text)) {
      d.error(f.loc, "cannot read " + f.name + ": " + error->toStdString());
      return std::nullopt;
    }
    included.push_back(canonical);
    out.readFiles.push_back(path);
    // Each included file is registered with the diagnostics, so its locations get their own file
    // number.
    return d.addFile(QDir::cleanPath(path).toStdString(), std::move(text));
  };
  if (options.useFiles) {
    const QString main = QString::fromStdString(diagnostics.file(mainFile).path);
    included.push_back(QFileInfo(main).canonicalFilePath());
    out.readFiles.push_back(main);
  }
  parseSource(diagnostics, mainFile, program, include);
  if (!diagnostics.tooManyErrors()) Compiler(diagnostics, program, options, out).run();
  // On any error the bytes and companion list are cleared, while readFiles is kept.
  if (diagnostics.hasErrors()) {
    out.bytes.clear();
    out.files.clear();
  }
  return out;
}

Compiled compileFile(Diagnostics& diagnostics, const QString& path, const CompileOptions& options) {
  std::string text;
  if (const auto error = readText(path, text)) {
    // An unreadable source is registered as an empty file so the error has a location to point at.
    const uint32_t file = diagnostics.addFile(path.toStdString(), "");
    diagnostics.error({file, 0}, "cannot read the source: " + error->toStdString());
    Compiled out;
    out.readFiles.push_back(path);
    return out;
  }
  return compile(diagnostics, diagnostics.addFile(path.toStdString(), std::move(text)), options);
}

Compiled compileText(Diagnostics& diagnostics, std::string_view text, const std::string& name) {
  CompileOptions options;
  options.useFiles = false;
  return compile(diagnostics, diagnostics.addFile(name, std::string(text)), options);
}

// Writes the bytes to quillmark.dat in the folder, creating the folder if needed, and then copies
// each companion file under its relative name. It stops at the first failure and leaves the
// message in error.
bool writeGame(const Compiled& game, const QString& folder, std::string& error) {
  if (!QDir().mkpath(folder)) {
    error = "cannot create the folder " + folder.toStdString();
    return false;
  }
  const QDir dir(folder);
  QFile data(dir.filePath(QStringLiteral("quillmark.dat")));
  if (!data.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      data.write(game.bytes.data(), qint64(game.bytes.size())) != qint64(game.bytes.size())) {
    error = "cannot write " + data.fileName().toStdString() + ": " + data.errorString().toStdString();
    return false;
  }
  data.close();
  for (const CompanionFile& f : game.files) {
    const QString target = dir.filePath(QString::fromStdString(f.name));
    // A target that is the source file itself is skipped; copying would delete it first.
    if (QFileInfo(target).canonicalFilePath() == QFileInfo(f.source).canonicalFilePath()) continue;
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Any existing target is removed first, because QFile::copy does not overwrite an existing
    // file.
    QFile::remove(target);
    if (!QFile::copy(f.source, target)) {
      error = "cannot copy " + f.source.toStdString() + " to " + target.toStdString();
      return false;
    }
  }
  return true;
}

}  // namespace qm::authoring
