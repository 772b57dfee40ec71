// Text field, button and file commands: the print style of the text field, the
// current card's push buttons, the five output and five input files and file items; and the
// functions of the same family (file tests, reading input files, the file choosers).
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "interpreter/CommandHandlers.h"
#include "interpreter/Interpreter.h"
#include "script/FunctionTable.h"
#include "script/Numbers.h"
#include "support/Conversions.h"
#include "support/FilePaths.h"

namespace qm {

namespace {

constexpr const char* kInvalidFileNumber = "Invalid file number: ";
constexpr const char* kInvalidFilePath = "Invalid file path";
constexpr const char* kInvalidFileName = "File name is invalid.";
constexpr const char* kCannotCreate = "File can't be created.";

// A file number as written by the script: the commands check it untruncated and name it in
// messages in its plain number form (5.5 stays 5.5).
bool fileNumberInRange(double f) {
  return f >= double(ScriptFiles::kFirst) && f <= double(ScriptFiles::kLast);
}

std::string uninitializedFile(const std::string& number) {
  return "Tried to access uninitialized file ID \"" + number + "\".";
}

// An existing item named by a script path; empty when the path resolves to nothing that
// exists, or to something the game may not use (which is as good as missing).
QString existingItem(ScriptHost& host, const std::string& path) {
  GameFiles& files = host.gameFiles();
  const QString item = files.SpecialGetFolderItem(path);
  return !item.isEmpty() && pathExists(item) && files.MayUseFile(item) ? item : QString();
}

// The print style commands move the caret to the end first; TextStyle30 does only that and
// the evaluation.
void printStyle(CommandArgs& a, CardTextField::PrintStyle style, bool flag) {
  a.in.host().textField().FieldCaretToEnd();
  const int64_t v = a.integer(0);
  if (a.stopped()) return;
  a.in.host().textField().SetPrintStyle(style, flag ? v == 1 : v);
}

// The button number of the current card, checked; -1 (after the report) when it is none.
int64_t buttonIndex(CommandArgs& a) {
  const int64_t b = a.integer(0);
  if (a.stopped()) return -1;
  if (b < 1 || b > a.in.host().buttonBar().ButtonCount()) {
    a.Report("Invalid button number: " + std::to_string(b));
    return -1;
  }
  return b - 1;
}

void buttonFlag(CommandArgs& a, ButtonBar::ButtonFlag flag) {
  const int64_t index = buttonIndex(a);
  if (index < 0) return;
  const bool on = a.integer(1) == 1;
  if (a.stopped()) return;
  a.in.host().buttonBar().SetButtonFlag(index, flag, on);
}

// The output or input file number of entry 0, checked: its value (after the report) or -1.
int64_t fileNumber(CommandArgs& a, bool input) {
  const double fx = a.number(0);
  if (a.stopped()) return -1;
  if (!fileNumberInRange(fx)) {
    a.Report(kInvalidFileNumber + FormatNumber(fx));
    return -1;
  }
  const int64_t f = truncToInt64(fx);
  ScriptFiles& files = a.in.files();
  if (!(input ? files.InputOpen(f) : files.OutputOpen(f))) {
    a.Report(uninitializedFile(FormatNumber(fx)));
    return -1;
  }
  return f;
}

void write(CommandArgs& a, bool lineEnd) {
  const int64_t f = fileNumber(a, false);
  if (f < 0) return;
  std::string text = a.text(1);
  if (a.stopped()) return;
  if (lineEnd) text += '\r';
  // A write the system refused (a full disk) is not passed over in silence.
  ScriptFiles& files = a.in.files();
  if (!files.Write(f, text)) a.Report(files.OutputFailure(f));
}

// DeleteFile, SetFileType and SetFileCreator: an existing item, else the report.
QString existingItemOf(CommandArgs& a) {
  const QString item = existingItem(a.in.host(), a.text(0));
  if (a.stopped()) return {};
  if (item.isEmpty()) a.Report(kInvalidFilePath);
  return item;
}

void fileCode(CommandArgs& a, bool type) {
  const QString item = existingItemOf(a);
  if (item.isEmpty()) return;
  const std::string codeText = a.text(1);
  if (a.stopped()) return;
  ScriptFiles& files = a.in.files();
  if (type)
    files.SetTypeCode(item, codeText);
  else
    files.SetCreatorCode(item, codeText);
}

}  // namespace

namespace commands {

using Style = CardTextField::PrintStyle;
using Flag = ButtonBar::ButtonFlag;

void textSize(CommandArgs& a) {
  printStyle(a, Style::Size, false);
}
void textBold(CommandArgs& a) {
  printStyle(a, Style::Bold, true);
}
void textItalic(CommandArgs& a) {
  printStyle(a, Style::Italic, true);
}
void textUnderline(CommandArgs& a) {
  printStyle(a, Style::Underline, true);
}

void moveCaretAndEvaluate(CommandArgs& a) {
  a.in.host().textField().FieldCaretToEnd();
  a.number(0);
}

void buttonVisible(CommandArgs& a) {
  buttonFlag(a, Flag::Visible);
}
void buttonEnabled(CommandArgs& a) {
  buttonFlag(a, Flag::Enabled);
}
void buttonBold(CommandArgs& a) {
  buttonFlag(a, Flag::Bold);
}
void buttonItalic(CommandArgs& a) {
  buttonFlag(a, Flag::Italic);
}
void buttonUnderline(CommandArgs& a) {
  buttonFlag(a, Flag::Underline);
}

void buttonPush(CommandArgs& a) {
  const int64_t index = buttonIndex(a);
  if (index >= 0) a.in.host().buttonBar().PushButton(index);
}

void buttonCaption(CommandArgs& a) {
  const int64_t index = buttonIndex(a);
  if (index < 0) return;
  const std::string caption = a.text(1);
  if (a.stopped()) return;
  a.in.host().buttonBar().SetButtonCaption(index, caption);
}

void openOutputFile(CommandArgs& a) {
  const double fx = a.number(0);
  if (a.stopped()) return;
  if (!fileNumberInRange(fx)) {
    a.Report(kInvalidFileNumber + FormatNumber(fx));
    return;
  }
  const int64_t f = truncToInt64(fx);
  GameFiles& gameFiles = a.in.host().gameFiles();
  const QString item = gameFiles.SpecialGetFolderItem(a.text(1), true);
  if (a.stopped()) return;
  if (item.isEmpty()) {
    a.Report(kInvalidFileName);
    return;
  }
  // A file the game may not use cannot be created.
  if (!gameFiles.MayUseFile(item)) {
    a.Report(kCannotCreate);
    return;
  }
  // The file held under the number is closed first, so its bytes reach the disk.
  ScriptFiles& files = a.in.files();
  if (files.OutputOpen(f) && !files.CloseOutput(f)) {
    a.Report(files.OutputFailure(f));
    return;
  }
  if (!files.CreateOutput(f, item)) a.Report(kCannotCreate);
}

void writeLine(CommandArgs& a) {
  write(a, true);
}
void writeText(CommandArgs& a) {
  write(a, false);
}

void closeOutputFile(CommandArgs& a) {
  const int64_t f = fileNumber(a, false);
  if (f < 0) return;
  ScriptFiles& files = a.in.files();
  if (!files.CloseOutput(f)) a.Report(files.OutputFailure(f));
}

void closeInputFile(CommandArgs& a) {
  const int64_t f = fileNumber(a, true);
  if (f >= 0) a.in.files().CloseInput(f);
}

void openInputFile(CommandArgs& a) {
  const double fx = a.number(0);
  const QString item = a.stopped() ? QString() : a.in.host().gameFiles().SpecialGetFolderItem(a.text(1));
  if (a.stopped()) return;
  if (item.isEmpty()) {
    a.Report(kInvalidFileName);
    return;
  }
  if (!fileNumberInRange(fx)) {
    a.Report(kInvalidFileNumber + FormatNumber(fx));
    return;
  }
  // A file the game may not use is as good as missing: the entry is left empty.
  if (!a.in.host().gameFiles().MayUseFile(item)) {
    a.in.files().CloseInput(truncToInt64(fx));
    return;
  }
  a.in.files().OpenInput(truncToInt64(fx), item);
}

void deleteFile(CommandArgs& a) {
  const QString item = existingItemOf(a);
  if (item.isEmpty()) return;
  a.in.files().ForgetCodes(item);
  // A folder goes only when it is empty; a failed deletion is not reported.
  if (QFileInfo(item).isDir())
    QDir().rmdir(item);
  else
    QFile::remove(item);
}

void setFileType(CommandArgs& a) {
  fileCode(a, true);
}
void setFileCreator(CommandArgs& a) {
  fileCode(a, false);
}

}  // namespace commands

bool Interpreter::FileNumFn(uint32_t id, uint32_t argument, double& out) {
  switch (static_cast<NumFn>(id)) {
    case NumFn::FileExists: {
      const std::string path = NewProcessString(argument);
      out = 0;
      if (!Running) return true;
      out = existingItem(host_, path).isEmpty() ? 0 : 1;
      return true;
    }
    case NumFn::FileLength: {
      const std::string path = NewProcessString(argument);
      out = 0;
      if (!Running) return true;
      const QString item = existingItem(host_, path);
      if (item.isEmpty()) {
        ShowError(ScriptLocation(), 0, kInvalidFilePath);
        return true;
      }
      files_.FlushOutputs();
      const QFileInfo info(item);
      out = info.isDir() ? 0 : double(info.size());
      return true;
    }
    default: return false;
  }
}

bool Interpreter::FileStrFn(uint32_t id, uint32_t argument, std::string& out) {
  out.clear();
  switch (static_cast<StrFn>(id)) {
    case StrFn::ReadLine: {
      const int64_t f = truncToInt64(NewMath(argument));
      if (!Running) return true;
      if (!ScriptFiles::ValidNumber(f)) {
        ShowError(ScriptLocation(), 0, kInvalidFileNumber + std::to_string(f));
        return true;
      }
      if (!files_.InputOpen(f)) {
        ShowError(ScriptLocation(), 0, uninitializedFile(std::to_string(f)));
        return true;
      }
      // A chunk at a time, yielding between chunks and after the line, so that long files read
      // line by line keep timers, sockets and repaints going. A script run by a yield may close
      // the file: the line then ends with what was read.
      while (!files_.ReadLineChunk(f, out)) CooperativeYield();
      CooperativeYield();
      return true;
    }
    case StrFn::ReadBytes: {
      const List args = Arguments(argument);
      const int64_t f = truncToInt64(NewMath(At(args, 0)));
      if (!Running) return true;
      std::string message;
      if (!ScriptFiles::ValidNumber(f))
        message = kInvalidFileNumber + std::to_string(f);
      else if (!files_.InputOpen(f))
        message = uninitializedFile(std::to_string(f));
      if (!message.empty()) {
        // Unlike ReadLine, this report also marks the running script for exit.
        DeathLoc.set(ScriptLocation());
        ShowError(ScriptLocation(), 0, message);
        return true;
      }
      const double count = NewMath(At(args, 1));
      if (!Running) return true;
      out = files_.ReadBytes(f, truncToInt64(count));
      return true;
    }
    case StrFn::ChooseFileToOpen:
    case StrFn::ChooseFileToSave: {
      const std::string text = NewProcessString(argument);
      if (!Running) return true;
      out = id == uint32_t(StrFn::ChooseFileToOpen) ? host_.desktop().ChooseFileToOpen(text)
                                                    : host_.desktop().ChooseFileToSave(text);
      return true;
    }
    case StrFn::FileType:
    case StrFn::FileCreator: {
      const std::string path = NewProcessString(argument);
      if (!Running) return true;
      const QString item = existingItem(host_, path);
      if (item.isEmpty()) {
        ShowError(ScriptLocation(), 0, kInvalidFilePath);
        return true;
      }
      out = id == uint32_t(StrFn::FileType) ? files_.TypeCode(item) : files_.CreatorCode(item);
      return true;
    }
    default: return false;
  }
}

}  // namespace qm
