#pragma once
// The files scripts open: five output files (FILEOUT) and five input files (FILEIN), numbered 1
// to 5 each way, and the type and creator codes of files. One instance per game, owned by the
// interpreter (which the game window owns); files stay open until a script closes them or the
// game window goes away.
//
// Output files take the script's bytes unchanged, through a buffer of our own (64 KiB) that goes
// to the system when it is full, before an input file opens, when the file closes and when the
// game ends; EmergencyFlush hands it over from any thread (the watchdog's, when the game is stuck
// and the process must end without it). A write the system refuses (a full disk, a file-size
// limit) is kept as the file's failure, which the next write or close reports. Input files are
// read through a buffer of our own, so that reading a line costs a scan for the line end per
// chunk instead of a call per byte; a line ends at byte 13 or at the end of the file.
//
// Type and creator codes: this host keeps no such metadata, so the codes live in a table of this
// run (keyed by the file's canonical path): new output files get "TEXT" and "ttxt", SetFileType
// and SetFileCreator store theirs, DeleteFile forgets them. Any other file has empty codes.
#include <QFile>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class ScriptFiles {
 public:
  static constexpr int64_t kFirst = 1;
  static constexpr int64_t kLast = 5;
  // Codes given to every output file a script creates.
  static constexpr const char* kNewFileType = "TEXT";
  static constexpr const char* kNewFileCreator = "ttxt";

  ScriptFiles();
  ~ScriptFiles();
  ScriptFiles(const ScriptFiles&) = delete;
  ScriptFiles& operator=(const ScriptFiles&) = delete;

  static bool ValidNumber(int64_t f) { return f >= kFirst && f <= kLast; }

  // ---- Output files (f must be valid) ----
  // Creates the file at path (emptied if it exists; only a plain file) as output file f, which
  // must be closed (CloseOutput). False when the file cannot be created; the entry is then
  // empty.
  bool CreateOutput(int64_t f, const QString& path);
  bool OutputOpen(int64_t f) const { return out_[size_t(f)] != nullptr; }
  // False when the file has failed (now or at an earlier flush): OutputFailure says how.
  bool Write(int64_t f, std::string_view bytes);
  // Closes the file (the entry empties either way); false when its bytes did not all reach the
  // system or the close failed.
  bool CloseOutput(int64_t f);
  // The message of a failed output file: "IOException: " and the file's name and the reason.
  std::string OutputFailure(int64_t f) const;
  // Hands every output file's buffered bytes to the system, so that the scripts' own reads and
  // file tests see what was written. A failure is kept for the file's next write or close.
  void FlushOutputs();
  // FlushOutputs from any thread, for an exit without the main thread: waits a moment at most
  // for a write under way.
  void EmergencyFlush();

  // ---- Input files (f must be valid) ----
  // Opens path for reading as input file f. A file that cannot be opened leaves the entry
  // empty.
  void OpenInput(int64_t f, const QString& path);
  bool InputOpen(int64_t f) const { return in_[size_t(f)] != nullptr; }
  void CloseInput(int64_t f);
  // Appends to line the bytes up to the next byte 13 (consumed, not appended) or to the end of
  // the buffered chunk. True when the line has ended: at byte 13, or when the end of the file
  // has been reached. The caller yields between chunks; the file may be closed meanwhile.
  bool ReadLineChunk(int64_t f, std::string& line);
  // The next count bytes, fewer at the end of the file; none for a count below 1.
  std::string ReadBytes(int64_t f, int64_t count);

  // ---- Type and creator codes of existing files ----
  std::string TypeCode(const QString& path) const;
  std::string CreatorCode(const QString& path) const;
  void SetTypeCode(const QString& path, std::string_view code);
  void SetCreatorCode(const QString& path, std::string_view code);
  void ForgetCodes(const QString& path);

 private:
  struct Input {
    QFile file;
    std::vector<char> buffer;
    size_t pos = 0;
    size_t end = 0;
    bool refill();
  };
  struct Output {
    int fd = -1;
    QString path;
    std::string buffer;  // the only buffer: written straight to fd
    int error = 0;       // errno of the first failed write, 0 while none failed
    bool flush();
  };
  struct Codes {
    std::string type;
    std::string creator;
  };
  static QString key(const QString& path);

  std::array<std::unique_ptr<Output>, kLast + 1> out_;
  // The path and errno of the last failed close of each number, for its report.
  std::array<std::pair<QString, int>, kLast + 1> failedClose_;
  // Guards the output buffers against EmergencyFlush.
  mutable std::timed_mutex outputs_;
  std::array<std::unique_ptr<Input>, kLast + 1> in_;
  std::map<QString, Codes> codes_;
};

}  // namespace qm
