/*
 * Turns a loaded game back into source text of the game language, laid out so that compiling it
 * gives the same game file. run fixes the order of work: it names the methods, orders the scripts
 * by a walk from the game's roots, marks the operands that must be written once as a PARAM, and
 * decides which scripts are written in place and which become numbered SCRIPTs, all before any
 * text is written. The writers then append to one output string, section by section, in the same
 * order the compiler lays out its pools. Writing operands can name more PARAMs, so params()
 * defines them last. Every table read is bounds-checked, so bad indices come out as explicit
 * OPERAND, COMMAND or #n forms.
 */
#include "authoring/Decompiler.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <unordered_set>

#include "authoring/Diagnostics.h"
#include "authoring/Language.h"
#include "support/Utf8.h"

namespace qm::authoring {

namespace {

// A block nested deeper than this is written as a named SCRIPT instead.
constexpr int kMaxInlineDepth = 40;
// An operand whose writing would nest deeper or grow larger than this is written once as a
// PARAM and named where it is used.
constexpr int kMaxHeight = 40;
// Sizes are clamped at this value in analyseOperands, so adding up a large tree cannot overflow.
constexpr uint32_t kMaxSize = 4000;

// How loosely a written operand binds; lower binds looser. A piece whose precedence is at most
// that of the surrounding operator gets parentheses.
enum Prec : int { kConcat = 0, kSum = 1, kProduct = 2, kAtom = 3 };

// A written operand together with the precedence of its outermost operator, so that the caller
// decides on parentheses.
struct Printed {
  std::string text;
  int prec = kAtom;
};

// How an operand is written when nothing forces another form.
enum class Form : uint8_t { Normal, Expr, Join, Operand };

// Positions whose element is a plain number rather than an operand index: number and text array
// indices, raw values, number variable indices and scripts. children() and analyseOperands skip
// them, so such a number is never treated as an operand.
bool rawPosition(char c) { return c == '#' || c == '$' || c == 'r' || c == 'v' || c == 's'; }

// A text literal: valid UTF-8 beyond ASCII stands as it is; any other byte outside printable
// ASCII is an escape.
std::string quote(std::string_view s) {
  std::string r = "\"";
  size_t i = 0;
  while (i < s.size()) {
    const size_t start = i;
    // decode moves i past one character. A result at or above kInvalid falls through to the escape
    // branch below.
    const char32_t c = utf8::decode(s, i);
    if (c >= 0x80 && c < utf8::kInvalid) {
      r.append(s.substr(start, i - start));
    } else if (c == '"' || c == '\\') {
      r += '\\';
      r += char(c);
    } else if (c == '\n') {
      r += "\\n";
    } else if (c == '\r') {
      r += "\\r";
    } else if (c == '\t') {
      r += "\\t";
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      // Escapes the byte at start, so for example the control byte 0x01 is written as \x01.
      std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(s[start]));
      r += buf;
    } else {
      r += char(c);
    }
  }
  return r + "\"";
}

// Writes a number literal so it reads back to the same bits. to_chars with no format gives the
// shortest decimal that round-trips exactly.
std::string number(double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  if (std::isnan(v)) {
    // Two NaN bit patterns get plain spellings. Every other NaN keeps all 64 bits in hex, so its
    // payload survives recompiling.
    if (bits == 0x7FF8000000000000ull) return "#nan";
    if (bits == 0xFFF8000000000000ull) return "-#nan";
    char buf[40];
    std::snprintf(buf, sizeof buf, "#nan(&H%016llX)", static_cast<unsigned long long>(bits));
    return buf;
  }
  if (std::isinf(v)) return v > 0 ? "#inf" : "-#inf";
  char buf[40];
  const auto result = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, result.ptr);
}

// For example, hex(0xFF, 6) gives "&H0000FF". Used for card colours.
std::string hex(uint32_t v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "&H%0*X", digits, v);
  return buf;
}

// A bare index, such as raw(7) giving "#7". Used when an index is out of range or a position is
// not an operand, so the stored value is kept as it is.
std::string raw(uint32_t v) { return "#" + std::to_string(v); }

// A text that can stand in a TEXT RTF ... END TEXT block: lines of valid, printable text, none
// of them the END TEXT line and none ending in blanks (editors remove those).
bool blockable(std::string_view text) {
  // Runs quote() only to find out whether any byte would need a \x escape. Such text can only be
  // written quoted.
  if (text.empty() || quote(text).find("\\x") != std::string::npos) return false;
  size_t start = 0;
  // Uses <= so that a text ending in a newline also checks its empty last line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // A carriage return inside a line could not be kept through a line-based block.
    if (line.find('\r') != std::string_view::npos) return false;
    if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) return false;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // Rejects a line that would read as END TEXT. The size test requires at least one blank after
    // END, so "end  text" is rejected while "ENDTEXT" may stay.
    if (line.size() >= 3 && equalsIgnoringCase(line.substr(0, 3), "END")) {
      std::string_view rest = line.substr(3);
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
      if (equalsIgnoringCase(rest, "TEXT") && rest.size() < line.size() - 3) return false;
    }
    start = end + 1;
  }
  return true;
}

// Holds one game and the tables the analysis passes build over it. Meant for one run(), because
// run moves the output out.
class Decompiler {
 public:
  explicit Decompiler(const GameData& game) : game_(game), g_(game.globals) {}

  // The order is required. analyseOperands walks scriptOrder_. analyseScripts calls structured(),
  // which reads named_ and formCache_ from analyseOperands. params() comes last because writing
  // the earlier sections is what queues PARAMs.
  std::string run() {
    nameMethods();
    orderScripts();
    analyseOperands();
    analyseScripts();
    out_ += "' Written by qmdump --source. Compile it with: qmc FILE -o GAME_DIR\n\n";
    settings();
    declarations();
    library();
    globalEvents();
    cards();
    methods();
    menuItems();
    namedScripts();
    params();
    return std::move(out_);
  }

 private:
  // ---- The tables, read without ever throwing ----

  bool valid(uint32_t p) const { return p < g_.ParamType.size(); }
  // Unchecked reads: callers check valid(p) first.
  uint8_t kindOf(uint32_t p) const { return g_.ParamType[p]; }
  uint32_t valueOf(uint32_t p) const { return g_.ParamValue[p]; }
  uint32_t ptrOf(uint32_t p) const { return g_.ParamPtr[p]; }
  const QMParameters* listAt(uint32_t i) const {
    return i < g_.ParameterLists.size() ? &g_.ParameterLists[i] : nullptr;
  }
  // Returns a copy of the record, or nothing when the index is out of range.
  std::optional<QMMathExpression> recordAt(uint32_t i) const {
    return i < g_.MathExpressions.size() ? std::optional(g_.MathExpressions[i]) : std::nullopt;
  }
  // Index 0 is never a script. A zero reference means "no script" to event(), itemScript() and
  // menuItems().
  bool validScript(uint32_t s) const { return s >= 1 && s < g_.GameScripts.size(); }
  // A method slot may be empty.
  bool validMethod(uint32_t m) const { return m >= 1 && m < g_.Methods.size() && g_.Methods[m]; }
  bool isArgumentList(uint32_t p) const {
    return valid(p) && kindOf(p) == uint8_t(OperandKind::ArgumentList);
  }
  // Requires validMethod(m).
  size_t formalCount(uint32_t m) const { return g_.Methods[m]->ParamsArr.size(); }

  // How a function reads the elements of its argument list: positionsFor within the shape's
  // counts, else the shape's characters in order and raw (never read) beyond.
  static std::string reading(std::string_view shape, size_t count) {
    // Inside the shape's arity, positionsFor decides the reading. Outside it, the shape's letters
    // are taken in order, brackets and parentheses dropped, cut or padded to count with 'r'. For
    // example, shape "nt" with 4 elements gives "ntrr".
    const Arity a = arityOf(shape);
    if (count >= a.min && count <= a.max) return positionsFor(shape, count);
    std::string out;
    for (char c : shape)
      if (c != '[' && c != ']' && c != '(' && c != ')' && out.size() < count) out += c;
    out.resize(count, 'r');
    return out;
  }

