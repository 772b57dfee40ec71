// The game language: compile errors with their places and hints, what compiled scripts do when
// the interpreter runs them, and the compiled form's independence from how a source is laid out.
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>

#include "authoring/Compiler.h"
#include "authoring/PlainText.h"
#include "data/GameLoader.h"
#include "interpreter/Interpreter.h"
#include "tests/unit/InterpreterFixture.h"
#include "testsupport/RoundTrip.h"

namespace qm::authoring {
namespace {

// Compiles into a fresh Diagnostics and keeps only its formatted messages; the compiled result is
// discarded.
std::string errorsOf(const std::string& source) {
  Diagnostics d;
  compileText(d, source);
  return d.formatAll();
}

// The first message of a compile, without its source line and caret.
std::string firstMessage(const std::string& source) {
  // When the text has no newline, find returns npos and substr keeps the whole string.
  const std::string all = errorsOf(source);
  return all.substr(0, all.find('\n'));
}

const char* const kGame = "GAME \"T\"\nEND GAME\n";

// One compile error: a source appended after kGame and the first message it must produce.
struct ErrorCase {
  const char* source;  // after a GAME block of two lines
  const char* message; // "line:column: ..."
};

// Columns count from 1. In "  GoCrad 2", two spaces of indent put GoCrad at column 3, giving "4:3"
// on the line after the ON line.
TEST(LanguageErrors, MessagesNameThePlaceAndTheLikelyName) {
  const ErrorCase cases[] = {
      {"ON OpenGame\n  GoCrad 2\nEND ON\n",
       "4:3: error: unknown command 'GoCrad' (did you mean GoCard?)"},
      {"ON OpenGame\n  x = Randon(6)\nEND ON\n",
       "4:7: error: unknown function, method or array 'Randon' (did you mean Random?)"},
      {"ON MouseDonw\nEND ON\n", "3:4: error: unknown game event 'MouseDonw' (did you mean MouseDown?)"},
      {"CARD\n  ON OpenCard\n  END ON\nEND CARD\n",
       "4:6: error: unknown card event 'OpenCard'"},
      {"CARD\n  Picturre \"a.png\"\nEND CARD\n",
       "4:3: error: unknown card item 'Picturre' (did you mean Picture?)"},
      {"CARD\n  BUTTON \"Go\" GOTTO 2\nEND CARD\n",
       "4:15: error: unknown button attribute 'GOTTO' (did you mean GOTO?)"},
      {"ON OpenGame\n  PrintText 5\nEND ON\n",
       "4:13: error: expected a text here, not a number: Str(...) writes a number as text"},
      {"ON OpenGame\n  x = \"five\"\nEND ON\n", "4:7: error: expected a number here, not a text"},
      {"ON OpenGame\n  GoCard\nEND ON\n", "4:3: error: GoCard takes 1 parameter, not 0"},
      {"ON OpenGame\n  x$ = Mid(\"abc\")\nEND ON\n",
       "4:8: error: Mid takes 2 to 3 arguments, not 1"},
      {"ON OpenGame\n  IF x = \"a\" THEN Beep\nEND ON\n",
       "4:3: error: a number cannot be compared with a text"},
      {"ON OpenGame\n  IF a$ < \"b\" THEN Beep\nEND ON\n",
       "4:3: error: texts are compared with = and <> only"},
      {"ON OpenGame\n  Ticks = 5\nEND ON\n",
       "4:3: error: this cannot be assigned to: a variable, an array element, WindowTop, "
       "WindowLeft, CurrentCard, WindowTitle, SpriteX(n) or SpriteY(n) can"},
      {"ON OpenGame\n  FOR i = 1 TO 9 STEP 2\n  NEXT\nEND ON\n",
       "4:18: error: FOR has no STEP: it counts by 1, down when the end is below the start"},
      {"ON OpenGame\n  FOR i = 1 TO 9\n  NEXT j\nEND ON\n",
       "5:8: error: NEXT j does not close FOR i"},
      {"ON OpenGame\n  Beep\n", "3:1: error: this block has no END ON"},
      {"ON OpenGame\n  Note \"unfinished\nEND ON\n", "4:8: error: text has no closing \""},
      {"ON OpenGame\n  Note \"a\\qb\"\nEND ON\n",
       "4:10: error: unknown escape in text: write \\\\ for a backslash"},
      {"ON OpenGame\n  x = 1 +\nEND ON\n", "4:10: error: expected a value, found the end of the line"},
      {"ON OpenGame\n  IF x THEN Beep\nEND ON\n",
       "4:8: error: expected a comparison (=, <>, <, >, <= or >=), found 'THEN'"},
      {"ON OpenGame\n  x = THEN\nEND ON\n", "4:7: error: 'THEN' cannot stand in a value"},
      {"ON OpenGame\nEND ON\nON OpenGame\nEND ON\n",
       "5:1: error: the event OpenGame has a script already"},
      {"ON OpenGame RUN Shard\nSCRIPT Shared\nEND SCRIPT\n",
       "3:17: error: unknown script 'Shard' (did you mean Shared?)"},
      {"METHOD Visit(a, b$)\nEND METHOD\nON OpenGame\n  Visit 1\nEND ON\n",
       "6:3: error: Visit takes 2 arguments, not 1 (ARGS(...) passes any list)"},
      {"METHOD Beep()\nEND METHOD\n",
       "3:8: error: 'Beep' is the name of a command or function; a method needs another name"},
      {"METHOD Twice()\nEND METHOD\nMETHOD twice()\nEND METHOD\n",
       "5:8: error: 'twice' is declared twice (as a method, card, script, constant or PARAM)"},
      {"CARD\n  BUTTON \"Go\" GOTO 70000\nEND CARD\n",
       "4:20: error: GOTO is a whole number from 0 to 65535"},
      {"CARD\n  BUTTON \"x\" MENU Abuot\nEND CARD\n",
       "4:19: error: 'Abuot' is not a constant or a card (did you mean About?)"},
      {"Beep\n", "3:1: error: statements stand in a script: an ON, METHOD, SCRIPT or DO block"},
      {"CRAD\n", "3:1: error: unknown declaration 'CRAD' (did you mean CARD?)"},
      {"ON OpenGame\n  x$ = Plurl$(1)\nEND ON\n",
       "4:8: error: unknown function, method or array 'Plurl$'"},
      {"ON OpenGame\n  y = ships\n  DIM ships(3)\nEND ON\n",
       "4:7: error: 'ships' is an array: write ships(n) for its element n"},
      {"GAME \"Again\"\nEND GAME\n",
       "3:1: error: the game's settings are given once (one GAME block)"},
  };
  // Each expected message gets the "game.qms:" prefix that firstMessage leaves in place, and
  // SCOPED_TRACE names the source of any case that fails.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(firstMessage(std::string(kGame) + c.source), std::string("game.qms:") + c.message);
  }
}

// A compile goes past its first error: all three are listed in source order, each with its line
// and a caret, and then the count.
TEST(LanguageErrors, EachComesWithItsLineAndACaretAndARunReportsThemAll) {
  const std::string source = std::string(kGame) +
                             "ON OpenGame\n"
                             "\tx = 1 + \"a\"\n"
                             "  Nte \"\xC3\xA9t\xC3\xA9\", 1\n"
                             "  Note \"\xC3\xA9t\xC3\xA9\", x\n"
                             "END ON\n";
  // Columns count characters, not bytes. A tab is one column, so the quote in "\tx = 1 + \"a\"" is
  // column 10, and the caret line repeats the tab so the caret lines up. In the Note line each
  // two-byte é counts once, putting x at column 15. The caret line's two-space margin plus 14
  // spaces puts the caret under it.
  EXPECT_EQ(errorsOf(source),
            "game.qms:4:10: error: expected a number here, not a text\n"
            "  \tx = 1 + \"a\"\n"
            "  \t        ^\n"
            "game.qms:5:3: error: unknown command 'Nte' (did you mean Note?)\n"
            "    Nte \"\xC3\xA9t\xC3\xA9\", 1\n"
            "    ^\n"
            "game.qms:6:15: error: expected a text here, not a number: Str(...) writes a number "
            "as text\n"
            "    Note \"\xC3\xA9t\xC3\xA9\", x\n"
            "                ^\n"
            "3 errors\n");
}

// A source with no GAME block is reported at 1:1. INCLUDE is reported at column 9, where its file
// name starts after "INCLUDE ".
TEST(LanguageErrors, AReadOnlyCompileRefusesFilesAndAGameWithoutSettingsIsAnError) {
  EXPECT_EQ(firstMessage("CARD\nEND CARD\n"),
            "game.qms:1:1: error: the game has no GAME block with its name and settings");
  EXPECT_EQ(firstMessage(std::string(kGame) + "INCLUDE \"more.qms\"\n"),
            "game.qms:3:9: error: INCLUDE needs files, and this compile reads none");
}

// Only the two names that are never assigned draw warnings. score is assigned in the loop, and
// spare, declared with VAR, draws none even though it is only read. A number reads as 0 and a text
// as empty. A hint is added only when a close name exists (scroe to score), and warnings get no
// count line after them.
TEST(LanguageErrors, AVariableThatIsOnlyReadIsFlaggedAsALikelySlip) {
  EXPECT_EQ(errorsOf(std::string(kGame) +
                     "VAR spare\n"
                     "ON OpenGame\n"
                     "  FOR i = 1 TO 3\n"
                     "    score = score + i + spare\n"
                     "  NEXT\n"
                     "  PrintText Str(scroe) & nmae$\n"
                     "END ON\n"),
            "game.qms:8:17: warning: 'scroe' is never given a value, so it is always 0 (did you "
            "mean score?)\n"
            "    PrintText Str(scroe) & nmae$\n"
            "                  ^\n"
            "game.qms:8:26: warning: 'nmae$' is never given a value, so it is always empty\n"
            "    PrintText Str(scroe) & nmae$\n"
            "                           ^\n");
}

// ---- What compiled scripts do ----

class CompiledGame {
 public:
  // A compile error is reported with EXPECT, not ASSERT, so construction carries on and the test
  // fails with the messages shown.
  explicit CompiledGame(const std::string& source) {
    Diagnostics d;
    const Compiled c = compileText(d, source);
    EXPECT_FALSE(d.hasErrors()) << d.formatAll();
    game_ = LoadGameFromBytes(c.bytes, QString());
    in_ = std::make_unique<Interpreter>(game_->globals, host_);
    in_->Running = true;
  }
  // Runs the game's OpenGame script.
  void open() { in_->ExecuteScript(game_->globals.CompiledGlobalScripts[0], "Global", nullptr); }
  // Variables are indexed in declaration order; the tests below read r0 to r9 as 0 to 9, and n0,
  // n1, n2, n3, i as 0 to 4.
  double number(uint32_t var) const { return game_->globals.NumberVariables.at(var); }
  const std::string& text(uint32_t var) const { return game_->globals.StringVariables.at(var); }
  const std::vector<double>& array(uint32_t a) const { return game_->globals.NumberArrays.at(a).thearray; }
  test::RecordingHost& host() { return host_; }
  const GameData& game() const { return *game_; }

