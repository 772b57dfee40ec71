// Hostile input: the interpreter's step budget, the whole-game fuzz target's recipes, and the
// inputs the fuzz targets found, replayed through the same entry points.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <limits>
#include <memory>
#include <string>

#include "dialogs/ScriptedDialogs.h"
#include "net/UrlFetch.h"
#include "platform/DialogSeam.h"
#include "script/CommandTable.h"
#include "testsupport/FuzzGame.h"
#include "unit/InterpreterFixture.h"

namespace qm::test {
namespace {

std::unique_ptr<DialogSeam> quietDialogs() {
  auto dialogs = std::make_unique<ScriptedDialogs>();
  dialogs->setWarningSink([](const std::string&) {});
  return dialogs;
}

// ---- The step budget ----

TEST_F(InterpreterTest, TheStepBudgetEndsEndlessRunsAsAQuitRequest) {
  // A loop with a bound no test would wait for.
  const uint32_t s = w.script([&](Script& b) {
    b.For("i", w.num(1), w.num(1e12), [&](Script& body) { body.SetNumberVariable("n", w.num(1)); });
  });
  load();
  in->SetStepBudget(1000);
  EXPECT_THROW(run(s), EndException);
  EXPECT_EQ(num("n"), 1);
  EXPECT_TRUE(host.reports.empty());
}

TEST_F(InterpreterTest, TheStepBudgetCountsEveryCommandOfEveryRun) {
  const uint32_t s = w.script([&](Script& b) {
    b.SetNumberVariable("a", w.expr(w.numVar("a"), '+', w.num(1)));
    b.SetNumberVariable("b", w.num(2));
  });
  load();
  in->SetStepBudget(5);  // two runs of two commands, then one command of the third run
  run(s);
  run(s);
  EXPECT_THROW(run(s), EndException);
  EXPECT_EQ(num("a"), 3);
  // Spent budget stays spent: every further run ends at its first command.
  EXPECT_THROW(run(s), EndException);
  EXPECT_EQ(num("a"), 3);
}

// ---- The whole-game target's recipes ----

class RecipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    prepareRecipeFolder(dir.path());
  }
  QTemporaryDir dir;
  ScopedDialogs dialogs{quietDialogs()};
};

TEST_F(RecipeTest, EverySeedRecipeMakesAGameThatLoadsAndRuns) {
  for (const auto& [name, bytes] : gameSeedRecipes()) {
    SCOPED_TRACE(name);
    const RecipeRun outcome = runRecipeGame(bytes, dir.path());
    EXPECT_TRUE(outcome.loaded);
    EXPECT_GT(outcome.scriptsRun, 0);
  }
}

TEST_F(RecipeTest, AnyBytesMakeAGame) {
  // Truncated and random-looking recipes still give a game the reader takes.
  const std::string seed = gameSeedRecipes().front().second;
  for (const std::string& recipe :
       {std::string(), seed.substr(0, seed.size() / 2), std::string(300, '\xFF'),
        std::string("\x10\x7A\x05\xF0\x09\x00\x11\x10", 8)}) {
    const RecipeRun outcome = runRecipeGame(recipe, dir.path());
    EXPECT_TRUE(outcome.loaded);
  }
}

// ---- Findings of the whole-game target ----

TEST_F(RecipeTest, AnEndlessLoopWithAnEmptyBodyServesEventsAndCanBeEnded) {
  // fuzz_game timeout: FOR over 10^15 passes whose body is the empty script runs no command, so
  // neither the step budget nor anything else ever got control back. The loop now serves events
  // (throttled), where the host's time limit (like a quit from the menu) ends it.
  RecipeBuilder r;
  r.numVar(0);  // the counter must exist, or the loop ends at once with a report
  const auto from = r.num(1);
  const auto to = r.special(0);  // NaN: the bound truncates to the lowest integer
  r.forLoop(0, from, to, 0);
  const RecipeRun outcome = runRecipeGame(r.bytes(), dir.path(), 1000, 50);
  EXPECT_TRUE(outcome.loaded);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.reports, 0);
}

TEST_F(RecipeTest, AWaitForNotANumberOrAHugeNegativeCountReturnsAtOnce) {
  // fuzz_game, under UBSan: Wait's target tick (the lowest integer) minus the tick count
  // overflowed. Such a wait has nothing to wait for.
  for (const uint8_t special : {uint8_t(0), uint8_t(4)}) {  // not a number, -1e300
    RecipeBuilder r;
    r.cmd(uint8_t(Cmd::Wait), {r.special(special)});
    const RecipeRun outcome = runRecipeGame(r.bytes(), dir.path(), 1000, 5000);
    EXPECT_TRUE(outcome.loaded);
    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(outcome.reports, 0);
  }
}

// ---- The HTTP answer splitter ----

TEST(AnswerSplitterTest, AnyAnswerGivesABodyAndAStatus) {
  struct Case {
    std::string answer;
    std::string body;
    int64_t status;
  };
  const Case cases[] = {
      {"", "", 0},
      {"\r\n\r\n", "", 0},
      {"HTTP/1.0 200 OK\r\nA: b\r\n\r\nbody\r\n\r\nmore", "body\r\n\r\nmore", 200},
      {"HTTP/1.0 301 Moved\r\nLocation: /x\r\n", "", 301},  // no empty line: no body
      {"HTTP/1.0 200 OK\n\nbody", "", 200},                    // bare line feeds split nothing
      {"HTTP/1.0  404", "", 0},                                 // the second space-separated field
      {"HTTP/1.0 -2.9e1 x\r\n\r\n", "", -29},
      {"HTTP/1.0 1e300\r\n\r\nx", "x", std::numeric_limits<int64_t>::max()},
      {std::string("HTTP/1.0 2\0" "00\r\n\r\n\0", 18), std::string("\0", 1), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    int64_t status = -99;
    EXPECT_EQ(AnswerBody(c.answer, status), c.body);
    EXPECT_EQ(status, c.status);
  }
}

}  // namespace
}  // namespace qm::test
