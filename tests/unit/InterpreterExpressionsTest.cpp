// Numbers, texts and conditions through the real dispatch: expressions, IF, SELECT.
#include <cmath>
#include <functional>
#include <limits>

#include "InterpreterFixture.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "script/Numbers.h"
#include "script/TextCompare.h"

namespace qm::test {
namespace {

// Each case's text also names the number variable that receives its result, so no two cases may
// share a text.
struct NumberCase {
  const char* what;
  std::function<Operand(GameWriter&)> build;
  double expected;  // NaN: expect not-a-number
};

TEST_F(InterpreterTest, NumericExpressionsEvaluateLeftToRight) {
  const double inf = std::numeric_limits<double>::infinity();
  // Operators apply strictly left to right: 10 - 4 - 3 is (10 - 4) - 3 = 3, only a nested term
  // groups, as in 2 * (3 + 4) = 14, and a text operand such as "12" or an argument list counts 0,
  // not its value.
  const NumberCase cases[] = {
      {"2 + 3 * 4 without precedence",
       [](GameWriter& w) { return w.expr(w.num(2), '+', w.num(3), '*', w.num(4)); }, 20},
      {"10 - 4 - 3", [](GameWriter& w) { return w.expr(w.num(10), '-', w.num(4), '-', w.num(3)); },
       3},
      {"grouping by a nested term",
       [](GameWriter& w) { return w.expr(w.num(2), '*', w.expr(w.num(3), '+', w.num(4))); }, 14},
      // Nested terms on either side, or both, keep the left operand on the left.
      {"(10 - 3) - 2",
       [](GameWriter& w) { return w.expr(w.expr(w.num(10), '-', w.num(3)), '-', w.num(2)); }, 5},
      {"20 - (9 - 4)",
       [](GameWriter& w) { return w.expr(w.num(20), '-', w.expr(w.num(9), '-', w.num(4))); }, 15},
      {"(9 \\ 2) \\ (5 - 3)",
       [](GameWriter& w) {
         return w.expr(w.expr(w.num(9), '\\', w.num(2)), '\\', w.expr(w.num(5), '-', w.num(3)));
       },
       2},
      {"(8 / 2) - 1 \\ (3 - 1)",
       [](GameWriter& w) {
         return w.expr(w.expr(w.num(8), '/', w.num(2)), '-', w.num(1), '\\',
                       w.expr(w.num(3), '-', w.num(1)));
       },
       1},
      {"unknown operator after a nested term",
       [](GameWriter& w) { return w.exprCodes({w.expr(w.num(2), '+', w.num(3)), w.num(4)}, {5}); },
       5},
      {"7 \\ 2", [](GameWriter& w) { return w.expr(w.num(7), '\\', w.num(2)); }, 3},
      {"-7 \\ 2", [](GameWriter& w) { return w.expr(w.num(-7), '\\', w.num(2)); }, -3},
      {"7.9 \\ 2.9", [](GameWriter& w) { return w.expr(w.num(7.9), '\\', w.num(2.9)); }, 3},
      {"5 \\ 0.4 (divisor truncates to 0)",
       [](GameWriter& w) { return w.expr(w.num(5), '\\', w.num(0.4)); }, 0},
      {"lowest 32-bit \\ -1 saturates",
       [](GameWriter& w) { return w.expr(w.num(-2147483648.0), '\\', w.num(-1)); }, 2147483647},
      {"3e10 \\ 1 saturates", [](GameWriter& w) { return w.expr(w.num(3e10), '\\', w.num(1)); },
       2147483647},
      {"1 / 0", [](GameWriter& w) { return w.expr(w.num(1), '/', w.num(0)); }, inf},
      {"0 / 0", [](GameWriter& w) { return w.expr(w.num(0), '/', w.num(0)); }, NAN},
      {"unknown operator keeps the result",
       [](GameWriter& w) {
         // Operator code 5 is not one the evaluator acts on, so the running 7 stands and the 3
         // does not change it; the earlier nested case keeps 2 + 3 = 5 the same way.
         return w.exprCodes({w.num(7), w.num(3)}, {5});
       },
       7},
      {"a text operand counts 0", [](GameWriter& w) { return w.expr(w.num(1), '+', w.text("12")); },
       1},
      {"an argument list operand counts 0", [](GameWriter& w) { return w.args({w.num(5)}); }, 0},
  };
  // vars is filled in case order inside the script builder, so vars[i] is the variable of
  // cases[i].
  std::vector<uint32_t> vars;
  const uint32_t s = w.script([&](Script& sc) {
    for (const NumberCase& c : cases) {
      vars.push_back(w.numVarIndex(c.what));
      sc.SetNumberVariable(c.what, c.build(w));
    }
  });
  run(s);
  EXPECT_TRUE(messages().empty());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const double got = g().NumberVariables.at(vars[i]);
    // NaN never equals itself, so that case is checked with isnan instead of EXPECT_EQ.
    if (std::isnan(cases[i].expected))
      EXPECT_TRUE(std::isnan(got)) << cases[i].what;
    else
      EXPECT_EQ(got, cases[i].expected) << cases[i].what;
  }
}

TEST_F(InterpreterTest, ExpressionTermsAreEvaluatedEvenUnderAnUnknownOperator) {
  // The method in the ignored term still runs; nothing is cached between reads.
  const MethodRef bump = w.addMethod("Bump", {}, [&](Script& s) {
    s.SetNumberVariable("count", w.expr(w.numVar("count"), '+', w.num(1)));
    s.Return(w.num(100));
  });
  runScript([&](Script& s) {
    // Reads count as 0, runs Bump under code 9 so its 100 is ignored while count becomes 1, then
    // reads count again; that second read seeing 1 shows each read is fresh.
    s.SetNumberVariable(
        "r", w.exprCodes({w.numVar("count"), w.numMethod(bump), w.numVar("count")}, {9, 0}));
  });
  EXPECT_EQ(num("count"), 1);
  EXPECT_EQ(num("r"), 1);  // 0, term ignored, then + the count read after the method
}

TEST_F(InterpreterTest, ArrayElementNumbersTruncateAfterSubtractingOne) {
  runScript([&](Script& s) {
    // The array gets 3 elements; an index picks the slot given by the index minus one, truncated
    // toward zero.
    s.cmd(Cmd::DimNumberArray, {raw(w.numArrayIndex("a")), w.num(3)});
    s.SetNumber(w.numElem("a", w.num(1)), w.num(10));
    s.SetNumber(w.numElem("a", w.num(2.9)), w.num(20));
    // 1 - 1 = 0 and 2.9 - 1 = 1.9, truncated to 1, pick the first and second slots; 0.5 - 1 = -0.5
    // truncates to 0, not -1, so this reads the first slot's 10.
    s.SetNumberVariable("first", w.numElem("a", w.num(0.5)));
    s.SetNumberVariable("second", w.numElem("a", w.num(2)));
  });
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(num("first"), 10);
  EXPECT_EQ(num("second"), 20);
}

// Each case: IF <a> <op> <b> THEN r = 1 ELSE r = 2.
struct IfCase {
  const char* what;
  // build receives the THEN and ELSE blocks and emits one IF; THEN writes 1 and ELSE 2 to the
  // case's variable, so 0 would mean neither ran.
  std::function<void(GameWriter&, Script&, Block, Block)> build;
  double expected;
};

TEST_F(InterpreterTest, IfConditions) {
  const auto numIf = [](double a, CmpOp op, double b) {
    return [=](GameWriter& w, Script& s, Block t, Block e) { s.If(w.num(a), op, w.num(b), t, e); };
  };
  const auto textIf = [](const char* a, CmpOp op, const char* b) {
    return [=](GameWriter& w, Script& s, Block t, Block e) {
      s.IfText(w.text(a), op, w.text(b), t, e);
    };
  };
  // 0 / 0 is NaN, and every comparison with NaN is false, <> included, so these cases take ELSE.
  const auto nanIf = [](CmpOp op) {
    return [=](GameWriter& w, Script& s, Block t, Block e) {
      s.If(w.expr(w.num(0), '/', w.num(0)), op, w.num(1), t, e);
    };
  };
  // Numeric cases cover each operator at and around equality; operator 7 takes ELSE, text = and <>
  // fold case, and "a" < "b" between texts is false.
  const IfCase cases[] = {
      {"1 <> 2", numIf(1, "<>", 2), 1},
      {"2 <> 2", numIf(2, "<>", 2), 2},
      {"2 = 2", numIf(2, "=", 2), 1},
      {"3 > 2", numIf(3, ">", 2), 1},
      {"2 > 2", numIf(2, ">", 2), 2},
      {"1 < 2", numIf(1, "<", 2), 1},
      {"2 >= 2", numIf(2, ">=", 2), 1},
      {"3 <= 2", numIf(3, "<=", 2), 2},
      {"operator 7", numIf(1, 7, 1), 2},
      {"NaN <> 1 is false", nanIf("<>"), 2},
      {"NaN = 1 is false", nanIf("="), 2},
      {"NaN < 1 is false", nanIf("<"), 2},
      {"texts equal ignoring case", textIf("Hello World", "=", "hELLO wORLD"), 1},
      {"texts <> ignoring case", textIf("Hello", "<>", "HELLO"), 2},
      {"different texts", textIf("abc", "<>", "abd"), 1},
      {"UTF-8 letters ignore case", textIf("\xC3\x89t\xC3\xA9", "=", "\xC3\xA9T\xC3\x89"), 1},
      {"text ordering is false", textIf("a", "<", "b"), 2},
      {"unknown operand kind is false",
       [](GameWriter& w, Script& s, Block t, Block e) {
         // Built field by field with raw codes so the condition can hold an operand kind the If
         // builders never emit; such a condition is false and ELSE runs.
         s.cmd(Cmd::If, {w.num(1), raw(2), w.num(1), raw(5), raw(t.resolve(w)), raw(e.resolve(w))});
       },
       2},
  };
  std::vector<uint32_t> vars;
  const uint32_t s = w.script([&](Script& sc) {
    for (const IfCase& c : cases) {
      vars.push_back(w.numVarIndex(c.what));
      // Each block captures its own copy of the case's name for the variable it sets.
      c.build(w, sc, Block([&, name = std::string(c.what)](Script& t) {
                t.SetNumberVariable(name, w.num(1));
              }),
              Block([&, name = std::string(c.what)](Script& e) {
                e.SetNumberVariable(name, w.num(2));
              }));
    }
  });
  run(s);
  EXPECT_TRUE(messages().empty());
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(g().NumberVariables.at(vars[i]), cases[i].expected) << cases[i].what;
}

TEST_F(InterpreterTest, IfElseIndexOnlyWithUpperBoundFiveAndNotZero) {
  const Script elseBlock = w.script([&](Script& s) { s.SetNumberVariable("else", w.num(1)); });
  runScript([&](Script& s) {
    s.cmd(Cmd::If, {w.num(1), raw(2), w.num(2), raw(0), raw(0)});           // bound 4: no ELSE
    s.cmd(Cmd::If2, {w.num(1), raw(2), w.num(2), raw(0), raw(0), raw(0)});  // ELSE 0: none
    // Reaching this line shows neither IF without an ELSE stopped the script, and no message was
    // reported.
    s.SetNumberVariable("after", w.num(1));
    // With a sixth field naming a real script, the false condition runs that ELSE, setting else to
    // 1.
    s.cmd(Cmd::If2, {w.num(1), raw(2), w.num(2), raw(0), raw(0), elseBlock});
  });
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(num("after"), 1);
  EXPECT_EQ(num("else"), 1);
}

TEST_F(InterpreterTest, SelectRunsTheFirstMatchOnly) {
  // A case value after the match is a method that would count its evaluation.
  const MethodRef probe = w.addMethod("Probe", {}, [&](Script& s) {
    s.SetNumberVariable("probed", w.num(1));
    s.Return(w.num(2));
  });
  const auto setR = [&](double v) {
    return Block([&, v](Script& s) { s.SetNumberVariable("r", w.num(v)); });
  };
  runScript([&](Script& s) {
    // 2 fails the first case and matches the second; the third case's method is never evaluated,
    // so probed stays 0 and the default 9 does not run.
    s.Select(w.num(2), {{w.num(1), setR(1)}, {w.num(2), setR(2)}, {w.numMethod(probe), setR(3)}},
             setR(9));
  });
  EXPECT_EQ(num("r"), 2);
  EXPECT_EQ(num("probed"), 0);
}

TEST_F(InterpreterTest, SelectDefaultAndKinds) {
  const char* names[] = {"default by even bound", "no default by odd bound", "text ignores case",
                         "other kind matches nothing"};
  const auto set = [&](const char* name, double v) {
    return Block([&, name, v](Script& s) { s.SetNumberVariable(name, w.num(v)); });
  };
  runScript([&](Script& s) {
    // 5 matches no case, so the default sets 9.
    s.Select(w.num(5), {{w.num(1), set(names[0], 1)}}, set(names[0], 9));
    // No default block here: nothing matches, so the variable keeps its initial 0.
    s.Select(w.num(5), {{w.num(1), set(names[1], 1)}, {w.num(2), set(names[1], 2)}});
    // pear fails and APPLE matches Apple ignoring case, so 2.
    s.SelectText(w.text("Apple"),
                 {{w.text("pear"), set(names[2], 1)}, {w.text("APPLE"), set(names[2], 2)}},
                 set(names[2], 9));
    // A raw SELECT whose case uses code 7; per its name that kind matches nothing, so the default
    // 9 runs.
    s.cmd(Cmd::Select, {w.num(1), raw(7), w.num(1), raw(set(names[3], 1).resolve(w)),
                        raw(set(names[3], 9).resolve(w))});
  });
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(num(names[0]), 9);
  EXPECT_EQ(num(names[1]), 0);
  EXPECT_EQ(num(names[2]), 2);
  EXPECT_EQ(num(names[3]), 9);
}

TEST_F(InterpreterTest, ConcatenationJoinsInOrderAndYieldsThrottled) {
  runScript([&](Script& s) {
    s.SetString(w.textVar("empty"), w.concat({}));
    s.SetString(w.textVar("v"), w.text("x"));
    // "a" + ("x" + "y") + Str(-2.5) + Str(7) gives "axy-2.57": a nested concatenation joins in
    // place and Str writes -2.5 and 7 with no padding.
    s.SetString(w.textVar("joined"),
                w.concat({w.text("a"), w.concat({w.textVar("v"), w.text("y")}),
                          w.textFn(StrFn::Str, w.num(-2.5)), w.textFn(StrFn::Str, w.num(7))}));
    s.For("i", w.num(1), w.num(2000), [&](Script& b) {
      b.SetString(w.textVar("loop"), w.concat({w.text("a"), w.text("b"), w.text("c")}));
    });
  });
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(text("empty"), "");
  EXPECT_EQ(text("joined"), "axy-2.57");
  // 4000 yield points in a few milliseconds: events are served a handful of times, not 4000.
  EXPECT_GE(host.served, 1);
  EXPECT_LT(host.served, 100);
}

TEST(InterpreterThrottledYield, DueAtMostOncePerInterval) {
  // The first ask is due; with an hour's interval the next ask at once is not.
  ThrottledYield hourly(std::chrono::hours(1));
  EXPECT_TRUE(hourly.due());
  EXPECT_FALSE(hourly.due());
  // A zero interval makes each ask due.
  ThrottledYield always(std::chrono::nanoseconds(0));
  EXPECT_TRUE(always.due());
  EXPECT_TRUE(always.due());
  // With a stride, only every third ask looks at the clock.
  ThrottledYield strided(std::chrono::nanoseconds(0), 3);
  std::string seen;
  // With stride 3, asks 1, 4 and 7 read the clock and, the interval being zero, are due; the two
  // asks between them report false.
  for (int i = 0; i < 7; ++i) seen += strided.due() ? 'y' : '.';
  EXPECT_EQ(seen, "y..y..y");
}

TEST(InterpreterTextCompare, CaseInsensitiveEquality) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  const Case cases[] = {
      {"", "", true},
      {"Card 1, Open Card Event", "CARD 1, open card event", true},
      {"abc", "abcd", false},
      {"a[", "A{", false},  // only letters fold
      {"\xC3\x84"
       "rger",
       "\xC3\xA4"
       "RGER",
       true},  // Ä / ä
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "\xC5\x82\xC3\x93"
       "D\xC5\xB9",
       true},                       // Łódź / łÓDŹ
      {"\xE2\x84\xAA", "k", true},  // Kelvin sign folds to k
      {"\xC3\xA4", "a", false},
      {"\xFF"
       "a",
       "\xFF"
       "A",
       true},  // invalid bytes compare as themselves
      {"\xFF", "\xFE", false},
      {"\xC3", "\xC3\xA4", false},  // truncated sequence
  };
  // Each pair is checked in both orders, so the comparison must be symmetric.
  for (const Case& c : cases) {
    EXPECT_EQ(textEqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(textEqualsIgnoreCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

TEST(InterpreterNumbers, TruncationAndLeadingNumbers) {
  // Truncation goes toward zero and clamps: -0.5 gives 0, 2.9 gives 2, 1e300 the int64 maximum,
  // NaN the int64 minimum and -1e12 the int32 minimum.
  EXPECT_EQ(truncToInt64(-0.5), 0);
  EXPECT_EQ(truncToInt64(2.9), 2);
  EXPECT_EQ(truncToInt64(1e300), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(truncToInt64(NAN), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(truncToInt32(-1e12), std::numeric_limits<int32_t>::min());
  // leadingNumber skips leading spaces and reads the longest number prefix: "1e" stops before the
  // bare e and gives 1, text without a number gives 0, 3e-400 underflows to 0 and -2e400 gives
  // -HUGE_VAL.
  const std::pair<const char*, double> texts[] = {{"42", 42},
                                                  {"  -1.5e3xyz", -1500},
                                                  {"+7", 7},
                                                  {".5", 0.5},
                                                  {"12abc", 12},
                                                  {"abc", 0},
                                                  {"", 0},
                                                  {"-", 0},
                                                  {"1e", 1},
                                                  {"3e-400", 0},
                                                  {"-2e400", -HUGE_VAL}};
  for (const auto& [t, x] : texts) EXPECT_EQ(leadingNumber(t), x) << t;
}

}  // namespace
}  // namespace qm::test
