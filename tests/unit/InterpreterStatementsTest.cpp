// The statement loop through the real dispatch: RETURN and the exit marker, FOR, failures and
// their reports, the location life cycle, the nesting limit and the trace.
#include "InterpreterFixture.h"
#include "script/CommandTable.h"

namespace qm::test {
namespace {

using Kind = ScriptResult::Kind;

TEST_F(InterpreterTest, ReturnValues) {
  const Script number = w.script([&](Script& s) { s.Return(w.expr(w.num(1), '+', w.num(1))); });
  const Script textValue = w.script([&](Script& s) { s.Return(w.text("t")); });
  const Script none = w.script([&](Script& s) { s.Return(); });
  // RETURN 0 inside an IF is a value: it ends the enclosing level too.
  const Script zero = w.script([&](Script& s) {
    s.If(w.num(1), "=", w.num(1), [&](Script& t) { t.Return(w.num(0)); });
    s.SetNumberVariable("after", w.num(1));
  });
  load();
  // Nothing clears the marker after a top-level RETURN: each run uses a location of its own.
  const ScriptResult r1 = run(number, "A");
  EXPECT_EQ(r1.kind, Kind::Number);
  EXPECT_EQ(r1.number, 2);
  EXPECT_EQ(in->DeathLoc.text(), "A");
  const ScriptResult r2 = run(textValue, "B");
  EXPECT_EQ(r2.kind, Kind::Text);
  EXPECT_EQ(r2.text, "t");
  EXPECT_EQ(run(none, "C").kind, Kind::None);
  const ScriptResult r4 = run(zero, "D");
  EXPECT_EQ(r4.kind, Kind::Number);
  EXPECT_EQ(r4.number, 0);
  EXPECT_EQ(num("after"), 0);
}

TEST_F(InterpreterTest, ReturnWithoutValueInNestedIfEndsBothBlocks) {
  runScript([&](Script& s) {
    s.If(w.num(1), "=", w.num(1), [&](Script& outer) {
      outer.If(w.num(1), "=", w.num(1), [&](Script& inner) { inner.Return(); });
      outer.SetNumberVariable("inOuterBlock", w.num(1));
    });
    s.SetNumberVariable("afterOuterIf", w.num(1));
  });
  EXPECT_EQ(num("inOuterBlock"), 0);
  EXPECT_EQ(num("afterOuterIf"), 1);
  EXPECT_EQ(in->DeathLoc.text(), "");
}

TEST_F(InterpreterTest, OnlyTheLastForPassPassesAValueUp) {
  // RETURN One() in pass 1: the method's run clears the marker, so the loop goes on, and
  // passes 2 and 3 leave no value: the FOR passes none up and the script goes on.
  const MethodRef one = w.addMethod("One", {}, [&](Script& s) { s.Return(w.num(1)); });
  const Script early = w.script([&](Script& s) {
    s.For("i", w.num(1), w.num(3), [&](Script& b) {
      b.If(w.numVar("i"), "=", w.num(1), [&](Script& t) { t.Return(w.numMethod(one)); });
    });
    s.SetNumberVariable("after", w.num(1));
  });
  // The same RETURN in the last pass: its value ends the script.
  const Script last = w.script([&](Script& s) {
    s.For("i", w.num(1), w.num(3), [&](Script& b) {
      b.If(w.numVar("i"), "=", w.num(3), [&](Script& t) { t.Return(w.numMethod(one)); });
    });
    s.SetNumberVariable("after", w.num(2));
  });
  load();
  EXPECT_EQ(run(early).kind, Kind::None);
  EXPECT_EQ(num("after"), 1);
  const ScriptResult r = run(last, "Other");
  EXPECT_EQ(r.kind, Kind::Number);
  EXPECT_EQ(r.number, 1);
  EXPECT_EQ(num("after"), 1);
  EXPECT_TRUE(messages().empty());
}

TEST_F(InterpreterTest, MarkerLeftSetStopsTheNextRunOfTheSameLocation) {
  // RETURN in an IF that is the script's last command: nobody reaches the marker check.
  const Script returns =
      w.script([&](Script& s) { s.If(w.num(1), "=", w.num(1), [&](Script& t) { t.Return(); }); });
  const Script counts = w.script(
      [&](Script& s) { s.SetNumberVariable("runs", w.expr(w.numVar("runs"), '+', w.num(1))); });
  const MethodRef nop = w.addMethod("Nop", {}, [&](Script& s) { s.cmd(Cmd::Nop); });
  const Script callsMethod = w.script([&](Script& s) { s.CallMethod(nop); });
  load();
  run(returns);
  EXPECT_EQ(in->DeathLoc.text(), kLoc);
  run(counts, "Card 2, Open Card Event");  // another location runs
  EXPECT_EQ(num("runs"), 1);
  run(counts, "CARD 1, open card EVENT");  // same location, any case: returns at once
  EXPECT_EQ(num("runs"), 1);
  EXPECT_EQ(in->DeathLoc.text(), "");
  run(counts);
  EXPECT_EQ(num("runs"), 2);

  // A method run clears a marker left set.
  run(returns);
  EXPECT_EQ(in->DeathLoc.text(), kLoc);
  run(callsMethod, "Global Mouse Down Event");
  EXPECT_EQ(in->DeathLoc.text(), "");
  EXPECT_TRUE(messages().empty());
}

TEST_F(InterpreterTest, ForLoops) {
  runScript([&](Script& s) {
    const auto record = [&](const char* sum) {
      // sum = sum * 10 + i records the order of the passes
      return Block([&, sum](Script& b) {
        b.SetNumberVariable(sum, w.expr(w.numVar(sum), '*', w.num(10), '+', w.numVar("i")));
      });
    };
    s.For("i", w.num(1), w.num(3), record("up"));
    s.For("i", w.num(3), w.num(1), record("down"));
    s.For("i", w.num(2), w.num(2), record("once"));
    s.For("i", w.num(1), w.num(2.9), record("truncated"));
    // Assigning the loop variable changes neither the passes nor the value after the loop.
    s.For("j", w.num(1), w.num(3), [&](Script& b) {
      b.SetNumberVariable("passes", w.expr(w.numVar("passes"), '+', w.num(1)));
      b.SetNumberVariable("j", w.num(100));
    });
    s.SetNumberVariable("jAfter", w.numVar("j"));
    // ExitFor inside an IF leaves only the innermost loop; the commands after it run.
    s.For("k", w.num(1), w.num(10), [&](Script& b) {
      b.If(w.numVar("k"), "=", w.num(4), [&](Script& t) { t.cmd(Cmd::ExitFor); });
      b.SetNumberVariable("kSeen", w.numVar("k"));
    });
    s.SetNumberVariable("afterExit", w.num(1));
  });
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(num("up"), 123);
  EXPECT_EQ(num("down"), 321);
  EXPECT_EQ(num("once"), 2);
  EXPECT_EQ(num("truncated"), 12);
  EXPECT_EQ(num("passes"), 3);
  EXPECT_EQ(num("jAfter"), 100);
  EXPECT_EQ(num("kSeen"), 3);
  EXPECT_EQ(num("afterExit"), 1);
  EXPECT_FALSE(in->StopFOR);
}

TEST_F(InterpreterTest, ReturnInsideForLeavesTheMarkerForTheEnclosingLevel) {
  const Script withoutValue = w.script([&](Script& s) {
    s.For("i", w.num(1), w.num(5),
          [&](Script& b) { b.If(w.numVar("i"), "=", w.num(3), [&](Script& t) { t.Return(); }); });
    s.SetNumberVariable("after", w.num(1));
  });
  const Script withValue = w.script([&](Script& s) {
    s.For("j", w.num(1), w.num(5), [&](Script& b) {
      b.If(w.numVar("j"), "=", w.num(2), [&](Script& t) { t.Return(w.text("two")); });
    });
  });
  load();
  EXPECT_EQ(run(withoutValue).kind, Kind::None);
  EXPECT_EQ(num("i"), 3);
  EXPECT_EQ(num("after"), 0);
  EXPECT_EQ(in->DeathLoc.text(), "");  // cleared by the script's own next command check
  EXPECT_EQ(run(withValue).text, "two");
  EXPECT_EQ(num("j"), 2);
}

// A failure inside a command is reported by the innermost run with its kind and suffix.
struct FailureCase {
  const char* what;
  std::function<void(GameWriter&, Script&)> build;
  std::string message;
};

TEST(InterpreterFailures, ReportedByTheInnermostRun) {
  const FailureCase cases[] = {
      {"code 1", [](GameWriter&, Script& s) { s.cmd(1); }, "OutOfBoundsException (ExecuteScript)"},
      {"code 89", [](GameWriter&, Script& s) { s.cmd(89); },
       "OutOfBoundsException (ExecuteScript)"},
      {"code 121 calls the empty method 0", [](GameWriter&, Script& s) { s.cmd(121); },
       "NilObjectException (ExecuteScript)"},
      {"number in a concatenation",
       [](GameWriter& w, Script& s) {
         s.SetString(w.textVar("t"), w.concat({w.text("a"), w.num(1)}));
       },
       "TypeMismatchException (ExecuteScript)"},
      {"list shorter than the command needs",
       [](GameWriter& w, Script& s) { s.cmd(Cmd::SetNumber, {w.numVar("x")}); },
       "OutOfBoundsException (ExecuteScript)"},
      {"list index outside the table", [](GameWriter&, Script& s) { s.cmdList(Cmd::Nop, 999); },
       "OutOfBoundsException (ExecuteScript)"},
      {"operand outside the pools",
       [](GameWriter& w, Script& s) { s.SetNumber(w.numVar("x"), Operand(200)); },
       "OutOfBoundsException (ExecuteScript)"},
      {"variable outside the table",
       [](GameWriter& w, Script& s) {
         s.SetNumber(w.operand(OperandKind::NumVariable, 77), w.num(1));
       },
       "OutOfBoundsException (ExecuteScript)"},
      {"script index outside the table",
       [](GameWriter& w, Script& s) { s.If(w.num(1), "=", w.num(1), Block(4000u)); },
       "OutOfBoundsException (ExecuteScript)"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame t;
    t.runScript([&](Script& s) {
      c.build(t.w, s);
      s.SetNumberVariable("after", t.w.num(1));
    });
    ASSERT_EQ(t.host.reports.size(), 1u);
    EXPECT_EQ(t.host.reports[0].message, c.message);
    EXPECT_EQ(t.host.reports[0].location, kLoc);
    EXPECT_EQ(t.host.reports[0].line, 0);
    EXPECT_FALSE(t.in->Running);
    EXPECT_EQ(t.num("after"), 0);
    EXPECT_EQ(t.in->ScriptLocation(), "");
  }
}

TEST_F(InterpreterTest, FailureInANestedBlockStopsEveryLevel) {
  runScript([&](Script& s) {
    s.If(w.num(1), "=", w.num(1), [&](Script& t) {
      t.If(w.num(1), "=", w.num(1), [&](Script& u) { u.cmd(89); });
      t.SetNumberVariable("a", w.num(1));
    });
    s.SetNumberVariable("b", w.num(1));
  });
  EXPECT_EQ(messages(), std::vector<std::string>{"OutOfBoundsException (ExecuteScript)"});
  EXPECT_EQ(num("a"), 0);
  EXPECT_EQ(num("b"), 0);
}

TEST_F(InterpreterTest, LocationIsRestoredAfterEveryReturn) {
  const MethodRef m = w.addMethod("Helper", {}, [&](Script& s) { s.Return(w.num(1)); });
  const Script empty = w.script();
  const Script callsThenFails = w.script([&](Script& s) {
    s.SetNumberVariable("x", w.numMethod(m));
    s.CallMethod(m);
    s.cmd(89);
  });
  const Script failsInMethod = w.script();
  const MethodRef bad = w.addMethod("Bad", {}, [&](Script& s) { s.cmd(89); });
  w.scriptAt(failsInMethod).CallMethod(bad);
  load();
  EXPECT_EQ(run(empty).kind, Kind::None);
  EXPECT_EQ(in->ScriptLocation(), "");
  run(callsThenFails);
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.reports[0].location, kLoc);
  EXPECT_EQ(in->ScriptLocation(), "");

  in->Running = true;
  host.reports.clear();
  run(failsInMethod, "Global Key Down Event");
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.reports[0].location, "Bad Method");
  EXPECT_EQ(host.reports[0].message, "OutOfBoundsException (ExecuteScript)");
  EXPECT_EQ(in->ScriptLocation(), "");
}

TEST_F(InterpreterTest, Code122CallsMethodOne) {
  const MethodRef first =
      w.addMethod("First", {}, [&](Script& s) { s.SetNumberVariable("called", w.num(1)); });
  ASSERT_EQ(first.index, 1u);
  runScript([&](Script& s) { s.cmd(122); });
  EXPECT_EQ(num("called"), 1);
  EXPECT_TRUE(messages().empty());
}

TEST_F(InterpreterTest, StopFlagsEndEveryLevel) {
  // Running false: nothing runs. StopFOR set outside any loop: nothing runs and it stays set.
  const Script s = w.script([&](Script& sc) { sc.SetNumberVariable("x", w.num(1)); });
  load();
  in->Running = false;
  run(s);
  EXPECT_EQ(num("x"), 0);
  in->Running = true;
  in->StopFOR = true;
  run(s);
  EXPECT_EQ(num("x"), 0);
  EXPECT_TRUE(in->StopFOR);
}

TEST(InterpreterBlocks, OneCommandBlocksSeeTheFlagsAndTheTrace) {
  // A block of one assignment, and an ELSE holding one IF: an EXIT FOR in a method the condition
  // calls ends the block before its command, the pass and the loop; with the trace on, the
  // block's command is written.
  for (const bool elseIf : {false, true}) {
    SCOPED_TRACE(elseIf ? "ELSE IF" : "assignment");
    TestGame t;
    GameWriter& w = t.w;
    const Operand i = w.numVar("i"), one = w.num(1);
    const MethodRef leave = w.addMethod("Leave", {}, [&](Script& s) { s.cmd(Cmd::ExitFor); });
    const auto ifThen = [&](Script& s, Operand condition) {
      const Block assign = [&](Script& b) { b.SetNumberVariable("x", i); };
      if (elseIf)
        s.If(
            condition, "=", w.num(1), [&](Script& t) { t.SetNumberVariable("a", one); },
            Block([&](Script& e) { e.If(one, "=", one, assign); }));
      else
        s.If(condition, "=", w.num(0), assign);
    };
    const uint32_t loop = w.script([&](Script& s) {
      s.For("i", one, w.num(3), [&](Script& body) {
        ifThen(body, w.numMethod(leave));
        body.SetNumberVariable("y", i);
      });
    });
    const uint32_t traced = w.script([&](Script& s) { ifThen(s, w.num(elseIf ? 2 : 0)); });
    t.run(loop);
    EXPECT_TRUE(t.messages().empty());
    EXPECT_EQ(t.num("x"), 0);
    EXPECT_EQ(t.num("y"), 0);
    EXPECT_EQ(t.num("i"), 1);
    EXPECT_FALSE(t.in->StopFOR);
    t.in->SetTrace(true);
    t.run(traced);
    EXPECT_EQ(t.num("x"), 1);
    ASSERT_FALSE(t.host.log.empty());
    EXPECT_EQ(t.host.log.size(), elseIf ? 3u : 2u);
    EXPECT_NE(t.host.log.back().find(R"("name":"SetNumberVariable")"), std::string::npos);
  }
}

TEST(InterpreterNesting, UnboundedRecursionIsAStackOverflow) {
  struct Case {
    const char* what;
    std::function<void(GameWriter&, Script&)> build;
  };
  const Case cases[] = {
      {"method calling itself in an operand",
       [](GameWriter& w, Script& s) {
         const MethodRef m = w.addMethod("Again", {}, Block());
         w.method(m).compiledScript = w.script(
             [&](Script& b) { b.SetNumberVariable("x", w.expr(w.numMethod(m), '+', w.num(1))); });
         s.SetNumberVariable("x", w.numMethod(m));
       }},
      {"text method calling itself",
       [](GameWriter& w, Script& s) {
         const MethodRef m = w.addMethod("Again", {}, Block());
         w.method(m).compiledScript = w.script([&](Script& b) {
           b.SetString(w.textVar("t"), w.concat({w.text("a"), w.textMethod(m)}));
         });
         s.SetString(w.textVar("t"), w.textMethod(m));
       }},
      {"block running itself",
       [](GameWriter& w, Script& s) {
         Script self = w.script();
         self.If(w.num(1), "=", w.num(1), self);
         s.If(w.num(1), "=", w.num(1), self);
       }},
      {"expression containing itself",
       [](GameWriter& w, Script& s) {
         const Operand one = w.num(1);
         const Operand self(w.parameterCount());
         ASSERT_EQ(w.exprCodes({one, self}, {0}).index, self.index);
         s.SetNumberVariable("x", self);
       }},
      {"concatenation containing itself",
       [](GameWriter& w, Script& s) {
         const Operand a = w.text("a");
         const Operand self(w.parameterCount());
         ASSERT_EQ(w.concat({a, self}).index, self.index);
         s.SetString(w.textVar("t"), self);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame t;
    t.runScript([&](Script& s) { c.build(t.w, s); });
    EXPECT_EQ(t.messages(), std::vector<std::string>{"StackOverflowException (ExecuteScript)"});
    EXPECT_EQ(t.in->nesting(), 0);
    EXPECT_EQ(t.in->ScriptLocation(), "");
  }
}

TEST(InterpreterNesting, NestedExpressionsCountEveryLevelUpToTheLimit) {
  // r = ((x + 1) + 1) + 1 at the bottom of a block that runs itself: the run, each block and
  // each of the two outer expressions count one level, so the deepest block inside the limit
  // gives the value and one block more is a stack overflow, whether the nested expressions were
  // written before the expression holding them (the compiler's order) or after it.
  enum class Order { NestedFirst, NestedLast };
  struct Case {
    Order order;
    int blocks;
    bool overflows;
  };
  const int deepest = kMaxNesting - 3;  // the run, the blocks, two expression levels
  const Case cases[] = {{Order::NestedFirst, deepest, false},
                        {Order::NestedFirst, deepest + 1, true},
                        {Order::NestedLast, deepest, false},
                        {Order::NestedLast, deepest + 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.order == Order::NestedFirst ? "nested first" : "nested last")
                                    << ", " << c.blocks << " blocks");
    TestGame t;
    GameWriter& w = t.w;
    const Operand x = w.numVar("x"), one = w.num(1), n = w.numVar("n");
    const Operand chain = [&] {
      if (c.order == Order::NestedFirst)
        return w.expr(w.expr(w.expr(x, '+', one), '+', one), '+', one);
      const Operand outer = w.exprCodes({Operand(w.parameterCount() + 1), one}, {0});
      w.exprCodes({Operand(w.parameterCount() + 1), one}, {0});
      w.exprCodes({x, one}, {0});
      return outer;
    }();
    // B: n = n - 1: IF n > 0 THEN B ELSE r = chain
    Script b = w.script();
    b.SetNumberVariable("n", w.expr(n, '-', one));
    b.If(n, ">", w.num(0), b, Block([&](Script& e) { e.SetNumberVariable("r", chain); }));
    t.runScript([&](Script& s) {
      s.SetNumberVariable("x", w.num(5));
      s.SetNumberVariable("n", w.num(c.blocks - 1));
      s.If(one, "=", one, b);
    });
    if (c.overflows) {
      EXPECT_EQ(t.messages(), std::vector<std::string>{"StackOverflowException (ExecuteScript)"});
      EXPECT_EQ(t.num("r"), 0);
    } else {
      EXPECT_TRUE(t.messages().empty());
      EXPECT_EQ(t.num("r"), 8);
    }
    EXPECT_EQ(t.in->nesting(), 0);
  }
}

TEST(InterpreterNesting, DeepButBoundedRecursionRuns) {
  // Count(n): IF n > 0 THEN c = Count(n - 1) + 1: RETURN c. A few nesting levels per call, so
  // a recursion of kMaxNesting / 8 calls stays inside the limit.
  TestGame t;
  GameWriter& w = t.w;
  const MethodRef count = w.addMethod("Count", {w.numVar("n")}, Block());
  w.method(count).compiledScript = w.script([&](Script& b) {
    b.If(w.numVar("n"), ">", w.num(0), [&](Script& then) {
      then.SetNumberVariable(
          "c", w.expr(w.numMethod(count, w.expr(w.numVar("n"), '-', w.num(1))), '+', w.num(1)));
      then.Return(w.numVar("c"));
    });
    b.Return(w.num(0));
  });
  t.runScript(
      [&](Script& s) { s.SetNumberVariable("r", w.numMethod(count, w.num(kMaxNesting / 8))); });
  EXPECT_TRUE(t.messages().empty());
  EXPECT_EQ(t.num("r"), kMaxNesting / 8);
  EXPECT_EQ(t.in->nesting(), 0);
}

TEST_F(InterpreterTest, TraceWritesOneJsonLinePerCommand) {
  const MethodRef m = w.addMethod("Tool", {}, [&](Script& s) { s.cmd(Cmd::Nop); });
  const Script s = w.script([&](Script& sc) {
    sc.SetNumberVariable("x", w.num(1));
    sc.CallMethod(m);
  });
  load();
  run(s);
  EXPECT_TRUE(host.log.empty());  // off by default
  in->SetTrace(true);
  run(s, "Card \"1\"\\ Open");
  EXPECT_EQ(host.log,
            (std::vector<std::string>{
                R"({"ev":"cmd","loc":"Card \"1\"\\ Open","code":75,"name":"SetNumberVariable"})",
                R"({"ev":"cmd","loc":"Card \"1\"\\ Open","code":122,"name":"Call Tool"})",
                R"({"ev":"cmd","loc":"Tool Method","code":0,"name":"Nop"})",
            }));
}