  // How a command's list elements are read.
  std::string commandReading(uint16_t code, size_t count) const {
    // A method's elements are all operands when the method exists. Otherwise they are raw, because
    // nothing says how they are read.
    if (code >= kFirstMethodCode) {
      const uint32_t m = code - kFirstMethodCode;
      return std::string(count, validMethod(m) ? 'x' : 'r');
    }
    const CommandInfo* c = findCommand(code);
    // An unknown command code: every element is kept raw.
    if (!c) return std::string(count, 'r');
    if (c->family == CommandFamily::Select) {
      // Selector, kind, then value and script pairs; an even upper bound ends in the default.
      std::string out;
      for (size_t i = 0; i < count; ++i) {
        if (i == 0) out += 'x';
        else if (i == 1) out += 'r';
        else if (i + 1 == count && i % 2 == 0) out += 's';
        else out += i % 2 == 0 ? 'x' : 's';
      }
      return out;
    }
    return reading(c->shape, count);
  }

  // The function of a call operand, and how its single argument or list elements are read.
  std::string callReading(uint32_t p, size_t count, bool list) const {
    const uint8_t k = kindOf(p);
    // Method calls take operands only. An unknown function code also falls back to operands.
    if (k == uint8_t(OperandKind::NumMethodCall) || k == uint8_t(OperandKind::StrMethodCall))
      return std::string(count, 'x');
    const auto f = functionOf(k, valueOf(p));
    if (!f) return std::string(count, 'x');
    if (!list) {
      // The single form reads the shape's first position.
      for (char c : std::string_view(f->info->shape))
        if (c != '[' && c != ']' && c != '(') return std::string(1, c);
      return "x";
    }
    return reading(f->info->shape, count);
  }

  // Every operand the writing of p writes in place, in writing order (an argument list of a
  // call belongs to the call).
  template <typename F>
  void children(uint32_t p, F&& f) const {
    // The operands a written p contains, in the order they are written. Out-of-range indices and
    // raw positions are skipped. This is the graph analyseOperands measures.
    const uint8_t k = kindOf(p);
    const uint32_t ptr = ptrOf(p);
    const auto elements = [&](const QMParameters* l, const std::string& r) {
      if (!l) return;
      for (size_t i = 0; i < l->list.size(); ++i)
        if (!rawPosition(r[i]) && valid(l->list[i])) f(l->list[i]);
    };
    switch (OperandKind(k)) {
      case OperandKind::NumFunctionCall:
      case OperandKind::StrFunctionCall:
      case OperandKind::NumMethodCall:
      case OperandKind::StrMethodCall:
        // The argument list operand is not a child itself: its elements belong to the call,
        // because ARGS(...) is written inside the call's parentheses.
        if (isArgumentList(ptr)) {
          const QMParameters* l = listAt(valueOf(ptr));
          if (l) elements(l, callReading(p, l->list.size(), true));
        } else if (!rawPosition(callReading(p, 1, false)[0]) && valid(ptr)) {
          f(ptr);
        }
        break;
      case OperandKind::NumArrayElement:
      case OperandKind::StrArrayElement:
        if (valid(ptr)) f(ptr);
        break;
      case OperandKind::MathExpression:
        // Every term of an arithmetic record is a child.
        if (const auto e = recordAt(valueOf(p)))
          for (uint32_t t : e->vars)
            if (valid(t)) f(t);
        break;
      case OperandKind::ArgumentList:
      case OperandKind::StrConcatenation:
        if (const QMParameters* l = listAt(valueOf(p))) elements(l, std::string(l->list.size(), 'x'));
        break;
      default: break;
    }
  }

  // ---- Names ----

  void nameMethods() {
    methodNames_.assign(g_.Methods.size(), {});
    std::unordered_set<std::string> taken;
    const auto lower = [](std::string s) {
      for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      return s;
    };
    // Names like var3 or Script2 are the decompiler's own.
    const auto generated = [&](const std::string& n) {
      const std::string l = lower(n);
      // For example, "Var12" counts as generated; "var" alone and "var1a" do not.
      for (const char* prefix : {"var", "array", "card", "script", "param", "method"}) {
        const size_t len = std::string_view(prefix).size();
        if (l.size() > len && l.compare(0, len, prefix) == 0 &&
            l.find_first_not_of("0123456789", len) == std::string::npos)
          return true;
      }
      return false;
    };
    for (size_t m = 1; m < g_.Methods.size(); ++m) {
      if (!g_.Methods[m]) continue;
      const std::string& n = g_.Methods[m]->Name;
      // A trailing '$' is excluded because it is added where a text method is called.
      const bool usable = isIdentifier(n) && n.back() != '$' && !isReserved(n) &&
                          !commandNamed(n) && !functionNamed(n, true) && !functionNamed(n, false) &&
                          !generated(n) && !taken.count(lower(n));
      // Because generated() turned away real names of the form methodN, a fallback name cannot
      // collide with a kept one.
      methodNames_[m] = usable ? n : "Method" + std::to_string(m);
      taken.insert(lower(methodNames_[m]));
    }
  }

  std::string varName(uint32_t i, bool text) const {
    return "var" + std::to_string(i) + (text ? "$" : "");
  }
  std::string arrayName(uint32_t i, bool text) const {
    return "array" + std::to_string(i) + (text ? "$" : "");
  }
  bool validVar(uint32_t i, bool text) const {
    return i < (text ? g_.StringVariables.size() : g_.NumberVariables.size());
  }
  bool validArray(uint32_t i, bool text) const {
    return i < (text ? g_.StringArrays.size() : g_.NumberArrays.size());
  }

  // ---- Scripts: the order they are met in, and which are written in place ----

  template <typename F>
  void forEachRoot(F&& f) const {
    // Order: global event scripts, then each card's event scripts, buttons (at most NumButtons and
    // at most 8) and click areas, then methods, then menu items. Index 0 of cards, buttons, areas
    // and methods is skipped. Zero and duplicate scripts are passed on unchanged; callers check
    // them.
    for (uint32_t s : g_.CompiledGlobalScripts) f(s);
    for (size_t c = 1; c < game_.Cards.size(); ++c) {
      const QMCard& card = *game_.Cards[c];
      for (uint32_t s : card.CompiledScripts) f(s);
      for (int64_t b = 1; b <= card.NumButtons && b <= 8; ++b) f(card.Buttons[size_t(b)]->CompiledScript);
      for (size_t a = 1; a < card.ClickAreas.size(); ++a) f(card.ClickAreas[a]->CompiledScript);
    }
    for (size_t m = 1; m < g_.Methods.size(); ++m)
      if (g_.Methods[m]) f(g_.Methods[m]->compiledScript);
    for (const QMGameMenuItem& item : g_.GameMenuItems) f(item.compiledScript);
  }

  // Every script reference of a script's commands: (command index, element index, script).
  template <typename F>
  void scriptReferences(uint32_t s, F&& f) const {
    // A command without a parameter list has no references. commandReading decides which elements
    // are scripts.
    const QMScript& script = g_.GameScripts[s];
    for (size_t i = 0; i < script.commands.size(); ++i) {
      const QMParameters* l = i < script.params.size() ? listAt(script.params[i]) : nullptr;
      if (!l) continue;
      const std::string r = commandReading(script.commands[i], l->list.size());
      for (size_t k = 0; k < l->list.size(); ++k)
        if (r[k] == 's') f(i, k, l->list[k]);
    }
  }

  // The scripts in the order a walk from the game's roots meets them, then the others.
  void orderScripts() {
    // An iterative depth-first walk in preorder. The seen test happens on pop, because a script
    // can be pushed twice before it is visited.
    std::vector<bool> seen(g_.GameScripts.size(), false);
    std::vector<uint32_t> stack;
    const auto walk = [&](uint32_t root) {
      if (!validScript(root) || seen[root]) return;
      stack.assign(1, root);
      while (!stack.empty()) {
        const uint32_t s = stack.back();
        stack.pop_back();
        if (seen[s]) continue;
        seen[s] = true;
        scriptOrder_.push_back(s);
        std::vector<uint32_t> next;
        scriptReferences(s, [&](size_t, size_t, uint32_t t) {
          if (validScript(t) && !seen[t]) next.push_back(t);
        });
        // Children are pushed in reverse so that the first reference is visited first. For
        // example, if script 1 refers to 3 and then 2, the order is 1, 3 (and everything under 3),
        // then 2.
        stack.insert(stack.end(), next.rbegin(), next.rend());
      }
    };
    forEachRoot(walk);
    // Scripts no root reaches are added afterwards, in index order, each followed by its own
    // references.
    for (uint32_t s = 1; s < g_.GameScripts.size(); ++s) walk(s);
  }

  // ---- Operands: which are written once as a PARAM ----

