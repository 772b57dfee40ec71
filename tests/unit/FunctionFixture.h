#pragma once
// Function-library tests: a writer-built game run by the real interpreter against a stand-in
// window that also answers what the functions read (mouse, keys, the properties events leave
// behind), with prompts answered from the non-interactive dialogs' queue.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "InterpreterFixture.h"
#include "dialogs/ScriptedDialogs.h"
#include "platform/DialogSeam.h"

namespace qm::test {

class FunctionHost : public RecordingHost {
 public:
  int64_t width = 550, height = 361, mouseX = 0, mouseY = 0;
  bool mouseDown = false;
  std::set<HeldKey> keys;
  int64_t previousCard = 0, clickNumber = 0;
  std::string keyDown, keyUp, input;
  bool promptCancelled = false;

  int64_t WindowWidth() const override { return width; }
  int64_t WindowHeight() const override { return height; }
  int64_t MouseX() const override { return mouseX; }
  int64_t MouseY() const override { return mouseY; }
  bool MouseButtonDown() const override { return mouseDown; }
  bool KeyIsDown(HeldKey key) const override { return keys.count(key) > 0; }
  int64_t PreviousCard() const override { return previousCard; }
  int64_t ClickNumber() const override { return clickNumber; }
  std::string LastKeyDown() const override { return keyDown; }
  std::string LastKeyUp() const override { return keyUp; }
  std::string LastInput() const override { return input; }
  bool LastPromptCancelled() const override { return promptCancelled; }
  void SetPromptCancelled(bool c) override { promptCancelled = c; }
};

class FunctionTest : public ::testing::Test {
 public:
  GameWriter w;
  FunctionHost host;
  std::unique_ptr<GameData> game;
  std::unique_ptr<Interpreter> in;
  ScriptedDialogs* dialogs;

  FunctionTest() : dialogs(new ScriptedDialogs), scope_(std::unique_ptr<DialogSeam>(dialogs)) {
    w.addCard();
    dialogs->setWarningSink([](const std::string&) {});
  }

  GameGlobals& g() { return game->globals; }
  // Builds the script, loads the game and runs the script once.
  void runScript(const BlockFn& fill) {
    const uint32_t s = w.script(fill);
    game = LoadGameFromBytes(w.bytes(), QString());
    in = std::make_unique<Interpreter>(game->globals, host);
    in->Running = true;
    in->ExecuteScript(s, kLoc, nullptr);
  }
  double num(const std::string& name) { return g().NumberVariables.at(w.numVarIndex(name)); }
  const std::string& text(const std::string& name) {
    return g().StringVariables.at(w.textVarIndex(name));
  }
  std::vector<std::string> messages() const { return host.messages(); }

  void answer(std::string text) { dialogs->queue({QueuedAnswer::Kind::Answer, std::move(text)}); }
  void cancel() { dialogs->queue({QueuedAnswer::Kind::Cancel, {}}); }
  void choose(int64_t n) { dialogs->queue({QueuedAnswer::Kind::Choose, {}, n}); }

 private:
  ScopedDialogs scope_;
};

// One case of a table: an operand built in the game, and the value it must give.
struct NumCase {
  const char* what;
  std::function<Operand(GameWriter&)> build;
  double expected;  // NaN: expect not-a-number
};
struct TextCase {
  const char* what;
  std::function<Operand(GameWriter&)> build;
  std::string expected;
};

// Evaluates every case in one script (each into a variable named by the case) and checks them.
// Every case's variable first holds a sentinel, and the script ends by setting "allRan": a
// script that stopped on the way (or a call that left its variable alone) cannot pass for one
// that gave the variables' starting value.
inline constexpr double kNumberSentinel = -7.25e99;
inline constexpr const char* kTextSentinel = "(not assigned)";

inline void checkNumbers(FunctionTest& t, const std::vector<NumCase>& cases) {
  t.runScript([&](Script& s) {
    for (const NumCase& c : cases) s.SetNumberVariable(c.what, t.w.num(kNumberSentinel));
    for (const NumCase& c : cases) s.SetNumberVariable(c.what, c.build(t.w));
    s.SetNumberVariable("allRan", t.w.num(1));
  });
  EXPECT_TRUE(t.messages().empty()) << t.messages().front();
  EXPECT_EQ(t.num("allRan"), 1) << "the script stopped";
  for (const NumCase& c : cases) {
    const double got = t.num(c.what);
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(got)) << c.what << ": " << got;
    else
      EXPECT_EQ(got, c.expected) << c.what;
  }
}

inline void checkTexts(FunctionTest& t, const std::vector<TextCase>& cases) {
  t.runScript([&](Script& s) {
    for (const TextCase& c : cases) s.SetString(t.w.textVar(c.what), t.w.text(kTextSentinel));
    for (const TextCase& c : cases) s.SetString(t.w.textVar(c.what), c.build(t.w));
    s.SetNumberVariable("allRan", t.w.num(1));
  });
  EXPECT_TRUE(t.messages().empty()) << t.messages().front();
  EXPECT_EQ(t.num("allRan"), 1) << "the script stopped";
  for (const TextCase& c : cases) EXPECT_EQ(t.text(c.what), c.expected) << c.what;
}

}  // namespace qm::test
