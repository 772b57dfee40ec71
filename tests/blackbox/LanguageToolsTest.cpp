// qmc and qmdump --source as authors run them: a source with its pictures and sounds compiled
// into a game folder the player plays, errors as compilers report them, and the printed source
// compiling back to the same file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/blackbox/PlayerProcess.h"
#include "authoring/CompanionFiles.h"

namespace qm::test {
namespace {

// Status stays -1 when the tool timed out or did not exit normally; out and err hold its streams
// as std::string so gtest can print them on failure.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Gives each tool 60 seconds. One still running then is killed and waited for, and the returned
// ToolRun keeps status -1 with empty output. An empty workDir leaves the working directory as
// QProcess has it.
ToolRun runTool(const char* binary, const QStringList& args, const QString& workDir = {}) {
  QProcess p;
  if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
  p.start(binary, args);
  ToolRun r;
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  // A crash reports -1, the same as a timeout, so a test that expects 0, 1 or 2 fails on either.
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
  return r;
}

// A file that cannot be opened reads as an empty array.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A source folder: the game, a picture in a subfolder, a sound, an included file and a card
// text file.
class SourceFolder {
 public:
  // Builds every file in a fresh temporary folder that is removed with this object. Paths in the
  // sources are relative, so the compiler must resolve them against the source's folder.
  SourceFolder() {
    QDir(dir.path()).mkpath("art");
    writeFile(dir.filePath("art/room.png"), encodeImage(solidImage(8, 6, QColor(0, 90, 160)), "png"));
    writeFile(dir.filePath("chime.wav"), wavBytes(20, 440));
    // The main source declares the sound Chime and pulls in card.qms through INCLUDE.
    writeTextFile(dir.filePath("sums.qms"),
                  "' Sums: the player computes what the source writes.\n"
                  "GAME \"Sums\"\nEND GAME\n"
                  "SOUND \"Chime\" FILE \"chime.wav\"\n"
                  "INCLUDE \"card.qms\"\n");
    // The three notes check precedence: 2 + 3 * 4 = 14, (2 + 3) * 4 = 20, and 2 * (3 + 4) - 10 / 5
    // = 14 - 2 = 12.
    writeTextFile(dir.filePath("card.qms"),
                  "CARD Sums\n"
                  "  Picture \"art/room.png\"\n"
                  "  TEXT FILE \"card.txt\"\n"
                  "  ON Open\n"
                  "    Note Str(2 + 3 * 4)\n"
                  "    Note Str((2 + 3) * 4)\n"
                  "    Note Str(2 * (3 + 4) - 10 / 5)\n"
                  "    Quit\n"
                  "  END ON\n"
                  "END CARD\n");
    writeTextFile(dir.filePath("card.txt"), "# Sums\nTwo and *three* times four.\n");
  }
  QString path(const char* name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST(LanguageTools, QmcWritesTheGameFolderAndThePlayerComputesWithPrecedence) {
  SourceFolder src;
  const QString out = src.path("game");
  // The output folder sits inside the source folder; the picture and sound must be copied byte for
  // byte, subfolder included.
  const ToolRun qmc = runTool(QM_QMC_BINARY, {src.path("sums.qms"), "-o", out});
  ASSERT_EQ(qmc.status, 0) << qmc.err;
  EXPECT_EQ(qmc.err, "");
  EXPECT_EQ(fileBytes(out + "/art/room.png"), fileBytes(src.path("art/room.png")));
  EXPECT_EQ(fileBytes(out + "/chime.wav"), fileBytes(src.path("chime.wav")));

  // Only dialog events of kind note are kept, in log order, so the list is exactly the three
  // results.
  const PlayerRun run = runToEnd(out, "settle\n");
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> notes;
  for (const QJsonObject& e : eventsOf(run.events, "dialog"))
    if (e["kind"].toString() == "note") notes.push_back(e["message"].toString().toStdString());
  EXPECT_EQ(notes, (std::vector<std::string>{"14", "20", "12"}));
}

TEST(LanguageTools, QmdumpSourceCompilesBackToTheSameFile) {
  SourceFolder src;
  const QString out = src.path("game");
  ASSERT_EQ(runTool(QM_QMC_BINARY, {src.path("sums.qms"), "-o", out}).status, 0);
  // qmdump prints on standard output the source it rebuilds from the compiled game.
  const ToolRun dump = runTool(QM_QMDUMP_BINARY, {"--source", out});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_NE(dump.out.find("Note Str(2 + 3 * 4)"), std::string::npos) << dump.out;
  // Printed into the game folder, the source finds the files it names there.
  writeTextFile(out + "/printed.qms", QByteArray::fromStdString(dump.out));
  const ToolRun again = runTool(QM_QMC_BINARY, {out + "/printed.qms", "-o", src.path("again")});
  ASSERT_EQ(again.status, 0) << again.err;
  // Equal bytes mean the printed source keeps everything the compiler puts in quillmark.dat.
  EXPECT_EQ(fileBytes(src.path("again/quillmark.dat")), fileBytes(out + "/quillmark.dat"));
}

TEST(LanguageTools, QmcReportsEveryErrorWithItsPlaceAndWritesNothing) {
  SourceFolder src;
  writeTextFile(src.path("bad.qms"),
                "GAME \"Bad\"\nEND GAME\n"
                "SPRITE \"Ghost\" PICTURE \"ghost.png\"\n"
                "CARD\n"
                "  Picture \"nowhere.png\"\n"
                "  ON Open\n"
                "    GoCrad 2\n"
                "  END ON\n"
                "END CARD\n");
  const ToolRun qmc = runTool(QM_QMC_BINARY, {"bad.qms", "-o", "out"}, src.dir.path());
  EXPECT_EQ(qmc.status, 1);
  EXPECT_EQ(qmc.err,
            "bad.qms:3:24: error: cannot find the sprite picture ghost.png\n"
            "  SPRITE \"Ghost\" PICTURE \"ghost.png\"\n"
            "                         ^\n"
            "bad.qms:5:11: warning: cannot find the card picture nowhere.png: the card shows no "
            "picture\n"
            "    Picture \"nowhere.png\"\n"
            "            ^\n"
            "bad.qms:7:5: error: unknown command 'GoCrad' (did you mean GoCard?)\n"
            "      GoCrad 2\n"
            "      ^\n"
            "2 errors\n");
  EXPECT_FALSE(QFile::exists(src.path("out/quillmark.dat")));

  // Only the first line of the report is compared; a missing source is reported at 1:1 with the
  // system's error text.
  const ToolRun missing = runTool(QM_QMC_BINARY, {"absent.qms", "-o", "out"}, src.dir.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err.substr(0, missing.err.find('\n')),
            "absent.qms:1:1: error: cannot read the source: No such file or directory");
  // Leaving out -o gives status 2, apart from 1 for errors in the source.
  EXPECT_EQ(runTool(QM_QMC_BINARY, {"bad.qms"}, src.dir.path()).status, 2);
}

}  // namespace
}  // namespace qm::test
