// qmdump: the golden listing of the rich game, and the disassembler on operands that point
// nowhere or into themselves.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "Disassembler.h"
#include "authoring/GameWriter.h"
#include "data/GameLoader.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "testsupport/RichGame.h"

namespace qm {
namespace {

// Builds games in memory with a test writer and checks the disassembler's text for them. The first
// two tests run the qmdump binary as a separate process: on a written game folder its standard
// output must equal a golden listing file, and on an empty folder it must exit with code 1 and an
// error message. The other tests load games from bytes and call the describe functions directly.
// They check placeholders for operands, lists and commands that point nowhere or into themselves,
// and that array indexes passed to functions print as # values.
TEST(Qmdump, ListsTheRichGameAsTheGoldenText) {
  test::GameWriter w;
  test::buildRichGame(w);
  QTemporaryDir dir;
  w.writeTo(dir.path());

  QProcess dump;
  dump.start(QM_QMDUMP_BINARY, {dir.path() + "/quillmark.dat"});
  // The 30 second wait bounds a hung dump, so a timeout fails the test instead of blocking it.
  ASSERT_TRUE(dump.waitForFinished(30000));
  EXPECT_EQ(dump.exitCode(), 0);
  QFile golden(QM_TEST_DATA_DIR "/rich_game.qmdump.txt");
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  EXPECT_EQ(dump.readAllStandardOutput().toStdString(), golden.readAll().toStdString());
}

TEST(Qmdump, ReportsAFolderWithoutGameData) {
  QTemporaryDir dir;
  QProcess dump;
  dump.start(QM_QMDUMP_BINARY, {dir.path()});
  ASSERT_TRUE(dump.waitForFinished(30000));
  EXPECT_EQ(dump.exitCode(), 1);
  EXPECT_TRUE(dump.readAllStandardError().contains("Can't find quillmark.dat."));
}

TEST(Qmdump, OperandsThatPointNowhereOrIntoThemselves) {
  test::GameWriter w;
  const test::Operand badLiteral = w.operand(OperandKind::NumLiteral, 99);
  // Kind 200 matches no operand kind, so the description falls back to the raw kind, value and
  // pointer fields.
  const test::Operand badKind = w.operand(200, 1, 2);
  // A concatenation whose list names the concatenation itself.
  const test::Operand self = w.operand(OperandKind::StrConcatenation, 0);
  const test::ListRef selfList = w.list({self});
  test::Script s = w.script();
  s.cmd(Cmd::GoCard, {badLiteral});
  // Command number 89 has no entry, and the rfind(…, 0) check below tests only the prefix of its
  // description.
  s.cmdList(uint16_t(89), 0);
  s.cmdList(Cmd::Beep, 12345);
  w.addCard();
  // The self operand's value 0 names list 0, so it refers to itself only if its list really got
  // index 0.
  ASSERT_EQ(selfList.index, 0u);
  auto game = LoadGameFromBytes(w.bytes(), QString());
  const GameGlobals& g = game->globals;

  EXPECT_EQ(tools::describeOperand(g, badLiteral.index), "<bad number literal 99>");
  EXPECT_EQ(tools::describeOperand(g, badKind.index), "<kind 200 value 1 ptr 2>");
  // Index 4000 lies past every operand this writer created.
  EXPECT_EQ(tools::describeOperand(g, 4000), "<bad parameter 4000>");
  // Only the "..." marker is checked, showing that the self-reference is cut short rather than
  // followed.
  EXPECT_NE(tools::describeOperand(g, self.index).find("..."), std::string::npos);
  EXPECT_EQ(tools::describeCommand(g, 89, 0).rfind("<no command 89>", 0), 0u);
  EXPECT_EQ(tools::describeCommand(g, uint16_t(Cmd::Beep), 12345), "Beep <bad list 12345>");
  EXPECT_EQ(tools::describeCommand(g, 121, 0).rfind("Call <bad method 0>", 0), 0u);
}

TEST(Qmdump, ArrayIndexesOfFunctionsAreValuesNotOperands) {
  test::GameWriter w;
  const uint32_t numbers = w.numArrayIndex("n");
  const uint32_t colours = w.textArrayIndex("colours");
  // The raw array index is wrapped as an operand, so the describer must print it as #index rather
  // than look it up.
  const test::Operand count = w.numFn(NumFn::NumberArrayCount, test::Operand(numbers));
  const test::Operand choice =
      w.numFn(NumFn::AskChoice, {w.text("Colour?"), test::Operand(colours), w.num(1)});
  w.addCard();
  auto game = LoadGameFromBytes(w.bytes(), QString());
  const GameGlobals& g = game->globals;
  EXPECT_EQ(tools::describeOperand(g, count.index),
            "NumberArrayCount(#" + std::to_string(numbers) + ")");
  EXPECT_EQ(tools::describeOperand(g, choice.index),
            "AskChoice(\"Colour?\", #" + std::to_string(colours) + ", 1)");
}

} // namespace
} // namespace qm
