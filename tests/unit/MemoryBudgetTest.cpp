// The scripts' memory budget: every way a script can pile up memory (a doubling text, big
// arrays, endless appends, a million texts, texts held on the way down a deep recursion) ends
// with the script error report once the budget is spent, before the memory is used; the player's
// own allocations outside scripts never fail for it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "support/MemoryBudget.h"
#include "unit/InterpreterFixture.h"

namespace qm::test {
namespace {

constexpr int64_t kMiB = 1024 * 1024;
constexpr int64_t kTestBudget = 32 * kMiB;

class MemoryBudgetTest : public InterpreterTest {
 protected:
  void SetUp() override {
    if (!memory::Counted()) GTEST_SKIP() << "the sanitizers' allocator counts nothing";
  }
  void TearDown() override { memory::StartBudget(0); }
};

struct Pattern {
  const char* name;
  // Builds the script; without a budget each would hold 256 MiB to 1 GiB.
  std::function<uint32_t(GameWriter&)> script;
};

TEST_F(MemoryBudgetTest, EveryWayOfPilingUpMemoryEndsWithTheReport) {
  const std::vector<Pattern> patterns = {
      {"a doubling text",
       [](GameWriter& w) {
         return w.script([&](Script& s) {
           s.SetString(w.textVar("s"), w.text("x"));
           s.For("i", w.num(1), w.num(30), [&](Script& b) {
             b.SetString(w.textVar("s"), w.concat({w.textVar("s"), w.textVar("s")}));
           });
         });
       }},
      {"big arrays",
       [](GameWriter& w) {
         return w.script([&](Script& s) {
           for (int k = 0; k < 40; ++k) {
             const uint32_t a = w.numArrayIndex("a" + std::to_string(k));
             s.cmd(Cmd::DimNumberArray, {raw(a), w.num(1000000)});
           }
         });
       }},
      {"endless appends",
       [](GameWriter& w) {
         return w.script([&](Script& s) {
           s.SetString(w.textVar("s"), w.text(std::string(4096, 'x')));
           const uint32_t a = w.textArrayIndex("t");
           s.For("i", w.num(1), w.num(100000), [&](Script& b) {
             b.cmd(Cmd::AppendString, {raw(a), w.textVar("s")});
           });
         });
       }},
      {"a million texts",
       [](GameWriter& w) {
         return w.script([&](Script& s) {
           const uint32_t a = w.textArrayIndex("t");
           s.For("i", w.num(1), w.num(1000000), [&](Script& b) {
             b.cmd(Cmd::AppendString,
                   {raw(a), w.concat({w.text("a text longer than a short one, number "),
                                      w.textFn(StrFn::Str, w.numVar("i"))})});
           });
         });
       }},
      {"texts held down a deep recursion",
       [](GameWriter& w) {
         // Deep(k): t = s + Deep(k - 1); RETURN t. Each level holds its copy of s (1 MiB)
         // while the levels below it run.
         const MethodRef deep = w.addMethod("Deep", {w.numVar("k")}, Block());
         w.method(deep).compiledScript = w.script([&, deep](Script& s) {
           s.If(w.numVar("k"), "<=", w.num(0), [&](Script& t) { t.Return(w.text("")); });
           s.SetString(w.textVar("t"),
                       w.concat({w.textVar("s"),
                                 w.textMethod(deep, w.expr(w.numVar("k"), '-', w.num(1)))}));
           s.Return(w.textVar("t"));
         });
         return w.script([&, deep](Script& s) {
           s.SetString(w.textVar("s"), w.text("x"));
           s.For("i", w.num(1), w.num(20), [&](Script& b) {
             b.SetString(w.textVar("s"), w.concat({w.textVar("s"), w.textVar("s")}));
           });
           s.SetString(w.textVar("r"), w.textMethod(deep, w.num(500)));
         });
       }},
  };
  for (const Pattern& p : patterns) {
    SCOPED_TRACE(p.name);
    TestGame t;
    const uint32_t script = p.script(t.w);
    t.load();
    memory::StartBudget(kTestBudget);
    const int64_t limit = memory::Limit();
    t.run(script);
    memory::StartBudget(0);
    EXPECT_EQ(t.messages(), std::vector<std::string>{"OutOfMemoryException (ExecuteScript)"});
    EXPECT_FALSE(t.in->Running);
    // What the script still holds is within the budget.
    EXPECT_LE(memory::InUse(), limit + memory::kSmallSlack);
  }
}

TEST_F(MemoryBudgetTest, OnlyScriptsAreHeldToTheBudget) {
  load();
  memory::StartBudget(kTestBudget);
  // Outside a script, and in events a script serves, allocations beyond it succeed.
  std::string outside(size_t(2 * kTestBudget), 'o');
  {
    memory::ScriptScope script;
    memory::EventScope events;
    std::string served(size_t(2 * kTestBudget), 'e');
    EXPECT_EQ(served.size(), size_t(2 * kTestBudget));
  }
  {
    memory::ScriptScope script;
    EXPECT_THROW(std::string(size_t(2 * kTestBudget), 's'), std::bad_alloc);
  }
  EXPECT_EQ(outside.size(), size_t(2 * kTestBudget));
}

TEST(MemoryBudget, TheDefaultBudgetIsSizedFromTheMachinesMemory) {
  const int64_t budget = memory::DefaultBudget();
  EXPECT_GE(budget, 128 * kMiB);
  EXPECT_LE(budget, 2048 * kMiB);
}

}  // namespace
}  // namespace qm::test