TEST_F(InterpreterTest, DimSizeChecks) {
  const Script s = w.script([&](Script& sc) {
    sc.cmd(Cmd::DimNumberArray, {raw(w.numArrayIndex("a")), w.num(2.9)});
    sc.cmd(Cmd::DimStringArray, {raw(w.textArrayIndex("t")), w.num(-0.5)});
    sc.cmd(Cmd::DimNumberArray, {raw(w.numArrayIndex("big")), w.num(1000000)});
  });
  const Script tooMany = w.script([&](Script& sc) {
    sc.cmd(Cmd::DimNumberArray, {raw(w.numArrayIndex("a")), w.num(1000001)});
  });
  load();
  run(s);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(g().NumberArrays.at(w.numArrayIndex("a")).thearray, std::vector<double>(2, 0.0));
  EXPECT_TRUE(g().StringArrays.at(w.textArrayIndex("t")).thearray.empty());
  EXPECT_EQ(g().NumberArrays.at(w.numArrayIndex("big")).thearray.size(), 1000000u);
  run(tooMany);
  EXPECT_EQ(messages(), std::vector<std::string>{"Too many elements (maximum 1,000,000)."});
  EXPECT_EQ(g().NumberArrays.at(w.numArrayIndex("a")).thearray.size(), 2u);
}

}  // namespace
}  // namespace qm::test