  void analyseOperands() {
    // Measures the written height and size of each operand with an iterative post-order walk, so
    // deep chains cannot overflow the stack. An operand at or above kMaxHeight or kMaxSize becomes
    // a PARAM, and so does any operand met again while it is still on the walk's path.
    const size_t n = g_.ParamType.size();
    named_.assign(n, false);
    formCache_.assign(n, kUnknownForm);
    paramName_.assign(n, 0);
    std::vector<uint8_t> state(n, 0);  // 0 new, 1 on the walk's path, 2 done
    std::vector<uint32_t> height(n, 0), size(n, 0);
    struct Frame {
      uint32_t p;
      std::vector<uint32_t> kids;
      size_t next = 0;
    };
    std::vector<Frame> frames;
    const auto finish = [&](uint32_t p, const std::vector<uint32_t>& kids) {
      uint32_t h = 1, sz = 1;
      for (uint32_t c : kids) {
        // A named child is written as paramN. It adds one to the size and nothing to the height,
        // so nesting starts again at each PARAM.
        if (named_[c]) {
          sz += 1;
          continue;
        }
        h = std::max(h, height[c] + 1);
        sz = std::min<uint32_t>(kMaxSize, sz + size[c]);
      }
      height[p] = h;
      size[p] = sz;
      // For example, a chain of 40 nested records reaches height 40 at its outermost link, and
      // only that link is named. The links inside it stay in place under its PARAM.
      if (h >= kMaxHeight || sz >= kMaxSize) named_[p] = true;
      state[p] = 2;
    };
    const auto visit = [&](uint32_t root) {
      if (!valid(root) || state[root] != 0) return;
      frames.clear();
      frames.push_back({root, {}, 0});
      state[root] = 1;
      children(root, [&](uint32_t c) { frames.back().kids.push_back(c); });
      while (!frames.empty()) {
        // f points into frames, so it must not be used after a push_back or pop_back. Hence the
        // continue after pushing a child, and the move of kids before popping.
        Frame& f = frames.back();
        if (f.next < f.kids.size()) {
          const uint32_t c = f.kids[f.next++];
          // A child still on the path closes a cycle. Naming it lets the cycle be written through
          // paramN.
          if (state[c] == 1) {
            named_[c] = true;  // a cycle: written as a PARAM that names itself
          } else if (state[c] == 0) {
            state[c] = 1;
            Frame child{c, {}, 0};
            children(c, [&](uint32_t k) { child.kids.push_back(k); });
            frames.push_back(std::move(child));
          }
          continue;
        }
        const uint32_t p = f.p;
        const std::vector<uint32_t> kids = std::move(f.kids);
        frames.pop_back();
        finish(p, kids);
      }
    };
    // The roots: method formals, then every operand element of every command in script order.
    // Operands reached from neither keep named_ false.
    for (size_t m = 1; m < g_.Methods.size(); ++m)
      if (g_.Methods[m])
        for (uint32_t f : g_.Methods[m]->ParamsArr) visit(f);
    for (uint32_t s : scriptOrder_) {
      const QMScript& script = g_.GameScripts[s];
      for (size_t i = 0; i < script.commands.size(); ++i) {
        const QMParameters* l = i < script.params.size() ? listAt(script.params[i]) : nullptr;
        if (!l) continue;
        const std::string r = commandReading(script.commands[i], l->list.size());
        for (size_t k = 0; k < l->list.size(); ++k)
          if (!rawPosition(r[k])) visit(l->list[k]);
      }
    }
  }

  // ---- Operand forms and types ----

  bool normalLiteral(uint32_t p) const {
    // The literal's index lies inside its pool.
    const bool text = kindOf(p) == uint8_t(OperandKind::StrLiteral);
    return valueOf(p) < (text ? g_.StringLiterals.size() : g_.NumberLiterals.size());
  }

  // The call of p can be written as Name(...) (ARGS included).
  bool callWritable(uint32_t p) const {
    // An argument list is writable only as a listed list with a zero pointer. A single argument to
    // a method needs exactly one formal. A single argument to a function needs a form other than
    // List.
    const uint8_t k = kindOf(p);
    const uint32_t ptr = ptrOf(p);
    const bool method = k == uint8_t(OperandKind::NumMethodCall) || k == uint8_t(OperandKind::StrMethodCall);
    if (method ? !validMethod(valueOf(p)) : !functionOf(k, valueOf(p))) return false;
    if (isArgumentList(ptr)) return listAt(valueOf(ptr)) && ptrOf(ptr) == 0;
    if (method) return formalCount(valueOf(p)) == 1 && valid(ptr);
    const FunctionForm form = functionOf(k, valueOf(p))->info->form;
    return form != FunctionForm::List;
  }

  // Left-nested records are followed without recursion: a chain of them may be long.
  Form formOf(uint32_t p) const {
    // Follows the chain of first terms that are unnamed records, marks each link as computing, and
    // then computes from the deepest link outwards. Each computeForm then finds its first term
    // already cached and does not recurse.
    if (formCache_[p] != kUnknownForm) return Form(formCache_[p]);
    std::vector<uint32_t> chain;
    uint32_t q = p;
    while (kindOf(q) == uint8_t(OperandKind::MathExpression) && formCache_[q] == kUnknownForm) {
      chain.push_back(q);
      formCache_[q] = kComputingForm;
      const auto e = recordAt(valueOf(q));
      if (!e || !valid(e->vars[0]) || named_[e->vars[0]]) break;
      q = e->vars[0];
    }
    // Not a record, or its form was found on the way: computed directly.
    if (chain.empty()) return Form(formCache_[p] = uint8_t(computeForm(p)));
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      formCache_[*it] = uint8_t(computeForm(*it));
    return Form(formCache_[p]);
  }

  // Normal is plain syntax. Expr is a record that needs EXPR(...). Join is a concatenation that
  // needs JOIN(...). Operand needs OPERAND(...). A nonzero pointer on a kind that is written
  // without one forces Operand, so the pointer is kept.
  Form computeForm(uint32_t p) const {
    const uint8_t k = kindOf(p);
    const uint32_t v = valueOf(p), ptr = ptrOf(p);
    switch (OperandKind(k)) {
      case OperandKind::NumLiteral:
      case OperandKind::StrLiteral:
        return normalLiteral(p) && ptr == 0 ? Form::Normal : Form::Operand;
      case OperandKind::NumVariable:
      case OperandKind::StrVariable:
        return validVar(v, k == uint8_t(OperandKind::StrVariable)) && ptr == 0 ? Form::Normal
                                                                               : Form::Operand;
      case OperandKind::NumFunction:
      case OperandKind::StrFunction:
        return functionOf(k, v) && ptr == 0 ? Form::Normal : Form::Operand;
      case OperandKind::NumFunctionCall:
      case OperandKind::StrFunctionCall:
      case OperandKind::NumMethodCall:
      case OperandKind::StrMethodCall: return callWritable(p) ? Form::Normal : Form::Operand;
      case OperandKind::NumArrayElement:
      case OperandKind::StrArrayElement:
        return validArray(v, k == uint8_t(OperandKind::StrArrayElement)) ? Form::Normal
                                                                         : Form::Operand;
      case OperandKind::NumMethod:
      case OperandKind::StrMethod:
        return validMethod(v) && ptr == 0 ? Form::Normal : Form::Operand;
      case OperandKind::MathExpression: {
        const auto e = recordAt(v);
        if (!e || ptr != 0) return Form::Operand;
        for (uint8_t op : e->signs)
          if (op > 4) return Form::Expr;
        const uint32_t first = e->vars[0];
        // A first term written as arithmetic would merge into this record.
        if (valid(first) && kindOf(first) == uint8_t(OperandKind::MathExpression) &&
            !named_[first] &&
            (formCache_[first] == kComputingForm || formOf(first) == Form::Normal))
          return Form::Expr;
        return Form::Normal;
      }
      case OperandKind::StrConcatenation: {
        const QMParameters* l = listAt(v);
        if (!l || ptr != 0) return Form::Operand;
        // With at least two parts the text is "a & b". A shorter concatenation has no & form.
        return l->list.size() >= 2 ? Form::Normal : Form::Join;
      }
      default: return Form::Operand;
    }
  }

  // The type the compiler sees for p written where want is wanted: an explicit form (OPERAND,
  // a PARAM's name, #n) is Other.
  Type printedType(uint32_t p, Type want) const {
    // The type the compiler infers for p written in the plain form. structured() needs it so that
    // a statement's operands read back as the comparison kind it stored.
    if (!valid(p) || named_[p]) return Type::Other;
    const Form f = formOf(p);
    if (f == Form::Operand) return Type::Other;
    // Expr is always a number and Join always a text. Anything else takes the type of its kind.
    const Type t = f == Form::Expr ? Type::Number : f == Form::Join ? Type::Text : typeOfKind(kindOf(p));
    if (want != Type::Other && t != want) return Type::Other;
    return t;
  }

