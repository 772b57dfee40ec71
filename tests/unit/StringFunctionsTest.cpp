// The text functions through the real dispatch: formatting, characters, editing and searching,
// joining arrays, the texts events leave behind, dates, folders, fonts and prompts.
#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QString>

#include "FunctionFixture.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"

namespace qm::test {
namespace {

// Builds a call with a single bare operand, the text s. This is the form Str, Chr and the case and
// trim functions take; the brace-list form in the other helpers is dispatched separately, as the
// "Str as a list" case shows.
Operand fn(GameWriter& w, StrFn id, const char* s) {
  return w.textFn(id, w.text(s));
}
// Mid with a start only, so the piece runs to the end of the text. Start is a 1-based character
// position: start 2 on "Hello" gives "ello".
Operand mid(GameWriter& w, const char* s, double start) {
  return w.textFn(StrFn::Mid, {w.text(s), w.num(start)});
}
// Mid with an explicit length: start 2, length 3 on "Hello" gives "ell".
Operand mid(GameWriter& w, const char* s, double start, double length) {
  return w.textFn(StrFn::Mid, {w.text(s), w.num(start), w.num(length)});
}
// NthField returns the n-th piece (counted from 1) of s between occurrences of separator. The
// cases below expect the separator to match regardless of letter case.
Operand field(GameWriter& w, const char* s, const char* separator, double n) {
  return w.textFn(StrFn::NthField, {w.text(s), w.text(separator), w.num(n)});
}
// Replace and ReplaceAll share this three-text argument list. The id alone decides whether only
// the first match of find, ignoring case, is replaced or every match is.
Operand replace(GameWriter& w, StrFn id, const char* s, const char* find, const char* by) {
  return w.textFn(id, {w.text(s), w.text(find), w.text(by)});
}

// Str prints whole numbers without a decimal point, even past 32 bits (4294967296), and switches
// to exponent form for 1e20. Chr truncates its argument (65.9 gives "A") and emits the code point
// as UTF-8: 233 takes two bytes and 128512 takes four. Code 0 yields one NUL byte rather than
// empty text. Negative values, the surrogate 0xD800 and values past 0x10FFFF yield empty text. The
// arrow characters are the control codes 0x1C to 0x1F, and Escape is 0x1B.
TEST_F(FunctionTest, NumbersAndCharacters) {
  // Each row pairs a label, a lambda that builds the call with the writer, and the exact bytes
  // expected back.
  checkTexts(
      *this,
      {
          {"Str 3", [](GameWriter& w) { return w.textFn(StrFn::Str, w.num(3)); }, "3"},
          {"Str -7", [](GameWriter& w) { return w.textFn(StrFn::Str, w.num(-7)); }, "-7"},
          {"Str 2.5", [](GameWriter& w) { return w.textFn(StrFn::Str, w.num(2.5)); }, "2.5"},
          {"Str 0.1", [](GameWriter& w) { return w.textFn(StrFn::Str, w.num(0.1)); }, "0.1"},
          {"Str 4294967296",
           [](GameWriter& w) { return w.textFn(StrFn::Str, w.num(4294967296.0)); }, "4294967296"},
          {"Str 1e20", [](GameWriter& w) { return w.textFn(StrFn::Str, w.num(1e20)); }, "1e+20"},
          {"Chr 65", [](GameWriter& w) { return w.textFn(StrFn::Chr, w.num(65)); }, "A"},
          {"Chr 65.9 truncates", [](GameWriter& w) { return w.textFn(StrFn::Chr, w.num(65.9)); },
           "A"},
          {"Chr 233", [](GameWriter& w) { return w.textFn(StrFn::Chr, w.num(233)); }, "\xC3\xA9"},
          {"Chr 8364", [](GameWriter& w) { return w.textFn(StrFn::Chr, w.num(8364)); },
           "\xE2\x82\xAC"},
          {"Chr 128512", [](GameWriter& w) { return w.textFn(StrFn::Chr, w.num(128512)); },
           "\xF0\x9F\x98\x80"},
          {"Chr 0", [](GameWriter& w) { return w.textFn(StrFn::Chr, w.num(0)); },
           std::string(1, '\0')},
          {"Chr -1", [](GameWriter& w) { return w.textFn(StrFn::Chr, w.num(-1)); }, ""},
          {"Chr of a surrogate", [](GameWriter& w) { return w.textFn(StrFn::Chr, w.num(0xD800)); },
           ""},
          {"Chr beyond Unicode",
           [](GameWriter& w) { return w.textFn(StrFn::Chr, w.num(0x110000)); }, ""},
          {"UpArrowChar", [](GameWriter& w) { return w.textFn(StrFn0::UpArrowChar); }, "\x1E"},
          {"DownArrowChar", [](GameWriter& w) { return w.textFn(StrFn0::DownArrowChar); }, "\x1F"},
          {"LeftArrowChar", [](GameWriter& w) { return w.textFn(StrFn0::LeftArrowChar); }, "\x1C"},
          {"RightArrowChar", [](GameWriter& w) { return w.textFn(StrFn0::RightArrowChar); },
           "\x1D"},
          {"EscapeChar", [](GameWriter& w) { return w.textFn(StrFn0::EscapeChar); }, "\x1B"},
      });
}

// Case mapping works on decoded UTF-8 characters, so À and É become à and é. Bytes that are not
// valid UTF-8, such as 0xFF, pass through untouched. Uppercase leaves ß as it is rather than
// expanding it to two letters. Titlecase raises the first letter of each word and lowers the rest;
// a hyphen starts a new word and an apostrophe does not, and "4th" stays lowercase because its
// first character is a digit. Trim also strips the no-break space U+00A0 and the ideographic space
// U+3000.
TEST_F(FunctionTest, CaseAndWhiteSpace) {
  checkTexts(
      *this,
      {
          {"Lowercase",
           [](GameWriter& w) { return fn(w, StrFn::Lowercase, "\xC3\x80\xC3\x89 ABC"); },
           "\xC3\xA0\xC3\xA9 abc"},
          {"Uppercase",
           [](GameWriter& w) { return fn(w, StrFn::Uppercase, "\xC3\xA0\xC3\xA9 abc"); },
           "\xC3\x80\xC3\x89 ABC"},
          {"Uppercase keeps stray bytes",
           [](GameWriter& w) {
             // The literal is split because a C++ hex escape would otherwise swallow the following
             // hex digit: "\xFFb" would be read as one escape.
             return fn(w, StrFn::Uppercase,
                       "a\xFF"
                       "b");
           },
           "A\xFF"
           "B"},
          {"Uppercase keeps sharp s",
           [](GameWriter& w) {
             // Split again so that the hex escape does not take the 'e'. The expected result keeps
             // ß in the middle of the uppercased word.
             return fn(w, StrFn::Uppercase,
                       "stra\xC3\x9F"
                       "e");
           },
           "STRA\xC3\x9F"
           "E"},
          {"Titlecase",
           [](GameWriter& w) { return fn(w, StrFn::Titlecase, "the QUICK brown fox"); },
           "The Quick Brown Fox"},
          {"Titlecase apostrophe and hyphen",
           [](GameWriter& w) { return fn(w, StrFn::Titlecase, "don't x-ray"); }, "Don't X-Ray"},
          {"Titlecase non-ASCII",
           [](GameWriter& w) { return fn(w, StrFn::Titlecase, "\xC3\xA9LAN vital"); },
           "\xC3\x89lan Vital"},
          {"Titlecase digits", [](GameWriter& w) { return fn(w, StrFn::Titlecase, "4th STREET"); },
           "4th Street"},
          {"Trim", [](GameWriter& w) { return fn(w, StrFn::Trim, " \t hi there \r\n"); },
           "hi there"},
          {"LTrim", [](GameWriter& w) { return fn(w, StrFn::LTrim, " \t hi there \r\n"); },
           "hi there \r\n"},
          {"RTrim", [](GameWriter& w) { return fn(w, StrFn::RTrim, " \t hi there \r\n"); },
           " \t hi there"},
          {"Trim no-break spaces",
           [](GameWriter& w) { return fn(w, StrFn::Trim, "\xC2\xA0x\xE3\x80\x80"); }, "x"},
          {"Trim only spaces", [](GameWriter& w) { return fn(w, StrFn::Trim, "   "); }, ""},
          {"RTrim keeps a stray byte", [](GameWriter& w) { return fn(w, StrFn::RTrim, "x\xFF "); },
           "x\xFF"},
      });
}

TEST_F(FunctionTest, MidCountsCharacters) {
  checkTexts(
      *this,
      {
          {"to the end", [](GameWriter& w) { return mid(w, "Hello", 2); }, "ello"},
          {"with a length", [](GameWriter& w) { return mid(w, "Hello", 2, 3); }, "ell"},
          {"length past the end", [](GameWriter& w) { return mid(w, "Hello", 4, 10); }, "lo"},
          {"start past the end", [](GameWriter& w) { return mid(w, "Hello", 9); }, ""},
          {"start below 1", [](GameWriter& w) { return mid(w, "Hello", 0, 2); }, "He"},
          {"zero length", [](GameWriter& w) { return mid(w, "Hello", 2, 0); }, ""},
          {"negative length", [](GameWriter& w) { return mid(w, "Hello", 2, -1); }, ""},
          {"truncated arguments", [](GameWriter& w) { return mid(w, "Hello", 2.9, 2.9); }, "el"},
          {"characters, not bytes",
           [](GameWriter& w) { return mid(w, "h\xC3\xA9llo \xE2\x82\xAC", 2, 2); }, "\xC3\xA9l"},
          {"the last character",
           [](GameWriter& w) { return mid(w, "h\xC3\xA9llo \xE2\x82\xAC", 7); }, "\xE2\x82\xAC"},
      });
}

// Field 0, or a field past the last, gives empty text, and so does an empty field between two
// adjacent separators. Text without the separator is its own first field, as it is when the
// separator is empty. ReplaceAll scans left to right and does not overlap matches: "aaa" with "aa"
// becomes "ba". It does not rescan inserted text, so "a.a" becomes "aa.aa" rather than looping. An
// empty find text leaves the text unchanged.
TEST_F(FunctionTest, FieldsAndReplacementIgnoreCase) {
  checkTexts(
      *this,
      {
          {"NthField 2", [](GameWriter& w) { return field(w, "a,b,c", ",", 2); }, "b"},
          {"NthField last", [](GameWriter& w) { return field(w, "a,b,c", ",", 3); }, "c"},
          {"NthField past the last", [](GameWriter& w) { return field(w, "a,b,c", ",", 4); }, ""},
          {"NthField 0", [](GameWriter& w) { return field(w, "a,b,c", ",", 0); }, ""},
          {"NthField empty field", [](GameWriter& w) { return field(w, "a,,c", ",", 2); }, ""},
          {"NthField case", [](GameWriter& w) { return field(w, "oneXtwoxthree", "x", 3); },
           "three"},
          {"NthField long separator", [](GameWriter& w) { return field(w, "one--two", "--", 2); },
           "two"},
          {"NthField without the separator", [](GameWriter& w) { return field(w, "abc", ",", 1); },
           "abc"},
          {"NthField empty separator", [](GameWriter& w) { return field(w, "abc", "", 1); }, "abc"},
          {"NthField non-ASCII separator",
           [](GameWriter& w) {
             // The separator é also matches the uppercase É, so "aÉbéc" splits into "a", "b" and
             // "c". The literal is split so that the hex escapes do not absorb the letters b and
             // c.
             return field(w,
                          "a\xC3\x89"
                          "b\xC3\xA9"
                          "c",
                          "\xC3\xA9", 3);
           },
           "c"},
          {"Replace first only",
           [](GameWriter& w) { return replace(w, StrFn::Replace, "Hello hello", "HELLO", "bye"); },
           "bye hello"},
          {"ReplaceAll",
           [](GameWriter& w) {
             return replace(w, StrFn::ReplaceAll, "Hello hello", "HELLO", "bye");
           },
           "bye bye"},
          {"ReplaceAll without overlaps",
           [](GameWriter& w) { return replace(w, StrFn::ReplaceAll, "aaa", "aa", "b"); }, "ba"},
          {"ReplaceAll with the find text inside the replacement",
           [](GameWriter& w) { return replace(w, StrFn::ReplaceAll, "a.a", "a", "aa"); }, "aa.aa"},
          {"Replace absent",
           [](GameWriter& w) { return replace(w, StrFn::Replace, "x", "y", "z"); }, "x"},
          {"Replace empty find",
           [](GameWriter& w) { return replace(w, StrFn::ReplaceAll, "abc", "", "z"); }, "abc"},
          {"ReplaceAll non-ASCII case",
           [](GameWriter& w) {
             // Both "ÉCOLE" and "école" match the find text "école" ignoring case, so both are
             // replaced. The splits keep the C and c of the words out of the hex escapes.
             return replace(w, StrFn::ReplaceAll,
                            "\xC3\x89"
                            "COLE \xC3\xA9"
                            "cole",
                            "\xC3\xA9"
                            "cole",
                            "school");
           },
           "school school"},
          {"ReplaceAll keeps stray bytes",
           [](GameWriter& w) {
             // Invalid 0xFF bytes around the match survive, while "a" still matches the find text
             // "A".
             return replace(w, StrFn::ReplaceAll,
                            "\xFF"
                            "a\xFF",
                            "A", "b");
           },
           "\xFF"
           "b\xFF"},
      });
}

// JoinArray joins the elements with a space by default, or with the optional second-argument text.
// Numbers are printed as Str prints them. The elements set at indexes 1 to 3 make the whole array,
// so the indexes run from 1 up to the dimensioned count.
TEST_F(FunctionTest, JoinArrayOfBothKinds) {
  runScript([&](Script& s) {
    s.cmd(Cmd::DimNumberArray, {raw(w.numArrayIndex("n")), w.num(3)});
    s.SetNumber(w.numElem("n", w.num(1)), w.num(1));
    s.SetNumber(w.numElem("n", w.num(2)), w.num(2.5));
    s.SetNumber(w.numElem("n", w.num(3)), w.num(-3));
    s.cmd(Cmd::DimStringArray, {raw(w.textArrayIndex("t")), w.num(2)});
    s.SetString(w.textElem("t", w.num(1)), w.text("red"));
    s.SetString(w.textElem("t", w.num(2)), w.text("green"));
    // "empty" is dimensioned with no elements. "one" gets a single element that is never assigned,
    // so its join shows the element's starting value.
    s.cmd(Cmd::DimNumberArray, {raw(w.numArrayIndex("empty")), w.num(0)});
    s.cmd(Cmd::DimNumberArray, {raw(w.numArrayIndex("one")), w.num(1)});
    s.SetString(w.textVar("numbers"), w.textFn(StrFn::JoinArray, w.numArrayRef("n")));
    s.SetString(w.textVar("numbersSep"),
                w.textFn(StrFn::JoinArray, {w.numArrayRef("n"), w.text(", ")}));
    s.SetString(w.textVar("texts"), w.textFn(StrFn::JoinArray, w.textArrayRef("t")));
    s.SetString(w.textVar("textsSep"),
                w.textFn(StrFn::JoinArray, {w.textArrayRef("t"), w.text("/")}));
    s.SetString(w.textVar("empty"), w.textFn(StrFn::JoinArray, w.numArrayRef("empty")));
    s.SetString(w.textVar("one"), w.textFn(StrFn::JoinArray, {w.numArrayRef("one"), w.text("-")}));
  });
  // None of the Dim, Set or JoinArray steps produced an error message.
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(text("numbers"), "1 2.5 -3");
  EXPECT_EQ(text("numbersSep"), "1, 2.5, -3");
  EXPECT_EQ(text("texts"), "red green");
  EXPECT_EQ(text("textsSep"), "red/green");
  EXPECT_EQ(text("empty"), "");
  // The lone unassigned element reads as 0, and with only one element the "-" separator never
  // appears.
  EXPECT_EQ(text("one"), "0");
}

// A known function called in an argument form it does not accept gives empty text: Mid needs a
// start, and Str takes a bare operand, not a list. An id the text function table does not serve
// (40 with an argument, 30 without) also gives empty text.
TEST_F(FunctionTest, CallsInAFormTheTextFunctionDoesNotServeGiveEmptyText) {
  checkTexts(
      *this,
      {
          {"Mid with one argument", [](GameWriter& w) { return fn(w, StrFn::Mid, "Hello"); }, ""},
          {"Str as a list", [](GameWriter& w) { return w.textFn(StrFn::Str, {w.num(3)}); }, ""},
          {"unknown ID", [](GameWriter& w) { return w.textFn(40, w.num(1)); }, ""},
          {"unknown ID without arguments", [](GameWriter& w) { return w.textFn(30); }, ""},
      });
}

// Element 1 of "none", a text array that was never dimensioned, fails with an out-of-bounds error.
// Evaluation stops there, so the third argument, which calls Bump, is never evaluated and r gets
// empty text.
TEST_F(FunctionTest, ArgumentsAfterAFailedOneAreNotEvaluated) {
  // Each evaluation of Bump adds one to "bumps", so the final count shows whether the third
  // argument ran.
  const MethodRef bump = w.addMethod("Bump", {}, [&](Script& s) {
    s.SetNumberVariable("bumps", w.expr(w.numVar("bumps"), '+', w.num(1)));
    s.Return(w.num(1));
  });
  runScript([&](Script& s) {
    s.SetString(w.textVar("r"),
                w.textFn(StrFn::NthField,
                         {w.text("a,b"), w.textElem("none", w.num(1)), w.numMethod(bump)}));
  });
  // Exactly one report is made for the failed argument, with no second one from NthField itself.
  EXPECT_EQ(messages(), std::vector<std::string>{"Array out of bounds."});
  EXPECT_EQ(num("bumps"), 0);
  EXPECT_EQ(text("r"), "");
}

TEST_F(FunctionTest, TextsLeftByEvents) {
  // The host fields are set before the script runs; the zero-argument event functions return these
  // texts unchanged. The control character 0x1E, the up-arrow code, passes through as a key text
  // like any other.
  host.title = "My Game";
  host.keyDown = "a";
  host.keyUp = "\x1E";
  host.input = "typed text";
  checkTexts(
      *this,
      {
          {"WindowTitle", [](GameWriter& w) { return w.textFn(StrFn0::WindowTitle); }, "My Game"},
          {"LastKeyDown", [](GameWriter& w) { return w.textFn(StrFn0::LastKeyDown); }, "a"},
          {"LastKeyUp", [](GameWriter& w) { return w.textFn(StrFn0::LastKeyUp); }, "\x1E"},
          {"LastInput", [](GameWriter& w) { return w.textFn(StrFn0::LastInput); }, "typed text"},
      });
}

TEST_F(FunctionTest, DatesTimesAndFolders) {
  // The year is read before and after the script, so a run that crosses midnight at the turn of a
  // year still finds one of the two in the long date.
  const QString yearBefore = QString::number(QDate::currentDate().year());
  runScript([&](Script& s) {
    s.SetString(w.textVar("longDate"), w.textFn(StrFn0::LongDate));
    s.SetString(w.textVar("shortDate"), w.textFn(StrFn0::ShortDate));
    s.SetString(w.textVar("longTime"), w.textFn(StrFn0::LongTime));
    s.SetString(w.textVar("shortTime"), w.textFn(StrFn0::ShortTime));
    s.SetString(w.textVar("system"), w.textFn(StrFn0::SystemFolder));
    s.SetString(w.textVar("preferences"), w.textFn(StrFn0::PreferencesFolder));
    s.SetString(w.textVar("temporary"), w.textFn(StrFn0::TemporaryFolder));
  });
  const QString yearAfter = QString::number(QDate::currentDate().year());
  const QString longDate = QString::fromStdString(text("longDate"));
  // Streaming the text into the expectation prints the actual long date when the check fails.
  EXPECT_TRUE(longDate.contains(yearBefore) || longDate.contains(yearAfter)) << text("longDate");
  EXPECT_FALSE(text("shortDate").empty());
  // The long time has seconds and no time-zone name.
  EXPECT_TRUE(QString::fromStdString(text("longTime"))
                  .contains(QRegularExpression("^\\S*\\d{1,2}\\D\\d{2}\\D\\d{2}\\S*( [AP]M)?$",
                                               QRegularExpression::CaseInsensitiveOption)))
      << text("longTime");
  EXPECT_FALSE(text("shortTime").empty());
  // Each folder text must end in '/'. ASSERT_FALSE returns from the test before back() could be
  // called on an empty string.
  for (const char* name : {"system", "preferences", "temporary"}) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(text(name).empty());
    EXPECT_EQ(text(name).back(), '/');
  }
  EXPECT_TRUE(QDir(QString::fromStdString(text("system"))).exists());
  // The temporary folder is exactly Qt's temporary path with a '/' appended.
  EXPECT_EQ(text("temporary"), (QDir::tempPath() + "/").toStdString());
}

// Font numbers start at 1, and FontCount gives the last valid number, so both ends of the range
// must name a font on whatever machine runs the test.
TEST_F(FunctionTest, FontNames) {
  runScript([&](Script& s) {
    s.SetString(w.textVar("first"), w.textFn(StrFn::FontName, w.num(1)));
    s.SetString(w.textVar("last"), w.textFn(StrFn::FontName, w.numFn(NumFn0::FontCount)));
  });
  EXPECT_TRUE(messages().empty());
  EXPECT_FALSE(text("first").empty());
  EXPECT_FALSE(text("last").empty());
}

TEST_F(FunctionTest, FontNumberZeroIsReportedWithoutTheExitMarker) {
  // 0.5 is truncated to 0 before the range check, and the message reports the truncated 0.
  runScript([&](Script& s) { s.SetString(w.textVar("r"), w.textFn(StrFn::FontName, w.num(0.5))); });
  EXPECT_EQ(messages(), std::vector<std::string>{"Invalid font number: 0"});
  // The error is reported, but the interpreter's DeathLoc stays empty.
  EXPECT_TRUE(in->DeathLoc.empty());
}

TEST_F(FunctionTest, AskTextGivesTheAnswerOrEmptyWhenCancelled) {
  // The queued answer, cancellation and answer are consumed in order by the three AskText calls
  // below.
  answer("h\xC3\xA9llo");
  cancel();
  answer("abcdef");
  runScript([&](Script& s) {
    s.SetString(w.textVar("answered"), w.textFn(StrFn::AskText, w.text("Name?")));
    // PromptCancelled reflects the most recent prompt: 0 after an answer, 1 after a cancellation.
    s.SetNumberVariable("flagAfterAnswer", w.numFn(NumFn0::PromptCancelled));
    s.SetString(w.textVar("cancelled"), w.textFn(StrFn::AskText, w.text("Name?")));
    s.SetNumberVariable("flagAfterCancel", w.numFn(NumFn0::PromptCancelled));
    // The second argument limits the answer's length: "abcdef" is cut to "abc".
    s.SetString(w.textVar("limited"), w.textFn(StrFn::AskText, {w.text("Short"), w.num(3)}));
  });
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(text("answered"), "h\xC3\xA9llo");
  EXPECT_EQ(num("flagAfterAnswer"), 0);
  EXPECT_EQ(text("cancelled"), "");
  EXPECT_EQ(num("flagAfterCancel"), 1);
  EXPECT_EQ(text("limited"), "abc");
  // The last prompt was answered, so the host's cancelled flag is clear again after the run.
  EXPECT_FALSE(host.promptCancelled);
}

}  // namespace
}  // namespace qm::test
