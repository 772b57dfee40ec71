// The number functions through the real dispatch: mathematics, text measures, the window and
// input state, displays and fonts, prompts, and the calls in a form a function does not serve.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPoint>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

#include "FunctionFixture.h"
#include "ShellTestSupport.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "window/GameCanvas.h"

namespace qm::test {
namespace {

using HeldKey = InputState::HeldKey;
// Serves both as an input and as the expected value for results that are not a number.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The one-argument form passes a single operand, not a one-element list. The list form is a
// different call shape, and Round answers 0 for it below.
Operand fn(GameWriter& w, NumFn id, double x) {
  return w.numFn(id, w.num(x));
}
Operand fn(GameWriter& w, NumFn id, double x, double y) {
  return w.numFn(id, {w.num(x), w.num(y)});
}
Operand fnText(GameWriter& w, NumFn id, const char* s) {
  return w.numFn(id, w.text(s));
}

// Round takes halves away from zero (2.5 gives 3, -0.5 gives -1). 0.49999999999999994 must give 0,
// which rules out adding a half and flooring, since that sum is 1.0 in doubles. Max and Min give
// NaN when either argument is NaN. IntMod truncates both arguments first: 7.9 mod 2.9 is 7 mod 2 =
// 1, a 0.5 divisor becomes 0 and gives 0, and the result takes the dividend's sign (-7 mod 3 =
// -1). 3e10 saturates to 2147483647, which mod 7 is 1, and NaN gives 0.
TEST_F(FunctionTest, Mathematics) {
  checkNumbers(
      *this,
      {
          {"Round 2.5", [](GameWriter& w) { return fn(w, NumFn::Round, 2.5); }, 3},
          {"Round -2.5", [](GameWriter& w) { return fn(w, NumFn::Round, -2.5); }, -3},
          {"Round 0.5", [](GameWriter& w) { return fn(w, NumFn::Round, 0.5); }, 1},
          {"Round -0.5", [](GameWriter& w) { return fn(w, NumFn::Round, -0.5); }, -1},
          {"Round 2.4999", [](GameWriter& w) { return fn(w, NumFn::Round, 2.4999); }, 2},
          {"Round just below a half",
           [](GameWriter& w) { return fn(w, NumFn::Round, 0.49999999999999994); }, 0},
          {"Round 1e300", [](GameWriter& w) { return fn(w, NumFn::Round, 1e300); }, 1e300},
          {"Sqrt 16", [](GameWriter& w) { return fn(w, NumFn::Sqrt, 16); }, 4},
          {"Sqrt -1", [](GameWriter& w) { return fn(w, NumFn::Sqrt, -1); }, kNaN},
          {"Abs -3.5", [](GameWriter& w) { return fn(w, NumFn::Abs, -3.5); }, 3.5},
          {"Ceil -1.5", [](GameWriter& w) { return fn(w, NumFn::Ceil, -1.5); }, -1},
          {"Ceil 1.2", [](GameWriter& w) { return fn(w, NumFn::Ceil, 1.2); }, 2},
          {"Floor -1.5", [](GameWriter& w) { return fn(w, NumFn::Floor, -1.5); }, -2},
          {"Floor 1.8", [](GameWriter& w) { return fn(w, NumFn::Floor, 1.8); }, 1},
          {"Sin 0", [](GameWriter& w) { return fn(w, NumFn::Sin, 0); }, 0},
          {"Cos 0", [](GameWriter& w) { return fn(w, NumFn::Cos, 0); }, 1},
          {"Tan 0", [](GameWriter& w) { return fn(w, NumFn::Tan, 0); }, 0},
          {"ASin 1", [](GameWriter& w) { return fn(w, NumFn::ASin, 1); }, std::numbers::pi / 2},
          {"ACos 1", [](GameWriter& w) { return fn(w, NumFn::ACos, 1); }, 0},
          {"ATan 1", [](GameWriter& w) { return fn(w, NumFn::ATan, 1); }, std::numbers::pi / 4},
          {"ACos 2", [](GameWriter& w) { return fn(w, NumFn::ACos, 2); }, kNaN},
          {"Pi", [](GameWriter& w) { return w.numFn(NumFn0::Pi); }, 3.141592653589793},
          {"Pow 2 10", [](GameWriter& w) { return fn(w, NumFn::Pow, 2, 10); }, 1024},
          {"Pow 4 0.5", [](GameWriter& w) { return fn(w, NumFn::Pow, 4, 0.5); }, 2},
          {"Max 3 -4", [](GameWriter& w) { return fn(w, NumFn::Max, 3, -4); }, 3},
          {"Min 3 -4", [](GameWriter& w) { return fn(w, NumFn::Min, 3, -4); }, -4},
          {"Max NaN 1", [](GameWriter& w) { return fn(w, NumFn::Max, kNaN, 1); }, kNaN},
          {"Min 1 NaN", [](GameWriter& w) { return fn(w, NumFn::Min, 1, kNaN); }, kNaN},
          {"IntMod 7 3", [](GameWriter& w) { return fn(w, NumFn::IntMod, 7, 3); }, 1},
          {"IntMod -7 3", [](GameWriter& w) { return fn(w, NumFn::IntMod, -7, 3); }, -1},
          {"IntMod 7 -3", [](GameWriter& w) { return fn(w, NumFn::IntMod, 7, -3); }, 1},
          {"IntMod 7.9 2.9", [](GameWriter& w) { return fn(w, NumFn::IntMod, 7.9, 2.9); }, 1},
          {"IntMod 7 0.5", [](GameWriter& w) { return fn(w, NumFn::IntMod, 7, 0.5); }, 0},
          {"IntMod lowest -1",
           [](GameWriter& w) { return fn(w, NumFn::IntMod, -2147483648.0, -1); }, 0},
          {"IntMod 3e10 7 saturates",  // 2147483647 mod 7
           [](GameWriter& w) { return fn(w, NumFn::IntMod, 3e10, 7); }, 1},
          {"IntMod NaN 3", [](GameWriter& w) { return fn(w, NumFn::IntMod, kNaN, 3); }, 0},
      });
}

// Len counts decoded characters, not bytes: "héllo" is 6 bytes but 5 characters, and a byte that
// does not decode counts as one. Asc gives the first character's code point, 255 for a stray byte
// and 0 for an empty text. Chr 128512 round-trips although it needs more than 16 bits.
TEST_F(FunctionTest, TextMeasuresAndVal) {
  checkNumbers(
      *this,
      {
          {"Len empty", [](GameWriter& w) { return fnText(w, NumFn::Len, ""); }, 0},
          {"Len counts characters",
           [](GameWriter& w) { return fnText(w, NumFn::Len, "h\xC3\xA9llo"); }, 5},
          {"Len of three CJK characters",
           [](GameWriter& w) {
             return fnText(w, NumFn::Len, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
           },
           3},
          {"Len counts a stray byte as one",
           [](GameWriter& w) {
             // The literal is split so that "b" is not read as a further hex digit of the escape.
             return fnText(w, NumFn::Len,
                           "a\xFF"
                           "b");
           },
           3},
          {"Asc A", [](GameWriter& w) { return fnText(w, NumFn::Asc, "AB"); }, 65},
          {"Asc e acute", [](GameWriter& w) { return fnText(w, NumFn::Asc, "\xC3\xA9t\xC3\xA9"); },
           233},
          {"Asc euro", [](GameWriter& w) { return fnText(w, NumFn::Asc, "\xE2\x82\xAC"); }, 8364},
          {"Asc of Chr 128512",
           [](GameWriter& w) { return w.numFn(NumFn::Asc, w.textFn(StrFn::Chr, w.num(128512))); },
           128512},
          {"Asc of a stray byte", [](GameWriter& w) { return fnText(w, NumFn::Asc, "\xFF"); }, 255},
          {"Asc empty", [](GameWriter& w) { return fnText(w, NumFn::Asc, ""); }, 0},
          {"Val 12abc", [](GameWriter& w) { return fnText(w, NumFn::Val, "12abc"); }, 12},
          {"Val blanks, sign, exponent",
           [](GameWriter& w) { return fnText(w, NumFn::Val, " \t-1.5e3x"); }, -1500},
          {"Val .5", [](GameWriter& w) { return fnText(w, NumFn::Val, ".5"); }, 0.5},
          {"Val 1,000 stops at the comma",
           [](GameWriter& w) { return fnText(w, NumFn::Val, "1,000"); }, 1},
          {"Val abc", [](GameWriter& w) { return fnText(w, NumFn::Val, "abc"); }, 0},
          {"Val empty", [](GameWriter& w) { return fnText(w, NumFn::Val, ""); }, 0},
          {"Val &hFF", [](GameWriter& w) { return fnText(w, NumFn::Val, "&hFF"); }, 255},
          {"Val &o17", [](GameWriter& w) { return fnText(w, NumFn::Val, "&o17"); }, 15},
          {"Val &b1012", [](GameWriter& w) { return fnText(w, NumFn::Val, "&b1012"); }, 5},
          {"Val &x", [](GameWriter& w) { return fnText(w, NumFn::Val, "&x1"); }, 0},
          {"CountFields",
           [](GameWriter& w) {
             // Val (above) skips leading blanks, reads a sign, a fraction and an exponent, and
             // stops at the first character outside the number. &h, &o and &b read hex, octal and
             // binary, with &b1012 stopping at the 2 to give 5, and an unknown prefix gives 0.
             // CountFields gives 0 for an empty text and 1 when the separator is absent or empty.
             // Otherwise it counts separators plus one, ignoring case, so ",a,,b," has 5 fields.
             return w.numFn(NumFn::CountFields, {w.text("a,b,c"), w.text(",")});
           },
           3},
          {"CountFields empty text",
           [](GameWriter& w) {
             return w.numFn(NumFn::CountFields, {w.text(""), w.text(",")});
           },
           0},
          {"CountFields without the separator",
           [](GameWriter& w) {
             return w.numFn(NumFn::CountFields, {w.text("abc"), w.text(",")});
           },
           1},
          {"CountFields empty fields",
           [](GameWriter& w) {
             return w.numFn(NumFn::CountFields, {w.text(",a,,b,"), w.text(",")});
           },
           5},
          {"CountFields ignores case",
           [](GameWriter& w) {
             return w.numFn(NumFn::CountFields, {w.text("aXbxc"), w.text("x")});
           },
           3},
          {"CountFields empty separator",
           [](GameWriter& w) {
             return w.numFn(NumFn::CountFields, {w.text("abc"), w.text("")});
           },
           1},
      });
}

// The start position, when given, comes first, as in the three-operand overload.
Operand inStr(GameWriter& w, const char* source, const char* find) {
  return w.numFn(NumFn::InStr, {w.text(source), w.text(find)});
}
Operand inStr(GameWriter& w, double start, const char* source, const char* find) {
  return w.numFn(NumFn::InStr, {w.num(start), w.text(source), w.text(find)});
}

// Positions are one-based and counted in characters. The start is truncated, so 2.9 searches
// "abcABC" from 2 and finds "a" at 4. A start below 1 counts as 1, a start past the end gives 0,
// and an empty find gives 0.
TEST_F(FunctionTest, InStrFindsCharacterPositionsIgnoringCase) {
  checkNumbers(
      *this,
      {
          {"found", [](GameWriter& w) { return inStr(w, "Hello World", "World"); }, 7},
          {"case ignored", [](GameWriter& w) { return inStr(w, "Hello World", "wORLD"); }, 7},
          {"absent", [](GameWriter& w) { return inStr(w, "Hello", "xyz"); }, 0},
          {"find longer than source", [](GameWriter& w) { return inStr(w, "ab", "abc"); }, 0},
          {"empty find", [](GameWriter& w) { return inStr(w, "Hello", ""); }, 0},
          {"empty source", [](GameWriter& w) { return inStr(w, "", "a"); }, 0},
          {"from start 3", [](GameWriter& w) { return inStr(w, 3, "abcABC", "b"); }, 5},
          {"from start 2 finds at 2", [](GameWriter& w) { return inStr(w, 2, "abcABC", "B"); }, 2},
          {"start truncated", [](GameWriter& w) { return inStr(w, 2.9, "abcABC", "a"); }, 4},
          {"start below 1", [](GameWriter& w) { return inStr(w, -4, "abc", "a"); }, 1},
          {"start past the end", [](GameWriter& w) { return inStr(w, 10, "abc", "a"); }, 0},
          {"position in characters",
           [](GameWriter& w) {
             // The found character is the third of the three, so the answer is 3, not its byte
             // offset.
             return inStr(w, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE8\xAA\x9E");
           },
           3},
          {"non-ASCII case ignored",  // "ÉCOLE école" finds "école" at 1, then at 7 from 2
           [](GameWriter& w) {
             // Case folding also covers accented letters: from position 2, the upper-case first
             // word is skipped and the lower-case match at 7 is found.
             return inStr(w, 2,
                          "\xC3\x89"
                          "COLE \xC3\xA9"
                          "cole",
                          "\xC3\xA9"
                          "cole");
           },
           7},
      });
}

TEST_F(FunctionTest, RandomGivesWholeNumbersFromOneToN) {
  runScript([&](Script& s) {
    // The array is given by its raw index, not as an evaluated operand.
    s.cmd(Cmd::DimNumberArray, {raw(w.numArrayIndex("r")), w.num(300)});
    s.For("i", w.num(1), w.num(300), [&](Script& body) {
      body.SetNumber(w.numElem("r", w.numVar("i")), fn(w, NumFn::Random, 6));
    });
    // Random 0 answers 0 rather than a number from 1 upward.
    s.SetNumberVariable("zero", fn(w, NumFn::Random, 0));
  });
  ASSERT_TRUE(messages().empty());
  std::set<double> seen;
  for (double x : g().NumberArrays.at(w.numArrayIndex("r")).thearray) {
    EXPECT_EQ(x, std::floor(x));
    EXPECT_GE(x, 1);
    EXPECT_LE(x, 6);
    seen.insert(x);
  }
  EXPECT_GT(seen.size(), 3u);  // 300 draws: all six faces but for a vanishing chance
  EXPECT_EQ(num("zero"), 0);
}

TEST_F(FunctionTest, ArrayCountsTakeTheArrayIndexItself) {
  // Far more arrays than operands: the raw index is never read as an operand.
  w.numberArrayCount = 3000;
  runScript([&](Script& s) {
    s.cmd(Cmd::DimNumberArray, {raw(w.numArrayIndex("n")), w.num(4)});
    s.cmd(Cmd::DimStringArray, {raw(w.textArrayIndex("t")), w.num(2)});
    s.SetNumberVariable("numbers", w.numFn(NumFn::NumberArrayCount, Operand(w.numArrayIndex("n"))));
    s.SetNumberVariable("texts", w.numFn(NumFn::StringArrayCount, Operand(w.textArrayIndex("t"))));
    s.SetNumberVariable("far", w.numFn(NumFn::NumberArrayCount, Operand(2999)));
    s.SetNumberVariable("missing", w.numFn(NumFn::NumberArrayCount, Operand(3000)));
  });
  EXPECT_EQ(num("numbers"), 4);
  EXPECT_EQ(num("texts"), 2);
  EXPECT_EQ(num("far"), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"OutOfBoundsException (ExecuteScript)"});
}

TEST_F(FunctionTest, CallsInAFormTheFunctionDoesNotServeGiveZeroQuietly) {
  checkNumbers(
      *this,
      {
          {"Round as a list", [](GameWriter& w) { return w.numFn(NumFn::Round, {w.num(2.5)}); }, 0},
          {"Pow with one argument", [](GameWriter& w) { return w.numFn(NumFn::Pow, w.num(2)); }, 0},
          {"SpritesOverlap with one argument",
           [](GameWriter& w) { return w.numFn(NumFn::SpritesOverlap, w.num(1)); }, 0},
          {"unknown ID", [](GameWriter& w) { return w.numFn(60, w.num(1)); }, 0},
          {"unknown ID without arguments", [](GameWriter& w) { return w.numFn(40); }, 0},
      });
}

TEST_F(FunctionTest, ArgumentsAfterAFailedOneAreNotEvaluated) {
  // Bump counts its calls in "bumps", so the final value shows whether the second argument was
  // ever evaluated.
  const MethodRef bump = w.addMethod("Bump", {}, [&](Script& s) {
    s.SetNumberVariable("bumps", w.expr(w.numVar("bumps"), '+', w.num(1)));
    s.Return(w.num(1));
  });
  runScript([&](Script& s) {
    // The first argument fails because the array is out of bounds, so Bump is never called and
    // bumps stays 0.
    s.SetNumberVariable("r", w.numFn(NumFn::Pow, {w.numElem("none", w.num(1)), w.numMethod(bump)}));
  });
  EXPECT_EQ(messages(), std::vector<std::string>{"Array out of bounds."});
  EXPECT_EQ(num("bumps"), 0);
}

TEST_F(FunctionTest, WindowMouseAndKeysComeFromTheWindow) {
  host.width = 640;
  host.height = 480;
  // The window reports the mouse 5 less on each axis (30, 40 give 25, 35). With WindowSize 4
  // below, it is reported unchanged.
  host.mouseX = 30;
  host.mouseY = 40;
  host.mouseDown = true;
  host.previousCard = 3;
  host.clickNumber = 7;
  host.promptCancelled = true;
  // Each key function answers 1 only for its own key. The next test holds the complementary keys,
  // so every function is seen answering both 0 and 1.
  host.keys = {HeldKey::Shift, HeldKey::Control, HeldKey::Up, HeldKey::Tab};
  checkNumbers(
      *this,
      {
          {"WindowWidth", [](GameWriter& w) { return w.numFn(NumFn0::WindowWidth); }, 640},
          {"WindowHeight", [](GameWriter& w) { return w.numFn(NumFn0::WindowHeight); }, 480},
          {"MouseX", [](GameWriter& w) { return w.numFn(NumFn0::MouseX); }, 25},
          {"MouseY", [](GameWriter& w) { return w.numFn(NumFn0::MouseY); }, 35},
          {"MouseDown", [](GameWriter& w) { return w.numFn(NumFn0::MouseDown); }, 1},
          {"PreviousCard", [](GameWriter& w) { return w.numFn(NumFn0::PreviousCard); }, 3},
          {"ClickNumber", [](GameWriter& w) { return w.numFn(NumFn0::ClickNumber); }, 7},
          {"PromptCancelled", [](GameWriter& w) { return w.numFn(NumFn0::PromptCancelled); }, 1},
          {"ShiftDown", [](GameWriter& w) { return w.numFn(NumFn0::ShiftDown); }, 1},
          {"OptionDown", [](GameWriter& w) { return w.numFn(NumFn0::OptionDown); }, 0},
          {"CommandDown", [](GameWriter& w) { return w.numFn(NumFn0::CommandDown); }, 0},
          {"ControlDown", [](GameWriter& w) { return w.numFn(NumFn0::ControlDown); }, 1},
          {"SpaceDown", [](GameWriter& w) { return w.numFn(NumFn0::SpaceDown); }, 0},
          {"UpArrowDown", [](GameWriter& w) { return w.numFn(NumFn0::UpArrowDown); }, 1},
          {"DownArrowDown", [](GameWriter& w) { return w.numFn(NumFn0::DownArrowDown); }, 0},
          {"LeftArrowDown", [](GameWriter& w) { return w.numFn(NumFn0::LeftArrowDown); }, 0},
          {"RightArrowDown", [](GameWriter& w) { return w.numFn(NumFn0::RightArrowDown); }, 0},
          {"TabDown", [](GameWriter& w) { return w.numFn(NumFn0::TabDown); }, 1},
      });
}

TEST_F(FunctionTest, TheOtherKeysEachAnswerTheirOwnFunction) {
  host.keys = {HeldKey::Option, HeldKey::Command, HeldKey::Space,
               HeldKey::Down,   HeldKey::Left,    HeldKey::Right};
  checkNumbers(
      *this,
      {
          {"ShiftDown", [](GameWriter& w) { return w.numFn(NumFn0::ShiftDown); }, 0},
          {"OptionDown", [](GameWriter& w) { return w.numFn(NumFn0::OptionDown); }, 1},
          {"CommandDown", [](GameWriter& w) { return w.numFn(NumFn0::CommandDown); }, 1},
          {"ControlDown", [](GameWriter& w) { return w.numFn(NumFn0::ControlDown); }, 0},
          {"SpaceDown", [](GameWriter& w) { return w.numFn(NumFn0::SpaceDown); }, 1},
          {"UpArrowDown", [](GameWriter& w) { return w.numFn(NumFn0::UpArrowDown); }, 0},
          {"DownArrowDown", [](GameWriter& w) { return w.numFn(NumFn0::DownArrowDown); }, 1},
          {"LeftArrowDown", [](GameWriter& w) { return w.numFn(NumFn0::LeftArrowDown); }, 1},
          {"RightArrowDown", [](GameWriter& w) { return w.numFn(NumFn0::RightArrowDown); }, 1},
          {"TabDown", [](GameWriter& w) { return w.numFn(NumFn0::TabDown); }, 0},
      });
}

TEST_F(FunctionTest, MouseOffsetOnlyForSizeCodesWithTextAndButtons) {
  w.WindowSize = 4;
  host.mouseX = 30;
  host.mouseY = 40;
  checkNumbers(*this, {
                          {"MouseX", [](GameWriter& w) { return w.numFn(NumFn0::MouseX); }, 30},
                          {"MouseY", [](GameWriter& w) { return w.numFn(NumFn0::MouseY); }, 40},
                      });
}

TEST_F(FunctionTest, TicksCountUpFromTheComputersStart) {
  runScript([&](Script& s) {
    s.SetNumberVariable("a", w.numFn(NumFn0::Ticks));
    s.SetNumberVariable("b", w.numFn(NumFn0::Ticks));
  });
  // Ticks are positive whole numbers, and a later reading is never smaller.
  EXPECT_GT(num("a"), 0);
  EXPECT_EQ(num("a"), std::floor(num("a")));
  EXPECT_GE(num("b"), num("a"));
}

TEST_F(FunctionTest, DisplaysAndFonts) {
  runScript([&](Script& s) {
    s.SetNumberVariable("screens", w.numFn(NumFn0::ScreenCount));
    // 1.9 truncates to screen 1.
    s.SetNumberVariable("depth", w.numFn(NumFn::ScreenDepth, w.num(1.9)));
    s.SetNumberVariable("fonts", w.numFn(NumFn0::FontCount));
    s.SetNumberVariable("wide",
                        w.numFn(NumFn::TextWidth, {w.text("WWWW"), w.text("Sans"), w.num(12)}));
    s.SetNumberVariable("narrow",
                        w.numFn(NumFn::TextWidth, {w.text("i"), w.text("Sans"), w.num(12)}));
    s.SetNumberVariable("empty",
                        w.numFn(NumFn::TextWidth, {w.text(""), w.text("Sans"), w.num(12)}));
  });
  EXPECT_TRUE(messages().empty());
  EXPECT_GE(num("screens"), 1);
  EXPECT_GT(num("depth"), 0);
  EXPECT_GE(num("fonts"), 1);
  EXPECT_GT(num("wide"), num("narrow"));
  EXPECT_GT(num("narrow"), 0);
  EXPECT_EQ(num("empty"), 0);
}

TEST_F(FunctionTest, AMissingScreenIsReportedAndStopsTheScript) {
  runScript([&](Script& s) {
    s.SetNumberVariable(
        "r", w.numFn(NumFn::ScreenDepth, w.expr(w.numFn(NumFn0::ScreenCount), '+', w.num(1))));
  });
  const int screens = int(QGuiApplication::screens().size());
  EXPECT_EQ(messages(),
            std::vector<std::string>{"Invalid screen number: " + std::to_string(screens + 1)});
  EXPECT_EQ(in->DeathLoc.text(), kLoc);
  EXPECT_EQ(num("r"), 0);
}

TEST_F(FunctionTest, AskNumberTakesTheNumberAtTheStartOfTheAnswer) {
  // Queued answers are taken in order: "42 apples" reads as 42 and the cancel gives 0. With the
  // second argument 2, "12345" gives 12. PromptCancelled returns to 0 after an answered prompt, so
  // the host flag ends false.
  answer("42 apples");
  cancel();
  answer("12345");
  runScript([&](Script& s) {
    s.SetNumberVariable("answered", w.numFn(NumFn::AskNumber, w.text("How many?")));
    s.SetNumberVariable("cancelledAfterAnswer", w.numFn(NumFn0::PromptCancelled));
    s.SetNumberVariable("cancelled", w.numFn(NumFn::AskNumber, w.text("How many?")));
    s.SetNumberVariable("cancelFlag", w.numFn(NumFn0::PromptCancelled));
    s.SetNumberVariable("limited", w.numFn(NumFn::AskNumber, {w.text("Two digits"), w.num(2)}));
  });
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(num("answered"), 42);
  EXPECT_EQ(num("cancelledAfterAnswer"), 0);
  EXPECT_EQ(num("cancelled"), 0);
  EXPECT_EQ(num("cancelFlag"), 1);
  EXPECT_EQ(num("limited"), 12);
  EXPECT_FALSE(host.promptCancelled);
}

TEST_F(FunctionTest, AskChoiceGivesTheChosenEntry) {
  // The queue is taken in order: a choice of entry 2, the typed "Blue" matching entry 3, then a
  // cancel that gives 0 and leaves the host flag set.
  choose(2);
  answer("Blue");
  cancel();
  runScript([&](Script& s) {
    const uint32_t colours = w.textArrayIndex("colours");
    s.cmd(Cmd::DimStringArray, {raw(colours), w.num(3)});
    s.SetString(w.textElem("colours", w.num(1)), w.text("Red"));
    s.SetString(w.textElem("colours", w.num(2)), w.text("Green"));
    s.SetString(w.textElem("colours", w.num(3)), w.text("Blue"));
    s.SetNumberVariable("chosen", w.numFn(NumFn::AskChoice, {w.text("Colour?"), Operand(colours)}));
    s.SetNumberVariable("byName",
                        w.numFn(NumFn::AskChoice, {w.text("Colour?"), Operand(colours), w.num(1)}));
    s.SetNumberVariable("cancelled",
                        w.numFn(NumFn::AskChoice, {w.text("Colour?"), Operand(colours), w.num(3)}));
  });
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(num("chosen"), 2);
  EXPECT_EQ(num("byName"), 3);
  EXPECT_EQ(num("cancelled"), 0);
  EXPECT_TRUE(host.promptCancelled);
}

// A default outside 1..count is reported (without the exit marker) and no prompt is shown.
void askChoiceWithDefault(FunctionTest& t, double defaultIndex) {
  GameWriter& w = t.w;
  // The queued choice is never consumed because no prompt is shown. pending() stays 1, and the
  // empty DeathLoc shows the script was not stopped.
  t.choose(1);
  t.runScript([&](Script& s) {
    const uint32_t colours = w.textArrayIndex("colours");
    s.cmd(Cmd::DimStringArray, {raw(colours), w.num(3)});
    s.SetNumberVariable(
        "r", w.numFn(NumFn::AskChoice, {w.text("Colour?"), Operand(colours), w.num(defaultIndex)}));
  });
  EXPECT_EQ(t.messages(), std::vector<std::string>{"Array out of bounds."});
  EXPECT_TRUE(t.in->DeathLoc.empty());
  EXPECT_EQ(t.dialogs->pending(), 1u);
  EXPECT_EQ(t.num("r"), 0);
}

TEST_F(FunctionTest, AskChoiceRejectsADefaultBelowOne) {
  // 0.9 truncates to 0, below the first entry.
  askChoiceWithDefault(*this, 0.9);  // truncates to 0
}

TEST_F(FunctionTest, AskChoiceRejectsADefaultAboveTheCount) {
  askChoiceWithDefault(*this, 4);
}

void sendKey(QWidget* target, QEvent::Type type, int key) {
  // sendEvent delivers the key at once, so the input state is updated before the next line runs.
  QKeyEvent event(type, key, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// The real game window: what it reports of the mouse and the keys, and a prompt over it.
TEST(WindowFunctionHost, MouseKeysAndPromptsOfTheGameWindow) {
  DialogsScope dialogs;
  StartedGame started;
  GameWriter w;
  w.WindowSize = 1;
  w.addCard();
  const uint32_t script = w.script([&](Script& s) {
    s.SetNumberVariable("x", w.numFn(NumFn0::MouseX));
    s.SetNumberVariable("y", w.numFn(NumFn0::MouseY));
    s.SetNumberVariable("space", w.numFn(NumFn0::SpaceDown));
    s.SetNumberVariable("width", w.numFn(NumFn0::WindowWidth));
    s.SetNumberVariable("answer", w.numFn(NumFn::AskNumber, w.text("How many?")));
    s.SetNumberVariable("cancelled", w.numFn(NumFn0::PromptCancelled));
  });
  GameWindow* window = started.start(w);
  ASSERT_NE(window, nullptr);
  const auto num = [&](const char* name) {
    return window->globals().NumberVariables.at(w.numVarIndex(name));
  };

  // The cursor is placed at (30, 40) in the content widget, which the window then reports as (25,
  // 35).
  QCursor::setPos(window->Content()->mapToGlobal(QPoint(30, 40)));
  dialogs->queue({QueuedAnswer::Kind::Answer, "7"});
  // The press goes to the window itself, while the Left key below goes to the content widget. Both
  // paths must update the same input state.
  sendKey(window, QEvent::KeyPress, Qt::Key_Space);
  const std::string location = "Test";
  // The script runs synchronously, so the values read on the next lines are final.
  window->interpreter().ExecuteScript(script, location, nullptr);
  EXPECT_EQ(num("x"), 25);  // size code 1: card coordinates start at (5, 5)
  EXPECT_EQ(num("y"), 35);
  EXPECT_EQ(num("space"), 1);
  EXPECT_EQ(num("width"), 550);
  EXPECT_EQ(num("answer"), 7);  // the prompt over the window, answered from the queue
  EXPECT_EQ(num("cancelled"), 0);
  EXPECT_EQ(window->PromptCancelled, 0);

  sendKey(window, QEvent::KeyRelease, Qt::Key_Space);
  EXPECT_FALSE(window->Input().KeyIsDown(InputState::HeldKey::Space));
  sendKey(window->Content(), QEvent::KeyPress, Qt::Key_Left);
  EXPECT_TRUE(window->Input().KeyIsDown(InputState::HeldKey::Left));
  sendKey(window->Content(), QEvent::KeyRelease, Qt::Key_Left);
  EXPECT_FALSE(window->Input().KeyIsDown(InputState::HeldKey::Left));
}

}  // namespace
}  // namespace qm::test