 private:
  // host_ and game_ are declared before in_, so both are built before the interpreter that uses
  // them and are destroyed after it.
  test::RecordingHost host_;
  std::unique_ptr<GameData> game_;
  std::unique_ptr<Interpreter> in_;
};

// The values below show the operators' grouping; kTwo is replaced by 2.
TEST(LanguageScripts, ArithmeticFollowsPrecedenceAndParentheses) {
  CompiledGame g(std::string(kGame) +
                 "VAR r0, r1, r2, r3, r4, r5, r6, r7, r8, r9\n"
                 "CONST kTwo = 2\n"
                 "ON OpenGame\n"
                 "  r0 = 2 + 3 * 4\n"
                 "  r1 = (2 + 3) * 4\n"
                 "  r2 = 10 - 4 - 3\n"
                 "  r3 = 2 * 3 + 4 * 5\n"
                 "  r4 = 100 / (kTwo + 3) / 4\n"
                 "  r5 = -2 * 3\n"
                 "  r6 = -(2 + 3) + 1\n"
                 "  r7 = 7 \\ kTwo * 2\n"
                 "  r8 = 2 - (3 - 4)\n"
                 "  r9 = 2 * (3 + 4 * (1 + 1)) - 1\n"
                 "END ON\n");
  g.open();
  const double expected[] = {14, 20, 3, 26, 5, -6, -4, 6, 3, 21};
  // i is both the position in expected and the variable index of r<i>.
  for (uint32_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(g.number(i), expected[i]) << "r" << i;
}

// Cards given names stand for their numbers: Home is 1 and Shore is 2, so n0 = 2 + Twice(10) = 22.
TEST(LanguageScripts, StatementsBlocksAndMethodsRunAsWritten) {
  CompiledGame g(std::string(kGame) +
                 "VAR n0, n1, n2, n3, i\n"
                 "VAR t0$, t1$, t2$\n"
                 "ARRAY squares\n"
                 "CARD Home\nEND CARD\n"
                 "CARD Shore\nEND CARD\n"
                 "METHOD Plural(count, word$)\n"
                 "  IF count = 1 THEN RETURN Str(count) & \" \" & word$\n"
                 "  RETURN Str(count) & \" \" & word$ & \"s\"\n"
                 "END METHOD\n"
                 "METHOD Twice(x)\n"
                 "  RETURN x * 2\n"
                 "END METHOD\n"
                 "ON OpenGame\n"
                 "  DIM squares(4)\n"
                 "  FOR i = 4 TO 1\n"
                 "    squares(i) = i * i\n"
                 "    IF i = 2 THEN EXIT FOR\n"
                 "  NEXT\n"
                 "  n0 = Shore + Twice(10)\n"
                 "  IF n0 > 100 THEN\n"
                 "    t0$ = \"big\"\n"
                 "  ELSEIF n0 = 22 THEN\n"
                 "    t0$ = \"twenty-two\"\n"
                 "  ELSE\n"
                 "    t0$ = \"small\"\n"
                 "  END IF\n"
                 "  SELECT CASE t0$\n"
                 "  CASE \"TWENTY-TWO\", \"other\"\n"
                 "    n1 = 1\n"
                 "  CASE ELSE\n"
                 "    n1 = 2\n"
                 "  END SELECT\n"
                 "  t1$ = Plural$(3, \"ship\") & \", \" & (Plural$(1, \"boat\") & \"!\")\n"
                 "  IF2 Len(t1$) <> 0 THEN n2 = 7 ELSE n2 = 8\n"
                 "  t2$ = Mid(\"lantern\", 2, 3) & Str(InStr(\"abc\", \"C\"))\n"
                 "  n3 = NumberArrayCount(squares)\n"
                 "END ON\n");
  g.open();
  // gtest builds the streamed message only when the expectation fails, so reports[0] is read only
  // when there is at least one report.
  EXPECT_TRUE(g.host().reports.empty()) << g.host().reports[0].message;
  // FOR 4 TO 1 counts down, and elements are numbered from 1. squares(4), (3) and (2) fill
  // positions 3, 2 and 1 with 16, 9 and 4. EXIT FOR at i = 2 stops the loop before squares(1), so
  // position 0 keeps 0.
  EXPECT_EQ(g.array(0), (std::vector<double>{0, 4, 9, 16}));
  EXPECT_EQ(g.number(4), 2);  // the loop variable where EXIT FOR left it
  EXPECT_EQ(g.number(0), 22);
  EXPECT_EQ(g.text(0), "twenty-two");
  EXPECT_EQ(g.number(1), 1);  // text cases ignore letter case
  EXPECT_EQ(g.text(1), "3 ships, 1 boat!");
  // t1$ is not empty, so the THEN branch of IF2 runs.
  EXPECT_EQ(g.number(2), 7);
  // Mid("lantern", 2, 3) is "ant". InStr finds "C" in "abc" at 3, so the search ignores letter
  // case and counts from 1.
  EXPECT_EQ(g.text(2), "ant3");
  EXPECT_EQ(g.number(3), 4);
}

// ---- The compiled form ----

TEST(LanguageForm, TheGameFileDependsOnTheGameNotOnHowTheSourceIsLaidOut) {
  // One game written twice: declarations in another order, a script named or in place, one
  // statement per line or on one line, letter case and comments.
  const std::string inPlace = std::string(kGame) +
                              "ON OpenGame\n"
                              "  IF score > 3 THEN\n"
                              "    Note \"many\"\n"
                              "  ELSE\n"
                              "    Note \"few\"\n"
                              "  END IF\n"
                              "  Visit 2\n"
                              "END ON\n"
                              "CARD\n"
                              "  BUTTON \"Go\" DO\n"
                              "    score = score + 1\n"
                              "  END BUTTON\n"
                              "END CARD\n"
                              "METHOD Visit(place)\n"
                              "  PrintText Str(place)\n"
                              "END METHOD\n";
  // The same game with the GAME block last, an apostrophe comment line, lowercase keywords, names
  // in mixed case, a one-line IF...ELSE, and the method and button bodies moved into named
  // scripts.
  const std::string named = "' the same game\n"
                            "method Visit(PLACE) run Body\n"
                            "script Body\n"
                            "  printtext str(place)\n"
                            "end script\n"
                            "card\n"
                            "  button \"Go\" run Press\n"
                            "end card\n"
                            "script Press\n"
                            "  SCORE = Score + 1\n"
                            "end script\n"
                            "on opengame\n"
                            "  if score > 3 then note \"many\" else note \"few\"\n"
                            "  visit 2\n"
                            "end on\n" +
                            std::string(kGame);
  Diagnostics a, b;
  const Compiled first = compileText(a, inPlace);
  const Compiled second = compileText(b, named);
  ASSERT_FALSE(a.hasErrors()) << a.formatAll();
  ASSERT_FALSE(b.hasErrors()) << b.formatAll();
  // Equal bytes mean the names Body and Press, the declaration order and the layout leave no trace
  // in the compiled file.
  EXPECT_EQ(first.bytes, second.bytes);
}

TEST(LanguageForm, WhatQmcWritesComesBackByteForByte) {
  Diagnostics d;
  const Compiled c = compileText(
      d, std::string(kGame) +
             "VAR spare\n"
             "CONST kLamp = 5\n"
             "SPRITE \"Lamp\" PICTURE \"lamp.png\" MASK \"lamp-mask.png\" KEY 9\n"
             "SOUND \"Bell\" FILE \"bell.wav\"\n"
             "ON OpenGame\n"
             "  DIM days$(0)\n"
             "  AppendString days$, \"Mon\"\n"
             "  SortArray days$\n"
             "  x = AskChoice(\"Which?\", days$, 1) + NumberArrayCount(counts)\n"
             "  REDIM counts(x \\ 2)\n"
             "  SELECT CASE x\n"
             "  CASE 1, 2\n"
             "    SpriteMoveTo kLamp, SpriteX(kLamp) + 1, 2, 1\n"
             "    SpriteX(kLamp) = -0\n"
             "  CASE 3\n"
             "    RUN Tick\n"
             "  END SELECT\n"
             "  TimerScriptCmd 3, Tick\n"
             "  WindowTitle = JoinArray(days$, \", \") & LastInput\n"
             "  SetNumber EXPR(x, 7, 2), #12\n"
             "END ON\n"
             "SCRIPT Tick\n"
             "  PrintText \"tick\", 1\n"
             "END SCRIPT\n"
             "CARD Home\n"
             "  Color RGB(27, 42, 85)\n"
             "  PaintMode SpritesAfterCard\n"
             "  Sound \"Bell\" WAIT\n"
             "  TEXT\n"
             "    # Home\n"
             "    Hello *there*.\n"
             "  END TEXT\n"
             "  BUTTON \"Quit\" MENU Quit ITALIC\n"
             "  CLICKAREA AT 1, 2 SIZE 3, 4 GOTO Home ONDOWN RUN Tick\n"
             "END CARD\n"
             "MENUITEM \"Hint\" KEY \"H\" DO\n"
             "  Note \"A hint\", \"More\"\n"
             "END MENUITEM\n");
  // Stricter than hasErrors: the compile must produce no warnings either.
  EXPECT_TRUE(d.all().empty()) << d.formatAll();
  // The second argument is true here and in the sample-game test, the two tests named for a return
  // byte for byte.
  const test::RoundTrip r = test::roundTrip(c.bytes, true);
  ASSERT_TRUE(r.loaded);
  EXPECT_EQ(r.problem, "") << r.source;
}

TEST(LanguageForm, PlainCardTextBecomesTheHouseStyleOfRtf) {
  const std::string rtf = plainTextToRtf(
      "# Harbour\n"
      "## At night\n"
      "The *lamp* and _the\n"
      "boats_; make_sample stays \\*plain\\*.\n"
      "\n"
      "- caf\xC3\xA9\n"
      "> a note {braced}\n"
      "  that goes on\n");
  // Drops everything before the first paragraph mark. If "\\pard" were missing, find would return
  // npos and substr would throw std::out_of_range.
  const std::string body = rtf.substr(rtf.find("\\pard"));
  EXPECT_EQ(body,
            "\\pard\\qc\\plain\\f1\\fs30\\b\\cf1 Harbour\\par"
            "\\pard\\qc\\plain\\f1\\fs22\\i\\cf2 At night\\par"
            "\\pard\\ql\\plain\\f0\\fs20 The {\\b lamp} and {\\i the boats}; make_sample stays "
            "*plain*.\\par"
            "\\pard\\ql\\plain\\f0\\fs20\\cf4 \\bullet \\cf0 caf\\u233?\\par"
            "\\pard\\ql\\plain\\f0\\fs18\\i\\cf3 a note \\{braced\\} that goes on\\par}");
}

}  // namespace
}  // namespace qm::authoring
