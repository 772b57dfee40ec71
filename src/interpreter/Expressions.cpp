// Operand evaluation: NewMath (numbers) and NewProcessString (texts).
#include <array>
#include <cmath>
#include <utility>

#include "interpreter/Interpreter.h"
#include "interpreter/NestingGuard.h"
#include "script/Numbers.h"

namespace qm {

namespace {

constexpr const char* kArrayOutOfBounds = "Array out of bounds.";

// Element number e (1-based) as a 0-based index, or -1 when it is outside 0..size-1.
int64_t elementIndex(double e, std::size_t size) {
  const int64_t i = truncToInt64(e - 1);
  return (i < 0 || static_cast<uint64_t>(i) >= size) ? -1 : i;
}

}  // namespace

double Interpreter::newMathOther(const OperandRec& op) {
  const uint32_t v = op.value;
  switch (static_cast<OperandKind>(op.kind)) {
    case OperandKind::NumLiteral: return fastAt(g_.NumberLiterals, v);
    case OperandKind::NumVariable: return fastAt(g_.NumberVariables, v);
    case OperandKind::NumFunction: return NumFnNoParams(v);
    case OperandKind::NumFunctionCall: {
      NestingGuard guard(*this);
      return NumFnWithParams(v, op.ptr);
    }
    case OperandKind::NumArrayElement: {
      NestingGuard guard(*this);
      return numArrayElement(v, op.ptr);
    }
    case OperandKind::NumMethodCall: return numMethodCall(op);
    case OperandKind::MathExpression: return mathExpression(v);
    case OperandKind::NumMethod: {
      NestingGuard guard(*this);
      return callNumberMethod(v, {});
    }
    default: return 0;  // texts, argument lists, whole arrays: never converted
  }
}

inline double Interpreter::numMethodCall(const OperandRec& op) {
  NestingGuard guard(*this);
  const List arguments = Arguments(op.ptr);
  return callNumberMethod(op.value, arguments);
}

namespace {

inline double applyOperator(uint8_t sign, double r, double x) {
  if (sign == 0) return r + x;
  if (sign == 2) return r * x;
  if (sign == 1) return r - x;
  if (sign == 3) return r / x;
  if (sign == 4) return integerDivide(r, x);
  return r;  // any other operator: the term was evaluated for its effects only
}

// The operators 0 to 4 (+ - * / \) with the operator fixed, for the fixed forms.
constexpr uint8_t kOperators = 5;
template <uint8_t Sign>
double apply(double r, double x) {
  return applyOperator(Sign, r, x);
}

}  // namespace

// The fixed forms of variables and literals: one, two or three terms with their operators
// compiled in (no loop, no operator test), and the loop for longer ones.
struct Interpreter::LeafForms {
  static double one(std::span<const TermRec> t) { return *t[0].value; }
  template <uint8_t A>
  static double two(std::span<const TermRec> t) {
    return apply<A>(*t[0].value, *t[1].value);
  }
  template <uint8_t A, uint8_t B>
  static double three(std::span<const TermRec> t) {
    return apply<B>(apply<A>(*t[0].value, *t[1].value), *t[2].value);
  }
  static double any(std::span<const TermRec> t) {
    double r = *t[0].value;
    for (const TermRec& x : t.subspan(1)) r = applyOperator(x.sign, r, *x.value);
    return r;
  }
  // Closed expressions: a term is a leaf or a nested closed expression, read through its form.
  template <bool Nested>
  static double term(const TermRec& t) {
    if constexpr (Nested)
      return t.nested->closed(t.nested->terms);
    else
      return *t.value;
  }
  static double anyTerm(const TermRec& t) {
    return t.kind == TermRec::Leaf ? term<false>(t) : term<true>(t);
  }
  template <bool N0, bool N1, uint8_t A>
  static double closedTwo(std::span<const TermRec> t) {
    const double r = term<N0>(t[0]);
    return apply<A>(r, term<N1>(t[1]));
  }
  static double closedAny(std::span<const TermRec> t) {
    double r = anyTerm(t[0]);
    for (const TermRec& x : t.subspan(1)) r = applyOperator(x.sign, r, anyTerm(x));
    return r;
  }
  template <std::size_t... I>
  static constexpr std::array<LeafForm, sizeof...(I)> twos(std::index_sequence<I...>) {
    return {&two<I>...};
  }
  // Indexed by (first nested, second nested, operator).
  template <std::size_t... I>
  static constexpr std::array<LeafForm, sizeof...(I)> closedTwos(std::index_sequence<I...>) {
    return {&closedTwo<(I / kOperators / 2) != 0, (I / kOperators % 2) != 0, I % kOperators>...};
  }
  template <std::size_t... I>
  static constexpr std::array<LeafForm, sizeof...(I)> threes(std::index_sequence<I...>) {
    return {&three<I / kOperators, I % kOperators>...};
  }
};

Interpreter::LeafForm Interpreter::leafForm(std::span<const TermRec> terms) {
  static constexpr auto kTwo = LeafForms::twos(std::make_index_sequence<kOperators>());
  static constexpr auto kThree =
      LeafForms::threes(std::make_index_sequence<kOperators * kOperators>());
  if (terms.empty()) return nullptr;
  for (const TermRec& t : terms)
    if (t.kind != TermRec::Leaf) return nullptr;
  const auto known = [&](std::size_t k) { return terms[k].sign < kOperators; };
  if (terms.size() == 1) return &LeafForms::one;
  if (terms.size() == 2 && known(1)) return kTwo[terms[1].sign];
  if (terms.size() == 3 && known(1) && known(2))
    return kThree[terms[1].sign * kOperators + terms[2].sign];
  return &LeafForms::any;
}

Interpreter::LeafForm Interpreter::closedForm(std::span<const TermRec> terms) {
  static constexpr auto kTwo =
      LeafForms::closedTwos(std::make_index_sequence<4 * kOperators>());
  if (LeafForm leaves = leafForm(terms)) return leaves;
  const auto nested = [&](std::size_t k) { return terms[k].kind == TermRec::Expression ? 1 : 0; };
  if (terms.size() == 2 && terms[1].sign < kOperators)
    return kTwo[(nested(0) * 2 + nested(1)) * kOperators + terms[1].sign];
  return &LeafForms::closedAny;
}

// Terms that may call out: a method, a function or a failure may stop the game, and the
// expression then gives 0 at once.
double Interpreter::mathExpressionMixed(uint32_t v, const ExpressionRec& e) {
  if (e.closed) {
    // One test for the levels the nested evaluations would count one by one; as there, a game
    // already stopped gives 0.
    if (depth_ + e.levels > kMaxNesting) [[unlikely]]
      NestingGuard::overflow();
    const double r = e.closed(e.terms);
    return Running ? r : 0;
  }
  NestingGuard guard(*this);
  if (e.terms.empty()) [[unlikely]]
    return mathExpressionRecord(g_.MathExpressions[v]);
  bool stopped = false;
  const auto value = [this, &stopped](const TermRec& t) {
    if (t.kind == TermRec::Leaf) return *t.value;
    // A method call, the commonest term that calls out, skips the operand dispatch.
    const double x = t.kind == TermRec::Expression      ? mathExpression(t.index)
                     : t.kind == TermRec::NumMethodCall ? numMethodCall(operand(t.index))
                                                        : NewMath(t.index);
    stopped = !Running;
    return x;
  };
  double r = value(e.terms[0]);
  if (stopped) return 0;
  for (const TermRec& t : e.terms.subspan(1)) {
    const double x = value(t);
    if (stopped) return 0;
    r = applyOperator(t.sign, r, x);
  }
  return r;
}

// The record as stored, for records the decoding does not take (they fail on their own terms).
double Interpreter::mathExpressionRecord(const QMMathExpression& e) {
  double r = NewMath(fastAt(e.vars, 0));
  if (!Running) return 0;
  for (std::size_t k = 1; k < e.vars.size(); ++k) {
    const double t = NewMath(e.vars[k]);
    if (!Running) return 0;
    const uint8_t op = fastAt(e.signs, k - 1);
    r = op == 0   ? r + t
        : op == 1 ? r - t
        : op == 2 ? r * t
        : op == 3 ? r / t
        : op == 4 ? integerDivide(r, t)
                  : r;
  }
  return r;
}

double Interpreter::numArrayElement(uint32_t v, uint32_t elementParam) {
  const double e = NewMath(elementParam);
  const std::vector<double>& a = fastAt(g_.NumberArrays, v).thearray;
  const int64_t i = elementIndex(e, a.size());
  if (i < 0) {
    DeathLoc.set(ScriptLocation());
    ShowError(ScriptLocation(), 0, kArrayOutOfBounds);
    return 0;
  }
  return a[static_cast<std::size_t>(i)];
}

std::string Interpreter::NewProcessString(uint32_t p) {
  const OperandRec& op = operand(p);
  const uint8_t kind = op.kind;
  const uint32_t v = op.value;
  switch (static_cast<OperandKind>(kind)) {
    case OperandKind::StrLiteral: return fastAt(g_.StringLiterals, v);
    case OperandKind::StrVariable: return fastAt(g_.StringVariables, v);
    case OperandKind::StrConcatenation: {
      NestingGuard guard(*this);
      return concatenation(v);
    }
    case OperandKind::StrFunction: return StrFnNoParams(v);
    case OperandKind::StrMethod: {
      NestingGuard guard(*this);
      return RunString(fastRef(g_.Methods, v), {});
    }
    case OperandKind::StrFunctionCall: {
      NestingGuard guard(*this);
      return StrFnWithParams(v, op.ptr);
    }
    case OperandKind::StrArrayElement: {
      NestingGuard guard(*this);
      return strArrayElement(v, op.ptr);
    }
    case OperandKind::StrMethodCall: {
      NestingGuard guard(*this);
      const List arguments = Arguments(op.ptr);
      return RunString(fastRef(g_.Methods, v), arguments);
    }
    default:
      throw TypeMismatchException(std::string("operand of kind ") + operandKindName(kind) +
                                  " is not a text");
  }
}

void Interpreter::appendText(std::string& out, uint32_t p) {
  // Literals and variables are appended from where they are, without a temporary copy.
  const OperandRec& op = operand(p);
  if (op.kind == static_cast<uint8_t>(OperandKind::StrLiteral))
    out += fastAt(g_.StringLiterals, op.value);
  else if (op.kind == static_cast<uint8_t>(OperandKind::StrVariable))
    out += fastAt(g_.StringVariables, op.value);
  else
    out += NewProcessString(p);
}

std::string Interpreter::concatenation(uint32_t v) {
  const std::span<const uint32_t> pieces = fastAt(g_.ParameterLists, v).list;
  std::string out;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    appendText(out, pieces[k]);
    if (!Running) return {};
    if (k + 1 < pieces.size()) CooperativeYield();
  }
  return out;
}

std::string Interpreter::strArrayElement(uint32_t v, uint32_t elementParam) {
  const double e = NewMath(elementParam);
  const std::vector<std::string>& a = fastAt(g_.StringArrays, v).thearray;
  const int64_t i = elementIndex(e, a.size());
  if (i < 0) {
    DeathLoc.set(ScriptLocation());
    ShowError(ScriptLocation(), 0, kArrayOutOfBounds);
    return {};
  }
  return a[static_cast<std::size_t>(i)];
}

}  // namespace qm
