// The scripts' files through real dispatch: output and input files, their numbers and messages,
// file items and codes, the file functions, and the rule that turns script paths into files.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "CommandHostFixture.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"

namespace qm::test {
namespace {

// Reads a whole file for comparison. A file that can't be opened gives the text "<missing>", so a
// failed expectation shows that marker rather than matching an empty file.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes test input in one go. ASSERT_TRUE inside a void helper returns only from the helper, so
// the calling test goes on even after a failed open.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// SpecialGetFolderItem joins a relative name to the application's folder and keeps an absolute
// one. An empty name gives the folder itself with a trailing slash.
TEST(ScriptFilePaths, RelativeAbsoluteEmptyAndUnusable) {
  RecordingHost host;
  const QString folder = QCoreApplication::applicationDirPath();
  EXPECT_EQ(host.SpecialGetFolderItem("data/level1.txt"), folder + "/data/level1.txt");
  EXPECT_EQ(host.SpecialGetFolderItem("/tmp/x"), "/tmp/x");
  EXPECT_EQ(host.SpecialGetFolderItem(""), folder + "/");
  // A name holding a zero byte ('a', byte 0, 'b') names no file, and the result is a null QString.
  EXPECT_EQ(host.SpecialGetFolderItem(std::string("a\0b", 3)), QString());

  // Through a script: a relative name is looked up in the application's folder.
  CommandGame t;
  // The test program's own file name, which is sure to exist in the application's folder.
  const std::string self =
      QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
  t.runScript([&](Script& s) {
    s.SetNumber(t.w.numVar("self"), t.w.numFn(NumFn::FileExists, t.w.text(self)));
    // The empty name resolves to the folder, and FileExists gives 1 for it, so a folder counts as
    // an existing item here.
    s.SetNumber(t.w.numVar("folder"), t.w.numFn(NumFn::FileExists, t.w.text("")));
    s.SetNumber(t.w.numVar("none"), t.w.numFn(NumFn::FileExists, t.w.text(self + ".none")));
  });
  EXPECT_EQ(t.num("self"), 1);
  EXPECT_EQ(t.num("folder"), 1);
  EXPECT_EQ(t.num("none"), 0);
}

// Reopening file number 1 on a second path closes the first file with what was written to it.
// Written lines end in byte 13, and ReadLine splits on that byte alone.
TEST(FileCommands, WrittenBytesAndLinesReadBack) {
  QTemporaryDir dir;
  const QString out = dir.filePath("out.txt"), first = dir.filePath("first.txt");
  CommandGame t;
  GameWriter& w = t.w;
  t.runScript([&](Script& s) {
    // Output file 1 is first.txt, then out.txt: the replaced file is closed with its bytes.
    s.cmd(Cmd::OpenOutputFile, {w.num(1), w.text(first.toStdString())});
    s.cmd(Cmd::WriteText, {w.num(1), w.text("kept")});
    s.cmd(Cmd::OpenOutputFile, {w.num(1), w.text(out.toStdString())});
    s.cmd(Cmd::WriteLine, {w.num(1), w.text("AB")});
    s.cmd(Cmd::WriteText, {w.num(1), w.text("C\nD")});
    // A two-byte UTF-8 sequence, expected back byte for byte in both the file and the line read,
    // so text passes through unconverted.
    s.cmd(Cmd::WriteLine, {w.num(1), w.text("\xC3\xA9")});
    s.cmd(Cmd::WriteText, {w.num(1), w.text("tail")});
    s.cmd(Cmd::CloseOutputFile, {w.num(1)});
    s.cmd(Cmd::OpenInputFile, {w.num(2), w.text(out.toStdString())});
    // Four reads of a three-line file: the fourth, at the end of the file, gives empty text and no
    // message.
    for (const char* v : {"l1", "l2", "l3", "l4"})
      s.SetString(w.textVar(v), w.textFn(StrFn::ReadLine, w.num(2)));
    s.cmd(Cmd::CloseInputFile, {w.num(2)});
  });
  EXPECT_TRUE(t.messages().empty());
  EXPECT_EQ(fileBytes(first), "kept");
  // Raw bytes, each line ended by byte 13 alone.
  EXPECT_EQ(fileBytes(out), "AB\rC\nD\xC3\xA9\rtail");
  EXPECT_EQ(t.text("l1"), "AB");
  EXPECT_EQ(t.text("l2"), "C\nD\xC3\xA9");  // a line feed is an ordinary byte
  EXPECT_EQ(t.text("l3"), "tail");          // the last line needs no terminator
  EXPECT_EQ(t.text("l4"), "");
}

TEST(FileCommands, ReadLineAcrossBufferBoundaries) {
  // Lines longer than the read buffer, and line ends on either side of a chunk boundary.
  const std::string x(65535, 'x'), y(65536, 'y'), z(70000, 'z');
  const std::string contents = x + "\r" + y + "\r" + z;
  QTemporaryDir dir;
  const QString path = dir.filePath("long.txt");
  writeBytes(path, QByteArray::fromStdString(contents));
  CommandGame t;
  GameWriter& w = t.w;
  t.runScript([&](Script& s) {
    s.cmd(Cmd::OpenInputFile, {w.num(1), w.text(path.toStdString())});
    for (const char* v : {"a", "b", "c", "d"})
      s.SetString(w.textVar(v), w.textFn(StrFn::ReadLine, w.num(1)));
  });
  EXPECT_TRUE(t.messages().empty());
  EXPECT_EQ(t.text("a"), x);
  EXPECT_EQ(t.text("b"), y);
  EXPECT_EQ(t.text("c"), z);
  EXPECT_EQ(t.text("d"), "");
}

// ReadBytes and ReadLine advance one shared read position in the input file.
TEST(FileCommands, ReadBytesAndReadLineShareTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("in.bin");
  writeBytes(path, QByteArray("Hello, world\rnext", 17));
  CommandGame t;
  GameWriter& w = t.w;
  auto readBytes = [&](double n) { return w.textFn(StrFn::ReadBytes, {w.num(1), w.num(n)}); };
  t.runScript([&](Script& s) {
    s.cmd(Cmd::OpenInputFile, {w.num(1), w.text(path.toStdString())});
    // A negative count reads nothing and leaves the position at 0.
    s.SetString(w.textVar("none"), readBytes(-2));
    // The count 5.9 is truncated to 5, giving "Hello" and leaving the position at byte 5.
    s.SetString(w.textVar("five"), readBytes(5.9));
    // ReadLine picks up at byte 5 and stops at byte 13, so it gives ", world" and the next read
    // starts at "next".
    s.SetString(w.textVar("line"), w.textFn(StrFn::ReadLine, w.num(1)));
    // A count far beyond the file's 17 bytes returns only the 4 bytes left, with no message.
    s.SetString(w.textVar("rest"), readBytes(1e12));
    // At the end of the file a read gives empty text, not a message.
    s.SetString(w.textVar("after"), readBytes(3));
  });
  EXPECT_TRUE(t.messages().empty());
  EXPECT_EQ(t.text("none"), "");
  EXPECT_EQ(t.text("five"), "Hello");
  EXPECT_EQ(t.text("line"), ", world");
  EXPECT_EQ(t.text("rest"), "next");
  EXPECT_EQ(t.text("after"), "");
}

// A file number in the accepted range is truncated: 4.5, 4 and 4.9 all name entry 4. The write and
// close therefore reach the file that was opened.
TEST(FileCommands, FileNumbersAsWritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath("four.txt");
  CommandGame t;
  GameWriter& w = t.w;
  t.runScript([&](Script& s) {
    // 4.5 passes the check and names file 4.
    s.cmd(Cmd::OpenOutputFile, {w.num(4.5), w.text(path.toStdString())});
    s.cmd(Cmd::WriteLine, {w.num(4), w.text("x")});
    s.cmd(Cmd::CloseOutputFile, {w.num(4.9)});
  });
  EXPECT_TRUE(t.messages().empty());
  // One WriteLine of "x" leaves "x" followed by byte 13.
  EXPECT_EQ(fileBytes(path), "x\r");
}

// Each case runs one script; its first report ends the run.
struct MessageCase {
  const char* what;
  // Adds the case's steps to the script, given the writer and the temporary folder's path.
  std::function<void(GameWriter&, Script&, const std::string& folder)> build;
  // The one report the case must produce.
  std::string message;
  // Whether the report must also set the interpreter's DeathLoc to the script's location. It stays
  // empty otherwise.
  bool marksExit = false;
};

TEST(FileCommands, Messages) {
  using Fn = std::function<void(GameWriter&, Script&, const std::string&)>;
  // Three bytes with a zero byte in the middle: a path that names no file.
  const std::string unusable("a\0b", 3);
  const auto readLine = [](GameWriter& w, Script& s, double f) {
    s.SetString(w.textVar("t"), w.textFn(StrFn::ReadLine, w.num(f)));
  };
  const auto readBytes = [](GameWriter& w, Script& s, double f) {
    s.SetString(w.textVar("t"), w.textFn(StrFn::ReadBytes, {w.num(f), w.num(1)}));
  };
  // Makes a case that runs a two-parameter path command on a missing file in the folder, with
  // "ABCD" as the second parameter.
  const auto onPath = [](Code code, const char* name) -> Fn {
    return [code, name](GameWriter& w, Script& s, const std::string& folder) {
      s.cmd(code, {w.text(folder + "/" + name), w.text("ABCD")});
    };
  };
  // Makes a case that calls a path function on a missing file. Because id is generic, it takes
  // either a StrFn or a NumFn, and text picks the string or the number form.
  const auto fnOnPath = [](auto id, bool text) -> Fn {
    return [id, text](GameWriter& w, Script& s, const std::string& folder) {
      const Operand path = w.text(folder + "/missing");
      if (text)
        s.SetString(w.textVar("t"), w.textFn(id, path));
      else
        s.SetNumber(w.numVar("n"), w.numFn(id, path));
    };
  };
  // The commands report the number as written ("4.5"), while ReadLine reports the truncated one
  // ("5" for 5.9). Only the ReadBytes cases mark DeathLoc.
  const MessageCase cases[] = {
      {"number above 5, as written",
       [](GameWriter& w, Script& s, const std::string& f) {
         // 5.5 is above 5 before any truncation, and the message keeps "5.5".
         s.cmd(Cmd::OpenOutputFile, {w.num(5.5), w.text(f + "/o")});
       },
       "Invalid file number: 5.5"},
      {"number below 1, as written",
       [](GameWriter& w, Script& s, const std::string& f) {
         // 0.5 is below 1 and is refused, even though it would truncate toward 0. The message
         // shows "0.5".
         s.cmd(Cmd::OpenOutputFile, {w.num(0.5), w.text(f + "/o")});
       },
       "Invalid file number: 0.5"},
      {"write to a file never opened, number as written",
       [](GameWriter& w, Script& s, const std::string&) {
         // 4.5 passes the range check but entry 4 was never opened, and the message keeps the
         // number as written.
         s.cmd(Cmd::WriteLine, {w.num(4.5), w.text("x")});
       },
       "Tried to access uninitialized file ID \"4.5\"."},
      {"write text to a file never opened",
       [](GameWriter& w, Script& s, const std::string&) {
         s.cmd(Cmd::WriteText, {w.num(3), w.text("x")});
       },
       "Tried to access uninitialized file ID \"3\"."},
      {"close an output file never opened",
       [](GameWriter& w, Script& s, const std::string&) {
         s.cmd(Cmd::CloseOutputFile, {w.num(2)});
       },
       "Tried to access uninitialized file ID \"2\"."},
      {"close an input file never opened",
       [](GameWriter& w, Script& s, const std::string&) { s.cmd(Cmd::CloseInputFile, {w.num(1)}); },
       "Tried to access uninitialized file ID \"1\"."},
      {"close input file 6",
       [](GameWriter& w, Script& s, const std::string&) { s.cmd(Cmd::CloseInputFile, {w.num(6)}); },
       "Invalid file number: 6"},
      {"a missing input file leaves the entry empty",
       [&](GameWriter& w, Script& s, const std::string& f) {
         // The failed open reports nothing itself. The only message comes from the read, which
         // finds entry 1 empty.
         s.cmd(Cmd::OpenInputFile, {w.num(1), w.text(f + "/missing")});
         readLine(w, s, 1);
       },
       "Tried to access uninitialized file ID \"1\"."},
      {"a folder or a device is no input file",
       [&](GameWriter& w, Script& s, const std::string& f) {
         // Opening a folder or a device leaves its entry empty without a message. The read of
         // entry 2 is what reports.
         s.cmd(Cmd::OpenInputFile, {w.num(1), w.text(f)});
         s.cmd(Cmd::OpenInputFile, {w.num(2), w.text("/dev/zero")});
         readLine(w, s, 2);
       },
       "Tried to access uninitialized file ID \"2\"."},
      {"input: the path is checked before the number",
       [&](GameWriter& w, Script& s, const std::string&) {
         // Both the number 9 and the path are bad, but only the path's message appears, so the
         // path is checked first.
         s.cmd(Cmd::OpenInputFile, {w.num(9), w.text(unusable)});
       },
       "File name is invalid."},
      {"input file 9",
       [](GameWriter& w, Script& s, const std::string& f) {
         // A usable path with number 9 gives the range message for input files.
         s.cmd(Cmd::OpenInputFile, {w.num(9), w.text(f + "/o")});
       },
       "Invalid file number: 9"},
      {"output path that names no file",
       [&](GameWriter& w, Script& s, const std::string&) {
         s.cmd(Cmd::OpenOutputFile, {w.num(1), w.text(unusable)});
       },
       "File name is invalid."},
      {"output file in a missing folder",
       [](GameWriter& w, Script& s, const std::string& f) {
         // The intermediate folders don't exist, so the file can't be opened for writing.
         s.cmd(Cmd::OpenOutputFile, {w.num(1), w.text(f + "/no/such/folder")});
       },
       "File can't be created."},
      {"ReadLine of file 0",
       [&](GameWriter& w, Script& s, const std::string&) { readLine(w, s, 0); },
       "Invalid file number: 0"},
      {"ReadLine truncates: 5.9 is file 5",
       [&](GameWriter& w, Script& s, const std::string&) { readLine(w, s, 5.9); },
       "Tried to access uninitialized file ID \"5\"."},
      {"ReadBytes of file 6",
       [&](GameWriter& w, Script& s, const std::string&) { readBytes(w, s, 6); },
       "Invalid file number: 6", true},
      {"ReadBytes of a file never opened",
       [&](GameWriter& w, Script& s, const std::string&) { readBytes(w, s, 2); },
       "Tried to access uninitialized file ID \"2\".", true},
      {"delete a missing file", onPath(Cmd::DeleteFile, "missing"), "Invalid file path"},
      {"type of a missing file", onPath(Cmd::SetFileType, "missing"), "Invalid file path"},
      {"creator of a missing file", onPath(Cmd::SetFileCreator, "missing"), "Invalid file path"},
      {"FileLength of a missing file", fnOnPath(NumFn::FileLength, false), "Invalid file path"},
      {"FileType of a missing file", fnOnPath(StrFn::FileType, true), "Invalid file path"},
      {"FileCreator of a missing file", fnOnPath(StrFn::FileCreator, true), "Invalid file path"},
  };
  // One temporary folder serves every case.
  QTemporaryDir dir;
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh game for each case, so no opened file, variable or report carries over between
    // cases.
    CommandGame t;
    t.runScript([&](Script& s) {
      c.build(t.w, s, dir.path().toStdString());
      // Runs after the case's steps. Expecting "after" to stay 0 shows the report stopped the
      // script.
      s.SetNumberVariable("after", t.w.num(1));
    });
    EXPECT_EQ(t.messages(), std::vector<std::string>{c.message});
    // The report carries the location the script was run at.
    EXPECT_EQ(t.host.reports.at(0).location, kLoc);
    EXPECT_EQ(t.num("after"), 0);
    EXPECT_EQ(t.in->DeathLoc.text(), c.marksExit ? kLoc : "");
  }
}

TEST(FileCommands, FileItemsAndCodes) {
  QTemporaryDir dir;
  const std::string made = dir.filePath("made.txt").toStdString();
  const std::string other = dir.filePath("other.dat").toStdString();
  const std::string folder = dir.filePath("sub").toStdString();
  // Eight known bytes for FileLength to count.
  writeBytes(QString::fromStdString(other), "12345678");
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder)));
  CommandGame t;
  GameWriter& w = t.w;
  const auto num = [&](Script& s, const char* var, NumFn id, const std::string& path) {
    s.SetNumber(w.numVar(var), w.numFn(id, w.text(path)));
  };
  const auto text = [&](Script& s, const char* var, StrFn id, const std::string& path) {
    s.SetString(w.textVar(var), w.textFn(id, w.text(path)));
  };
  t.runScript([&](Script& s) {
    s.cmd(Cmd::OpenOutputFile, {w.num(1), w.text(made)});
    s.cmd(Cmd::WriteText, {w.num(1), w.text("abc")});
    // The file is still open: its length counts what was written.
    num(s, "madeLength", NumFn::FileLength, made);
    num(s, "otherLength", NumFn::FileLength, other);
    text(s, "madeType", StrFn::FileType, made);
    text(s, "madeCreator", StrFn::FileCreator, made);
    text(s, "otherType", StrFn::FileType, other);
    // "DATAX" reads back as "DATA", so the type keeps four characters. The shorter creator "qm" is
    // kept whole.
    s.cmd(Cmd::SetFileType, {w.text(other), w.text("DATAX")});
    s.cmd(Cmd::SetFileCreator, {w.text(other), w.text("qm")});
    text(s, "setType", StrFn::FileType, other);
    text(s, "setCreator", StrFn::FileCreator, other);
    s.cmd(Cmd::CloseOutputFile, {w.num(1)});
    s.cmd(Cmd::DeleteFile, {w.text(made)});
    // DeleteFile also removes an empty folder: folderExists reads 0 afterward.
    s.cmd(Cmd::DeleteFile, {w.text(folder)});
    num(s, "madeExists", NumFn::FileExists, made);
    num(s, "folderExists", NumFn::FileExists, folder);
    num(s, "otherExists", NumFn::FileExists, other);
  });
  EXPECT_TRUE(t.messages().empty());
  EXPECT_EQ(t.num("madeLength"), 3);
  EXPECT_EQ(t.num("otherLength"), 8);
  // The file the script created reads type TEXT and creator ttxt. The file written directly by the
  // test has an empty type.
  EXPECT_EQ(t.text("madeType"), "TEXT");
  EXPECT_EQ(t.text("madeCreator"), "ttxt");
  EXPECT_EQ(t.text("otherType"), "");
  EXPECT_EQ(t.text("setType"), "DATA");
  EXPECT_EQ(t.text("setCreator"), "qm");
  EXPECT_EQ(t.num("madeExists"), 0);
  EXPECT_EQ(t.num("folderExists"), 0);
  EXPECT_EQ(t.num("otherExists"), 1);
}

// Each chooser passes its parameter to the host, which records "open|…" or "save|…" in order, and
// gives back the host's chosen path.
TEST(FileCommands, FileChoosersAskTheHost) {
  CommandGame t;
  t.host.chosenFile = "/home/player/save.dat";
  t.runScript([&](Script& s) {
    s.SetString(t.w.textVar("open"), t.w.textFn(StrFn::ChooseFileToOpen, t.w.text("text")));
    s.SetString(t.w.textVar("save"), t.w.textFn(StrFn::ChooseFileToSave, t.w.text("game.sav")));
  });
  EXPECT_EQ(t.host.calls, (std::vector<std::string>{"open|text", "save|game.sav"}));
  EXPECT_EQ(t.text("open"), "/home/player/save.dat");
  EXPECT_EQ(t.text("save"), "/home/player/save.dat");
}

}  // namespace
}  // namespace qm::test
