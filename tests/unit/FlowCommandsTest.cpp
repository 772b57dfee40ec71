// Flow and navigation commands through real dispatch against the recording command host: the
// forms decided by the parameter count, cards, launching, resetting the variables, and Wait in
// the event loop.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <limits>

#include "CommandHostFixture.h"
#include "interpreter/functions/PlatformQueries.h"
#include "platform/QuitRequest.h"
#include "script/CommandTable.h"

namespace qm::test {
namespace {

using Calls = std::vector<std::string>;

// The number of parameters picks each command's form. A missing second part of Note or Caution
// reaches the host as empty, and parameters past the second are dropped.
TEST(FlowCommands, FormsDecidedByTheParameterCount) {
  CommandGame t;
  GameWriter& w = t.w;
  t.runScript([&](Script& s) {
    s.cmd(Cmd::Note, {w.text("one")});
    s.cmd(Cmd::Note, {w.text("two"), w.text("why")});
    // Three parameters: the message alone.
    s.cmd(Cmd::Note, {w.text("three"), w.text("x"), w.text("y")});
    s.cmd(Cmd::Caution, {w.text("careful")});
    s.cmd(Cmd::Caution, {w.text("careful"), w.text("because")});
    // Every PrintText records "caret" first. With no text it prints an empty text, and with a raw
    // 0 second parameter the host gets "print|bare" only.
    s.cmd(Cmd::PrintText);
    s.cmd(Cmd::PrintText, {w.text("line")});
    s.cmd(Cmd::PrintText, {w.text("bare"), raw(0)});
    s.cmd(Cmd::ShowTextWindow, {w.text("T"), w.text("body")});
    // A single size is ignored. With two sizes, 300.7 truncates to 300 and -2 is kept
    // ("textsize|300x-2"), and each form ends by centring the window.
    s.cmd(Cmd::ShowTextWindow, {w.text("T"), w.text("body"), w.num(300)});  // size ignored
    s.cmd(Cmd::ShowTextWindow, {w.text("T"), w.text("body"), w.num(300.7), w.num(-2)});
    s.cmd(Cmd::ShowAbout);
    s.cmd(Cmd::ClearText);
    s.cmd(Cmd::OpenInput);
    s.cmd(Cmd::OpenURL, {w.text("https://example.org/")});
    s.cmd(Cmd::SetTitle, {w.text("New title")});
    // Positions truncate toward zero: 12.9 gives left 12 and -3.5 gives top -3.
    s.cmd(Cmd::MoveWindow, {w.num(12.9), w.num(-3.5)});
    // No sound player or speech here: these do nothing.
    s.cmd(Cmd::Speak, {w.text("hello")});
    s.cmd(Cmd::PlaySoundCmd, {w.text("Ding")});
    s.cmd(Cmd::LoopSoundCmd, {w.text("Ding")});
    s.cmd(Cmd::StopSoundCmd);
    s.cmd(Cmd::StopSoundCmd, {w.text("Ding")});
    s.cmd(Cmd::Quit);
  });
  EXPECT_TRUE(t.messages().empty());
  EXPECT_EQ(t.host.calls, (Calls{"note|one|",
                                 "note|two|why",
                                 "note|three|",
                                 "caution|careful|",
                                 "caution|careful|because",
                                 "caret",
                                 "print||line",
                                 "caret",
                                 "print|line|line",
                                 "caret",
                                 "print|bare",
                                 "textwindow|T|body",
                                 "textcenter",
                                 "textwindow|T|body",
                                 "textcenter",
                                 "textwindow|T|body",
                                 "textsize|300x-2",
                                 "textcenter",
                                 "about",
                                 "clear",
                                 "input",
                                 "url|https://example.org/",
                                 "quit"}));
  EXPECT_EQ(t.host.title, "New title");
  EXPECT_EQ(t.host.moves, (std::vector<std::pair<char, int64_t>>{{'L', 12}, {'T', -3}}));
}

// Element 3 of an empty text array fails to evaluate. The result is one message, and Note never
// reaches the host.
TEST(FlowCommands, FailedParameterStopsTheCommand) {
  CommandGame t;
  GameWriter& w = t.w;
  w.textArrayIndex("empty");
  t.runScript([&](Script& s) {
    s.cmd(Cmd::Note, {w.text("shown"), w.textElem("empty", w.num(3))});
  });
  EXPECT_EQ(t.messages().size(), 1u);
  EXPECT_TRUE(t.host.calls.empty());
}

TEST(FlowCommands, GoCardChecksTheTruncatedNumber) {
  struct Case {
    double n;
    std::vector<int64_t> changes;
    std::string message;
  };
  const Case cases[] = {
      {2.9, {2}, ""},
      {3, {3}, ""},
      {0.5, {}, "Invalid card: 0"},
      {4, {}, "Invalid card: 4"},
      {-1.5, {}, "Invalid card: -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    CommandGame t;
    t.w.addCard();
    t.w.addCard();
    t.runScript([&](Script& s) { s.cmd(Cmd::GoCard, {t.w.num(c.n)}); });
    EXPECT_EQ(t.host.cardChanges, c.changes);
    EXPECT_EQ(t.messages(), c.message.empty() ? Calls{} : Calls{c.message});
  }
}

TEST(FlowCommands, LaunchNeedsAnExistingItem) {
  QTemporaryDir dir;
  const std::string missing = dir.filePath("missing.txt").toStdString();
  // A missing file and a path with a zero byte give the same LAUNCH message, and nothing reaches
  // the host.
  for (const std::string& path : {missing, std::string("a\0b", 3)}) {
    CommandGame t;
    t.runScript([&](Script& s) { s.cmd(Cmd::Launch, {t.w.text(path)}); });
    EXPECT_EQ(t.messages(), Calls{"Invalid parameter in LAUNCH."});
    EXPECT_TRUE(t.host.calls.empty());
  }
  CommandGame t;
  // An existing folder counts as an item and is handed to the host unchanged.
  t.runScript([&](Script& s) { s.cmd(Cmd::Launch, {t.w.text(dir.path().toStdString())}); });
  EXPECT_TRUE(t.messages().empty());
  EXPECT_EQ(t.host.calls, Calls{"launch|" + dir.path().toStdString()});
}

// ClearVariables zeroes the numbers and empties the strings and arrays but keeps their slots. So
// "a" reads 0, and "after" still lands in slot 1.
TEST(FlowCommands, ClearVariablesKeepsTheTables) {
  CommandGame t;
  GameWriter& w = t.w;
  t.runScript([&](Script& s) {
    s.SetNumberVariable("a", w.num(5));
    s.SetString(w.textVar("b"), w.text("text"));
    s.cmd(Cmd::AppendNumber, {raw(w.numArrayIndex("n")), w.num(1)});
    s.cmd(Cmd::AppendString, {raw(w.textArrayIndex("t")), w.text("x")});
    s.cmd(Cmd::ClearVariables);
    s.SetNumberVariable("after", w.num(1));
  });
  EXPECT_EQ(t.g().NumberVariables, (std::vector<double>{0, 1}));
  EXPECT_EQ(t.g().StringVariables, std::vector<std::string>{""});
  ASSERT_EQ(t.g().NumberArrays.size(), 1u);
  EXPECT_TRUE(t.g().NumberArrays[0].thearray.empty());
  EXPECT_TRUE(t.g().StringArrays.at(0).thearray.empty());
  // The loops yield.
  EXPECT_GE(t.host.served, 1);
}

TEST(FlowCommands, WaitServesEventsUntilItsTick) {
  CommandGame t;
  const Script zero = t.w.script([&](Script& s) { s.cmd(Cmd::Wait, {t.w.num(0)}); });
  const Script negative = t.w.script([&](Script& s) {
    s.cmd(Cmd::Wait, {t.w.num(-30)});
    // Far below any tick count (the sanitizer run once found these overflowing).
    s.cmd(Cmd::Wait, {t.w.num(-1e300)});
    s.cmd(Cmd::Wait, {t.w.num(std::numeric_limits<double>::quiet_NaN())});
  });
  const Script three = t.w.script([&](Script& s) { s.cmd(Cmd::Wait, {t.w.num(3)}); });
  t.load();
  bool fired = false;
  // Fires only when the event loop is served, which shows whether a Wait yielded.
  QTimer::singleShot(0, [&fired] { fired = true; });
  // Nothing to wait for: no event is served.
  t.run(zero);
  // A negative wait, -1e300 and NaN also return at once without serving events.
  t.run(negative);
  EXPECT_FALSE(fired);
  const int64_t before = PlatformQueries::Ticks();
  // A wait of 3 serves events until at least 3 ticks have passed, so the zero-delay timer fires
  // during it.
  t.run(three);
  EXPECT_TRUE(fired);
  EXPECT_GE(PlatformQueries::Ticks(), before + 3);
  EXPECT_TRUE(t.messages().empty());
}

TEST(FlowCommands, QuitRequestEndsAWait) {
  // The quit request outlasts a single game, so it is cleared before and after the test.
  ResetQuitRequest();
  CommandGame t;
  const Script minute = t.w.script([&](Script& s) {
    s.cmd(Cmd::Wait, {t.w.num(3600)});
    s.SetNumberVariable("after", t.w.num(1));
  });
  t.load();
  // Ten milliseconds in, long before the 3600-tick wait would end. The request makes the wait
  // throw EndException, so "after" is never set.
  QTimer::singleShot(10, [] { RequestQuit(0); });
  EXPECT_THROW(t.run(minute), EndException);
  EXPECT_EQ(t.num("after"), 0);
  ResetQuitRequest();
}

}  // namespace
}  // namespace qm::test
