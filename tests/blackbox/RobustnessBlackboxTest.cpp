// The player against games and files that try to take it down, seen from outside: a script that
// doubles a text until the memory runs out meets its budget and ends with the script error
// report.
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "interpreter/CommandTable.h"
#include "support/MemoryBudget.h"
#include "tests/blackbox/PlayerProcess.h"
#include "testsupport/GameWriter.h"

namespace qm::test {
namespace {

// The explanations of the script error reports of a run.
std::vector<std::string> scriptErrors(const std::vector<QJsonObject>& events) {
  std::vector<std::string> out;
  for (const QJsonObject& e : eventsOf(events, "dialog"))
    if (e["kind"] == "error") out.push_back(e["explanation"].toString().toStdString());
  return out;
}

TEST(RobustnessBlackbox, ADoublingTextEndsWithTheScriptErrorReport) {
  if (!memory::Counted()) GTEST_SKIP() << "the sanitizers' allocator counts nothing";
  QTemporaryDir dir;
  GameWriter w;
  w.addCard();
  // s = "x", then s = s + s without end: the budget (at most 2 GiB) is spent long before the
  // 64th pass.
  w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
    s.SetString(w.textVar("s"), w.text("x"));
    s.For("i", w.num(1), w.num(64), [&](Script& b) {
      b.SetString(w.textVar("s"), w.concat({w.textVar("s"), w.textVar("s")}));
    });
  });
  w.writeTo(dir.path());
  const PlayerRun run = runToEnd(dir.path(), "settle\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> errors = scriptErrors(run.events);
  ASSERT_EQ(errors.size(), 1u) << run.err;
  EXPECT_NE(errors[0].find("OutOfMemoryException (ExecuteScript)"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace qm::test