  // ---- Writing operands ----

  std::string paramRef(uint32_t p) {
    // PARAM numbers follow first use. Each operand is queued once, so params() defines each one
    // once.
    if (!paramName_[p]) {
      paramName_[p] = ++paramCount_;
      paramQueue_.push_back(p);
    }
    return "param" + std::to_string(paramName_[p]);
  }

  std::string operand(uint32_t p, Type want) { return printed(p, want).text; }

  Printed printed(uint32_t p, Type want) {
    // Out-of-range indices stay raw, named operands become paramN, and everything else is written
    // by its form.
    if (!valid(p)) return {raw(p), kAtom};
    if (named_[p]) return {paramRef(p), kAtom};
    return form(p, want);
  }

  // p itself, as its form says (p is not named).
  Printed form(uint32_t p, Type want) {
    // A plain form of the wrong type for want would be read back as the other type, so it is
    // written as OPERAND instead.
    const Form f = formOf(p);
    const Type t = typeOfKind(kindOf(p));
    if (f == Form::Operand || (f == Form::Normal && want != Type::Other && t != want))
      return {explicitOperand(p), kAtom};
    if (f == Form::Expr) {
      const std::string e = explicitRecord(valueOf(p));
      // An EXPR in a text position, or a JOIN in a number position, is wrapped in an explicit
      // operand so the stored kind survives. For JOIN, substr(4) swaps the word, so "JOIN(a$)"
      // becomes "LIST(a$)".
      return {want == Type::Text ? "OPERAND(6, " + e + ", #0)" : e, kAtom};
    }
    if (f == Form::Join) {
      const std::string j = "JOIN(" + elements(*listAt(valueOf(p)), std::string()) + ")";
      return {want == Type::Number ? "OPERAND(11, LIST" + j.substr(4) + ", #0)" : j, kAtom};
    }
    return normal(p);
  }

  // Elements of a list: per reading (raw positions as #n), operands of any type.
  std::string elements(const QMParameters& l, const std::string& reading) {
    // Positions past the end of reading default to operands. Raw positions are written as #n.
    std::string out;
    for (size_t i = 0; i < l.list.size(); ++i) {
      const uint32_t e = l.list[i];
      const char r = i < reading.size() ? reading[i] : 'x';
      out += (i ? ", " : "") + (rawPosition(r) ? raw(e) : operand(e, Type::Other));
    }
    return out;
  }

  // Callers must have checked the record index. Signs are written as numbers, so terms a, b with
  // sign 2 give "EXPR(a, 2, b)".
  std::string explicitRecord(uint32_t v) {
    const QMMathExpression e = *recordAt(v);
    std::string out = "EXPR(" + operand(e.vars[0], Type::Other);
    for (size_t k = 1; k < e.vars.size(); ++k)
      out += ", " + std::to_string(e.signs[k - 1]) + ", " + operand(e.vars[k], Type::Other);
    return out + ")";
  }

  // OPERAND(kind, value, pointer), each part as the kind reads it.
  std::string explicitOperand(uint32_t p) {
    // The value part falls back to #n whenever its index is out of range for its kind.
    const uint8_t k = kindOf(p);
    const uint32_t v = valueOf(p);
    std::string value = raw(v);
    switch (OperandKind(k)) {
      case OperandKind::NumLiteral:
        if (normalLiteral(p)) value = number(g_.NumberLiterals[v]);
        break;
      case OperandKind::StrLiteral:
        if (normalLiteral(p)) value = quote(g_.StringLiterals[v]);
        break;
      case OperandKind::NumVariable:
      case OperandKind::StrVariable: {
        const bool text = k == uint8_t(OperandKind::StrVariable);
        if (validVar(v, text)) value = varName(v, text);
        break;
      }
      case OperandKind::NumArrayElement:
      case OperandKind::NumArrayRef:
      case OperandKind::StrArrayElement: {
        const bool text = k == uint8_t(OperandKind::StrArrayElement);
        if (validArray(v, text)) value = arrayName(v, text);
        break;
      }
      case OperandKind::NumFunction:
      case OperandKind::NumFunctionCall:
      case OperandKind::StrFunction:
      case OperandKind::StrFunctionCall:
        if (const auto f = functionOf(k, v)) value = f->info->name;
        break;
      case OperandKind::NumMethodCall:
      case OperandKind::NumMethod:
      case OperandKind::StrMethodCall:
      case OperandKind::StrMethod:
        if (validMethod(v)) value = methodNames_[v];
        break;
      case OperandKind::MathExpression:
        if (recordAt(v)) value = explicitRecord(v);
        break;
      case OperandKind::ArgumentList:
      case OperandKind::StrConcatenation:
        if (const QMParameters* l = listAt(v)) value = "LIST(" + elements(*l, std::string()) + ")";
        break;
      default: break;
    }
    return "OPERAND(" + std::to_string(k) + ", " + value + ", " + pointer(p) + ")";
  }

  // The pointer part of an explicit operand.
  std::string pointer(uint32_t p) {
    const uint8_t k = kindOf(p);
    const uint32_t ptr = ptrOf(p);
    switch (OperandKind(k)) {
      case OperandKind::NumFunctionCall:
      case OperandKind::StrFunctionCall:
      case OperandKind::NumMethodCall:
      case OperandKind::StrMethodCall:
        if (isArgumentList(ptr)) return argumentList(p, ptr);
        if (rawPosition(callReading(p, 1, false)[0])) return raw(ptr);
        return operand(ptr, Type::Other);
      case OperandKind::NumArrayElement:
      case OperandKind::StrArrayElement: return operand(ptr, Type::Other);
      default: return raw(ptr);
    }
  }

  // A call's argument list q as ARGS(...), or as an explicit operand when ARGS cannot say it.
  std::string argumentList(uint32_t call, uint32_t q) {
    // ARGS(...) says only "this list with a zero pointer". A bad list index, or a nonzero pointer,
    // is kept through OPERAND(8, ...).
    const QMParameters* l = listAt(valueOf(q));
    if (!l) return "OPERAND(8, " + raw(valueOf(q)) + ", " + raw(ptrOf(q)) + ")";
    const std::string inner = elements(*l, callReading(call, l->list.size(), true));
    if (ptrOf(q) == 0) return "ARGS(" + inner + ")";
    return "OPERAND(8, LIST(" + inner + "), " + raw(ptrOf(q)) + ")";
  }

  // One element of a call or command as its position reads it.
  std::string element(char position, uint32_t e) {
    // Writes one element by its position letter: typed operands, a whole array, variable or array
    // indices, a script name, or the bare number. Any other letter means an operand of any type.
    switch (position) {
      case 'n': return operand(e, Type::Number);
      case 't': return operand(e, Type::Text);
      case 'a': return wholeArray(e);
      case 'v': return validVar(e, false) ? varName(e, false) : raw(e);
      case '#': return validArray(e, false) ? arrayName(e, false) : raw(e);
      case '$': return validArray(e, true) ? arrayName(e, true) : raw(e);
      case 's': return scriptName(e);
      case 'r': return std::to_string(e);
      default: return operand(e, Type::Other);
    }
  }

  // For an 'a' position. Only a text array element or a number array reference with a zero pointer
  // and a valid index is written as the array's name.
  std::string wholeArray(uint32_t p) {
    if (!valid(p)) return raw(p);
    if (named_[p]) return paramRef(p);
    const uint8_t k = kindOf(p);
    const bool text = k == uint8_t(OperandKind::StrArrayElement);
    if ((text || k == uint8_t(OperandKind::NumArrayRef)) && ptrOf(p) == 0 &&
        validArray(valueOf(p), text))
      return arrayName(valueOf(p), text);
    return explicitOperand(p);
  }

