// The array commands through real dispatch: sizing and its limits, appending, inserting and
// removing with their bounds, sorting and shuffling whole arrays; and ExitFor's reach.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "InterpreterFixture.h"
#include "script/CommandTable.h"

namespace qm::test {
namespace {

using Numbers = std::vector<double>;
using Texts = std::vector<std::string>;

// One row of the sizing table: the command sent to number array 0, the count it is given, the
// array expected afterwards and the single message expected, where an empty message means none at
// all.
struct SizeCase {
  const char* what;
  Code code;
  double count;
  Numbers expected;  // the number array afterwards (starting from [1, 2, 3])
  std::string message;
};

TEST(ArrayCommands, SizingNumberArrays) {
  // The messages are compared as exact texts; the next test shows that exactly 1,000,000 is
  // accepted, so only counts above it are refused.
  const std::string tooMany = "Too many elements (maximum 1,000,000).";
  const std::string tooFew = "Too few elements (minimum zero).";
  // The rows show the rules: a count is truncated toward zero first (2.9 gives 2, -0.5 gives 0 and
  // is not refused), a count still negative after that is refused, and a refused command leaves
  // [1, 2, 3] as it was. Dim discards the old elements before filling with zeros, while resize
  // keeps the leading ones and pads with zeros; 1e300 gets the limit message.
  const SizeCase cases[] = {
      {"dim empties, then zeros", Cmd::DimNumberArray, 2, {0, 0}, ""},
      {"dim truncates the count", Cmd::DimNumberArray, 2.9, {0, 0}, ""},
      {"dim to -0.5 truncates to 0", Cmd::DimNumberArray, -0.5, {}, ""},
      {"dim to -1", Cmd::DimNumberArray, -1, {1, 2, 3}, tooFew},
      {"dim to one more than the limit", Cmd::DimNumberArray, 1000001, {1, 2, 3}, tooMany},
      {"resize keeps the first elements", Cmd::ResizeNumberArray, 2, {1, 2}, ""},
      {"resize adds zeros", Cmd::ResizeNumberArray, 5, {1, 2, 3, 0, 0}, ""},
      {"resize to 0", Cmd::ResizeNumberArray, 0, {}, ""},
      {"resize to -3", Cmd::ResizeNumberArray, -3, {1, 2, 3}, tooFew},
      {"resize above the limit", Cmd::ResizeNumberArray, 1e300, {1, 2, 3}, tooMany},
  };
  // Each row gets a fresh game, so no array contents or messages carry over from the row before.
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame t;
    // Declares the array so slot 0 exists when raw(0) addresses it by index.
    t.w.numArrayIndex("n0");
    t.runScript([&](Script& s) {
      // Seeds [1, 2, 3] before the command under test.
      for (double x : {1, 2, 3}) s.cmd(Cmd::AppendNumber, {raw(0), t.w.num(x)});
      s.cmd(c.code, {raw(0), t.w.num(c.count)});
    });
    EXPECT_EQ(t.g().NumberArrays.at(0).thearray, c.expected);
    // The whole message list is compared, so an error row must produce exactly one message and a
    // good row none.
    EXPECT_EQ(t.messages(),
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
  }
}

// Exactly the limit is accepted with no message. Text arrays follow the number rules but pad with
// empty texts.
TEST(ArrayCommands, SizingAtTheLimitAndTextArrays) {
  TestGame t;
  t.w.numArrayIndex("n0");
  t.w.textArrayIndex("t0");
  t.w.textArrayIndex("t1");
  t.runScript([&](Script& s) {
    s.cmd(Cmd::DimNumberArray, {raw(0), t.w.num(1000000)});
    s.cmd(Cmd::AppendString, {raw(0), t.w.text("a")});
    s.cmd(Cmd::AppendString, {raw(0), t.w.text("b")});
    // Resizing ["a", "b"] to 3 keeps both and adds one empty text.
    s.cmd(Cmd::ResizeStringArray, {raw(0), t.w.num(3)});
    s.cmd(Cmd::AppendString, {raw(1), t.w.text("c")});
    // Dim throws away ["c"] and leaves two empty texts.
    s.cmd(Cmd::DimStringArray, {raw(1), t.w.num(2)});
  });
  EXPECT_TRUE(t.messages().empty());
  EXPECT_EQ(t.g().NumberArrays.at(0).thearray.size(), 1000000u);
  EXPECT_EQ(t.g().StringArrays.at(0).thearray, (Texts{"a", "b", ""}));
  EXPECT_EQ(t.g().StringArrays.at(1).thearray, (Texts{"", ""}));
}

// One edit row: build adds the command under test after both arrays are seeded. outOfBounds
// expects exactly "Array out of bounds." and both arrays unchanged.
struct EditCase {
  const char* what;
  std::function<void(GameWriter&, Script&)> build;
  Numbers numbers;  // number array 0 afterwards, from [1, 2, 3]
  Texts texts;      // text array 0 afterwards, from ["a", "b", "c"]
  bool outOfBounds = false;
};

TEST(ArrayCommands, InsertAndRemoveBounds) {
  // Each helper returns a builder that captures its position and value by copy, so the builder
  // still holds them when the loop below calls it later.
  auto insertNumber = [](double p, double v) {
    return [p, v](GameWriter& w, Script& s) {
      s.cmd(Cmd::InsertNumber, {raw(0), w.num(p), w.num(v)});
    };
  };
  auto insertText = [](double p, const char* v) {
    return [p, v](GameWriter& w, Script& s) {
      s.cmd(Cmd::InsertString, {raw(0), w.num(p), w.text(v)});
    };
  };
  // One helper serves both remove commands, which take only a position.
  auto remove = [](Code code, double p) {
    return [code, p](GameWriter& w, Script& s) { s.cmd(code, {raw(0), w.num(p)}); };
  };
  const Numbers n{1, 2, 3};
  const Texts t{"a", "b", "c"};
  // Positions are 1-based and truncated: insert accepts 1 to count + 1, where count + 1 appends
  // (4.7 truncates to 4), and remove accepts 1 to count (1.9 truncates to 1). Position 0, negative
  // positions and anything beyond those ranges are refused.
  const EditCase cases[] = {
      {"insert first", insertNumber(1, 9), {9, 1, 2, 3}, t},
      {"insert at count + 1 appends", insertNumber(4.7, 9), {1, 2, 3, 9}, t},
      {"insert at 0", insertNumber(0, 9), n, t, true},
      {"insert at count + 2", insertNumber(5, 9), n, t, true},
      {"insert text in the middle", insertText(2, "x"), n, {"a", "x", "b", "c"}},
      {"insert text at count + 1", insertText(4, "x"), n, {"a", "b", "c", "x"}},
      {"insert text at 0", insertText(0, "x"), n, t, true},
      {"remove the last", remove(Cmd::RemoveNumber, 3), {1, 2}, t},
      {"remove the first", remove(Cmd::RemoveNumber, 1.9), {2, 3}, t},
      {"remove at count + 1", remove(Cmd::RemoveNumber, 4), n, t, true},
      {"remove at 0", remove(Cmd::RemoveNumber, 0), n, t, true},
      {"remove a text", remove(Cmd::RemoveString, 2), n, {"a", "c"}},
      {"remove a text at count + 1", remove(Cmd::RemoveString, 4), n, t, true},
      {"remove a text at -1", remove(Cmd::RemoveString, -1), n, t, true},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Here g names the TestGame, and g.g() is its game state.
    TestGame g;
    g.w.numArrayIndex("n0");
    g.w.textArrayIndex("t0");
    g.runScript([&](Script& s) {
      for (double x : {1, 2, 3}) s.cmd(Cmd::AppendNumber, {raw(0), g.w.num(x)});
      // Number arrays and text arrays are numbered separately, so raw(0) is a different array in
      // each append.
      for (const char* x : {"a", "b", "c"}) s.cmd(Cmd::AppendString, {raw(0), g.w.text(x)});
      c.build(g.w, s);
    });
    EXPECT_EQ(g.g().NumberArrays.at(0).thearray, c.numbers);
    EXPECT_EQ(g.g().StringArrays.at(0).thearray, c.texts);
    EXPECT_EQ(g.messages(), c.outOfBounds ? std::vector<std::string>{"Array out of bounds."}
                                          : std::vector<std::string>{});
  }
}

// An insert checks the position before it evaluates the value. A bad position means the value
// method never runs, and after the value has run the position is checked again against the array
// as it is now.
TEST_F(InterpreterTest, InsertValueIsEvaluatedOnlyForAGoodPositionAndRechecked) {
  w.numArrayIndex("n0");
  // The value is a method that empties the array it is inserted into.
  const MethodRef shrink = w.addMethod("Shrink", {}, [&](Script& s) {
    s.SetNumberVariable("calls", w.expr(w.numVar("calls"), '+', w.num(1)));
    s.cmd(Cmd::DimNumberArray, {raw(0), w.num(0)});
    s.Return(w.num(7));
  });
  const Script outside = w.script([&](Script& s) {
    // Position 0 is refused before the value is needed, so Shrink must not run.
    s.cmd(Cmd::InsertNumber, {raw(0), w.num(0), w.numMethod(shrink)});
  });
  const Script shrinks = w.script([&](Script& s) {
    s.cmd(Cmd::DimNumberArray, {raw(0), w.num(3)});
    // Position 3 is valid for three elements, so Shrink runs and empties the array. Position 3
    // then exceeds count + 1 = 1 and is refused.
    s.cmd(Cmd::InsertNumber, {raw(0), w.num(3), w.numMethod(shrink)});
  });
  load();
  run(outside);
  EXPECT_EQ(num("calls"), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"Array out of bounds."});
  // Clears the first run's reports and sets Running again, so the second run starts with no
  // messages and its own error can be told apart.
  host.reports.clear();
  in->Running = true;
  run(shrinks);
  EXPECT_EQ(num("calls"), 1);
  // The 7 was never inserted: the array stays as Shrink left it.
  EXPECT_TRUE(g().NumberArrays.at(0).thearray.empty());
  EXPECT_EQ(messages(), std::vector<std::string>{"Array out of bounds."});
}

TEST_F(InterpreterTest, SortAndShuffleWholeArrays) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  runScript([&](Script& s) {
    // The NaN is placed among ordinary values and must end up last after sorting.
    for (double x : {3.5, nan, -1.0, 2.0, 3.5, 0.0}) s.cmd(Cmd::AppendNumber, {raw(0), w.num(x)});
    for (const char* x :
         {"pear", "Apple", "banana", "apple", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"})
      s.cmd(Cmd::AppendString, {raw(0), w.text(x)});
    // With 1000 elements, a shuffle that leaves the order unchanged is too unlikely to make the
    // inequality check below flaky.
    for (int i = 1; i <= 1000; ++i) s.cmd(Cmd::AppendNumber, {raw(1), w.num(i)});
    s.cmd(Cmd::SortArray, {w.numArrayRef("n0")});
    s.cmd(Cmd::SortArray, {w.textArrayRef("t0")});
    s.cmd(Cmd::ShuffleArray, {w.numArrayRef("n1")});
  });
  // These confirm that the names used by the sort and shuffle commands refer to the slots that
  // raw(0) and raw(1) filled.
  ASSERT_EQ(w.numArrayIndex("n0"), 0u);
  ASSERT_EQ(w.numArrayIndex("n1"), 1u);
  ASSERT_EQ(w.textArrayIndex("t0"), 0u);
  EXPECT_TRUE(messages().empty());
  const Numbers& sorted = g().NumberArrays.at(0).thearray;
  ASSERT_EQ(sorted.size(), 6u);
  // All but the last element are in ascending order, and the duplicate 3.5 is kept twice.
  EXPECT_EQ(Numbers(sorted.begin(), sorted.end() - 1), (Numbers{-1, 0, 2, 3.5, 3.5}));
  EXPECT_TRUE(std::isnan(sorted.back()));
  // Letter case is ignored; equal texts keep their order.
  EXPECT_EQ(g().StringArrays.at(0).thearray,
            (Texts{"Apple", "apple", "banana", "pear", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}));
  Numbers shuffled = g().NumberArrays.at(1).thearray;
  Numbers ordered(1000);
  for (int i = 0; i < 1000; ++i) ordered[size_t(i)] = i + 1;
  // The order changed, but sorting restores exactly 1 to 1000, so the shuffle only moved elements.
  EXPECT_NE(shuffled, ordered);
  std::sort(shuffled.begin(), shuffled.end());
  EXPECT_EQ(shuffled, ordered);
}

// Shuffling a text array moves its elements without loss. Shuffling or sorting arrays that were
// only named and never filled raises no message.
TEST_F(InterpreterTest, ShuffleTextsAndEmptyArrays) {
  runScript([&](Script& s) {
    for (int i = 0; i < 200; ++i) s.cmd(Cmd::AppendString, {raw(0), w.text(std::to_string(i))});
    s.cmd(Cmd::ShuffleArray, {w.textArrayRef("t0")});
    s.cmd(Cmd::ShuffleArray, {w.textArrayRef("empty")});
    s.cmd(Cmd::SortArray, {w.numArrayRef("none")});
  });
  EXPECT_TRUE(messages().empty());
  Texts texts = g().StringArrays.at(0).thearray;
  ASSERT_EQ(texts.size(), 200u);
  // Both sides are sorted as plain strings ("10" before "2"), so the check compares contents
  // regardless of order.
  std::sort(texts.begin(), texts.end());
  Texts expected;
  for (int i = 0; i < 200; ++i) expected.push_back(std::to_string(i));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(texts, expected);
}

// An index past the array table fails outside the commands' own bounds check: each of the three
// commands reports the exception named for ExecuteScript, not "Array out of bounds.".
TEST(ArrayCommands, ArrayOutsideTheTableIsAnIndexFailure) {
  for (const Code code :
       {Code(Cmd::AppendNumber), Code(Cmd::RemoveString), Code(Cmd::DimNumberArray)}) {
    TestGame t;
    t.runScript([&](Script& s) { s.cmd(code, {raw(40), t.w.num(1)}); });
    EXPECT_EQ(t.messages(), std::vector<std::string>{"OutOfBoundsException (ExecuteScript)"});
  }
}

// ExitFor breaks only the loop it is in. The inner loop counts j = 1 and stops when j = 2, so it
// makes 1 pass for each of the 3 outer passes, while every outer pass completes.
TEST_F(InterpreterTest, ExitForLeavesOnlyTheInnermostLoop) {
  const Script loops = w.script([&](Script& s) {
    s.For("i", w.num(1), w.num(3), [&](Script& outer) {
      outer.For("j", w.num(1), w.num(5), [&](Script& inner) {
        // The test comes before the increment, so the pass with j = 2 does not count.
        inner.If(w.numVar("j"), "=", w.num(2), [&](Script& t) { t.cmd(Cmd::ExitFor); });
        inner.SetNumberVariable("innerPasses", w.expr(w.numVar("innerPasses"), '+', w.num(1)));
      });
      outer.SetNumberVariable("outerPasses", w.expr(w.numVar("outerPasses"), '+', w.num(1)));
    });
  });
  // Outside any loop the flag stays set: no later run executes a command.
  const Script stray = w.script([&](Script& s) { s.cmd(Cmd::ExitFor); });
  const Script later = w.script([&](Script& s) { s.SetNumberVariable("later", w.num(1)); });
  load();
  run(loops);
  EXPECT_EQ(num("innerPasses"), 3);
  EXPECT_EQ(num("outerPasses"), 3);
  // Leaving the loop clears the flag again.
  EXPECT_FALSE(in->StopFOR);
  // No loop is running to consume the flag, so it stays set, and the following script runs none of
  // its commands: later stays 0.
  run(stray);
  EXPECT_TRUE(in->StopFOR);
  run(later);
  EXPECT_EQ(num("later"), 0);
}

}  // namespace
}  // namespace qm::test
