/*
 * Checks readRtf by reading each input into a QTextDocument and comparing a one-line rendering of
 * it with an expected string. attributes renders one fragment's character format, dump walks the
 * blocks and fragments and joins them, and read sends bytes through readRtf into a fresh document
 * before dumping it. A parameterised table covers formatting, code pages, Unicode, paragraphs,
 * escapes, plain text and broken input. Separate tests cover deep nesting, every prefix of one
 * document, and InhabitTextArea replacing a text area's contents and undo history.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <cctype>
#include <ostream>
#include <string>

#include "dialogs/RtfTextArea.h"
#include "support/RtfReader.h"

namespace qm {
namespace {

// The document as one line: blocks joined by " ¶ ", each led by its alignment unless left
// aligned ("C|", "R|", "J|"); fragments joined by "/", each led by its formatting when it has
// any: (b,i,u, size unless 12 pt, colour, family~hint). Line breaks show as <br>, tabs as <tab>.
QString attributes(const QTextCharFormat& format) {
  QStringList attrs;
  if (format.fontWeight() >= QFont::Bold) attrs << "b";
  if (format.fontItalic()) attrs << "i";
  if (format.fontUnderline()) attrs << "u";
  // Size is listed only when set explicitly and not 12 pt, so the default leaves no mark; the
  // table expects \fs36 to show as "18pt" and \fs25 as "12.5pt".
  if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() != 12) {
    attrs << QString::number(format.fontPointSize()) + "pt";
  }
  // Colour is listed only when a foreground brush was set; name() gives the lowercase #rrggbb form
  // the table expects, such as #ff0000.
  if (format.hasProperty(QTextFormat::ForegroundBrush)) {
    attrs << format.foreground().color().name();
  }
  // A font shows only when the FontFamilies list is non-empty, with its style hint appended so the
  // table can check \froman, \fswiss and \fmodern: Helvetica with SansSerif gives
  // "Helvetica~sans".
  const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
  if (!families.isEmpty()) {
    QString hint;
    switch (format.fontStyleHint()) {
      case QFont::SansSerif: hint = "~sans"; break;
      case QFont::Serif: hint = "~serif"; break;
      case QFont::Monospace: hint = "~mono"; break;
      // No style hint adds no suffix, so a font table entry without a family class shows its name
      // alone, as in "(Arial)".
      case QFont::AnyStyle: break;
      default: hint = "~other"; break;
    }
    attrs << families.join(",") + hint;
  }
  // With no attributes the prefix is empty, so an unformatted fragment shows as bare text.
  return attrs.isEmpty() ? QString() : "(" + attrs.join(",") + ")";
}

// The document as one line: blocks joined by " ¶ ", each led by its alignment unless left
// aligned ("C|", "R|", "J|"); fragments joined by "/", each led by its formatting when it has
// any: (b,i,u, size unless 12 pt, colour, family~hint). An empty block shows the formatting of
// its line. Line breaks show as <br>, tabs as <tab>.
std::string dump(const QTextDocument& document) {
  QStringList blocks;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QString line;
    const Qt::Alignment align = block.blockFormat().alignment();
    // Alignment bits are tested one by one, so a block whose alignment is left gets no prefix at
    // all.
    if (align & Qt::AlignHCenter) line += "C|";
    if (align & Qt::AlignRight) line += "R|";
    if (align & Qt::AlignJustify) line += "J|";
    QStringList fragments;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      QString text = it.fragment().text();
      // A \line break is stored as U+2028 inside a block, so it shows as <br> to keep it apart
      // from the ¶ that separates blocks.
      text.replace(QChar::LineSeparator, "<br>").replace('\t', "<tab>");
      fragments << attributes(it.fragment().charFormat()) + text;
    }
    // A block with no fragments, such as an empty paragraph, would otherwise show nothing; using
    // the block's char format lets "empty paragraph keeps its size" see (24pt).
    if (fragments.isEmpty()) fragments << attributes(block.charFormat());
    blocks << line + fragments.join("/");
  }
  return blocks.join(" ¶ ").toStdString();
}

// Each call reads into a new document, so no text or formatting carries over between cases.
std::string read(const std::string& bytes) {
  QTextDocument document;
  readRtf(bytes, document);
  return dump(document);
}

struct Case {
  const char* name;
  std::string rtf;
  std::string expected;
};
// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RtfReaderTable : public testing::TestWithParam<Case> {};

TEST_P(RtfReaderTable, ReadsTheDocument) {
  EXPECT_EQ(read(GetParam().rtf), GetParam().expected);
}

// Expected strings use dump's notation; U+FFFD marks what could not be mapped, such as \'81 under
// windows-1252 or a lone surrogate. Broken inputs expect whatever was read before the damage.
const Case kCases[] = {
    // Character formatting and groups.
    {"styles",
     R"({\rtf1\ansi a{\b b{\i c}}d\ul e\ul0 f\b g\plain h\uldb i\ulnone j\b1\i1 k\b0\i0 l})",
     "a/(b)b/(b,i)c/d/(u)e/f/(b)g/h/(u)i/j/(b,i)k/l"},
    {"sizes", R"({\rtf1 {\fs36 a}{\fs25 b}{\fs c}{\fs99999 d}{\fs0 e}{\fs-5 f}g})",
     "(18pt)a/(12.5pt)b/c/(1638pt)d/efg"},
    {"colours",
     R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue300;})"
     R"(a\cf1 b\cf2 c\cf0 d\cf7 e{\cf1 f}g})",
     "a/(#ff0000)b/(#0000ff)c/de/(#ff0000)f/g"},
    {"colour table without the automatic entry",
     R"({\rtf1{\colortbl\red0\green128\blue0;}\cf0 a})", "(#008000)a"},
    {"fonts",
     R"({\rtf1\deff1{\fonttbl{\f0\froman\fcharset0 Times New Roman;})"
     R"({\f1\fswiss{\*\panose 020b}Helvetica;})"
     R"(\f2\fmodern Courier;}a\f0 b\f2 c\f9 d\plain e})",
     "(Helvetica~sans)a/(Times New Roman~serif)b/(Courier~mono)c/d/(Helvetica~sans)e"},

    // Code pages.
    {"windows-1252", R"({\rtf1\ansi caf\'e9 \'80\'96\'81})", "café €–\uFFFD"},
    {"mac roman", R"({\rtf1\mac caf\'8e \'db\'d0\'a5})", "café €–•"},
    {"ansicpg", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", "При"},
    {"dos", R"({\rtf1\pc \'82})", "é"},
    {"unknown code page reads as latin-1", R"({\rtf1\ansicpg9999 \'e9\'80})", "é\xC2\x80"},
    {"font charset", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;}}\'c0\f1\'c0})",
     "(Arial)À/(Arial Cyr)А"},
    {"mac font charset", R"({\rtf1\ansi{\fonttbl{\f0\fcharset77 Geneva;}}\'8e})", "(Geneva)é"},
    {"double-byte with literal and escaped trail bytes",
     R"({\rtf1\ansi\ansicpg932 \'82\'a0\'83e\'95\\x})", "あテ表x"},
    {"raw high bytes", "{\\rtf1\\ansi caf\xe9}", "café"},

    // Unicode.
    {"unicode with uc1", R"({\rtf1 a\u233?b\u-21504?c})", "aéb가c"},
    {"uc0", R"({\rtf1\uc0 a\u233 b})", "aéb"},
    {"uc2 skips escapes", R"({\rtf1\uc2 a\u233\'e9\'e9b\u8364 xyz})", "aéb€z"},
    {"uc is per group and skipping stops at a group end",
     R"({\rtf1{\uc3\u233 a}b{\uc0\u233 }\u233?c})", "ébééc"},
    {"surrogates", R"({\rtf1\u-10179?\u-8704?|\u-10179?x|\u-8704?})", "😀|\uFFFDx|\uFFFD"},
    {"out-of-range and null", R"({\rtf1 a\u99999999999?b\u-40000?c\u0?d})",
     "a\uFFFDb\uFFFDcd"},

    // Paragraphs.
    {"alignment", R"({\rtf1\qc a\par\qr b\par\pard c\par{\qj d\par}e\par f\qc})",
     "C|a ¶ R|b ¶ c ¶ J|d ¶ e ¶ C|f"},
    {"par and line", R"({\rtf1 a\line b\par c\par})", "a<br>b ¶ c ¶ "},
    {"source line breaks", "{\\rtf1 a\r\nb\nc\\\nd\\\re}", "abc ¶ d ¶ e"},
    {"empty paragraph keeps its size", R"({\rtf1 a\par\fs48\par b})", "a ¶ (24pt) ¶ (24pt)b"},

    // Escapes, symbols, destinations, unknown words.
    {"escapes", R"({\rtf1 \\\{\}\~\-\_\tab x\emdash\lquote\rdblquote})",
     "\\{}\u00A0\u00AD\u2011<tab>x—‘”"},
    {"skipped destinations",
     R"({\rtf1{\*\generator W 1;}{\info{\title T}}{\stylesheet{\s0 N;}}{\header H})"
     R"({\pict\wmetafile8\bin4 {}{}}{\*\unknown{nested}z}a\foo123 b\foo c)"
     R"({\field{\*\fldinst HYPERLINK "u"}{\fldrslt d}}})",
     "abcd"},
    {"overlong control word", R"({\rtf1 \abcdefghijklmnopqrstuvwxyzabcdefghij x})", "x"},

    // Plain text.
    {"plain text line ends", "one\r\ntwo\rthree\nfour\n", "one ¶ two ¶ three ¶ four ¶ "},
    {"plain text is UTF-8", "\xEF\xBB\xBF" "caf\xC3\xA9 \\b {x}", "café \\b {x}"},
    {"almost rtf", "{\\rtx1 a}", "{\\rtx1 a}"},
    {"leading blanks before rtf", " \r\n{\\rtf1 a}", "a"},
    {"empty", "", ""},

    // Broken input: what was read is shown.
    {"missing closing braces", R"({\rtf1 a{\b b)", "a/(b)b"},
    {"extra closing braces", R"({\rtf1 a}} b})", "a"},
    {"text after the document", R"({\rtf1 a}tail)", "a"},
    {"lone backslash", "{\\rtf1 a\\", "a"},
    {"truncated escape", R"({\rtf1 a\'4)", "a4"},
    {"truncated control word", R"({\rtf1 a\fs)", "a"},
    {"bin beyond the end", R"({\rtf1 a\bin999999 b})", "a"},
    {"truncated font table", R"({\rtf1{\fonttbl{\f0 Arial)", ""},
    {"negative indices and markers", R"({\rtf1{\colortbl;}\cf-3\f-2 a\u-4?})", "a\uFFFD"},
};

// gtest parameter names may hold only letters, digits and underscores, so every other character
// becomes '_': "uc2 skips escapes" becomes uc2_skips_escapes. The cast keeps isalnum away from
// negative char values.
INSTANTIATE_TEST_SUITE_P(Documents, RtfReaderTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (char c : std::string(info.param.name)) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// 5000 nested bold groups must close back to the outer group, so the " y" after them is plain.
TEST(RtfReader, DeepNestingKeepsTheGroupBalance) {
  const int depth = 5000;
  std::string rtf = "{\\rtf1 ";
  for (int i = 0; i < depth; ++i) rtf += "{\\b ";
  rtf += "x";
  for (int i = 0; i < depth; ++i) rtf += "}";
  rtf += " y}";
  EXPECT_EQ(read(rtf), "(b)x/ y");
  // Beyond the cap a destination cannot leak out of the groups that hold it.
  rtf = "{\\rtf1 " + std::string(kRtfMaxGroupDepth + 10, '{') + "{\\*\\x a}" +
        std::string(kRtfMaxGroupDepth + 10, '}') + "b}";
  EXPECT_EQ(read(rtf), "b");
}

// Every prefix, from empty to whole, is read into the same document, cutting through escapes,
// \bin, surrogate pairs and the font table. Only the final, complete read is checked, so each call
// must leave only its own text behind.
TEST(RtfReader, EveryPrefixOfADocumentReads) {
  const std::string rtf =
      R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Helvetica;}{\f1\fcharset128 )"
      R"(\'82\'6c\'82\'72;}}{\colortbl;\red255\green0\blue0;}{\*\generator x;}\pard\qc\f0\fs24 )"
      R"(\cf1 A\b b\i0\ul\'e9\f1\'82\'a0\'83e\uc2\u-10179\'81\'81\u-8704 ??\line\par{\pict\bin3 )"
      R"(}{}}\~\-\_\\\{\}})";
  QTextDocument document;
  for (std::size_t n = 0; n <= rtf.size(); ++n) {
    readRtf(std::string_view(rtf).substr(0, n), document);
  }
  // \line reads as U+2028 and \par as U+2029 in the raw text.
  EXPECT_EQ(document.toRawText().toStdString(),
            "Abéあテ😀\u2028\u2029\u00A0\u00AD\u2011\\{}");
}

// Starts from bold text with undo history, so the test shows InhabitTextArea drops both the old
// text and its undo steps while leaving undo enabled. The second call shows non-RTF input is taken
// as plain text.
TEST(RtfReader, InhabitTextAreaReplacesEverything) {
  QTextEdit area;
  area.setPlainText("old");
  QTextCursor cursor(area.document());
  cursor.select(QTextCursor::Document);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  cursor.mergeCharFormat(bold);
  // The merge must have left an undo step, or the later isUndoAvailable check would prove nothing.
  ASSERT_TRUE(area.document()->isUndoAvailable());

  InhabitTextArea(area, R"({\rtf1\qr new\par\pard {\b next}})");
  EXPECT_EQ(dump(*area.document()), "R|new ¶ (b)next");
  EXPECT_FALSE(area.document()->isUndoAvailable());
  EXPECT_TRUE(area.document()->isUndoRedoEnabled());

  InhabitTextArea(area, "plain");
  EXPECT_EQ(dump(*area.document()), "plain");
}

} // namespace
} // namespace qm