  // Called only when formOf(p) is Normal. That form already proved the indices used here to be in
  // range.
  Printed normal(uint32_t p) {
    const uint8_t k = kindOf(p);
    const uint32_t v = valueOf(p), ptr = ptrOf(p);
    switch (OperandKind(k)) {
      case OperandKind::NumLiteral: return {number(g_.NumberLiterals[v]), kAtom};
      case OperandKind::StrLiteral: return {quote(g_.StringLiterals[v]), kAtom};
      case OperandKind::NumVariable: return {varName(v, false), kAtom};
      case OperandKind::StrVariable: return {varName(v, true), kAtom};
      case OperandKind::NumFunction:
      case OperandKind::StrFunction: return {functionOf(k, v)->info->name, kAtom};
      case OperandKind::NumArrayElement:
      case OperandKind::StrArrayElement:
        return {arrayName(v, k == uint8_t(OperandKind::StrArrayElement)) + "(" +
                    operand(ptr, Type::Number) + ")",
                kAtom};
      case OperandKind::NumMethod: return {methodNames_[v] + "()", kAtom};
      case OperandKind::StrMethod: return {methodNames_[v] + "$()", kAtom};
      case OperandKind::NumFunctionCall:
      case OperandKind::StrFunctionCall:
      case OperandKind::NumMethodCall:
      case OperandKind::StrMethodCall: return {call(p), kAtom};
      case OperandKind::MathExpression: return arithmetic(*recordAt(v));
      case OperandKind::StrConcatenation: {
        const QMParameters& l = *listAt(v);
        std::string out;
        for (size_t i = 0; i < l.list.size(); ++i) {
          // Parts that are themselves concatenations get parentheses, so nested lists stay
          // separate when read back.
          const Printed piece = printed(l.list[i], Type::Text);
          out += (i ? " & " : "") + (piece.prec == kConcat ? "(" + piece.text + ")" : piece.text);
        }
        return {out, kConcat};
      }
      default: return {explicitOperand(p), kAtom};
    }
  }

  // Writes Name(...). A single argument is typed by the method's first formal, or by the
  // function's first position.
  std::string call(uint32_t p) {
    const uint8_t k = kindOf(p);
    const uint32_t v = valueOf(p), ptr = ptrOf(p);
    const bool method = k == uint8_t(OperandKind::NumMethodCall) || k == uint8_t(OperandKind::StrMethodCall);
    const std::string name = method ? methodNames_[v] + (k == uint8_t(OperandKind::StrMethodCall) ? "$" : "")
                                    : std::string(functionOf(k, v)->info->name);
    if (!isArgumentList(ptr)) {
      const char position = callReading(p, 1, false)[0];
      if (method)
        return name + "(" + operand(ptr, formalType(v, 0)) + ")";
      return name + "(" + element(position, ptr) + ")";
    }
    const QMParameters& l = *listAt(valueOf(ptr));
    const size_t count = l.list.size();
    bool plain;
    if (method) {
      // A method's list is written bare only with two or more elements matching its formals. A
      // one-element list goes through ARGS, because Name(x) would read back as a single argument.
      plain = count >= 2 && count == formalCount(v);
    } else {
      const FunctionInfo& f = *functionOf(k, v)->info;
      const Arity a = arityOf(f.shape);
      // A function's list is written bare when the count fits the shape and the function takes
      // lists: always for List, and only from two elements for Both.
      plain = count >= a.min && count <= a.max &&
              (f.form == FunctionForm::List || (f.form == FunctionForm::Both && count >= 2));
    }
    if (!plain) return name + "(" + argumentList(p, ptr) + ")";
    const std::string r = callReading(p, count, true);
    std::string out = name + "(";
    for (size_t i = 0; i < count; ++i) {
      const uint32_t e = l.list[i];
      out += (i ? ", " : "") + (method ? operand(e, formalType(v, i)) : element(r[i], e));
    }
    return out + ")";
  }

  // A method's formal parameter takes a text when it is a text variable, else a number.
  Type formalType(uint32_t m, size_t i) const {
    const auto& formals = g_.Methods[m]->ParamsArr;
    if (i >= formals.size()) return Type::Other;
    return valid(formals[i]) && kindOf(formals[i]) == uint8_t(OperandKind::StrVariable)
               ? Type::Text
               : Type::Number;
  }

  // A record in infix: the operators' precedence is respected by parentheses around the part
  // already written whenever a tighter operator follows; a compound right term is parenthesized
  // unless it binds tighter than its operator.
  Printed arithmetic(const QMMathExpression& e) {
    // Trace of vars x, y, z with signs +, *: after "x + y" the lowest precedence is Sum. The
    // following * binds tighter, so the text becomes "(x + y) * z". A right term at or below its
    // operator's precedence is parenthesized. So "a * (b * c)" keeps its nested record instead of
    // flattening.
    static const char* const kOps[] = {" + ", " - ", " * ", " / ", " \\ "};
    Printed first = printed(e.vars[0], Type::Number);
    std::string out = first.text;
    int lowest = first.prec;
    for (size_t k = 1; k < e.vars.size(); ++k) {
      const uint8_t op = e.signs[k - 1];
      const int prec = op <= 1 ? kSum : kProduct;
      if (lowest < prec) {
        out = "(" + out + ")";
        lowest = kAtom;
      }
      const Printed right = printed(e.vars[k], Type::Number);
      out += kOps[op];
      out += right.prec <= prec ? "(" + right.text + ")" : right.text;
      lowest = std::min(lowest, prec);
    }
    return {out, lowest};
  }

  // ---- Scripts ----

  void analyseScripts() {
    // Decides which scripts are written in place as blocks and numbers the others as SCRIPTs in
    // the order they are first met. A script goes in place when it is referenced once, from a
    // position that can hold a block, and not too deep.
    const size_t n = g_.GameScripts.size();
    refCount_.assign(n, 0);
    inlinable_.assign(n, true);
    inline_.assign(n, false);
    scriptName_.assign(n, 0);
    // References, a SELECT's consecutive cases of one script counting once; a reference from a
    // command written as COMMAND (or a script-valued parameter) needs the script named.
    forEachRoot([&](uint32_t s) {
      if (validScript(s)) ++refCount_[s];
    });
    for (uint32_t s = 1; s < n; ++s) {
      const QMScript& script = g_.GameScripts[s];
      uint32_t last = 0;
      size_t lastCommand = SIZE_MAX;
      scriptReferences(s, [&](size_t i, size_t k, uint32_t t) {
        // Script positions of a SELECT are the odd ones. A run of equal scripts there counts once,
        // because selectStatement merges them into one CASE a, b block. The default sits at an
        // even index and always counts.
        const bool pair = script.commands[i] == uint16_t(Cmd::Select) && k % 2 == 1;
        const bool sameCase = pair && lastCommand == i && last == t;
        lastCommand = pair ? i : SIZE_MAX;
        last = t;
        if (!validScript(t)) return;
        // A reference from a command that is not written as IF, SELECT or FOR cannot be a block,
        // so that script must be named.
        const bool blocks = structured(script.commands[i], *listAt(script.params[i]));
        if (!blocks) inlinable_[t] = false;
        if (!sameCase) ++refCount_[t];
      });
    }
    // Written in place: met once, where a block can stand, not too deep.
    std::deque<uint32_t> namedQueue;
    // Numbers a script and queues it, so its own references are walked later in naming order.
    const auto name = [&](uint32_t t) {
      if (!validScript(t) || scriptName_[t] || inline_[t]) return;
      scriptName_[t] = ++scriptCount_;
      namedQueue.push_back(t);
    };
    std::function<void(uint32_t, int)> walk = [&](uint32_t s, int depth) {
      scriptReferences(s, [&](size_t, size_t, uint32_t t) {
        if (!validScript(t)) return;
        // Nesting beyond kMaxInlineDepth makes the script a named one, and the walk of a named
        // script starts again at depth 0.
        if (refCount_[t] == 1 && inlinable_[t] && depth < kMaxInlineDepth && !inline_[t] &&
            !scriptName_[t]) {
          inline_[t] = true;
          walk(t, depth + 1);
        } else {
          name(t);
        }
      });
    };
    forEachRoot([&](uint32_t s) {
      if (!validScript(s)) return;
      // A root is written in place when it is referenced once. Every root position (event, button,
      // area, method, menu item) can hold a block.
      if (refCount_[s] == 1 && !inline_[s] && !scriptName_[s]) {
        inline_[s] = true;
        walk(s, 1);
      } else {
        name(s);
      }
    });
    // Walks the named scripts first in, first out. Scripts they name are appended and walked in
    // turn.
    const auto drain = [&] {
      while (!namedQueue.empty()) {
        const uint32_t s = namedQueue.front();
        namedQueue.pop_front();
        walk(s, 0);
      }
    };
    drain();
    // Scripts no root reaches are named in index order. Each is drained right away, so the scripts
    // it names follow it.
    for (uint32_t s = 1; s < n; ++s) {
      if (!inline_[s] && !scriptName_[s]) {
        name(s);
        drain();
      }
    }
  }

  // An unnamed or invalid script is written as #n.
  std::string scriptName(uint32_t s) const {
    if (!validScript(s) || !scriptName_[s]) return raw(s);
    return "Script" + std::to_string(scriptName_[s]);
  }

  // "RUN name" for a block position that is not written in place.
  std::string runReference(uint32_t s) const {
    return "RUN " + (validScript(s) && scriptName_[s] ? scriptName(s) : raw(s));
  }

