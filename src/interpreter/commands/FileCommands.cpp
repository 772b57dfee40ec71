// File, button and field commands (codes 28 to 48): the print style of the text field, the
// current card's push buttons, the five output and five input files and file items; and the
// functions of the same family (file tests, reading input files, the file choosers).
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "interpreter/CommandTable.h"
#include "interpreter/FunctionTable.h"
#include "interpreter/Interpreter.h"
#include "interpreter/Numbers.h"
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
  const QString item = host.SpecialGetFolderItem(path);
  return !item.isEmpty() && pathExists(item) && host.MayUseFile(item) ? item : QString();
}

}  // namespace

void Interpreter::Execute_28to48(uint16_t code, List list, const std::string& location) {
  const auto report = [&](const std::string& message) { ShowError(location, 0, message); };
  const Cmd cmd = static_cast<Cmd>(code);
  switch (cmd) {
    case Cmd::TextSize:
    case Cmd::TextBold:
    case Cmd::TextStyle30:
    case Cmd::TextItalic:
    case Cmd::TextUnderline: {
      host_.FieldCaretToEnd();
      const int64_t v = truncToInt64(NewMath(At(list, 0)));
      if (!Running) return;
      switch (cmd) {
        case Cmd::TextSize: host_.SetPrintStyle(ScriptHost::PrintStyle::Size, v); return;
        case Cmd::TextBold: host_.SetPrintStyle(ScriptHost::PrintStyle::Bold, v == 1); return;
        case Cmd::TextItalic: host_.SetPrintStyle(ScriptHost::PrintStyle::Italic, v == 1); return;
        case Cmd::TextUnderline:
          host_.SetPrintStyle(ScriptHost::PrintStyle::Underline, v == 1);
          return;
        default: return;  // TextStyle30: the caret move and the evaluation only
      }
    }

    case Cmd::ButtonVisible:
    case Cmd::ButtonEnabled:
    case Cmd::ButtonPush:
    case Cmd::ButtonCaption:
    case Cmd::ButtonBold:
    case Cmd::ButtonItalic:
    case Cmd::ButtonUnderline: {
      const int64_t b = truncToInt64(NewMath(At(list, 0)));
      if (!Running) return;
      if (b < 1 || b > host_.ButtonCount()) {
        report("Invalid button number: " + std::to_string(b));
        return;
      }
      const int64_t index = b - 1;
      if (cmd == Cmd::ButtonPush) {
        host_.PushButton(index);
        return;
      }
      if (cmd == Cmd::ButtonCaption) {
        const std::string caption = NewProcessString(At(list, 1));
        if (!Running) return;
        host_.SetButtonCaption(index, caption);
        return;
      }
      const bool on = truncToInt64(NewMath(At(list, 1))) == 1;
      if (!Running) return;
      using Flag = ScriptHost::ButtonFlag;
      const Flag flag = cmd == Cmd::ButtonVisible   ? Flag::Visible
                        : cmd == Cmd::ButtonEnabled ? Flag::Enabled
                        : cmd == Cmd::ButtonBold    ? Flag::Bold
                        : cmd == Cmd::ButtonItalic  ? Flag::Italic
                                                    : Flag::Underline;
      host_.SetButtonFlag(index, flag, on);
      return;
    }

    case Cmd::OpenOutputFile:
    case Cmd::WriteLine:
    case Cmd::WriteText:
    case Cmd::CloseOutputFile:
    case Cmd::CloseInputFile: {
      const double fx = NewMath(At(list, 0));
      if (!Running) return;
      if (!fileNumberInRange(fx)) {
        report(kInvalidFileNumber + FormatNumber(fx));
        return;
      }
      const int64_t f = truncToInt64(fx);
      if (cmd == Cmd::OpenOutputFile) {
        const QString item = host_.SpecialGetFolderItem(NewProcessString(At(list, 1)), true);
        if (!Running) return;
        if (item.isEmpty()) {
          report(kInvalidFileName);
          return;
        }
        // A file the game may not use cannot be created.
        if (!host_.MayUseFile(item)) {
          report(kCannotCreate);
          return;
        }
        // The file held under the number is closed first, so its bytes reach the disk.
        if (files_.OutputOpen(f) && !files_.CloseOutput(f)) {
          report(files_.OutputFailure(f));
          return;
        }
        if (!files_.CreateOutput(f, item)) report(kCannotCreate);
        return;
      }
      const bool open = cmd == Cmd::CloseInputFile ? files_.InputOpen(f) : files_.OutputOpen(f);
      if (!open) {
        report(uninitializedFile(FormatNumber(fx)));
        return;
      }
      switch (cmd) {
        case Cmd::WriteLine:
        case Cmd::WriteText: {
          std::string text = NewProcessString(At(list, 1));
          if (!Running) return;
          if (cmd == Cmd::WriteLine) text += '\r';
          // A write the system refused (a full disk) is not passed over in silence.
          if (!files_.Write(f, text)) report(files_.OutputFailure(f));
          return;
        }
        case Cmd::CloseOutputFile:
          if (!files_.CloseOutput(f)) report(files_.OutputFailure(f));
          return;
        default: files_.CloseInput(f); return;
      }
    }

    case Cmd::OpenInputFile: {
      const double fx = NewMath(At(list, 0));
      if (!Running) return;
      const QString item = host_.SpecialGetFolderItem(NewProcessString(At(list, 1)));
      if (!Running) return;
      if (item.isEmpty()) {
        report(kInvalidFileName);
        return;
      }
      if (!fileNumberInRange(fx)) {
        report(kInvalidFileNumber + FormatNumber(fx));
        return;
      }
      // A file the game may not use is as good as missing: the entry is left empty.
      if (!host_.MayUseFile(item)) {
        files_.CloseInput(truncToInt64(fx));
        return;
      }
      files_.OpenInput(truncToInt64(fx), item);
      return;
    }

    case Cmd::DeleteFile:
    case Cmd::SetFileType:
    case Cmd::SetFileCreator: {
      const QString item = existingItem(host_, NewProcessString(At(list, 0)));
      if (!Running) return;
      if (item.isEmpty()) {
        report(kInvalidFilePath);
        return;
      }
      if (cmd == Cmd::DeleteFile) {
        files_.ForgetCodes(item);
        // A folder goes only when it is empty; a failed deletion is not reported.
        if (QFileInfo(item).isDir())
          QDir().rmdir(item);
        else
          QFile::remove(item);
        return;
      }
      const std::string codeText = NewProcessString(At(list, 1));
      if (!Running) return;
      if (cmd == Cmd::SetFileType)
        files_.SetTypeCode(item, codeText);
      else
        files_.SetCreatorCode(item, codeText);
      return;
    }

    default: return;
  }
}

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
        DeathLoc = ScriptLocation();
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
      out = id == uint32_t(StrFn::ChooseFileToOpen) ? host_.ChooseFileToOpen(text)
                                                    : host_.ChooseFileToSave(text);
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
