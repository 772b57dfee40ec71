// docs/authoring.md and the syntax-highlighting definition against the compiler: what they list
// is the tables' own, and every example of the document compiles.
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>
#include <string>

#include "authoring/Compiler.h"
#include "authoring/Reference.h"
#include "authoring/SyntaxDefinition.h"

namespace qm::authoring {
namespace {

// EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value; if
// the file fails to open, the text read is empty and the callers' searches fail.
std::string document() {
  QFile f(QM_SOURCE_DIR "/docs/authoring.md");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll().toStdString();
}

TEST(AuthoringDocument, ReferenceMatchesTheTables) {
  const std::string doc = document();
  const size_t begin = doc.find(kReferenceBegin);
  const size_t end = doc.find(kReferenceEnd);
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  // The + 1 skips the one character after the begin marker, so the compared text runs from the
  // next line up to the end marker.
  const size_t start = begin + kReferenceBegin.size() + 1;
  EXPECT_EQ(doc.substr(start, end - start), referenceText())
      << "docs/authoring.md's reference is out of date: run scripts/authoring-reference";
}

TEST(AuthoringDocument, EveryExampleCompiles) {
  const std::string doc = document();
  int examples = 0;
  for (size_t at = doc.find("```qms\n"); at != std::string::npos;
       at = doc.find("```qms\n", at + 1)) {
    // 7 is the length of the opening fence "```qms\n".
    const size_t start = at + 7;
    const std::string example = doc.substr(start, doc.find("```", start) - start);
    // Fragments are compiled as parts of a game.
    const bool whole = example.find("GAME \"") != std::string::npos;
    Diagnostics d;
    // A fragment is put after a minimal empty game, so it compiles in the context of a game.
    compileText(d, (whole ? "" : "GAME \"Example\"\nEND GAME\n") + example);
    EXPECT_FALSE(d.hasErrors()) << example << "\n" << d.formatAll();
    ++examples;
  }
  // Requiring at least 20 examples stops a broken fence search from passing with nothing checked.
  EXPECT_GE(examples, 20);
}

TEST(AuthoringDocument, SyntaxDefinitionMatchesTheTablesAndIsWellFormed) {
  QFile f(QM_SOURCE_DIR "/packaging/quillmark-game.xml");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray committed = f.readAll();
  EXPECT_EQ(committed.toStdString(), kateSyntaxDefinition())
      << "packaging/quillmark-game.xml is out of date: run scripts/authoring-reference";
  // After the byte comparison, the file is parsed in full so that malformed XML fails, and its
  // item elements are counted.
  QXmlStreamReader xml(committed);
  int items = 0;
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"item") ++items;
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_GT(items, 250);
}

}  // namespace
}  // namespace qm::authoring