  bool writtenInPlace(uint32_t s) const { return validScript(s) && inline_[s]; }

  // The command's IF, SELECT or FOR is written as a statement (its scripts as blocks).
  bool structured(uint16_t code, const QMParameters& l) const {
    // An IF needs 5 or 6 elements: left operand, operator 1 to 6, right operand, kind, then-script
    // and an optional else-script. Kind 0 compares numbers and kind 2 compares texts, and texts
    // allow only operators 1 and 2. At least one side must read as the kind's type so the compiler
    // infers it.
    const std::span<const uint32_t> x = l.list;
    switch (Cmd(code)) {
      case Cmd::If:
      case Cmd::If2: {
        if (x.size() != 5 && x.size() != 6) return false;
        const uint32_t op = x[1], kind = x[3];
        if (op < 1 || op > 6 || (kind != 0 && kind != 2) || (kind == 2 && op > 2)) return false;
        const Type t = kind == 0 ? Type::Number : Type::Text;
        return printedType(x[0], t) == t || printedType(x[2], t) == t;
      }
      case Cmd::Select: {
        // SELECT kind 0 is number and 1 is text. The selector must read as that type.
        if (x.size() < 2 || x[1] > 1) return false;
        const Type t = x[1] == 1 ? Type::Text : Type::Number;
        return printedType(x[0], t) == t;
      }
      // FOR: a number variable index, from, to, and the body script.
      case Cmd::For: return x.size() == 4 && validVar(x[0], false);
      default: return false;
    }
  }

  void line(int indent, const std::string& text) {
    // Two spaces per indent level.
    out_.append(size_t(indent) * 2, ' ');
    out_ += text;
    out_ += '\n';
  }

  // A block's statements at indent.
  void block(uint32_t s, int indent) {
    if (!validScript(s)) return;
    const QMScript& script = g_.GameScripts[s];
    for (size_t i = 0; i < script.commands.size(); ++i) {
      const uint32_t listIndex = i < script.params.size() ? script.params[i] : 0;
      const QMParameters* l = listAt(listIndex);
      // A parameter list index out of range is kept as COMMAND ... LIST #n.
      if (!l) {
        line(indent, generic(script.commands[i], {}) + " LIST " + raw(listIndex));
        continue;
      }
      statement(script.commands[i], *l, indent);
    }
  }

  // A block position: in place after a header line, or RUN on the header's line.
  void blockAfter(const std::string& header, uint32_t s, int indent, const std::string& end) {
    // In place: header, indented block, end line. Otherwise the header ends with RUN.
    if (writtenInPlace(s)) {
      line(indent, header);
      block(s, indent + 1);
      line(indent, end);
    } else {
      line(indent, header + " " + runReference(s));
    }
  }

  // The one statement of a one-line IF's part, or "" when the part needs lines.
  std::string simplePart(uint32_t s) {
    // A part not written in place becomes its RUN reference. Otherwise the single statement is
    // written into out_ and cut back out. A statement that takes more than one line, or any
    // structured one, cannot stand on one IF line.
    if (!writtenInPlace(s)) return runReference(s);
    const QMScript& script = g_.GameScripts[s];
    if (script.commands.size() != 1 || script.params.empty()) return {};
    const QMParameters* l = listAt(script.params[0]);
    if (!l || structured(script.commands[0], *l)) return {};
    const size_t mark = out_.size();
    statement(script.commands[0], *l, 0);
    std::string text = out_.substr(mark);
    out_.resize(mark);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text.find('\n') == std::string::npos ? text : std::string();
  }

  void ifStatement(uint16_t code, std::span<const uint32_t> x, int indent, bool elseIf) {
    static const char* const kOps[] = {"", " <> ", " = ", " > ", " < ", " >= ", " <= "};
    const Type t = x[3] == 0 ? Type::Number : Type::Text;
    const std::string head = std::string(elseIf ? "ELSEIF " : code == uint16_t(Cmd::If2) ? "IF2 " : "IF ") +
                             operand(x[0], t) + kOps[x[1]] + operand(x[2], t) + " THEN";
    const bool hasElse = x.size() == 6;
    if (!elseIf) {
      const std::string thenPart = simplePart(x[4]);
      const std::string elsePart = hasElse ? simplePart(x[5]) : std::string();
      // The one-line form is used only when both parts fit. An ELSEIF always uses lines.
      if (!thenPart.empty() && (!hasElse || !elsePart.empty())) {
        line(indent, head + " " + thenPart + (hasElse ? " ELSE " + elsePart : ""));
        return;
      }
    }
    line(indent, head);
    thenBlock(x[4], indent);
    if (hasElse) {
      const uint32_t e = x[5];
      // An in-place else block holding only a structured IF is folded into ELSEIF, and that IF's
      // own else carries the chain on. IF2 is not folded.
      const std::optional<QMScript> inner =
          writtenInPlace(e) ? std::optional(g_.GameScripts[e]) : std::nullopt;
      const QMParameters* l =
          inner && inner->commands.size() == 1 && !inner->params.empty() ? listAt(inner->params[0]) : nullptr;
      if (l && inner->commands[0] == uint16_t(Cmd::If) && structured(inner->commands[0], *l)) {
        ifStatement(inner->commands[0], l->list, indent, true);
      } else if (writtenInPlace(e)) {
        line(indent, "ELSE");
        block(e, indent + 1);
      } else {
        line(indent, "ELSE " + runReference(e));
      }
    }
    // The END IF closes the whole ELSEIF chain: only the chain's head writes it.
    if (!elseIf) line(indent, "END IF");
  }

  void thenBlock(uint32_t s, int indent) {
    if (writtenInPlace(s))
      block(s, indent + 1);
    else
      line(indent + 1, runReference(s));
  }

  void selectStatement(std::span<const uint32_t> x, int indent) {
    const Type t = x[1] == 1 ? Type::Text : Type::Number;
    line(indent, "SELECT CASE " + operand(x[0], t));
    // u is the last index. For example, 7 elements give cases at 2/3 and 4/5 and a default at 6; 6
    // elements give the same cases and no default.
    const size_t u = x.size() - 1;
    size_t j = 2;
    while (j + 1 <= u) {
      // Consecutive cases of one script share its block: CASE a, b.
      std::string values = operand(x[j], t);
      const uint32_t body = x[j + 1];
      // Only valid scripts are merged, so raw references stay as separate cases.
      while (j + 3 <= u && x[j + 3] == body && validScript(body)) {
        j += 2;
        values += ", " + operand(x[j], t);
      }
      line(indent, "CASE " + values);
      thenBlock(body, indent);
      j += 2;
    }
    if (u >= 2 && u % 2 == 0) {
      line(indent, "CASE ELSE");
      thenBlock(x[u], indent);
    }
    line(indent, "END SELECT");
  }

  // Tries the forms in order: a structured statement, an assignment or other short form, the
  // command or method by name with its positions, and finally the generic COMMAND form that can
  // say anything.
  void statement(uint16_t code, const QMParameters& l, int indent) {
    const std::span<const uint32_t> x = l.list;
    if (structured(code, l)) {
      if (code == uint16_t(Cmd::Select)) return selectStatement(x, indent);
      if (code == uint16_t(Cmd::For)) {
        line(indent, "FOR " + varName(x[0], false) + " = " + operand(x[1], Type::Number) +
                         " TO " + operand(x[2], Type::Number));
        thenBlock(x[3], indent);
        line(indent, "NEXT");
        return;
      }
      return ifStatement(code, x, indent, false);
    }
    if (const std::string s = sugar(code, x); !s.empty()) return line(indent, s);
    if (code >= kFirstMethodCode) {
      const uint32_t m = code - kFirstMethodCode;
      // A method statement by name needs exactly as many arguments as the method has formals.
      if (validMethod(m) && x.size() == formalCount(m)) {
        std::string out = methodNames_[m];
        for (size_t i = 0; i < x.size(); ++i)
          out += (i ? ", " : " ") + operand(x[i], formalType(m, i));
        return line(indent, out);
      }
    } else if (const CommandInfo* c = findCommand(code)) {
      const Arity a = arityOf(c->shape);
      // A reserved name, or a count outside the shape's arity, falls back to COMMAND.
      if (!isReserved(c->name) && x.size() >= a.min && x.size() <= a.max) {
        const std::string r = positionsFor(c->shape, x.size());
        std::string out = c->name;
        for (size_t i = 0; i < x.size(); ++i) out += (i ? ", " : " ") + element(r[i], x[i]);
        return line(indent, out);
      }
    }
    line(indent, generic(code, x));
  }

  // Assignments, RETURN, EXIT FOR and DIM, or "" when the command is not written that way.
  std::string sugar(uint16_t code, std::span<const uint32_t> x) {
    // Allows only left sides the compiler reads back as the same assignment. A number variable is
    // left out, because "varN = ..." is how SetNumberVariable is written. Sprite coordinates count
    // only with a single argument.
    const auto target = [&](uint32_t p, bool text) {
      if (!valid(p) || named_[p] || formOf(p) != Form::Normal) return false;
      const uint8_t k = kindOf(p);
      const uint32_t v = valueOf(p);
      if (text)
        return k == uint8_t(OperandKind::StrVariable) || k == uint8_t(OperandKind::StrArrayElement) ||
               (k == uint8_t(OperandKind::StrFunction) && v == uint32_t(StrFn0::WindowTitle));
      return k == uint8_t(OperandKind::NumArrayElement) ||
             (k == uint8_t(OperandKind::NumFunction) &&
              (v == uint32_t(NumFn0::WindowTop) || v == uint32_t(NumFn0::WindowLeft) ||
               v == uint32_t(NumFn0::CurrentCard))) ||
             (k == uint8_t(OperandKind::NumFunctionCall) && !isArgumentList(ptrOf(p)) &&
              (v == uint32_t(NumFn::SpriteX) || v == uint32_t(NumFn::SpriteY)));
    };
    switch (Cmd(code)) {
      case Cmd::SetNumberVariable:
        if (x.size() == 2 && validVar(x[0], false))
          return varName(x[0], false) + " = " + operand(x[1], Type::Number);
        break;
      case Cmd::SetNumber:
        if (x.size() == 2 && target(x[0], false))
          return operand(x[0], Type::Other) + " = " + operand(x[1], Type::Number);
        break;
      case Cmd::SetString:
        if (x.size() == 2 && target(x[0], true))
          return operand(x[0], Type::Other) + " = " + operand(x[1], Type::Text);
        break;
      case Cmd::Return:
        if (x.empty()) return "RETURN";
        // RETURN takes an operand of any type.
        if (x.size() == 1) return "RETURN " + operand(x[0], Type::Other);
        break;
      case Cmd::ExitFor:
        if (x.empty()) return "EXIT FOR";
        break;
      case Cmd::DimNumberArray:
      case Cmd::DimStringArray:
      case Cmd::ResizeNumberArray:
      case Cmd::ResizeStringArray: {
        const bool text = Cmd(code) == Cmd::DimStringArray || Cmd(code) == Cmd::ResizeStringArray;
        const bool resize = Cmd(code) == Cmd::ResizeNumberArray || Cmd(code) == Cmd::ResizeStringArray;
        if (x.size() == 2 && validArray(x[0], text))
          return std::string(resize ? "REDIM " : "DIM ") + arrayName(x[0], text) + "(" +
                 operand(x[1], Type::Number) + ")";
        break;
      }
      default: break;
    }
    return {};
  }

  std::string generic(uint16_t code, std::span<const uint32_t> x) {
    std::string out = "COMMAND ";
    // The command's name comes from the table, else from the method, else the raw code. Script
    // positions are written as RUN ScriptN.
    const uint32_t m = code >= kFirstMethodCode ? code - kFirstMethodCode : 0;
    if (const CommandInfo* c = findCommand(code)) out += c->name;
    else if (code >= kFirstMethodCode && validMethod(m)) out += methodNames_[m];
    else out += raw(code);
    const std::string r = commandReading(code, x.size());
    for (size_t i = 0; i < x.size(); ++i) {
      std::string e;
      if (r[i] == 's') e = validScript(x[i]) ? "RUN " + scriptName(x[i]) : raw(x[i]);
      else if (rawPosition(r[i])) e = raw(x[i]);
      else e = operand(x[i], Type::Other);
      out += (i ? ", " : " ") + e;
    }
    return out;
  }

  // ---- The declarations ----

  void settings() {
    // Only settings that differ from their defaults are written; FirstCard defaults to 1.
    line(0, "GAME " + quote(g_.thegamename));
    if (!g_.AboutTXT.empty()) line(1, "About " + quote(g_.AboutTXT));
    if (g_.WindowSize != 0) line(1, "WindowSize " + std::to_string(g_.WindowSize));
    if (g_.begincard != 1) line(1, "FirstCard " + std::to_string(g_.begincard));
    const std::pair<bool, const char*> flags[] = {
        {g_.Centered, "Centered"},         {g_.HideDesk, "HideDesktop"},
        {g_.Fullscreen, "FullScreen"},     {g_.HasNewMenu, "NewGameMenu"},
        {g_.HasOpenSaveMenus, "OpenSaveMenus"}, {g_.hidetitlebar, "HideTitleBar"},
        {g_.hidemenubar, "HideMenuBar"}};
    for (const auto& [on, word] : flags)
      if (on) line(1, word);
    // The menu name is kept even when the game menu is off.
    if (g_.HasGameMenu) line(1, "GameMenu " + quote(g_.GameMenuName));
    else if (!g_.GameMenuName.empty()) line(1, "GameMenuTitle " + quote(g_.GameMenuName));
    line(0, "END GAME");
  }

  void declarationLines(const char* word, size_t count, const std::function<std::string(uint32_t)>& name) {
    // Ten names per declaration line.
    for (size_t i = 0; i < count; i += 10) {
      std::string text = word;
      for (size_t k = i; k < count && k < i + 10; ++k)
        text += (k == i ? " " : ", ") + name(uint32_t(k));
      line(0, text);
    }
  }

  void declarations() {
    const size_t before = out_.size();
    out_ += '\n';
    declarationLines("VAR", g_.NumberVariables.size(), [&](uint32_t i) { return varName(i, false); });
    declarationLines("VAR", g_.StringVariables.size(), [&](uint32_t i) { return varName(i, true); });
    declarationLines("ARRAY", g_.NumberArrays.size(), [&](uint32_t i) { return arrayName(i, false); });
    declarationLines("ARRAY", g_.StringArrays.size(), [&](uint32_t i) { return arrayName(i, true); });
    // Drops the blank line when nothing was declared.
    if (out_.size() == before + 1) out_.resize(before);
  }

  void library() {
    // Index 0 of sprites and sounds is skipped. The blank line is written only when there is at
    // least one entry.
    if (game_.Sprites.size() > 1 || game_.Sounds.size() > 1) out_ += '\n';
    for (size_t i = 1; i < game_.Sprites.size(); ++i) {
      const QMSprite& s = *game_.Sprites[i];
      std::string text = "SPRITE " + quote(s.Name) + " PICTURE " + quote(s.PictureFile);
      if (!s.MaskFile.empty()) text += " MASK " + quote(s.MaskFile);
      if (s.scrambled) text += " SCRAMBLED";
      if (s.ScrambleKey != 0) text += " KEY " + std::to_string(s.ScrambleKey);
      line(0, text);
    }
    for (size_t i = 1; i < game_.Sounds.size(); ++i) {
      const QMSound& s = *game_.Sounds[i];
      line(0, "SOUND " + quote(s.name) + " FILE " + quote(s.fileName));
    }
  }

  void event(int slot, uint32_t s, bool card, int indent) {
    // Zero means the slot has no script.
    if (s == 0) return;
    const SlotInfo* info = eventOfSlot(slot, card);
    // A slot with no known event name is written as ON SLOT n.
    const std::string head = "ON " + (info ? std::string(info->name) : "SLOT " + std::to_string(slot));
    if (indent == 0) out_ += '\n';
    blockAfter(head, s, indent, "END ON");
  }

  void globalEvents() {
    for (size_t slot = 0; slot < g_.CompiledGlobalScripts.size(); ++slot)
      event(int(slot), g_.CompiledGlobalScripts[slot], false, 0);
  }

  // Starts with " SOUND". cards() strips those six characters and writes "Sound" instead, so "
  // SOUND \"x\" WAIT" becomes the card line Sound "x" WAIT.
  std::string soundAttributes(const std::string& name, bool wait, bool loop) {
    if (name.empty() && !wait && !loop) return {};
    return " SOUND " + quote(name) + (wait ? " WAIT" : "") + (loop ? " LOOP" : "");
  }

  std::string menuAttribute(bool doIt, int64_t value) {
    if (doIt) {
      const NamedValue* v = namedValueOf(menuActions(), int(value));
      return " MENU " + (v ? std::string(v->name) : std::to_string(value));
    }
    // With the menu off, a nonzero stored code is still kept, as MENUCODE.
    return value != 0 ? " MENUCODE " + std::to_string(value) : std::string();
  }

  // The script of a button, click area or menu item at the end of its line.
  void itemScript(const std::string& head, uint32_t s, const std::string& end) {
    // No script: the header line alone.
    if (s == 0) return line(1, head);
    if (writtenInPlace(s)) {
      line(1, head + " DO");
      block(s, 2);
      line(1, end);
    } else {
      line(1, head + " " + runReference(s));
    }
  }

  void cardText(const std::string& rtf) {
    if (rtf.empty()) return;
    // Text that cannot stand as a block is written quoted on one line.
    if (!blockable(rtf)) return line(1, "TEXT RTF " + quote(rtf));
    line(1, "TEXT RTF");
    size_t start = 0;
    while (start <= rtf.size()) {
      size_t end = rtf.find('\n', start);
      if (end == std::string::npos) end = rtf.size();
      const std::string_view l = std::string_view(rtf).substr(start, end - start);
      // An empty line is written as a bare newline, so no line ends in the indent's blanks.
      if (l.empty()) out_ += '\n';
      else line(1, std::string(l));
      start = end + 1;
    }
    line(1, "END TEXT");
  }

  void cards() {
    for (size_t c = 1; c < game_.Cards.size(); ++c) {
      const QMCard& card = *game_.Cards[c];
      out_ += '\n';
      // Cards are named by their index.
      line(0, "CARD Card" + std::to_string(c));
      if (!card.PictureFile.empty()) line(1, "Picture " + quote(card.PictureFile));
      if (card.BGColor != 0) line(1, "Color " + hex(card.BGColor, 6));
      if (card.FramePict) line(1, "FramePicture");
      if (card.FrameTxt) line(1, "FrameText");
      if (card.WidePicture) line(1, "WidePicture");
      if (card.DoPlaySound) line(1, "DoPlaySound");
      if (card.PaintBehavior != 0) {
        const NamedValue* v = namedValueOf(paintModes(), int(card.PaintBehavior));
        line(1, "PaintMode " + (v ? std::string(v->name) : std::to_string(card.PaintBehavior)));
      }
      if (const std::string s = soundAttributes(card.PlaySound, card.SoundWaitFinished, card.SoundLooping);
          !s.empty())
        line(1, "Sound" + s.substr(6));
      cardText(card.RTFText);
      for (size_t slot = 0; slot < card.CompiledScripts.size(); ++slot)
        event(int(slot), card.CompiledScripts[slot], true, 1);
      // At most 8 buttons, the same cap forEachRoot uses.
      for (int64_t b = 1; b <= card.NumButtons && b <= 8; ++b) {
        const QMButton& button = *card.Buttons[size_t(b)];
        std::string head = "BUTTON " + quote(button.Caption);
        if (button.GoToCard != 0) head += " GOTO " + std::to_string(button.GoToCard);
        head += menuAttribute(button.DoTheMenu, button.Domenu);
        head += soundAttributes(button.PlaySound, button.SoundWaitFinished, button.soundlooping);
        if (button.Bold) head += " BOLD";
        if (button.Italic) head += " ITALIC";
        if (button.Underline) head += " UNDERLINE";
        if (!button.Enabled) head += " DISABLED";
        if (!button.Visible) head += " HIDDEN";
        itemScript(head, button.CompiledScript, "END BUTTON");
      }
      for (size_t a = 1; a < card.ClickAreas.size(); ++a) {
        const QMClickArea& area = *card.ClickAreas[a];
        std::string head = "CLICKAREA AT " + std::to_string(area.left) + ", " +
                           std::to_string(area.top) + " SIZE " + std::to_string(area.width) +
                           ", " + std::to_string(area.height);
        if (area.gotocard != 0) head += " GOTO " + std::to_string(area.gotocard);
        head += menuAttribute(area.dothemenu, area.domenu);
        head += soundAttributes(area.playSound, area.SoundWaitFinished, area.soundlooping);
        if (area.Invert) head += " INVERT";
        if (area.DoOnDown) head += " ONDOWN";
        if (!area.enabled) head += " DISABLED";
        itemScript(head, area.CompiledScript, "END CLICKAREA");
      }
      line(0, "END CARD");
    }
  }

  // A formal parameter is written as a variable name only when it is a plain, unnamed variable.
  // Otherwise it is written as paramN or an explicit operand.
  std::string formal(uint32_t p) {
    if (!valid(p)) return raw(p);
    if (named_[p]) return paramRef(p);
    const uint8_t k = kindOf(p);
    if ((k == uint8_t(OperandKind::NumVariable) || k == uint8_t(OperandKind::StrVariable)) &&
        formOf(p) == Form::Normal)
      return varName(valueOf(p), k == uint8_t(OperandKind::StrVariable));
    return explicitOperand(p);
  }

  void methods() {
    for (size_t m = 1; m < g_.Methods.size(); ++m) {
      if (!g_.Methods[m]) continue;
      const QMMethod& method = *g_.Methods[m];
      std::string head = "METHOD " + methodNames_[m];
      // NAME keeps the stored name when the written identifier differs from it.
      if (methodNames_[m] != method.Name) head += " NAME " + quote(method.Name);
      head += "(";
      for (size_t i = 0; i < method.ParamsArr.size(); ++i)
        head += (i ? ", " : "") + formal(method.ParamsArr[i]);
      head += ")";
      if (method.ReturnType != 0) head += " TYPE " + std::to_string(method.ReturnType);
      out_ += '\n';
      if (method.compiledScript == 0) {
        // A method without a script keeps its zero reference as RUN #0.
        line(0, head + " RUN #0");
        continue;
      }
      blockAfter(head, method.compiledScript, 0, "END METHOD");
    }
  }

  void menuItems() {
    if (!g_.GameMenuItems.empty()) out_ += '\n';
    for (const QMGameMenuItem& item : g_.GameMenuItems) {
      std::string head = "MENUITEM " + quote(item.text);
      if (!item.shortcut.empty()) head += " KEY " + quote(item.shortcut);
      if (item.compiledScript == 0) {
        line(0, head);
        continue;
      }
      if (writtenInPlace(item.compiledScript)) {
        line(0, head + " DO");
        block(item.compiledScript, 1);
        line(0, "END MENUITEM");
      } else {
        line(0, head + " " + runReference(item.compiledScript));
      }
    }
  }

  void namedScripts() {
    // Script numbers 1 to scriptCount_ each belong to exactly one script, so byName is fully
    // filled. Scripts are written in naming order.
    std::vector<uint32_t> byName(scriptCount_ + 1, 0);
    for (uint32_t s = 1; s < scriptName_.size(); ++s)
      if (scriptName_[s]) byName[scriptName_[s]] = s;
    for (uint32_t k = 1; k <= scriptCount_; ++k) {
      out_ += '\n';
      line(0, "SCRIPT Script" + std::to_string(k));
      block(byName[k], 1);
      line(0, "END SCRIPT");
    }
  }

  // Definitions of the operands written by name, each once; writing one may name more.
  void params() {
    if (!paramQueue_.empty()) out_ += '\n';
    // Writing a definition can queue further PARAMs, so the loop indexes and rereads the size.
    // Calling form(), not printed(), writes the operand itself rather than its own paramN. A cycle
    // shows up as paramN inside its own definition.
    for (size_t i = 0; i < paramQueue_.size(); ++i) {
      const uint32_t p = paramQueue_[i];
      line(0, "PARAM param" + std::to_string(paramName_[p]) + " = " + form(p, Type::Other).text);
    }
  }

  const GameData& game_;
  const GameGlobals& g_;
  std::string out_;
  std::vector<std::string> methodNames_;
  std::vector<uint32_t> scriptOrder_;
  std::vector<bool> named_;
  // Cache markers lying outside the values of Form.
  static constexpr uint8_t kUnknownForm = 0xFF, kComputingForm = 0xFE;
  // Filled lazily by the const formOf, hence mutable.
  mutable std::vector<uint8_t> formCache_;
  // 0 means the operand has no PARAM number yet.
  std::vector<uint32_t> paramName_;
  std::vector<uint32_t> paramQueue_;
  uint32_t paramCount_ = 0;
  std::vector<uint32_t> refCount_;
  std::vector<bool> inlinable_;
  std::vector<bool> inline_;
  // 0 means the script is not named. The nonzero values run from 1 to scriptCount_.
  std::vector<uint32_t> scriptName_;
  uint32_t scriptCount_ = 0;
};

}  // namespace

std::string decompile(const GameData& game) { return Decompiler(game).run(); }

}  // namespace qm::authoring
